// Every documented row of the instruction table, executed once from its own
// encoding: it has an executor, takes the row's length and cycles, and a
// conditional branch goes both ways over the flag states.
#include <set>
#include <string>
#include <vector>

#include "kit/isa/isa.h"
#include "kit/sim/cpu_disasm.h"
#include "kit/tests/sim_cpu_fixture.h"

namespace kit::sim::testing {
namespace {

// rr and qqrr of every branch row: the target is then 16 bytes past the
// instruction's last byte, never the next instruction.
constexpr uint8_t kBranchOffset = 0x10;
constexpr uint8_t kFieldByte = 0x05;

std::vector<uint8_t> encode(const isa::Instruction& row) {
  std::vector<uint8_t> bytes;
  for (const isa::EncodingByte& byte : row.encoding) {
    if (byte.fixed) {
      bytes.push_back(byte.value);
    } else if (byte.field == "rr") {
      bytes.push_back(kBranchOffset);
    } else if (byte.field == "qq") {
      bytes.push_back(0);
    } else {
      bytes.push_back(kFieldByte);
    }
  }
  return bytes;
}

bool has_relative_operand(const isa::Instruction& row) {
  for (const isa::Operand& operand : row.operands) {
    if (operand.kind == isa::OperandKind::Relative) return true;
  }
  return false;
}

// Rows that leave PC somewhere of their own: jumps through registers or
// vectors, calls through memory, returns.
bool transfers_control(const isa::Instruction& row) {
  static const std::set<std::string> mnemonics = {"JP", "CALL", "INT", "RET", "RETE", "RETS"};
  return mnemonics.count(row.mnemonic) > 0;
}

class SimCpuTable : public SimCpuFixture {
 protected:
  // A state in which no row faults: A is not 0 (DIV), the pointers are away
  // from the code and the stack.
  void prepare(uint8_t sc, uint8_t cc, uint8_t b) {
    clear_registers();
    r().a = 0x12;
    r().b = b;
    r().set_hl(0x4000);
    r().ix = 0x4100;
    r().iy = 0x4200;
    r().br = 0x45;
    r().sc = sc;
    r().cc = cc;
    cpu.clear_stop();
  }

  struct Outcome {
    int cycles;
    uint16_t pc;
  };
  Outcome run_row(const isa::Instruction& row, uint8_t sc, uint8_t cc, uint8_t b = 0x34) {
    prepare(sc, cc, b);
    const std::vector<uint8_t> bytes = encode(row);
    memory.load(kCode, bytes);
    const int cycles = cpu.step();
    return {cycles, r().pc};
  }
};

TEST_F(SimCpuTable, EveryDocumentedRowHasAnExecutor) {
  std::string missing;
  for (const isa::Instruction* row : Cpu::rows_without_executor()) {
    missing += row->mnemonic + " " + row->operand_text() + "; ";
  }
  EXPECT_EQ(missing, "");
  EXPECT_EQ(isa::instructions().size(), 608u);
}

TEST_F(SimCpuTable, EveryRowTakesItsLengthAndCycles) {
  for (const isa::Instruction& row : isa::instructions()) {
    SCOPED_TRACE(row.mnemonic + " " + row.operand_text());
    const uint16_t next = static_cast<uint16_t>(kCode + row.length);
    const uint16_t target = static_cast<uint16_t>(kCode + row.length - 1 + kBranchOffset);
    const Outcome outcome = run_row(row, 0, 0);
    ASSERT_NE(cpu.stop(), Stop::Undocumented);
    if (transfers_control(row)) {
      EXPECT_EQ(outcome.cycles, row.cycles);
      continue;
    }
    if (!has_relative_operand(row)) {
      EXPECT_EQ(outcome.pc, next);
      EXPECT_EQ(outcome.cycles, row.cycles);
      continue;
    }
    // A branch: taken or not in each state of the flags, the F pins and
    // B (for DJR), with the cycles of that way; a conditional one goes both
    // ways over all states.
    bool taken_seen = false;
    bool not_taken_seen = false;
    for (int state = 0; state < 32; ++state) {
      const auto sc = static_cast<uint8_t>(state & 0x0F);
      const auto cc = static_cast<uint8_t>(state & 0x10 ? 0x0F : 0x00);
      const auto b = static_cast<uint8_t>(state & 0x10 ? 0x01 : 0x34);
      const Outcome o = run_row(row, sc, cc, b);
      if (o.pc == target) {
        taken_seen = true;
        EXPECT_EQ(o.cycles, row.cycles);
      } else {
        not_taken_seen = true;
        EXPECT_EQ(o.pc, next);
        EXPECT_EQ(o.cycles, row.cycles_not_taken);
      }
    }
    EXPECT_TRUE(taken_seen);
    const bool conditional = !row.operands.empty() && row.operands[0].kind == isa::OperandKind::Condition;
    EXPECT_EQ(not_taken_seen, conditional);
  }
}

// The trace's disassembly of a row comes back as the assembler spells it.
TEST(SimCpuDisassembly, WritesOperandsAsTheAssemblerDoes) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint16_t address;
    int length;
    const char* text;
  };
  const Case cases[] = {
      {{0xCE, 0x40, 0xFD}, 0x2000, 3, "LD A,[IX-03h]"},
      {{0xCE, 0x44, 0x7F}, 0x2000, 3, "LD [IX+7Fh],A"},
      {{0xDD, 0x12, 0xAB}, 0x2000, 3, "LD [BR:12h],#0ABh"},
      {{0xC5, 0x34, 0x12}, 0x2000, 3, "LD HL,#1234h"},
      {{0xCE, 0xD4, 0xFE, 0x00}, 0x2000, 4, "LD [00FEh],A"},
      {{0xE7, 0xFE}, 0x2000, 2, "JRS NZ,1FFFh"},
      {{0xF2, 0x00, 0x80}, 0x9000, 3, "CARL 1002h"},
      {{0xCE, 0xE0, 0x02}, 0x2000, 3, "JRS LT,2004h"},
      {{0xFC, 0x48}, 0x2000, 2, "INT [48h]"},
      {{0xCF, 0xB9}, 0x2000, 2, "PUSH ALE"},
      {{0x7C}, 0x2000, 1, "DB 7Ch"},
      {{0xCE, 0x64}, 0x2000, 2, "DB 0CEh,64h"},
  };
  for (const Case& c : cases) {
    const Disassembly d = disassemble(c.bytes, c.address);
    EXPECT_EQ(d.text, c.text);
    EXPECT_EQ(d.length, c.length) << c.text;
  }
}

}  // namespace
}  // namespace kit::sim::testing
