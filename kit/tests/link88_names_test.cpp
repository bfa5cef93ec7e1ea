// link88 finding things by name: the debug table of source files, which
// the placed objects share by name, and the symbols that relocations name
// within their object.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/link88/linker.h"
#include "kit/object/absolute_file.h"
#include "kit/object/debug_file.h"
#include "kit/object/object_file.h"

namespace kit {
namespace {

using namespace kit::object;

constexpr uint32_t kCodeBase = 0x101000;
constexpr uint32_t kDataBase = 0x104000;

// A line record of one byte: of code or data, naming files[file] at `line`.
struct LineShape {
  SectionKind section;
  int file;
  int line;
};

// An object whose bytes are those its line records cover, in order.
ObjectFile object_with_lines(const std::vector<std::string>& files, const std::vector<LineShape>& lines) {
  ObjectFile object;
  object.source_name = files.empty() ? "" : files[0];
  object.files = files;
  for (const LineShape& shape : lines) {
    Section& section = shape.section == SectionKind::Code ? object.code : object.data;
    object.lines.push_back({shape.section, section.size, 1, shape.file, shape.line});
    ++section.size;
  }
  for (Section* section : {&object.code, &object.data}) {
    if (section->size > 0) section->chunks.push_back({0, std::vector<uint8_t>(section->size, 0xF8)});
  }
  return object;
}

// Each code line record as (file name, line), in address order.
std::vector<std::pair<std::string, int>> named_lines(const DebugInfo& info) {
  std::vector<std::pair<std::string, int>> named;
  for (const DebugLine& line : info.lines) {
    EXPECT_LT(static_cast<size_t>(line.file), info.files.size());
    if (static_cast<size_t>(line.file) < info.files.size()) {
      named.emplace_back(info.files[static_cast<size_t>(line.file)], line.line);
    }
  }
  return named;
}

link88::Linker placing_linker() {
  link88::Linker linker;
  linker.set_location(SectionKind::Code, kCodeBase);
  linker.set_location(SectionKind::Data, kDataBase);
  return linker;
}

// A file joins the table when a code line record first names it, under the
// index of that first time; objects naming it again, under any index of
// their own, share that entry.  Files named only by data records or by no
// record stay out.
TEST(Link88DebugFiles, ObjectsNamingOneFileShareItsEntry) {
  link88::Linker linker = placing_linker();
  linker.add_object(
      object_with_lines({"a.s", "defs.inc"}, {{SectionKind::Code, 1, 4}, {SectionKind::Code, 0, 9}}), "a.o");
  linker.add_object(
      object_with_lines({"b.s", "defs.inc", "a.s"},
                        {{SectionKind::Code, 1, 5}, {SectionKind::Data, 0, 7}, {SectionKind::Code, 2, 2}}),
      "b.o");
  linker.add_object(object_with_lines({"unused.s", "c.s"}, {{SectionKind::Code, 1, 1}}), "c.o");
  ASSERT_TRUE(linker.link()) << testing::PrintToString(linker.errors());
  const DebugInfo info = linker.debug_info();
  EXPECT_EQ(info.files, (std::vector<std::string>{"defs.inc", "a.s", "c.s"}));
  const std::vector<std::pair<std::string, int>> expected = {
      {"defs.inc", 4}, {"a.s", 9}, {"defs.inc", 5}, {"a.s", 2}, {"c.s", 1}};
  EXPECT_EQ(named_lines(info), expected);
}

// Thousands of members pulled from a library, each with a file of its own
// and one they all share: the table holds each once, in placing order, and
// every record still names its own member's file.
TEST(Link88DebugFiles, AChainOfManyMembersKeepsEachMembersFile) {
  constexpr int kMembers = 3000;
  link88::Linker linker = placing_linker();
  ObjectFile program = object_with_lines({"prog.s"}, {{SectionKind::Code, 0, 1}, {SectionKind::Code, 0, 2}});
  program.symbols = {{"__zemMain", SymbolPlace::Code, 0, true}, {"f0", SymbolPlace::Undefined, 0, true}};
  program.relocations.push_back({SectionKind::Code, 0, RelocKind::Low16, "f0", std::nullopt, 0, 0, 1});
  linker.add_object(std::move(program), "prog.o");
  Library library;
  for (int i = kMembers - 1; i >= 0; --i) {
    const std::string name = "f" + std::to_string(i);
    ObjectFile member =
        object_with_lines({name + ".s", "chain.inc"}, {{SectionKind::Code, 1, 1}, {SectionKind::Code, 0, 2}});
    member.member_name = name + ".o";
    member.symbols.push_back({name, SymbolPlace::Code, 0, true});
    if (i + 1 < kMembers) {
      const std::string next = "f" + std::to_string(i + 1);
      member.symbols.push_back({next, SymbolPlace::Undefined, 0, true});
      member.relocations.push_back({SectionKind::Code, 0, RelocKind::Low16, next, std::nullopt, 0, 0, 1});
    }
    library.members.push_back(std::move(member));
  }
  linker.add_library(std::move(library), "chain.lib");
  ASSERT_TRUE(linker.link()) << testing::PrintToString(linker.errors());
  const DebugInfo info = linker.debug_info();
  std::vector<std::string> files = {"prog.s", "chain.inc"};
  std::vector<std::pair<std::string, int>> expected = {{"prog.s", 1}, {"prog.s", 2}};
  for (int i = 0; i < kMembers; ++i) {
    const std::string source = "f" + std::to_string(i) + ".s";
    files.push_back(source);
    expected.emplace_back("chain.inc", 1);
    expected.emplace_back(source, 2);
  }
  EXPECT_EQ(info.files, files);
  EXPECT_EQ(named_lines(info), expected);
}

// A relocation finds the symbol of its own name, among names that are
// prefixes of one another and stored in no order, whether the symbol is
// placed, absolute or imported.
TEST(Link88SymbolNames, RelocationsFindTheSymbolOfTheirName) {
  struct Field {
    const char* symbol;
    uint16_t value;  // the low 16 bits of its address
  };
  const Field fields[] = {
      {"zeta", 0x1000},   {"alpha", 0x1001}, {"alp", 0x1002},
      {"alpha2", 0x1003}, {"mid", 0x1234},   {"ext", 0x1015},
  };
  ObjectFile object;
  object.symbols = {{"zeta", SymbolPlace::Code, 0, false},         {"alpha", SymbolPlace::Code, 1, false},
                    {"alp", SymbolPlace::Code, 2, false},          {"alpha2", SymbolPlace::Code, 3, true},
                    {"mid", SymbolPlace::Absolute, 0x1234, false}, {"ext", SymbolPlace::Undefined, 0, true}};
  Chunk code{0, std::vector<uint8_t>(4, 0xF8)};
  for (const Field& field : fields) {
    object.relocations.push_back({SectionKind::Code, uint32_t(code.bytes.size()), RelocKind::Low16,
                                  field.symbol, std::nullopt, 0, 0, 1});
    code.bytes.insert(code.bytes.end(), {0, 0});
  }
  object.code = {SectionKind::Code, uint32_t(code.bytes.size()), {code}};
  ObjectFile other;
  other.symbols = {{"alpha", SymbolPlace::Code, 0, false}, {"ext", SymbolPlace::Code, 5, true}};
  other.code = {SectionKind::Code, 8, {{0, std::vector<uint8_t>(8, 0xF8)}}};

  link88::Linker linker = placing_linker();
  linker.add_object(std::move(object), "names.o");
  linker.add_object(std::move(other), "other.o");
  std::optional<AbsoluteImage> image = linker.link();
  ASSERT_TRUE(image) << testing::PrintToString(linker.errors());
  ASSERT_EQ(image->chunks.size(), 1u);
  const std::vector<uint8_t>& bytes = image->chunks[0].bytes;
  for (size_t i = 0; i < std::size(fields); ++i) {
    SCOPED_TRACE(fields[i].symbol);
    const size_t at = 4 + 2 * i;
    ASSERT_LT(at + 1, bytes.size());
    EXPECT_EQ(bytes[at] | bytes[at + 1] << 8, fields[i].value);
  }
}

}  // namespace
}  // namespace kit
