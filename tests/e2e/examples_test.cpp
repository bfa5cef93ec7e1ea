// The programs in examples/: each is compiled with zem through the kit, run
// in zemsim with a key script, and its screen compared, so that the examples
// keep working.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "e2e_support.h"
#include "kit/tests/chain_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
namespace chain_test = kit::chain_test;
using chain_test::ChildRun;
using chain_test::ProgramResult;

const fs::path kExamples = fs::path(ZEM_SOURCE_DIR) / "examples";
const fs::path kLibrary = fs::path(KIT_BIN_DIR) / ".." / "lib";

// Compiles examples/<name>.zem in a scratch folder; the image's path.
fs::path build_example(const std::string& name, const std::vector<std::string>& switches = {}) {
  fs::path folder = chain_test::fresh_scratch_folder();
  fs::copy_file(kExamples / (name + ".zem"), folder / (name + ".zem"));
  ChildRun zem{{ZEM_BINARY}, folder, "", KIT_BIN_DIR};
  for (const std::string& s : switches) zem.arguments.push_back(s);
  zem.arguments.insert(zem.arguments.end(), {"-l", kLibrary.string(), name + ".zem"});
  ProgramResult compiled = chain_test::run_program(zem);
  EXPECT_EQ(compiled.status, 0) << compiled.output << compiled.error;
  EXPECT_NE(compiled.error.find("  No fatal error(s)\n"), std::string::npos) << compiled.error;
  return folder / (name + ".psa");
}

// Runs the image and returns what zemsim printed.
ProgramResult run_image(const fs::path& image, std::vector<std::string> options) {
  ChildRun sim{{chain_test::kit_tool("zemsim")}, image.parent_path(), "", ""};
  sim.arguments.insert(sim.arguments.end(), options.begin(), options.end());
  sim.arguments.push_back(image.filename().string());
  return chain_test::run_program(sim);
}

struct ExampleCase {
  const char* name;
  const char* keys;
  const char* screen;
};

TEST(ExamplesRun, TextScreens) {
  const ExampleCase cases[] = {
      {"hello", "", "Hello, world!\n42\n\n"},
      {"count", "", "Counting to 10\n10\nDone\n"},
      {"strings", "", "Velora B\n 8  elo  Vel\n1234\n"},
      {"table", "", " 100\n10\n\n"},
      {"keys", "ab0{idle 3}x", "Keys, 0 endsab\n\n   4\n"},
  };
  for (const ExampleCase& c : cases) {
    fs::path image = build_example(c.name);
    ProgramResult run = run_image(image, {"--screen", "--keys", c.keys});
    EXPECT_EQ(run.status, 0) << c.name << "\n" << run.error;
    EXPECT_EQ(run.output, c.screen) << c.name;
  }
}

// Guessing 1, 2, 3 ... finds any secret; the tries are the secret itself,
// which RND must have kept within 1 to 50.
TEST(ExamplesRun, GuessingGameEndsWithTheSecret) {
  std::string keys;
  for (int n = 1; n <= 50; ++n) keys += std::to_string(n) + "\\n";
  fs::path image = build_example("guess");
  for (const char* seed : {"1", "2", "3"}) {
    ProgramResult run = run_image(image, {"--screen", "--seed", seed, "--keys", keys});
    EXPECT_EQ(run.status, 0) << run.error;
    std::smatch match;
    ASSERT_TRUE(std::regex_match(run.output, match, std::regex("Right!\n *([0-9]+) tries\n\n")))
        << run.output;
    int tries = std::stoi(match[1]);
    EXPECT_GE(tries, 1);
    EXPECT_LE(tries, 50);
  }
}

TEST(ExamplesRun, GuessingGameWithoutEnoughKeysStops) {
  fs::path image = build_example("guess");
  ProgramResult run = run_image(image, {"--screen", "--keys", "99\\n"});
  EXPECT_NE(run.status, 0);
}

// The dots of the graphics demo, checked once by eye in its PNG
// (docs/graphics.png) and kept as the expected picture.
TEST(ExamplesRun, GraphicsDemoDrawsItsPicture) {
  fs::path image = build_example("graphics", {"-r"});
  ProgramResult run = run_image(image, {"--dots"});
  EXPECT_EQ(run.status, 0) << run.error;
  const fs::path expected = fs::path(ZEM_SOURCE_DIR) / "tests" / "e2e" / "data" / "graphics.dots";
  EXPECT_EQ(run.output, chain_test::read_text(expected));
}

// The calculator's results, worked out here in 16-bit arithmetic.
TEST(ExamplesRun, CalculatorWorksPast255) {
  const uint16_t product = static_cast<uint16_t>(300 * 200);
  const std::string screen = "300*200=" + printed_word(product) + "\n/7=" + printed_word(product / 7) +
                             "\n%7=" + printed_word(product % 7) + "\n";
  ProgramResult run = run_image(build_example("calc"), {"--screen"});
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.output, screen);
}

// The sort's DATA row sorted here, printed four a row as the example does.
TEST(ExamplesRun, SortPutsBytesWith255InOrder) {
  std::vector<unsigned> values = {180, 42, 255, 99, 0, 255, 7, 1};
  std::sort(values.begin(), values.end());
  std::string screen;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i == 4) screen += "\n";
    screen += " " + printed_byte(values[i]);
  }
  screen += "\n\n";
  ProgramResult run = run_image(build_example("sort"), {"--screen"});
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.output, screen);
}

}  // namespace
}  // namespace e2e
