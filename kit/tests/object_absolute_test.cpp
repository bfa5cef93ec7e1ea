// The absolute file between link88 and hex88 (and later the simulator).
#include "kit/object/absolute_file.h"

#include <gtest/gtest.h>

#include <string>

namespace kit::object {
namespace {

// The values sit on the edges of the format: quotes inside an object name need escaping, a
// one-byte chunk sits at the last 24-bit address, and an absolute symbol may use all 32 bits.
TEST(AbsoluteFile, RoundTripKeepsEveryField) {
  AbsoluteImage image;
  image.entry = 0x101002;
  image.areas = {{SectionKind::Code, 0x101000, 0x40, "prog.o"},
                 {SectionKind::Data, 0x104000, 0x10, "zem.lib(a \"b\".o)"}};
  // Falling values from 255 to 211 make lost or reordered bytes visible.
  std::vector<uint8_t> run(45);
  for (size_t i = 0; i < run.size(); ++i) run[i] = uint8_t(255 - i);
  image.chunks = {{0x101000, run}, {0xFFFFFF, {7}}};
  image.symbols = {{"__zemMain", SymbolPlace::Code, 0x101002, true, "prog.o"},
                   {"_N", SymbolPlace::Data, 0x104000, false, "prog.o"},
                   {"KBD", SymbolPlace::Absolute, 0xFFFFFFFF, true, "zemux.o"}};
  std::string text = write_absolute(image);
  std::string error;
  auto back = read_absolute(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->entry, image.entry);
  ASSERT_EQ(back->areas.size(), 2u);
  EXPECT_EQ(back->areas[1].kind, SectionKind::Data);
  EXPECT_EQ(back->areas[1].object, "zem.lib(a \"b\".o)");
  ASSERT_EQ(back->chunks.size(), 2u);
  EXPECT_EQ(back->chunks[0].bytes, run);
  EXPECT_EQ(back->chunks[1].address, 0xFFFFFFu);
  ASSERT_EQ(back->symbols.size(), 3u);
  EXPECT_EQ(back->symbols[2].address, 0xFFFFFFFFu);
  EXPECT_TRUE(back->symbols[2].global);
  EXPECT_EQ(back->symbols[1].place, SymbolPlace::Data);
  // Writing the image again also covers fields not compared above, such as the address and size of
  // an area.
  EXPECT_EQ(write_absolute(*back), text);
}

// Numbers in the text are hexadecimal: an area at FFFFF0 of size 11 ends at 1000000h, one byte too
// far. Chunks must come in rising order, so a chunk at 10 after one at 20 is refused even though
// the two do not overlap.
TEST(AbsoluteFile, MalformedTextIsRejected) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"ZEMOBJ 1\nend\n", "not an absolute file"},
      {"ZEMABS 1\nentry 1000000\nend\n", "entry beyond the 24-bit address space"},
      {"ZEMABS 1\nentry 0\nentry 1\nend\n", "entry given twice"},
      {"ZEMABS 1\nchunk FFFFFF 2\nbytes 0102\nend\n", "chunk beyond the 24-bit address space"},
      {"ZEMABS 1\nchunk 20 1\nbytes 01\nchunk 10 1\nbytes 02\nend\n", "line 4: chunk overlaps or precedes"},
      {"ZEMABS 1\narea code FFFFF0 11 \"a.o\"\nend\n", "area beyond the 24-bit address space"},
      {"ZEMABS 1\narea text 0 1 \"a.o\"\nend\n", "unknown section 'text'"},
      {"ZEMABS 1\nsymbol \"x\" undefined 0 global \"a.o\"\nend\n", "unknown symbol place 'undefined'"},
      {"ZEMABS 1\nsymbol \"x\" code 0 global\nend\n", "needs 5 fields"},
      {"ZEMABS 1\nend\nchunk 0 1\n", "text after 'end'"},
  };
  for (const auto& c : cases) {
    std::string error;
    // EXPECT and not ASSERT, so one wrong case does not hide the ones after it.
    EXPECT_FALSE(read_absolute(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace kit::object
