// Stores stay inside their variable's storage, and the values a program
// names are the values it gets: string cuts, string rows, long constants,
// character constants and labels.  Whole programs compiled by zem, run in
// zemsim, the text screen compared.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

struct StorageCase {
  std::string name;
  std::string source;
  std::string keys;
  std::vector<std::string> screen;  // the 3 rows
};

void PrintTo(const StorageCase& c, std::ostream* out) { *out << c.name; }

class E2eStorage : public ::testing::TestWithParam<StorageCase> {};

TEST_P(E2eStorage, ShowsTheExpectedScreen) {
  const StorageCase& c = GetParam();
  const SimulatorRun run = compile_and_run(c.source, c.keys);
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_EQ(run.screen, c.screen);
}

std::string case_name(const ::testing::TestParamInfo<StorageCase>& info) { return info.param.name; }

// A string stored into a target of `room` bytes keeps room - 1 characters.
std::string cut(const std::string& text, size_t room) { return text.substr(0, room - 1); }

const std::string kTen = "ABCDEFGHIJ";
const std::string kLong = "a text of 49 characters that runs past 33 bytes.!";

// One store of every kind into S$ of 5 bytes, with a byte and a word
// entered right after it: the screen shows the stored value and both
// neighbours unchanged.
struct StoreKind {
  std::string name;
  std::string lines;  // the store, with what it needs before it
  std::string value;  // what the store means before any cut
  std::string keys;
};

std::vector<StorageCase> neighbour_cases() {
  const std::vector<StoreKind> kinds = {
      {"Literal", "S$ = \"" + kTen + "\"\n", kTen, ""},
      {"LiteralThatFits", "S$ = \"ABCD\"\n", "ABCD", ""},
      {"LiteralOneTooLong", "S$ = \"ABCDE\"\n", "ABCDE", ""},
      {"Variable", "T$ = \"" + kTen + "\"\nS$ = T$\n", kTen, ""},
      {"Join", "S$ = \"ABC\" + \"DEFGH\"\n", "ABCDEFGH", ""},
      {"JoinThatFits", "S$ = \"AB\" + \"CD\"\n", "ABCD", ""},
      {"JoinOntoTheTarget", "S$ = \"AB\"\nS$ = S$ + \"CDEFG\"\n", "ABCDEFG", ""},
      {"JoinBeforeTheTarget", "S$ = \"AB\"\nS$ = \"CDEFG\" + S$\n", "CDEFGAB", ""},
      {"JoinOfTheTargetTwice", "S$ = \"ABC\"\nS$ = S$ + S$\n", "ABCABC", ""},
      {"Left", "T$ = \"" + kTen + "\"\nS$ = LEFT$(T$, 8)\n", kTen.substr(0, 8), ""},
      {"Right", "T$ = \"" + kTen + "\"\nS$ = RIGHT$(T$, 8)\n", kTen.substr(2), ""},
      {"Mid", "T$ = \"" + kTen + "\"\nS$ = MID$(T$, 2, 8)\n", kTen.substr(1, 8), ""},
      {"MidOfTheTargetItself", "S$ = \"ABCD\"\nS$ = MID$(S$, 2, 9)\n", "BCD", ""},
      {"StrOfAWord", "S$ = STR$(65535)\n", "65535", ""},
      {"StrThatFits", "S$ = STR$(1234)\n", "1234", ""},
      {"InputOfAVariableLength", "L = 200\nS$ = INPUT(L)\n", kTen, kTen + "\\n"},
      {"InputOfLengthZero", "L = 0\nS$ = INPUT(L)\n", kTen, kTen + "\\n"},
  };
  std::vector<StorageCase> cases;
  for (const StoreKind& kind : kinds) {
    const std::string source = "DIM S$[4]\nZ = 77\nY% = 4660\n" + kind.lines +
                               "LOCATE 0, 0\nPRINT S$\nPRINT Z;\nPRINT \"/\";\nPRINT Y%\n";
    cases.push_back({kind.name, source, kind.keys, {cut(kind.value, 5), "77/4660", ""}});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(NeighboursKeepTheirValues, E2eStorage, ::testing::ValuesIn(neighbour_cases()),
                         case_name);

// The work buffer of a typed number is 128 bytes: a length known only when
// the program runs is held to it.  Z is entered after the buffer and stored
// before the input runs.
const std::string kNumberInputOverTheBuffer =
    "GOTO SETUP\n"
    "READING:\n"
    "N% = INPUT(L)\n"
    "GOTO SHOW\n"
    "SETUP:\n"
    "Z = 9\n"
    "L = 0\n"
    "GOTO READING\n"
    "SHOW:\n"
    "CLS\n"
    "PRINT Z\n";

INSTANTIATE_TEST_SUITE_P(
    Storage, E2eStorage,
    ::testing::Values(
        // A string never declared has 33 bytes: 32 characters fit.
        StorageCase{"UndeclaredStringTakesWhatFits",
                    "S$ = \"\"\nN = 5\nS$ = \"" + kLong +
                        "\"\nL = LEN(S$)\nPRINT N;\nPRINT \"/\";\nPRINT L\nT$ = RIGHT$(S$, 6)\nPRINT T$\n",
                    "",
                    {" 5/32", cut(kLong, 33).substr(26), ""}},
        StorageCase{"DeclaredStringTakesItsLength",
                    "DIM S$[20]\nN = 5\nS$ = \"" + kLong + "\"\nPRINT S$\nPRINT N\n",
                    "",
                    {cut(kLong, 21).substr(0, 16), cut(kLong, 21).substr(16), " 5"}},
        StorageCase{"ByteThenWordGetsTwoBytes",
                    "N = 1\nN% = 300\nM = 7\nPRINT M\nPRINT N%\n",
                    "",
                    {" 7", " 300", ""}},
        StorageCase{"ByteThenWordByRead",
                    "N = 1\nRESTORE TABLE\nREAD N%\nM = 7\nPRINT M\nPRINT N%\nEND\nTABLE:\nDATA% 300\n",
                    "",
                    {" 7", " 300", ""}},
        StorageCase{"ByteThenStringGetsAString",
                    "N = 1\nN$ = \"" + kLong + "\"\nM = 7\nPRINT M\nN$ = \"HELLO\"\nPRINT N$\n",
                    "",
                    {" 7", "HELLO", ""}},
        StorageCase{"NumberInputHeldToItsBuffer",
                    kNumberInputOverTheBuffer,
                    std::string(140, '1') + "\\n",
                    {" 9", "", ""}}),
    case_name);

// Rows of a string array of 9 bytes a row: every string function, LEN, VAL,
// TEXTWIDTH and a join reach the row named, as a source and as a target.
const std::string kRows = "DIM N$[3,8]\nN$[0] = \"ZERO\"\nN$[1] = \"ONE\"\nN$[2] = \"TWO\"\nI = 2\n";

INSTANTIATE_TEST_SUITE_P(
    StringRows, E2eStorage,
    ::testing::Values(
        StorageCase{"LenAndJoin",
                    kRows + "L = LEN(N$[1])\nN$[1] = \"X\" + \"Y\"\nPRINT L\nPRINT N$[0]\nPRINT N$[1]\n",
                    "",
                    {" 3", "ZERO", "XY"}},
        StorageCase{
            "LenOfAVariableRow", kRows + "N$[2] = \"SEVEN\"\nL = LEN(N$[I])\nPRINT L\n", "", {" 5", "", ""}},
        StorageCase{"ValAndTextwidth",
                    kRows + "N$[1] = \"321\"\nV% = VAL(N$[1])\nW = TEXTWIDTH(N$[2])\nPRINT V%\nPRINT W\n",
                    "",
                    {" 321", "18", ""}},
        StorageCase{"LeftRightMidFromARow",
                    kRows + "A$ = LEFT$(N$[1], 2)\nB$ = RIGHT$(N$[2], 2)\nC$ = MID$(N$[I], 2, 1)\n"
                            "PRINT A$\nPRINT B$\nPRINT C$\n",
                    "",
                    {"ON", "WO", "W"}},
        StorageCase{"LeftRightMidIntoARow",
                    kRows + "N$[1] = LEFT$(N$[0], 2)\nN$[2] = RIGHT$(N$[0], 3)\nN$[3] = MID$(N$[0], 2, 2)\n"
                            "PRINT N$[1]\nPRINT N$[2]\nPRINT N$[3]\n",
                    "",
                    {"ZE", "ERO", "ER"}},
        StorageCase{"StrIntoARow",
                    kRows + "N$[I] = STR$(300)\nN$[1] = STR$(I)\nPRINT N$[2]\nPRINT N$[1]\nPRINT N$[0]\n",
                    "",
                    {"300", "2", "ZERO"}},
        StorageCase{"JoinOfRows",
                    kRows + "N$[3] = N$[1] + N$[2]\nN$[1] = N$[1] + \"!\"\nN$[2] = \"<\" + N$[2]\n"
                            "PRINT N$[3]\nPRINT N$[1]\nPRINT N$[2]\n",
                    "",
                    {"ONETWO", "ONE!", "<TWO"}},
        StorageCase{
            "JoinOfAnotherRowOfTheTarget",
            kRows + "N$[1] = \"A\" + N$[0]\nN$[I] = N$[I] + N$[I]\nPRINT N$[1]\nPRINT N$[2]\nPRINT N$[0]\n",
            "",
            {"AZERO", "TWOTWO", "ZERO"}},
        StorageCase{"RowCutKeepsTheNextRow",
                    kRows +
                        "N$[1] = \"123456789012\"\nN$[I] = N$[I] + \"3456789\"\nPRINT N$[1]\nPRINT N$[2]\n"
                        "PRINT N$[3]\n",
                    "",
                    {"12345678", "TWO34567", ""}}),
    case_name);

// Numeric constants of any length keep their low 16 bits (the values
// modulo 65536 are worked out by hand in the comments).
INSTANTIATE_TEST_SUITE_P(
    Constants, E2eStorage,
    ::testing::Values(StorageCase{"TakenModulo65536",
                                  "B = 4294967296\n"             // 2^32: 0
                                  "C = 4294967551\n"             // 2^32 + 255: 255
                                  "H = $10000FF\n"               // 255
                                  "D% = 4294967297\n"            // 1
                                  "X% = 99999999999999999999\n"  // 65535
                                  "X% = X% + 1\n"
                                  "PRINT B;\nPRINT \"/\";\nPRINT C;\nPRINT \"/\";\nPRINT H\n"
                                  "PRINT D%;\nPRINT \"/\";\nPRINT X%\n"
                                  "E = 0\nRESTORE TABLE\nREAD E\n"
                                  "N = 0\nFOR I = 1 TO 4294967299\nN = N + 1\nNEXT\n"  // 3 passes
                                  "PRINT E;\nPRINT \"/\";\nPRINT N\nEND\n"
                                  "TABLE:\nDATA 4294967298\n",  // 2
                                  "",
                                  {" 0/255/255", "   1/   0", " 2/ 3"}},
                      StorageCase{"EdgesOfTheWord",
                                  "A% = 65535\nA% = A% + 1\nB% = 65536\nC% = 131071\nC% = C% + 2\n"
                                  "PRINT A%;\nPRINT \"/\";\nPRINT B%;\nPRINT \"/\";\nPRINT C%\n",
                                  "",
                                  {"   0/   0/   1", "", ""}}),
    case_name);

// A character constant is any one byte; the rest of its line is prepared as
// usual (upper-cased, the comment dropped).
INSTANTIATE_TEST_SUITE_P(
    CharacterConstants, E2eStorage,
    ::testing::Values(
        StorageCase{"BackslashComparesWith92",
                    "b = 92\nif b = `\\` then\nprint \"T\";\nendif\nc = `\\` + 1\nprint c\n",
                    "",
                    {"T93", "", ""}},
        StorageCase{"QuoteKeepsTheCommentOut", "PRINT `\"`; ' comment\nPRINT \"X\";\n", "", {"34X", "", ""}},
        StorageCase{"ApostropheIsNoComment",
                    "c = `'` ' the comment\nif c = `'` then\nprint c;\nendif\nd = ```\nprint d;\n"
                    "e = `a`\nprint e\n",
                    "",
                    {"399697", "", ""}},
        StorageCase{"InADataRow",
                    "d = 0\ne = 0\nf = 0\nrestore table\nread d, e, f\nprint d;\nprint e;\nprint f\nend\n"
                    "table:\ndata `\"`, `'`, `\\` ' three characters\n",
                    "",
                    {"343992", "", ""}},
        StorageCase{"AHighByte", "A = `\xB1`\nPRINT A\n", "", {"177", "", ""}}),
    case_name);

// Labels that begin with a digit are labels, for jumps, calls and RESTORE.
INSTANTIATE_TEST_SUITE_P(
    Labels, E2eStorage,
    ::testing::Values(
        StorageCase{"DigitsAndLetters",
                    "GOTO 1A\nPRINT \"NO\";\n1A:\nPRINT \"A\";\nGOSUB 2B\nA = 1\nIF A = 1 GOTO 3C\n"
                    "PRINT \"NO\";\n3C:\nPRINT \"C\"\nEND\n2B:\nPRINT \"B\";\nRETURN\n",
                    "",
                    {"ABC", "", ""}},
        StorageCase{"NumbersStillJump",
                    "GOTO 100\nPRINT \"NO\";\n100:\nPRINT \"A\";\nGOSUB 200\nA = 1\nIF A = 1 GOTO 300\n"
                    "PRINT \"NO\";\n300:\nPRINT \"C\"\nEND\n200:\nPRINT \"B\";\nRETURN\n",
                    "",
                    {"ABC", "", ""}},
        StorageCase{"RestoreToANumber",
                    "A = 0\nB = 0\nRESTORE 100\nREAD A\nRESTORE 2X\nREAD B\nPRINT A;\nPRINT \"/\";\nPRINT B\n"
                    "END\n2X:\nDATA 9\n100:\nDATA 7\n",
                    "",
                    {" 7/ 9", "", ""}}),
    case_name);

}  // namespace
}  // namespace e2e
