// zemsim's debugger: commands read one a line, answers in plain text that
// names source lines.  It runs the device in pieces (Device::begin_run,
// resume, step_instruction); breakpoints are the opcode FEh (which the
// processor does not execute) written over the instruction only while the
// program runs, so a run without breakpoints runs as fast as a batch run.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/sim/device.h"
#include "kit/zemsim/program_map.h"

namespace kit::zemsim {

struct Cell;

class Debugger {
 public:
  Debugger(sim::Device& device, const ProgramMap& map, std::ostream& out);

  // Carries out one command line; false for `quit`.
  bool command(const std::string& line);
  // Reads commands to the end of `in` or `quit`.
  void session(std::istream& in);

  // The run's end, once it has ended.
  const std::optional<sim::RunResult>& result() const { return result_; }
  // One line naming where the program stands now.
  std::string current_place() const;

  // For --live, which runs the program in frames: the processor's cycle
  // limit ends a frame (Stop::CycleLimit below `overall`, 0 for none, is no
  // end of the run).
  void run_in_frames(uint64_t overall) {
    framed_ = true;
    overall_limit_ = overall;
  }
  enum class FrameEnd { Frame, Stopped, Ended };
  // Runs to the end of the frame; Stopped after a breakpoint or a watch
  // (reported on the output), Ended when the run has ended (reported too).
  FrameEnd run_frame();

 private:
  struct Breakpoint {
    int number = 0;
    uint32_t address = 0;
    std::string what;
  };
  struct Watch {
    std::string name;
    uint32_t address = 0;
    uint32_t size = 0;
    std::vector<uint8_t> bytes;
  };
  enum class Halt { None, Breakpoint, Watch, Ended, Done, FrameOver };

  // Running.
  uint32_t pc() const;
  Halt step_one();
  Halt resume(std::optional<uint32_t> until = std::nullopt, uint16_t until_sp = 0);
  Halt run_to_return(uint32_t return_to, uint16_t stack_after);
  Halt step_line(bool over_calls);
  bool at_user_line(uint32_t address) const;
  Halt check_watches(uint32_t written_at);
  void finish_run(sim::Stop stop);
  bool frame_over(sim::Stop stop);
  void report(Halt halt);
  bool ended() const { return result_.has_value(); }

  std::optional<Cell> resolve(const std::string& text, std::string& error) const;

  // Commands.
  void do_break(const std::string& argument);
  void do_delete(const std::string& argument);
  void do_print(const std::string& argument);
  void do_set(const std::string& argument);
  void do_watch(const std::string& argument);
  void do_where();
  void do_list(const std::string& argument);
  void do_screen();
  void do_registers();
  void do_disassemble(const std::string& argument);

  sim::Device& device_;
  const ProgramMap& map_;
  std::ostream& out_;
  std::vector<Breakpoint> breakpoints_;
  std::vector<Watch> watches_;
  int next_breakpoint_ = 1;
  std::optional<sim::RunResult> result_;
  const Breakpoint* hit_ = nullptr;
  std::string watch_message_;
  bool framed_ = false;
  uint64_t overall_limit_ = 0;
};

}  // namespace kit::zemsim
