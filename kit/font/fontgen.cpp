// fontgen: turns the font file into the simulator's C++ glyph table, the
// run-time library's two assembler includes and the compiler's table of the
// narrow glyphs, so the glyphs exist in one place.
//
//   fontgen font.txt font_table.cpp font.inc font5.inc narrow_font_table.cpp
//
// A glyph becomes 6 column bytes, bit 0 the top dot; the sixth column is
// the blank between characters.  font5.inc holds the same glyphs without
// that blank column (5 bytes each), for the routines that draw it
// themselves.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kit/base/file_io.h"

namespace {

constexpr int kRows = 7;
constexpr int kColumns = 5;
constexpr int kCellWidth = 6;
using Glyph = std::array<uint8_t, kCellWidth>;

struct Range {
  int first;
  int last;
  const char* suffix;  // after the table's prefix
};
// The codes the run-time library's tables hold, each run under its label.
constexpr Range kIncludeRanges[] = {{0x20, 0x7E, ""}, {0xA1, 0xDF, "_kana"}};

struct Font {
  std::map<int, Glyph> glyphs;
  std::optional<Glyph> box;
};

class FontReader {
 public:
  explicit FontReader(std::string path) : path_(std::move(path)) {}

  bool read(Font& font) {
    std::ifstream in(path_);
    if (!in) return fail(0, "cannot open the font file");
    std::string line;
    while (std::getline(in, line)) {
      ++line_number_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (is_comment(line)) continue;
      if (!read_glyph(in, line, font)) return false;
    }
    if (!font.box) return fail(line_number_, "the font has no box glyph");
    return true;
  }

 private:
  static bool is_comment(const std::string& line) {
    return line.empty() || (line[0] == '#' && (line.size() == 1 || line[1] == ' '));
  }

  bool read_glyph(std::ifstream& in, const std::string& head, Font& font) {
    int head_line = line_number_;
    Glyph glyph{};
    for (int row = 0; row < kRows; ++row) {
      std::string text;
      if (!std::getline(in, text)) return fail(head_line, "the glyph ends before its seventh row");
      ++line_number_;
      if (!text.empty() && text.back() == '\r') text.pop_back();
      if (!add_row(text, row, glyph)) return false;
    }
    if (head == "box") {
      font.box = glyph;
      return true;
    }
    unsigned code = 0;
    char extra = 0;
    if (std::sscanf(head.c_str(), "code %x %c", &code, &extra) != 1 || code > 0xFF) {
      return fail(head_line, "expected \"code XX\" or \"box\", not \"" + head + "\"");
    }
    if (!font.glyphs.emplace(static_cast<int>(code), glyph).second) {
      return fail(head_line, "code " + head.substr(5) + " has two glyphs");
    }
    return true;
  }

  bool add_row(const std::string& text, int row, Glyph& glyph) {
    if (text.size() != kColumns) return fail(line_number_, "a glyph row has five dots");
    for (int column = 0; column < kColumns; ++column) {
      char c = text[static_cast<size_t>(column)];
      if (c == '#') {
        glyph[static_cast<size_t>(column)] |= static_cast<uint8_t>(1u << row);
      } else if (c != '.') {
        return fail(line_number_, "a glyph row holds only '#' and '.'");
      }
    }
    return true;
  }

  bool fail(int line, const std::string& message) {
    std::cerr << path_;
    if (line > 0) std::cerr << '(' << line << ')';
    std::cerr << ": " << message << '\n';
    return false;
  }

  std::string path_;
  int line_number_ = 0;
};

std::string hex_byte(unsigned value, const char* format) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string printable(int code) {
  if (code < 0x20 || code > 0x7E || code == '\\') return "";
  return std::string(" '") + static_cast<char>(code) + "'";
}

std::string cpp_table(const Font& font) {
  std::ostringstream out;
  out << "// Made by fontgen from the font file; do not edit.\n"
         "#include \"kit/sim/screen_font.h\"\n\n"
         "namespace kit::sim {\n\n"
         "const uint8_t kFontGlyphs[256][kFontCellWidth] = {\n";
  for (int code = 0; code < 256; ++code) {
    auto found = font.glyphs.find(code);
    const Glyph& glyph = found != font.glyphs.end() ? found->second : *font.box;
    out << "    {";
    for (size_t i = 0; i < glyph.size(); ++i) out << (i ? ", " : "") << hex_byte(glyph[i], "0x%02X");
    out << "},  // " << hex_byte(static_cast<unsigned>(code), "%02Xh") << printable(code) << '\n';
  }
  out << "};\n\n}  // namespace kit::sim\n";
  return out.str();
}

// One of the run-time library's tables: its names start with `prefix`, and
// each glyph is its first `columns` column bytes.
struct IncludeTable {
  const char* prefix;
  size_t columns;
  const char* header;  // the comment at the top of the file
};
constexpr IncludeTable kWideTable = {"__font", kCellWidth,
                                     "; font.inc: the device's character glyphs, made by fontgen from the\n"
                                     "; font file; do not edit.  Each character is 6 bytes, one per column\n"
                                     "; from the left, bit 0 the top dot; every character is 6 dots wide.\n"};
constexpr IncludeTable kNarrowTable = {
    "__font5", kColumns,
    "; font5.inc: the device's character glyphs without the blank column,\n"
    "; made by fontgen from the font file; do not edit.  Each character is\n"
    "; 5 bytes, one per column from the left, bit 0 the top dot; its cell\n"
    "; is 6 dots wide, the sixth column blank.\n"};

std::string column_bytes(const Glyph& glyph, size_t columns) {
  std::string text;
  for (size_t i = 0; i < columns; ++i) text += (i ? "," : "") + hex_byte(glyph[i], "0%02Xh");
  return text;
}

std::string assembler_include(const Font& font, const IncludeTable& table) {
  const std::string prefix = table.prefix;
  std::ostringstream out;
  out << table.header << '\n' << prefix << "_width\tequ\t" << kCellWidth << '\n';
  // The codes of each run, for the routine that finds a character's glyph.
  for (const Range& range : kIncludeRanges) {
    const std::string symbol = prefix + range.suffix;
    out << symbol << "_first\tequ\t" << hex_byte(static_cast<unsigned>(range.first), "0%02Xh") << '\n'
        << symbol << "_last\tequ\t" << hex_byte(static_cast<unsigned>(range.last), "0%02Xh") << '\n';
  }
  for (const Range& range : kIncludeRanges) {
    out << '\n' << prefix << range.suffix << ":\n";
    for (int code = range.first; code <= range.last; ++code) {
      out << "\tdb\t" << column_bytes(font.glyphs.at(code), table.columns) << "\t; "
          << hex_byte(static_cast<unsigned>(code), "%02Xh") << printable(code) << '\n';
    }
  }
  out << '\n' << prefix << "_box:\n\tdb\t" << column_bytes(*font.box, table.columns) << '\n';
  return out.str();
}

// The narrow glyph of every code as the fast text routines find it (the box
// for a code outside the runs), for the compiler's table of the glyphs a
// program draws.
std::string narrow_cpp_table(const Font& font) {
  std::ostringstream out;
  out << "// Made by fontgen from the font file; do not edit.\n"
         "#include \"kit/font/narrow_font.h\"\n\n"
         "namespace kit::font {\n\n"
         "const int kNarrowCellWidth = "
      << kCellWidth << ";\n\nconst NarrowGlyph kNarrowGlyphs[256] = {\n";
  size_t table_glyphs = 1;  // the box
  for (const Range& range : kIncludeRanges) table_glyphs += static_cast<size_t>(range.last - range.first + 1);
  for (int code = 0; code < 256; ++code) {
    const Glyph* glyph = &*font.box;
    for (const Range& range : kIncludeRanges) {
      if (code >= range.first && code <= range.last) glyph = &font.glyphs.at(code);
    }
    out << "    {{";
    for (size_t i = 0; i < kColumns; ++i) out << (i ? ", " : "") << hex_byte((*glyph)[i], "0x%02X");
    out << "}},  // " << hex_byte(static_cast<unsigned>(code), "%02Xh") << printable(code) << '\n';
  }
  out << "};\n\nconst int kNarrowTableBytes = " << table_glyphs * kColumns
      << ";\n\n}  // namespace kit::font\n";
  return out.str();
}

bool covers_include_ranges(const Font& font, const std::string& path) {
  for (const Range& range : kIncludeRanges) {
    for (int code = range.first; code <= range.last; ++code) {
      if (!font.glyphs.count(code)) {
        std::cerr << path << ": code " << hex_byte(static_cast<unsigned>(code), "%02Xh") << " has no glyph\n";
        return false;
      }
    }
  }
  return true;
}

// Writes beside the target and renames, so a failed run leaves no half file.
bool write_file(const std::string& path, const std::string& text) {
  std::string error;
  if (kit::base::write_file_atomically(path, text, error)) return true;
  std::cerr << "fontgen: " << error << '\n';
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::cerr << "usage: fontgen font.txt font_table.cpp font.inc font5.inc narrow_font_table.cpp\n";
    return 1;
  }
  Font font;
  if (!FontReader(argv[1]).read(font) || !covers_include_ranges(font, argv[1])) return 1;
  return write_file(argv[2], cpp_table(font)) && write_file(argv[3], assembler_include(font, kWideTable)) &&
                 write_file(argv[4], assembler_include(font, kNarrowTable)) &&
                 write_file(argv[5], narrow_cpp_table(font))
             ? 0
             : 1;
}
