// Reading switches and the source name from the command text.
#include <gtest/gtest.h>

#include "driver/command_line.h"

namespace zem {
namespace {

// The tests compare each message as a whole, line end included. The lower bound is accepted and
// the upper one refused: ValueRules has rows that keep 1000h and turn down f000h.
const char kCodeError[] = "Code area offset error, 1000h <= offset < 0f000h\n";
const char kDataError[] = "Data area offset error, 1000h <= offset < 0f000h\n";
const char kUserError[] = "User application number error, 1 <= number <= 4\n";

TEST(OptionsCommandText, EnvironmentWordsComeFirst) {
  char program[] = "zem", arg[] = "prog";
  char* argv[] = {program, arg};
  // The first argument, the program's own name, is left out, and a blank follows each word taken,
  // the last one too. A null environment text adds nothing, not even a leading blank.
  EXPECT_EQ(build_command_text("-v -l C:\\LIB", 2, argv), "-v -l C:\\LIB prog ");
  EXPECT_EQ(build_command_text(nullptr, 2, argv), "prog ");
}

TEST(OptionsCommandText, EnvironmentSwitchesApply) {
  CommandLine line = parse_command_text("-v -l C:\\LIB prog ");
  EXPECT_EQ(line.status, CommandStatus::Ok);
  EXPECT_TRUE(line.options.verbose);
  EXPECT_EQ(line.options.library_dirs, (std::vector<std::string>{"C:\\LIB"}));
  EXPECT_EQ(line.source_name, "prog.zem");
}

TEST(OptionsSourceName, ExtensionsPickTheInputKind) {
  struct Case {
    const char* text;
    const char* name;
    InputKind kind;
  } cases[] = {
      {"prog", "prog.zem", InputKind::SourceFile},
      {"prog.s", "prog.s", InputKind::AssemblerFile},
      {"prog.ms", "prog.ms", InputKind::PreprocessedFile},
      {"prog.o", "prog.o", InputKind::ObjectFile},
      {"PROG.S", "PROG.S", InputKind::SourceFile},
      {"prog.bas", "prog.bas", InputKind::SourceFile},
      {"prog.abcd", "prog.abcd", InputKind::SourceFile},
      {"prog.abcde", "prog.abcde.zem", InputKind::SourceFile},
      {"dir.v2/prog", "dir.v2/prog.zem", InputKind::SourceFile},
      {"first.s second", "second.zem", InputKind::AssemblerFile},  // the kind is not reset
  };
  // A dot with one to four characters after it counts as an extension and stays: prog.abcd is
  // kept, while prog.abcde becomes prog.abcde.zem. Letter case matters for the kind, so PROG.S
  // keeps its name but is read as plain source.
  for (const auto& c : cases) {
    CommandLine line = parse_command_text(c.text);
    EXPECT_EQ(line.source_name, c.name) << c.text;
    EXPECT_EQ(line.options.input_kind, c.kind) << c.text;
  }
}

TEST(OptionsSwitches, FlagsAndValues) {
  // The text mixes the accepted spellings: / or - in front, either letter case, and a value
  // attached (-u3) or given as the next word (-ac 2000). The letters after the v in -verbose do no
  // harm.
  CommandLine line = parse_command_text("/R -sx -c -D -n -verbose -u3 -ac 2000 -ad4000 prog");
  ASSERT_EQ(line.status, CommandStatus::Ok);
  const BuildOptions& o = line.options;
  EXPECT_TRUE(o.auto_refresh);
  EXPECT_FALSE(o.run_tools);
  EXPECT_FALSE(o.listing);
  EXPECT_TRUE(o.stop_after_assemble);
  EXPECT_FALSE(o.merge_strings);
  EXPECT_FALSE(o.delete_files);
  EXPECT_TRUE(o.verbose);
  EXPECT_EQ(o.user_number, 3);
  // Offsets are read as hexadecimal even without a prefix, so the text 2000 means 0x2000.
  EXPECT_EQ(o.code_offset, 0x2000);
  EXPECT_EQ(o.data_offset, 0x4000);
}

TEST(OptionsSwitches, ListingSwitch) {
  CommandLine line = parse_command_text("-sS prog");
  EXPECT_TRUE(line.options.listing);
  EXPECT_FALSE(line.options.run_tools);
}

TEST(OptionsSwitches, ValueRules) {
  struct Case {
    const char* text;
    CommandStatus result;
    const char* message;
    uint16_t code, data;
    int16_t user;
  } cases[] = {
      {"-ac0x2000 p", CommandStatus::Ok, "", 0x2000, 0x4000, 1},
      {"-ac 11000 p", CommandStatus::Ok, "", 0x1000, 0x4000, 1},  // only the low 16 bits are kept
      {"-a8000 p", CommandStatus::Ok, "", 0x1000, 0x8000, 1},
      {"-AD 8000 p", CommandStatus::Ok, "", 0x1000, 0x8000, 1},
      {"-u 65537 p", CommandStatus::Ok, "", 0x1000, 0x4000, 1},
      {"-u4 -u2 p", CommandStatus::Ok, "", 0x1000, 0x4000, 2},  // the later switch wins
      {"-ac800 p", CommandStatus::OutOfRange, kCodeError, 0, 0, 0},
      {"-acf000 p", CommandStatus::OutOfRange, kCodeError, 0, 0, 0},
      {"-ax100 p", CommandStatus::OutOfRange, kDataError, 0, 0, 0},
      {"-ad 0fff p", CommandStatus::OutOfRange, kDataError, 0, 0, 0},
      {"-u0 p", CommandStatus::OutOfRange, kUserError, 0, 0, 0},
      {"-u5 p", CommandStatus::OutOfRange, kUserError, 0, 0, 0},
      {"-u -v p", CommandStatus::OutOfRange, kUserError, 0, 0,
       0},  // the next word is the value, whatever it is
  };
  // Rows that set one value show the defaults of the others: code 0x1000, data 0x4000, user 1.
  // Cutting to 16 bits comes before the range check: 65537 is 10001h, becomes 1 and passes.
  for (const auto& c : cases) {
    CommandLine line = parse_command_text(c.text);
    EXPECT_EQ(line.status, c.result) << c.text;
    EXPECT_EQ(line.message, c.message) << c.text;
    // The zeros in the refused rows are only fillers, since the options are compared for accepted
    // rows alone.
    if (c.result == CommandStatus::Ok) {
      EXPECT_EQ(line.options.code_offset, c.code) << c.text;
      EXPECT_EQ(line.options.data_offset, c.data) << c.text;
      EXPECT_EQ(line.options.user_number, c.user) << c.text;
    }
  }
}

TEST(OptionsSwitches, RangeErrorStopsReading) {
  // Both the -q and the lack of a source name would give Usage, so a status of OutOfRange shows
  // that reading ended at -u9.
  CommandLine line = parse_command_text("-u9 -q");
  EXPECT_EQ(line.status, CommandStatus::OutOfRange);
  EXPECT_EQ(line.message, kUserError);
}

TEST(OptionsSwitches, UsageCases) {
  for (const char* text : {"", "-q prog", "- prog", "/dir/prog", "prog -x", "(prog", ", prog"}) {
    CommandLine line = parse_command_text(text);
    EXPECT_EQ(line.status, CommandStatus::Usage) << text;
    EXPECT_EQ(line.message, kUsage) << text;
  }
}

TEST(OptionsSwitches, LibraryFoldersAppendUpToTwenty) {
  std::string text;
  // Builds "-l d0 -l d1" and so on up to d19; the blank at the end lets the test append either the
  // source name or one more switch.
  for (int i = 0; i < 20; ++i) text += "-l d" + std::to_string(i) + " ";
  CommandLine line = parse_command_text(text + "prog");
  // Stops the test here on failure, because index 19 below needs a list of 20.
  ASSERT_EQ(line.status, CommandStatus::Ok);
  EXPECT_EQ(line.options.library_dirs.size(), 20u);
  EXPECT_EQ(line.options.library_dirs[19], "d19");
  // The attached form counts towards the limit like the separate one, and folder 21 makes the
  // whole command fail.
  line = parse_command_text(text + "-ld20 prog");
  EXPECT_EQ(line.status, CommandStatus::OutOfRange);
  EXPECT_EQ(line.message, "Too many library directories, at most 20 -l switches\n");
}

TEST(OptionsSwitches, LongCommandTextAndNamesAreKeptWhole) {
  std::string folder(300, 'f');
  std::string name(100, 'n');
  CommandLine line = parse_command_text("-l " + folder + " " + name);
  EXPECT_EQ(line.options.library_dirs, (std::vector<std::string>{folder}));
  EXPECT_EQ(line.source_name, name + ".zem");
}

}  // namespace
}  // namespace zem
