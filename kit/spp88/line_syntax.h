// The little of assembler line syntax the preprocessor needs: words, labels,
// comments, argument lists and whole-word substitution.  Quoted text ('...'
// or "...") is never looked into.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kit::spp88 {

// Letters, digits and _ $ ? @ make up a word, so `12$`, `$jis` and `__zemMain`
// are each one word.
bool is_word_char(char c);
// A word that can name a macro, parameter or local: it does not start with a
// digit or `$`.
bool is_name(std::string_view word);

// The blanks between words of a line.
inline constexpr std::string_view kBlanks = " \t";

// The line up to its comment (a `;` outside quotes).
std::string_view strip_comment(std::string_view line);

// A line seen as `[label:] word after`.  `word` is empty when the statement
// does not start with a word (blank line, comment, label alone, operator).
struct Statement {
  std::string_view label;  // without the colon
  std::string_view word;
  std::string_view after;          // everything after `word`, comment included
  bool word_stands_alone = false;  // followed by a blank, `;` or the end
};
Statement parse_statement(std::string_view line);

// The first word of `text` after leading blanks, or "".
std::string_view first_word(std::string_view text);

// The arguments of a macro call: split at commas that are outside quotes
// and brackets, each trimmed; none for an empty text.
std::vector<std::string> split_arguments(std::string_view text);

// Replaces every whole word whose lower-case spelling is a key of
// `replacements`; quoted text is kept as it is.
std::string substitute_words(std::string_view line, const std::map<std::string, std::string>& replacements);

}  // namespace kit::spp88
