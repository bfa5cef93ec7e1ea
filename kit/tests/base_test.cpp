// The shared helpers of kit/base, at their edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "kit/base/file_io.h"
#include "kit/base/hex.h"
#include "kit/base/text.h"
#include "kit/base/tool.h"

namespace kit::base {
namespace {

namespace fs = std::filesystem;

TEST(BaseText, CaseFoldingTouchesOnlyAsciiLetters) {
  // The characters @ [ ` { sit directly before and after the two letter ranges in ASCII, so a
  // range that is one too wide shows here.
  EXPECT_EQ(to_upper("ld a,#'z' ; @[`{"), "LD A,#'Z' ; @[`{");
  EXPECT_EQ(to_lower("LD A,#'Z' ; @[`{"), "ld a,#'z' ; @[`{");
  // Bytes of the device's character set above 7Fh stay as they are.
  EXPECT_EQ(to_upper("\xE4\xC4x"), "\xE4\xC4X");
  // E4h and C4h differ by 20h, just as the two cases of an ASCII letter do; a fold that changed
  // that bit without checking the range would turn one into the other.
  EXPECT_EQ(to_lower("\xE4\xC4X"), "\xE4\xC4x");
  EXPECT_EQ(to_upper(""), "");
}

TEST(BaseText, TrimRemovesOnlyTheGivenBlanksAtBothEnds) {
  EXPECT_EQ(trim(" \t\r\n\v\fa b\f\v\n\r\t "), "a b");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim(" \t \n"), "");
  // With a set of its own, trim stops at the first character outside that set: the line feed ends
  // the search from the right, and the carriage return before it stays too.
  EXPECT_EQ(trim(" \ta\r\n", " \t"), "a\r\n");
  EXPECT_EQ(trim("\r a \r", " \t\r"), "a");
  // The result is a view into the text.
  const std::string_view text = "  word  ";
  // Two blanks are skipped and nothing is copied, so a caller must keep the text alive for as long
  // as it uses the result.
  EXPECT_EQ(trim(text).data(), text.data() + 2);
}

// The second argument is a least width: 1Fh at width 1 still gives both digits, and a nine-digit
// value at width 6 keeps all nine.
TEST(BaseHex, DigitsAreUpperCaseAndPaddedButNeverCut) {
  EXPECT_EQ(hex(0), "0");
  EXPECT_EQ(hex(0, 6), "000000");
  EXPECT_EQ(hex(0xABCDEF), "ABCDEF");
  EXPECT_EQ(hex(0x1F, 2), "1F");
  EXPECT_EQ(hex(0x1F, 1), "1F");
  EXPECT_EQ(hex(0x123456789, 6), "123456789");
  EXPECT_EQ(hex(UINT64_MAX, 8), "FFFFFFFFFFFFFFFF");
}

// The refused characters are mostly the direct neighbours of the three digit ranges. B0h is '0'
// with the top bit set: it catches a lookup that masks to seven bits or that indexes with a
// negative char.
TEST(BaseHex, DigitValuesOfEitherCaseAndNothingElse) {
  const std::vector<std::pair<char, int>> cases = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15},  {'A', 10},
                                                   {'F', 15}, {'/', -1}, {':', -1}, {'@', -1},  {'G', -1},
                                                   {'`', -1}, {'g', -1}, {' ', -1}, {'\0', -1}, {'\xB0', -1}};
  // The code is printed as a number, since NUL and B0h would not be readable as characters.
  for (const auto& [c, value] : cases) EXPECT_EQ(hex_digit(c), value) << static_cast<int>(c);
}

class BaseFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test its own folder: ctest runs them in parallel.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = fs::path(KIT_TEST_TMP) / "base" / info->name();
    // Leftovers of an earlier run would upset the tests that count the folder's entries.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  fs::path folder_;
};

TEST_F(BaseFiles, ReadsBackWhatWasWrittenByteForByte) {
  // The length is given because the text holds a NUL; without it the string would end after "a".
  const std::string bytes("a\0b\r\n\xFF", 6);
  std::string error;
  ASSERT_TRUE(write_file_atomically(path("f"), bytes, error)) << error;
  std::string text;
  ASSERT_TRUE(read_file(path("f"), text, error)) << error;
  EXPECT_EQ(text, bytes);
  EXPECT_EQ(read_file(path("f")), bytes);
  // Only the file itself is left, no temporary beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(BaseFiles, AMissingFileOrAFolderIsAnErrorNamingIt) {
  std::string text = "kept", error;
  EXPECT_FALSE(read_file(path("none"), text, error));
  EXPECT_EQ(error, "cannot open " + path("none") + ": No such file or directory");
  EXPECT_FALSE(read_file(folder_.string(), text, error));
  // A folder gets a message of its own, "cannot read" rather than "cannot open", and neither
  // failure touches the caller's text.
  EXPECT_EQ(error, "cannot read " + folder_.string() + ": is a directory");
  EXPECT_EQ(text, "kept");
}

// The one-argument overload gives nullopt for a missing file but an empty string for a folder, so
// its callers cannot tell a folder from an empty file.
TEST_F(BaseFiles, ThePlainReadTakesAFolderForAnEmptyFile) {
  EXPECT_EQ(read_file(path("none")), std::nullopt);
  EXPECT_EQ(read_file(folder_.string()), "");
}

TEST_F(BaseFiles, AFailedWriteLeavesNothingBehind) {
  std::string error;
  EXPECT_FALSE(write_file_atomically(path("no/such/folder/f"), "x", error));
  // rfind with position 0 tests for a prefix; the rest of the message is left open. The prefix
  // also shows that the data goes to a ".tmp" name beside the target first.
  EXPECT_EQ(error.rfind("cannot create " + path("no/such/folder/f") + ".tmp", 0), 0u) << error;
  // A folder in the way of the rename: the temporary goes again.
  fs::create_directories(folder_ / "taken" / "inside");
  EXPECT_FALSE(write_file_atomically(path("taken"), "x", error));
  EXPECT_EQ(error.rfind("cannot rename ", 0), 0u) << error;
  // The one entry is "taken"; a temporary left by the failed rename would make it two.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(BaseFiles, AFailedRunRemovesItsOutputAndEndsWithStatus1) {
  std::string error;
  ASSERT_TRUE(write_file_atomically(path("out"), "from an earlier run", error)) << error;
  // The result is the exit status itself, so it is 1 whether or not there was something to remove.
  EXPECT_EQ(fail_removing(path("out")), 1);
  EXPECT_FALSE(fs::exists(path("out")));
  // No output named, or none there: nothing to remove.
  EXPECT_EQ(fail_removing(""), 1);
  EXPECT_EQ(fail_removing(path("out")), 1);
}

TEST_F(BaseFiles, AToolsOutputIsWrittenOrItsRunFailsWithAMessage) {
  EXPECT_EQ(write_output("tool", path("out"), "text"), 0);
  EXPECT_EQ(read_file(path("out")), "text");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(write_output("tool", path("none/out"), "text"), 1);
  const std::string message = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(message.rfind("tool: cannot create " + path("none/out") + ".tmp", 0), 0u) << message;
}

// An argv of the given words, with the program name first.
struct Arguments {
  // The program name goes in before any pointer is taken, because inserting moves the strings. For
  // the same reason words_ must not change afterwards, and a copy of the object would hold
  // pointers into the original's strings.
  explicit Arguments(std::vector<std::string> words) : words_(std::move(words)) {
    words_.insert(words_.begin(), "tool");
    for (std::string& word : words_) pointers_.push_back(word.data());
    // C ends argv with a null pointer that argc does not count.
    pointers_.push_back(nullptr);
  }
  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

 private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

// The index is moved to the last argument used, so that a caller's loop steps over a separate
// value: from 2 to 3 for "-o next.o", but unchanged for "-oout.o". The final "-o" at index 4 has
// nothing after it and gives nullopt.
TEST(BaseTool, AnOptionValueIsAttachedOrTheNextArgument) {
  Arguments arguments({"-oout.o", "-o", "next.o", "-o"});
  int i = 1;
  EXPECT_EQ(option_value(arguments.argc(), arguments.argv(), i), "out.o");
  EXPECT_EQ(i, 1);
  i = 2;
  EXPECT_EQ(option_value(arguments.argc(), arguments.argv(), i), "next.o");
  EXPECT_EQ(i, 3);
  i = 4;
  EXPECT_EQ(option_value(arguments.argc(), arguments.argv(), i), std::nullopt);
  EXPECT_EQ(i, 4);
}

TEST(BaseTool, TheHelpPageOnlyForALoneHelpOption) {
  const struct {
    std::vector<std::string> words;
    bool printed;
  } cases[] = {{{"--help"}, true},       {{"-h"}, true},     {{}, false},
               {{"--help", "x"}, false}, {{"-help"}, false}, {{"x.s"}, false}};
  for (const auto& c : cases) {
    Arguments arguments(c.words);
    ::testing::internal::CaptureStdout();
    const bool asked = print_help_if_asked(arguments.argc(), arguments.argv(), "PAGE\n");
    // Fetching the text ends the capture, so it comes before the checks, whose failure messages
    // would otherwise be captured too.
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(asked, c.printed) << ::testing::PrintToString(c.words);
    EXPECT_EQ(output, c.printed ? "PAGE\n" : "") << ::testing::PrintToString(c.words);
  }
}

TEST(BaseTool, RunningOutOfMemoryEndsWithAMessageAndStatus1) {
  EXPECT_EQ(run_guarded("tool", [] { return 7; }), 7);
  ::testing::internal::CaptureStderr();
  // The return type is spelled out because a body that only throws would be deduced as void.
  const int status = run_guarded("tool", []() -> int { throw std::bad_alloc(); });
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "tool: out of memory\n");
  EXPECT_EQ(status, 1);
}

}  // namespace
}  // namespace kit::base
