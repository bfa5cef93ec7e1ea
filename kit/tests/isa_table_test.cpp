// The instruction table built from the data file: its indexes, the parsed
// operand forms and encoding templates, and the rejection of bad rows.
#include "kit/isa/isa.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "kit/base/hex.h"

namespace kit::isa {
namespace {

// Checks the instruction table from both ends: the finished one through its lookups by opcode and
// by mnemonic, and the parser through small tables made to fail. Both lookups are expected to lead
// to the rows of the one list, so rows are compared by address, not by content. Encoding templates
// are flattened to text first, which lets a whole template be compared with one string.
TEST(IsaTable, IndexesReachEveryRow) {
  const std::vector<Instruction>& rows = instructions();
  int counts[3] = {0, 0, 0};
  for (const Instruction& row : rows) {
    // The prefix's numeric value is the index, so the enum has to stay within 0 to 2 and in the
    // order the counts below expect.
    ++counts[static_cast<int>(row.prefix)];
    // A row without a prefix is found by its opcode as the first byte; for the others the prefix
    // comes first and the opcode second.
    const uint8_t first = row.prefix == Prefix::None ? row.opcode : (row.prefix == Prefix::CE ? 0xCE : 0xCF);
    // If two rows shared an opcode, the lookup could return only one of them and the other would
    // fail here.
    EXPECT_EQ(decode(first, row.opcode), &row) << row.mnemonic << " " << row.operand_text();
    const auto& same_name = find_mnemonic(row.mnemonic);
    EXPECT_NE(std::find(same_name.begin(), same_name.end(), &row), same_name.end());
  }
  // The counts the data file's header states.
  EXPECT_EQ(counts[0], 252);
  EXPECT_EQ(counts[1], 222);
  EXPECT_EQ(counts[2], 134);
  EXPECT_EQ(rows.size(), 608u);
}

TEST(IsaTable, UndocumentedOpcodesAndUnknownNamesFindNothing) {
  EXPECT_EQ(decode(0x7C, 0), nullptr);
  EXPECT_EQ(decode(0xFE, 0), nullptr);
  EXPECT_EQ(decode(0xCE, 0x64), nullptr);
  EXPECT_EQ(decode(0xCF, 0xFF), nullptr);
  EXPECT_TRUE(find_mnemonic("jr").empty());  // the generic form is the assembler's, not an instruction
  EXPECT_EQ(find_mnemonic("djr").size(), 1u);
}

// Fixed bytes become two hex digits and the rest field:operand.part, counted from 0: LD A,[hhll]
// gives "CE D0 ll:1.0 hh:1.1", the low byte of operand 1 before its high byte.
std::string encoding_text(const Instruction& row) {
  std::string text;
  for (const EncodingByte& byte : row.encoding) {
    if (!text.empty()) text += ' ';
    if (byte.fixed) {
      text += base::hex(byte.value, 2);
    } else {
      text += byte.field + ":" + std::to_string(byte.operand) + "." + std::to_string(byte.part);
    }
  }
  return text;
}

TEST(IsaTable, RowsCarryOperandFormsTimingAndTemplates) {
  struct Case {
    uint8_t first, second;
    const char* text;
    const char* encoding;  // field:operand.part
    // The two differ only where a condition matters to the timing, as in CARS C,rr with 5 and 2.
    int cycles, cycles_not_taken;
  };
  // Rows without a prefix pass 0 as the second byte, which must not affect the lookup.
  const Case cases[] = {
      {0xD8, 0, "AND [BR:ll],#nn", "D8 ll:0.0 nn:1.0", 5, 5},
      {0xCE, 0xD0, "LD A,[hhll]", "CE D0 ll:1.0 hh:1.1", 5, 5},
      {0xC4, 0, "LD BA,#mmnn", "C4 nn:1.0 mm:1.1", 3, 3},
      {0xB4, 0, "LD BR,#hh", "B4 hh:1.0", 2, 2},
      {0xEC, 0, "JRL C,qqrr", "EC rr:1.0 qq:1.1", 3, 3},
      {0xE0, 0, "CARS C,rr", "E0 rr:1.0", 5, 2},
      {0xCE, 0x44, "LD [IX+dd],A", "CE 44 dd:0.0", 4, 4},
      {0xFD, 0, "JP [kk]", "FD kk:0.0", 4, 4},
      {0xCE, 0xC4, "LD NB,#bb", "CE C4 bb:1.0", 4, 4},
  };
  for (const Case& c : cases) {
    const Instruction* row = decode(c.first, c.second);
    // Stops the test at a missing row, before the pointer is used.
    ASSERT_NE(row, nullptr) << c.text;
    EXPECT_EQ(row->mnemonic + " " + row->operand_text(), c.text);
    EXPECT_EQ(encoding_text(*row), c.encoding) << c.text;
    EXPECT_EQ(row->cycles, c.cycles) << c.text;
    EXPECT_EQ(row->cycles_not_taken, c.cycles_not_taken) << c.text;
  }
  const Instruction* indexed = decode(0xCE, 0x40);  // LD A,[IX+dd]
  ASSERT_NE(indexed, nullptr);
  EXPECT_EQ(indexed->operands[1].kind, OperandKind::IndexDisp);
  EXPECT_EQ(indexed->operands[1].name, "IX");
  EXPECT_EQ(indexed->operands[1].bits, 8);
  EXPECT_EQ(indexed->flags, "-");
  const Instruction* push_all = decode(0xCF, 0xB8);
  ASSERT_NE(push_all, nullptr);
  EXPECT_EQ(push_all->operands[0].kind, OperandKind::Register);
  // The notes column has to start with the encoding, yet the row keeps just the remark after it.
  EXPECT_EQ(push_all->notes, "= PUSH BA,HL,IX,IY,BR");
}

TEST(IsaTable, MalformedRowsAreRejectedWithTheirLine) {
  const std::string header = "# comment\nprefix\topcode\tmnemonic\toperands\tlength\tcycles\tflags\tnotes\n";
  struct Case {
    const char* name;
    const char* row;
    const char* message;
  };
  // Each case breaks one rule: "length differs" claims 3 bytes but encodes two, and "field
  // missing" encodes ll but never hh.
  const Case cases[] = {
      {"too few columns", "none\t00\tNOP\t\t1\t2\n", "line 3: expected 8 columns"},
      {"length differs", "none\t02\tADD\tA,#nn\t3\t2\t-\tenc 02,nn\n", "line 3: encoding and length differ"},
      {"unknown form", "none\t02\tADD\tA,#xx\t2\t2\t-\tenc 02,xx\n", "line 3: unknown operand form '#xx'"},
      {"field without operand", "none\t02\tADD\tA,B\t2\t2\t-\tenc 02,nn\n",
       "line 3: no operand holds the field 'nn'"},
      {"field missing", "none\t05\tADD\tA,[hhll]\t2\t4\t-\tenc 05,ll\n",
       "line 3: field of operand [hhll] not encoded once"},
      {"opcode differs", "none\t02\tNOP\t\t1\t2\t-\tenc 03\n", "line 3: encoding lacks the opcode"},
      {"prefix missing", "CE\t02\tNOP\t\t1\t2\t-\tenc 02\n", "line 3: encoding lacks the prefix"},
      {"no encoding", "none\tFF\tNOP\t\t1\t2\t-\tnop\n", "line 3: the notes do not start with the encoding"},
      {"bad cycles", "none\tFF\tNOP\t\t1\tx\t-\tenc FF\n", "line 3: bad cycle count 'x'"},
      {"twice", "none\tFF\tNOP\t\t1\t2\t-\tenc FF\nnone\tFF\tNOP\t\t1\t2\t-\tenc FF\n",
       "line 4: opcode given twice"},
  };
  for (const Case& c : cases) {
    try {
      parse_table(header + c.row);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const TableError& error) {
      // The whole message must match, line number included, so a row refused for a different
      // reason fails.
      EXPECT_EQ(std::string(error.what()), c.message) << c.name;
    }
  }
}

}  // namespace
}  // namespace kit::isa
