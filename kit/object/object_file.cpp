/*
 * Reads and writes relocatable objects and libraries as text records. ObjectParser reads one
 * object from its magic line through `end`, collecting records in an ObjectFile; checks that
 * depend on records still to come wait for check_relocations, which uses line numbers saved on the
 * way. A library is a magic line followed by `member` records, each with a complete object after
 * it, so both directions reuse the object code: write_library calls write_object_body, and
 * read_library runs a new ObjectParser per member over one shared LineReader. parse_object_input
 * chooses between the two formats by the first line.
 */
#include "kit/object/object_file.h"

#include <array>
#include <set>
#include <string_view>

#include "kit/base/file_io.h"
#include "kit/base/hex.h"
#include "kit/object/addresses.h"
#include "kit/object/text_records.h"

namespace kit::object {
namespace {

using base::hex;

constexpr std::string_view kObjectMagic = "ZEMOBJ 1";
constexpr std::string_view kLibraryMagic = "ZEMLIB 1";

// The width is the number of bytes the relocated field takes in the section, and the parser uses
// it to check that the field has bytes to hold it.
struct RelocName {
  RelocKind kind;
  std::string_view name;
  uint32_t width;
};

constexpr std::array<RelocName, 7> kRelocNames = {{
    {RelocKind::Low8, "low8", 1},
    {RelocKind::Low16, "low16", 2},
    {RelocKind::Page8, "page8", 1},
    {RelocKind::Bank8, "bank8", 1},
    {RelocKind::Logical16, "logical16", 2},
    {RelocKind::Rel8, "rel8", 1},
    {RelocKind::Rel16, "rel16", 2},
}};

struct PlaceName {
  SymbolPlace place;
  std::string_view name;
};

constexpr std::array<PlaceName, 4> kPlaceNames = {{
    {SymbolPlace::Code, "code"},
    {SymbolPlace::Data, "data"},
    {SymbolPlace::Absolute, "absolute"},
    {SymbolPlace::Undefined, "undefined"},
}};

std::string_view section_name(SectionKind kind) { return kind == SectionKind::Code ? "code" : "data"; }

std::string_view reloc_name(RelocKind kind) {
  for (const auto& entry : kRelocNames) {
    if (entry.kind == kind) return entry.name;
  }
  return "?";
}

// ---------------------------------------------------------------- writing

void write_section(std::string& out, SectionKind kind, const Section& section) {
  // A `chunk` record does not name its section, so the chunks must follow their own `section` line
  // directly. The size is written separately because it may exceed the bytes in the chunks when
  // storage is reserved.
  out += "section " + std::string(section_name(kind)) + " " + hex(section.size) + "\n";
  for (const Chunk& chunk : section.chunks) {
    out += "chunk " + hex(chunk.offset) + " " + hex(uint32_t(chunk.bytes.size())) + "\n";
    write_bytes(out, chunk.bytes);
  }
}

// A symbol takes precedence over a section base, and with neither the target is absolute. An empty
// name stands for no symbol, which is why the reader rejects empty names.
std::string reloc_target(const Relocation& reloc) {
  if (!reloc.symbol.empty()) return "symbol " + quoted(reloc.symbol);
  if (reloc.section_base) return "base " + std::string(section_name(*reloc.section_base));
  return "absolute";
}

// The body carries its own magic line and `end`, so bodies can stand one after another in a
// library. The member name is not part of it; write_library puts that in front.
void write_object_body(std::string& out, const ObjectFile& object) {
  out += std::string(kObjectMagic) + "\n";
  out += "source " + quoted(object.source_name) + "\n";
  write_section(out, SectionKind::Code, object.code);
  write_section(out, SectionKind::Data, object.data);
  for (const Symbol& symbol : object.symbols) {
    out += "symbol " + quoted(symbol.name) + " " + std::string(place_name(symbol.place)) + " " +
           hex(symbol.value) + (symbol.global ? " global\n" : " local\n");
  }
  for (const Relocation& reloc : object.relocations) {
    // The addend and source line are decimal, as the addend may be negative; the offset and pc
    // base are hex. The reader takes the words in exactly this order.
    out += "reloc " + std::string(section_name(reloc.section)) + " " + hex(reloc.offset) + " " +
           std::string(reloc_name(reloc.kind)) + " " + reloc_target(reloc) + " " +
           std::to_string(reloc.addend) + " " + hex(reloc.pc_base) + " " + std::to_string(reloc.source_line) +
           "\n";
  }
  for (size_t i = 0; i < object.files.size(); ++i) {
    out += "file " + std::to_string(i) + " " + quoted(object.files[i]) + "\n";
  }
  for (const LineRecord& line : object.lines) {
    out += "line " + std::string(section_name(line.section)) + " " + hex(line.offset) + " " +
           hex(line.length) + " " + std::to_string(line.file) + " " + std::to_string(line.line) + "\n";
  }
  out += "end\n";
}

// ---------------------------------------------------------------- reading

SectionKind section_word(const Words& words, size_t index) {
  const std::string& word = plain_word(words, index, "a section");
  if (word == "code") return SectionKind::Code;
  if (word == "data") return SectionKind::Data;
  throw ParseError{"unknown section '" + word + "'"};
}

RelocKind reloc_word(const Words& words, size_t index) {
  const std::string& word = plain_word(words, index, "a relocation kind");
  for (const auto& entry : kRelocNames) {
    if (entry.name == word) return entry.kind;
  }
  throw ParseError{"unknown relocation kind '" + word + "'"};
}

// Reads one object's records, from its magic line through `end`.
class ObjectParser {
 public:
  explicit ObjectParser(LineReader& lines) : lines_(lines) {}

  // Reads through `end` and no further, leaving the reader at whatever follows. The object is
  // moved out, so a parser serves for one object.
  ObjectFile parse() {
    read_records(lines_, kObjectMagic, "object file", [this](const Words& words) { record(words); });
    // Closes a run that `end` follows directly, before the checks below compare fields with the
    // bytes present.
    run_.finish();
    check_relocations();
    return std::move(object_);
  }

 private:
  void record(const Words& words) {
    const std::string& keyword = words[0];
    if (keyword == "bytes") return run_.add(words);
    // Any record other than `bytes` ends the current run. It must be closed before chunk() can
    // grow the vector that the run points into.
    run_.finish();
    if (keyword == "source") return source(words);
    if (keyword == "section") return section(words);
    if (keyword == "chunk") return chunk(words);
    if (keyword == "symbol") return symbol(words);
    if (keyword == "reloc") return reloc(words);
    if (keyword == "file") return file(words);
    if (keyword == "line") return line(words);
    throw ParseError{"unknown record '" + keyword + "'"};
  }

  void source(const Words& words) {
    expect_count(words, 2);
    object_.source_name = string_word(words, 1, "source name");
  }

  void section(const Words& words) {
    expect_count(words, 3);
    SectionKind kind = section_word(words, 1);
    // A flag is needed because a section of size 0 is valid, so the size cannot show whether the
    // record was already seen.
    bool& seen = kind == SectionKind::Code ? code_seen_ : data_seen_;
    if (seen) throw ParseError{"section given twice"};
    seen = true;
    // Later `chunk` records go to this section until another `section` record comes. The pointer
    // refers to a member of object_ and stays valid while the parser reads.
    current_ = &section_of(kind);
    current_->size = hex_word(words, 2, "section size");
    // This limit also keeps the 32-bit sums in chunk() from wrapping, as no accepted chunk can end
    // beyond 1000000.
    if (current_->size > kAddressSpace) throw ParseError{"section larger than the address space"};
  }

  void chunk(const Words& words) {
    expect_count(words, 3);
    if (!current_) throw ParseError{"chunk before any section"};
    uint32_t offset = hex_word(words, 1, "chunk offset");
    uint32_t length = hex_word(words, 2, "chunk length");
    uint32_t previous_end = current_->chunks.empty() ? 0
                                                     : current_->chunks.back().offset +
                                                           uint32_t(current_->chunks.back().bytes.size());
    if (!current_->chunks.empty() && offset < previous_end) {
      throw ParseError{"chunk overlaps or precedes the one before"};
    }
    // Written as a subtraction so that a huge length cannot wrap round; testing the offset first
    // keeps the subtraction from going below zero. In a section of size 10h, a chunk at 8 may have
    // 8 bytes but not 9.
    if (offset > current_->size || length > current_->size - offset) {
      throw ParseError{"chunk outside its section"};
    }
    current_->chunks.push_back(Chunk{offset, {}});
    // The chunk starts empty and its bytes arrive with the `bytes` lines that follow; the run is
    // given the declared length along with the place to put them.
    run_.begin(&current_->chunks.back().bytes, length);
  }

  void symbol(const Words& words) {
    expect_count(words, 5);
    Symbol symbol;
    symbol.name = string_word(words, 1, "symbol name");
    symbol.place = place_word(words, 2, true);
    symbol.value = hex_word(words, 3, "symbol value");
    const std::string& scope = plain_word(words, 4, "global or local");
    if (scope != "global" && scope != "local") throw ParseError{"expected global or local"};
    symbol.global = scope == "global";
    if (symbol.name.empty()) throw ParseError{"empty symbol name"};
    // A name may appear once per object, whether global or local, so a relocation's symbol name is
    // unambiguous. check_relocations looks names up in this same set.
    if (!symbol_names_.insert(symbol.name).second) {
      throw ParseError{"symbol '" + symbol.name + "' given twice"};
    }
    // An undefined symbol stands for a definition in another object, which can only be reached
    // through a global name.
    if (symbol.place == SymbolPlace::Undefined && !symbol.global) {
      throw ParseError{"undefined symbol '" + symbol.name + "' is not global"};
    }
    // The index saved is the vector's size before the push below, which is the position this
    // symbol is about to get.
    if (symbol.place == SymbolPlace::Code || symbol.place == SymbolPlace::Data) {
      // Sections may follow symbols, so the value is checked at the end.
      placed_symbols_.push_back({object_.symbols.size(), lines_.line()});
    }
    object_.symbols.push_back(std::move(symbol));
  }

  void reloc(const Words& words) {
    Relocation reloc;
    reloc.section = section_word(words, 1);
    reloc.offset = hex_word(words, 2, "relocation offset");
    reloc.kind = reloc_word(words, 3);
    // The target takes two words for `symbol` and `base` but one for `absolute`, so the last three
    // fields start at word 6 or word 5. The whole record then has nine or eight words, counting
    // the keyword.
    size_t next = 4;
    const std::string& target = plain_word(words, next, "a relocation target");
    if (target == "symbol") {
      reloc.symbol = string_word(words, next + 1, "symbol name");
      if (reloc.symbol.empty()) throw ParseError{"empty symbol name"};
      next += 2;
    } else if (target == "base") {
      reloc.section_base = section_word(words, next + 1);
      next += 2;
    } else if (target == "absolute") {
      next += 1;
    } else {
      throw ParseError{"unknown relocation target '" + target + "'"};
    }
    expect_count(words, next + 3);
    reloc.addend = decimal_word(words, next, "addend");
    reloc.pc_base = hex_word(words, next + 1, "pc base");
    reloc.source_line = decimal_word(words, next + 2, "source line");
    if (reloc.source_line < 0) throw ParseError{"negative source line"};
    // Grows in step with object_.relocations, so the same index gives a relocation and the line it
    // was read from.
    relocation_lines_.push_back(lines_.line());
    object_.relocations.push_back(std::move(reloc));
  }

  // Files come numbered from 0 in order, so an index is a position.
  void file(const Words& words) {
    expect_count(words, 3);
    const int32_t index = decimal_word(words, 1, "file index");
    if (index != static_cast<int32_t>(object_.files.size())) throw ParseError{"file records out of order"};
    object_.files.push_back(string_word(words, 2, "file name"));
  }

  void line(const Words& words) {
    expect_count(words, 6);
    LineRecord record;
    record.section = section_word(words, 1);
    record.offset = hex_word(words, 2, "line offset");
    record.length = hex_word(words, 3, "line length");
    record.file = decimal_word(words, 4, "file index");
    record.line = decimal_word(words, 5, "line number");
    if (record.line < 1) throw ParseError{"a line number below 1"};
    // Kept parallel to object_.lines for the messages of check_relocations; the two pushes must
    // stay together.
    line_record_lines_.push_back(lines_.line());
    object_.lines.push_back(record);
  }

  // Checks that need every record: symbols against section sizes, fields
  // against the bytes present, line records against the sections and files.
  void check_relocations() {
    for (size_t i = 0; i < object_.lines.size(); ++i) {
      const LineRecord& record = object_.lines[i];
      const Section& section = section_of(record.section);
      // The offset is tested first so that the subtraction cannot go below zero. A record may end
      // exactly at the section's end.
      if (record.offset > section.size || record.length > section.size - record.offset) {
        fail_at(line_record_lines_[i], "line record outside its section");
      }
      // Tested here and not in line(), so an object's `file` records may come after the lines that
      // refer to them.
      if (record.file < 0 || static_cast<size_t>(record.file) >= object_.files.size()) {
        fail_at(line_record_lines_[i], "line record names an unknown file");
      }
    }
    for (auto [index, line] : placed_symbols_) {
      const Symbol& symbol = object_.symbols[index];
      const Section& section =
          section_of(symbol.place == SymbolPlace::Code ? SectionKind::Code : SectionKind::Data);
      // A value equal to the size is accepted: a label after the last byte of a 20h-byte section
      // has the value 20.
      if (symbol.value > section.size) fail_at(line, "symbol '" + symbol.name + "' lies outside its section");
    }
    for (size_t i = 0; i < object_.relocations.size(); ++i) {
      const Relocation& reloc = object_.relocations[i];
      const Section& section = section_of(reloc.section);
      // Being inside the section is not enough, because reserved storage has no bytes to patch.
      if (!field_in_chunk(section, reloc.offset, field_width(reloc.kind))) {
        fail_at(relocation_lines_[i], "relocated field outside the section's bytes");
      }
      // Symbols defined in other objects must still be declared here as undefined; a relocation
      // cannot introduce a name by itself.
      if (!reloc.symbol.empty() && !symbol_names_.count(reloc.symbol)) {
        fail_at(relocation_lines_[i], "relocation names unknown symbol '" + reloc.symbol + "'");
      }
      if (reloc.pc_base > section.size) fail_at(relocation_lines_[i], "pc base outside the section");
    }
  }

  // The field must lie within one chunk, even if the next chunk touches it. With chunks at 0-3 and
  // 4-7, a two-byte field at 2 is found but one at 3 is not. The ends are computed in 64 bits so
  // that an offset near FFFFFFFF cannot wrap.
  static bool field_in_chunk(const Section& section, uint32_t offset, uint32_t width) {
    for (const Chunk& chunk : section.chunks) {
      if (offset >= chunk.offset && uint64_t(offset) + width <= chunk.offset + uint64_t(chunk.bytes.size())) {
        return true;
      }
    }
    return false;
  }

  // By the time the deferred checks run, the reader has passed `end`, so the message names the
  // saved line of the record at fault.
  [[noreturn]] void fail_at(int line, const std::string& message) {
    throw ParseError{"line " + std::to_string(line) + ": " + message};
  }

  Section& section_of(SectionKind kind) { return kind == SectionKind::Code ? object_.code : object_.data; }

  LineReader& lines_;
  ObjectFile object_;
  bool code_seen_ = false;
  bool data_seen_ = false;
  std::set<std::string> symbol_names_;
  // Pairs of a position in object_.symbols and the line it came from, for code and data symbols;
  // the others have no section to be checked against.
  std::vector<std::pair<size_t, int>> placed_symbols_;
  std::vector<int> relocation_lines_;
  std::vector<int> line_record_lines_;
  // Null until the first `section` record, which chunk() relies on to refuse a chunk that comes
  // too early.
  Section* current_ = nullptr;
  ByteRun run_;
};

}  // namespace

uint32_t field_width(RelocKind kind) {
  for (const auto& entry : kRelocNames) {
    if (entry.kind == kind) return entry.width;
  }
  return 0;
}

bool looks_like_object(const std::string& text) { return starts_with_line(text, kObjectMagic); }
bool looks_like_library(const std::string& text) { return starts_with_line(text, kLibraryMagic); }

std::optional<ObjectInput> read_object_input(const std::string& path, std::string& error) {
  std::string text;
  if (!base::read_file(path, text, error)) {
    return std::nullopt;
  }
  return parse_object_input(path, text, error);
}

// Looks at the first line alone to choose the reader, so an object inside a library does not
// confuse the choice. The path is put before the message here because the readers below see only
// text.
std::optional<ObjectInput> parse_object_input(const std::string& path, const std::string& text,
                                              std::string& error) {
  std::optional<ObjectInput> input;
  if (looks_like_library(text)) {
    input = read_library(text, error);
  } else if (looks_like_object(text)) {
    input = read_object(text, error);
  } else {
    error = "not an object file or library";
  }
  if (!input) {
    error = path + ": " + error;
  }
  return input;
}

std::string write_object(const ObjectFile& object) {
  std::string out;
  write_object_body(out, object);
  return out;
}

std::optional<ObjectFile> read_object(const std::string& text, std::string& error) {
  LineReader lines(text);
  return guarded(
      [&] {
        ObjectFile object = ObjectParser(lines).parse();
        // Checked here and not in ObjectParser, since inside a library more text after an object's
        // `end` is normal.
        if (!lines.next().empty()) throw ParseError{"text after 'end'"};
        return object;
      },
      lines, error);
}

std::string write_library(const Library& library) {
  std::string out = std::string(kLibraryMagic) + "\n";
  for (const ObjectFile& member : library.members) {
    out += "member " + quoted(member.member_name) + "\n";
    write_object_body(out, member);
  }
  return out;
}

std::optional<Library> read_library(const std::string& text, std::string& error) {
  LineReader lines(text);
  return guarded(
      [&] {
        Words words;
        lines.next(words);
        if (!is_magic(words, kLibraryMagic)) {
          throw ParseError{"not a library (no '" + std::string(kLibraryMagic) + "' line)"};
        }
        Library library;
        // The member's parser stops after its `end`, which leaves the next `member` line for this
        // loop. A library with no members is valid.
        while (lines.next(words)) {
          if (words[0] != "member") throw ParseError{"expected a 'member' record"};
          expect_count(words, 2);
          std::string name = string_word(words, 1, "member name");
          // A new parser for each member starts with no names or sections seen, so two members may
          // define the same symbol without an error here.
          ObjectFile member = ObjectParser(lines).parse();
          // Set after parsing because the object's own records hold no member name, and the parser
          // returns a fresh object.
          member.member_name = std::move(name);
          library.members.push_back(std::move(member));
        }
        return library;
      },
      lines, error);
}

std::string_view place_name(SymbolPlace place) {
  for (const auto& entry : kPlaceNames) {
    if (entry.place == place) return entry.name;
  }
  return "?";
}

// Object files pass true for `undefined_allowed`. The absolute and debug readers pass false, as
// their symbols are already placed, and there the word "undefined" is reported as an unknown
// place.
SymbolPlace place_word(const Words& words, size_t index, bool undefined_allowed) {
  const std::string& word = plain_word(words, index, "a symbol place");
  for (const auto& entry : kPlaceNames) {
    if (entry.name == word && (undefined_allowed || entry.place != SymbolPlace::Undefined)) {
      return entry.place;
    }
  }
  throw ParseError{"unknown symbol place '" + word + "'"};
}

}  // namespace kit::object
