// link88 run as the compiler runs it: a command file on standard input,
// objects and libraries written by the tests, the absolute file read back.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "kit/object/absolute_file.h"
#include "kit/object/object_file.h"
#include "object_test_support.h"

namespace kit {
namespace {

using namespace kit::object;

// Small objects put together one piece at a time.
class Builder {
 public:
  // This name and a relocation's line make up the start of a message, as in a.s(7). The name of
  // the file the object is stored in is separate and shows up as (in a.o).
  explicit Builder(std::string source) { object_.source_name = std::move(source); }

  // Each piece starts at the section's present size, so the chunk has to be pushed before the size
  // grows. Two calls in a row give two chunks that touch, not one merged chunk.
  Builder& code(std::vector<uint8_t> bytes) {
    object_.code.chunks.push_back({object_.code.size, bytes});
    object_.code.size += uint32_t(bytes.size());
    return *this;
  }
  // Only the size grows and no chunk is made, so the space has addresses but no bytes.
  // reserve_code(0x1E) followed by code({0, 0}) puts that chunk at offset 1Eh.
  Builder& reserve_code(uint32_t size) {
    object_.code.size += size;
    return *this;
  }
  // Works like code(), on the data section: reserve_data(0x10), data({0x55, 0x66}),
  // reserve_data(0x0E) gives 20h bytes with a single chunk at 10h.
  Builder& data(std::vector<uint8_t> bytes) {
    object_.data.chunks.push_back({object_.data.size, bytes});
    object_.data.size += uint32_t(bytes.size());
    return *this;
  }
  Builder& reserve_data(uint32_t size) {
    object_.data.size += size;
    return *this;
  }
  // For Code and Data the value is an offset into this object's own section, for Absolute it is
  // the address itself. A name that a relocation uses must be entered here or by import(), since
  // read_object rejects an unknown symbol.
  Builder& define(const std::string& name, SymbolPlace place, uint32_t value, bool global = true) {
    object_.symbols.push_back({name, place, value, global});
    return *this;
  }
  // An undefined symbol has to be global or read_object refuses it; the default argument of
  // define() sees to that.
  Builder& import(const std::string& name) { return define(name, SymbolPlace::Undefined, 0); }
  // A field in the code section.
  Builder& reloc(uint32_t offset, RelocKind kind, const std::string& symbol, int32_t addend = 0,
                 uint32_t pc_base = 0, int line = 0) {
    // offset and pc_base both count from the start of the code section, and a relative field holds
    // the target less the address of pc_base. With an empty symbol and no section base the addend
    // is the whole target address, as in reloc(0x1E, RelocKind::Rel8, "", 0x7FF0, 0x1F). The line
    // is the one link88 names in a message about this field.
    object_.relocations.push_back(
        {SectionKind::Code, offset, kind, symbol, std::nullopt, addend, pc_base, line});
    return *this;
  }
  // The base is the start of this object's own section, not of all the linked data: prog.o's data
  // begins at 104020h, so Data with an addend of 2 means 104022h.
  Builder& reloc_to_base(uint32_t offset, RelocKind kind, SectionKind base, int32_t addend) {
    object_.relocations.push_back({SectionKind::Code, offset, kind, "", base, addend, 0, 0});
    return *this;
  }
  std::string text() const { return write_object(object_); }
  // The name goes into a copy, so the builder's own object stays unnamed. write_library takes
  // objects, where a file of its own needs text().
  ObjectFile member(const std::string& name) const {
    ObjectFile member = object_;
    member.member_name = name;
    return member;
  }

 private:
  ObjectFile object_;
};

// The bytes at each address of the image, for comparing contents.
std::map<uint32_t, uint8_t> memory_of(const AbsoluteImage& image) {
  // An address without a byte gets no entry, which keeps reserved space apart from a stored zero.
  // If two chunks held the same address, the later one would win.
  std::map<uint32_t, uint8_t> memory;
  for (const PlacedChunk& chunk : image.chunks) {
    for (size_t i = 0; i < chunk.bytes.size(); ++i) memory[chunk.address + uint32_t(i)] = chunk.bytes[i];
  }
  return memory;
}

std::vector<uint8_t> bytes_at(const std::map<uint32_t, uint8_t>& memory, uint32_t address, size_t count) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < count; ++i) {
    auto found = memory.find(address + uint32_t(i));
    // 0xEE stands for an address that no chunk covers. None of the byte lists compared against
    // here contains it, so a hole shows up as a mismatch and not as a zero that happens to fit.
    bytes.push_back(found == memory.end() ? 0xEE : found->second);
  }
  return bytes;
}

// The first symbol of that name is taken, whether global or local. An empty result means the name
// is absent, which differs from a symbol at address 0.
std::optional<uint32_t> symbol_address(const AbsoluteImage& image, const std::string& name) {
  for (const PlacedSymbol& symbol : image.symbols) {
    if (symbol.name == name) return symbol.address;
  }
  return std::nullopt;
}

// The tests write their inputs into folder_, then link() runs the tool there, then image() reads
// back what it wrote. The order matters, because all three steps meet only in that folder.
class Link88 : public ::testing::Test {
 protected:
  // link88 gets an empty argument string, so the inputs, the places and even the output name have
  // to come from this text.
  test::ToolRun link(const std::string& commands) {
    folder_.write("prog.lcm", commands);
    return folder_.run("link88", "", "prog.lcm");
  }
  std::optional<AbsoluteImage> image(const std::string& name = "prog.a") {
    std::string error;
    auto image = read_absolute(folder_.read(name), error);
    // ASSERT_TRUE cannot be used in a function that returns a value, so a bad file is only
    // recorded as a failure here and the empty optional goes back. Callers must test the result
    // before they dereference it.
    EXPECT_TRUE(image) << error;
    return image;
  }
  test::ScratchFolder folder_;
};

// The compiler's seven lines: the slot entry, the start-up object, the
// program, the run-time library.  Every relocation kind crosses objects,
// and of the library only the member the program needs is pulled, and the
// member that one needs in turn.
TEST_F(Link88, PlacesResolvesAndPullsWhatIsNeeded) {
  // This object comes first but needs an address from prog.o, so its fields can be filled in only
  // after the later objects are placed. With __zemMain at 101002h, Low16 stores 02 10, low byte
  // first, and Page8 stores bits 16 to 23, which are 10.
  folder_.write("zem.o", Builder("zem.s")
                             .code({0, 0, 0, 0})
                             .import("__zemMain")
                             .reloc(0, RelocKind::Low16, "__zemMain")
                             .reloc(2, RelocKind::Page8, "__zemMain")
                             .text());
  // These 2 bytes of code and 20h bytes of data push prog.o to 101002h and 104020h. An address
  // counted from the start of the linked section instead of from the right object therefore gives
  // different bytes.
  folder_.write("zemux.o", Builder("zemux.s")
                               .code({0x11, 0x22})
                               .reserve_data(0x10)
                               .data({0x55, 0x66})
                               .reserve_data(0x0E)
                               .define("table", SymbolPlace::Data, 0x10)
                               .define("KBD", SymbolPlace::Absolute, 0x1234)
                               .text());
  // With table at 104010h, table + 1 stores 11, Low16 stores 10 40 and Page8 stores 10. helper at
  // 101012h is in bank 101012h / 8000h = 20h, and its logical address is 8000h + 1012h = 9012h.
  // Rel8 counts from 101009h and gives 9; Rel16 counts from 10100Bh and gives 7. Data plus 2 is
  // 104022h, stored as 22 40.
  folder_.write("prog.o", Builder("prog.s")
                              .code({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xAA, 0xBB})
                              .reserve_data(4)
                              .define("__zemMain", SymbolPlace::Code, 0)
                              .import("table")
                              .import("helper")
                              .import("KBD")
                              .reloc(0, RelocKind::Low8, "table", 1)
                              .reloc(1, RelocKind::Low16, "table")
                              .reloc(3, RelocKind::Page8, "table")
                              .reloc(4, RelocKind::Bank8, "helper")
                              .reloc(5, RelocKind::Logical16, "helper")
                              .reloc(7, RelocKind::Rel8, "helper", 0, 7)
                              .reloc(8, RelocKind::Rel16, "helper", 0, 9)
                              .reloc_to_base(0xA, RelocKind::Low16, SectionKind::Data, 2)
                              .reloc(0xC, RelocKind::Low16, "KBD")
                              .text());
  folder_.write("deep.o", Builder("deep.s").code({0xF8}).define("deep", SymbolPlace::Code, 0).text());
  // Were this member pulled, its import of nowhere would stay unresolved and the link would fail,
  // so a status of 0 already shows that it was left out.
  folder_.write("unused.o", Builder("unused.s")
                                .code({0xF8})
                                .define("unused", SymbolPlace::Code, 0)
                                .import("nowhere")
                                .reloc(0, RelocKind::Low8, "nowhere")
                                .text());
  // helper refers both ways. Rel8 from 101013h forward to deep at 101016h is 3, and Rel16 from
  // 101015h back to __zemMain at 101002h is -13h, stored as ED FF.
  folder_.write("helper.o", Builder("helper.s")
                                .code({0xF2, 0, 0, 0})
                                .define("helper", SymbolPlace::Code, 0)
                                .import("deep")
                                .import("__zemMain")
                                .reloc(1, RelocKind::Rel8, "deep", 0, 1)
                                .reloc(2, RelocKind::Rel16, "__zemMain", 0, 3)
                                .text());
  // The member needed second comes first, so the search must go round again.
  ASSERT_EQ(folder_.run("lib88", "-o zem.lib deep.o unused.o helper.o").status, 0);

  // A location holds for the objects after it, each placed right behind the one before, until a
  // new one replaces it. zem.o comes before any +data, which works only because it has no data.
  test::ToolRun run = link(
      "-cd -o prog.a\n+code -p0x100210\nzem.o\n+code -p0x101000 +data "
      "-p0x104000\nzemux.o\nprog.o\nzem.lib\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors, "");
  auto linked = image();
  ASSERT_TRUE(linked);
  auto memory = memory_of(*linked);

  // zemux code 101000-101001, prog 101002-101011, then the pulled helper
  // 101012-101015 and deep 101016; data: zemux 104000-10401F, prog 104020.
  EXPECT_EQ(bytes_at(memory, 0x100210, 4), (std::vector<uint8_t>{0x02, 0x10, 0x10, 0x00}));
  EXPECT_EQ(bytes_at(memory, 0x101002, 16),
            (std::vector<uint8_t>{0x11, 0x10, 0x40, 0x10, 0x20, 0x12, 0x90, 0x09, 0x07, 0x00, 0x22, 0x40,
                                  0x34, 0x12, 0xAA, 0xBB}));
  EXPECT_EQ(bytes_at(memory, 0x101012, 5), (std::vector<uint8_t>{0xF2, 0x03, 0xED, 0xFF, 0xF8}));
  EXPECT_EQ(bytes_at(memory, 0x104010, 2), (std::vector<uint8_t>{0x55, 0x66}));

  // Contiguous code is one chunk; reserved data has none.
  ASSERT_EQ(linked->chunks.size(), 3u);
  EXPECT_EQ(linked->chunks[1].address, 0x101000u);
  EXPECT_EQ(linked->chunks[1].bytes.size(), 0x17u);
  // The entry is the address of __zemMain in prog.o, not the start of the first object in the
  // command file.
  EXPECT_EQ(linked->entry, 0x101002u);
  EXPECT_EQ(symbol_address(*linked, "helper"), 0x101012u);
  EXPECT_EQ(symbol_address(*linked, "table"), 0x104010u);
  EXPECT_EQ(symbol_address(*linked, "unused"), std::nullopt);
  for (const PlacedArea& area : linked->areas) EXPECT_NE(area.object, "zem.lib(unused.o)");
}

// The command file may come in any order and shape: blank lines, CR LF,
// a separate -p word, an address in h form.
TEST_F(Link88, AcceptsCommandLinesInOtherShapes) {
  folder_.write("a.o",
                Builder("a.s").code({1}).reserve_data(2).define("__zemMain", SymbolPlace::Code, 0).text());
  // Data is placed ahead of code here, and -o follows the object and has extra blanks round its
  // name. The areas are still expected with code first.
  test::ToolRun run = link("\r\n+data -p 105000h +code -p 0x102000\r\na.o\r\n\r\n-o  out.a \r\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  auto linked = image("out.a");
  ASSERT_TRUE(linked);
  ASSERT_EQ(linked->areas.size(), 2u);
  EXPECT_EQ(linked->areas[0].address, 0x102000u);
  EXPECT_EQ(linked->areas[1].address, 0x105000u);
}

// Code may run from bank 0 into bank 1 at 8000h, which the window maps
// straight on; relative distances count on logical addresses.
TEST_F(Link88, CodeMayRunFromBankZeroIntoBankOne) {
  // The section takes 20h bytes from 7FF0h to 800Fh, so the field at offset 1Eh is the byte at
  // 800Eh, past the boundary. The distance is 7FF0h - 800Fh = -1Fh, stored as E1.
  folder_.write(
      "a.o",
      Builder("a.s").reserve_code(0x1E).code({0, 0}).reloc(0x1E, RelocKind::Rel8, "", 0x7FF0, 0x1F).text());
  test::ToolRun run = link("+code -p0x7FF0\na.o\n");
  ASSERT_EQ(run.status, 0) << run.errors;
  // With no -o line in the command file, the output is named xeq.a.
  auto linked = image("xeq.a");
  ASSERT_TRUE(linked);
  // From 800Fh back to 7FF0h.
  EXPECT_EQ(bytes_at(memory_of(*linked), 0x800E, 1), (std::vector<uint8_t>{0xE1}));
}

// The edges of the relative ranges, forward and backward.  The field counts
// from its pc_base, here the object's first byte.
struct RangeCase {
  const char* name;
  uint32_t code_at;
  RelocKind kind;
  uint32_t target;             // absolute
  std::vector<uint8_t> field;  // empty: out of range
};

// A case prints as its name in failure messages.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.name; }

class Link88Range : public Link88, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(Link88Range, ChecksTheRelativeRange) {
  const RangeCase& c = GetParam();
  const uint32_t width = c.kind == RelocKind::Rel8 ? 1 : 2;
  folder_.write("a.o", Builder("a.s")
                           .code(std::vector<uint8_t>(width, 0))
                           .reloc(0, c.kind, "", int32_t(c.target), 0, 12)
                           .text());
  char commands[64];
  // With the longest address used, six hex digits, the text has 28 characters and fits. snprintf
  // would cut a longer one short, and link88 would then read a damaged command.
  std::snprintf(commands, sizeof commands, "-o a.a\n+code -p0x%X\na.o\n", unsigned(c.code_at));
  test::ToolRun run = link(commands);
  // A distance that does not fit must stop the link, not be cut to the field's width, so this
  // branch looks for the message and for the absence of a file instead of for bytes.
  if (c.field.empty()) {
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.errors.find("a.s(12): relative branch to "), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("out of range"), std::string::npos) << run.errors;
    EXPECT_FALSE(folder_.exists("a.a"));
    return;
  }
  ASSERT_EQ(run.status, 0) << run.errors;
  auto linked = image("a.a");
  ASSERT_TRUE(linked);
  EXPECT_EQ(bytes_at(memory_of(*linked), c.code_at, width), c.field);
}

// Rel8 reaches from -128 to +127 and Rel16 from -32768 to +32767, with one case on each edge and
// one just past it. The last two cases show that the distance uses logical addresses: code at
// 109000h counts as 9000h, and 0FFFh - 9000h = -8001h is one too far, while from 101000h, also
// logical 9000h, 7000h is -2000h away and is stored as 00 E0.
INSTANTIATE_TEST_SUITE_P(
    Edges, Link88Range,
    ::testing::Values(RangeCase{"Rel8Plus127", 0x101000, RelocKind::Rel8, 0x10107F, {0x7F}},
                      RangeCase{"Rel8Plus128", 0x101000, RelocKind::Rel8, 0x101080, {}},
                      RangeCase{"Rel8Minus128", 0x101000, RelocKind::Rel8, 0x100F80, {0x80}},
                      RangeCase{"Rel8Minus129", 0x101000, RelocKind::Rel8, 0x100F7F, {}},
                      // Bank 0 code reaching bank-1 code through the window.
                      RangeCase{"Rel16Plus32767", 0x0000, RelocKind::Rel16, 0x7FFF, {0xFF, 0x7F}},
                      RangeCase{"Rel16Plus32768", 0x0000, RelocKind::Rel16, 0x8000, {}},
                      RangeCase{"Rel16Minus32768", 0x8000, RelocKind::Rel16, 0x0000, {0x00, 0x80}},
                      RangeCase{"Rel16Minus32769", 0x8001, RelocKind::Rel16, 0x0000, {}},
                      // From logical 9000h in bank 21h down to 0FFFh in bank 0.
                      RangeCase{"Rel16FromBankToCommon", 0x109000, RelocKind::Rel16, 0x0FFF, {}},
                      RangeCase{
                          "Rel16FromBankToCommonNear", 0x101000, RelocKind::Rel16, 0x7000, {0x00, 0xE0}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each fault: the objects, the command file, the message that must appear.
// No case may leave an absolute file behind, not even one from before.
struct FaultCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files;
  std::string commands;
  // The test searches for this anywhere in the error output, so a case may give only the part of
  // the message that matters to it.
  std::string message;
};

// A case prints as its name in failure messages.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class Link88Fault : public Link88, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Link88Fault, IsReportedWithoutOutput) {
  const FaultCase& c = GetParam();
  for (const auto& [name, text] : c.files) folder_.write(name, text);
  folder_.write("bad.a", "left from an earlier run\n");
  test::ToolRun run = link("-o bad.a\n" + c.commands);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.errors.find(c.message), std::string::npos) << run.errors;
  EXPECT_FALSE(folder_.exists("bad.a"));
}

// Both places lie in page 10h and bank 20h, so they raise no fault of their own in the cases that
// use them.
const std::string kPlaces = "+code -p0x101000 +data -p0x104000\n";

// The ranges in the messages include their last byte: 4 bytes of code at 104000h end at 104003h,
// and 8 of data at 104002h end at 104009h, so they overlap. Code of 20h bytes at 107FF0h ends at
// 10800Fh, past the bank boundary at 108000h. At FFFFF0h the same size would end at 100000Fh,
// beyond 24 bits. The literal "\x7f" stands apart from "ELF" because the E would otherwise be read
// as part of the hex escape, and the explicit lengths are needed since a plain literal would stop
// at its first zero byte.
INSTANTIATE_TEST_SUITE_P(
    Faults, Link88Fault,
    ::testing::Values(
        FaultCase{"UndefinedSymbol",
                  {{"a.o", Builder("a.s")
                               .code({0, 0})
                               .import("nowhere")
                               .reloc(0, RelocKind::Low16, "nowhere", 0, 0, 7)
                               .text()}},
                  kPlaces + "a.o\n",
                  "a.s(7): undefined symbol 'nowhere' (in a.o)"},
        FaultCase{"UndefinedSymbolInLibraryMember",
                  {{"a.o", Builder("a.s").code({0}).import("f").reloc(0, RelocKind::Low8, "f").text()},
                   {"l.lib", write_library(Library{{Builder("f.s")
                                                        .code({0})
                                                        .define("f", SymbolPlace::Code, 0)
                                                        .import("g")
                                                        .reloc(0, RelocKind::Low8, "g", 0, 0, 3)
                                                        .member("f.o")}})}},
                  kPlaces + "a.o\nl.lib\n",
                  "f.s(3): undefined symbol 'g' (in l.lib(f.o))"},
        FaultCase{"DoublyDefined",
                  {{"a.o", Builder("a.s").code({0}).define("twice", SymbolPlace::Code, 0).text()},
                   {"b.o", Builder("b.s").code({0}).define("twice", SymbolPlace::Absolute, 5).text()}},
                  kPlaces + "a.o\nb.o\n",
                  "link88: symbol 'twice' defined in a.o and again in b.o"},
        FaultCase{"CodeOverlapsData",
                  {{"a.o", Builder("a.s").code({0, 0, 0, 0}).reserve_data(8).text()}},
                  "+code -p0x104000 +data -p0x104002\na.o\n",
                  "link88: data of a.o (104002h-104009h) overlaps code of a.o (104000h-104003h)"},
        FaultCase{"CodeOverlapsCode",
                  {{"a.o", Builder("a.s").code({0, 0}).text()}, {"b.o", Builder("b.s").code({0}).text()}},
                  "+code -p0x101000\na.o\n+code -p0x101001\nb.o\n",
                  "code of b.o (101001h-101001h) overlaps code of a.o (101000h-101001h)"},
        FaultCase{"CodeCrossesBank",
                  {{"a.o", Builder("a.s").reserve_code(0x20).text()}},
                  "+code -p0x107FF0\na.o\n",
                  "link88: code of a.o (107FF0h-10800Fh) crosses a code bank boundary"},
        FaultCase{"CodeCrossesFromBankOneIntoTwo",
                  {{"a.o", Builder("a.s").reserve_code(0x20).text()}},
                  "+code -p0xFFF0\na.o\n",
                  "link88: code of a.o (00FFF0h-01000Fh) crosses a code bank boundary"},
        FaultCase{
            "DataInAnotherPage",
            {{"a.o",
              Builder("a.s").code({0}).reserve_data(1).define("__zemMain", SymbolPlace::Code, 0).text()}},
            "+code -p0x101000 +data -p0x114000\na.o\n",
            "data of a.o (114000h-114000h) lies in page 11h, not in page 10h of __zemMain"},
        FaultCase{"DataAcrossPages",
                  {{"a.o", Builder("a.s").code({0}).reserve_data(0x20).text()}},
                  "+code -p0x101000 +data -p0x10FFF0\na.o\n",
                  "data of a.o (10FFF0h-11000Fh) crosses a 64 KB page boundary"},
        FaultCase{"RelativeBranchIntoAnotherBank",
                  {{"a.o", Builder("a.s").code({0}).reloc(0, RelocKind::Rel8, "", 0x109010, 0, 4).text()}},
                  kPlaces + "a.o\n",
                  "a.s(4): relative branch to 109010h in bank 21h from bank 20h"},
        FaultCase{"NoDataLocation",
                  {{"a.o", Builder("a.s").code({0}).reserve_data(1).text()}},
                  "+code -p0x101000\na.o\n",
                  "link88: a.o: no location for its data (+data -p...)"},
        FaultCase{"PastTheAddressSpace",
                  {{"a.o", Builder("a.s").reserve_code(0x20).text()}},
                  "+code -p0xFFFFF0\na.o\n",
                  "runs past the 24-bit address space"},
        FaultCase{"BinaryInput",
                  {{"a.o", std::string("\x7f"
                                       "ELF\x02\x01\x01\0\0\0",
                                       10)}},
                  kPlaces + "a.o\n",
                  "link88: a.o: not an object file or library"},
        FaultCase{"MalformedObject",
                  {{"a.o", "ZEMOBJ 1\nsection code 2\n"}},
                  kPlaces + "a.o\n",
                  "link88: a.o: line 2: object file ends without 'end'"},
        FaultCase{"MissingInput", {}, kPlaces + "gone.o\n", "link88: cannot open gone.o"},
        FaultCase{"NoInputs", {}, kPlaces, "link88: no object files given"},
        FaultCase{"UnknownOption", {}, "+code -x5\n", "link88: command line 2: unknown option '-x5'"},
        FaultCase{"BadAddress", {}, "+code -p0x1000000\n", "link88: command line 2: bad address '0x1000000'"},
        FaultCase{"LocationWithoutSection", {}, "-p0x100\n", "needs +code or +data before it"},
        FaultCase{
            "BinaryCommands", {}, std::string("a.o\n\x01\x02\0", 6), "command line 3: not a command line"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kit
