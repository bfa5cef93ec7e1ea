// The optimizer's rules as golden cases: lines in, lines out.  Every file in
// tests/golden/optimize holds cases of the form
//
//   === Rule: what the case shows
//   <tab>line the compiler writes
//   @2                       (the lines after it come from source line 2)
//   ASM>text                 (a line copied from an ASM block)
//   NEAR> 4000 _X _Y         (first: the data area starts at offset 4000h
//                             and _X, _Y are byte variables of the program,
//                             which the optimizer may reach through BR)
//   ---
//   <tab>line the file gets
//
// A case is named after the rule it is about, so that each row of the table
// has a case where it fires and one where it must not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/near_page.h"
#include "core/output.h"
#include "optimize/optimizer.h"
#include "optimize/rules.h"

namespace zem {
namespace {

struct RuleCase {
  std::string name;
  std::vector<std::string> input;
  std::string expected;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

std::vector<RuleCase> read_cases() {
  std::vector<RuleCase> cases;
  for (const auto& entry : std::filesystem::directory_iterator(ZEM_GOLDEN_DIR "/optimize")) {
    if (entry.path().extension() != ".golden") continue;
    std::ifstream in(entry.path());
    bool output = false;
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("=== ", 0) == 0) {
        cases.push_back({line.substr(4), {}, {}});
        output = false;
      } else if (cases.empty() || (line.empty() && !output)) {
        continue;
      } else if (line == "---") {
        output = true;
      } else if (output) {
        cases.back().expected += line + "\n";
      } else {
        cases.back().input.push_back(line);
      }
    }
  }
  return cases;
}

std::string optimized(const std::vector<std::string>& input) {
  Output out;
  SymbolTables symbols;
  std::optional<NearPage> near;
  if (!input.empty() && input.front().rfind("NEAR> ", 0) == 0) {
    std::istringstream words(input.front().substr(6));
    std::string offset;
    words >> offset;
    near.emplace(static_cast<uint16_t>(std::stoul(offset, nullptr, 16)));
    for (std::string label; words >> label;) symbols.add_variable(ByteVariable, label, 0, 0);
    out.install_filter(make_optimizer(*near, symbols));
  } else {
    out.install_filter(make_optimizer());
  }
  out.begin_source_line(1);
  for (const std::string& line : input) {
    if (line.rfind("NEAR> ", 0) == 0) {
      continue;
    } else if (line.size() > 1 && line[0] == '@') {
      out.begin_source_line(std::stol(line.substr(1)));
    } else if (line.rfind("ASM>", 0) == 0) {
      out.write_verbatim(line.substr(4) + "\n");
    } else {
      out.write(line + "\n");
    }
  }
  out.flush();
  return out.text();
}

class OptimizeRules : public ::testing::TestWithParam<RuleCase> {};

TEST_P(OptimizeRules, LinesInLinesOut) {
  EXPECT_EQ(optimized(GetParam().input), GetParam().expected) << GetParam().name;
}

std::string case_name(const ::testing::TestParamInfo<RuleCase>& info) {
  std::string name;
  for (char c : info.param.name) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Golden, OptimizeRules, ::testing::ValuesIn(read_cases()), case_name);

TEST(OptimizeRuleTable, EveryRowHasGoldenCases) {
  std::set<std::string> named;
  for (const RuleCase& c : read_cases()) named.insert(c.name.substr(0, c.name.find(':')));
  for (const Rule& rule : rewrite_rules()) {
    EXPECT_TRUE(named.count(std::string(rule.name))) << rule.name << " has no golden case";
    EXPECT_FALSE(rule.reason.empty()) << rule.name;
  }
}

// A rewritten line is counted to the source line of the first line it
// replaces; the lines around it keep their own.
TEST(OptimizeLineMap, ReplacementTakesTheFirstReplacedLine) {
  Output out;
  out.keep_line_map();
  out.install_filter(make_optimizer());
  out.begin_source_line(3);
  out.write("\tld\ta,[_X]\n\tld\tb,#1\n\tadd\ta,b\n\tld\t[_Y],a\n");
  out.begin_source_line(4);
  out.write("\tld\ta,[_X]\n\tld\tb,#5\n\tcp\ta,b\n");
  out.flush();
  EXPECT_EQ(out.text(), "\tld\ta,[_X]\n\tinc\ta\n\tld\t[_Y],a\n\tld\ta,[_X]\n\tld\tb,#5\n\tcp\ta,b\n");
  LineMap map = out.take_line_map();
  EXPECT_EQ(map.source_line_of(1), 3);
  EXPECT_EQ(map.source_line_of(2), 3);
  EXPECT_EQ(map.source_line_of(3), 3);
  EXPECT_EQ(map.source_line_of(4), 4);
  EXPECT_EQ(map.source_line_of(5), 4);
}

// Without the filter every byte goes through as written.
TEST(OptimizeLineMap, AsmLinesAreCopiedWhole) {
  Output out;
  out.install_filter(make_optimizer());
  out.write("\tld\t[_X],a\n");
  out.write_verbatim("\tld\ta,[_X]");  // a piece without its line end
  out.write_verbatim("\t; rest\n");
  out.write("\tld\ta,[_X]\n");
  out.flush();
  EXPECT_EQ(out.text(), "\tld\t[_X],a\n\tld\ta,[_X]\t; rest\n\tld\ta,[_X]\n");
}

}  // namespace
}  // namespace zem
