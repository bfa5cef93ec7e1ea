/*
 * Converts an AbsoluteImage to its text form and back. Writing walks the image once: entry, areas,
 * chunks, symbols, then `end`. Reading passes the records to AbsoluteParser::record, which picks a
 * method by the first word and adds the result to the image. A `chunk` record opens a byte run
 * that the `bytes` lines after it extend, and a record of another kind closes it. Malformed input
 * is thrown as ParseError inside read_absolute's guarded call.
 */
#include "kit/object/absolute_file.h"

#include <string_view>

#include "kit/base/hex.h"
#include "kit/object/addresses.h"
#include "kit/object/text_records.h"

namespace kit::object {
namespace {

using base::hex;

constexpr std::string_view kAbsoluteMagic = "ZEMABS 1";

std::string_view section_name(SectionKind kind) { return kind == SectionKind::Code ? "code" : "data"; }

SectionKind section_word(const Words& words, size_t index) {
  const std::string& word = plain_word(words, index, "a section");
  if (word == "code") return SectionKind::Code;
  if (word == "data") return SectionKind::Data;
  throw ParseError{"unknown section '" + word + "'"};
}

// The highest address accepted is FFFFFF; 1000000 is already outside. Sizes and lengths are read
// with hex_word instead, because an end equal to 1000000 is legal.
uint32_t address_word(const Words& words, size_t index, std::string_view what) {
  uint32_t value = hex_word(words, index, what);
  if (value >= kAddressSpace) throw ParseError{std::string(what) + " beyond the 24-bit address space"};
  return value;
}

class AbsoluteParser {
 public:
  explicit AbsoluteParser(LineReader& lines) : lines_(lines) {}

  AbsoluteImage parse() {
    read_records(lines_, kAbsoluteMagic, "absolute file", [this](const Words& words) { record(words); });
    // The last chunk's bytes may be followed directly by `end`, which never reaches record(), so
    // the run has to be closed here too.
    run_.finish();
    if (!lines_.next().empty()) throw ParseError{"text after 'end'"};
    return std::move(image_);
  }

 private:
  void record(const Words& words) {
    const std::string& keyword = words[0];
    if (keyword == "bytes") return run_.add(words);
    run_.finish();
    if (keyword == "entry") return entry(words);
    if (keyword == "area") return area(words);
    if (keyword == "chunk") return chunk(words);
    if (keyword == "symbol") return symbol(words);
    throw ParseError{"unknown record '" + keyword + "'"};
  }

  void entry(const Words& words) {
    expect_count(words, 2);
    if (image_.entry) throw ParseError{"entry given twice"};
    image_.entry = address_word(words, 1, "entry");
  }

  void area(const Words& words) {
    expect_count(words, 5);
    PlacedArea area;
    area.kind = section_word(words, 1);
    area.address = address_word(words, 2, "area address");
    area.size = hex_word(words, 3, "area size");
    // The sum is taken in 64 bits: in 32 bits, address FFFFFF with size FFFFFFFF would wrap to
    // FFFFFE and pass. An area that ends exactly at 1000000 is accepted.
    if (area.address + uint64_t(area.size) > kAddressSpace) {
      throw ParseError{"area beyond the 24-bit address space"};
    }
    area.object = string_word(words, 4, "object name");
    image_.areas.push_back(std::move(area));
  }

  void chunk(const Words& words) {
    expect_count(words, 3);
    uint32_t address = address_word(words, 1, "chunk address");
    uint32_t length = hex_word(words, 2, "chunk length");
    if (address + uint64_t(length) > kAddressSpace) throw ParseError{"chunk beyond the 24-bit address space"};
    if (!image_.chunks.empty()) {
      const PlacedChunk& last = image_.chunks.back();
      // Touching chunks are fine: after 10h bytes at 100, the next chunk may start at 110 but not
      // at 10F. This keeps the chunks ascending and disjoint.
      if (address < last.address + uint64_t(last.bytes.size())) {
        throw ParseError{"chunk overlaps or precedes the one before"};
      }
    }
    image_.chunks.push_back(PlacedChunk{address, {}});
    // The run keeps a pointer into the last chunk, which growing the vector could invalidate. That
    // is why record() closes the run before another chunk can be pushed.
    run_.begin(&image_.chunks.back().bytes, length);
  }

  void symbol(const Words& words) {
    expect_count(words, 6);
    PlacedSymbol symbol;
    symbol.name = string_word(words, 1, "symbol name");
    if (symbol.name.empty()) throw ParseError{"empty symbol name"};
    symbol.place = place_word(words, 2, false);
    // Not limited to 24 bits, since for an absolute symbol this is a plain value.
    symbol.address = hex_word(words, 3, "symbol address");
    const std::string& scope = plain_word(words, 4, "global or local");
    if (scope != "global" && scope != "local") throw ParseError{"expected global or local"};
    symbol.global = scope == "global";
    symbol.object = string_word(words, 5, "object name");
    image_.symbols.push_back(std::move(symbol));
  }

  LineReader& lines_;
  AbsoluteImage image_;
  ByteRun run_;
};

}  // namespace

std::string write_absolute(const AbsoluteImage& image) {
  std::string out = std::string(kAbsoluteMagic) + "\n";
  if (image.entry) out += "entry " + hex(*image.entry) + "\n";
  for (const PlacedArea& area : image.areas) {
    out += "area " + std::string(section_name(area.kind)) + " " + hex(area.address) + " " + hex(area.size) +
           " " + quoted(area.object) + "\n";
  }
  for (const PlacedChunk& chunk : image.chunks) {
    out += "chunk " + hex(chunk.address) + " " + hex(uint32_t(chunk.bytes.size())) + "\n";
    write_bytes(out, chunk.bytes);
  }
  for (const PlacedSymbol& symbol : image.symbols) {
    out += "symbol " + quoted(symbol.name) + " " + std::string(place_name(symbol.place)) + " " +
           hex(symbol.address) + (symbol.global ? " global " : " local ") + quoted(symbol.object) + "\n";
  }
  out += "end\n";
  return out;
}

std::optional<AbsoluteImage> read_absolute(const std::string& text, std::string& error) {
  LineReader lines(text);
  return guarded([&] { return AbsoluteParser(lines).parse(); }, lines, error);
}

}  // namespace kit::object
