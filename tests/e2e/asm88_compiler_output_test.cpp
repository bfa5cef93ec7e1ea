// Real compiler output assembles: zem writes the .s, spp88 expands it with
// the kit's own include files (pccard.mac, api.inc), and asm88 must accept
// every line; a few lines are checked in the listing.
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "kit/tests/asm88_support.h"

namespace e2e {
namespace {

namespace chain_test = kit::chain_test;
using kit::asm88_test::assemble_in;
using kit::asm88_test::Assembly;

namespace fs = std::filesystem;

// Takes a program through zem, spp88 and asm88 in a fresh folder and keeps the outcome of the
// three stages, so a test can tell which one failed. The stages depend on each other's files:
// prog.zem becomes prog.s, then prog.ms, whose text is assembled. Tests check the statuses in that
// order, then look up single source lines in the assembler's report to compare their bytes.
struct Chain {
  chain_test::ProgramResult compile, preprocess;
  Assembly assembly;
};

Chain compile_and_assemble(const std::string& program) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  chain_test::write_text(folder / "prog.zem", program);
  Chain chain;
  // The -s switch makes zem stop at prog.s, leaving the next two tools to be run here one by one.
  chain.compile = chain_test::run_program({{ZEM_BINARY, "-s", "prog.zem"}, folder, "", ""});
  chain.preprocess =
      chain_test::run_program({{chain_test::kit_tool("spp88"), "-o", "prog.ms", "prog.s"}, folder, "", ""});
  chain.assembly = assemble_in(folder, chain_test::read_text(folder / "prog.ms"));
  return chain;
}

// The bytes column of the listing line showing `text`.
std::string listed(const std::string& report, const std::string& text) {
  // The source text starts at column 46 and the bytes fill columns 18 to 45. The text must match
  // to the line's end, tabs included, and the first match is returned.
  constexpr size_t kTextColumn = 46;
  size_t start = 0;
  while (start < report.size()) {
    size_t end = report.find('\n', start);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(start, end - start);
    // The length test comes first because substr throws when its start lies beyond the end of a
    // short line.
    if (line.size() > kTextColumn && line.substr(kTextColumn) == text) {
      std::string contents = line.substr(18, kTextColumn - 18);
      while (!contents.empty() && contents.back() == ' ') contents.pop_back();
      return contents;
    }
    start = end + 1;
  }
  return "(not listed)";
}

// The program mixes many statement kinds so that their generated lines all meet the real
// assembler. It is not meant to be run.
const char* const kStatements =
    "DIM T[3,4]\nDIM S$[5]\nA = 1\nN% = 1000\n"
    "FOR I = 1 TO 10\n  IF I = 5 THEN\n    PRINT \"five; six\"\n  ELSEIF I > 7 THEN\n    PRINT I;\n"
    "  ELSE\n    PRINT N%\n  ENDIF\nNEXT\n"
    "DATA 1,2,3\nDATA% 1000,2000\nREAD A, N%\nA$ = LEFT$(B$, 3)\nT[1,2] = 5\nS$[I] = \"abc\"\n"
    "GRAPH 1\nPSET 10,10\nLINE 1,2,30,20\nKEYMODE #KBD_NUMLOCK|KBD_SFTNUM\n"
    "IF A >= B THEN\nGOTO LBL\nENDIF\nN% = N% / 7\nA = A & $0F\n"
    "LBL:\nB = INPUT(5)\nPOKE 1,100,3\nR% = RND(1000)\nGOSUB SUB1\nEND\n"
    "SUB1:\nPUTCHAR `A`\nC$ = \"  x\"\nRETURN\n";

TEST(Asm88CompilerOutput, EveryLineOfACompiledProgramAssembles) {
  const Chain chain = compile_and_assemble(kStatements);
  ASSERT_EQ(chain.compile.status, 0) << chain.compile.output;
  ASSERT_EQ(chain.preprocess.status, 0) << chain.preprocess.error;
  ASSERT_EQ(chain.assembly.run.status, 0) << chain.assembly.run.error;
  EXPECT_EQ(chain.assembly.run.error, "");
  ASSERT_TRUE(chain.assembly.object) << chain.assembly.object_error;
  // Some values can be worked out by hand: 1000 is 03E8h and is stored low byte first as E8 03,
  // and DIM T[3,4] reserves 4*5 = 20 bytes, 14h, as subscripts start at 0. For five; six the
  // column shows the first eight of nine bytes.
  const std::map<std::string, std::string> lines = {
      {"\tld\tep,#pod __zemMain", "CE C5 00 r"},
      {"\tld\t[iy+l],a", "CE 47"},
      {"\tld\ta,#KBD_NUMLOCK|KBD_SFTNUM", "B0 03"},
      {"\tld\ta,#'A'", "B0 41"},
      {"\tjp\t[0feh]", "FD FE"},
      {"\t$jis\tfive; six", "66 69 76 65 3B 20 73 69"},
      {"\t$jis\t  x", "20 20 78"},  // leading blanks belong to the text
      {"\tdb\t[4*5]", "[14h bytes]"},
      {"\tdw\t1000,2000", "E8 03 D0 07"},
      {"\tcar\t__strleft", "F2 00 00 r"},
      {"\tld\tix,#_STR000\t;\"five; six\"", "C6 00 00 r"},
  };
  for (const auto& [text, bytes] : lines) EXPECT_EQ(listed(chain.assembly.report, text), bytes) << text;
}

TEST(Asm88CompilerOutput, AJumpOverALongBlockTakesTheLongForm) {
  std::string program = "A = 1\nIF A = 1 THEN\n";
  // Thirty PRINT statements push the end of the first IF block out of reach of a short jump, while
  // the second block holds just one.
  for (int i = 0; i < 30; ++i) program += "PRINT A\n";
  program += "ENDIF\nIF A = 2 THEN\nPRINT A\nENDIF\n";
  const Chain chain = compile_and_assemble(program);
  ASSERT_EQ(chain.assembly.run.status, 0) << chain.assembly.run.error;
  // Only the opcode is compared, as the distance changes with the code of PRINT: EF is the long
  // form of jr nz and E7 the short one. A missing line gives (n and fails as well.
  EXPECT_EQ(listed(chain.assembly.report, "\tjr\tnz,15000$").substr(0, 2), "EF");
  EXPECT_EQ(listed(chain.assembly.report, "\tjr\tnz,15001$").substr(0, 2), "E7");
}

}  // namespace
}  // namespace e2e
