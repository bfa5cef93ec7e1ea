// The guessing game played in zemsim --live in a real terminal (tmux): the
// guesses typed with send-keys, the LCD read from the pane and compared with
// a batch run's dots, the terminal's modes the same after the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "kit/tests/chain_support.h"
#include "kit/tests/tmux_pane.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
namespace chain_test = kit::chain_test;
using chain_test::ProgramResult;

fs::path build_guess() {
  const fs::path folder = chain_test::fresh_scratch_folder();
  fs::copy_file(fs::path(ZEM_SOURCE_DIR) / "examples" / "guess.zem", folder / "guess.zem");
  const fs::path library = fs::path(KIT_BIN_DIR) / ".." / "lib";
  const ProgramResult compiled =
      chain_test::run_program({{ZEM_BINARY, "-l", library.string(), "guess.zem"}, folder, "", KIT_BIN_DIR});
  EXPECT_EQ(compiled.status, 0) << compiled.error;
  return folder;
}

ProgramResult batch(const fs::path& folder, const std::vector<std::string>& options) {
  std::vector<std::string> arguments{chain_test::kit_tool("zemsim")};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back("guess.psa");
  return chain_test::run_program({arguments, folder, "", ""});
}

// Guessing 1, 2, 3 ... takes as many tries as the secret.
int secret_of(const fs::path& folder) {
  std::string keys;
  for (int n = 1; n <= 50; ++n) keys += std::to_string(n) + "\\n";
  const ProgramResult run = batch(folder, {"--screen", "--keys", keys});
  std::smatch match;
  if (!std::regex_match(run.output, match, std::regex("Right!\n *([0-9]+) tries\n\n"))) return 0;
  return std::stoi(match[1]);
}

TEST(E2eLive, PlaysTheGuessingGameInATerminal) {
  if (!chain_test::have_tmux()) GTEST_SKIP() << "tmux is not installed";
  const fs::path folder = build_guess();
  const int secret = secret_of(folder);
  ASSERT_GE(secret, 1);
  const std::string wrong = std::to_string(secret == 50 ? 1 : 50);
  const std::string answer = secret == 50 ? " higher" : " lower";

  chain_test::Pane pane(folder, "--screen guess.psa");
  ASSERT_TRUE(pane.shows("text| Guess?\n")) << pane.screen();
  pane.keys({wrong, "Enter"});
  ASSERT_TRUE(pane.shows("text| Guess?" + wrong + answer + "\ntext| Guess?\n")) << pane.screen();
  // The LCD as a batch run with the same guess leaves it, waiting for the next.
  const ProgramResult dots = batch(folder, {"--dots", "--keys", wrong + "\\n"});
  const std::string screen = pane.screen();
  for (int row = 0; row < 8; ++row) {
    std::string expected = "\u2502";
    for (int column = 0; column < 48; ++column) {
      expected += chain_test::braille_of(dots.output, 2 * column, 4 * row);
    }
    EXPECT_NE(screen.find(expected + "\u2502\n"), std::string::npos) << "row " << row << "\n" << screen;
  }
  pane.keys({std::to_string(secret), "Enter"});
  EXPECT_EQ(pane.status(), 0) << pane.errors();
  EXPECT_TRUE(pane.modes_restored());
  // --screen writes the last screen once the terminal is back.
  EXPECT_TRUE(pane.shows("Right!\n 2 tries\n")) << pane.screen();
}

}  // namespace
}  // namespace e2e
