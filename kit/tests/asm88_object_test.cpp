// What the object holds: sections with reserved gaps and org, the symbol
// table (exported, imported, local, absolute), and the report beside it.
#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "asm88_support.h"

namespace kit::asm88_test {
namespace {

using namespace kit::object;

// The three tests each assemble this one source and check the sections, the symbol table and lines
// of the report. It leaves the code section for data and comes back, so tail shows that code
// resumes at offset 8. The expected offsets and line numbers follow from this text, so adding or
// resizing a line here changes them.
const char* const kSource =
    "\texternal\tmain, helper, VALUE\n"
    "VALUE\tequ\t1234h\n"
    "LOCALK:\tequ\t5\n"
    "\tcode\n"
    "main:\tnop\n"  // C 0
    "\tdb\t[3]\n"   // C 1..3, room only
    "\tdw\t1, 2\n"  // C 4
    "\tdata\n"
    "buf:\tdb\t[2*3]\n"  // D 0..5
    "\tdb\t7\n"          // D 6
    "\tcode\n"
    "tail:\t$jis\tab; c\n"  // C 8: the rest of the line, comment sign and all
    "\torg\t20h\n"
    "far:\tnop\n"         // C 20
    "\tld\tba,#helper\n"  // C 21
    "\tend\n"
    "\tthis line is not read\n";

// Joins the chunks as hex offset and bytes, so that one string comparison covers both the contents
// and the gaps.
std::string chunks_text(const Section& section) {
  std::string text;
  for (const Chunk& chunk : section.chunks) {
    char offset[16];
    std::snprintf(offset, sizeof offset, "%X:", chunk.offset);
    text += std::string(text.empty() ? "" : " / ") + offset + " " + hex_text(chunk.bytes);
  }
  return text;
}

TEST(Asm88Object, SectionsKeepReservedRoomAsGaps) {
  const Assembly assembly = assemble(kSource);
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  ASSERT_TRUE(assembly.object) << assembly.object_error;
  const ObjectFile& object = *assembly.object;
  EXPECT_EQ(object.source_name, "prog.ms");
  EXPECT_EQ(object.code.size, 0x24u);
  // The gaps are the reserved bytes 1 to 3 and the stretch from 0Dh, where the $jis text ends, to
  // the org at 20h. The dw words and that text touch, so they form one chunk.
  EXPECT_EQ(chunks_text(object.code), "0: FF / 4: 01 00 02 00 61 62 3B 20 63 / 20: FF C4 00 00");
  EXPECT_EQ(object.data.size, 7u);
  // Reserved room counts in the size but has no chunk, so only the 7 after the six bytes of buf
  // appears.
  EXPECT_EQ(chunks_text(object.data), "6: 07");
  ASSERT_EQ(object.relocations.size(), 1u);
  EXPECT_EQ(object.relocations[0].offset, 0x22u);  // after the opcode at 21h
  EXPECT_EQ(object.relocations[0].symbol, "helper");
}

TEST(Asm88Object, SymbolsAreExportedImportedOrLocal) {
  const Assembly assembly = assemble(kSource);
  ASSERT_TRUE(assembly.object) << assembly.run.error;
  using Entry = std::tuple<std::string, SymbolPlace, uint32_t, bool>;
  std::vector<Entry> symbols;
  for (const Symbol& s : assembly.object->symbols) symbols.emplace_back(s.name, s.place, s.value, s.global);
  // Sorting makes the check independent of the table's order; the list below must therefore be in
  // byte order, capitals first.
  std::sort(symbols.begin(), symbols.end());
  // external serves both ways: main and VALUE are defined in the source and so exported, while
  // helper is not and stays undefined.
  EXPECT_EQ(symbols, (std::vector<Entry>{
                         {"LOCALK", SymbolPlace::Absolute, 5, false},
                         {"VALUE", SymbolPlace::Absolute, 0x1234, true},
                         {"buf", SymbolPlace::Data, 0, false},
                         {"far", SymbolPlace::Code, 0x20, false},
                         {"helper", SymbolPlace::Undefined, 0, true},
                         {"main", SymbolPlace::Code, 0, true},
                         {"tail", SymbolPlace::Code, 8, false},
                     }));
}

TEST(Asm88Object, TheReportListsBytesAndCrossReferences) {
  const Assembly assembly = assemble(kSource);
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  for (const char* expected : {
           "     7  C 000004  01 00 02 00                 \tdw\t1, 2\n",
           "     9  D 000000  [6h bytes]                  buf:\tdb\t[2*3]\n",
           "    15  C 000021  C4 00 00 r                  \tld\tba,#helper\n",
           "helper                  imported g                              prog.ms(15)\n",
           "main                    code g    000000    prog.ms(5)          \n",
       }) {
    EXPECT_NE(assembly.report.find(expected), std::string::npos) << expected << "\n" << assembly.report;
  }
}

}  // namespace
}  // namespace kit::asm88_test
