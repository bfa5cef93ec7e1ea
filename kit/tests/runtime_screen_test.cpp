// The routines that manage the graphics screen as a whole: clearing it,
// switching it on and off, sending it to the LCD, and TURBO.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime_support.h"

namespace kit::runtime_test {
namespace {

// Bit 10h of this port switches the graphics screen on. The tests expect __initgraph to turn 21h
// into 31h and __termgraph to turn FFh into EFh, so the other bits must survive both.
constexpr uint32_t kGraphPort = 0x00F005;
constexpr uint32_t kVideoRam = 0x00F800;
// 96 x 32 dots at 8 to a byte.
constexpr uint32_t kScreenBytes = 384;

std::vector<uint8_t> screen_pattern() {
  std::vector<uint8_t> bytes;
  // Since 7 is odd, the values repeat only after 256 bytes: 1, 8, 15 and so on. A copy that is
  // shifted or out of order therefore does not match.
  for (uint32_t i = 0; i < kScreenBytes; ++i) bytes.push_back(static_cast<uint8_t>(i * 7 + 1));
  return bytes;
}

std::vector<uint8_t> bytes_at(RuntimeMachine& machine, uint32_t address, uint32_t count) {
  std::vector<uint8_t> bytes;
  for (uint32_t i = 0; i < count; ++i) bytes.push_back(machine.memory().peek(address + i));
  return bytes;
}

TEST(RuntimeScreen, InitgraphClearsTheScreenResetsOriginAndPatternAndShowsIt) {
  RuntimeMachine machine(
      {"\tld\tl,#20\n\tld\th,#10\n\tcar\t__setorigin\n"
       "\tld\tix,#pattern\n\tcar\t__setpattern\n"
       "\tcar\t__initgraph\n"
       "\tld\tl,#0\n\tld\th,#0\n\tld\ta,#5\n\tld\tb,#0\n\tcar\t__line\n",
       "", "pattern:\tdb\t[1]\n"});
  ASSERT_TRUE(machine.built());
  // The screen starts with every dot set, so leftovers of an incomplete clear would appear in the
  // list of set dots.
  machine.put_bytes("__gbuf", std::vector<uint8_t>(kScreenBytes, 0xFF));
  machine.memory().poke(kGraphPort, 0x21);
  machine.run();
  // The line lies at the unshifted place, solid, on an otherwise clear screen.
  EXPECT_EQ(machine.set_dots(), (std::vector<std::string>{"0,0", "1,0", "2,0", "3,0", "4,0", "5,0"}));
  EXPECT_EQ(machine.memory().peek(kGraphPort), 0x31);
}

TEST(RuntimeScreen, TermgraphSwitchesOnlyTheGraphicsBitOff) {
  RuntimeMachine machine({"\tcar\t__termgraph\n", "", ""});
  ASSERT_TRUE(machine.built());
  machine.memory().poke(kGraphPort, 0xFF);
  machine.put_bytes("__gbuf", {0x55});
  machine.run();
  EXPECT_EQ(machine.memory().peek(kGraphPort), 0xEF);
  EXPECT_EQ(machine.memory().peek(machine.address("__gbuf")), 0x55);
}

TEST(RuntimeScreen, ClsClearsTheGraphicsScreenAndNothingElse) {
  RuntimeMachine machine({"\tld\tix,#1111h\n\tld\thl,#2222h\n\tcar\t__cls\n", "", ""});
  ASSERT_TRUE(machine.built());
  // The fill runs 4 bytes past the screen, so clearing too far would show.
  machine.put_bytes("__gbuf", std::vector<uint8_t>(kScreenBytes + 4, 0xFF));
  // The LCD gets a value of its own, so a __cls that also sent the blank screen to it would be
  // noticed.
  machine.memory().load(kVideoRam, std::vector<uint8_t>(kScreenBytes, 0xAA));
  machine.memory().poke(kGraphPort, 0x10);
  machine.run();
  EXPECT_EQ(bytes_at(machine, machine.address("__gbuf"), kScreenBytes),
            std::vector<uint8_t>(kScreenBytes, 0));
  // The bytes after the screen (the origin) and the LCD are as they were.
  EXPECT_EQ(bytes_at(machine, machine.address("__gbuf") + kScreenBytes, 4), std::vector<uint8_t>(4, 0xFF));
  EXPECT_EQ(bytes_at(machine, kVideoRam, kScreenBytes), std::vector<uint8_t>(kScreenBytes, 0xAA));
  EXPECT_EQ(machine.memory().peek(kGraphPort), 0x10);
  EXPECT_EQ(machine.regs().ix, 0x1111);
  EXPECT_EQ(machine.regs().hl(), 0x2222);
}

TEST(RuntimeScreen, SendLcdCopiesTheScreenToTheVideoRamAndKeepsEveryRegister) {
  // Each register gets a different value, so one that is lost or restored from another's place
  // shows up. The br register is included, which the copy must also put back if it uses it.
  RuntimeMachine machine(
      {"\tld\tba,#1234h\n\tld\thl,#5678h\n\tld\tix,#9abch\n\tld\tiy,#0def0h\n"
       "\tld\tbr,#42h\n\tcar\t__sendLCD\n",
       "", ""});
  ASSERT_TRUE(machine.built());
  machine.put_bytes("__gbuf", screen_pattern());
  machine.memory().poke(kVideoRam + kScreenBytes, 0x99);  // past the video RAM
  machine.run();
  EXPECT_EQ(bytes_at(machine, kVideoRam, kScreenBytes), screen_pattern());
  EXPECT_EQ(machine.memory().peek(kVideoRam + kScreenBytes), 0x99);
  EXPECT_EQ(bytes_at(machine, machine.address("__gbuf"), kScreenBytes), screen_pattern());
  const sim::Registers& r = machine.regs();
  EXPECT_EQ(r.ba(), 0x1234);
  EXPECT_EQ(r.hl(), 0x5678);
  EXPECT_EQ(r.ix, 0x9ABC);
  EXPECT_EQ(r.iy, 0xDEF0);
  EXPECT_EQ(r.br, 0x42);
}

TEST(RuntimeScreen, TurboKeepsTheSetting) {
  for (int setting : {1, 0}) {
    RuntimeMachine machine({"\tld\ta,#" + std::to_string(setting) + "\n\tcar\t__turbo\n", "", ""});
    ASSERT_TRUE(machine.built());
    // The starting value is neither 1 nor 0, so both settings pass only if __turbo really stores
    // them.
    machine.memory().poke(machine.address("__gturbo"), 0x5A);
    machine.run();
    EXPECT_EQ(machine.memory().peek(machine.address("__gturbo")), setting);
  }
}

}  // namespace
}  // namespace kit::runtime_test
