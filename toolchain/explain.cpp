/*
 * Goes through the tools' output line by line and rebuilds the lines it can place as text about
 * the source file. A line that starts with the assembler file's name and a line number is split,
 * mapped through the SourceMap and perhaps reworded; any other line is tried as a report of code
 * overlapping data. Each helper signals "not mine" with an empty result, so unmatched lines simply
 * drop out. The parsing works on views into the caller's text, which must outlive the call.
 */
#include "toolchain/explain.h"

#include <cstdlib>
#include <optional>
#include <set>

#include "core/text.h"

namespace zem {

namespace {

// "name(line): message" split up.
struct LineMessage {
  long line;
  // Points into the text given to message_of, so it is valid only as long as that text is.
  std::string_view message;
};

std::optional<LineMessage> message_of(std::string_view text, std::string_view file) {
  // The shortest accepted tail is five characters, as in "(7): ", which leaves an empty message.
  // The size test also keeps the index of '(' in range.
  if (text.size() <= file.size() + 4 || text.substr(0, file.size()) != file || text[file.size()] != '(') {
    return std::nullopt;
  }
  size_t close = text.find("): ", file.size());
  if (close == std::string_view::npos) return std::nullopt;
  std::string digits(text.substr(file.size() + 1, close - file.size() - 1));
  // Digits only: a sign, a space or a "12,5" makes the whole line no line message, where atol
  // alone would have read a number from its start.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return LineMessage{std::atol(digits.c_str()), text.substr(close + 3)};
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The symbol a message is about, or empty.
std::string_view symbol_of(std::string_view message) {
  constexpr std::string_view kUndefined = "Undefined symbol ";
  constexpr std::string_view kSymbol = "Symbol ";
  if (starts_with(message, kUndefined)) return message.substr(kUndefined.size());
  if (starts_with(message, kSymbol) && message.find(" defined twice") != std::string_view::npos) {
    std::string_view rest = message.substr(kSymbol.size());
    return rest.substr(0, rest.find(' '));
  }
  return {};
}

// A byte operand too large: "Operand out of range: 300 does not fit in 8 bits".
std::optional<std::string> byte_range_text(std::string_view message) {
  constexpr std::string_view kPrefix = "Operand out of range: ";
  constexpr std::string_view kSuffix = " does not fit in 8 bits";
  // The length test comes first because the prefix ends and the suffix begins with a space. A
  // message sharing that one space would otherwise pass both tests and make the value's length
  // wrap below zero.
  if (!starts_with(message, kPrefix) || message.size() < kPrefix.size() + kSuffix.size() ||
      message.substr(message.size() - kSuffix.size()) != kSuffix) {
    return std::nullopt;
  }
  std::string_view value = message.substr(kPrefix.size(), message.size() - kPrefix.size() - kSuffix.size());
  return "the value " + std::string(value) + " does not fit in a byte (0 to 255)";
}

// The source line of the assembler line, or of the first line the message
// names ("first at prog.s(20)") when the line itself came from no source
// line, as the variable section does not.
long source_line(const LineMessage& found, const SourceMap& map, std::string_view file) {
  if (long line = map.lines.source_line_of(found.line); line != 0) return line;
  std::string pattern = std::string(file) + "(";
  size_t at = found.message.find(pattern);
  if (at == std::string_view::npos) return 0;
  // With "first at prog.s(20)" the rest begins at "20)", and the text up to the parenthesis gives
  // 20.
  std::string_view rest = found.message.substr(at + pattern.size());
  return map.lines.source_line_of(std::atol(std::string(rest.substr(0, rest.find(')'))).c_str()));
}

std::string explain_line_message(const LineMessage& found, const SourceMap& map, std::string_view file) {
  long line = source_line(found, map, file);
  std::string text(found.message);
  if (const SymbolNote* note = map.note_for(symbol_of(found.message))) {
    // A note's own line wins over the mapped one; a note without a line changes only the text.
    if (note->line != 0) line = note->line;
    text = note->message;
  } else if (auto range = byte_range_text(found.message)) {
    text = *range;
  }
  // Without a source line there is nothing to point at, and the caller skips the empty string.
  if (line == 0) return {};
  return strf("%s(%ld): ", map.source_name.c_str(), line) + text + "\n";
}

// "(101000h-1073A6h)" after `what` in the message: the area's first and last address.
std::optional<std::pair<long, long>> area_after(std::string_view text, std::string_view what) {
  size_t at = text.find(what);
  if (at == std::string_view::npos) return std::nullopt;
  size_t open = text.find('(', at);
  // If no parenthesis was found, this search starts at npos and fails too, so one test below
  // covers both.
  size_t dash = text.find("h-", open);
  if (open == std::string_view::npos || dash == std::string_view::npos) return std::nullopt;
  long first = std::strtol(std::string(text.substr(open + 1, dash - open - 1)).c_str(), nullptr, 16);
  // The conversion stops at the closing "h", which is no hexadecimal digit.
  long last = std::strtol(std::string(text.substr(dash + 2)).c_str(), nullptr, 16);
  return std::make_pair(first, last);
}

// The code grown into the data area, said once with its size and the -ad
// that would leave room.
std::string explain_overlap(std::string_view text, const SourceMap& map, const BuildOptions& options) {
  if (text.find("overlaps") == std::string_view::npos || text.find("data of") == std::string_view::npos) {
    return {};
  }
  auto code = area_after(text, "code of ");
  if (!code) return {};
  // Only the low 16 bits are shown and compared, as offsets like those of -ad; the size comes from
  // the full addresses, with both ends counted. 101000h-1073A6h gives 1000h to 73A6h and 25511
  // bytes.
  long start = code->first & 0xffff;
  long end = code->second & 0xffff;
  long size = code->second - code->first + 1;
  std::string advice;
  // An end of 73A6h gives 7400h, and so does 73FFh, since the first free address is then already a
  // boundary.
  long room = ((end + 1 + 0xff) / 0x100) * 0x100;  // the next 256-byte boundary above the code
  if (room < 0xf000) {
    advice = strf("; move the data area above it with -ad, for example -ad %lX", room);
  } else {
    advice = "; it does not fit in one card page";
  }
  return strf(
             "%s: the program is too large: its code takes %ld bytes (%lXh to %lXh) and reaches the data "
             "area at %Xh",
             map.source_name.c_str(), size, start, end, static_cast<unsigned>(options.data_offset)) +
         advice + "\n";
}

}  // namespace

std::string explain_tool_messages(std::string_view said, const SourceMap& map,
                                  std::string_view assembler_name, const BuildOptions& options) {
  std::string result;
  std::set<std::string> shown;
  // Keeps the order of first appearance and drops exact repeats, such as the same message for two
  // assembler lines that came from one source line.
  auto add = [&](std::string line) {
    if (!line.empty() && shown.insert(line).second) result += line;
  };
  while (!said.empty()) {
    size_t end = said.find('\n');
    std::string_view text = said.substr(0, end);
    // A last line without a newline is still handled; the rest becomes empty and ends the loop.
    said = end == std::string_view::npos ? std::string_view() : said.substr(end + 1);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (auto found = message_of(text, assembler_name)) {
      add(explain_line_message(*found, map, assembler_name));
    } else {
      add(explain_overlap(text, map, options));
    }
  }
  return result;
}

}  // namespace zem
