/*
 * Cuts a source text into line spans and gives each span the file and line it stands for. One pass
 * walks the text while `next` holds the place of the coming line: an ordinary line takes that
 * place and moves it on by one, a marker replaces it and yields no span. Spans are offsets into
 * source.text, so that string must stay unchanged for as long as the lines are used.
 */
#include "kit/asm88/source_text.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace kit::asm88 {

namespace {

struct Marker {
  int line = 0;
  std::optional<std::string> file;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

void skip_blanks(std::string_view text, size_t& at) {
  while (at < text.size() && is_blank(text[at])) ++at;
}

// `"name"` with \\, \" and \n (a line end) escapes.
std::optional<std::string> quoted_name(std::string_view text, size_t& at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  std::string name;
  for (++at; at < text.size(); ++at) {
    if (text[at] == '"') {
      ++at;
      return name;
    }
    if (text[at] == '\\' && at + 1 < text.size()) {
      ++at;
      name += text[at] == 'n' ? '\n' : text[at];
      continue;
    }
    name += text[at];
  }
  return std::nullopt;
}

// `#line N` or `#line N "file"`, blanks allowed around the parts.
std::optional<Marker> parse_marker(std::string_view text) {
  size_t at = 5;  // after "#line"
  if (at < text.size() && !is_blank(text[at])) return std::nullopt;
  skip_blanks(text, at);
  Marker marker;
  size_t digits = at;
  long value = 0;
  // The bound on value ends the loop before another digit could overflow a 32-bit long: 123456789
  // is read whole, then refused below for being 100000000 or more.
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])) && value < 100000000) {
    value = value * 10 + (text[at] - '0');
    ++at;
  }
  if (at == digits || value < 1 || value >= 100000000) return std::nullopt;
  marker.line = static_cast<int>(value);
  skip_blanks(text, at);
  if (at < text.size()) {
    marker.file = quoted_name(text, at);
    if (!marker.file) return std::nullopt;
    skip_blanks(text, at);
  }
  if (at != text.size()) return std::nullopt;
  return marker;
}

// A marker naming a file met before, the file read included, gets its old index, so equal names
// share one entry.
int file_index(SourceText& source, const std::string& name) {
  for (size_t i = 0; i < source.files.size(); ++i) {
    if (source.files[i] == name) return static_cast<int>(i);
  }
  source.files.push_back(name);
  return static_cast<int>(source.files.size() - 1);
}

}  // namespace

bool read_source_text(const std::string& name, std::string text, SourceText& source,
                      Diagnostics& diagnostics) {
  source.files = {name};
  source.lines.clear();
  source.text = std::move(text);
  source.text.shrink_to_fit();  // kept to the end: without the room reading left
  const std::string_view all(source.text);
  // Markers make no entry, so this is an upper bound and the vector does not grow during the pass.
  source.lines.reserve(static_cast<size_t>(std::count(all.begin(), all.end(), '\n')) + 1);
  Location next{0, 1};
  int physical_line = 0;
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\n', start);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(start, end - start);
    const size_t begin = start;
    start = end + 1;
    ++physical_line;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) {
      diagnostics.error(next, "Binary data (a NUL byte): this is no assembler source");
      return false;
    }
    // `#line` as a word of its own: `#lineX` is an ordinary line.
    if (line.substr(0, 5) == "#line" && (line.size() == 5 || is_blank(line[5]))) {
      std::optional<Marker> marker = parse_marker(line);
      if (!marker) {
        // The marker gave no usable place, so the error names the physical line of the file read,
        // while `next` still moves on by one.
        diagnostics.error(Location{0, physical_line}, "Malformed #line marker");
        ++next.line;
        continue;
      }
      // A marker without a name keeps the current file and changes the line alone.
      if (marker->file) next.file = file_index(source, *marker->file);
      next.line = marker->line;
      continue;
    }
    source.lines.push_back(
        SourceLine{next, static_cast<uint32_t>(begin), static_cast<uint32_t>(line.size())});
    ++next.line;
  }
  return true;
}

}  // namespace kit::asm88
