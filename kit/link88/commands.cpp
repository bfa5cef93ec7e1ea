/*
 * Turns the text of a command file into a list of commands in line order. parse_commands() splits
 * the text into lines and sorts them by their first character: one that starts with '-' or '+'
 * goes to an OptionLine, which may add several commands, and any other becomes one Input command.
 * Faults are collected with their line numbers instead of ending the read, so a caller has to look
 * at the errors before it trusts the list.
 */
#include "kit/link88/commands.h"

#include <cctype>
#include <charconv>
#include <sstream>

#include "kit/base/text.h"
#include "kit/object/addresses.h"

namespace kit::link88 {

using object::kAddressSpace;
using object::SectionKind;

namespace {

// Options that change nothing in our linker but are part of the command
// files it is given.
bool is_accepted_flag(const std::string& word) { return word == "-c" || word == "-cd" || word == "-q"; }

// The '\r' goes too, so a file with CRLF line ends reads like one with plain line feeds.
std::string trimmed(const std::string& text) { return std::string(base::trim(text, " \t\r")); }

// The bytes are taken as unsigned; as signed chars those from 80h up would be negative and a name
// with non-ASCII letters would count as binary data.
bool has_control_characters(const std::string& line) {
  for (unsigned char c : line) {
    if (c < 0x20 && c != '\t' && c != '\r') return true;
  }
  return false;
}

// Walks one option line word by word. A section chosen by +code or +data holds for the -p options
// after it on the same line only, since each line gets a new OptionLine. Commands added before a
// bad word stay in the list.
class OptionLine {
 public:
  OptionLine(const std::string& line, int number, std::vector<Command>& commands)
      : line_(line), number_(number), commands_(commands) {}

  // Reads the words of the line; false with `error` set on a bad one.
  bool parse(CommandError& error) {
    while (next_word()) {
      if (!option(error)) {
        error.line = number_;
        return false;
      }
    }
    return true;
  }

 private:
  // Moves start_ and end_ to the next word; the search begins at end_, so setting end_ to the
  // line's length ends the walk.
  bool next_word() {
    start_ = line_.find_first_not_of(" \t\r", end_);
    if (start_ == std::string::npos) return false;
    end_ = line_.find_first_of(" \t\r", start_);
    if (end_ == std::string::npos) end_ = line_.size();
    word_ = line_.substr(start_, end_ - start_);
    return true;
  }

  bool option(CommandError& error) {
    if (is_accepted_flag(word_)) return true;
    if (word_ == "+code" || word_ == "+data") {
      section_ = word_ == "+code" ? SectionKind::Code : SectionKind::Data;
      return true;
    }
    if (word_.rfind("-o", 0) == 0) return output(error);
    if (word_.rfind("-p", 0) == 0) return location(error);
    error.message = "unknown option '" + word_ + "'";
    return false;
  }

  // The name is the rest of the line, so that it may hold blanks.
  bool output(CommandError& error) {
    std::string name = trimmed(line_.substr(start_ + 2));
    // The name took the whole rest, so no word is left for parse(): `-o my prog.a -c` names the
    // file "my prog.a -c".
    end_ = line_.size();
    if (name.empty()) {
      error.message = "-o needs a file name";
      return false;
    }
    commands_.push_back({Command::Kind::Output, name, SectionKind::Code, 0, number_});
    return true;
  }

  bool location(CommandError& error) {
    if (!section_) {
      error.message = "'" + word_ + "' needs +code or +data before it";
      return false;
    }
    std::string value = word_.substr(2);
    // Both `-p0x101000` and `-p 0x101000` are taken. With nothing after -p the value stays empty,
    // which parse_address() refuses.
    if (value.empty() && next_word()) value = word_;
    std::optional<uint32_t> address = parse_address(value);
    if (!address) {
      error.message = "bad address '" + value + "' after -p";
      return false;
    }
    commands_.push_back({Command::Kind::Location, "", *section_, *address, number_});
    return true;
  }

  const std::string& line_;
  int number_;
  std::vector<Command>& commands_;
  std::optional<SectionKind> section_;
  std::string word_;
  size_t start_ = 0;
  size_t end_ = 0;
};

}  // namespace

std::optional<uint32_t> parse_address(const std::string& text) {
  std::string digits = text;
  int base = 10;
  // The length tests leave at least one digit after the prefix or suffix is cut: "0x" and "h" fall
  // through to decimal and fail there.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  } else if (digits.size() > 1 && (digits.back() == 'h' || digits.back() == 'H')) {
    digits.pop_back();
    base = 16;
  }
  uint64_t value = 0;
  auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  // The whole text must be digits of the base: "0x10h" stops at the 'h' and is refused, as is a
  // number too big for 64 bits.
  if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size()) {
    return std::nullopt;
  }
  if (value >= kAddressSpace) return std::nullopt;
  return uint32_t(value);
}

std::vector<Command> parse_commands(const std::string& text, std::vector<CommandError>& errors) {
  std::vector<Command> commands;
  std::istringstream in(text);
  std::string raw;
  // Blank and refused lines are counted too, so the numbers match the lines of the file.
  for (int number = 1; std::getline(in, raw); ++number) {
    if (has_control_characters(raw)) {
      errors.push_back({number, "not a command line (binary data)"});
      continue;
    }
    std::string line = trimmed(raw);
    if (line.empty()) continue;
    if (line[0] == '-' || line[0] == '+') {
      CommandError error;
      if (!OptionLine(line, number, commands).parse(error)) errors.push_back(error);
    } else {
      commands.push_back({Command::Kind::Input, line, SectionKind::Code, 0, number});
    }
  }
  return commands;
}

}  // namespace kit::link88
