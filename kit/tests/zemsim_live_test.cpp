// zemsim --live in a real terminal: tmux runs it in a pane of 80 x 24, the
// test types with send-keys and reads the pane with capture-pane, and the
// shell around zemsim records the terminal's modes before and after.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "chain_support.h"
#include "s_program_support.h"
#include "tmux_pane.h"

namespace kit {
namespace {

using chain_test::braille_of;
using chain_test::have_tmux;
using chain_test::Pane;

namespace fs = std::filesystem;
using chain_test::kit_tool;
using chain_test::ProgramResult;
using chain_test::read_text;
using chain_test::run_program;

// Echoes every key until Q (the end) or Z (a division by zero).
constexpr const char* kEcho =
    "        include pccard.mac\n"
    "        include api.inc\n"
    "        external __zemMain\n"
    "__zemMain:\n"
    "loop:   API     GetChar\n"
    "        cp      a,#'Q'\n"
    "        jr      z,done\n"
    "        cp      a,#'Z'\n"
    "        jr      z,crash\n"
    "        API     PutChar2\n"
    "        jr      loop\n"
    "crash:  ld      hl,#1\n"
    "        ld      a,#0\n"
    "        div\n"
    "done:   jp      [0feh]\n";

TEST(ZemsimLive, TypesKeysShowsTheLcdAndQuitsRestoringTheTerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const chain_test::BuiltProgram built = chain_test::build_s_program(kEcho);
  Pane pane(built.folder, "prog.psa");
  ASSERT_TRUE(pane.shows("Ctrl-Q quit")) << pane.screen();
  pane.keys({"AB", "Up"});
  ASSERT_TRUE(pane.shows("text| AB\u25A1")) << pane.screen();  // 1Eh, the up key, has the box glyph
  const std::string screen = pane.screen();
  // The LCD's 8 rows of 48 braille characters are the dots of a batch run
  // with the same keys, turned into braille here.
  const ProgramResult batch =
      run_program({{kit_tool("zemsim"), "--dots", "--keys", "AB{up}Q", "prog.psa"}, built.folder, "", ""});
  ASSERT_EQ(batch.status, 0) << batch.error;
  for (int row = 0; row < 8; ++row) {
    std::string expected = "\u2502";
    for (int column = 0; column < 48; ++column) expected += braille_of(batch.output, column * 2, row * 4);
    EXPECT_NE(screen.find(expected + "\u2502\n"), std::string::npos) << "row " << row << "\n" << screen;
  }
  EXPECT_NE(screen.find("prog.s(5): loop: API GetChar"), std::string::npos) << screen;
  pane.keys({"C-q"});
  EXPECT_EQ(pane.status(), 0);
  EXPECT_NE(pane.errors().find("zemsim: quit after "), std::string::npos) << pane.errors();
  EXPECT_TRUE(pane.modes_restored());
}

// Paused, ':' takes a debugger command: a breakpoint stops the play, and
// step, where and print answer below the picture.
TEST(ZemsimLive, DebuggerCommandsWhilePaused) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const chain_test::BuiltProgram built = chain_test::build_s_program(kEcho);
  Pane pane(built.folder, "prog.psa");
  ASSERT_TRUE(pane.shows("Ctrl-Q quit")) << pane.screen();
  pane.keys({"C-p"});
  ASSERT_TRUE(pane.shows("PAUSED")) << pane.screen();
  pane.keys({":break 10", "Enter", ":step", "Enter", ":continue", "Enter"});
  ASSERT_TRUE(pane.shows("breakpoint 1 at prog.s(10): API PutChar2\n")) << pane.screen();
  ASSERT_TRUE(pane.shows("the program waits for a key: type one first\n")) << pane.screen();
  pane.keys({"K"});
  ASSERT_TRUE(pane.shows("breakpoint 1, stopped at prog.s(10): API PutChar2\n")) << pane.screen();
  pane.keys({":where", "Enter", ":step", "Enter", ":print count", "Enter"});
  ASSERT_TRUE(pane.shows("#0 prog.s(10): API PutChar2\nstopped at prog.s(11): jr loop\n")) << pane.screen();
  EXPECT_TRUE(pane.shows("text| K\n")) << pane.screen();
  EXPECT_TRUE(pane.shows("no variable or symbol count\n")) << pane.screen();
  pane.keys({":quit", "Enter"});
  EXPECT_EQ(pane.status(), 0);
  EXPECT_NE(pane.errors().find("zemsim: quit after "), std::string::npos) << pane.errors();
  EXPECT_TRUE(pane.modes_restored());
}

TEST(ZemsimLive, EveryWayOutRestoresTheTerminal) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* what;
    const char* key;  // empty: SIGTERM instead
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"the program's end", "Q", 0, ""},
      {"a fault", "Z", 5, "  at prog.s(14): div\n"},
      {"Ctrl-C, SIGINT from the terminal", "C-c", 128 + SIGINT, "zemsim: stopped by signal 2\n"},
      {"SIGTERM", "", 128 + SIGTERM, "zemsim: stopped by signal 15\n"},
  };
  const chain_test::BuiltProgram built = chain_test::build_s_program(kEcho);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"before.txt", "after.txt", "status.txt", "err.txt"}) {
      fs::remove(built.folder / name);
    }
    Pane pane(built.folder, "prog.psa");
    ASSERT_TRUE(pane.shows("Ctrl-Q quit")) << pane.screen();
    if (*c.key) {
      pane.keys({c.key});
    } else {
      // The shell execs nothing: zemsim is its child, found by its parent.
      const std::string children = read_text("/proc/" + std::to_string(pane.shell_pid()) + "/task/" +
                                             std::to_string(pane.shell_pid()) + "/children");
      ASSERT_FALSE(children.empty());
      kill(std::stoi(children), SIGTERM);
    }
    EXPECT_EQ(pane.status(), c.status);
    EXPECT_NE(pane.errors().find(c.error), std::string::npos) << pane.errors();
    EXPECT_TRUE(pane.modes_restored());
  }
}

// A WAIT of 32 ticks is one second of the device: --live takes that long,
// a quarter of it at --speed 4, and next to nothing at --speed max (the
// host time of --stats).
TEST(ZemsimLive, RunsAtTheDevicesSpeedOrAMultiple) {
  if (!have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const chain_test::BuiltProgram built = chain_test::build_s_program(
      "        include pccard.mac\n        include api.inc\n        external __zemMain\n__zemMain:\n"
      "        ld      a,#32\n        API     Wait\n        jp      [0feh]\n");
  struct Case {
    const char* speed;
    double low, high;  // seconds
  };
  const Case cases[] = {{"1", 0.95, 2.5}, {"4", 0.24, 0.9}, {"max", 0, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    for (const char* name : {"before.txt", "after.txt", "status.txt", "err.txt"}) {
      fs::remove(built.folder / name);
    }
    Pane pane(built.folder, std::string("--stats --speed ") + c.speed + " prog.psa");
    EXPECT_EQ(pane.status(), 0);
    const std::string errors = pane.errors();
    const size_t in = errors.find(" bus cycles in ");
    ASSERT_NE(in, std::string::npos) << errors;
    const double seconds = std::stod(errors.substr(in + 15));
    EXPECT_GE(seconds, c.low);
    EXPECT_LE(seconds, c.high);
    EXPECT_TRUE(pane.modes_restored());
  }
}

TEST(ZemsimLive, NeedsATerminalAndAGoodSpeed) {
  const chain_test::BuiltProgram built = chain_test::build_s_program(kEcho);
  struct Case {
    std::vector<std::string> options;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {{"--live"}, 1, "--live needs a terminal"},
      {{"--live", "--speed", "0"}, 1, "--speed needs a factor above 0"},
      {{"--live", "--speed", "fast"}, 1, "--speed needs a factor above 0"},
      {{"--live", "--trace"}, 1, "--live goes with none of --debug, --debug-script, --trace and --events"},
      {{"--live", "--debug"}, 1, "--live goes with none of"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> arguments{kit_tool("zemsim")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(built.image.string());
    const ProgramResult run = run_program({arguments, built.folder, "", ""});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error;
  }
}

}  // namespace
}  // namespace kit
