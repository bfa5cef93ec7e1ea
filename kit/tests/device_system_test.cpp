// Starting a user application, how runs end, and the services without a
// screen of their own: timer, random numbers and the logged events.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <sstream>

#include "device_support.h"
#include "kit/isa/isa.h"

namespace kit::device_test {
namespace {

using sim::Outcome;

// Users count from 1, with four bytes per slot and the low byte first: user 1 has 100210h, user 3
// has 100218h.
void write_slot(sim::Device& device, int user, uint32_t start) {
  const uint32_t slot = sim::system_area::kFirstSlot + 4u * static_cast<uint32_t>(user - 1);
  for (uint32_t i = 0; i < 4; ++i) device.memory().poke(slot + i, static_cast<uint8_t>(start >> (8 * i)));
}

TEST(DeviceStart, TheSlotGivesBankAndLogicalAddress) {
  struct Case {
    uint32_t start;
    uint8_t bank;
    uint16_t pc;
  };
  // A bank is 8000h bytes. 10F123h divided by 8000h is bank 21h with 7123h left over, which
  // appears in the upper half of the logical space as F123h. Bank 0 keeps its own addresses, so
  // 006000h stays 6000h.
  for (Case c : {Case{0x101000, 0x20, 0x9000}, Case{0x10F123, 0x21, 0xF123}, Case{0x006000, 0x00, 0x6000},
                 Case{0x008000, 0x01, 0x8000}}) {
    sim::Device device;
    write_slot(device, 3, c.start);
    std::string error;
    ASSERT_TRUE(device.start_user(3, error)) << error;
    const sim::Registers& r = device.cpu().regs();
    EXPECT_EQ(r.nb, c.bank) << std::hex << c.start;
    EXPECT_EQ(r.cb, c.bank) << std::hex << c.start;
    EXPECT_EQ(r.pc, c.pc) << std::hex << c.start;
    EXPECT_EQ(r.sp, 0xE000);
    // The OR is 0 only if all three page registers are 0. A started application must therefore set
    // its own pages, as the Program constructor does.
    EXPECT_EQ(r.ep | r.xp | r.yp, 0);
  }
}

// Only user 1's slot is filled, so user 2 must be refused by its own slot, whose address the error
// names. Users 0 and 5 are refused as numbers without a slot.
TEST(DeviceStart, AnEmptySlotOrAMissingUserIsRefused) {
  sim::Device device;
  write_slot(device, 1, 0x101000);
  std::string error;
  EXPECT_FALSE(device.start_user(2, error));
  EXPECT_NE(error.find("100214h"), std::string::npos) << error;
  EXPECT_FALSE(device.start_user(5, error));
  EXPECT_FALSE(device.start_user(0, error));
}

TEST(DeviceStart, TheSystemAreaLeadsBackToTheSystem) {
  sim::Device device;
  EXPECT_EQ(device.memory().peek_word(0x00FE), 0x0100);
  EXPECT_EQ(device.memory().peek_word(0x0002), 0x0102);
  // Returning through the word at 00FEh from code in another bank.
  Program program;
  // LD A,#11h leaves a mark showing that the code ran before the appended JP [00FEh] took PC to
  // 0100h.
  program.bytes({0xB0, 0x11});
  DeviceRun run(program);
  EXPECT_EQ(run.run().outcome, Outcome::Returned);
  EXPECT_EQ(run.regs().a, 0x11);
  EXPECT_EQ(run.regs().pc, 0x0100);
}

// An opcode the instruction table does not document, after the CE prefix.
uint8_t undocumented_after_ce() {
  // The byte is looked up in the instruction table, not fixed, so the "undocumented" case stays
  // valid when more opcodes are documented.
  for (int second = 0; second < 256; ++second) {
    if (!isa::decode(0xCE, static_cast<uint8_t>(second))) return static_cast<uint8_t>(second);
  }
  ADD_FAILURE() << "every CE opcode is documented";
  return 0;
}

struct EndCase {
  const char* what;
  std::vector<uint8_t> code;
  Outcome outcome;
  const char* message;  // a part of the message
};

// A case prints as its name in failure messages.
void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }

class DeviceRunEnd : public ::testing::TestWithParam<EndCase> {};

// Each program still gets the return jump at its end, so a case that fails to stop where it should
// shows up as Returned.
TEST_P(DeviceRunEnd, EndsWithItsOwnOutcome) {
  Program program;
  // Program::bytes takes an initializer list, which a vector cannot become, so the bytes go in one
  // at a time.
  for (uint8_t byte : GetParam().code) program.bytes({byte});
  DeviceRun run(program);
  // Replaces DeviceRun's default limit; the cycle_limit case looks for this number in the message.
  run.device.set_cycle_limit(5000);
  const sim::RunResult result = run.run();
  EXPECT_EQ(result.outcome, GetParam().outcome) << result.message;
  EXPECT_NE(result.message.find(GetParam().message), std::string::npos) << result.message;
}

// The addresses follow from the layout: 101000h plus 9 bytes of set-up is 101009h, and the two
// bytes of LD A,#0 put the DIV at 10100Bh.
INSTANTIATE_TEST_SUITE_P(
    DeviceCases, DeviceRunEnd,
    ::testing::Values(
        // The DIV is the second instruction after the 9 bytes of page set-up.
        EndCase{"zero_division", {0xB0, 0x00, 0xCE, 0xD9}, Outcome::ZeroDivision, "at 10100Bh"},
        EndCase{"undocumented", {0xCE, undocumented_after_ce()}, Outcome::Undocumented, "at 101009h"},
        EndCase{"cycle_limit", {0xF1, 0xFF}, Outcome::CycleLimit, "5000"},  // JRS to itself
        EndCase{"halt", {0xCE, 0xAE}, Outcome::Halted, "HALT"},
        EndCase{
            "into_the_rom", {0xC5, 0x00, 0x02, 0xF4}, Outcome::SystemFault, "system ROM"},  // JP HL to 0200h
        EndCase{"stray_vector", {0xFC, 0x20}, Outcome::SystemFault, "INT [20h]"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DeviceTimer, WaitAdvancesTheTimerThatWaitTimerReads) {
  // Reset to 10, wait 3 ticks: 7 left; wait 9 more: it stays at 0.
  Program program;
  // The first reading, 10 - 3 = 7, is moved to B because the second WaitTimer returns its value in
  // A as well.
  program.a(10).api("WaitTimerReset").a(3).api("Wait").api("WaitTimer").bytes({0x48});  // LD B,A
  program.a(9).api("Wait").api("WaitTimer");
  DeviceRun run(program);
  ASSERT_EQ(run.run().outcome, Outcome::Returned);
  EXPECT_EQ(run.regs().b, 7);
  EXPECT_EQ(run.regs().a, 0);
  // The two waits make 3 + 9 = 12 ticks. The check is for at least that many, as the instructions
  // between them take cycles too.
  EXPECT_GE(run.device.cpu().cycles(), 12 * sim::Device::kCyclesPerTick);
}

// Draws bytes on a new device each time, so that the seed is all that differs between two calls
// with the same count. The results are stored from kDataAddress on.
std::vector<uint8_t> random_bytes(uint32_t seed, int count) {
  Program program;
  program.bytes({0xC5, 0x00, 0x40});                                          // LD HL,#4000h
  for (int i = 0; i < count; ++i) program.api("Random").bytes({0x68, 0x91});  // LD [HL],A; INC HL
  DeviceRun run(program);
  run.device.set_seed(seed);
  EXPECT_EQ(run.run().outcome, Outcome::Returned);
  std::vector<uint8_t> bytes;
  for (int i = 0; i < count; ++i) {
    bytes.push_back(run.device.memory().peek(kDataAddress + static_cast<uint32_t>(i)));
  }
  return bytes;
}

TEST(DeviceRandom, TheSeedFixesTheSequence) {
  const std::vector<uint8_t> first = random_bytes(7, 200);
  EXPECT_EQ(random_bytes(7, 200), first);
  EXPECT_NE(random_bytes(8, 200), first);
  std::vector<bool> seen(256);
  for (uint8_t byte : first) seen[byte] = true;
  // 200 even draws from 256 values give about 139 different ones, so 100 leaves room for chance
  // but still catches a generator stuck in a short cycle.
  EXPECT_GT(std::count(seen.begin(), seen.end(), true), 100);  // spread over the byte's range
}

// The calls run in one program and each is looked for by its text alone; the order of the log is
// not checked.
TEST(DeviceEvents, ServicesWithoutAPictureAreLogged) {
  Program program;
  program.a(0x10).api("KeyMode").api("Beep").api("Click").api("CursorOn").api("CursorOff");
  program.api("PowerSaveLock").api("PowerSaveUnock").a(4).api("Wait").a(20).api("WaitTimerReset");
  // EP must become 0 first: with the 10h set by the constructor the store would go to 10F005h, not
  // to the register at 00F005h that turns the graphics screen on.
  program.bytes({0xCE, 0xC5, 0x00, 0xC5, 0x05, 0xF0, 0xB5, 0x10});  // LD EP,#0; LD HL,#0F005h; LD [HL],#10h
  DeviceRun run(program);
  std::ostringstream log;
  run.device.set_event_log(&log);
  ASSERT_EQ(run.run().outcome, Outcome::Returned);
  const std::string text = log.str();
  for (const char* event :
       {"key mode 10h (KBD_ALPHA)", "beep", "click", "cursor on", "cursor off", "power save locked",
        "power save unlocked", "wait 4 ticks", "wait timer set to 20", "graphics screen on"}) {
    EXPECT_NE(text.find(event), std::string::npos) << event << " not in:\n" << text;
  }
  EXPECT_TRUE(run.device.graphics_shown());
  EXPECT_EQ(run.device.key_mode(), 0x10);
}

}  // namespace
}  // namespace kit::device_test
