// Golden tests of the system, screen and memory statements: a source line
// in, the exact code lines out.
#include <gtest/gtest.h>

#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

struct Golden {
  const char* source;
  Lines code;
  ErrorCode result = ErrorCode::None;
};

void expect_golden(const Golden& g) {
  test::Compiled c = test::compile_text(g.source);
  EXPECT_EQ(c.code, g.code) << g.source;
  EXPECT_EQ(c.result, g.result) << g.source << "\n" << c.diagnostics;
  // A failing line leaves no routine behind in the library section.
  if (g.result != ErrorCode::None) {
    EXPECT_EQ(c.library, Lines{}) << g.source;
  }
}

const Lines kGraphOn = {"\tld\ta,ep", "\tld\tep,#0", "\tld\thl,#0f005h", "\tor\t[hl],#10h", "\tld\tep,a"};
const Lines kGraphOff = {"\tld\ta,ep", "\tld\tep,#0", "\tld\thl,#0f005h", "\tand\t[hl],#~10h", "\tld\tep,a"};

TEST(DeviceSystem, Statements) {
  const Golden cases[] = {
      {"GRAPH 1", kGraphOn},
      {"GRAPH", kGraphOff},
      {"GRAPH 0", kGraphOff},
      {"GRAPH -1", kGraphOn},
      {"GRAPH 65536", kGraphOff},  // only the low 16 bits count
      {"GRAPH 65537", kGraphOn},
      {"GRAPH 4294967296", kGraphOff},  // beyond 32 bits the low 16 bits still count
      {"GRAPH X", kGraphOff},           // a name reads as 0
      {"GRAPH +2", kGraphOn},

      {"CLS", {"\tAPI\tClearScreen"}},
      {"CLS 0", {"\tAPI\tClearScreen"}},
      {"CLS 1", {"\tcar\t__cls"}},
      {"CLS -1", {"\tcar\t__cls"}},
      {"CLS 1 2", {"\tcar\t__cls"}},  // text after the number is ignored
      {"CLS 0 2", {"\tAPI\tClearScreen"}},

      {"SCROLL", {"\tAPI\tScrollUp"}},
      {"SCROLL 0", {"\tAPI\tScrollUp"}},
      {"SCROLL 1", {"\tAPI\tScrollDown"}},
      {"SCROLL 2", {"\tAPI\tScrollLeft"}},
      {"SCROLL 3", {"\tAPI\tScrollRight"}},
      {"SCROLL 65536", {"\tAPI\tScrollUp"}},
      {"SCROLL 4", {}, ErrorCode::IllegalFunctionCall},
      {"SCROLL -1", {}, ErrorCode::IllegalFunctionCall},
      {"SCROLL 65539", {"\tAPI\tScrollRight"}},

      {"CURSOR 1", {"\tAPI\tCursorOn"}},
      {"CURSOR", {"\tAPI\tCursorOff"}},
      {"CURSOR X", {"\tAPI\tCursorOff"}},  // a variable is not evaluated
      {"POWERSAVE 1", {"\tAPI\tPowerSaveUnock"}},
      {"POWERSAVE 0", {"\tAPI\tPowerSaveLock"}},
      {"POWERSAVE", {"\tAPI\tPowerSaveLock"}},
      {"BEEP", {"\tAPI\tClick"}},
      {"BEEP 7", {"\tAPI\tBeep"}},

      {"KEYMODE 0", {"\tld\ta,#KBD_NUMLOCK|KBD_SFTNUM", "\tAPI\tKeyMode"}},
      {"KEYMODE 1", {"\tld\ta,#KBD_NUMLOCK|KBD_SFTCALC", "\tAPI\tKeyMode"}},
      {"KEYMODE 2", {"\tld\ta,#KBD_NUMLOCK|KBD_SFTCLOCK", "\tAPI\tKeyMode"}},
      {"KEYMODE 3", {"\tld\ta,#KBD_ALPHA", "\tAPI\tKeyMode"}},
      {"KEYMODE 4", {"\tld\ta,#KBD_KANA", "\tAPI\tKeyMode"}},
      {"KEYMODE M", {"\tld\ta,#KBD_NUMLOCK|KBD_SFTNUM", "\tAPI\tKeyMode"}},
      {"KEYMODE", {}, ErrorCode::SyntaxError},
      {"KEYMODE 5", {}, ErrorCode::IllegalFunctionCall},
      {"KEYMODE -1", {}, ErrorCode::IllegalFunctionCall},

      {"WAIT 10", {"\tld\ta,#10", "\tAPI\tWait"}},
      {"WAIT N", {"\tld\ta,[_N]", "\tAPI\tWait"}},
      {"WAIT", {"\tld\ta,[_]", "\tAPI\tWait"}},  // no check that an operand is present
      {"TIMERRESET $20", {"\tld\ta,#020h", "\tAPI\tWaitTimerReset"}},
      {"PUTCHAR 65", {"\tld\ta,#65", "\tAPI\tPutChar2"}},
      {"PUTCHAR `A`", {"\tld\ta,#'A'", "\tAPI\tPutChar2"}},
      {"PUTCHAR C,D", {"\tld\ta,[_C]", "\tAPI\tPutChar2"}},  // the whole text is one operand
  };
  for (const Golden& g : cases) expect_golden(g);
}

TEST(DeviceSystem, ClsRoutineListedOnce) {
  test::Compiled c = test::compile_text("CLS 1\nCLS\nCLS 2\n");
  EXPECT_EQ(c.code, (Lines{"\tcar\t__cls", "\tAPI\tClearScreen", "\tcar\t__cls"}));
  EXPECT_EQ(c.library, Lines{"external\t__cls"});
}

TEST(DeviceMemory, PokeAndPeek) {
  const Golden cases[] = {
      {"POKE ,4096,5", {"\tld\thl,#4096", "\tld\t[hl],#5"}},
      {"POKE 1,A%,V",
       {"\tld\thl,[_A]", "\tpush\tep", "\tld\tep,#1", "\tld\ta,[_V]", "\tld\t[hl],a", "\tpop\tep"}},
      {"POKE P,100,0",
       {"\tld\thl,#100", "\tpush\tep", "\tld\ta,[_P]", "\tld\tep,a", "\tld\t[hl],#0", "\tpop\tep"}},
      {"POKE $1 $F000 $FF",
       {"\tld\thl,#0f000h", "\tpush\tep", "\tld\tep,#01h", "\tld\t[hl],#0ffh", "\tpop\tep"}},
      // A run of commas is one separator, so 5 becomes the address and the
      // missing value is formatted like any other text.
      {"POKE 1,,5", {"\tld\thl,#5", "\tpush\tep", "\tld\tep,#1", "\tld\ta,[_]", "\tld\t[hl],a", "\tpop\tep"}},
      {"POKE ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789,0,1",  // a page name longer than 31 characters
       {"\tld\thl,#0", "\tpush\tep", "\tld\ta,[_ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789]", "\tld\tep,a",
        "\tld\t[hl],#1", "\tpop\tep"}},
      {"POKE 1", {}, ErrorCode::SyntaxError},
      {"POKE", {}, ErrorCode::SyntaxError},

      {"B = PEEK(,4096)", {"\tld\ta,[4096]", "\tld\t[_B],a"}},
      {"B = PEEK(,A%)", {"\tld\thl,[_A]", "\tld\ta,[hl]", "\tld\t[_B],a"}},
      {"B = PEEK(2,4096)", {"\tpush\tep", "\tld\tep,#2", "\tld\ta,[4096]", "\tpop\tep", "\tld\t[_B],a"}},
      {"B = PEEK(P,A)",
       {"\tld\thl,[_A]", "\tpush\tep", "\tld\ta,[_P]", "\tld\tep,a", "\tld\ta,[hl]", "\tpop\tep",
        "\tld\t[_B],a"}},
      {"B = PEEK($F,$F005)",
       {"\tpush\tep", "\tld\tep,#0fh", "\tld\ta,[0f005h]", "\tpop\tep", "\tld\t[_B],a"}},
      {"B = PEEK (,%PORT)", {"\tld\ta,[PORT]", "\tld\t[_B],a"}},
      {"B% = PEEK(,4096)", {"\tld\ta,[4096]", "\tld\tb,#0", "\tld\t[_B],ba"}},  // a byte result
      {"B = PEEK(1)", {}, ErrorCode::SyntaxError},
      {"B = PEEK()", {}, ErrorCode::SyntaxError},
  };
  for (const Golden& g : cases) expect_golden(g);
}

}  // namespace
}  // namespace zem
