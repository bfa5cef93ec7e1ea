// A terminal of 80 x 24 for a test: a tmux server of its own runs a
// command in a pane, the test types with send-keys and reads the pane with
// capture-pane; the shell around the command records the terminal's modes
// before and after it and its exit status (a Ctrl-C there reaches the
// command, while the shell lives on to record them).
#pragma once

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "chain_support.h"

namespace kit::chain_test {

// The braille character of the 2 x 4 dots at (x, y) of a --dots picture
// (32 lines of 96 '#' or '.').
inline std::string braille_of(const std::string& dots, int x, int y) {
  // Braille dots 1-3 and 7 are the left column from the top, 4-6 and 8 the right.
  const int bits[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  unsigned point = 0x2800;
  for (int dy = 0; dy < 4; ++dy) {
    for (int dx = 0; dx < 2; ++dx) {
      const size_t at = static_cast<size_t>(y + dy) * 97 + static_cast<size_t>(x + dx);
      if (dots[at] == '#') {
        point += static_cast<unsigned>(bits[dy][dx]);
      }
    }
  }
  return {static_cast<char>(0xE0 | point >> 12), static_cast<char>(0x80 | ((point >> 6) & 0x3F)),
          static_cast<char>(0x80 | (point & 0x3F))};
}
inline bool have_tmux() { return run_program({{"tmux", "-V"}, {}, "", ""}).status == 0; }

// A tmux server of its own, with no user configuration.
class Pane {
 public:
  // A command line of the shell.
  struct Command {
    std::string line;
  };

  // Runs `zemsim --live ARGUMENTS` in `folder`.
  explicit Pane(const std::filesystem::path& folder, const std::string& zemsim_arguments)
      : Pane(folder, Command{kit_tool("zemsim") + " --live " + zemsim_arguments}) {}
  // Runs the command in `folder`.
  Pane(const std::filesystem::path& folder, const Command& command) : folder_(folder) {
    // A server of its own for each pane: a server being killed takes no new session.
    static int panes = 0;
    socket_ = "zemsim-live-" + std::to_string(getpid()) + "-" + std::to_string(++panes);
    const std::string script = "trap true INT; stty -a > before.txt; echo $$ > pid.txt; " + command.line +
                               " 2> err.txt; echo $? > status.txt; stty -a > after.txt; " + "sleep 60";
    tmux({"new-session", "-d", "-x", "80", "-y", "24", "-c", folder.string(), "sh", "-c", script});
  }
  ~Pane() { tmux({"kill-server"}); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  void keys(const std::vector<std::string>& keys) {
    std::vector<std::string> arguments{"send-keys"};
    arguments.insert(arguments.end(), keys.begin(), keys.end());
    tmux(arguments);
  }
  std::string screen() { return tmux({"capture-pane", "-p"}).output; }
  // Waits up to 10 s for `text` on the screen.
  bool shows(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits for zemsim's end and gives its exit status.
  int status() {
    for (int i = 0; i < 200 && !std::filesystem::exists(folder_ / "after.txt"); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string text = read_text(folder_ / "status.txt");
    return text.empty() ? -1 : std::stoi(text);
  }
  bool modes_restored() {
    const std::string before = read_text(folder_ / "before.txt");
    return !before.empty() && before == read_text(folder_ / "after.txt");
  }
  std::string errors() { return read_text(folder_ / "err.txt"); }
  int shell_pid() { return std::stoi(read_text(folder_ / "pid.txt")); }

 private:
  ProgramResult tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-f", "/dev/null", "-L", socket_});
    return run_program({arguments, folder_, "", ""});
  }

  std::filesystem::path folder_;
  std::string socket_;
};

}  // namespace kit::chain_test
