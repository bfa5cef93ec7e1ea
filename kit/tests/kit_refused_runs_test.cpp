// Runs the tools refuse before they read anything, and outputs they cannot
// make: a refused command line removes an output left from an earlier run
// (never a file also named as an input), and a read-only folder or a full
// disk fails the run with its message and leaves every file as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "chain_support.h"

namespace kit::chain_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOld = "OLD\n";

struct CommandLineCase {
  const char* what;
  std::vector<std::string> arguments;  // [0] is the tool
  std::string message;
  std::vector<std::string> removed;  // of the files the folder holds (t.s t.ms t.o t.a t.psa OUT)
};

void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.what; }

class KitRefusedCommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(KitRefusedCommandLine, RemovesTheNamedOutputButNoInput) {
  const CommandLineCase& c = GetParam();
  const fs::path folder = fresh_scratch_folder();
  const std::vector<std::string> files = {"t.s", "t.ms", "t.o", "t.a", "t.psa", "OUT"};
  for (const std::string& name : files) write_text(folder / name, kOld);
  std::vector<std::string> arguments = c.arguments;
  arguments[0] = kit_tool(arguments[0]);
  const ProgramResult run = run_program({arguments, folder, "", ""});
  EXPECT_EQ(run.status, 1) << run.error;
  EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
  for (const std::string& name : files) {
    const bool removed = std::find(c.removed.begin(), c.removed.end(), name) != c.removed.end();
    EXPECT_EQ(fs::exists(folder / name), !removed) << name;
    if (!removed) {
      EXPECT_EQ(read_text(folder / name), kOld) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Tools, KitRefusedCommandLine,
    ::testing::Values(
        CommandLineCase{
            "spp88_unknown_option", {"spp88", "-o", "t.ms", "-x", "t.s"}, "unknown option -x", {"t.ms"}},
        CommandLineCase{
            "spp88_attached_output", {"spp88", "-oOUT", "-x", "t.s"}, "unknown option -x", {"OUT"}},
        CommandLineCase{
            "spp88_two_sources", {"spp88", "-o", "OUT", "t.s", "t.ms"}, "more than one source file", {"OUT"}},
        CommandLineCase{
            "spp88_bad_prefix", {"spp88", "-o", "OUT", "-l", "9x", "t.s"}, "cannot start a name", {"OUT"}},
        CommandLineCase{"spp88_missing_value", {"spp88", "-o", "OUT", "t.s", "-I"}, "needs a value", {"OUT"}},
        CommandLineCase{
            "spp88_output_is_the_source", {"spp88", "-o", "t.s", "-x", "t.s"}, "unknown option", {}},
        CommandLineCase{"spp88_no_output_named", {"spp88", "-x", "t.s"}, "unknown option -x", {}},
        CommandLineCase{
            "asm88_two_sources", {"asm88", "-o", "t.o", "t.ms", "t.s"}, "more than one source", {"t.o"}},
        CommandLineCase{
            "asm88_missing_value", {"asm88", "-o", "OUT", "t.ms", "-o"}, "needs a file name", {"OUT"}},
        CommandLineCase{
            "asm88_output_is_a_source", {"asm88", "-o", "t.ms", "t.ms", "t.s"}, "more than one source", {}},
        CommandLineCase{
            "hex88_unknown_option", {"hex88", "-o", "t.psa", "-x", "t.a"}, "unknown option", {"t.psa"}},
        CommandLineCase{
            "lib88_unknown_option", {"lib88", "-o", "OUT", "-x", "t.o"}, "unknown option", {"OUT"}},
        CommandLineCase{
            "hex88_output_is_the_input", {"hex88", "-o", "t.a", "-x", "t.a"}, "unknown option", {}},
        CommandLineCase{"hex88_failed_input_is_the_output", {"hex88", "-o", "t.a", "t.a"}, "t.a", {}},
        CommandLineCase{
            "lib88_output_is_an_input", {"lib88", "-o", "t.o", "-x", "t.o"}, "unknown option", {}},
        CommandLineCase{
            "lib88_failed_input_is_the_output", {"lib88", "-o", "t.o", "t.o"}, "not an object file", {}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kit::chain_test
