// The keyword lookups against a plain search of their tables, for every
// keyword and the words one byte away from it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "compiler/dispatch.h"

namespace zem {
namespace {

template <typename Row>
const Row* search(const Row* table, std::string_view word) {
  for (const Row* row = table; !row->keyword.empty(); ++row) {
    if (row->keyword == word) return row;
  }
  return nullptr;
}

// The keyword itself, with one byte changed at its first, middle and last
// place, one byte longer and one shorter, as words of a line are.
template <typename Row>
std::vector<std::string> words_near_the_keywords(const Row* table) {
  std::vector<std::string> words = {"",          "A",       "X%",     "S$",         "T[I]",
                                    "\"PRINT\"", "PRINTER", "LEFT$$", "TIMERRESETS"};
  for (const Row* row = table; !row->keyword.empty(); ++row) {
    const std::string keyword(row->keyword);
    words.push_back(keyword);
    for (size_t at : {size_t{0}, keyword.size() / 2, keyword.size() - 1}) {
      std::string changed = keyword;
      changed[at] = changed[at] == 'Z' ? 'Y' : 'Z';
      words.push_back(changed);
    }
    words.push_back(keyword + "$");
    words.push_back(keyword.substr(0, keyword.size() - 1));
  }
  return words;
}

TEST(KeywordLookup, FindsTheRowAPlainSearchFinds) {
  for (const std::string& word : words_near_the_keywords(kStatementTable)) {
    EXPECT_EQ(find_statement(word), search(kStatementTable, word)) << word;
  }
  for (const std::string& word : words_near_the_keywords(kFunctionTable)) {
    EXPECT_EQ(find_function(word), search(kFunctionTable, word)) << word;
  }
}

TEST(KeywordLookup, ReadsOnlyTheWordsBytes) {
  // A word that is a keyword's beginning, cut out of a longer text.
  const std::string line = "PRINTX";
  EXPECT_EQ(find_statement(std::string_view(line).substr(0, 5)), search(kStatementTable, "PRINT"));
  const std::string name = "LENGTH";
  EXPECT_EQ(find_function(std::string_view(name).substr(0, 3)), search(kFunctionTable, "LEN"));
}

}  // namespace
}  // namespace zem
