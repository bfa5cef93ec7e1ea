/*
 * Cuts assembler lines into the pieces the preprocessor acts on, by moving an index along the
 * text. strip_comment(), split_arguments() and substitute_words() step over quoted text as a whole
 * with skip_quoted(), so a `;`, a comma or a parameter name inside quotes has no effect. Results
 * that are string_views, those in Statement included, point into the caller's text, which must
 * outlive them.
 */
#include "kit/spp88/line_syntax.h"

#include <cctype>

#include "kit/base/text.h"

namespace kit::spp88 {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

bool is_quote(char c) { return c == '\'' || c == '"'; }

// The position just past the quoted text starting at `start`; an unclosed
// quote runs to the end of the line.  'x' is always a character constant,
// so `'''` and `';'` are characters.
size_t skip_quoted(std::string_view text, size_t start) {
  // Tested before the search for a closing quote, which in `'''` would stop at the second quote
  // and leave the third to open a new text.
  if (text[start] == '\'' && start + 2 < text.size() && text[start + 2] == '\'') return start + 3;
  const size_t close = text.find(text[start], start + 1);
  return close == std::string_view::npos ? text.size() : close + 1;
}

size_t skip_blanks(std::string_view text, size_t position) {
  while (position < text.size() && is_blank(text[position])) ++position;
  return position;
}

size_t word_end(std::string_view text, size_t position) {
  while (position < text.size() && is_word_char(text[position])) ++position;
  return position;
}

}  // namespace

bool is_word_char(char c) {
  const auto byte = static_cast<unsigned char>(c);
  // The test against 0x80 keeps bytes of non-ASCII characters out of words whatever the locale,
  // and the cast is needed because isalnum() is undefined for negative values.
  return byte < 0x80 && (std::isalnum(byte) || c == '_' || c == '$' || c == '?' || c == '@');
}

bool is_name(std::string_view word) {
  if (word.empty()) return false;
  const auto first = static_cast<unsigned char>(word.front());
  if (std::isdigit(first) || first == '$') return false;
  for (char c : word) {
    if (!is_word_char(c)) return false;
  }
  return true;
}

std::string_view strip_comment(std::string_view line) {
  // The loop has no step of its own: each branch moves `i` forward or returns.
  for (size_t i = 0; i < line.size();) {
    if (is_quote(line[i])) {
      i = skip_quoted(line, i);
    } else if (line[i] == ';') {
      return line.substr(0, i);
    } else {
      ++i;
    }
  }
  return line;
}

Statement parse_statement(std::string_view line) {
  Statement statement;
  size_t start = skip_blanks(line, 0);
  size_t end = word_end(line, start);
  // The colon must touch the word: `loop: ld a,b` gives label `loop`, word `ld` and after ` a,b`,
  // while `loop :` gives the word `loop` and no label.
  if (end > start && end < line.size() && line[end] == ':') {
    statement.label = line.substr(start, end - start);
    start = skip_blanks(line, end + 1);
    end = word_end(line, start);
  }
  statement.word = line.substr(start, end - start);
  statement.after = line.substr(end);
  statement.word_stands_alone = end == line.size() || is_blank(line[end]) || line[end] == ';';
  return statement;
}

std::string_view first_word(std::string_view text) {
  const size_t start = skip_blanks(text, 0);
  return text.substr(start, word_end(text, start) - start);
}

std::vector<std::string> split_arguments(std::string_view text) {
  std::vector<std::string> arguments;
  text = base::trim(text, kBlanks);
  if (text.empty()) return arguments;
  int depth = 0;
  size_t piece_start = 0;
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (is_quote(c)) {
      i = skip_quoted(text, i);
      continue;
    }
    if (c == '(' || c == '[') ++depth;
    // Both kinds of bracket share one depth. A closing bracket without an opening one is ignored,
    // so later commas still split.
    if ((c == ')' || c == ']') && depth > 0) --depth;
    if (c == ',' && depth == 0) {
      arguments.emplace_back(base::trim(text.substr(piece_start, i - piece_start), kBlanks));
      piece_start = i + 1;
    }
    ++i;
  }
  // The last piece has no comma after it. An empty piece is kept as an argument: `a,,b` gives
  // three and `a,` gives two.
  arguments.emplace_back(base::trim(text.substr(piece_start), kBlanks));
  return arguments;
}

std::string substitute_words(std::string_view line, const std::map<std::string, std::string>& replacements) {
  std::string result;
  result.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    if (is_quote(line[i])) {
      const size_t end = skip_quoted(line, i);
      result.append(line.substr(i, end - i));
      i = end;
    } else if (is_word_char(line[i])) {
      const size_t end = word_end(line, i);
      const std::string_view word = line.substr(i, end - i);
      auto found = replacements.find(base::to_lower(word));
      if (found != replacements.end()) {
        // The replacement is not scanned again, so an argument that happens to spell another
        // parameter's name stays as it is.
        result += found->second;
      } else {
        result.append(word);
      }
      i = end;
    } else {
      result += line[i++];
    }
  }
  return result;
}

}  // namespace kit::spp88
