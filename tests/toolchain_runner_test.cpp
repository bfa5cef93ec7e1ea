// run_tool_chain against fake tools: which stages run, with which arguments,
// what the linker reads, which files are left, and what reaches the console.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "tests/toolchain_fixture.h"
#include "toolchain/toolchain.h"

namespace zem {
namespace {

using testing::CapturedOutput;
using testing::kDefaultSummary;
using testing::kRestoredMarker;
using testing::read_file;
using testing::write_file;

// The switch text is compared whole, so one call sets one switch; an empty or unlisted text leaves
// the defaults. Only the switches these tests need are handled.
BuildOptions options_for(InputKind kind, std::string_view switches = "") {
  BuildOptions options;
  options.input_kind = kind;
  if (switches == "-s") options.run_tools = false;
  if (switches == "-ss") {
    options.run_tools = false;
    options.listing = true;
  }
  if (switches == "-c") options.stop_after_assemble = true;
  if (switches == "-n") options.delete_files = false;
  if (switches == "-v") options.verbose = true;
  return options;
}

// The source name of each input kind and the file it hands the tool chain.
std::string source_name_for(InputKind kind) {
  // With no default label, a compiler can warn when a new input kind is not handled here; the
  // return below covers a value outside the list.
  switch (kind) {
    case InputKind::SourceFile: return "prog.zem";
    case InputKind::AssemblerFile: return "prog.s";
    case InputKind::PreprocessedFile: return "prog.ms";
    case InputKind::ObjectFile: return "prog.o";
  }
  return "";
}

// The compiler itself does not run in these tests, so for a .zem source they must supply the
// prog.s it would have written.
std::string input_file_for(InputKind kind) {
  return kind == InputKind::SourceFile ? "prog.s" : source_name_for(kind);
}

// These are the exact lines the fake tools log, each argument in brackets. link88 has none because
// its commands arrive on standard input.
const std::map<std::string, std::string> kCallOf = {
    {"spp88", "spp88 [-o] [prog.ms] [prog.s]\n"},
    {"asm88", "asm88 [-all] [-l] [-x] [-c] [prog.ms]\n"},
    {"link88", "link88\n"},
    {"hex88", "hex88 [-o] [prog.psa] [prog.a]\n"},
};

const std::map<std::string, std::string> kHeaderOf = {
    {"spp88", "SPP88:\n"}, {"asm88", "ASM88:\n"}, {"link88", "LINK88:\n"}, {"hex88", "HEX88:\n"}};

// Keeps two outputs apart: console_ receives the stage headers, messages and final line from
// run_tool_chain, while captured_ holds what reached descriptors 1 and 2 during the call.
class ToolchainRunner : public testing::ToolchainFolder {
 protected:
  ChainOutcome run(const BuildOptions& options, const std::string& source_name) {
    ChainOutcome result = ChainOutcome::Failed;
    // The capture files go to root_, outside the work folder whose contents the tests compare. The
    // outcome leaves the lambda through the reference to result.
    captured_ = testing::capture_standard_streams(
        root_, [&] { result = run_tool_chain(options, console_, source_name); });
    return result;
  }

  // Starts the chain for the kind with its input file present.
  ChainOutcome run_kind(InputKind kind, std::string_view switches = "") {
    write_file(work_ / input_file_for(kind), "\tcode\n");
    return run(options_for(kind, switches), source_name_for(kind));
  }

  StringSink console_;
  CapturedOutput captured_;
};

// ---------------------------------------------------------------------------
// The stage table.

struct StageCase {
  const char* name;
  InputKind kind;
  const char* switches;
  // The tools in the order they must run; both the expected call log and the expected headers are
  // built from this list.
  std::vector<std::string> tools;
  // Every file in the work folder whose name starts with "prog.", the input file included if it
  // must survive.
  std::set<std::string> files_left;
};

// Shows the case by its name in test output.
void PrintTo(const StageCase& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class ToolchainStages : public ToolchainRunner, public ::testing::WithParamInterface<StageCase> {};

TEST_P(ToolchainStages, RunsTheStagesOfItsRowAndLeavesItsFiles) {
  const StageCase& c = GetParam();
  EXPECT_EQ(run_kind(c.kind, c.switches), ChainOutcome::Done);

  std::string expected_calls, expected_console;
  for (const std::string& tool : c.tools) {
    expected_calls += kCallOf.at(tool);
    expected_console += kHeaderOf.at(tool);
  }
  // The summary is expected only when hex88 ends the chain. For SourceStopAfterAssemble the
  // console is just "SPP88:", "ASM88:" and the final line; with no tools at all, the final line
  // stands alone.
  if (!c.tools.empty() && c.tools.back() == "hex88") expected_console += kDefaultSummary;
  expected_console += "  No fatal error(s)\n";

  EXPECT_EQ(calls(), expected_calls);
  EXPECT_EQ(console_.text(), expected_console);
  // The sets must be equal, so a stray intermediate file fails the test just as a missing result
  // does.
  EXPECT_EQ(files_named("prog."), c.files_left);
}

// This must stay above the stage table, which copies it: objects in one source file are
// initialized in the order they are defined.
const std::vector<std::string> kAllTools = {"spp88", "asm88", "link88", "hex88"};

// clang-format off
const StageCase kStageCases[] = {
    {"SourceDefault", InputKind::SourceFile, "", kAllTools, {"prog.psa"}},
    {"SourceCompileOnly", InputKind::SourceFile, "-s", {}, {"prog.s"}},
    {"SourceListing", InputKind::SourceFile, "-ss", {}, {"prog.s"}},
    {"SourceStopAfterAssemble", InputKind::SourceFile, "-c", {"spp88", "asm88"}, {"prog.o"}},
    {"SourceKeepFiles", InputKind::SourceFile, "-n", kAllTools,
     {"prog.s", "prog.ms", "prog.o", "prog.e", "prog.a", "prog.lcm", "prog.psa"}},
    {"AssemblerDefault", InputKind::AssemblerFile, "", kAllTools, {"prog.s", "prog.psa"}},
    {"AssemblerCompileOnly", InputKind::AssemblerFile, "-s", {}, {"prog.s"}},
    {"AssemblerStopAfterAssemble", InputKind::AssemblerFile, "-c", {"spp88", "asm88"},
     {"prog.s", "prog.o"}},
    {"PreprocessedDefault", InputKind::PreprocessedFile, "", {"asm88", "link88", "hex88"},
     {"prog.ms", "prog.psa"}},
    {"PreprocessedIgnoresCompileOnly", InputKind::PreprocessedFile, "-s",
     {"asm88", "link88", "hex88"}, {"prog.ms", "prog.psa"}},
    {"PreprocessedStopAfterAssemble", InputKind::PreprocessedFile, "-c", {"asm88"},
     {"prog.ms", "prog.o"}},
    {"ObjectDefault", InputKind::ObjectFile, "", {"link88", "hex88"}, {"prog.o", "prog.psa"}},
    {"ObjectIgnoresCompileOnly", InputKind::ObjectFile, "-ss", {"link88", "hex88"},
     {"prog.o", "prog.psa"}},
    {"ObjectStopAfterAssembleRunsNothing", InputKind::ObjectFile, "-c", {}, {"prog.o"}},
    {"ObjectKeepFiles", InputKind::ObjectFile, "-n", {"link88", "hex88"},
     {"prog.o", "prog.a", "prog.lcm", "prog.psa"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, ToolchainStages, ::testing::ValuesIn(kStageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Failing stages.

struct FailureCase {
  const char* name;
  const char* tool;
  const char* how;  // shell lines run by the tool, or "missing"
  // The tools that got far enough to log a call. A missing tool is left out here although its
  // header is still expected on the console.
  std::vector<std::string> tools_started;
  std::set<std::string> files_left;
  const char* zem_says = "";  // what zem adds when the tool could not say why
};

// Shows the case by its name in test output.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ToolchainFailures : public ToolchainRunner, public ::testing::WithParamInterface<FailureCase> {};

// Each case starts from prog.s, so all four stages are due and the chain must stop at the one made
// to fail. Files_left shows that the failing stage's input stays while inputs of earlier, finished
// stages may be gone: when link88 fails, prog.o and prog.lcm remain but prog.s and prog.ms do not.
TEST_P(ToolchainFailures, StopAtTheFailingStageAndKeepItsInputs) {
  const FailureCase& c = GetParam();
  if (std::string(c.how) == "missing") {
    testing::fs::remove(bin_ / c.tool);
  } else {
    make_tool_fail(c.tool, c.how);
  }
  EXPECT_EQ(run_kind(InputKind::SourceFile), ChainOutcome::Failed);

  std::string expected_calls, expected_console;
  for (const std::string& tool : c.tools_started) expected_calls += kCallOf.at(tool);
  for (const auto& tool : {"spp88", "asm88", "link88", "hex88"}) {
    expected_console += kHeaderOf.at(tool);
    // Headers are expected up to and including the failing tool. For AssemblerMissing that gives
    // "SPP88:" and "ASM88:", though only spp88 logs a call. The std::string makes this compare
    // text, not pointers.
    if (tool == std::string(c.tool)) break;
  }
  // The failing tool's own lines (one to each stream) follow its header; for
  // a tool that could not be started or was killed, zem says so.
  if (std::string(c.how) != "missing") {
    // The fake script writes both lines before it runs the failure commands, so they are expected
    // even from a tool that kills itself.
    expected_console += std::string(c.tool) + " says hello\n" + c.tool + " complains\n";
  }
  expected_console += std::string(c.zem_says) + "  Fatal error(s)\n";

  EXPECT_EQ(calls(), expected_calls);
  EXPECT_EQ(console_.text(), expected_console);
  EXPECT_EQ(files_named("prog."), c.files_left);
}

// clang-format off
const FailureCase kFailureCases[] = {
    {"PreprocessorExitsNonZero", "spp88", "exit 3", {"spp88"}, {"prog.s"}},
    {"AssemblerExitsOne", "asm88", "exit 1", {"spp88", "asm88"}, {"prog.s", "prog.ms"}},
    {"AssemblerKilledBySignal", "asm88", "kill -KILL $$", {"spp88", "asm88"},
     {"prog.s", "prog.ms"}, "asm88 was ended by signal 9 (Killed)\n"},
    {"AssemblerMissing", "asm88", "missing", {"spp88"}, {"prog.s", "prog.ms"},
     "cannot run asm88: No such file or directory\n"},
    {"LinkerExitsOne", "link88", "exit 1", {"spp88", "asm88", "link88"}, {"prog.o", "prog.lcm"}},
    {"ConverterExitsTwo", "hex88", "exit 2", {"spp88", "asm88", "link88", "hex88"}, {"prog.a"}},
    {"ConverterMissing", "hex88", "missing", {"spp88", "asm88", "link88"}, {"prog.a"},
     "cannot run hex88: No such file or directory\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Tools, ToolchainFailures, ::testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder already bearing the name prog.lcm makes it impossible to create the file. The failure
// comes before the stage header, so the console holds the final line alone and no tool is called.
TEST_F(ToolchainRunner, CommandFileThatCannotBeCreatedFailsBeforeTheLinker) {
  testing::fs::create_directory(work_ / "prog.lcm");
  EXPECT_EQ(run_kind(InputKind::ObjectFile), ChainOutcome::Failed);
  EXPECT_EQ(calls(), "");
  EXPECT_EQ(console_.text(), "  Fatal error(s)\n");
}

// ---------------------------------------------------------------------------
// The linker command file, as link88 reads it on its standard input.

std::string command_file(const std::string& user_slot, const std::string& areas,
                         const std::string& zem_o = "zem.o", const std::string& zemux_o = "zemux.o",
                         const std::string& zem_lib = "zem.lib") {
  // The order of the lines matters to the linker tests: the user slot applies to zem.o, the areas
  // line comes before zemux.o and prog.o, and the library is last.
  return "-cd -o prog.a\n" + user_slot + "\n" + zem_o + "\n" + areas + "\n" + zemux_o + "\nprog.o\n" +
         zem_lib + "\n";
}

// The addresses are the code and data offsets added to 100000h, so these stand for offsets 1000h
// and 4000h.
const char kDefaultAreas[] = "+code -p0x101000 +data -p0x104000";

// The -n switch keeps prog.lcm after the run, so the file on disk can be compared with what the
// linker actually read.
TEST_F(ToolchainRunner, LinkerReadsTheSevenLineCommandFileOnItsStandardInput) {
  EXPECT_EQ(run_kind(InputKind::ObjectFile, "-n"), ChainOutcome::Done);
  const std::string expected = command_file("+code -p0x100210", kDefaultAreas);
  EXPECT_EQ(linker_input(), expected);
  EXPECT_EQ(read_file(work_ / "prog.lcm"), expected);
}

class ToolchainUserSlot : public ToolchainRunner,
                          public ::testing::WithParamInterface<std::pair<int, const char*>> {};

// The entry address is 100210h plus four for each user before this one: user 1 gets 100210h and
// user 4 gets 100210h + 12 = 10021Ch.
TEST_P(ToolchainUserSlot, PlacesTheUserEntryFourBytesPerUser) {
  BuildOptions options = options_for(InputKind::ObjectFile);
  options.user_number = static_cast<int16_t>(GetParam().first);
  write_file(work_ / "prog.o", "object\n");
  EXPECT_EQ(run(options, "prog.o"), ChainOutcome::Done);
  EXPECT_EQ(linker_input(), command_file(GetParam().second, kDefaultAreas));
}

INSTANTIATE_TEST_SUITE_P(Users, ToolchainUserSlot,
                         ::testing::Values(std::pair{1, "+code -p0x100210"}, std::pair{2, "+code -p0x100214"},
                                           std::pair{3, "+code -p0x100218"},
                                           std::pair{4, "+code -p0x10021c"}),
                         [](const auto& info) { return "User" + std::to_string(info.param.first); });

// Offsets other than the defaults show that both are passed on: 2000h becomes 102000h and A0C0h
// becomes 10A0C0h, while the user slot does not move.
TEST_F(ToolchainRunner, CommandFilePlacesCodeAndDataAtTheirOffsets) {
  BuildOptions options = options_for(InputKind::ObjectFile);
  options.code_offset = 0x2000;
  options.data_offset = 0xa0c0;
  write_file(work_ / "prog.o", "object\n");
  EXPECT_EQ(run(options, "prog.o"), ChainOutcome::Done);
  EXPECT_EQ(linker_input(), command_file("+code -p0x100210", "+code -p0x102000 +data -p0x10a0c0"));
}

// Optimized code reaches its first variables through BR, set to the data
// area's first page: the program's data must start the area.
TEST_F(ToolchainRunner, OptimizedProgramsDataComesFirstInTheDataArea) {
  BuildOptions options = options_for(InputKind::ObjectFile);
  options.optimize = true;
  write_file(work_ / "prog.o", "object\n");
  EXPECT_EQ(run(options, "prog.o"), ChainOutcome::Done);
  // Here prog.o comes before zemux.o, an order command_file cannot produce, so the expected text
  // is written out in full.
  EXPECT_EQ(linker_input(), "-cd -o prog.a\n+code -p0x100210\nzem.o\n" + std::string(kDefaultAreas) +
                                "\nprog.o\nzemux.o\nzem.lib\n");
}

TEST_F(ToolchainRunner, LibraryFilesAreLookedForHereThenInTheFoldersInOrder) {
  // The space in this folder name checks that a path goes into the command file as it is, without
  // quotes.
  const auto first = root_ / "lib one";
  const auto second = root_ / "lib2";
  testing::fs::create_directories(first);
  testing::fs::create_directories(second);
  // Only zemux.o is left in the current folder, so it is expected under its bare name. The other
  // two must be found in the library folders and are written with their folder's path.
  testing::fs::remove(work_ / "zem.o");
  testing::fs::remove(work_ / "zem.lib");
  write_file(second / "zem.o", "lib\n");
  write_file(first / "zemux.o", "lib\n");  // also here: the current folder wins
  write_file(first / "zem.lib", "lib\n");
  write_file(second / "zem.lib", "lib\n");  // the first folder wins

  BuildOptions options = options_for(InputKind::ObjectFile);
  options.library_dirs = {first.string(), second.string()};
  write_file(work_ / "prog.o", "object\n");
  EXPECT_EQ(run(options, "prog.o"), ChainOutcome::Done);
  EXPECT_EQ(linker_input(), command_file("+code -p0x100210", kDefaultAreas, second.string() + "/zem.o",
                                         "zemux.o", first.string() + "/zem.lib"));
}

// A missing library ends the run at once: no linker, no final line, and the
// message on standard error, which only -v leaves visible.
class ToolchainMissingLibrary : public ToolchainRunner, public ::testing::WithParamInterface<bool> {};

// The library is looked for only once the link stage is reached, so spp88 and asm88 have already
// run. The message and the final line are both expected in console_, with or without -v, and the
// folders are listed in search order, starting with the current one.
TEST_P(ToolchainMissingLibrary, SaysWhichFileAndWhereAndEndsWithTheFinalLine) {
  const bool verbose = GetParam();
  testing::fs::remove(work_ / "zem.lib");
  BuildOptions options = options_for(InputKind::SourceFile);
  options.verbose = verbose;
  const std::string nowhere = (root_ / "nowhere").string();
  options.library_dirs = {nowhere};
  write_file(work_ / "prog.s", "\tcode\n");

  EXPECT_EQ(run(options, "prog.zem"), ChainOutcome::LibraryMissing);
  EXPECT_EQ(console_.text(), "SPP88:\nASM88:\nLibrary file not found: zem.lib (searched: ., " + nowhere +
                                 ")\n  Fatal error(s)\n");
  EXPECT_EQ(calls(), kCallOf.at("spp88") + kCallOf.at("asm88"));
  // The command file stays behind with six lines: everything up to prog.o, but not the library
  // that was not found.
  EXPECT_EQ(read_file(work_ / "prog.lcm"),
            "-cd -o prog.a\n+code -p0x100210\nzem.o\n" + std::string(kDefaultAreas) + "\nzemux.o\nprog.o\n");
  // Only the end is checked, because with -v the tools' own lines come before the marker.
  EXPECT_TRUE(captured_.error.ends_with(kRestoredMarker));
}

INSTANTIATE_TEST_SUITE_P(Verbosity, ToolchainMissingLibrary, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Verbose" : "Quiet"; });

// ---------------------------------------------------------------------------
// The standard streams.

TEST_F(ToolchainRunner, ToolOutputIsDiscardedAndTheStreamsComeBack) {
  EXPECT_EQ(run_kind(InputKind::SourceFile), ChainOutcome::Done);
  // Each fake tool writes a line to both streams, so finding the marker alone proves that nothing
  // leaked and that both descriptors were put back.
  EXPECT_EQ(captured_.output, kRestoredMarker);
  EXPECT_EQ(captured_.error, kRestoredMarker);
}

TEST_F(ToolchainRunner, VerboseShowsToolOutput) {
  EXPECT_EQ(run_kind(InputKind::SourceFile, "-v"), ChainOutcome::Done);
  // The lines follow stage order with the marker last, so the tools wrote straight to the caller's
  // streams.
  EXPECT_EQ(captured_.output, "spp88 says hello\nasm88 says hello\nlink88 says hello\nhex88 says hello\n" +
                                  std::string(kRestoredMarker));
  EXPECT_EQ(captured_.error, "spp88 complains\nasm88 complains\nlink88 complains\nhex88 complains\n" +
                                 std::string(kRestoredMarker));
}

// Puts a known file on descriptor 0, runs the chain, then reads that descriptor to see whether
// anything was taken from it. An object file is used because its chain includes link88, the fake
// tool that reads standard input to the end.
TEST_F(ToolchainRunner, OwnStandardInputIsLeftAlone) {
  const auto input_path = root_ / "our.stdin";
  write_file(input_path, "ours\n");
  int saved_input = dup(0);
  int input = open(input_path.c_str(), O_RDONLY);
  dup2(input, 0);
  close(input);

  const ChainOutcome result = run_kind(InputKind::ObjectFile);
  char text[16] = {};
  const ssize_t length = read(0, text, sizeof text - 1);
  // The saved descriptor is put back before the checks, so a failing one cannot leave later tests
  // reading from this file.
  dup2(saved_input, 0);
  close(saved_input);

  EXPECT_EQ(result, ChainOutcome::Done);
  EXPECT_EQ(linker_input(), command_file("+code -p0x100210", kDefaultAreas));
  // A failed or empty read gives an empty string, which fails the comparison instead of using a
  // negative length.
  EXPECT_EQ(std::string(text, length > 0 ? static_cast<size_t>(length) : 0), "ours\n");
}

// Names reach the tools as single arguments; nothing interprets them.
TEST_F(ToolchainRunner, NamesArePassedAsTheyAre) {
  // If a shell ever saw this name, either touch would create a file in the current folder, and the
  // quote, spaces and semicolon would split or break the arguments.
  const std::string name = "it's $(touch pwned); `touch pwned` x";
  write_file(work_ / (name + ".s"), "\tcode\n");
  // With -c the chain ends after asm88, so the name is tested as a program argument and not in the
  // linker command file.
  EXPECT_EQ(run(options_for(InputKind::AssemblerFile, "-c"), name + ".s"), ChainOutcome::Done);
  EXPECT_EQ(calls(), "spp88 [-o] [" + name + ".ms] [" + name + ".s]\n" + "asm88 [-all] [-l] [-x] [-c] [" +
                         name + ".ms]\n");
  EXPECT_FALSE(testing::fs::exists(work_ / "pwned"));
  // The fake asm88 makes this file by copying its input, so its presence shows that the name
  // arrived whole and pointed at a real file.
  EXPECT_TRUE(testing::fs::exists(work_ / (name + ".o")));
}

}  // namespace
}  // namespace zem
