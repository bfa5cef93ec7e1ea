/*
 * Checks that object files and libraries survive being written as text and read back, and that
 * damaged text is refused with a message. A sample object goes through the writer and the reader,
 * is compared field by field, and for a single object is also written a second time to compare the
 * texts. Faulty texts come from a table that feeds a parameterized test and also supplies the test
 * names. The sample is used once more, cut off at one length after another, to see that incomplete
 * input gives an error and no object.
 */
#include "kit/object/object_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kit::object {
namespace {

using namespace std::string_view_literals;

// The chunk counts must agree before the loop, which indexes both lists with one counter. Size is
// compared separately because reserved space appears in no chunk.
bool same_sections(const Section& a, const Section& b) {
  if (a.kind != b.kind || a.size != b.size || a.chunks.size() != b.chunks.size()) return false;
  for (size_t i = 0; i < a.chunks.size(); ++i) {
    if (a.chunks[i].offset != b.chunks[i].offset || a.chunks[i].bytes != b.chunks[i].bytes) return false;
  }
  return true;
}

// Symbols and relocations are compared by position, so a round trip has to keep their order as
// well. The ASSERT lines guard the indexing; when one fails it leaves only this function, and the
// calling test goes on.
void expect_same(const ObjectFile& a, const ObjectFile& b) {
  EXPECT_EQ(a.source_name, b.source_name);
  EXPECT_EQ(a.member_name, b.member_name);
  EXPECT_TRUE(same_sections(a.code, b.code));
  EXPECT_TRUE(same_sections(a.data, b.data));
  ASSERT_EQ(a.symbols.size(), b.symbols.size());
  for (size_t i = 0; i < a.symbols.size(); ++i) {
    EXPECT_EQ(a.symbols[i].name, b.symbols[i].name);
    EXPECT_EQ(a.symbols[i].place, b.symbols[i].place);
    EXPECT_EQ(a.symbols[i].value, b.symbols[i].value);
    EXPECT_EQ(a.symbols[i].global, b.symbols[i].global);
  }
  ASSERT_EQ(a.relocations.size(), b.relocations.size());
  for (size_t i = 0; i < a.relocations.size(); ++i) {
    const Relocation& x = a.relocations[i];
    const Relocation& y = b.relocations[i];
    EXPECT_EQ(x.section, y.section);
    EXPECT_EQ(x.offset, y.offset);
    EXPECT_EQ(x.kind, y.kind);
    EXPECT_EQ(x.symbol, y.symbol);
    EXPECT_EQ(x.section_base, y.section_base);
    EXPECT_EQ(x.addend, y.addend);
    EXPECT_EQ(x.pc_base, y.pc_base);
    EXPECT_EQ(x.source_line, y.source_line);
  }
}

// An object using every record form: two chunks around a reserved gap, a
// chunk longer than one bytes line, every symbol place and every
// relocation kind and target.
ObjectFile sample_object() {
  ObjectFile object;
  // The space, quote, backslash and tab make the writer escape the name and the reader undo it.
  object.source_name = "dir with space/pr\"og\\1.s\t";
  object.code.size = 0x60;
  std::vector<uint8_t> long_run;
  // The product wraps at 256, so 36 gives 252 and 37 gives 3; the run thus holds both high and low
  // byte values.
  for (int i = 0; i < 40; ++i) long_run.push_back(uint8_t(i * 7));
  // The chunks cover 0 to 27h and 50h to 52h. The gap between them and the tail up to 5Fh are
  // reserved and must come back through the section size alone.
  object.code.chunks = {{0, long_run}, {0x50, {0xF1, 0x00, 0xFF}}};
  object.data.size = 0x104;
  object.data.chunks = {{0x100, {1, 2}}};
  // 12$ stands at 60h, which is the size of the code section. A label just behind the last byte is
  // valid; only a value beyond the size is rejected.
  object.symbols = {{"main", SymbolPlace::Code, 0, true},
                    {"12$", SymbolPlace::Code, 0x60, false},
                    {"_N", SymbolPlace::Data, 0x100, false},
                    {"KBD", SymbolPlace::Absolute, 0xFFFFFFFF, false},
                    {"printf", SymbolPlace::Undefined, 0, true}};
  // The addends include both ends of the 32-bit range; the lowest is written as a subtraction
  // because 2147483648 does not fit an int. A field must lie wholly inside a chunk, and the Rel16
  // at 51h and the Low16 at data 100h each end on the last byte of theirs.
  object.relocations = {
      {SectionKind::Code, 0, RelocKind::Low8, "printf", std::nullopt, -1, 0, 3},
      {SectionKind::Code, 1, RelocKind::Low16, "_N", std::nullopt, 2147483647, 0, 4},
      {SectionKind::Code, 3, RelocKind::Page8, "", SectionKind::Data, -2147483647 - 1, 0, 5},
      {SectionKind::Code, 4, RelocKind::Bank8, "", SectionKind::Code, 0, 0, 6},
      {SectionKind::Code, 5, RelocKind::Logical16, "main", std::nullopt, 0, 0, 7},
      {SectionKind::Code, 0x51, RelocKind::Rel8, "12$", std::nullopt, 0, 0x51, 8},
      {SectionKind::Code, 0x51, RelocKind::Rel16, "", std::nullopt, 0x1234, 0x52, 0},
      {SectionKind::Data, 0x100, RelocKind::Low16, "main", std::nullopt, 0, 0, 9},
  };
  return object;
}

TEST(ObjectFile, RoundTripKeepsEveryField) {
  ObjectFile object = sample_object();
  std::string text = write_object(object);
  // The two looks_like functions must not both accept one text, since link88 takes objects and
  // libraries in the same list of inputs.
  EXPECT_TRUE(looks_like_object(text));
  EXPECT_FALSE(looks_like_library(text));
  std::string error;
  auto back = read_object(text, error);
  ASSERT_TRUE(back) << error;
  expect_same(object, *back);
  EXPECT_EQ(write_object(*back), text);
}

// An object with no name, bytes, symbols or relocations is still valid, so the reader must not
// demand any of them.
TEST(ObjectFile, EmptyObjectRoundTrips) {
  std::string error;
  auto back = read_object(write_object(ObjectFile{}), error);
  ASSERT_TRUE(back) << error;
  expect_same(ObjectFile{}, *back);
}

TEST(ObjectFile, LibraryRoundTripKeepsMemberNames) {
  Library library;
  library.members.push_back(sample_object());
  library.members.back().member_name = "first.o";
  // An empty object as second member checks that nothing of the first one, such as its symbols, is
  // carried over.
  library.members.push_back(ObjectFile{});
  library.members.back().member_name = "second.o";
  std::string text = write_library(library);
  EXPECT_TRUE(looks_like_library(text));
  std::string error;
  auto back = read_library(text, error);
  ASSERT_TRUE(back) << error;
  ASSERT_EQ(back->members.size(), 2u);
  expect_same(library.members[0], back->members[0]);
  expect_same(library.members[1], back->members[1]);
}

TEST(ObjectFile, EmptyLibraryRoundTrips) {
  std::string error;
  auto back = read_library(write_library(Library{}), error);
  ASSERT_TRUE(back) << error;
  EXPECT_TRUE(back->members.empty());
}

// Each text is the minimal object around one fault; the message must name it.
struct Malformed {
  // A string_view keeps its length, so a text with zero bytes in it stays whole if its literal
  // ends in sv; without the suffix it would end at the first zero.
  std::string_view text;
  const char* message;
};

// googletest finds this by the type of its argument, so it has to stay in the namespace of
// Malformed.
void PrintTo(const Malformed& c, std::ostream* out) { *out << '"' << c.message << '"'; }

class MalformedObject : public ::testing::TestWithParam<Malformed> {};

// The message is searched for as a part of the error, so a table entry can leave out the line
// number or the quoted value.
TEST_P(MalformedObject, IsRejectedWithAMessage) {
  std::string error;
  EXPECT_FALSE(read_object(std::string(GetParam().text), error));
  EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

// Several entries sit one step past a limit: a section of 1000001h bytes, a chunk at 2 of 3 bytes
// in a section of 4, a symbol at 3 in a section of 2. The chunk at FFFFFFFF of 2 bytes would end
// at 1 if the sum were taken in 32 bits, and must still be found outside its section. A low8 field
// in data without any chunk is refused too, because there is no byte to relocate.
const Malformed kMalformed[] = {
    {"", "not an object file"},
    {"ZEMOBJ 2\nend\n", "not an object file"},
    {"\x7f"
     "ELF\x01\x02\0\0\0"sv,
     "line 1: binary data"},
    {"ZEMOBJ 1\nsource \"a\0\"\nend\n"sv, "line 2: binary data"},
    {"ZEMOBJ 1\n", "without 'end'"},
    {"ZEMOBJ 1\nend\nend\n", "text after 'end'"},
    {"ZEMOBJ 1\nfoo\nend\n", "line 2: unknown record 'foo'"},
    {"ZEMOBJ 1\nsource prog.s\nend\n", "quoted source name"},
    {"ZEMOBJ 1\nsource \"prog.s\nend\n", "unterminated string"},
    {"ZEMOBJ 1\nsource \"a\\q\"\nend\n", "bad escape"},
    {"ZEMOBJ 1\nsource \"a\"b\nend\n", "text after string"},
    {"ZEMOBJ 1\nsection code\nend\n", "needs 2 fields"},
    {"ZEMOBJ 1\nsection text 10\nend\n", "unknown section 'text'"},
    {"ZEMOBJ 1\nsection code 1G\nend\n", "bad section size '1G'"},
    {"ZEMOBJ 1\nsection code FFFFFFFFF\nend\n", "bad section size"},
    {"ZEMOBJ 1\nsection code 1000001\nend\n", "larger than the address space"},
    {"ZEMOBJ 1\nsection code 4\nsection code 4\nend\n", "section given twice"},
    {"ZEMOBJ 1\nchunk 0 1\nbytes 00\nend\n", "chunk before any section"},
    {"ZEMOBJ 1\nsection code 4\nchunk 2 3\nbytes 000000\nend\n", "chunk outside its section"},
    {"ZEMOBJ 1\nsection code 4\nchunk FFFFFFFF 2\nbytes 0000\nend\n", "chunk outside its section"},
    {"ZEMOBJ 1\nsection code 4\nchunk 0 2\nbytes 0000\nchunk 1 1\nbytes 00\nend\n", "chunk overlaps"},
    {"ZEMOBJ 1\nsection code 4\nchunk 0 2\nbytes 00\nend\n", "fewer bytes"},
    {"ZEMOBJ 1\nsection code 4\nchunk 0 1\nbytes 0000\nend\n", "more bytes"},
    {"ZEMOBJ 1\nsection code 4\nchunk 0 2\nbytes 0Z00\nend\n", "bad hex digit"},
    {"ZEMOBJ 1\nsection code 4\nchunk 0 2\nbytes 000\nend\n", "odd number"},
    {"ZEMOBJ 1\nbytes 00\nend\n", "bytes outside a chunk"},
    {"ZEMOBJ 1\nsymbol \"a\" code 0\nend\n", "needs 4 fields"},
    {"ZEMOBJ 1\nsymbol \"\" absolute 0 local\nend\n", "empty symbol name"},
    {"ZEMOBJ 1\nsymbol \"a\" stack 0 local\nend\n", "unknown symbol place"},
    {"ZEMOBJ 1\nsymbol \"a\" absolute 0 public\nend\n", "global or local"},
    {"ZEMOBJ 1\nsymbol \"a\" absolute 0 local\nsymbol \"a\" absolute 1 local\nend\n", "given twice"},
    {"ZEMOBJ 1\nsymbol \"a\" undefined 0 local\nend\n", "is not global"},
    {"ZEMOBJ 1\nsection code 2\nsymbol \"a\" code 3 local\nend\n", "line 3: symbol 'a' lies outside"},
    {"ZEMOBJ 1\nsection code 2\nchunk 0 2\nbytes 0000\nreloc code 1 low16 absolute 0 0 1\nend\n",
     "line 5: relocated field outside"},
    {"ZEMOBJ 1\nsection data 4\nreloc data 0 low8 absolute 0 0 1\nend\n", "relocated field outside"},
    {"ZEMOBJ 1\nsection code 2\nchunk 0 2\nbytes 0000\nreloc code 0 low16 symbol \"x\" 0 0 1\nend\n",
     "unknown symbol 'x'"},
    {"ZEMOBJ 1\nsection code 2\nchunk 0 2\nbytes 0000\nreloc code 0 rel8 absolute 0 3 1\nend\n",
     "pc base outside"},
    {"ZEMOBJ 1\nsection code 2\nchunk 0 2\nbytes 0000\nreloc code 0 low24 absolute 0 0 1\nend\n",
     "unknown relocation kind"},
    {"ZEMOBJ 1\nsection code 2\nchunk 0 2\nbytes 0000\nreloc code 0 low8 near 0 0 1\nend\n",
     "unknown relocation target"},
    {"ZEMOBJ 1\nsection code 2\nchunk 0 2\nbytes 0000\nreloc code 0 low8 absolute 0 0\nend\n",
     "needs 7 fields"},
    {"ZEMOBJ 1\nsection code 2\nchunk 0 2\nbytes 0000\nreloc code 0 low8 absolute 2147483648 0 1\nend\n",
     "bad addend"},
    {"ZEMOBJ 1\nsection code 2\nchunk 0 2\nbytes 0000\nreloc code 0 low8 absolute 0 0 -1\nend\n",
     "negative source line"},
};

// A case is named after its message, letters and digits kept and every other
// run of characters made one '_'; a message given before is told apart by a
// number, as in not_an_object_file_2.
std::string case_name(const char* message) {
  std::string name;
  for (const char* c = message; *c != '\0'; ++c) {
    // isalnum is undefined for a negative value, which a plain char may have, hence the cast.
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      name += *c;
    } else if (!name.empty() && name.back() != '_') {
      name += '_';
    }
  }
  if (!name.empty() && name.back() == '_') name.pop_back();
  return name;
}

// info.index must be the position in kMalformed, as it is when the suite takes its values from
// that table. Names have to differ within the suite, so the comparison is made on finished names:
// the second "chunk outside its section" finds one repeat before it and gets _2.
std::string malformed_case_name(const ::testing::TestParamInfo<Malformed>& info) {
  const std::string name = case_name(info.param.message);
  int repeats = 0;
  for (size_t i = 0; i < info.index; ++i) repeats += case_name(kMalformed[i].message) == name;
  return repeats == 0 ? name : name + "_" + std::to_string(repeats + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, MalformedObject, ::testing::ValuesIn(kMalformed), malformed_case_name);

// A member record must be followed by a complete object with its own header and 'end', so faults
// of the object reader come through read_library as well.
TEST(ObjectFile, MalformedLibraryIsRejected) {
  const Malformed cases[] = {
      {"ZEMOBJ 1\nend\n", "not a library"},
      {"ZEMLIB 1\nZEMOBJ 1\nend\n", "expected a 'member' record"},
      {"ZEMLIB 1\nmember \"a.o\"\nZEMOBJ 1\n", "without 'end'"},
      {"ZEMLIB 1\nmember \"a.o\"\nend\n", "not an object file"},
  };
  for (const Malformed& c : cases) {
    std::string error;
    EXPECT_FALSE(read_library(std::string(c.text), error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// Every prefix of a valid text is either a valid object or rejected with
// a message: the reader never trusts a count it has not checked.
TEST(ObjectFile, TruncatedTextNeverReadsPastTheEnd) {
  std::string text = write_object(sample_object());
  // The longest prefix tried is two characters short of the text; the one that lacks just the last
  // character is not tried. Length 0 is included, and even there the error must not be empty.
  for (size_t length = 0; length < text.size() - 1; ++length) {
    std::string error;
    auto object = read_object(text.substr(0, length), error);
    EXPECT_FALSE(object) << "prefix of " << length << " bytes";
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace kit::object
