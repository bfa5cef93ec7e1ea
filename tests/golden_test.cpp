// Golden cases kept as data: every file in tests/golden holds cases of the
// form
//
//   === name of the case
//   source line
//   ...
//   ---                      (or "--- Syntax error": the line's diagnostic)
//   <tab>exact code line
//   ...
//
// Lines before the first "===" that begin with "#" are comments.  Each case
// is its own test, named FILE/name_of_the_case, so ctest -R picks one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tests/test_support.h"

namespace zem {
namespace {

struct GoldenCase {
  std::string name;
  std::string source;
  test::Lines code;
  ErrorCode result = ErrorCode::None;
};

// The error whose fixed message the separator line names.
ErrorCode error_named(const std::string& message) {
  // Tries the codes downwards from -1 and takes the first whose message matches exactly, so the
  // text in a golden file has to agree in case and punctuation.
  for (int code = -1; code >= -128; --code) {
    if (error_message(static_cast<ErrorCode>(code)) == message) return static_cast<ErrorCode>(code);
  }
  ADD_FAILURE() << "no error has the message \"" << message << "\"";
  return ErrorCode::None;
}

// "one subscript, into a" -> "one_subscript_into_a"
std::string test_name(const std::string& text) {
  // Each run of other characters becomes one underscore, with none at either end: "N% = RND(5)"
  // gives "n_rnd_5", and a name of punctuation alone gives "case".
  std::string name;
  for (char c : text) {
    // The cast is needed because isalnum is undefined for a negative char.
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  while (!name.empty() && name.back() == '_') name.pop_back();
  return name.empty() ? "case" : name;
}

std::vector<GoldenCase> read_cases(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::vector<std::string> lines = test::split_lines(text.str());
  std::vector<GoldenCase> cases;
  enum { Comments, Source, Code } part = Comments;
  std::vector<std::string> source;
  for (const std::string& line : lines) {
    // Tested first in every part, so neither a source line nor a code line can begin with "=== ".
    if (line.rfind("=== ", 0) == 0) {
      cases.push_back({line.substr(4), "", {}, ErrorCode::None});
      source.clear();
      part = Source;
    } else if (part == Source && line.rfind("---", 0) == 0) {
      // Joined without a newline after the last line.
      for (size_t i = 0; i < source.size(); ++i) cases.back().source += (i ? "\n" : "") + source[i];
      // "--- Syntax error" looks up "Syntax error"; a bare "---" keeps ErrorCode::None.
      if (line.size() > 4) cases.back().result = error_named(line.substr(4));
      part = Code;
    } else if (part == Source) {
      source.push_back(line);
    } else if (part == Code) {
      // Everything up to the next "=== " is expected code, including lines that begin with "#" or
      // "---".
      cases.back().code.push_back(line);
    }
  }
  return cases;
}

class GoldenTest : public ::testing::Test {
 public:
  explicit GoldenTest(GoldenCase golden) : golden_(std::move(golden)) {}
  void TestBody() override {
    test::Compiled c = test::compile_text(golden_.source);
    // The code is compared even when an error is expected, so such a case lists whatever lines are
    // still written.
    EXPECT_EQ(c.code, golden_.code) << golden_.source;
    EXPECT_EQ(c.result, golden_.result) << golden_.source << "\n" << c.diagnostics;
  }

 private:
  GoldenCase golden_;
};

bool register_golden_files() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(ZEM_GOLDEN_DIR)) {
    if (entry.path().extension() == ".golden") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting keeps the order of registration stable.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string suite = file.stem().string();
    // Counted per file, as the suite name already separates the files.
    std::map<std::string, int> seen;
    // The factory below captures a copy of the case, because this vector is gone by the time the
    // tests run.
    for (GoldenCase& golden : read_cases(file)) {
      std::string name = test_name(golden.name);
      // A second "add" in the same file becomes "add_2".
      if (int n = ++seen[name]; n > 1) name += "_" + std::to_string(n);
      ::testing::RegisterTest(("Golden." + suite).c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                              [golden]() -> ::testing::Test* { return new GoldenTest(golden); });
    }
  }
  return !files.empty();
}

// Initialised before main, so that the cases are registered by the time the tests are run.
const bool kRegistered = register_golden_files();

// Without any golden file no case would be registered and nothing would fail; this test reports
// it.
TEST(GoldenFiles, AreFound) { EXPECT_TRUE(kRegistered) << "no .golden file in " << ZEM_GOLDEN_DIR; }

}  // namespace
}  // namespace zem
