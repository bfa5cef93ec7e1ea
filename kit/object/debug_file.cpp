/*
 * Converts a DebugInfo to its text form and back. The parser hands each record to the method for
 * its first word, and these append to one DebugInfo, so a record can be checked against those
 * before it: a line needs its file already listed and must start at or after the end of the
 * previous line. The writer therefore puts files ahead of lines. Variables vary in word count by
 * kind, and kKindNames ties each kind to its spelling and count for both directions.
 */
#include "kit/object/debug_file.h"

#include <array>
#include <filesystem>
#include <string_view>

#include "kit/base/hex.h"
#include "kit/object/addresses.h"
#include "kit/object/text_records.h"

namespace kit::object {
namespace {

using base::hex;

constexpr std::string_view kDebugMagic = "ZEMDBG 1";

struct KindName {
  VariableKind kind;
  const char* name;
  size_t numbers;  // after the address (the two-dimensional array takes one more)
};

// Used by the writer for the spelling and by the parser for spelling and word count, so a new kind
// needs a row here as well as a case in both switches.
constexpr std::array<KindName, 5> kKindNames = {{
    {VariableKind::Byte, "byte", 0},
    {VariableKind::Word, "word", 0},
    {VariableKind::String, "string", 1},
    {VariableKind::Array, "array", 1},
    {VariableKind::Strings, "strings", 2},
}};

uint32_t address_word(const Words& words, size_t index, std::string_view what) {
  uint32_t value = hex_word(words, index, what);
  if (value >= kAddressSpace) throw ParseError{std::string(what) + " beyond the 24-bit address space"};
  return value;
}

bool scope_word(const Words& words, size_t index) {
  const std::string& scope = plain_word(words, index, "global or local");
  if (scope != "global" && scope != "local") throw ParseError{"expected global or local"};
  return scope == "global";
}

std::string variable_text(const DebugVariable& variable) {
  std::string out = "variable " + object::quoted(variable.name) + " " + variable_kind_name(variable.kind) +
                    " " + hex(variable.address);
  switch (variable.kind) {
    case VariableKind::Byte:
    case VariableKind::Word: break;
    case VariableKind::String: out += " " + hex(variable.size); break;
    case VariableKind::Array:
      // Zero rows mark a one-dimensional array and are left out, as the reader tells the two forms
      // apart by the number of words. With 3 rows of 5 columns this gives "3 5", with 0 rows just
      // "5".
      if (variable.rows > 0) out += " " + hex(variable.rows);
      out += " " + hex(variable.size);
      break;
    case VariableKind::Strings: out += " " + hex(variable.rows) + " " + hex(variable.size); break;
  }
  return out + "\n";
}

class DebugParser {
 public:
  explicit DebugParser(LineReader& lines) : lines_(lines) {}

  DebugInfo parse() {
    read_records(lines_, kDebugMagic, "debug file", [this](const Words& words) { record(words); });
    if (!lines_.next().empty()) throw ParseError{"text after 'end'"};
    return std::move(info_);
  }

 private:
  void record(const Words& words) {
    const std::string& keyword = words[0];
    if (keyword == "file") return file(words);
    if (keyword == "line") return line(words);
    if (keyword == "symbol") return symbol(words);
    if (keyword == "routine") return routine(words);
    if (keyword == "variable") return variable(words);
    throw ParseError{"unknown record '" + keyword + "'"};
  }

  void file(const Words& words) {
    expect_count(words, 3);
    // The index must equal the number of files read so far: 0 for the first, 1 for the second. A
    // line record's file number can then be used directly as a position in the vector.
    if (decimal_word(words, 1, "file index") != static_cast<int32_t>(info_.files.size())) {
      throw ParseError{"file records out of order"};
    }
    info_.files.push_back(string_word(words, 2, "file name"));
  }

  void line(const Words& words) {
    expect_count(words, 5);
    DebugLine record;
    record.address = address_word(words, 1, "line address");
    record.length = hex_word(words, 2, "line length");
    record.file = decimal_word(words, 3, "file index");
    record.line = decimal_word(words, 4, "line number");
    // A record of no bytes would describe no code, so it is refused. The end is computed in 64
    // bits so that a huge length cannot wrap round below the limit.
    if (record.length == 0 || record.address + uint64_t(record.length) > kAddressSpace) {
      throw ParseError{"a line record of no bytes or beyond the address space"};
    }
    // Compared with the files read up to this point, so a `file` record has to come before the
    // lines that use it. The sign is tested first because the cast would turn a negative index
    // into a huge one.
    if (record.file < 0 || static_cast<size_t>(record.file) >= info_.files.size()) {
      throw ParseError{"a line record names an unknown file"};
    }
    if (record.line < 1) throw ParseError{"a line number below 1"};
    if (!info_.lines.empty()) {
      const DebugLine& last = info_.lines.back();
      // Records may touch but not overlap: after 4 bytes at 200, the next may start at 204 but not
      // at 203. Gaps are allowed.
      if (record.address < last.address + uint64_t(last.length)) {
        throw ParseError{"a line record overlaps or precedes the one before"};
      }
    }
    info_.lines.push_back(record);
  }

  void symbol(const Words& words) {
    expect_count(words, 7);
    DebugSymbol symbol;
    symbol.name = string_word(words, 1, "symbol name");
    symbol.place = place_word(words, 2, false);
    symbol.address = hex_word(words, 3, "symbol address");
    symbol.size = hex_word(words, 4, "symbol size");
    symbol.global = scope_word(words, 5);
    symbol.object = string_word(words, 6, "object name");
    if (symbol.name.empty()) throw ParseError{"empty symbol name"};
    info_.symbols.push_back(std::move(symbol));
  }

  void routine(const Words& words) {
    expect_count(words, 5);
    DebugRoutine routine;
    routine.name = string_word(words, 1, "routine name");
    routine.address = address_word(words, 2, "routine address");
    routine.size = hex_word(words, 3, "routine size");
    routine.object = string_word(words, 4, "object name");
    info_.routines.push_back(std::move(routine));
  }

  void variable(const Words& words) {
    // The exact count depends on the kind, which is itself one of the words, so this only ensures
    // that the name, kind and address are there. The full check follows once the kind is known.
    if (words.size() < 4) throw ParseError{"'variable' record needs a name, a kind and an address"};
    DebugVariable variable;
    variable.name = string_word(words, 1, "variable name");
    if (variable.name.empty()) throw ParseError{"empty variable name"};
    const std::string& kind = plain_word(words, 2, "a variable kind");
    const KindName* found = nullptr;
    for (const KindName& entry : kKindNames) {
      if (kind == entry.name) found = &entry;
    }
    if (!found) throw ParseError{"unknown variable kind '" + kind + "'"};
    variable.kind = found->kind;
    variable.address = address_word(words, 3, "variable address");
    // An array with six words has two dimensions: `variable "T" array 100 3 5` gives 3 rows and 5
    // columns, while `variable "T" array 100 5` gives 5 columns. Any other count leaves this false
    // and then fails expect_count, which wants five.
    const bool two_dimensions = variable.kind == VariableKind::Array && words.size() == 6;
    expect_count(words, 4 + found->numbers + (two_dimensions ? 1 : 0));
    // Byte and word records carry no size, so it is filled in here; the other kinds read theirs
    // from the words after the address.
    switch (variable.kind) {
      case VariableKind::Byte: variable.size = 1; break;
      case VariableKind::Word: variable.size = 2; break;
      case VariableKind::String: variable.size = hex_word(words, 4, "string size"); break;
      case VariableKind::Array:
        variable.rows = two_dimensions ? hex_word(words, 4, "rows") : 0;
        variable.size = hex_word(words, two_dimensions ? 5 : 4, "columns");
        break;
      case VariableKind::Strings:
        variable.rows = hex_word(words, 4, "rows");
        variable.size = hex_word(words, 5, "string size");
        break;
    }
    // An explicit row count of 0 must be refused for two dimensions, since 0 in `rows` means one
    // dimension and the array would silently change its shape.
    if (variable.size == 0 || (two_dimensions && variable.rows == 0) ||
        (variable.kind == VariableKind::Strings && variable.rows == 0)) {
      throw ParseError{"variable '" + variable.name + "' of no bytes"};
    }
    if (variable.address + uint64_t(variable.bytes()) > kAddressSpace) {
      throw ParseError{"variable '" + variable.name + "' beyond the address space"};
    }
    info_.variables.push_back(std::move(variable));
  }

  LineReader& lines_;
  DebugInfo info_;
};

}  // namespace

// Zero rows means the variable is a single run of `size` bytes, as for a byte, word, string or
// one-dimensional array. Otherwise 3 rows of 5 take 15.
uint32_t DebugVariable::bytes() const { return rows > 0 ? rows * size : size; }

const char* variable_kind_name(VariableKind kind) {
  for (const KindName& entry : kKindNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "?";
}

std::string write_debug(const DebugInfo& info) {
  std::string out = std::string(kDebugMagic) + "\n";
  // The number written is the position in the vector, which is what DebugLine::file holds and what
  // the reader insists on.
  for (size_t i = 0; i < info.files.size(); ++i) {
    out += "file " + std::to_string(i) + " " + object::quoted(info.files[i]) + "\n";
  }
  for (const DebugLine& line : info.lines) {
    out += "line " + hex(line.address) + " " + hex(line.length) + " " + std::to_string(line.file) + " " +
           std::to_string(line.line) + "\n";
  }
  for (const DebugSymbol& symbol : info.symbols) {
    out += "symbol " + object::quoted(symbol.name) + " " + std::string(place_name(symbol.place)) + " " +
           hex(symbol.address) + " " + hex(symbol.size) + (symbol.global ? " global " : " local ") +
           object::quoted(symbol.object) + "\n";
  }
  for (const DebugRoutine& routine : info.routines) {
    out += "routine " + object::quoted(routine.name) + " " + hex(routine.address) + " " + hex(routine.size) +
           " " + object::quoted(routine.object) + "\n";
  }
  for (const DebugVariable& variable : info.variables) out += variable_text(variable);
  out += "end\n";
  return out;
}

std::optional<DebugInfo> read_debug(const std::string& text, std::string& error) {
  LineReader lines(text);
  return guarded([&] { return DebugParser(lines).parse(); }, lines, error);
}

// Replaces the last extension or adds one if there is none: out/xeq.a becomes out/xeq.dbg and xeq
// becomes xeq.dbg. A name already ending in .dbg comes back with the same extension, so a caller
// must check that the two files differ before writing both.
std::string debug_file_name(const std::string& image) {
  return std::filesystem::path(image).replace_extension(".dbg").string();
}

}  // namespace kit::object
