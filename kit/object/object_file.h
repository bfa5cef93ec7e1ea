// The relocatable object files written by asm88 and read by link88, and the
// libraries of them.  Both are plain text, so a test or a person can read
// them.
//
// Object text, one record a line (numbers in hex unless noted, strings
// quoted with \\, \" and \xHH escapes):
//   ZEMOBJ 1
//   source "prog.s"
//   section code SIZE            (then data; each at most once)
//   chunk OFFSET LENGTH          followed by `bytes HEX...` lines (32 bytes each)
//   symbol "name" code|data|absolute|undefined VALUE global|local
//   reloc code|data OFFSET KIND TARGET ADDEND PC_BASE LINE
//         KIND: low8 low16 page8 bank8 logical16 rel8 rel16
//         TARGET: symbol "name" | base code | base data | absolute
//         ADDEND and LINE in signed decimal
//   file INDEX "name"            (a source the line records name; INDEX decimal)
//   line code|data OFFSET LENGTH FILE LINE
//         the bytes OFFSET.. of LENGTH came from line LINE of file FILE
//         (FILE and LINE decimal)
//   end
// The file and line records are optional: objects without them load as
// objects without line information.
// A library is `ZEMLIB 1`, then per member `member "name"` and the member's
// object text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit::object {

enum class SectionKind { Code, Data };

// A run of bytes with contents; the gaps between chunks are reserved storage
// (`db [n]`), which takes room but produces no S-records.
struct Chunk {
  uint32_t offset = 0;
  std::vector<uint8_t> bytes;
};

struct Section {
  SectionKind kind = SectionKind::Code;
  uint32_t size = 0;  // bytes, reserved storage included
  std::vector<Chunk> chunks;
};

// Where a symbol lives: a section of this object, an absolute value (equ),
// or nowhere (imported).
enum class SymbolPlace { Code, Data, Absolute, Undefined };

struct Symbol {
  std::string name;
  SymbolPlace place = SymbolPlace::Undefined;
  uint32_t value = 0;   // offset in its section, or the absolute value
  bool global = false;  // `external name`: exported if defined here, else imported
};

// How a relocated field is computed from S = symbol address + addend (24-bit
// physical address) once everything is placed.
enum class RelocKind {
  Low8,       // S & FFh, one byte
  Low16,      // S & FFFFh (LOD), two bytes little-endian
  Page8,      // (S >> 16) & FFh (POD), one byte
  Bank8,      // (S >> 15) & FFh (BOC), one byte
  Logical16,  // the logical code address (LOC), two bytes
  Rel8,       // logical(S) - logical(P), signed byte; P = the place's pc_base
  Rel16,      // the same, signed 16 bits
};

struct Relocation {
  SectionKind section = SectionKind::Code;  // where the field lies
  uint32_t offset = 0;                      // the field's offset in that section
  RelocKind kind = RelocKind::Low16;
  // A symbol name of this object; or "" with a section base below; or
  // neither, when the addend alone is the address.  A named symbol wins
  // over a section base.
  std::string symbol;
  std::optional<SectionKind> section_base;  // relative to this object's section start instead
  int32_t addend = 0;
  uint32_t pc_base = 0;  // Rel8/Rel16: offset in `section` that the distance counts from
                         // (the instruction's last byte)
  int source_line = 0;   // for diagnostics: the assembler line of the field
};

// The source line that produced a run of a section's bytes.
struct LineRecord {
  SectionKind section = SectionKind::Code;
  uint32_t offset = 0;
  uint32_t length = 0;
  int file = 0;  // index into ObjectFile::files
  int line = 0;  // 1-based
};

struct ObjectFile {
  std::string source_name;  // the assembler source it came from
  Section code{SectionKind::Code, 0, {}};
  Section data{SectionKind::Data, 0, {}};
  std::vector<Symbol> symbols;
  std::vector<Relocation> relocations;
  std::vector<std::string> files;  // the sources the line records name
  std::vector<LineRecord> lines;   // in the order emitted
  std::string member_name;         // the object's file name when kept in a library
};

// A library: objects kept whole, searched member by member by the linker.
struct Library {
  std::vector<ObjectFile> members;
};

std::string write_object(const ObjectFile& object);
// nullopt with a message in `error` when the text is no object file.
std::optional<ObjectFile> read_object(const std::string& text, std::string& error);

std::string write_library(const Library& library);
std::optional<Library> read_library(const std::string& text, std::string& error);

// Whether a file's text starts like an object file or a library.
bool looks_like_object(const std::string& text);
bool looks_like_library(const std::string& text);

// A file given to the linker or the librarian: an object or a library, told
// apart by its first line.
using ObjectInput = std::variant<ObjectFile, Library>;
// Reads and parses the file at `path`; nothing with a message naming the
// file in `error` when it cannot be read, is neither or does not parse.
std::optional<ObjectInput> read_object_input(const std::string& path, std::string& error);
// The same for a file already read (`path` names it in the messages).
std::optional<ObjectInput> parse_object_input(const std::string& path, const std::string& text,
                                              std::string& error);

// The number of bytes a relocated field of this kind occupies.
uint32_t field_width(RelocKind kind);

}  // namespace kit::object
