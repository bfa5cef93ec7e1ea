// What the device tells an observer: each frame time once and in order
// (several at once across a WAIT), each service that waits for a key once,
// and a run that is the same with an observer as without one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_support.h"

namespace kit::device_test {
namespace {

using sim::Outcome;

class Recorder : public sim::RunObserver {
 public:
  explicit Recorder(const sim::Device& device) : device_(device) {}
  void frame_passed(uint64_t frame) override {
    frames.push_back(frame);
    frame_cycles.push_back(device_.cpu().cycles());
  }
  void waiting_for_key(const char* service) override {
    waits.push_back(std::string(service) + " at frame " + std::to_string(frames.size()));
  }

  std::vector<uint64_t> frames;
  std::vector<uint64_t> frame_cycles;  // the cycle count when each was told
  std::vector<std::string> waits;

 private:
  const sim::Device& device_;
};

std::vector<uint64_t> one_to(uint64_t last) {
  std::vector<uint64_t> numbers;
  for (uint64_t n = 1; n <= last; ++n) numbers.push_back(n);
  return numbers;
}

TEST(DeviceObserver, IsToldEachFrameTimeAndEachWaitForAKey) {
  Program program;
  program.a(5).api("Wait").api("GetChar").a(3).api("Wait");
  program.ix(0x4000).bytes({0xC4, 8, 0}).h(0).l(0).api("Input");  // LD BA,8: three keys, one wait
  program.api("ReadKey").api("InKeyS");
  DeviceRun run(program, std::vector<uint8_t>(16, 0), "xab\nyz");
  Recorder recorder(run.device);
  run.device.set_observer(&recorder);
  ASSERT_EQ(run.run().outcome, Outcome::Returned);
  EXPECT_EQ(recorder.frames, one_to(run.device.cpu().cycles() / sim::Device::kCyclesPerFrame));
  EXPECT_EQ(recorder.frames.size(), 8u);
  for (size_t i = 0; i < recorder.frames.size(); ++i) {
    EXPECT_GE(recorder.frame_cycles[i], recorder.frames[i] * sim::Device::kCyclesPerFrame) << i;
  }
  EXPECT_EQ(recorder.waits, (std::vector<std::string>{"GetChar at frame 5", "Input at frame 8",
                                                      "ReadKey at frame 8", "InKeyS at frame 8"}));
}

// JRS to itself, until the cycle limit: limits on a frame time, inside a
// frame, and many frames on.
Program busy_loop() {
  Program program;
  program.bytes({0xF1, 0xFF});
  return program;
}

TEST(DeviceObserver, TheRunIsTheSameWithOne) {
  for (uint64_t limit : {uint64_t{62'500}, uint64_t{100'001}, uint64_t{1'000'000}}) {
    DeviceRun plain(busy_loop());
    DeviceRun watched(busy_loop());
    Recorder recorder(watched.device);
    watched.device.set_observer(&recorder);
    plain.device.set_cycle_limit(limit);
    watched.device.set_cycle_limit(limit);
    const sim::RunResult a = plain.run();
    const sim::RunResult b = watched.run();
    EXPECT_EQ(b.outcome, Outcome::CycleLimit) << limit;
    EXPECT_EQ(a.outcome, b.outcome) << limit;
    EXPECT_EQ(a.message, b.message) << limit;
    EXPECT_EQ(plain.device.cpu().cycles(), watched.device.cpu().cycles()) << limit;
    EXPECT_EQ(plain.device.cpu().instructions(), watched.device.cpu().instructions()) << limit;
    EXPECT_EQ(plain.device.cpu().register_text(), watched.device.cpu().register_text()) << limit;
    EXPECT_EQ(recorder.frames, one_to(watched.device.cpu().cycles() / sim::Device::kCyclesPerFrame)) << limit;
  }
}

TEST(DeviceObserver, StepsTellTheFramesTheyPass) {
  Program program;
  program.a(2).api("Wait").a(1).api("Wait");
  DeviceRun run(program);
  Recorder recorder(run.device);
  run.device.set_observer(&recorder);
  run.device.begin_run();
  while (run.device.step_instruction() == sim::Stop::None) {
  }
  EXPECT_EQ(recorder.frames, one_to(3));
}

}  // namespace
}  // namespace kit::device_test
