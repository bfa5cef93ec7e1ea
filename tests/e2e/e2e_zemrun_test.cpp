// zemrun: a source anywhere built with zem and the kit and run in zemsim,
// its screen the one a build by hand and zemsim print; a failing build
// ending with zem's status; nothing left beside the source or in the
// scratch folder; the same from an installed tree; --live in a terminal.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kit/tests/chain_support.h"
#include "kit/tests/tmux_pane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
namespace chain_test = kit::chain_test;
using chain_test::ProgramResult;

const fs::path kExamples = fs::path(ZEM_SOURCE_DIR) / "examples";

// zemrun with TMPDIR in a folder of the test's own, to see what it leaves.
struct Zemrun {
  fs::path scratch = chain_test::fresh_scratch_folder();
  fs::path folder = scratch / "here";  // the current folder
  fs::path tmp = scratch / "tmp";
  std::string program = chain_test::kit_tool("zemrun");

  Zemrun() {
    fs::create_directory(folder);
    fs::create_directory(tmp);
  }
  ProgramResult run(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"/usr/bin/env", "TMPDIR=" + tmp.string(), program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return chain_test::run_program({command, folder, "", ""});
  }
  // The example copied to `where` (below the folder).
  fs::path example(const std::string& name, const fs::path& where) const {
    fs::create_directories(folder / where);
    fs::copy_file(kExamples / (name + ".zem"), folder / where / (name + ".zem"));
    return where / (name + ".zem");
  }
};

// The example built by hand in a folder of its own and run by zemsim.
ProgramResult by_hand(const Zemrun& zemrun, const std::string& name,
                      const std::vector<std::string>& options) {
  const fs::path folder = zemrun.scratch / "by hand";
  fs::create_directories(folder);
  fs::copy_file(kExamples / (name + ".zem"), folder / (name + ".zem"));
  const fs::path library = fs::path(KIT_BIN_DIR) / ".." / "lib";
  const ProgramResult zem =
      chain_test::run_program({{ZEM_BINARY, "-l", library.string(), name + ".zem"}, folder, "", KIT_BIN_DIR});
  EXPECT_EQ(zem.status, 0) << zem.error;
  std::vector<std::string> arguments{chain_test::kit_tool("zemsim"), "--screen"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(name + ".psa");
  return chain_test::run_program({arguments, folder, "", ""});
}

TEST(E2eZemrun, RunsASourceInAFolderWithBlanksAndLeavesNothing) {
  const Zemrun zemrun;
  const fs::path source = zemrun.example("count", fs::path("my games") / "level 1");
  const ProgramResult run = zemrun.run({source.string()});
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.output, by_hand(zemrun, "count", {}).output);
  EXPECT_EQ(run.error, "");  // zem's progress lines only when it fails
  EXPECT_EQ(chain_test::folder_entries(zemrun.folder / source.parent_path()),
            std::vector<std::string>{"count.zem"});
  EXPECT_EQ(chain_test::folder_entries(zemrun.tmp), std::vector<std::string>{});
  // By an absolute name, and without the extension as zem takes it.
  const fs::path absolute = zemrun.folder / source;
  EXPECT_EQ(zemrun.run({absolute.string()}).output, run.output);
  EXPECT_EQ(zemrun.run({(zemrun.folder / source.parent_path() / "count").string()}).output, run.output);
}

TEST(E2eZemrun, PassesZemsimsOptionsAndEndsWithItsStatus) {
  const Zemrun zemrun;
  const fs::path source = zemrun.example("guess", "games");
  const ProgramResult run =
      zemrun.run({"--seed", "3", source.string(), "--keys", "25\\n", "--dots", "--png", "last.png"});
  const ProgramResult expected =
      by_hand(zemrun, "guess", {"--seed", "3", "--keys", "25\\n", "--dots", "--png", "last.png"});
  EXPECT_EQ(run.status, 7);  // the key script is used up
  EXPECT_EQ(run.output, expected.output);
  EXPECT_NE(run.error.find("zemsim: Input waits for a key, but the key script is used up\n"),
            std::string::npos)
      << run.error;
  EXPECT_TRUE(fs::exists(zemrun.folder / "last.png"));  // zemsim runs in the current folder
  EXPECT_EQ(chain_test::folder_entries(zemrun.tmp), std::vector<std::string>{});
}

TEST(E2eZemrun, AFailingBuildEndsWithZemsStatusAndItsMessages) {
  const Zemrun zemrun;
  fs::create_directory(zemrun.folder / "a b");
  chain_test::write_text(zemrun.folder / "a b" / "bad.zem", "CLS\nFOO BAR\n");
  const ProgramResult run = zemrun.run({"a b/bad.zem"});
  const fs::path by_hand = zemrun.scratch / "by hand";
  fs::create_directory(by_hand);
  chain_test::write_text(by_hand / "bad.zem", "CLS\nFOO BAR\n");
  const ProgramResult zem =
      chain_test::run_program({{ZEM_BINARY, "-l", (fs::path(KIT_BIN_DIR) / ".." / "lib").string(), "bad.zem"},
                               by_hand,
                               "",
                               KIT_BIN_DIR});
  ASSERT_NE(zem.status, 0);
  EXPECT_EQ(run.status, zem.status);
  EXPECT_EQ(run.output, "");                                              // no run
  EXPECT_NE(run.error.find(zem.output), std::string::npos) << run.error;  // bad.zem(2): ...
  EXPECT_NE(run.error.find("bad.zem(2): "), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("ZEM"), std::string::npos) << run.error;  // and its console lines
  EXPECT_EQ(chain_test::folder_entries(zemrun.tmp), std::vector<std::string>{});

  const ProgramResult missing = zemrun.run({"a b/none.zem"});
  EXPECT_EQ(missing.status, 156);
  EXPECT_EQ(missing.error, "zemrun: cannot read the source a b/none.zem\n");
  const ProgramResult no_source = zemrun.run({"--live"});
  EXPECT_EQ(no_source.status, 1);
  EXPECT_EQ(no_source.error.rfind("zemrun: no source given\nusage: zemrun", 0), 0u) << no_source.error;
}

// cmake --install into a folder of the test's own, and zemrun from there.
TEST(E2eZemrun, RunsFromAnInstalledTree) {
  Zemrun zemrun;
  const fs::path prefix = zemrun.scratch / "usr";
  const ProgramResult install = chain_test::run_program(
      {{CMAKE_COMMAND, "--install", ZEM_BUILD_DIR, "--prefix", prefix.string()}, {}, "", ""});
  ASSERT_EQ(install.status, 0) << install.output << install.error;
  zemrun.program = (prefix / "bin" / "zemrun").string();
  const fs::path source = zemrun.example("count", "src");
  const ProgramResult run = zemrun.run({source.string()});
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.output, by_hand(zemrun, "count", {}).output);
  // It is the installed kit that ran: without it, zemrun says what it missed.
  fs::remove_all(prefix / "share" / "zem" / "lib");
  const ProgramResult without = zemrun.run({source.string()});
  EXPECT_EQ(without.status, 127);
  EXPECT_NE(
      without.error.find("the run-time file zem.o is not at " + (prefix / "share/zem/lib/zem.o").string()),
      std::string::npos)
      << without.error;
}

TEST(E2eZemrun, PlaysLiveInATerminal) {
  if (!chain_test::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const Zemrun zemrun;
  const fs::path source = zemrun.example("guess", "my games");
  chain_test::Pane pane(zemrun.folder,
                        chain_test::Pane::Command{zemrun.program + " --live '" + source.string() + "'"});
  ASSERT_TRUE(pane.shows("text| Guess?\n")) << pane.screen();
  pane.keys({"50", "Enter"});
  ASSERT_TRUE(pane.shows("text| Guess?50")) << pane.screen();
  pane.keys({"C-q"});
  EXPECT_EQ(pane.status(), 0) << pane.errors();
  EXPECT_TRUE(pane.modes_restored());
  EXPECT_TRUE(pane.shows("Guess?50")) << pane.screen();  // --screen, once the terminal is back
}

}  // namespace
}  // namespace e2e
