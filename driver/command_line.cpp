/*
 * Turns the ZEM variable and the arguments into one text, then reads that text word by word into a
 * CommandLine. Words with a switch mark go to apply_switch, which may take the following word as
 * its value through the shared cursor; the others are source names. The first bad switch ends the
 * reading, with the status and message set for the caller to show.
 */
#include "driver/command_line.h"

#include <cctype>

#include "frontend/numbers.h"
#include "frontend/scanner.h"

namespace zem {

const char kBanner[] =
    "ZEM [Velora B language] compiler version 0.09\x83\xc0returns\n"
    "A compiler for the hand-held S1C88 device\n";

const char kUsage[] =
    "Usage: zem [switch] source\nswitch list\n  -r\t  enable auto refresh(for Lumaplot)\n"
    "  -s\t  compile only\n  -ss\t  compile only and source listing\n  -c\t  stop after assemble\n"
    "  -d\t  don't merge duplicate strings\n  -n\t  no delete files\n"
    "  -u #\t  set user application number(# = 1...4)\n"
    "  -ac #\t  code area offset(1000h <= # < 0f000h) default=1000h\n"
    "  -ad #\t  data area offset(1000h <= # < 0f000h) default=4000h\n  -a #\t  same as -ad\n"
    "  -l path library directory\n  -v\t  verbose mode\n  -w\t  no warnings\n"
    "  -O\t  optimize the code\n"
    "  source  default extention is '.zem'\n";

namespace {

const char kCodeOffsetError[] = "Code area offset error, 1000h <= offset < 0f000h\n";
const char kDataOffsetError[] = "Data area offset error, 1000h <= offset < 0f000h\n";
const char kUserNumberError[] = "User application number error, 1 <= number <= 4\n";
const char kTooManyLibraryDirs[] = "Too many library directories, at most 20 -l switches\n";

// The value of a switch: the text after its letters, or the next word.
std::string switch_value(const std::string& word, size_t letters, Cursor& cursor) {
  // For "-u2" with two letters the value is "2"; for "-u" alone it is the next word, which the
  // main loop then no longer sees.
  if (word.size() > letters) return word.substr(letters);
  return next_word(cursor);
}

bool offset_in_range(uint16_t value) { return value >= 0x1000 && value < 0xf000; }

// A dot among the last five characters picks the input kind; without one
// the name gets ".zem".
void take_source_name(CommandLine& line, const std::string& word) {
  line.source_name = word;
  // The position from which a dot counts. In "prog.zem" it is 3 and the dot at 4 counts; in
  // "a.backup" it is also 3, so the dot at 1 does not and the name becomes "a.backup.zem".
  size_t floor = word.size() > 5 ? word.size() - 5 : 0;
  size_t dot = word.rfind('.');
  if (dot == std::string::npos || dot < floor) {
    line.source_name += ".zem";
    return;
  }
  // The match is exact, case included; any other extension leaves the input kind as it was.
  std::string extension = word.substr(dot);
  if (extension == ".s") {
    line.options.input_kind = InputKind::AssemblerFile;
  } else if (extension == ".ms") {
    line.options.input_kind = InputKind::PreprocessedFile;
  } else if (extension == ".o") {
    line.options.input_kind = InputKind::ObjectFile;
  }
}

// The result is false throughout, so that apply_switch can record the error and end the reading in
// one return.
bool fail(CommandLine& line, CommandStatus status, const char* message) {
  line.status = status;
  line.message = message;
  return false;
}

// Applies one switch; false ends the reading with line.status set.
bool apply_switch(CommandLine& line, const std::string& word, Cursor& cursor) {
  BuildOptions& o = line.options;
  // Switch letters match in either case. A lone "-" gives a NUL here and ends in the usage text.
  // The cast keeps bytes above 127 from reaching tolower as negative numbers.
  char letter = word.size() > 1 ? static_cast<char>(std::tolower(static_cast<unsigned char>(word[1]))) : '\0';
  char third = word.size() > 2 ? static_cast<char>(std::tolower(static_cast<unsigned char>(word[2]))) : '\0';
  switch (letter) {
    case 'r': o.auto_refresh = true; return true;
    case 's':
      // Both -s and -ss stop the tools from running; the second s only adds the listing.
      o.run_tools = false;
      if (third == 's') o.listing = true;
      return true;
    case 'c': o.stop_after_assemble = true; return true;
    case 'd': o.merge_strings = false; return true;
    case 'n': o.delete_files = false; return true;
    case 'v': o.verbose = true; return true;
    case 'w': o.warnings = false; return true;
    case 'o': o.optimize = true; return true;
    case 'u': {
      std::string value = switch_value(word, 2, cursor);
      o.user_number = static_cast<int16_t>(parse_long32(value.c_str(), 10));
      if (o.user_number < 1 || o.user_number > 4) {
        return fail(line, CommandStatus::OutOfRange, kUserNumberError);
      }
      return true;
    }
    case 'a': {
      bool code = third == 'c';
      // "-ac1800" has three letters before its value and sets the code offset to 0x1800; "-a1800"
      // has two and sets the data offset. A c or d right after -a is taken as a switch letter, so
      // a hexadecimal value beginning with one must stand as a word of its own.
      std::string value = switch_value(word, code || third == 'd' ? 3 : 2, cursor);
      uint16_t offset = static_cast<uint16_t>(parse_long32(value.c_str(), 16));
      if (!offset_in_range(offset)) {
        return fail(line, CommandStatus::OutOfRange, code ? kCodeOffsetError : kDataOffsetError);
      }
      (code ? o.code_offset : o.data_offset) = offset;
      return true;
    }
    case 'l':
      // Tested before the value is read, so a full list is left as it is.
      if (o.library_dirs.size() >= kMaxLibraryDirs) {
        return fail(line, CommandStatus::OutOfRange, kTooManyLibraryDirs);
      }
      o.library_dirs.push_back(switch_value(word, 2, cursor));
      return true;
    default: return fail(line, CommandStatus::Usage, kUsage);
  }
}

}  // namespace

std::string build_command_text(const char* zem_variable, int argc, char** argv) {
  std::string text;
  // The variable comes first, so where both set the same offset or user number, the command line's
  // value is read later and wins.
  if (zem_variable) {
    text += zem_variable;
    text += ' ';
  }
  // Starts at 1 to leave out the program's own name.
  for (int i = 1; i < argc; ++i) {
    text += argv[i];
    text += ' ';
  }
  return text;
}

CommandLine parse_command_text(std::string_view text) {
  CommandLine line;
  // The cursor reads a terminated string, which a string_view need not be; the copy must live as
  // long as the cursor.
  std::string command(text);
  Cursor cursor = command.c_str();
  for (std::string word = next_word(cursor); !word.empty(); word = next_word(cursor)) {
    // Either mark makes a word a switch, so a source name cannot begin with one.
    if (word[0] == '-' || word[0] == '/') {
      if (!apply_switch(line, word, cursor)) return line;
    } else {
      take_source_name(line, word);
    }
  }
  // Reached only when every switch was accepted, so this does not replace an earlier error's
  // message.
  if (line.source_name.empty()) {
    line.status = CommandStatus::Usage;
    line.message = kUsage;
  }
  return line;
}

}  // namespace zem
