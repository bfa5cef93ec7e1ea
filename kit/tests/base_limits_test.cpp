// The bounded reader of kit/base at the edges of its limits, and what a
// failed run may remove.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "chain_support.h"
#include "kit/base/file_io.h"

namespace kit::base {
namespace {

namespace fs = std::filesystem;
using Kind = ReadFailure::Kind;

struct LimitCase {
  const char* what;
  std::string text;
  InputLimits limits;
  std::optional<Kind> failure;  // nothing: the text is read whole
  // Counted from 1, and compared only when a failure is expected.
  int line = 0;
};

TEST(BaseLimits, EachLimitHoldsUpToItsValueAndNamesTheLineThatPassesIt) {
  const std::string big_line(100 << 10, 'x');  // longer than one piece the reader takes
  const LimitCase cases[] = {
      {"bytes at the limit", "ab\ncd\n", InputLimits{6, 10, 10}, std::nullopt},
      {"a byte past the limit", "ab\ncd\ne", InputLimits{6, 10, 10}, Kind::Bytes, 3},
      {"past the limit inside a line", "ab\ncdef\n", InputLimits{5, 10, 10}, Kind::Bytes, 2},
      {"a line at the limit", "abc\nabcd\n", InputLimits{100, 4, 10}, std::nullopt},
      {"a line past the limit", "abc\nabcd\nabcde\n", InputLimits{100, 4, 10}, Kind::LineBytes, 3},
      {"an end without a line end", "abcd\nabcde", InputLimits{100, 4, 10}, Kind::LineBytes, 2},
      {"a carriage return is a byte of its line", "abcd\r\n", InputLimits{100, 4, 10}, Kind::LineBytes, 1},
      {"lines at the limit", "a\nb\n", InputLimits{100, 10, 2}, std::nullopt},
      {"lines at the limit without the last line end", "a\nb", InputLimits{100, 10, 2}, std::nullopt},
      {"one line more", "a\nb\nc", InputLimits{100, 10, 2}, Kind::Lines, 3},
      {"an empty line counts", "\n\n\n", InputLimits{100, 10, 2}, Kind::Lines, 3},
      {"a long line read in pieces", "a\n" + big_line + "\n", InputLimits{1 << 20, 80 << 10, 10},
       Kind::LineBytes, 2},
      {"bytes passed in a later piece", big_line + "\n" + big_line, InputLimits{150 << 10, 1 << 20, 10},
       Kind::Bytes, 2},
  };
  const fs::path folder = chain_test::fresh_scratch_folder();
  const std::string path = (folder / "input").string();
  for (const LimitCase& c : cases) {
    chain_test::write_text(path, c.text);
    // A marker that must survive a refused read: the reader may not hand back the part it took
    // before the limit.
    std::string text = "before";
    const std::optional<ReadFailure> failure = read_input_file(path, text, c.limits);
    if (!c.failure) {
      // The streamed message is evaluated only when the expectation fails, which is just when
      // failure holds a value.
      EXPECT_FALSE(failure) << c.what << ": " << failure->message;
      EXPECT_EQ(text, c.text) << c.what;
      continue;
    }
    // Fatal, because the checks after it dereference failure.
    ASSERT_TRUE(failure) << c.what;
    EXPECT_EQ(failure->kind, *c.failure) << c.what;
    EXPECT_EQ(failure->line, c.line) << c.what;
    EXPECT_TRUE(failure->passed_a_limit()) << c.what;
    EXPECT_EQ(text, "before") << c.what;
  }
}

TEST(BaseLimits, TheMessagesNameTheInputTheLineAndTheLimit) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  const std::string path = (folder / "in.s").string();
  chain_test::write_text(path, "a\nbbbbbbbbbb\n");
  std::string text, error;
  EXPECT_FALSE(read_file(path, text, error, InputLimits{100, 8, 10}));
  EXPECT_EQ(error, path + "(2): a line longer than 8 bytes");
  EXPECT_FALSE(read_file(path, text, error, InputLimits{4, 100, 10}));
  EXPECT_EQ(error, path + "(2): the input is longer than 4 bytes");
  EXPECT_FALSE(read_file(path, text, error, InputLimits{100, 100, 1}));
  EXPECT_EQ(error, path + "(2): more than 1 lines");
  EXPECT_EQ(size_text(InputLimits::kFileBytes), "64 MiB");
  EXPECT_EQ(size_text(InputLimits::kLineBytes), "4 MiB");
  // 1536 is no whole number of KiB, so it stays in bytes instead of being rounded.
  EXPECT_EQ(size_text(1536), "1536 bytes");
  EXPECT_EQ(size_text(2048), "2 KiB");
}

TEST(BaseLimits, AFailedRunRemovesOnlyARegularFile) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
  fs::create_directory(folder / "empty");
  fs::create_symlink("/dev/null", folder / "null");
  chain_test::write_text(folder / "old", "from an earlier run");
  for (const char* name : {"fifo", "empty", "null", "old"}) {
    EXPECT_EQ(fail_removing((folder / name).string()), 1);
  }
  // The names come back sorted, so the expected list is alphabetical; only "old" is gone.
  EXPECT_EQ(chain_test::folder_entries(folder), (std::vector<std::string>{"empty", "fifo", "null"}));
  EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
  // The file type is asked through the symbolic link, so this holds only if the link is still
  // there and still leads to the device.
  EXPECT_TRUE(fs::is_character_file(folder / "null"));
}

}  // namespace
}  // namespace kit::base
