// The compilation unit: whole files, listing, inline assembler, labels,
// dispatch and diagnostics.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler/diagnostics.h"
#include "core/symbol_tables.h"
#include "tests/test_support.h"

namespace zem {
namespace {

using Lines = std::vector<std::string>;

// Compiles source text in memory and compares the generated assembler text, the result code and
// the diagnostics with exact expectations. An output file is this fixed header, the code of the
// statements, then a trailer with the string, variable and library sections. Whole-file tests
// compare all of it, so a changed byte in the header or trailer breaks them together; the other
// tests look at single sections through the fields of test::Compiled.
const char kHeader[] =
    "; ZEM [Velora B language] compiler version 0.09\x83\xc0returns\n"
    "; compiler output\n"
    "\n"
    "\tinclude\tpccard.mac\n"
    "\tinclude\tapi.inc\n"
    "\n"
    "external\t__zemMain\n"
    "\n"
    ";--- code area ---\n"
    "\n"
    "\tcode\n"
    "\n"
    "__zemMain:\n"
    "\tld\tep,#pod __zemMain\n"
    "\tld\txp,#pod __zemMain\n"
    "\tld\typ,#pod __zemMain\n"
    "\n";

// The trailer when the three sections are empty: their headings stay, and the closing jump is
// written even if the source has no END.
const char kEmptyTrailer[] =
    "\tjp\t[0feh]\n"
    "\n"
    ";--- table & work area ---\n"
    "\n"
    ";String data\n"
    "_STRINGS:\n"
    "\n"
    "\tdata\n"
    ";Variable\n"
    "_VARIABLE:\n"
    "\n"
    ";Library\n"
    "\n"
    "\tend\n";

TEST(DriverWholeFile, EmptySource) {
  test::Compiled c = test::compile_text("");
  EXPECT_EQ(c.output, std::string(kHeader) + kEmptyTrailer);
  EXPECT_EQ(c.result, ErrorCode::None);
}

TEST(DriverWholeFile, CommentsAndBlankLinesCompileToNothing) {
  test::Compiled c = test::compile_text("' comment\n\n   \n  ' another\r\n");
  EXPECT_EQ(c.output, std::string(kHeader) + kEmptyTrailer);
}

// C is a byte and N% a word, so C is loaded into a and b is cleared to widen it to ba before the
// 16-bit add. Only the assigned N gets a variable row.
TEST(DriverWholeFile, RoadOfOneLine) {
  test::Compiled c = test::compile_text("N% = C + 1000\n");
  EXPECT_EQ(c.output, std::string(kHeader) +
                          "\tld\ta,[_C]\n\tld\tb,#0\n\tld\thl,#1000\n\tadd\tba,hl\n\tld\t[_N],ba\n"
                          "\tjp\t[0feh]\n\n;--- table & work area ---\n\n;String data\n_STRINGS:\n\n"
                          "\tdata\n;Variable\n_VARIABLE:\n_N:\n\tdw\t[1]\n\n;Library\n\n\tend\n");
}

TEST(DriverWholeFile, Sections) {
  test::Compiled c = test::compile_text("A$ = \"HI\\$41\"\nB$ = \"\"\nC$ = \"HI\\$41\"\nT[1] = 2\n");
  // The escape \$41 is the byte 41h, the letter A, so the text becomes HIA. The equal literals of
  // A$ and C$ share _STR000, while the empty string takes a label with just its closing 0.
  EXPECT_EQ(c.strings, (Lines{"_STR000:", "\t$jis\tHIA", "\tdb\t0", "_STR001:", "\tdb\t0"}));
  EXPECT_EQ(c.variables,
            (Lines{"_A:", "\tdb\t[33]", "_B:", "\tdb\t[33]", "_C:", "\tdb\t[33]", "_T:", "\tdb\t[11]"}));
  EXPECT_EQ(c.library, (Lines{"external\t__strcpy"}));
}

TEST(DriverWholeFile, MergingOffGivesTwoStrings) {
  BuildOptions options;
  options.merge_strings = false;
  test::Compiled c = test::compile_text("A$ = \"X\"\nB$ = \"X\"\n", options);
  EXPECT_EQ(c.strings, (Lines{"_STR000:", "\t$jis\tX", "\tdb\t0", "_STR001:", "\t$jis\tX", "\tdb\t0"}));
}

// Blank lines and the lines of an ASM block are numbered too. An assembler line shows up twice,
// once in the listing comment and once as code, and the last line counts although it has no line
// end.
TEST(DriverListing, EveryReadGetsACommentLine) {
  BuildOptions options;
  options.listing = true;
  test::Compiled c = test::compile_text("A = 1\n\nASM\n nop\nENDASM\nB = 2", options);
  EXPECT_EQ(c.code, (Lines{
                        ";\t\t\t\t\t       1:A = 1",
                        "\tld\ta,#1",
                        "\tld\t[_A],a",
                        ";\t\t\t\t\t       2:",
                        ";\t\t\t\t\t       3:ASM",
                        ";\t\t\t\t\t       4: nop",
                        " nop",
                        ";\t\t\t\t\t       5:ENDASM",
                        ";\t\t\t\t\t       6:B = 2",
                        "\tld\ta,#2",
                        "\tld\t[_B],a",
                    }));
}

// Only a line whose sole word is ENDASM closes the block, in either case, indented or followed by
// a comment. ENDASM: and ENDASM X are copied as assembler text.
TEST(DriverInlineAssembler, CopiedUpToEndasm) {
  test::Compiled c = test::compile_text(
      "ASM this text is dropped\n  ld a,#1 ; Keep Case\nENDASM:\nENDASM X\n  endasm  ' end\nGOTO L\n");
  EXPECT_EQ(c.code, (Lines{"  ld a,#1 ; Keep Case", "ENDASM:", "ENDASM X", "\tjr\t_L"}));
}

TEST(DriverInlineAssembler, UnclosedBlockAtEndGetsALineEnd) {
  test::Compiled c = test::compile_text("ASM\n nop");
  EXPECT_EQ(c.code, (Lines{" nop"}));
  // Without the added line end the closing jump would run on from the nop on the same line.
  EXPECT_NE(c.output.find(" nop\n\tjp\t[0feh]\n"), std::string::npos);
}

// 600 bytes need several reads of 255, and inside a block the pieces must join again without a
// break.
TEST(DriverInlineAssembler, LongLineReachesTheOutputWhole) {
  std::string long_line(600, 'x');
  test::Compiled c = test::compile_text("ASM\n" + long_line + "\nENDASM\n");
  EXPECT_EQ(c.code, (Lines{long_line}));
}

TEST(DriverLines, LongLineIsReadInPieces) {
  // 255 bytes are one read; the rest of the line is a line of its own.
  std::string source = "A = 1" + std::string(250, ' ') + "GOTO X\nB = 2\n";
  // The five bytes of A = 1 and 250 blanks fill the first read exactly, so GOTO X begins the
  // second one and compiles as a statement.
  test::Compiled c = test::compile_text(source);
  EXPECT_EQ(c.code, (Lines{"\tld\ta,#1", "\tld\t[_A],a", "\tjr\t_X", "\tld\ta,#2", "\tld\t[_B],a"}));
}

TEST(DriverLines, LabelsAndJumps) {
  test::Compiled c =
      test::compile_text("LOOP:\n10:\nLOOP: PRINT 1\nGOTO LOOP\nGOSUB 200\nRETURN\nEND\nGOTO\n");
  // A label line yields only its label, so the PRINT after LOOP: leaves no code. A repeated label
  // is accepted, and the jump to 200, which has no label here, does not change the result code.
  EXPECT_EQ(c.code, (Lines{"_LOOP:", "_10:", "_LOOP:", "\tjr\t_LOOP", "\tcar\t_200", "\tret", "\tjp\t[0feh]",
                           "\tjr\t_"}));
  EXPECT_EQ(c.result, ErrorCode::None);
}

TEST(DriverLines, LongLabelsAreHeldWhole) {
  std::string name(100, 'L');
  test::Compiled c = test::compile_text(name + ":\nGOSUB " + name + "\n");
  EXPECT_EQ(c.code, (Lines{"_" + name + ":", "\tcar\t_" + name}));
}

TEST(DriverDispatch, AssignmentNeedsBlanksAroundEquals) {
  struct Case {
    const char* source;
    ErrorCode result;
  } cases[] = {
      {"A=5", ErrorCode::SyntaxError},        {"A= 5", ErrorCode::SyntaxError},
      {"A ,= 5", ErrorCode::SyntaxError},     {"FOO BAR", ErrorCode::SyntaxError},
      {"PRINT\"A\"", ErrorCode::SyntaxError},
  };
  for (const auto& c : cases) {
    test::Compiled compiled = test::compile_text(c.source);
    EXPECT_EQ(compiled.result, c.result) << c.source;
    // A rejected line must leave no partial code behind.
    EXPECT_TRUE(compiled.code.empty()) << c.source;
  }
}

// The keyword is matched before an assignment is considered, so the text after GOTO, here = 3, is
// taken as the jump's label.
TEST(DriverDispatch, KeywordsAreNeverTargets) {
  test::Compiled c = test::compile_text("GOTO = 3");
  EXPECT_EQ(c.code, (Lines{"\tjr\t_= 3"}));
}

TEST(DriverDispatch, LowerCaseSourceCompiles) {
  test::Compiled c = test::compile_text("goto loop\nx = 1\n");
  EXPECT_EQ(c.code, (Lines{"\tjr\t_LOOP", "\tld\ta,#1", "\tld\t[_X],a"}));
}

TEST(DriverDispatch, FullVariableTableIsOutOfMemory) {
  std::string source;
  for (int i = 0; i < 64; ++i) source += "V" + std::to_string(i) + " = 1\n";
  source += "EXTRA = 1\nV3 = 2\n";
  test::Compiled c = test::compile_text(source);
  EXPECT_EQ(c.diagnostics, "test.zem(65): Out of memory\n");
  // The result stays OutOfMemory although a good line follows: success does not reset the code.
  EXPECT_EQ(c.result, ErrorCode::OutOfMemory);
  // The failed line wrote nothing; the following line still compiles.
  Lines tail(c.code.end() - 2, c.code.end());
  EXPECT_EQ(tail, (Lines{"\tld\ta,#2", "\tld\t[_V3],a"}));
}

TEST(DriverDiagnostics, OneLinePerFaultAndTheLastCodeWins) {
  test::Compiled c = test::compile_text("A = 1\nB=2\n\n' c\n\n\n\n\nA = \"X\"\n");
  EXPECT_EQ(c.diagnostics, "test.zem(2): Syntax error\ntest.zem(9): Type mismatch error\n");
  EXPECT_EQ(c.result, ErrorCode::TypeMismatch);
}

TEST(DriverDiagnostics, Messages) {
  struct Case {
    int code;
    const char* message;
  } cases[] = {
      {-1, "Syntax error"},           {-2, "Illegual function call"}, {-3, "Next without for error"},
      {-4, "Subscript out of range"}, {-5, "Out of memory"},          {-6, "Else without if error"},
      {-7, "Endif without if error"}, {-8, "Type mismatch error"},    {-99, "Future not available"},
      {-9, "Unknown error"},          {5, "Unknown error"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_message(static_cast<ErrorCode>(c.code)), c.message);
  EXPECT_EQ(format_diagnostic("prog.zem", 3, ErrorCode::SyntaxError), "prog.zem(3): Syntax error\n");
}

// Keeps each write apart: a console line must reach the terminal whole.
class WriteLog : public TextSink {
 public:
  // Each view is copied into a string of its own, so the log stays valid after the caller's buffer
  // is gone.
  void write(std::string_view text) override { writes.emplace_back(text); }
  std::vector<std::string> writes;
};

TEST(DriverDiagnostics, WarningLineIsWrittenWholeAtAnyLength) {
  // Lengths around the room the line is first made in (512 bytes), the
  // empty message and line numbers from 0 to beyond 32 bits.
  const std::string name = "prog.zem";
  struct Case {
    long line;
    size_t message_size;
  } cases[] = {{0, 0}, {7, 1}, {12345, 480}, {1, 489}, {1, 490}, {1, 491}, {99, 2000}, {5'000'000'000L, 30}};
  for (const Case& c : cases) {
    std::string message;
    for (size_t i = 0; i < c.message_size; ++i) message += static_cast<char>('a' + i % 26);
    WriteLog log;
    report_warning(log, name, c.line, message);
    const std::string expected = name + "(" + std::to_string(c.line) + "): warning: " + message + "\n";
    // One write per warning is the rule: split writes could mix with other output on a console.
    ASSERT_EQ(log.writes.size(), 1u) << c.message_size;
    EXPECT_EQ(log.writes[0], expected) << c.message_size;
  }
}

TEST(DriverBadInput, BinaryAndOddBytesNeverCrash) {
  std::string binary;
  // 131 is odd, so the low byte runs through all 256 values before repeating, 16 times over in
  // 4096 bytes; zeros, quotes and line ends are among them.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 131 + 7) & 0xff);
  // The second case gives its length, 13, because a string built from the bare literal would end
  // at the zero byte.
  const std::string cases[] = {
      binary,
      std::string("A = \0B\nC = 1\n", 13),
      "A$ = \"unclosed\n",
      "X = T[1,\n",
      "A = \x81",
      "A$ = \"\x81\"\n",
      std::string(5000, '['),
      "X = `",
  };
  for (const std::string& source : cases) {
    test::Compiled c = test::compile_text(source);
    // Reaching the end directive shows that the compiler carried on past the bad input and wrote
    // the full trailer.
    EXPECT_NE(c.output.find("\n\tend\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace zem
