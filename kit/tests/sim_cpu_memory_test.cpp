// Where operands are in the 24-bit space (page registers, signed offsets
// inside the page, the stack and vectors in page 0), the I/O area, the reset
// state and the trace line.
#include <string>
#include <utility>
#include <vector>

#include "kit/tests/sim_cpu_fixture.h"

namespace kit::sim::testing {
namespace {

using SimCpuMemory = SimCpuFixture;

// A = A5h stored through each addressing form; EP = 3, XP = 4, YP = 5.
TEST_F(SimCpuMemory, StoresGoToThePageOfTheirForm) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t physical;
  };
  const Case cases[] = {
      {"[HL] in EP", {0x68}, 0x031280},
      {"[hhll] in EP", {0xCE, 0xD4, 0x78, 0x56}, 0x035678},
      {"[BR:ll] is EP:BR:ll", {0x78, 0x34}, 0x031234},
      {"[IX] in XP", {0x60}, 0x040010},
      {"[IY] in YP", {0x70}, 0x050002},
      {"[IX+dd] positive", {0xCE, 0x44, 0x7F}, 0x04008F},
      {"[IY+dd] negative stays in the page", {0xCE, 0x45, 0xFC}, 0x05FFFE},
      {"[IX+L] with L negative stays in the page", {0xCE, 0x46}, 0x04FF90},
      {"[SP+dd] in page 0", {0xCF, 0x74, 0x02}, 0x00E002},
      {"PUSH in page 0", {0xCF, 0xB0}, 0x00DFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    memory.fill(0);
    clear_registers();
    r().a = 0xA5;
    r().set_hl(0x1280);
    r().ix = 0x0010;
    r().iy = 0x0002;
    r().br = 0x12;
    r().ep = 0x03;
    r().xp = 0x04;
    r().yp = 0x05;
    memory.load(kCode, c.bytes);
    cpu.step();
    EXPECT_EQ(memory.peek(c.physical), 0xA5);
  }
}

TEST_F(SimCpuMemory, LoadsReadThePageOfTheirForm) {
  memory.poke(0x061234, 0x11);
  memory.poke(0x001234, 0x22);
  memory.poke(0x071234, 0x33);
  r().ep = 0x06;
  r().xp = 0x07;
  r().set_hl(0x1234);
  r().ix = 0x1234;
  code({0x45, 0x4E});  // LD A,[HL]; LD B,[IX]
  cpu.step();
  cpu.step();
  EXPECT_EQ(r().a, 0x11);
  EXPECT_EQ(r().b, 0x33);
}

// A word at FFFFh of a page has its high byte at 0000h of the same page.
TEST_F(SimCpuMemory, WordsWrapInsideThePage) {
  r().ep = 0x03;
  r().set_ba(0xBBAA);
  code({0xBC, 0xFF, 0xFF});  // LD [0FFFFh],BA
  cpu.step();
  EXPECT_EQ(memory.peek(0x03FFFF), 0xAA);
  EXPECT_EQ(memory.peek(0x030000), 0xBB);
  EXPECT_EQ(memory.peek(0x040000), 0x00);
}

class RecordingPort : public IoPort {
 public:
  uint8_t io_read(uint32_t address) override {
    reads.push_back(address);
    return 0x5A;
  }
  void io_write(uint32_t address, uint8_t value) override { writes.emplace_back(address, value); }
  std::vector<uint32_t> reads;
  std::vector<std::pair<uint32_t, uint8_t>> writes;
};

TEST_F(SimCpuMemory, IoAreaGoesToThePort) {
  RecordingPort port;
  memory.attach_io(&port);
  r().a = 0x10;
  code({0xCE, 0xD4, 0x05, 0xF0,    // LD [0F005h],A
        0xCE, 0xD1, 0xFF, 0xFF,    // LD B,[0FFFFh]
        0xCE, 0xC5, 0x01,          // LD EP,#01h
        0xCE, 0xD4, 0x05, 0xF0});  // LD [0F005h],A: page 1, plain memory
  cpu.step();
  cpu.step();
  cpu.step();
  cpu.step();
  EXPECT_EQ(port.writes, (std::vector<std::pair<uint32_t, uint8_t>>{{0x00F005, 0x10}}));
  EXPECT_EQ(port.reads, std::vector<uint32_t>{0x00FFFF});
  EXPECT_EQ(r().b, 0x5A);
  EXPECT_EQ(memory.peek(0x01F005), 0x10);
  EXPECT_EQ(memory.peek(0x00F005), 0x00);  // the host's view is the store
  memory.attach_io(nullptr);
  memory.write(0x00F005, 0x77);
  EXPECT_EQ(memory.read(0x00F005), 0x77);
}

// A write to the I/O area sees the cycles of the instructions before it, not
// those of the writing one, by step() and by run() alike.  The table's
// cycles: CARS not taken 2, LD [HL],A 2, LD [hhll],A 5.
class CyclePort : public IoPort {
 public:
  explicit CyclePort(const Cpu& cpu) : cpu_(cpu) {}
  uint8_t io_read(uint32_t) override { return 0; }
  void io_write(uint32_t, uint8_t) override { seen.push_back(cpu_.cycles()); }
  std::vector<uint64_t> seen;

 private:
  const Cpu& cpu_;
};

TEST_F(SimCpuMemory, TheIoPortSeesTheCyclesBeforeTheWritingInstruction) {
  for (const bool stepping : {true, false}) {
    SCOPED_TRACE(stepping ? "step()" : "run()");
    cpu.reset();
    clear_registers();
    CyclePort port(cpu);
    memory.attach_io(&port);
    r().set_hl(0xF005);
    code({0xE0, 0x10,              // CARS C,rr: not taken
          0x68,                    // LD [HL],A
          0xCE, 0xD4, 0x06, 0xF0,  // LD [0F006h],A
          0x68});                  // LD [HL],A
    cpu.set_stop_address(0, kCode + 8);
    if (stepping) {
      EXPECT_EQ(cpu.step() + cpu.step() + cpu.step() + cpu.step(), 11);
    } else {
      EXPECT_EQ(cpu.run(), Stop::StopAddress);
    }
    EXPECT_EQ(port.seen, (std::vector<uint64_t>{2, 4, 9}));
    EXPECT_EQ(cpu.cycles(), 11u);
    memory.attach_io(nullptr);
  }
}

// Code in the I/O area is read through the port, byte by byte and once:
// here from CB = 1, an instruction that runs into the area and one inside it.
class CodePort : public IoPort {
 public:
  uint8_t io_read(uint32_t address) override {
    reads.push_back(address);
    return bytes.at(address - 0xF000);
  }
  void io_write(uint32_t, uint8_t) override {}
  std::vector<uint8_t> bytes = {0x01, 0xB1, 0x42};  // ...EP,#01h; LD B,#42h
  std::vector<uint32_t> reads;
};

TEST_F(SimCpuMemory, CodeInTheIoAreaIsReadThroughThePort) {
  for (const bool stepping : {true, false}) {
    SCOPED_TRACE(stepping ? "step()" : "run()");
    cpu.reset();
    clear_registers();
    memory.fill(0xFF);  // what the store holds under the port
    CodePort port;
    memory.attach_io(&port);
    code({0xCE, 0xC5}, 0xEFFE);  // LD EP,#01h, its operand at F000h
    cpu.set_stop_address(1, 0xF003);
    if (stepping) {
      cpu.step();
      cpu.step();
    } else {
      EXPECT_EQ(cpu.run(), Stop::StopAddress);
    }
    EXPECT_EQ(port.reads, (std::vector<uint32_t>{0xF000, 0xF001, 0xF002}));
    EXPECT_EQ(r().ep, 0x01);
    EXPECT_EQ(r().b, 0x42);
    EXPECT_EQ(r().pc, 0xF003);
    EXPECT_EQ(cpu.instructions(), 2u);
    memory.attach_io(nullptr);
  }
}

TEST_F(SimCpuMemory, ResetState) {
  memory.poke_word(0x000000, 0x0123);
  r().a = 0x55;
  r().ep = 0x09;
  r().sc = 0x3F;
  cpu.reset();
  EXPECT_EQ(r().pc, 0x0123);
  EXPECT_EQ(r().nb, 0x01);
  EXPECT_EQ(r().cb, 0x01);
  EXPECT_EQ(r().ep, 0x00);
  EXPECT_EQ(r().xp, 0x00);
  EXPECT_EQ(r().yp, 0x00);
  EXPECT_EQ(r().sc, flag::I1 | flag::I0);
  EXPECT_EQ(cpu.cycles(), 0u);
  EXPECT_EQ(cpu.stop(), Stop::None);
}

TEST_F(SimCpuMemory, TraceLine) {
  r().cb = r().nb = 0x02;
  r().sc = 0xC0 | C | Z;
  memory.load(2 * 0x8000 + 0x0123, std::vector<uint8_t>{0xCE, 0x40, 0xFD});
  r().pc = 0x8123;
  EXPECT_EQ(cpu.trace_line(),
            "010123  CE 40 FD    LD A,[IX-03h]          BA=0000 HL=0000 IX=0000 IY=0000 SP=E000 BR=00 "
            "SC=C3[I3 ----CZ] NB=02 CB=02 EP=00 XP=00 YP=00");
}

}  // namespace
}  // namespace kit::sim::testing
