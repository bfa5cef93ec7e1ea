// Branches and their targets, conditions, code banks (NB/CB), calls and
// returns with what they push, the stack, and the stops the host sees.
#include <vector>

#include "kit/tests/sim_cpu_fixture.h"

namespace kit::sim::testing {
namespace {

using SimCpuControl = SimCpuFixture;

TEST_F(SimCpuControl, RelativeTargetsCountFromTheLastByte) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint8_t sc;
    uint16_t pc;
  };
  const Case cases[] = {
      {"JRS back", {0xF1, 0xFE}, 0, 0x1FFF},
      {"JRS forward", {0xF1, 0x10}, 0, 0x2011},
      {"JRL forward", {0xF3, 0x00, 0x10}, 0, 0x3002},
      {"JRL to itself", {0xF3, 0xFE, 0xFF}, 0, 0x2000},
      {"three-byte JRS LT", {0xCE, 0xE0, 0x02}, N, 0x2004},
      {"JRS Z not taken", {0xE6, 0x10}, 0, 0x2002},
      {"JRL NC not taken", {0xED, 0x00, 0x10}, C, 0x2003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_registers();
    r().sc = c.sc;
    memory.load(kCode, c.bytes);
    cpu.step();
    EXPECT_EQ(r().pc, c.pc);
  }
}

// Each condition's sense, with the flags or pins it reads set.
TEST_F(SimCpuControl, ConditionsReadTheirFlagsAndPins) {
  struct Case {
    const char* what;
    uint8_t opcode;  // of CE-prefixed JRS cc, or of a base JRS cc
    bool prefixed;
    uint8_t sc;
    uint8_t cc;
    bool taken;
  };
  const Case cases[] = {
      {"C", 0xE4, false, C, 0, true},
      {"NC", 0xE5, false, C, 0, false},
      {"Z", 0xE6, false, Z, 0, true},
      {"NZ", 0xE7, false, Z, 0, false},
      {"V", 0xE4, true, V, 0, true},
      {"NV", 0xE5, true, V, 0, false},
      {"P", 0xE6, true, N, 0, false},
      {"M", 0xE7, true, N, 0, true},
      {"F0", 0xE8, true, 0, 0x01, true},
      {"F1 pin low", 0xE9, true, 0, 0x01, false},
      {"F3", 0xEB, true, 0, 0x08, true},
      {"NF2", 0xEE, true, 0, 0x00, true},
      {"NF0 pin high", 0xEC, true, 0, 0x01, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    clear_registers();
    r().sc = c.sc;
    r().cc = c.cc;
    if (c.prefixed) {
      code({0xCE, c.opcode, 0x10});
    } else {
      code({c.opcode, 0x10});
    }
    cpu.step();
    EXPECT_EQ(r().pc != kCode + (c.prefixed ? 3 : 2), c.taken);
  }
}

// The signed conditions after CP A,#nn, including the compares that
// overflow.
TEST_F(SimCpuControl, SignedConditionsAfterCompare) {
  struct Case {
    uint8_t a, operand;
    bool lt, le, gt, ge;
  };
  const Case cases[] = {
      {0xFF, 0x01, true, true, false, false},  // -1 < 1
      {0x01, 0xFF, false, false, true, true},  // 1 > -1
      {0x80, 0x01, true, true, false, false},  // -128 < 1, overflows
      {0x7F, 0xFF, false, false, true, true},  // 127 > -1, overflows
      {0x05, 0x05, false, true, false, true},  // equal
  };
  const uint8_t conditions[] = {0xE0, 0xE1, 0xE2, 0xE3};  // LT LE GT GE
  for (const Case& c : cases) {
    const bool expected[] = {c.lt, c.le, c.gt, c.ge};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(::testing::Message()
                   << "A=" << int(c.a) << " nn=" << int(c.operand) << " condition " << i);
      clear_registers();
      r().a = c.a;
      code({0x32, c.operand, 0xCE, conditions[i], 0x10});
      cpu.step();
      cpu.step();
      EXPECT_EQ(r().pc == kCode + 2 + 2 + 0x10, expected[i]);
    }
  }
}

TEST_F(SimCpuControl, TakenBranchEntersTheNewBank) {
  memory.load(2 * 0x8000, std::vector<uint8_t>{0xB0, 0x77});  // bank 2, logical 8000h: LD A,#77h
  code({0xCE, 0xC4, 0x02, 0xF3, 0xFB, 0x5F});                 // LD NB,#02h; JRL 8000h
  cpu.step();
  EXPECT_EQ(r().nb, 0x02);
  EXPECT_EQ(r().cb, 0x01);
  cpu.step();
  EXPECT_EQ(r().pc, 0x8000);
  EXPECT_EQ(r().cb, 0x02);
  cpu.step();
  EXPECT_EQ(r().a, 0x77);
}

TEST_F(SimCpuControl, BranchNotTakenRestoresNB) {
  code({0xCE, 0xC4, 0x02, 0xE6, 0x10});  // LD NB,#02h; JRS Z (Z clear)
  cpu.step();
  cpu.step();
  EXPECT_EQ(r().pc, kCode + 5);
  EXPECT_EQ(r().nb, 0x01);
  EXPECT_EQ(r().cb, 0x01);
}

// A written NB lasts one instruction: a branch after a NOP stays in CB.
TEST_F(SimCpuControl, NBFallsBackUnlessABranchFollows) {
  code({0xCE, 0xC4, 0x02, 0xFF, 0xF3, 0xFA, 0x5F});  // LD NB,#02h; NOP; JRL 8000h
  cpu.step();
  cpu.step();
  EXPECT_EQ(r().nb, 0x01);
  cpu.step();
  EXPECT_EQ(r().pc, 0x8000);
  EXPECT_EQ(r().cb, 0x01);
}

TEST_F(SimCpuControl, RunningPastFFFFKeepsCB) {
  r().cb = r().nb = 0x02;
  memory.poke(2 * 0x8000 + 0x7FFF, 0xFF);  // NOP at logical FFFFh of bank 2
  r().pc = 0xFFFF;
  cpu.step();
  EXPECT_EQ(r().pc, 0x0000);
  EXPECT_EQ(r().cb, 0x02);
}

// An instruction that runs past the end of the lower half goes on in bank
// CB, one past FFFFh at 0000h of bank 0, by step() and by run() alike, and
// so does a run that falls into it from NOPs before.  Bytes where a fetch
// that did not follow the banks would find them hold 11h.
TEST_F(SimCpuControl, AnInstructionAcrossTheEndOfAHalf) {
  const uint16_t starts[] = {0x7FFC, 0x7FFD, 0x7FFE, 0x7FFF, 0xFFFD, 0xFFFE, 0xFFFF};
  for (const uint16_t at : starts) {
    for (const bool stepping : {true, false}) {
      SCOPED_TRACE(::testing::Message() << std::hex << at << (stepping ? " step()" : " run()"));
      cpu.reset();
      clear_registers();
      memory.fill(0x11);
      r().cb = r().nb = 0x02;
      const uint16_t from = at - 6;  // six NOPs, then LD HL,#4000h
      const std::vector<uint8_t> bytes = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC5, 0x00, 0x40};
      for (size_t i = 0; i < bytes.size(); ++i) {
        memory.poke(cpu.code_address(static_cast<uint16_t>(from + i)), bytes[i]);
      }
      r().pc = from;
      const auto after = static_cast<uint16_t>(at + 3);
      if (stepping) {
        for (int i = 0; i < 7; ++i) cpu.step();
      } else {
        cpu.set_stop_address(0x02, after);
        EXPECT_EQ(cpu.run(), Stop::StopAddress);
      }
      EXPECT_EQ(r().hl(), 0x4000);
      EXPECT_EQ(r().pc, after);
      EXPECT_EQ(r().cb, 0x02);
      EXPECT_EQ(cpu.instructions(), 7u);
    }
  }
}

// CARL from bank 3 into bank 4 pushes CB and the return address; RET brings
// both back and NB with them.
TEST_F(SimCpuControl, FarCallAndReturn) {
  r().cb = r().nb = 0x03;
  memory.load(3 * 0x8000 + 0x1000, std::vector<uint8_t>{0xCE, 0xC4, 0x04, 0xF2, 0xFB, 0xF0});  // at 9000h
  memory.poke(4 * 0x8000 + 0x0100, 0xF8);                                                      // 8100h: RET
  r().pc = 0x9000;
  cpu.step();
  EXPECT_EQ(cpu.step(), 6);
  EXPECT_EQ(r().pc, 0x8100);
  EXPECT_EQ(r().cb, 0x04);
  EXPECT_EQ(r().sp, kStack - 3);
  EXPECT_EQ(memory.peek(kStack - 1), 0x03);
  EXPECT_EQ(memory.peek_word(kStack - 3), 0x9006);
  EXPECT_EQ(cpu.step(), 4);
  EXPECT_EQ(r().pc, 0x9006);
  EXPECT_EQ(r().cb, 0x03);
  EXPECT_EQ(r().nb, 0x03);
  EXPECT_EQ(r().sp, kStack);
}

TEST_F(SimCpuControl, ShortCallAndReturnSkipping) {
  code({0xF0, 0x0F});         // CARS 2010h
  memory.poke(0x2010, 0xFA);  // RETS
  cpu.step();
  EXPECT_EQ(r().pc, 0x2010);
  EXPECT_EQ(memory.peek_word(kStack - 3), kCode + 2);
  cpu.step();
  EXPECT_EQ(r().pc, kCode + 4);
}

TEST_F(SimCpuControl, CallThroughMemoryUsesEP) {
  r().ep = 0x02;
  memory.poke_word(0x021234, 0x3000);
  memory.poke_word(0x001234, 0x4000);
  code({0xFB, 0x34, 0x12});  // CALL [1234h]
  EXPECT_EQ(cpu.step(), 8);
  EXPECT_EQ(r().pc, 0x3000);
  EXPECT_EQ(memory.peek_word(kStack - 3), kCode + 3);
}

TEST_F(SimCpuControl, JumpsThroughHLAndVectorsTakeNB) {
  memory.poke_word(0x0048, 0x8123);
  r().ep = 0x05;  // vectors are in page 0 whatever EP is
  r().nb = 0x06;
  code({0xFD, 0x48});  // JP [48h]
  cpu.step();
  EXPECT_EQ(r().pc, 0x8123);
  EXPECT_EQ(r().cb, 0x06);

  clear_registers();
  r().set_hl(0x8456);
  r().nb = 0x07;
  code({0xF4});  // JP HL
  cpu.step();
  EXPECT_EQ(r().pc, 0x8456);
  EXPECT_EQ(r().cb, 0x07);
}

// INT pushes CB, PC, SC (SC lowest); RETE takes SC, PC and CB back.
TEST_F(SimCpuControl, SoftwareInterruptAndReturn) {
  memory.poke_word(0x0020, 0x0400);
  memory.poke(0x0400, 0xF9);  // RETE
  r().sc = 0xC0 | C;
  code({0xFC, 0x20});
  EXPECT_EQ(cpu.step(), 8);
  EXPECT_EQ(r().pc, 0x0400);
  EXPECT_EQ(r().sp, kStack - 4);
  EXPECT_EQ(memory.peek(kStack - 1), 0x01);
  EXPECT_EQ(memory.peek_word(kStack - 3), kCode + 2);
  EXPECT_EQ(memory.peek(kStack - 4), 0xC0 | C);
  EXPECT_EQ(r().sc, 0xC0 | C);  // INT leaves I1 I0
  r().sc = 0;
  cpu.step();
  EXPECT_EQ(r().pc, kCode + 2);
  EXPECT_EQ(r().sc, 0xC0 | C);
  EXPECT_EQ(r().sp, kStack);
}

class ServiceHook : public InterruptHook {
 public:
  bool software_interrupt(Cpu& cpu, uint8_t vector) override {
    vectors.push_back(vector);
    if (vector != handled) return false;
    cpu.regs().a = 0x42;  // the service's result
    cpu.add_cycles(100);
    return true;
  }
  uint8_t handled = 0x30;
  std::vector<uint8_t> vectors;
};

TEST_F(SimCpuControl, HostServesSoftwareInterrupts) {
  ServiceHook hook;
  cpu.set_interrupt_hook(&hook);
  memory.poke_word(0x0032, 0x0500);
  r().nb = 0x05;
  code({0xFC, 0x30, 0xFC, 0x32});
  cpu.step();
  EXPECT_EQ(r().pc, kCode + 2);
  EXPECT_EQ(r().a, 0x42);
  EXPECT_EQ(r().sp, kStack);
  EXPECT_EQ(r().nb, r().cb);
  EXPECT_EQ(cpu.cycles(), 108u);
  cpu.step();  // not served: through the vector
  EXPECT_EQ(r().pc, 0x0500);
  EXPECT_EQ(hook.vectors, (std::vector<uint8_t>{0x30, 0x32}));
}

TEST_F(SimCpuControl, DjrCountsDownB) {
  r().b = 3;
  code({0xF5, 0xFF});  // DJR NZ to itself
  for (int left = 2; left >= 1; --left) {
    EXPECT_EQ(cpu.step(), 4);
    EXPECT_EQ(r().pc, kCode);
    EXPECT_EQ(r().b, left);
    EXPECT_EQ(r().sc & Z, 0);
  }
  cpu.step();
  EXPECT_EQ(r().pc, kCode + 2);
  EXPECT_EQ(r().b, 0);
  EXPECT_EQ(r().sc & Z, Z);
}

// PUSH ALE leaves, from SP up: YP XP EP BR IY IX HL BA (words low byte
// first); POP ALE takes them back.
TEST_F(SimCpuControl, PushAndPopAllExtended) {
  r().set_ba(0xB0A0);
  r().set_hl(0x4858);
  r().ix = 0x1112;
  r().iy = 0x2122;
  r().br = 0x33;
  r().ep = 0x44;
  r().xp = 0x55;
  r().yp = 0x66;
  code({0xCF, 0xB9, 0xCF, 0xBD});
  cpu.step();
  const std::vector<uint8_t> expected = {0x66, 0x55, 0x44, 0x33, 0x22, 0x21,
                                         0x12, 0x11, 0x58, 0x48, 0xA0, 0xB0};
  EXPECT_EQ(r().sp, kStack - expected.size());
  std::vector<uint8_t> stacked;
  for (uint16_t at = r().sp; at < kStack; ++at) stacked.push_back(memory.peek(at));
  EXPECT_EQ(stacked, expected);

  const Registers pushed = r();
  r() = Registers{};
  r().sp = pushed.sp;
  r().pc = pushed.pc;
  cpu.step();
  EXPECT_EQ(r().ba(), 0xB0A0);
  EXPECT_EQ(r().hl(), 0x4858);
  EXPECT_EQ(r().ix, 0x1112);
  EXPECT_EQ(r().iy, 0x2122);
  EXPECT_EQ(r().br, 0x33);
  EXPECT_EQ(r().ep, 0x44);
  EXPECT_EQ(r().xp, 0x55);
  EXPECT_EQ(r().yp, 0x66);
  EXPECT_EQ(r().sp, kStack);
}

TEST_F(SimCpuControl, PushAllLeavesOutThePages) {
  r().ep = 0x44;
  code({0xCF, 0xB8});
  EXPECT_EQ(cpu.step(), 12);
  EXPECT_EQ(r().sp, kStack - 9);
}

TEST_F(SimCpuControl, LoadPCGivesTheNextInstruction) {
  code({0xCF, 0xF9, 0xCF, 0xF5});  // LD BA,PC; LD HL,PC
  cpu.step();
  cpu.step();
  EXPECT_EQ(r().ba(), kCode + 2);
  EXPECT_EQ(r().hl(), kCode + 4);
}

TEST_F(SimCpuControl, UndocumentedOpcodeIsReportedNotRun) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint8_t length;
  };
  const Case cases[] = {{{0x7C}, 1}, {{0xFE}, 1}, {{0xCE, 0x64}, 2}, {{0xCF, 0xFF}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.bytes[1 % c.bytes.size()]));
    clear_registers();
    cpu.clear_stop();
    const uint64_t before = cpu.cycles();
    memory.load(kCode, c.bytes);
    EXPECT_EQ(cpu.step(), 0);
    EXPECT_EQ(cpu.stop(), Stop::Undocumented);
    EXPECT_EQ(r().pc, kCode);
    EXPECT_EQ(cpu.cycles(), before);
    const UndocumentedOpcode& u = cpu.undocumented();
    EXPECT_EQ(u.pc, kCode);
    EXPECT_EQ(u.physical, kCode);
    EXPECT_EQ(u.length, c.length);
    EXPECT_EQ(std::vector<uint8_t>(u.bytes, u.bytes + u.length), c.bytes);
    EXPECT_EQ(cpu.run(), Stop::Undocumented);  // stays put
  }
}

// The system-return address stops the run, for a banked address only in
// its bank.
TEST_F(SimCpuControl, StopAddressInItsBank) {
  cpu.set_stop_address(0x02, 0x8000);
  memory.poke(1 * 0x8000, 0xF1);  // bank 1, 8000h: JRS to itself
  memory.poke(1 * 0x8000 + 1, 0xFF);
  code({0xF3, 0xFE, 0x5F});  // JRL 8000h with NB = 1
  cpu.set_cycle_limit(50);
  EXPECT_EQ(cpu.run(), Stop::CycleLimit);
  EXPECT_EQ(r().pc, 0x8000);

  clear_registers();
  r().nb = 0x02;
  cpu.clear_cycle_limit();
  code({0xF3, 0xFE, 0x5F});
  EXPECT_EQ(cpu.run(), Stop::StopAddress);
  EXPECT_EQ(r().pc, 0x8000);
  EXPECT_EQ(r().cb, 0x02);
}

TEST_F(SimCpuControl, CycleLimitStopsARunawayLoop) {
  code({0xF1, 0xFF});  // JRS to itself, 2 cycles
  cpu.set_cycle_limit(101);
  EXPECT_EQ(cpu.run(), Stop::CycleLimit);
  EXPECT_EQ(cpu.cycles(), 102u);
  EXPECT_EQ(cpu.instructions(), 51u);
  cpu.set_cycle_limit(110);
  EXPECT_EQ(cpu.run(), Stop::CycleLimit);  // raising the limit goes on
  EXPECT_EQ(cpu.cycles(), 110u);
}

TEST_F(SimCpuControl, HaltAndSleepStopAfterThemselves) {
  code({0xCE, 0xAE, 0xCE, 0xAF, 0xFF});
  EXPECT_EQ(cpu.run(), Stop::Halt);
  EXPECT_EQ(r().pc, kCode + 2);
  EXPECT_EQ(cpu.run(), Stop::Sleep);
  EXPECT_EQ(r().pc, kCode + 4);
}

TEST_F(SimCpuControl, HardwareInterruptLevels) {
  memory.poke_word(0x0010, 0x0600);
  code({0xFF, 0xFF});
  r().sc = 0x40;  // level 1
  EXPECT_FALSE(cpu.interrupt(0x10, 1));
  EXPECT_TRUE(cpu.interrupt(0x10, 2));
  EXPECT_EQ(r().pc, 0x0600);
  EXPECT_EQ(r().sc >> 6, 2);
  EXPECT_EQ(memory.peek(r().sp), 0x40);  // the SC before it
  EXPECT_TRUE(cpu.interrupt(0x04, 4));   // the NMI: above every level
  EXPECT_EQ(r().sc >> 6, 3);
}

TEST_F(SimCpuControl, InterruptsWaitOneInstructionAfterNB) {
  memory.poke_word(0x0010, 0x0600);
  r().sc = 0;
  code({0xCE, 0xC4, 0x02, 0xFF});  // LD NB,#02h; NOP
  cpu.step();
  EXPECT_TRUE(cpu.interrupts_held());
  EXPECT_FALSE(cpu.interrupt(0x10, 1));
  cpu.step();
  EXPECT_TRUE(cpu.interrupt(0x10, 1));
}

}  // namespace
}  // namespace kit::sim::testing
