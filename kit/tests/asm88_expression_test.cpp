// Expressions: number forms, characters, precedence, equ (also forward), the
// address functions; what can be relocated and how; and the faults.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "asm88_support.h"

namespace kit::asm88_test {
namespace {

using namespace kit::object;

// Each test assembles source text and compares the exit status, code bytes, relocations or error
// text with what it expects. Constant expressions share one source and are found again by their
// position in the code, while relocatable and faulty ones get a source each, so that one row's
// relocation or message cannot be taken for another's. Status and size are asserted before bytes
// or relocations are indexed.
TEST(Asm88Expressions, ConstantValues) {
  struct Case {
    const char* expression;
    unsigned value;  // the 16-bit word written by dw
  };
  // -7/2 is cut toward zero to -3, hence 0xFFFD. 4|2^3&1 takes & first, then ^, then |: 3&1 is 1,
  // 2^1 is 3, 4|3 is 7; read left to right it would give 1. boc is the address shifted right by
  // 15, and loc sets bit 15 outside bank 0: 123456h gives 0B456h, while 4567h stays as it is.
  const Case cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"10-4-3", 3},
      {"2+3*4-6/2", 11},
      {"100/7", 14},
      {"100%7", 2},
      {"-7/2", 0xFFFD},
      {"0ffh", 255},
      {"0FFH", 255},
      {"0x1F", 31},
      {"1010b", 10},
      {"17o", 15},
      {"65535", 0xFFFF},
      {"'A'", 65},
      {"';'", 59},
      {"'''", 39},
      {"''", 0},
      {"~10h", 0xFFEF},
      {"-1", 0xFFFF},
      {"-(2+3)", 0xFFFB},
      {"K1|K2", 3},
      {"4|2^3&1", 7},
      {"6&3", 2},
      {"1<<4", 16},
      {"100h>>4", 16},
      {"LATE+1", 0x301},
      {"pod 123456h", 0x12},
      {"lod 123456h", 0x3456},
      {"boc 123456h", 0x24},
      {"loc 123456h", 0xB456},
      {"loc 4567h", 0x4567},
      {"after-before", 4},
  };
  std::string source = "K1\tequ\t1\nK2:\tequ\t2\n";
  for (const Case& c : cases) source += std::string("\tdw\t") + c.expression + "\n";
  // The labels and LATE follow the dw lines that use them, so their values are not yet known
  // there. Four one-byte nops put after 4 bytes past before.
  source += "before:\n\tnop\n\tnop\n\tnop\n\tnop\nafter:\nLATE\tequ\t300h\n";
  const Assembly assembly = assemble(source);
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  const std::vector<uint8_t> code = code_bytes(assembly);
  ASSERT_EQ(code.size(), 2 * std::size(cases) + 4);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(code[2 * i] | code[2 * i + 1] << 8, static_cast<int>(cases[i].value)) << cases[i].expression;
  }
  // The distance between two labels of one section is a plain number, so after-before needs no
  // linker.
  EXPECT_TRUE(assembly.object->relocations.empty());
}

// ~10h is 0FFEFh as a word but fits a byte as -17, written EF. The quoted semicolon starts no
// comment, and the quote mark inside the real comment opens no string.
TEST(Asm88Expressions, ImmediatesOfTheCompilerLineForms) {
  const Assembly assembly = assemble(
      "KBD_NUMLOCK\tequ\t01h\nKBD_SFTNUM\tequ\t10h\n"
      "\tld\ta,#0ffh\n\tld\ta,#'A'\n\tld\ta,#~10h\n\tld\ta,#KBD_NUMLOCK|KBD_SFTNUM\n"
      "\tld\ta,#';'\t;\"a comment\n\tcp\th,#2\n\tld\t[ix],#0\n\tld\thl,#0f005h\n");
  ASSERT_EQ(assembly.run.status, 0) << assembly.run.error;
  EXPECT_EQ(hex_text(code_bytes(assembly)), "B0 FF B0 41 B0 EF B0 11 B0 3B CE BE 02 B6 00 C5 05 F0");
}

TEST(Asm88Expressions, RelocatableValuesBecomeRelocations) {
  struct Case {
    const char* line;
    const char* bytes;  // as left for the linker
    uint32_t field;     // the field's offset in the line's bytes
    RelocKind kind;
    const char* symbol;  // or "" for this file's data section
    // Two reserved bytes put dat at data offset 2, so dat+1 has addend 3; with an imported symbol
    // the addend is just the constant.
    int32_t addend;
  };
  const Case cases[] = {
      {"ld\tep,#pod ext", "CE C5 00", 2, RelocKind::Page8, "ext", 0},
      {"ld\tba,#ext+5", "C4 00 00", 1, RelocKind::Low16, "ext", 5},
      {"ld\ta,[dat+1]", "CE D0 00 00", 2, RelocKind::Low16, "", 3},
      {"ld\ta,[br:dat]", "44 00", 1, RelocKind::Low8, "", 2},
      {"ld\tnb,#boc ext", "CE C4 00", 2, RelocKind::Bank8, "ext", 0},
      {"ld\tba,#pod dat", "C4 00 00", 1, RelocKind::Page8, "", 2},
      {"dw\tloc ext", "00 00", 0, RelocKind::Logical16, "ext", 0},
      {"dw\text-1", "00 00", 0, RelocKind::Low16, "ext", -1},
      {"db\tlod dat", "00", 0, RelocKind::Low8, "", 2},
  };
  for (const Case& c : cases) {
    const Assembly assembly =
        assemble(std::string("\texternal\text\n\t") + c.line + "\n\tdata\n\tdb\t[2]\ndat:\tdb\t[4]\n");
    ASSERT_EQ(assembly.run.status, 0) << c.line << ": " << assembly.run.error;
    EXPECT_EQ(hex_text(code_bytes(assembly)), c.bytes) << c.line;
    ASSERT_EQ(assembly.object->relocations.size(), 1u) << c.line;
    const Relocation& r = assembly.object->relocations[0];
    EXPECT_EQ(r.offset, c.field) << c.line;
    EXPECT_EQ(r.kind, c.kind) << c.line;
    EXPECT_EQ(r.symbol, c.symbol) << c.line;
    EXPECT_EQ(r.section_base.has_value(), std::string(c.symbol).empty()) << c.line;
    // The default lets rows with a named symbol pass here; the check above already requires them
    // to have no base.
    EXPECT_EQ(r.section_base.value_or(SectionKind::Data), SectionKind::Data) << c.line;
    EXPECT_EQ(r.addend, c.addend) << c.line;
    EXPECT_EQ(r.source_line, 2) << c.line;
  }
}

// pod binds tighter than +, so pod ext+1 would add to a page number and is refused, while ext+5 is
// accepted with addend 5. A refused source must leave no object file either.
TEST(Asm88Expressions, FaultsAreReportedAtTheirLine) {
  struct Case {
    std::string source;
    const char* message;
  };
  const std::string deep = std::string(100, '(') + "1" + std::string(100, ')');
  const Case cases[] = {
      {"\tdw\t1/0\n", "prog.ms(1): Division by zero"},
      {"\texternal\text\n\tdw\text*2\n", "prog.ms(2): A relocatable value cannot take the operator *"},
      {"\texternal\text\n\tdw\tpod ext+1\n", "prog.ms(2): A relocatable value cannot take the operator +"},
      {"\texternal\text\n\tdw\tdat-ext\ndat:\n",
       "prog.ms(2): A relocatable value cannot take the operator -"},
      {"\tdw\ta+1\n", "prog.ms(1): Register a in an expression"},
      {"\tdw\t(1+2\n", "prog.ms(1): Missing )"},
      {"\tdw\t1+\n", "prog.ms(1): Missing operand at the end of the expression"},
      {"\tdw\t12zh\n", "prog.ms(1): Bad number 12zh"},
      {"\tld\ta,#\"x\"\n", "prog.ms(1): A string is no number"},
      {"\tld\ta,#'x\n", "prog.ms(1): Missing closing '"},
      {"\tdw\t1 2\n", "prog.ms(1): Unexpected 2 in expression"},
      {"\tdw\t" + deep + "\n", "prog.ms(1): Expression nested too deeply"},
      {"X\tequ\tY\nY\tequ\tX+1\n\tdw\tX\n", "prog.ms(1): Symbol Y has no value (it depends on itself)"},
      {"\texternal\text\nX\tequ\text\n",
       "prog.ms(2): equ cannot give a second name to the imported symbol ext"},
  };
  for (const Case& c : cases) {
    const Assembly assembly = assemble(c.source);
    EXPECT_EQ(assembly.run.status, 1) << c.source;
    EXPECT_NE(assembly.run.error.find(c.message), std::string::npos) << c.source << "\n"
                                                                     << assembly.run.error;
    EXPECT_FALSE(assembly.has_object_file()) << c.source;
  }
}

}  // namespace
}  // namespace kit::asm88_test
