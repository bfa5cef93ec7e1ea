// zemsim's debugger driven by scripts, on a program built from .s through
// the kit; its variables' kinds come from records added to the debug file,
// as a compiler adds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chain_support.h"
#include "s_program_support.h"

namespace kit {
namespace {

namespace fs = std::filesystem;
using chain_test::kit_tool;
using chain_test::ProgramResult;
using chain_test::read_text;
using chain_test::run_program;
using chain_test::write_text;

// A loop of four passes (COUNT 1 to 4) that calls a subroutine adding COUNT
// to TOTAL; then a division by zero when DIVIDE is not 0.
constexpr const char* kProgram =
    "        include pccard.mac\n"
    "        include api.inc\n"
    "        external __zemMain\n"
    "        code\n"
    "__zemMain:\n"
    "        ld      ep,#pod __zemMain\n"
    "        ld      a,#0\n"
    "        ld      [count],a\n"
    "again:  ld      a,[count]\n"
    "        inc     a\n"
    "        ld      [count],a\n"
    "        car     addup\n"
    "        ld      a,[count]\n"
    "        cp      a,#4\n"
    "        jr      nz,again\n"
    "        ld      a,[divide]\n"
    "        cp      a,#0\n"
    "        jr      z,done\n"
    "        ld      hl,#10\n"
    "        ld      a,#0\n"
    "        div\n"
    "done:   jp      [0feh]\n"
    "addup:  ld      a,[total]\n"
    "        ld      b,[count]\n"
    "        add     a,b\n"
    "        ld      [total],a\n"
    "        ret\n"
    "        data\n"
    "count:  db      [1]\n"
    "total:  db      [1]\n"
    "divide: db      [1]\n"
    "word:   dw      [1]\n"
    "name:   db      [6]\n"
    "grid:   db      [6]\n"
    "names:  db      [8]\n";

using Built = chain_test::BuiltProgram;

// The line numbers in the tests count from the first include of the program: the loop starts at 9,
// the call is at 12, done is at 22 and addup at 23. A line added to kProgram shifts the numbers
// after it and the addresses expected below.
Built build(const std::string& program = kProgram) { return chain_test::build_s_program(program); }

// Runs zemsim over the built image with the script as its debugger input. The script is written
// into the program's folder and named without a path, so the run has to take place in that folder.
// Options go before the image, which is the last argument.
ProgramResult debug(const Built& built, const std::string& script, std::vector<std::string> options = {}) {
  write_text(built.folder / "script.txt", script);
  std::vector<std::string> arguments{kit_tool("zemsim"), "--debug-script", "script.txt"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(built.image.string());
  return run_program({arguments, built.folder, "", ""});
}

// The lines of `text` that start with `prefix`.
std::vector<std::string> lines_starting(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a newline still counts: end becomes the text's size, and start then
    // passes it and ends the loop.
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Searching backwards from position 0 can match at the start alone, so a prefix further along
    // the line does not count.
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

TEST(ZemsimDebug, ABreakpointInALoopStopsOncePerPass) {
  const Built built = build();
  std::string script = "break 13\n";  // ld a,[count] after the call
  // One continue more than the loop has passes: four stop at the breakpoint and the fifth runs to
  // the program's end. The data can still be printed then, which gives the second "count = 4".
  for (int pass = 0; pass < 5; ++pass) script += "continue\nprint count\n";
  const ProgramResult run = debug(built, script);
  EXPECT_EQ(run.status, 0) << run.error;
  // The comma in the prefix leaves out the line that confirms the break command, "breakpoint 1 at
  // ...", which would make the count five.
  EXPECT_EQ(lines_starting(run.output, "breakpoint 1,").size(), 4u) << run.output;
  // The loop variable after each pass, then the end of the run.
  EXPECT_EQ(lines_starting(run.output, "count = "),
            (std::vector<std::string>{"count = 1", "count = 2", "count = 3", "count = 4", "count = 4"}));
  EXPECT_NE(run.output.find("breakpoint 1, stopped at prog.s(13): ld a,[count]\n"), std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("the program returned after "), std::string::npos) << run.output;
}

TEST(ZemsimDebug, StepEntersACallNextStepsOverItFinishReturns) {
  const Built built = build();
  // The first pass adds 1 to TOTAL while next steps over the call. The second continue stops at
  // the call again with COUNT at 2; step goes into addup, where shows both frames, and finish runs
  // the rest of it, so TOTAL is 1 + 2 = 3.
  const ProgramResult run = debug(built,
                                  "break 12\ncontinue\nnext\nprint total\n"  // over the first call
                                  "continue\nstep\nwhere\nfinish\nprint total\n");
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.output,
            "breakpoint 1 at prog.s(12): car addup\n"
            "breakpoint 1, stopped at prog.s(12): car addup\n"
            "stopped at prog.s(13): ld a,[count]\n"
            "total = 1\n"
            "breakpoint 1, stopped at prog.s(12): car addup\n"
            "stopped at prog.s(23): addup: ld a,[total]\n"
            "#0 prog.s(23): addup: ld a,[total]\n"
            "#1 prog.s(12): car addup\n"
            "returned to prog.s(13): ld a,[count]\n"
            "total = 3\n");
}

TEST(ZemsimDebug, WatchStopsWhereTheValueChanges) {
  const Built built = build();
  // The passes add 1 and then 2, hence 0 -> 1 and 1 -> 3. Without the delete, the third continue
  // would stop again in the third pass, when 3 is added.
  const ProgramResult run = debug(built, "watch total\ncontinue\ncontinue\ndelete\ncontinue\n");
  EXPECT_EQ(run.status, 0) << run.error;
  // The closing line is cut off before the comparison, so what follows "returned after" is not
  // pinned down.
  const size_t end = run.output.rfind("the program returned after ");
  ASSERT_NE(end, std::string::npos) << run.output;
  // A change is noticed once the instruction that wrote it is done: the watch names the writing
  // line, 26, while the program stands at the next one, 27.
  EXPECT_EQ(run.output.substr(0, end),
            "watching total = 0\n"
            "watch total: 0 -> 1 at prog.s(26): ld [total],a\n"
            "stopped at prog.s(27): ret\n"
            "watch total: 1 -> 3 at prog.s(26): ld [total],a\n"
            "stopped at prog.s(27): ret\n"
            "deleted every breakpoint and watch\n");
}

TEST(ZemsimDebug, BreakOnALabelSetAndTheFaultsLine) {
  const Built built = build();
  const ProgramResult run = debug(built, "break done\nset divide 1\nprint divide\ncontinue\nwhere\n");
  EXPECT_EQ(run.status, 5) << run.output;  // the division by zero
  // "divide = 1" comes twice, once as the answer to set and once from print.
  EXPECT_EQ(run.output,
            "breakpoint 1 at done at prog.s(22): done: jp [0feh]\n"
            "divide = 1\n"
            "divide = 1\n"
            "the program stopped: division by zero: DIV with A = 0 at 101029h\n"
            "  at prog.s(21): div\n"
            "#0 prog.s(21): div\n");
}

TEST(ZemsimDebug, ABatchFaultNamesItsLineAndCalls) {
  std::string program = kProgram;
  // The subroutine divides by zero: the fault names it and its caller.
  program.replace(program.find("addup:  ld      a,[total]\n"), 26,
                  "addup:  ld      hl,#1\n        ld      a,#0\n        div\n");
  const Built built = build(program);
  // No debug script here: the fault and its callers are expected on the error output, not among a
  // debugger's answers.
  const ProgramResult run = run_program({{kit_tool("zemsim"), built.image.string()}, built.folder, "", ""});
  EXPECT_EQ(run.status, 5);
  EXPECT_NE(run.error.find("division by zero: DIV with A = 0 at 101032h\n"
                           "  at prog.s(25): div\n"
                           "  called from prog.s(12): car addup\n"),
            std::string::npos)
      << run.error;
}

// Each kind of fault names the line it happened on, in a batch run.
TEST(ZemsimDebug, EveryFaultNamesItsLine) {
  // One fault: the instruction that causes it, the options it needs, and the exit status and
  // location line expected. The statuses differ from row to row, so one fault taken for another
  // shows up.
  struct Case {
    const char* what;
    const char* line5;  // the program's fifth line, after the start
    std::vector<std::string> options;
    int status;
    const char* expected;
  };
  const Case cases[] = {
      {"the key script used up", "        API     GetChar", {}, 7, "  at prog.s(5): API GetChar\n"},
      {"the cycle limit",
       "spin:   jr      spin",
       {"--max-cycles", "1000"},
       6,
       "  at prog.s(5): spin: jr spin\n"},
      {"an undocumented opcode", "        db      0feh", {}, 4, "  at prog.s(5): db 0feh\n"},
      {"an INT without a handler", "        int     [0f0h]", {}, 8, "  at prog.s(5): int [0f0h]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Built built = build(std::string("        include pccard.mac\n        include api.inc\n"
                                          "        external __zemMain\n__zemMain:\n") +
                              c.line5 + "\n        jp      [0feh]\n");
    std::vector<std::string> arguments{kit_tool("zemsim")};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.push_back(built.image.string());
    const ProgramResult run = run_program({arguments, built.folder, "", ""});
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.error.find(c.expected), std::string::npos) << run.error;
  }
}

// The kinds of the language's variables, as the compiler's records give
// them, over the program's data.
TEST(ZemsimDebug, PrintAndSetEveryKindOfVariable) {
  const Built built = build();
  const fs::path dbg = built.folder / "prog.dbg";
  std::string text = read_text(dbg);
  // The records have to stand before the closing end line, so the last "end" is looked for. Their
  // addresses follow the data section: count is at 104000, word at 104003, name at 104005, grid at
  // 10400B and names at 104011. L lies over count, total and divide, so L[1] is total.
  text.insert(text.rfind("end\n"),
              "variable \"C\" byte 104000\n"
              "variable \"W%\" word 104003\n"
              "variable \"N$\" string 104005 6\n"
              "variable \"G\" array 10400B 2 3\n"
              "variable \"L\" array 104000 3\n"
              "variable \"S$\" strings 104011 2 4\n");
  write_text(dbg, text);
  // The program is not started, so the values come from the loaded data and the set commands. G
  // has 2 rows of 3, so G[1,2] is element 1 * 3 + 2 = 5, the last of six, and G[2,0] is past the
  // last row. N$ has 6 bytes but takes 5 characters. The refused commands leave their variables as
  // they were: N$ is still "HELLO" and C is 0.
  const ProgramResult run = debug(built,
                                  "set W% 300\nset N$ \"HELLO\"\nset G[1,2] 7\nset S$[1] \"ABC\"\n"
                                  "set N$ \"TOOLONG\"\nset C 256\nset G[2,0] 1\n"
                                  "print C\nprint W%\nprint N$\nprint G[1,2]\nprint G\nprint G[1]\n"
                                  "print L[1]\nprint S$[1]\nprint S$\nprint Q\nprint C[1]\n");
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.output,
            "W% = 300\n"
            "N$ = \"HELLO\"\n"
            "G[1,2] = 7\n"
            "S$[1] = \"ABC\"\n"
            "N$ holds at most 5 characters\n"
            "C takes a number from -128 to 255\n"
            "index out of range for G\n"
            "C = 0\n"
            "W% = 300\n"
            "N$ = \"HELLO\"\n"
            "G[1,2] = 7\n"
            "G = 0 0 0 0 0 7\n"
            "G[1] = 0 0 7\n"
            "L[1] = 0\n"
            "S$[1] = \"ABC\"\n"
            "S$ = \"\" \"ABC\"\n"
            "no variable or symbol Q\n"
            "C is no array\n");
}

TEST(ZemsimDebug, ListScreenRegistersAndDisassembly) {
  const Built built = build();
  const ProgramResult run = debug(built, "break 9\ncontinue\nlist\ninfo registers\ndisassemble\nscreen\n");
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_NE(run.output.find("      4  code\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("=>    9  again: ld a,[count]\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("     14  cp a,#4\n"), std::string::npos) << run.output;
  // The low 15 bits of PC 9009h are 1009h, the same as those of the address 101009h shown beside
  // it. The match stops at "BA=", so the registers' values are left open.
  EXPECT_NE(run.output.find("PC=9009 (at 101009) BA="), std::string::npos) << run.output;
  EXPECT_NE(
      run.output.find("=> 101009  CE D0 00 40 LD A,[4000h]          ; prog.s(9): again: ld a,[count]\n"),
      std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("text screen, as the LCD shows it:\n\n\n\nLCD:\n"), std::string::npos)
      << run.output;
}

TEST(ZemsimDebug, NeedsTheDebugFileAndKnownCommands) {
  const Built built = build();
  // A command that fails does not stop the script: each of the four gets its own answer. finish
  // has no call to return from because the program was not started.
  const ProgramResult unknown = debug(built, "frobnicate\nbreak 999\nbreak nowhere\nfinish\n");
  // The 27 characters are the message up to the blank after the unknown word; the rest of that
  // line is left open.
  EXPECT_EQ(unknown.output.substr(0, 27), "unknown command frobnicate ");
  EXPECT_NE(unknown.output.find("no code at 999\nno code at nowhere\nno call to return from\n"),
            std::string::npos)
      << unknown.output;
  // This has to come after the run above, which needs the file for its answers about lines and
  // labels.
  fs::remove(built.folder / "prog.dbg");
  const ProgramResult missing = debug(built, "continue\n");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.error.find("--debug needs the debug file"), std::string::npos) << missing.error;
  // A debug file that does not parse is named; a batch run goes on without it.
  write_text(built.folder / "prog.dbg", "ZEMDBG 1\nline 0 0 0 0\nend\n");
  const ProgramResult broken = debug(built, "continue\n");
  EXPECT_EQ(broken.status, 1);
  EXPECT_NE(broken.error.find("prog.dbg: line 2: "), std::string::npos) << broken.error;
  // Status 6 is the cycle limit, so it shows that the program did run despite the broken debug
  // file; the limit of 5 cycles keeps that run short.
  const ProgramResult batch = run_program(
      {{kit_tool("zemsim"), "--keys", "", "--max-cycles", "5", built.image.string()}, built.folder, "", ""});
  EXPECT_EQ(batch.status, 6);
  EXPECT_NE(batch.error.find("prog.dbg: line 2: "), std::string::npos) << batch.error;
  EXPECT_NE(batch.error.find("(going on without it)"), std::string::npos) << batch.error;
}

}  // namespace
}  // namespace kit
