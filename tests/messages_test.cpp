// The warnings, as data: tests/messages/*.messages hold cases of the form
//
//   === name_of_the_case
//   source line
//   ...
//   ---
//   exact diagnostic line
//   ...
//
// Each case is compiled with warnings on, where its diagnostics must be the
// listed lines, and with -w, where no warning may remain and the assembler
// text must be the same: a warning never changes what is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_support.h"

namespace zem {
namespace {

struct MessageCase {
  std::string name;
  std::string source;
  std::string diagnostics;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

std::vector<MessageCase> read_cases(const std::filesystem::path& file) {
  std::vector<MessageCase> cases;
  std::ifstream in(file);
  std::string line;
  bool in_expected = false;
  while (std::getline(in, line)) {
    if (line.rfind("=== ", 0) == 0) {
      cases.push_back({line.substr(4), "", ""});
      in_expected = false;
    } else if (cases.empty()) {
      continue;  // comments before the first case
    } else if (line == "---") {
      in_expected = true;
    } else {
      (in_expected ? cases.back().diagnostics : cases.back().source) += line + "\n";
    }
  }
  return cases;
}

std::vector<MessageCase> all_cases() {
  std::vector<MessageCase> cases;
  for (const auto& entry : std::filesystem::directory_iterator(ZEM_TEST_MESSAGES_DIR)) {
    if (entry.path().extension() != ".messages") continue;
    for (MessageCase& c : read_cases(entry.path())) cases.push_back(std::move(c));
  }
  return cases;
}

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, WarningsAreTheListedLinesAndChangeNothingWritten) {
  const MessageCase& c = GetParam();
  BuildOptions warnings_on;
  test::Compiled warned = test::compile_text(c.source, warnings_on);
  EXPECT_EQ(warned.diagnostics, c.diagnostics) << c.source;
  test::Compiled quiet = test::compile_text(c.source, test::options_without_warnings());
  EXPECT_EQ(quiet.diagnostics.find("warning:"), std::string::npos) << quiet.diagnostics;
  EXPECT_EQ(quiet.output, warned.output);
  EXPECT_EQ(quiet.result, warned.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, Messages, ::testing::ValuesIn(all_cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace zem
