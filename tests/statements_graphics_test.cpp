// Golden tests of the graphics statements and blits, each source line
// compiled without and with the auto-refresh switch -r.
#include <gtest/gtest.h>

#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

// One source line with the two listings it must give. The expected result is shared, so a line has
// to succeed or fail alike with and without the switch; successful rows leave it at its default.
struct DrawCase {
  const char* source;
  Lines plain;      // the code lines without -r
  Lines refreshed;  // the code lines with -r
  ErrorCode result = ErrorCode::None;
};

// Changes only the refresh option and leaves the others at their defaults, so a difference between
// two listings comes from the switch alone.
BuildOptions with_auto_refresh(bool on) {
  BuildOptions options;
  options.auto_refresh = on;
  return options;
}

// Compiles the line twice, first without the switch and then with it, and compares the complete
// code section each time, so an extra line fails the case as surely as a missing one. The setting
// text tells in a failure message which of the two runs differed.
void expect_draw_case(const DrawCase& d) {
  for (bool refresh : {false, true}) {
    const char* setting = refresh ? " (-r)" : "";
    test::Compiled c = test::compile_text(d.source, with_auto_refresh(refresh));
    EXPECT_EQ(c.code, refresh ? d.refreshed : d.plain) << d.source << setting;
    EXPECT_EQ(c.result, d.result) << d.source << setting << "\n" << c.diagnostics;
    // A failing line leaves no routine behind in the library section.
    if (d.result != ErrorCode::None) {
      EXPECT_EQ(c.library, Lines{}) << d.source << setting;
    }
  }
}

// The line that auto-refresh puts after a drawing call. It is also all that REFRESH itself writes,
// and with -r REFRESH writes nothing.
const char kSend[] = "\tcar\t__sendLCD";

// Takes the lines by value, so a prefix such as corners is copied for each row and stays unchanged
// for the next one.
Lines with(Lines lines, std::initializer_list<const char*> tail) {
  lines.insert(lines.end(), tail.begin(), tail.end());
  return lines;
}

// Rows with two equal lists mark statements that auto-refresh leaves alone: SETORIGIN, TPSET,
// TPRESET, INITGRAPH, TERMGRAPH, TURBO and SETPATTERN. A shape word must match as a whole, so BF
// selects the filled box while X and BFX fall back to the plain line. Operands may be separated by
// commas or spaces. TURBO X switches off because the name is not evaluated, and SETPATTERN T[2]
// loads the start of T, ignoring the subscript.
TEST(DeviceGraphics, Statements) {
  // The first corner travels in l and h, the second in a and b. The shape word changes only the
  // routine called afterwards, so the line, box and filled box rows can share these loads.
  const Lines corners = {"\tld\tl,#0", "\tld\th,#0", "\tld\ta,#10", "\tld\tb,#10"};
  // The centre goes in l and h and the radius in b.
  const Lines circle = {"\tld\tl,#5", "\tld\th,#5", "\tld\tb,#3"};  // a is not loaded
  const DrawCase cases[] = {
      {"PSET 1,2",
       {"\tld\tl,#1", "\tld\th,#2", "\tcar\t__pset"},
       {"\tld\tl,#1", "\tld\th,#2", "\tcar\t__pset", kSend}},
      {"PSET 10 20",
       {"\tld\tl,#10", "\tld\th,#20", "\tcar\t__pset"},
       {"\tld\tl,#10", "\tld\th,#20", "\tcar\t__pset", kSend}},
      {"PSET X,Y%",
       {"\tld\tl,[_X]", "\tld\th,[_Y]", "\tcar\t__pset"},
       {"\tld\tl,[_X]", "\tld\th,[_Y]", "\tcar\t__pset", kSend}},
      {"PSET 5", {}, {}, ErrorCode::IllegalFunctionCall},
      {"PSET", {}, {}, ErrorCode::IllegalFunctionCall},
      {"PSET ,5", {}, {}, ErrorCode::IllegalFunctionCall},
      {"PRESET 1,2",
       {"\tld\tl,#1", "\tld\th,#2", "\tcar\t__preset"},
       {"\tld\tl,#1", "\tld\th,#2", "\tcar\t__preset", kSend}},
      {"PRESET 1", {}, {}, ErrorCode::IllegalFunctionCall},
      {"SETORIGIN 8,16",
       {"\tld\tl,#8", "\tld\th,#16", "\tcar\t__setorigin"},
       {"\tld\tl,#8", "\tld\th,#16", "\tcar\t__setorigin"}},
      {"SETORIGIN 8", {}, {}, ErrorCode::IllegalFunctionCall},
      {"TPSET 3,4",
       {"\tld\tl,#3", "\tld\th,#4", "\tld\ta,#1", "\tAPI\tPset"},
       {"\tld\tl,#3", "\tld\th,#4", "\tld\ta,#1", "\tAPI\tPset"}},
      {"TPSET 3", {}, {}, ErrorCode::IllegalFunctionCall},
      {"TPRESET 3,4",
       {"\tld\tl,#3", "\tld\th,#4", "\txor\ta,a", "\tAPI\tPset"},
       {"\tld\tl,#3", "\tld\th,#4", "\txor\ta,a", "\tAPI\tPset"}},
      {"TPRESET 5", {}, {}, ErrorCode::SyntaxError},

      {"LINE 0,0,10,10", with(corners, {"\tcar\t__line"}), with(corners, {"\tcar\t__line", kSend})},
      {"LINE 0,0,10,10,B", with(corners, {"\tcar\t__box"}), with(corners, {"\tcar\t__box", kSend})},
      {"LINE 0,0,10,10,BF", with(corners, {"\tcar\t__boxfill"}), with(corners, {"\tcar\t__boxfill", kSend})},
      {"LINE 0,0,10,10,X", with(corners, {"\tcar\t__line"}), with(corners, {"\tcar\t__line", kSend})},
      {"LINE 0,0,10,10,BFX", with(corners, {"\tcar\t__line"}), with(corners, {"\tcar\t__line", kSend})},
      {"LINE 0,0,X2,Y2,BF",
       {"\tld\tl,#0", "\tld\th,#0", "\tld\ta,[_X2]", "\tld\tb,[_Y2]", "\tcar\t__boxfill"},
       {"\tld\tl,#0", "\tld\th,#0", "\tld\ta,[_X2]", "\tld\tb,[_Y2]", "\tcar\t__boxfill", kSend}},
      {"LINE 0,0,10", {}, {}, ErrorCode::IllegalFunctionCall},
      {"LINE", {}, {}, ErrorCode::IllegalFunctionCall},
      {"CIRCLE 5,5,3", with(circle, {"\tcar\t__circle"}), with(circle, {"\tcar\t__circle", kSend})},
      {"CIRCLE 5,5,3,F", with(circle, {"\tcar\t__circlefill"}), with(circle, {"\tcar\t__circlefill", kSend})},
      {"CIRCLE 5 5 3 FF", with(circle, {"\tcar\t__circle"}), with(circle, {"\tcar\t__circle", kSend})},
      {"CIRCLE 5,5", {}, {}, ErrorCode::IllegalFunctionCall},
      // A coordinate name longer than 63 characters is kept whole.
      {"CIRCLE X,Y,R234567890123456789012345678901234567890123456789012345678901234567890",
       {"\tld\tl,[_X]", "\tld\th,[_Y]",
        "\tld\tb,[_R234567890123456789012345678901234567890123456789012345678901234567890]",
        "\tcar\t__circle"},
       {"\tld\tl,[_X]", "\tld\th,[_Y]",
        "\tld\tb,[_R234567890123456789012345678901234567890123456789012345678901234567890]",
        "\tcar\t__circle", kSend}},

      {"REFRESH", {kSend}, {}},
      {"REFRESH 5", {kSend}, {}},  // any operand is ignored
      {"INITGRAPH", {"\tcar\t__initgraph"}, {"\tcar\t__initgraph"}},
      {"TERMGRAPH", {"\tcar\t__termgraph"}, {"\tcar\t__termgraph"}},
      {"TURBO", {"\tld\ta,#1", "\tcar\t__turbo"}, {"\tld\ta,#1", "\tcar\t__turbo"}},
      {"TURBO 1", {"\tld\ta,#1", "\tcar\t__turbo"}, {"\tld\ta,#1", "\tcar\t__turbo"}},
      {"TURBO 0", {"\txor\ta,a", "\tcar\t__turbo"}, {"\txor\ta,a", "\tcar\t__turbo"}},
      {"TURBO X", {"\txor\ta,a", "\tcar\t__turbo"}, {"\txor\ta,a", "\tcar\t__turbo"}},
      {"SETPATTERN P", {"\tld\tix,#_P", "\tcar\t__setpattern"}, {"\tld\tix,#_P", "\tcar\t__setpattern"}},
      {"SETPATTERN T[2]", {"\tld\tix,#_T", "\tcar\t__setpattern"}, {"\tld\tix,#_T", "\tcar\t__setpattern"}},
      {"GETORIGIN", {}, {}, ErrorCode::FutureNotAvailable},
      {"GETORIGIN 1,2", {}, {}, ErrorCode::FutureNotAvailable},
  };
  for (const DrawCase& d : cases) expect_draw_case(d);
}

// Routines are listed in order of first use, and later uses add nothing. The order therefore
// depends on the switch, although both programs need the same three routines.
TEST(DeviceGraphics, EachRoutineListedOnce) {
  const char source[] = "PSET 1,2\nLINE 0,0,1,1\nPSET 3,4\nREFRESH\nLINE 1,1,2,2\nPSET 9\n";
  test::Compiled plain = test::compile_text(source);
  // Without the switch, __sendLCD is first needed by REFRESH on the fourth line, after PSET and
  // LINE have listed theirs.
  EXPECT_EQ(plain.library, (Lines{"external\t__pset", "external\t__line", "external\t__sendLCD"}));
  test::Compiled refreshed = test::compile_text(source, with_auto_refresh(true));
  // With the switch, the first PSET already needs __sendLCD, which puts it ahead of __line.
  EXPECT_EQ(refreshed.library, (Lines{"external\t__pset", "external\t__sendLCD", "external\t__line"}));
  EXPECT_EQ(refreshed.result, ErrorCode::IllegalFunctionCall);  // the last line fails and adds nothing
}

// The PUT@, GPRINTS and GPRINTC rows gain the send line under -r, while GET@ gives the same code
// in both runs. An unknown mode word such as FOO falls back to the set routine, and GET@ ignores
// its mode word. Lower-case source gives upper-case labels and the same routines, and P$ loads the
// same label as P. The comma inside the quotes of "A,B" does not split the operand.
TEST(DeviceBlits, BitmapsAndText) {
  // Shared by PUT@ and GET@: position in l and h, the third operand in b and the address of the
  // named variable in ix. The text rows leave b alone; GPRINTS passes an address in ix, GPRINTC a
  // character code in a.
  const Lines bitmap = {"\tld\tl,#0", "\tld\th,#0", "\tld\tb,#8", "\tld\tix,#_P"};
  const DrawCase cases[] = {
      {"PUT@ 0,0,8,P", with(bitmap, {"\tcar\t__putset"}), with(bitmap, {"\tcar\t__putset", kSend})},
      {"PUT@ 0,0,8,P,XOR", with(bitmap, {"\tcar\t__putxor"}), with(bitmap, {"\tcar\t__putxor", kSend})},
      {"PUT@ 0,0,8,P,FOO", with(bitmap, {"\tcar\t__putset"}), with(bitmap, {"\tcar\t__putset", kSend})},
      {"PUT@ 0,0,8,P$,OR", with(bitmap, {"\tcar\t__putor"}), with(bitmap, {"\tcar\t__putor", kSend})},
      {"put@ 0,0,8,p,and", with(bitmap, {"\tcar\t__putand"}), with(bitmap, {"\tcar\t__putand", kSend})},
      {"PUT@ 0,0,8", {}, {}, ErrorCode::IllegalFunctionCall},
      {"GET@ 0,0,8,P", with(bitmap, {"\tcar\t__get"}), with(bitmap, {"\tcar\t__get"})},
      {"GET@ 0,0,8,P,XOR", with(bitmap, {"\tcar\t__get"}), with(bitmap, {"\tcar\t__get"})},
      {"GET@ 0,0,8", {}, {}, ErrorCode::IllegalFunctionCall},

      {"GPRINTS 0,0,A$,OR",
       {"\tld\tl,#0", "\tld\th,#0", "\tld\tix,#_A", "\tcar\t__putstror"},
       {"\tld\tl,#0", "\tld\th,#0", "\tld\tix,#_A", "\tcar\t__putstror", kSend}},
      {"GPRINTS 1,2,\"A,B\",XOR",
       {"\tld\tl,#1", "\tld\th,#2", "\tld\tix,#_STR000\t;\"A,B\"", "\tcar\t__putstrxor"},
       {"\tld\tl,#1", "\tld\th,#2", "\tld\tix,#_STR000\t;\"A,B\"", "\tcar\t__putstrxor", kSend}},
      {"GPRINTS 0,0", {}, {}, ErrorCode::IllegalFunctionCall},
      {"GPRINTC 0,0,65",
       {"\tld\tl,#0", "\tld\th,#0", "\tld\ta,#65", "\tcar\t__putchrset"},
       {"\tld\tl,#0", "\tld\th,#0", "\tld\ta,#65", "\tcar\t__putchrset", kSend}},
      {"GPRINTC X,Y,C,PRESET",
       {"\tld\tl,[_X]", "\tld\th,[_Y]", "\tld\ta,[_C]", "\tcar\t__putchrreset"},
       {"\tld\tl,[_X]", "\tld\th,[_Y]", "\tld\ta,[_C]", "\tcar\t__putchrreset", kSend}},
      {"GPRINTC 0", {}, {}, ErrorCode::IllegalFunctionCall},
  };
  for (const DrawCase& d : cases) expect_draw_case(d);
}

// Runs each mode word through all three statements, so that a word cannot be accepted by one and
// missed by another. An empty word must choose the same routines as PSET.
TEST(DeviceBlits, ModeWordChoosesTheRoutine) {
  struct Mode {
    // Holds its own leading comma, so that the empty entry gives a statement with no mode operand
    // at all.
    const char* word;
    const char* put;
    const char* put_string;
    const char* put_char;
  } modes[] = {
      {",PRESET", "\tcar\t__putreset", "\tcar\t__putstrreset", "\tcar\t__putchrreset"},
      {",AND", "\tcar\t__putand", "\tcar\t__putstrand", "\tcar\t__putchrand"},
      {",OR", "\tcar\t__putor", "\tcar\t__putstror", "\tcar\t__putchror"},
      {",XOR", "\tcar\t__putxor", "\tcar\t__putstrxor", "\tcar\t__putchrxor"},
      {",PSET", "\tcar\t__putset", "\tcar\t__putstrset", "\tcar\t__putchrset"},
      {"", "\tcar\t__putset", "\tcar\t__putstrset", "\tcar\t__putchrset"},
  };
  for (const Mode& m : modes) {
    test::Compiled put = test::compile_text(std::string("PUT@ 0,0,8,P") + m.word);
    test::Compiled text = test::compile_text(std::string("GPRINTS 0,0,S$") + m.word);
    test::Compiled character = test::compile_text(std::string("GPRINTC 0,0,C") + m.word);
    // Calling back() on an empty vector is undefined, so this has to be an ASSERT: it ends the
    // test before the checks below read the last lines.
    ASSERT_FALSE(put.code.empty() || text.code.empty() || character.code.empty()) << m.word;
    // The routine call is the last line only because these programs are compiled without
    // auto-refresh; with it the last line would be the send call.
    EXPECT_EQ(put.code.back(), m.put) << m.word;
    EXPECT_EQ(text.code.back(), m.put_string) << m.word;
    EXPECT_EQ(character.code.back(), m.put_char) << m.word;
  }
}

}  // namespace
}  // namespace zem
