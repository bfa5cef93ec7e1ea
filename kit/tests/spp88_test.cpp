// spp88 run as a program on small sources: the exact .ms it writes, where it
// finds include files, and its diagnostics.
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chain_support.h"

namespace kit::chain_test {
namespace {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;  // relative name -> contents

// The result of one spp88 run. has_output is kept apart from output so that a test can tell a
// missing prog.ms from an empty one without relying on what the text holds.
struct Preprocessed {
  ProgramResult run;
  bool has_output = false;
  std::string output;  // prog.ms
};

// Writes the files into a fresh folder and runs `spp88 [extra] -o prog.ms
// prog.s` there.
Preprocessed preprocess(const Files& files, std::vector<std::string> extra = {}) {
  // The folder is also the program's working directory, so files are named relative to it and the
  // expected markers and messages can say plain prog.s instead of a path that differs from run to
  // run.
  const fs::path folder = fresh_scratch_folder();
  // A name may contain a folder, as sub/two.inc does. No folder is created here, so this relies on
  // write_text to make the missing parents.
  for (const auto& [name, text] : files) write_text(folder / name, text);
  std::vector<std::string> arguments = {kit_tool("spp88")};
  arguments.insert(arguments.end(), extra.begin(), extra.end());
  // The source comes last and its name is fixed, so every set of files passed in must have an
  // entry prog.s. The extra options stand before these arguments.
  arguments.insert(arguments.end(), {"-o", "prog.ms", "prog.s"});
  Preprocessed result;
  result.run = run_program({arguments, folder, "", ""});
  // Checked on its own because a failed run has to leave no prog.ms. The error cases put an old
  // one among their files, so true here can also mean that the old file survived.
  result.has_output = fs::exists(folder / "prog.ms");
  result.output = read_text(folder / "prog.ms");
  return result;
}

// One source tree and the full prog.ms it must give. The name becomes part of the test's name, so
// GoogleTest needs it to be unique in its list and made of letters and digits, without spaces or
// dashes.
struct ExpansionCase {
  const char* name;
  Files files;
  std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// ExpansionCase. Without it a parameter would be printed as the raw bytes of the struct.
void PrintTo(const ExpansionCase& c, std::ostream* out) { *out << c.name; }

// Empty because all state comes from the parameter. It is a type of its own so that the expansion
// list and the error list run through different test bodies.
class Spp88Expansion : public ::testing::TestWithParam<ExpansionCase> {};

TEST_P(Spp88Expansion, WritesTheExpectedLines) {
  // EXPECT is used for all three checks below, so a failing case shows the program's message, its
  // status and the wrong text together.
  const Preprocessed result = preprocess(GetParam().files);
  EXPECT_EQ(result.run.error, "");
  EXPECT_EQ(result.run.status, 0);
  // The comparison is byte for byte. PlainLinesPassUnchanged shows what may differ from the
  // source: a CR LF line end comes out as LF, and a last line without a line end gets one. Bytes
  // above 7Fh, tabs, quotes and comments have to come through as they were.
  EXPECT_EQ(result.output, GetParam().expected);
}

const std::string kApiMacro =
    "API\tmacro\tservice\n"
    "\tld\ta,#service\n"
    "\tint\t[20h]\n"
    "\tendm\n";

INSTANTIATE_TEST_SUITE_P(Cases, Spp88Expansion,
                         ::testing::Values(ExpansionCase{"PlainLinesPassUnchanged",
                                                         {{"prog.s",
                                                           "; \x83\x65\x83\x58\x83\x67 text\r\n"
                                                           "external\t__zemMain\r\n"
                                                           "\t$jis\tHello; it's \"me\"\n"
                                                           "\n"
                                                           "_L: ld a,#';'\t; comment\n"
                                                           "\tend"}},
                                                         "#line 1 \"prog.s\"\n"
                                                         "; \x83\x65\x83\x58\x83\x67 text\n"
                                                         "external\t__zemMain\n"
                                                         "\t$jis\tHello; it's \"me\"\n"
                                                         "\n"
                                                         "_L: ld a,#';'\t; comment\n"
                                                         "\tend\n"},
                                           ExpansionCase{"IncludesAreMarkedWhereTheyStartAndEnd",
                                                         {{"prog.s",
                                                           "\tinclude\tone.inc\n"
                                                           "\tINCLUDE \"sub/two.inc\" ; nested\n"
                                                           "\tnop\n"},
                                                          {"one.inc", "A equ 1\nB equ 2\n"},
                                                          {"sub/two.inc", "\tinclude three.inc\nC equ 3\n"},
                                                          {"sub/three.inc", "D equ 4\n"}},
                                                         "#line 1 \"one.inc\"\n"
                                                         "A equ 1\n"
                                                         "B equ 2\n"
                                                         "#line 1 \"sub/three.inc\"\n"
                                                         "D equ 4\n"
                                                         "#line 2 \"sub/two.inc\"\n"
                                                         "C equ 3\n"
                                                         "#line 3 \"prog.s\"\n"
                                                         "\tnop\n"},
                                           ExpansionCase{"MacroLinesCarryTheLineOfTheCall",
                                                         {{"prog.s", kApiMacro + "\tAPI\tClearScreen\n"
                                                                                 "\tnop\n"}},
                                                         "#line 5 \"prog.s\"\n"
                                                         "\tld\ta,#ClearScreen\n"
                                                         "#line 5 \"prog.s\"\n"
                                                         "\tint\t[20h]\n"
                                                         "\tnop\n"},
                                           ExpansionCase{"OnlyTheFirstWordCallsAMacro",
                                                         {{"prog.s", kApiMacro + "API:\tld\ta,API\n"
                                                                                 "API\tequ\t3\n"
                                                                                 "\tjr\tAPI\n"
                                                                                 "start:\tapi\tCls\n"}},
                                                         "#line 5 \"prog.s\"\n"
                                                         "API:\tld\ta,API\n"
                                                         "API\tequ\t3\n"
                                                         "\tjr\tAPI\n"
                                                         "start:\n"
                                                         "#line 8 \"prog.s\"\n"
                                                         "\tld\ta,#Cls\n"
                                                         "#line 8 \"prog.s\"\n"
                                                         "\tint\t[20h]\n"},
                                           ExpansionCase{"ParametersAreWholeWordsOutsideQuotes",
                                                         {{"prog.s",
                                                           "put macro x, Y,z\n"
                                                           "\tld\tx,[ix+y]\n"
                                                           "\tld\txp,#'x'\n"
                                                           "\tdb\tz,\"z\"\n"
                                                           "\tendm\n"
                                                           "\tPUT a , 1 , ''' ; the quote character\n"
                                                           "\tput\t[hl],(2,3) ; comment\n"}},
                                                         "#line 6 \"prog.s\"\n"
                                                         "\tld\ta,[ix+1]\n"
                                                         "#line 6 \"prog.s\"\n"
                                                         "\tld\txp,#'x'\n"
                                                         "#line 6 \"prog.s\"\n"
                                                         "\tdb\t''',\"z\"\n"
                                                         "\tld\t[hl],[ix+(2,3)]\n"
                                                         "#line 7 \"prog.s\"\n"
                                                         "\tld\txp,#'x'\n"
                                                         "#line 7 \"prog.s\"\n"
                                                         "\tdb\t,\"z\"\n"},
                                           ExpansionCase{"LocalNamesAreNewInEachExpansion",
                                                         {{"prog.s",
                                                           "wait macro\n"
                                                           "\tlocal\tagain, done\n"
                                                           "again:\tjr\tdone\n"
                                                           "done:\n"
                                                           "\tendm\n"
                                                           "\twait\n"
                                                           "\twait\n"}},
                                                         "#line 6 \"prog.s\"\n"
                                                         "__L0001:\tjr\t__L0002\n"
                                                         "#line 6 \"prog.s\"\n"
                                                         "__L0002:\n"
                                                         "__L0003:\tjr\t__L0004\n"
                                                         "#line 7 \"prog.s\"\n"
                                                         "__L0004:\n"},
                                           ExpansionCase{"ExitmEndsOnlyItsOwnExpansion",
                                                         {{"prog.s",
                                                           "inner macro\n"
                                                           "\tdb 1\n"
                                                           "\texitm\n"
                                                           "\tdb 2\n"
                                                           "\tendm\n"
                                                           "outer macro\n"
                                                           "\tinner\n"
                                                           "\tdb 3\n"
                                                           "\tEXITM\n"
                                                           "\tdb 4\n"
                                                           "\tendm\n"
                                                           "\touter\n"}},
                                                         "#line 12 \"prog.s\"\n"
                                                         "\tdb 1\n"
                                                         "#line 12 \"prog.s\"\n"
                                                         "\tdb 3\n"},
                                           ExpansionCase{"ARedefinitionReplacesAndMacrosMayDefineMacros",
                                                         {{"prog.s",
                                                           "m macro\n"
                                                           "\tdb 1\n"
                                                           "\tendm\n"
                                                           "maker macro name,value\n"
                                                           "name macro\n"
                                                           "\tdb value\n"
                                                           "\tendm\n"
                                                           "\tendm\n"
                                                           "\tmaker m,9\n"
                                                           "\tm\n"}},
                                                         "#line 10 \"prog.s\"\n"
                                                         "\tdb 9\n"}),
                         [](const ::testing::TestParamInfo<ExpansionCase>& info) { return info.param.name; });

TEST(Spp88, AHugeLinePassesThrough) {
  // 1 << 20 is 1,048,576 characters without a blank, so the whole line is also a single first
  // word, the place where a macro name is looked for. A fixed line or word buffer of ordinary size
  // would cut it.
  const std::string line(1 << 20, 'x');
  const Preprocessed result = preprocess({{"prog.s", "\tdb 1\n" + line + "\n"}});
  EXPECT_EQ(result.run.status, 0);
  EXPECT_EQ(result.output, "#line 1 \"prog.s\"\n\tdb 1\n" + line + "\n");
}

// Where `include` looks: the including file's folder, the current folder,
// -I folders, then the kit's folder beside the program's own folder.
TEST(Spp88, IncludeSearchOrder) {
  const fs::path folder = fresh_scratch_folder();
  // The source lies in src while the program runs in the folder above, so that the including
  // file's folder and the current folder are different places. Each include in turn is first found
  // one step later in the search order.
  write_text(folder / "src/prog.s",
             "\tinclude near.inc\n\tinclude cwd.inc\n\tinclude extra.inc\n"
             "\tinclude kit.inc\n\tinclude installed.inc\n");
  write_text(folder / "src/near.inc", "; src near\n");
  // A rival for src/near.inc: if the current folder were searched first, the output would say "cwd
  // near".
  write_text(folder / "near.inc", "; cwd near\n");
  write_text(folder / "cwd.inc", "; cwd\n");
  write_text(folder / "extra/extra.inc", "; extra\n");
  // The same name is in the kit's folder below, so this copy shows that an -I folder goes before
  // the kit.
  write_text(folder / "extra/kit.inc", "; extra kit\n");
  write_text(folder / "tools/include/kit.inc", "; kit\n");
  // The kit has two include folders, tools/include and tools/share/zem/include. This name exists
  // only in the second, so it is reached after all the other places have failed.
  write_text(folder / "tools/share/zem/include/installed.inc", "; installed\n");
  // copy_file does not create the target's folder, so it has to exist first.
  fs::create_directories(folder / "tools/bin");
  // The kit's folder is found from where the program itself lies. Running a copy in tools/bin
  // makes that the tools folder of this test, with the files written above, and not the one beside
  // the built program.
  fs::copy_file(kit_tool("spp88"), folder / "tools/bin/spp88");

  // The program is started by a relative path, which makes it harder for it to find its own
  // folder; the marker for installed.inc below shows the result.
  const ProgramResult run =
      run_program({{"tools/bin/spp88", "-I", "extra", "-o", "prog.ms", "src/prog.s"}, folder, "", ""});
  EXPECT_EQ(run.error, "");
  ASSERT_EQ(run.status, 0);
  // A file found through the kit is named by the kit's full path, with no tools/bin/.. left in it,
  // while files found in the other places keep short relative names.
  const std::string kit = (folder / "tools").string();
  // There is no marker for src/prog.s, because its lines are all includes and give no output of
  // their own.
  EXPECT_EQ(read_text(folder / "prog.ms"),
            "#line 1 \"src/near.inc\"\n; src near\n"
            "#line 1 \"cwd.inc\"\n; cwd\n"
            "#line 1 \"extra/extra.inc\"\n; extra\n"
            "#line 1 \"extra/kit.inc\"\n; extra kit\n"
            "#line 1 \"" +
                kit + "/share/zem/include/installed.inc\"\n; installed\n");

  // Without -I the kit's own folder supplies kit.inc.
  const ProgramResult without_extra =
      run_program({{"tools/bin/spp88", "-o", "prog.ms", "src/prog.s"}, folder, "", ""});
  EXPECT_EQ(without_extra.error, "src/prog.s(3): cannot find include file extra.inc\n");
  // Leaves out extra.inc, which cannot be found without -I, so that the next run succeeds and its
  // output can be read.
  write_text(folder / "src/prog.s", "\tinclude kit.inc\n");
  ASSERT_EQ(run_program({{"tools/bin/spp88", "-o", "prog.ms", "src/prog.s"}, folder, "", ""}).status, 0);
  // The text "; kit" in place of "; extra kit" shows which of the two files was taken.
  EXPECT_EQ(read_text(folder / "prog.ms"), "#line 1 \"" + kit + "/include/kit.inc\"\n; kit\n");
}

// One source tree and the errors it must give. As with ExpansionCase, prog.s must be present and
// the name must be usable in a test name.
struct ErrorCase {
  const char* name;
  // Contents may hold NUL bytes if the string is built with its length. BinarySource passes 12:
  // five bytes for the nop line, one for 7Fh, three letters and three control bytes. Its literal
  // is split after \x7f because the E that follows is a hex digit and would be read into the
  // escape.
  Files files;
  // The complete error output, with every message in order. Several cases expect more than one, so
  // the program must go on after an error and not stop at the first.
  std::string diagnostics;
};

void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

class Spp88Error : public ::testing::TestWithParam<ErrorCase> {};

// Every error names the file and line, fails the run and leaves no .ms,
// not even one from an earlier run.
TEST_P(Spp88Error, ReportsAndWritesNothing) {
  // GetParam gives a const reference, so the case is copied before a file is added to it.
  Files files = GetParam().files;
  // Without an old prog.ms in place, has_output would be false even for a program that stops on an
  // error and leaves earlier output alone.
  files["prog.ms"] = "stale output\n";
  const Preprocessed result = preprocess(files);
  EXPECT_EQ(result.run.error, GetParam().diagnostics);
  EXPECT_EQ(result.run.status, 1);
  EXPECT_FALSE(result.has_output);
}

// Adds a chain of include files to the map and returns the line that starts it. For depth 3,
// n1.inc includes n2.inc, n2.inc includes n3.inc, and n3.inc holds a nop. The depth must be at
// least 1, since the returned line names n1.inc.
std::string nested_includes(Files& files, int depth) {
  for (int i = 1; i < depth; ++i) {
    files["n" + std::to_string(i) + ".inc"] = "\tinclude n" + std::to_string(i + 1) + ".inc\n";
  }
  // The last file has to exist: otherwise a chain that is too long could fail for a missing file
  // instead of for its depth.
  files["n" + std::to_string(depth) + ".inc"] = "\tnop\n";
  return "\tinclude n1.inc\n";
}

Files deep_includes(int depth) {
  Files files;
  // The call inserts into the map that is being assigned to. That works whichever side is
  // evaluated first, because inserting into a std::map leaves references to its elements valid.
  files["prog.s"] = nested_includes(files, depth);
  return files;
}

// Each level calls the next twice, so the output doubles with every level.
Files exploding_macros() {
  // The innermost macro gives one line with 65,536 digits, so few levels are needed to reach the
  // limit while the source itself stays small.
  std::string source = "m0 macro\n\tdb " + std::string(1 << 16, '1') + "\n\tendm\n";
  // m12 expands to 2^12 = 4,096 copies of the m0 line, or 256 MiB of digits, four times the 64 MiB
  // limit. No macro calls itself, so the check for recursion cannot end the run first.
  for (int level = 1; level <= 12; ++level) {
    const std::string previous = "m" + std::to_string(level - 1);
    source += "m" + std::to_string(level) + " macro\n\t" + previous + "\n\t" + previous + "\n\tendm\n";
  }
  return {{"prog.s", source + "\tm12\n"}};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Spp88Error,
    ::testing::Values(
        ErrorCase{"MissingInclude",
                  {{"prog.s", "\tnop\n\tinclude nothere.inc\n\tinclude\n"}},
                  "prog.s(2): cannot find include file nothere.inc\n"
                  "prog.s(3): INCLUDE needs a file name\n"},
        ErrorCase{"ErrorInAnIncludeNamesThatFile",
                  {{"prog.s", "\tinclude a.inc\n"}, {"a.inc", "\tnop\n\tendm\n"}},
                  "a.inc(2): ENDM without MACRO\n"},
        ErrorCase{"RecursiveInclude",
                  {{"prog.s", "\tinclude a.inc\n"},
                   {"a.inc", "\tinclude b.inc\n"},
                   {"b.inc", "\tnop\n\tinclude ./a.inc\n"}},
                  "b.inc(2): include file ./a.inc includes itself\n"},
        ErrorCase{"IncludesNestedTooDeep", deep_includes(33),
                  "n32.inc(1): include files nested more than 32 deep\n"},
        ErrorCase{
            "MacroWithoutEnd", {{"prog.s", "\tnop\nm macro a\n\tnop\n"}}, "prog.s(2): MACRO m has no ENDM\n"},
        ErrorCase{"DirectivesOutOfPlace",
                  {{"prog.s", "\texitm\n\tLocal x\nlab: endm\n\tmacro\n"}},
                  "prog.s(1): EXITM outside a macro\n"
                  "prog.s(2): LOCAL outside a macro\n"
                  "prog.s(3): a label cannot stand before ENDM\n"
                  "prog.s(3): ENDM without MACRO\n"
                  "prog.s(4): MACRO needs a name before it\n"},
        ErrorCase{"BadNames",
                  {{"prog.s",
                    "1x macro\n\tendm\ninclude macro\n\tendm\n"
                    "m macro a,a,#b\n\tendm\n"
                    "n macro\n\tlocal 9$\n\tendm\n\tn\n"}},
                  "prog.s(1): '1x' cannot name a macro\n"
                  "prog.s(3): INCLUDE is a directive and cannot name a macro\n"
                  "prog.s(5): parameter a given twice\n"
                  "prog.s(5): '#b' cannot name a macro parameter\n"
                  "prog.s(10): '9$' cannot be a LOCAL name\n"},
        ErrorCase{"MacroCallingItself",
                  {{"prog.s", "a macro\n\tb\n\tendm\nb macro\n\ta\n\tendm\n\tnop\n\ta\n"}},
                  "prog.s(8): macro a calls itself\n"},
        ErrorCase{"TooManyArguments",
                  {{"prog.s", "m macro x\n\tdb x\n\tendm\n\tm 1,2\n"}},
                  "prog.s(4): macro m takes 1 argument(s), not 2\n"},
        ErrorCase{"BinarySource",
                  {{"prog.s", std::string("\tnop\n\x7f"
                                          "ELF\0\1\2",
                                          12)}},
                  "prog.s(2): binary data (a NUL byte), not an assembler source\n"},
        ErrorCase{"BinaryInclude",
                  {{"prog.s", "\tinclude blob.inc\n"}, {"blob.inc", std::string("\0\0", 2)}},
                  "blob.inc(1): binary data (a NUL byte), not an assembler source\n"},
        ErrorCase{"RunawayExpansion", exploding_macros(), "prog.s(52): macro expansions exceed 64 MiB\n"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return info.param.name; });

TEST(Spp88, CommandLineErrors) {
  const fs::path folder = fresh_scratch_folder();
  write_text(folder / "prog.s", "\tnop\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // These errors come before any source line is read, so they start with the program's name or the
  // usage text and not with a file and line. In the second option case -o is the last argument,
  // which is why it has no value.
  const std::vector<Case> cases = {
      {{}, "usage: spp88 [-o output] [-I folder]... [-l prefix] source\n"},
      {{"-x", "prog.s"}, "spp88: unknown option -x\n"},
      {{"prog.s", "-o"}, "spp88: option -o needs a value\n"},
      {{"prog.s", "other.s"}, "spp88: more than one source file: other.s\n"},
      {{"-o", "prog.ms", "missing.s"}, "spp88: cannot open missing.s: No such file or directory\n"},
      {{"-o", "prog.s", "prog.s"}, "spp88: the output prog.s would overwrite the source\n"},
      {{"-l", "9", "prog.s"}, "spp88: the prefix 9 cannot start a name\n"},
  };
  // The cases share one folder because none of them may write anything; a file left by any of them
  // shows in the check after the loop.
  for (const Case& c : cases) {
    std::vector<std::string> arguments = {kit_tool("spp88")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    const ProgramResult run = run_program({arguments, folder, "", ""});
    EXPECT_EQ(run.error, c.error);
    EXPECT_EQ(run.status, 1);
  }
  // Cases without a usable -o, such as the bad prefix, would write the default prog.ms if they
  // went on. Finding prog.s alone rules that out for all cases at once.
  EXPECT_EQ(folder_entries(folder), std::vector<std::string>{"prog.s"});
}

TEST(Spp88, DefaultOutputNameAndLocalPrefix) {
  const fs::path folder = fresh_scratch_folder();
  write_text(folder / "prog.s", "m macro\n\tlocal x\nx:\n\tendm\n\tm\n");
  // No -o is given, so the output name comes from the source: prog.s gives prog.ms.
  const ProgramResult run = run_program({{kit_tool("spp88"), "-l", "zz", "prog.s"}, folder, "", ""});
  EXPECT_EQ(run.status, 0);
  // A local name is the prefix followed by a four-digit counter that starts at 1. With -l zz the
  // first is zz0001, where the default prefix gives __L0001.
  EXPECT_EQ(read_text(folder / "prog.ms"), "#line 5 \"prog.s\"\nzz0001:\n");
}

}  // namespace
}  // namespace kit::chain_test
