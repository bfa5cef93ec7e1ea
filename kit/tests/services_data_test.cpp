// servicegen on small data files: the api.inc it writes from them, and the
// faults of a data file it refuses, writing nothing.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chain_support.h"

namespace kit::chain_test {
namespace {

namespace fs = std::filesystem;

// The names go to servicegen in this order after the data file, and the refusal test looks for the
// same ones.
const char* const kOutputs[] = {"service_list.h", "service_table.cpp", "api.inc"};

// The folder is kept with the result so that a test can read the outputs or check that they are
// absent.
struct Generated {
  ProgramResult run;
  fs::path folder;
};

// Checks nothing itself: the exit status is left to the caller, because one test needs 0 and the
// other 1.
Generated generate(const std::string& data) {
  const fs::path folder = fresh_scratch_folder();
  write_text(folder / "services.tsv", data);
  // servicegen is taken from the services folder beside KIT_BIN_DIR, not from KIT_BIN_DIR itself.
  const std::string servicegen = (fs::path(KIT_BIN_DIR).parent_path() / "services" / "servicegen").string();
  std::vector<std::string> arguments = {servicegen, "services.tsv"};
  arguments.insert(arguments.end(), std::begin(kOutputs), std::end(kOutputs));
  return {run_program({arguments, folder, "", ""}), folder};
}

// The columns of api.inc: tabs to the equ at 16 and to a comment at 40 (8
// columns a tab); hexadecimal numbers of 2 or 4 digits, a 0 before a letter.
TEST(ServiceData, ApiIncLaysOutEveryKindOfRow) {
  const Generated made = generate(
      "# a comment\n"
      "service\tBeep\t40h\t-\t-\ta beep\n"
      "service\tWaitTimerReset\t0FAh\ta\t-\tsets the timer\n"
      "keybit\tKBD_ALPHA\t10h\tletters\n"
      "keymode\t0\tKBD_ALPHA\tletters\n"
      "address\tLCD_VRAM\t0F800h\tthe video RAM\n"
      "address\tSYSRET_VECTOR\t0FEh\ta word\n");
  // ASSERT ends the test here, since after a failed run there may be no api.inc to read.
  ASSERT_EQ(made.run.status, 0) << made.run.error;
  const std::string text = read_text(made.folder / "api.inc");
  // The text up to the first blank line is left out, so a change to that heading does not break
  // this test.
  const std::string body = text.substr(text.find("\n\n") + 2);
  // Beep ends at column 4 and needs two tabs to reach 16; WaitTimerReset ends at 14 and needs one.
  // After the equ, 0F800h runs from column 24 to 30, so two tabs lead to the comment at 40. Only
  // address rows carry their description over, and the keymode row gives no line of its own.
  EXPECT_EQ(body,
            "Beep\t\tequ\t40h\n"
            "WaitTimerReset\tequ\t0FAh\n"
            "\n; Key modes for KeyMode (a = a combination of these bits).\n"
            "KBD_ALPHA\tequ\t10h\n"
            "\n; Fixed addresses of the system area.\n"
            "LCD_VRAM\tequ\t0F800h\t\t; the video RAM\n"
            "SYSRET_VECTOR\tequ\t0FEh\t\t; a word\n");
}

TEST(ServiceData, AFaultyDataFileIsRefusedAndNothingWritten) {
  const std::string beep = "service\tBeep\t40h\t-\t-\ta beep\n";
  struct FaultCase {
    const char* what;
    std::string data;
    // Only the start of the expected error text.
    const char* message;
  };
  // The number in parentheses is the row's line, counted from 1; a fault of the whole file has
  // none. In "selector gap" KBD_X has no keybit row either, so that case also fixes which of the
  // two faults is reported.
  const FaultCase cases[] = {
      {"no service", "keybit\tKBD_ALPHA\t10h\tletters\n", "services.tsv: the data file has no service"},
      {"unknown kind", beep + "thing\tx\n",
       "services.tsv(2): a row is a service, keybit, keymode or address"},
      {"missing field", "service\tBeep\t40h\t-\t-\n", "services.tsv(1): a service row has 6 fields"},
      {"odd vector", "service\tBeep\t41h\t-\t-\ta beep\n", "services.tsv(1): a service's vector is even"},
      {"the trap vector", "service\tBeep\t0FCh\t-\t-\ta beep\n",
       "services.tsv(1): a service's vector is even"},
      {"vector out of order", beep + "service\tClick\t40h\t-\t-\ta click\n",
       "services.tsv(2): the services are listed in the order of their vectors"},
      {"C number", "service\tBeep\t0x40h\t-\t-\ta beep\n",
       "services.tsv(1): \"0x40h\" is no hexadecimal number"},
      {"no register", "service\tBeep\t40h\ta,q\t-\ta beep\n", "services.tsv(1): \"q\" is no register"},
      {"name twice", beep + "keybit\tBeep\t01h\tx\n", "services.tsv(2): the name Beep is listed twice"},
      {"no name", "service\t2Beep\t40h\t-\t-\ta beep\n", "services.tsv(1): \"2Beep\" is no assembler name"},
      {"two bits", beep + "keybit\tKBD_X\t03h\tx\n",
       "services.tsv(2): a key bit's value is one bit of a byte"},
      {"same bit", beep + "keybit\tKBD_X\t01h\tx\nkeybit\tKBD_Y\t01h\ty\n",
       "services.tsv(3): the key bits KBD_X and KBD_Y are the same bit"},
      {"selector gap", beep + "keymode\t1\tKBD_X\tx\n",
       "services.tsv(2): the key mode selectors count from 0"},
      {"unknown bit", beep + "keymode\t0\tKBD_X\tx\n", "services.tsv(2): \"KBD_X\" is no key bit"},
      {"bit twice", beep + "keymode\t0\tKBD_X|KBD_X\tx\nkeybit\tKBD_X\t01h\tx\n",
       "services.tsv(2): the key bit KBD_X is named twice"},
      {"large address", beep + "address\tFAR\t10000h\tx\n", "services.tsv(2): an address of the system area"},
      {"no description", "service\tBeep\t40h\t-\t-\t\n", "services.tsv(1): the description is missing"},
  };
  for (const FaultCase& test : cases) {
    const Generated made = generate(test.data);
    EXPECT_EQ(made.run.status, 1) << test.what;
    // rfind from position 0 can match only at the very start, so more text may follow the message
    // but none may precede it.
    EXPECT_EQ(made.run.error.rfind(test.message, 0), 0u) << test.what << ": " << made.run.error;
    for (const char* output : kOutputs) {
      // Each case asks for its own folder, so an output left by another case is not mistaken for
      // one of this run.
      EXPECT_FALSE(fs::exists(made.folder / output)) << test.what << ": " << output;
    }
  }
}

}  // namespace
}  // namespace kit::chain_test
