// Debug information: asm88's line records, carried by objects and
// libraries, placed by link88 into the debug file beside the image.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chain_support.h"
#include "kit/object/debug_file.h"
#include "kit/object/object_file.h"

namespace kit {
namespace {

namespace fs = std::filesystem;
using chain_test::kit_tool;
using chain_test::ProgramResult;
using chain_test::read_text;
using chain_test::run_program;
using chain_test::write_text;
using namespace kit::object;

// Both bases repeat the -p addresses in the link commands below; changing one without the other
// breaks every expected address.
constexpr uint32_t kCodeBase = 0x101000;
constexpr uint32_t kDataBase = 0x104000;

// A program with a macro from an include file (its lines carry the call's
// line), a call into a library member, code and data labels.
constexpr const char* kMacros =
    "twice   macro   r\n"
    "        inc     r\n"
    "        inc     r\n"
    "        endm\n";
constexpr const char* kProgram =
    "        include mac.inc\n"
    "        external __zemMain, helper\n"
    "        code\n"
    "__zemMain:\n"
    "        ld      a,#1\n"
    "        twice   a\n"
    "loop:   ld      [count],a\n"
    "        carl    helper\n"
    "        jrs     nz,loop\n"
    "        jp      [0feh]\n"
    "        data\n"
    "count:  db      [1]\n"
    "total:  dw      [1]\n"
    "buffer: db      [10]\n";
constexpr const char* kHelper =
    "        external helper\n"
    "        code\n"
    "helper: ld      b,#2\n"
    "        ret\n";

// The first argument is a tool's bare name and is replaced by its built path, which is why the
// list is taken by value. Text in input is written to commands.lcm in the folder and becomes the
// child's standard input, which is how link88 gets its commands here.
ProgramResult tool(const fs::path& folder, std::vector<std::string> arguments,
                   const std::string& input = "") {
  arguments[0] = kit_tool(arguments[0]);
  std::string input_file;
  if (!input.empty()) {
    input_file = (folder / "commands.lcm").string();
    write_text(input_file, input);
  }
  return run_program({arguments, folder, input_file, ""});
}

// Takes the sources through the whole chain: preprocess, assemble, put lib.o into a library, link.
// Each step reads files the one before it wrote, so the order is fixed. An ASSERT that fails here
// ends only this function, not the test that called it, so later failures may just follow from the
// first.
void build(const fs::path& folder) {
  write_text(folder / "mac.inc", kMacros);
  write_text(folder / "prog.s", kProgram);
  write_text(folder / "lib.s", kHelper);
  for (const char* stem : {"prog", "lib"}) {
    const std::string s = std::string(stem) + ".s", ms = std::string(stem) + ".ms";
    ASSERT_EQ(tool(folder, {"spp88", "-o", ms, s}).status, 0);
    ASSERT_EQ(tool(folder, {"asm88", "-l", ms}).status, 0);
  }
  ASSERT_EQ(tool(folder, {"lib88", "-o", "my.lib", "lib.o"}).status, 0);
  const ProgramResult link =
      tool(folder, {"link88"}, "-o prog.a\n+code -p0x101000 +data -p0x104000\nprog.o\nmy.lib\n");
  ASSERT_EQ(link.status, 0) << link.error;
}

DebugInfo read_debug_file(const fs::path& path) {
  std::string error;
  std::optional<DebugInfo> info = read_debug(read_text(path), error);
  EXPECT_TRUE(info) << error;
  // An unreadable file has already failed the test; the empty DebugInfo lets the caller go on
  // without dereferencing nothing.
  return info ? *info : DebugInfo{};
}

// The listing's code lines: "  LINE  C OFFSET  BYTES..." under "--- file"
// headers, read independently of the object.  Address -> (file, line).
std::map<uint32_t, std::pair<std::string, int>> listed_code_bytes(const std::string& report, uint32_t base) {
  std::map<uint32_t, std::pair<std::string, int>> bytes;
  std::istringstream in(report);
  std::string text, file;
  while (std::getline(in, text)) {
    // A header names the file of the lines that follow it, until the next header.
    if (text.rfind("--- ", 0) == 0) file = text.substr(4);
    int line = 0;
    unsigned offset = 0;
    char section = 0;
    int used = 0;
    // The literal C lets only code section lines through: on others the scan stops after the line
    // number and gives fewer than 2. %n is not counted in the result; it stores where the byte
    // pairs begin.
    if (std::sscanf(text.c_str(), "%d C %x %n", &line, &offset, &used) < 2) continue;
    (void)section;
    // The byte pairs follow up to the source text at column 46.
    std::istringstream pairs(text.substr(static_cast<size_t>(used), 46 - static_cast<size_t>(used)));
    std::string pair;
    // Consecutive pairs get consecutive addresses: with base 101000h, a line listed at offset 4
    // puts its first byte at 101004h and its second at 101005h.
    uint32_t at = base + offset;
    while (pairs >> pair && pair.size() == 2 && pair != "r") bytes[at++] = {file, line};
  }
  return bytes;
}

// A record covers a half-open range: address 101000h with length 2 holds 101000h and 101001h but
// not 101002h. Its file is an index into info.files. An address that no record covers gives
// nullopt.
std::optional<std::pair<std::string, int>> line_at(const DebugInfo& info, uint32_t address) {
  for (const DebugLine& line : info.lines) {
    if (address >= line.address && address < line.address + line.length) {
      return std::make_pair(info.files[static_cast<size_t>(line.file)], line.line);
    }
  }
  return std::nullopt;
}

TEST(DebugFile, NamesTheListedLineOfEveryCodeByte) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  build(folder);
  const DebugInfo info = read_debug_file(folder / "prog.dbg");
  const auto listed = listed_code_bytes(read_text(folder / "prog.e"), kCodeBase);
  ASSERT_EQ(listed.size(), 15u);  // the program's code section: 0Fh bytes
  size_t covered = 0;
  for (const DebugLine& line : info.lines) covered += line.length;
  const size_t helper_bytes = 3;  // ld b,#2 and ret
  // 15 listed bytes and 3 of the helper make 18. Together with the lookup of each listed byte
  // below, the equal sum shows that no record covers more than real code.
  EXPECT_EQ(covered, listed.size() + helper_bytes);
  for (const auto& [address, place] : listed) {
    EXPECT_EQ(line_at(info, address), place) << std::hex << address;
  }
  // The macro's two instructions carry the line of the call.
  EXPECT_EQ(line_at(info, kCodeBase + 2), std::make_pair(std::string("prog.s"), 6));
  EXPECT_EQ(line_at(info, kCodeBase + 3), std::make_pair(std::string("prog.s"), 6));
  // The library member follows the program, with its own file's lines.
  EXPECT_EQ(line_at(info, kCodeBase + 0x0F), std::make_pair(std::string("lib.s"), 3));
  // The helper starts at 0Fh and its ld takes two bytes, so ret is at 11h; 12h is the first
  // address past all code and must have no line.
  EXPECT_EQ(line_at(info, kCodeBase + 0x11), std::make_pair(std::string("lib.s"), 4));
  EXPECT_FALSE(line_at(info, kCodeBase + 0x12));
}

// A symbol's size is the distance to the next symbol, or to the end of its own object's part of
// the section. So loop runs from 4 to 0Fh, 0Bh bytes, and does not reach into the helper that the
// linker placed right behind it.
TEST(DebugFile, GivesSymbolsWithSizesAndTheRoutines) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  build(folder);
  const DebugInfo info = read_debug_file(folder / "prog.dbg");
  struct Expected {
    const char* name;
    SymbolPlace place;
    uint32_t address;
    uint32_t size;
  };
  // The comparison goes by index, so the order counts too: the symbols of prog.o first, code
  // before data, then those of the library member. It is not the order of addresses, since helper
  // comes after the data labels.
  const Expected expected[] = {
      {"__zemMain", SymbolPlace::Code, kCodeBase, 4},    // up to loop
      {"loop", SymbolPlace::Code, kCodeBase + 4, 0x0B},  // to the end of prog.o's code
      {"count", SymbolPlace::Data, kDataBase, 1},         {"total", SymbolPlace::Data, kDataBase + 1, 2},
      {"buffer", SymbolPlace::Data, kDataBase + 3, 10},  // to the end of the data
      {"helper", SymbolPlace::Code, kCodeBase + 0x0F, 3},
  };
  // Fatal, because the loop uses the same index for both lists.
  ASSERT_EQ(info.symbols.size(), std::size(expected));
  for (size_t i = 0; i < info.symbols.size(); ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(info.symbols[i].name, expected[i].name);
    EXPECT_EQ(info.symbols[i].place, expected[i].place);
    EXPECT_EQ(info.symbols[i].address, expected[i].address);
    EXPECT_EQ(info.symbols[i].size, expected[i].size);
  }
  // Only the library member's code is listed as a routine; the labels of prog.o, which is linked
  // directly, are not. The object name gives the library with the member in brackets.
  ASSERT_EQ(info.routines.size(), 1u);
  EXPECT_EQ(info.routines[0].name, "helper");
  EXPECT_EQ(info.routines[0].address, kCodeBase + 0x0F);
  EXPECT_EQ(info.routines[0].size, 3u);
  EXPECT_EQ(info.routines[0].object, "my.lib(lib.o)");
}

TEST(DebugFile, LeavesTheImageAsWithoutLineRecords) {
  // The same objects stripped of their line records link to the same
  // absolute file: the debug information changes no byte.
  const fs::path folder = chain_test::fresh_scratch_folder();
  build(folder);
  // Kept before the second link, which writes over prog.a.
  const std::string with_lines = read_text(folder / "prog.a");
  for (const char* name : {"prog.o", "lib.o"}) {
    std::string error;
    std::optional<ObjectFile> object = read_object(read_text(folder / name), error);
    ASSERT_TRUE(object) << error;
    // Without this check the test would also pass if the assembler had written no line records at
    // all, as nothing would then be stripped.
    EXPECT_FALSE(object->lines.empty());
    object->lines.clear();
    object->files.clear();
    write_text(folder / name, write_object(*object));
  }
  // The library has to be built again, since the link takes the helper from my.lib and not from
  // the rewritten lib.o.
  ASSERT_EQ(tool(folder, {"lib88", "-o", "my.lib", "lib.o"}).status, 0);
  ASSERT_EQ(tool(folder, {"link88"}, "-o prog.a\n+code -p0x101000 +data -p0x104000\nprog.o\nmy.lib\n").status,
            0);
  EXPECT_EQ(read_text(folder / "prog.a"), with_lines);
  // The debug file is still written and readable, only without lines.
  EXPECT_TRUE(read_debug_file(folder / "prog.dbg").lines.empty());
}

TEST(DebugFile, AFailedLinkLeavesNoDebugFile) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  build(folder);
  // The file of the good link must exist first; otherwise its absence at the end would prove
  // nothing.
  ASSERT_TRUE(fs::exists(folder / "prog.dbg"));
  // my.lib is left out of the commands, so helper stays undefined and the link must fail.
  const ProgramResult link =
      tool(folder, {"link88"}, "-o prog.a\n+code -p0x101000 +data -p0x104000\nprog.o\n");
  EXPECT_NE(link.status, 0);
  EXPECT_FALSE(fs::exists(folder / "prog.a"));
  EXPECT_FALSE(fs::exists(folder / "prog.dbg"));
}

// --- the object format's line records

ObjectFile object_with_lines() {
  ObjectFile object;
  object.source_name = "p.s";
  object.code = {SectionKind::Code, 6, {{0, {1, 2, 3, 4, 5, 6}}}};
  // The quotes inside the last name check that names are escaped when written and restored when
  // read.
  object.files = {"p.ms", "p.s", "with \"quote\".inc"};
  // Each record gives section, offset, length, file index and line. The first covers bytes 0 and
  // 1, the second bytes 2 to 5, so together they fill the 6-byte section; the second points at the
  // name with quotes.
  object.lines = {{SectionKind::Code, 0, 2, 1, 10}, {SectionKind::Code, 2, 4, 2, 3}};
  return object;
}

TEST(ObjectLineRecords, SurviveWritingAndReading) {
  std::string error;
  std::optional<ObjectFile> back = read_object(write_object(object_with_lines()), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->files, object_with_lines().files);
  ASSERT_EQ(back->lines.size(), 2u);
  EXPECT_EQ(back->lines[1].offset, 2u);
  EXPECT_EQ(back->lines[1].length, 4u);
  EXPECT_EQ(back->lines[1].file, 2);
  EXPECT_EQ(back->lines[1].line, 3);
}

TEST(ObjectLineRecords, AnObjectWithoutThemStillLoads) {
  // The header has the same format number as objects with line records, so a reader must take file
  // and line records as optional.
  const std::string old_text =
      "ZEMOBJ 1\nsource \"p.s\"\nsection code 2\nchunk 0 2\nbytes 0102\nsection data 0\n"
      "symbol \"p\" code 0 global\nend\n";
  std::string error;
  std::optional<ObjectFile> object = read_object(old_text, error);
  ASSERT_TRUE(object) << error;
  EXPECT_TRUE(object->lines.empty());
  EXPECT_TRUE(object->files.empty());
}

TEST(ObjectLineRecords, BadRecordsAreRefused) {
  struct Case {
    const char* records;
    const char* message;
  };
  // Each case breaks one rule against the 6-byte code section below: offset 4 plus length 4 ends
  // at 8; file 1 is named when only file 0 exists; file numbers must start at 0; lines count from
  // 1; and "text" is no section name.
  const Case cases[] = {
      {"file 0 \"a.s\"\nline code 4 4 0 1\n", "line record outside its section"},
      {"file 0 \"a.s\"\nline code 0 2 1 1\n", "line record names an unknown file"},
      {"file 1 \"a.s\"\n", "file records out of order"},
      {"file 0 \"a.s\"\nline code 0 2 0 0\n", "line number below 1"},
      {"file 0 \"a.s\"\nline text 0 2 0 1\n", "unknown section"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    const std::string text =
        std::string("ZEMOBJ 1\nsource \"p.s\"\nsection code 6\nchunk 0 6\nbytes 010203040506\n") + c.records +
        "end\n";
    std::string error;
    EXPECT_FALSE(read_object(text, error));
    // The message is searched for inside the error, so whatever else the reader puts around it
    // does not matter.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// --- the debug file's own format

TEST(DebugFileFormat, EveryRecordSurvivesWritingAndReading) {
  DebugInfo info;
  info.files = {"guess.zem"};
  info.lines = {{0x101000, 3, 0, 2}, {0x101003, 8, 0, 3}};
  info.symbols = {{"_TRIES", SymbolPlace::Data, 0x104001, 1, false, "guess.o"},
                  {"PutStr2", SymbolPlace::Absolute, 0x60, 0, false, "guess.o"}};
  info.routines = {{"__strval", 0x101200, 0x40, "zem.lib(strval.o)"}};
  // The last two numbers are a count and an element size; a count of 0 marks a variable that is a
  // single run of bytes.
  info.variables = {
      {"A", VariableKind::Byte, 0x104000, 0, 1},     {"A%", VariableKind::Word, 0x104002, 0, 2},
      {"A$", VariableKind::String, 0x104004, 0, 33}, {"T", VariableKind::Array, 0x104030, 0, 11},
      {"G", VariableKind::Array, 0x104040, 3, 16},   {"S$", VariableKind::Strings, 0x104080, 5, 11},
  };
  const std::string text = write_debug(info);
  std::string error;
  std::optional<DebugInfo> back = read_debug(text, error);
  ASSERT_TRUE(back) << error;
  // Writing the result again and comparing the texts checks all written fields at once, without
  // naming them one by one.
  EXPECT_EQ(write_debug(*back), text);
  ASSERT_EQ(back->variables.size(), 6u);
  // T has count 0 and takes its 11 bytes once, G takes 3 times 16, S$ takes 5 times 11.
  EXPECT_EQ(back->variables[3].bytes(), 11u);
  EXPECT_EQ(back->variables[4].bytes(), 48u);
  EXPECT_EQ(back->variables[5].bytes(), 55u);
  // Numbers in the file are hexadecimal, so 16 appears as 10 and 11 as B; a count of 0 is left
  // out, which gives T one field fewer than G.
  EXPECT_NE(text.find("variable \"G\" array 104040 3 10\n"), std::string::npos) << text;
  EXPECT_NE(text.find("variable \"T\" array 104030 B\n"), std::string::npos) << text;
}

TEST(DebugFileFormat, BadRecordsAreRefused) {
  struct Case {
    const char* records;
    const char* message;
  };
  // In the overlap case the first record covers 101000h to 101003h and the next starts at 101002h.
  // Five-byte strings with a count of 0 come to no bytes, and 4 bytes from FFFFFFh would end at
  // 1000002h.
  const Case cases[] = {
      {"line 101000 2 0 1\n", "unknown file"},
      {"file 0 \"a\"\nline 101000 4 0 1\nline 101002 2 0 2\n", "overlaps or precedes"},
      {"file 0 \"a\"\nline 101000 0 0 1\n", "of no bytes"},
      {"variable \"A\" float 104000\n", "unknown variable kind 'float'"},
      {"variable \"A$\" string 104000\n", "needs 4 fields"},
      {"variable \"S$\" strings 104000 0 5\n", "of no bytes"},
      {"variable \"T\" array FFFFFF 4\n", "beyond the address space"},
      {"routine \"x\" 101000\n", "needs 4 fields"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    std::string error;
    // Header and end line are supplied here, so the record under test is the only thing left to
    // refuse.
    EXPECT_FALSE(read_debug(std::string("ZEMDBG 1\n") + c.records + "end\n", error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The extension is replaced and the folder kept; a name without an extension gets .dbg added.
// Images that differ only in their extension, such as prog.a and prog.psa, therefore share one
// debug file name.
TEST(DebugFileFormat, SitsBesideTheImage) {
  EXPECT_EQ(debug_file_name("out/prog.psa"), "out/prog.dbg");
  EXPECT_EQ(debug_file_name("prog.a"), "prog.dbg");
  EXPECT_EQ(debug_file_name("xeq"), "xeq.dbg");
}

}  // namespace
}  // namespace kit
