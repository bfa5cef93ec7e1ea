// Failing builds through zem and the kit's own tools: the failed stage's
// message, then the same failure at the source line in the user's terms.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kit/tests/chain_support.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
namespace chain_test = kit::chain_test;

// Writes the source as prog.zem and builds it there with the kit's library, returning status and
// output unchecked because most callers expect a failure. A second call with the same folder
// overwrites prog.zem. The switches go between the library and the source name.
chain_test::ProgramResult build(const fs::path& folder, const std::string& source,
                                std::vector<std::string> switches = {}) {
  chain_test::write_text(folder / "prog.zem", source);
  const std::string library = (fs::path(KIT_BIN_DIR).parent_path() / "lib").string();
  std::vector<std::string> arguments = {ZEM_BINARY, "-l", library};
  arguments.insert(arguments.end(), switches.begin(), switches.end());
  arguments.push_back("prog.zem");
  return chain_test::run_program({arguments, folder, "", KIT_BIN_DIR});
}

// One row of the table below. The test looks for tool_says anywhere after the stage's header, but
// source_line must match a complete line, so it holds the full text without a newline.
struct FailingBuild {
  const char* name;
  const char* source;
  const char* stage;        // the header of the stage that fails
  const char* tool_says;    // part of the tool's own message
  const char* source_line;  // the line that follows it, exactly
};

// GoogleTest finds this through the type's namespace and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const FailingBuild& c, std::ostream* out) { *out << c.name; }

const FailingBuild kFailingBuilds[] = {
    {"VariableNeverAssigned", "CLS\nPRINT N\n", "ASM88:", "Undefined symbol _N",
     "prog.zem(2): N is read but never assigned"},
    {"LabelNeverDefined", "A = 1\nGOTO NOWHERE\n", "ASM88:", "Undefined symbol _NOWHERE",
     "prog.zem(2): label NOWHERE is never defined"},
    {"IfWithoutEndif", "A = 1\nIF A = 1 THEN\nPRINT A\nELSE\nPRINT 2\n", "ASM88:", "Undefined symbol 1500",
     "prog.zem(2): IF without ENDIF"},
    {"ForWithoutNext", "A = 1\nPRINT A\nFOR I = 1 TO 3\nPRINT I\n", "ASM88:", "Undefined symbol 20001$",
     "prog.zem(3): FOR without NEXT"},
    {"LabelWithAVariablesName", "A = 1\nA:\nPRINT A\n", "ASM88:", "Symbol _A defined twice",
     "prog.zem(2): label A has the name of a variable: rename one of them"},
    {"ByteOperandTooLarge", "CLS\nLOCATE 300, 2\n", "ASM88:", "does not fit in 8 bits",
     "prog.zem(2): the value 300 does not fit in a byte (0 to 255)"},
    {"NegativeNumber", "A = -1\n", "ASM88:", "Undefined symbol _",
     "prog.zem(1): -1 is neither a number nor a name"},
};

class FailingBuilds : public ::testing::TestWithParam<FailingBuild> {};

TEST_P(FailingBuilds, SayWhyAtTheSourceLine) {
  const FailingBuild& c = GetParam();
  const chain_test::ProgramResult run = build(chain_test::fresh_scratch_folder(), c.source);
  EXPECT_EQ(run.status, 255);
  // The console: the stage's header, the tool's message, our line, the end.
  const size_t stage = run.error.find(std::string(c.stage) + "\n");
  // This has to stop the test, because substr() with npos as its start would throw.
  ASSERT_NE(stage, std::string::npos) << run.error;
  const std::string after = run.error.substr(stage);
  EXPECT_NE(after.find(c.tool_says), std::string::npos) << after;
  // The newlines on both sides make this a match of the whole line, so extra words before or after
  // the message fail the test.
  EXPECT_NE(after.find(std::string("\n") + c.source_line + "\n"), std::string::npos) << after;
  EXPECT_TRUE(after.ends_with("  Fatal error(s)\n")) << after;
}

// The prefix makes these tests Cases/FailingBuilds, which keeps them apart from the plain TEST of
// the suite FailingBuilds below.
INSTANTIATE_TEST_SUITE_P(Cases, FailingBuilds, ::testing::ValuesIn(kFailingBuilds),
                         [](const auto& info) { return std::string(info.param.name); });

// A program whose code runs into the data area: the message says how large
// it is and which -ad leaves room, and that -ad builds it.
TEST(FailingBuilds, ProgramTooLargeNamesTheSwitchThatMovesTheDataArea) {
  // The loop yields 3000 statements, enough code to reach the data area at its default place.
  std::string source;
  for (int i = 0; i < 1500; ++i) source += "A = A + 1\nLOCATE 1, 2\n";
  const fs::path folder = chain_test::fresh_scratch_folder();
  const chain_test::ProgramResult run = build(folder, source);
  EXPECT_EQ(run.status, 255);
  const size_t at = run.error.find("prog.zem: the program is too large: its code takes ");
  ASSERT_NE(at, std::string::npos) << run.error;
  const size_t advice = run.error.find("for example -ad ", at);
  ASSERT_NE(advice, std::string::npos) << run.error;
  // "for example -ad " is 16 characters long, so the address starts at advice + 16 and runs to the
  // end of that line. The test takes it from the message rather than fixing a value, so the advice
  // itself is what gets tried.
  const std::string data_area = run.error.substr(advice + 16, run.error.find('\n', advice) - advice - 16);
  const chain_test::ProgramResult moved = build(folder, source, {"-ad", data_area});
  EXPECT_EQ(moved.status, 0) << moved.error;
  // The console shows the data area with 10 directly in front of the digits given to -ad.
  EXPECT_NE(moved.error.find("DATA: 10" + data_area), std::string::npos) << moved.error;
}

// The manual's Messages section: every example program, built, gives the
// lines shown after it (on the standard output or the console).
struct ManualExample {
  std::string source;
  std::vector<std::string> lines;
};

// Reads the manual line by line. While block is null the line is outside a code fence; otherwise
// block points at the string that collects the fence's lines, either the source of the newest
// example or text_block. A basic fence starts a new example, and each text fence after it adds its
// lines to that example.
std::vector<ManualExample> messages_section_examples() {
  std::istringstream manual(chain_test::read_text(fs::path(ZEM_SOURCE_DIR) / "docs" / "language.md"));
  std::vector<ManualExample> examples;
  bool in_section = false;
  std::string line;
  std::string* block = nullptr;
  std::string text_block;
  while (std::getline(manual, line)) {
    // Only second-level headings switch the section, as "### " doesn't match the prefix. The title
    // is compared in full, so renumbering or renaming the section leaves the list empty and the
    // test below fails.
    if (line.rfind("## ", 0) == 0) in_section = line == "## 17. Messages";
    if (!in_section) continue;
    if (block) {
      if (line == "```") {
        if (block == &text_block) {
          std::istringstream shown(text_block);
          for (std::string shown_line; std::getline(shown, shown_line);) {
            examples.back().lines.push_back(shown_line);
          }
          text_block.clear();
        }
        block = nullptr;
      } else {
        *block += line + "\n";
      }
    } else if (line == "```basic") {
      examples.push_back({});
      // The pointer into the vector stays valid because nothing is added to examples until the
      // closing fence has reset block.
      block = &examples.back().source;
    } else if (line == "```text" && !examples.empty()) {
      // A text fence ahead of the first program has no example to belong to, so block stays null
      // and its lines are skipped.
      block = &text_block;
    }
  }
  return examples;
}

TEST(ManualMessages, EveryExampleGivesItsMessage) {
  const std::vector<ManualExample> examples = messages_section_examples();
  ASSERT_FALSE(examples.empty()) << "no examples in the Messages section";
  for (const ManualExample& example : examples) {
    // An example with no lines shown would otherwise pass without checking anything, since the
    // loop below would have nothing to look for.
    EXPECT_FALSE(example.lines.empty()) << example.source;
    const chain_test::ProgramResult run = build(chain_test::fresh_scratch_folder(), example.source);
    // The newline in front lets the very first line of the output match as a whole line too. The
    // build's status isn't checked, so an example may show the output of a build that succeeds.
    const std::string said = "\n" + run.output + run.error;
    for (const std::string& line : example.lines) {
      EXPECT_NE(said.find("\n" + line + "\n"), std::string::npos) << example.source << "said:" << said;
    }
  }
}

}  // namespace
}  // namespace e2e
