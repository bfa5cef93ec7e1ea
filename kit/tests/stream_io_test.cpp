// The line-at-a-time reader and the output written as it is made, checked
// against the whole-file reader and plain string splitting.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "chain_support.h"
#include "kit/base/file_io.h"

namespace kit::base {
namespace {

namespace fs = std::filesystem;

// The lines of a text split the plain way: at each '\n', and a last piece
// without one when it is not empty.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A text that ends in '\n' leaves start at text.size(), so no empty last piece is added. A last
  // piece without one leaves start one past the size, which is why the test is < and not !=.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Each view is copied into its own string, so the result does not depend on what later calls of
// next do to the viewed bytes.
std::vector<std::string> read_all_lines(InputLines& input) {
  std::vector<std::string> lines;
  std::string_view line;
  while (input.next(line)) lines.emplace_back(line);
  return lines;
}

// A FIFO fed by a thread with the text, then closed: the reader cannot read
// it twice, so it takes the in-memory path.
class FedFifo {
 public:
  FedFifo(const fs::path& path, std::string text) : path_(path.string()) {
    // With SIGPIPE ignored, a reader that closes early, as after a refused limit, makes write
    // return -1 and ends the loop below instead of killing the test process.
    previous_ = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(::mkfifo(path_.c_str(), 0644), 0);
    // The thread takes the text by move, since the parameter is gone once the constructor returns,
    // and reaches path_ through this, so the object must outlive it.
    writer_ = std::thread([this, text = std::move(text)] {
      // Opening a FIFO for writing blocks until some reader opens it, which is why this cannot run
      // on the test's own thread.
      const int fd = ::open(path_.c_str(), O_WRONLY);
      if (fd < 0) return;
      for (size_t done = 0; done < text.size();) {
        const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written <= 0) break;
        done += static_cast<size_t>(written);
      }
      ::close(fd);
    });
  }
  ~FedFifo() {
    // The join comes first: the writer still needs the path and the ignored SIGPIPE. It waits for
    // good if nobody opened the FIFO for reading.
    writer_.join();
    ::unlink(path_.c_str());
    std::signal(SIGPIPE, previous_);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::thread writer_;
  void (*previous_)(int) = nullptr;
};

struct TextCase {
  const char* what;
  std::string text;
};

std::vector<TextCase> text_cases() {
  std::string many;  // lines that cross the reader's pieces at every offset
  for (int i = 0; i < 30000; ++i) many += "line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
  // The NUL case passes its length of 10, as a bare literal would stop at the '\0'.
  return {
      {"empty", ""},
      {"one line end", "\n"},
      {"no line end", "abc"},
      {"blank lines", "\n\n\na\n\n"},
      {"a last line without its end", "a\nb"},
      {"carriage returns stay", "x\r\ny\r"},
      {"a NUL in the third line", std::string("a\nb\nc\0d\ne\n", 10)},
      {"a line longer than a piece", "a\n" + std::string(100 << 10, 'y') + "\nb"},
      {"many lines", many},
  };
}

void expect_lines_of(const TextCase& c, const std::string& path, const char* kind) {
  InputLines input;
  const std::optional<ReadFailure> failure = input.open(path);
  ASSERT_FALSE(failure) << c.what << " (" << kind << "): " << failure->message;
  // The summary is checked before any line is taken, so its counts must be complete as soon as
  // open returns.
  const size_t newlines = static_cast<size_t>(std::count(c.text.begin(), c.text.end(), '\n'));
  EXPECT_EQ(input.summary().bytes, c.text.size()) << c.what << " (" << kind << ")";
  // "a\nb" has one newline and an unfinished last piece, so 2 lines; "\n" has 1 and the empty text
  // 0.
  EXPECT_EQ(input.summary().lines, newlines + (!c.text.empty() && c.text.back() != '\n' ? 1 : 0))
      << c.what << " (" << kind << ")";
  const size_t nul = c.text.find('\0');
  // Lines count from 1, and 0 stands for no NUL: in "a\nb\nc\0d\ne\n" two newlines come before the
  // NUL, giving 3.
  const int nul_line = nul == std::string::npos
                           ? 0
                           : 1 + static_cast<int>(std::count(c.text.begin(), c.text.begin() + nul, '\n'));
  EXPECT_EQ(input.summary().first_nul_line, nul_line) << c.what << " (" << kind << ")";
  EXPECT_EQ(read_all_lines(input), split_lines(c.text)) << c.what << " (" << kind << ")";
  std::string_view line;
  EXPECT_FALSE(input.next(line)) << c.what << ": the end stays the end";
}

TEST(InputLines, GivesTheLinesOfAFileAndOfAFifoAsSplittingTheWholeTextDoes) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  for (const TextCase& c : text_cases()) {
    chain_test::write_text(folder / "file", c.text);
    expect_lines_of(c, (folder / "file").string(), "file");
    // Destroyed at the end of each round, which unlinks the path so that the next mkfifo can
    // create it again.
    FedFifo fifo(folder / "fifo", c.text);
    expect_lines_of(c, fifo.path(), "FIFO");
  }
}

// Whatever a limit does to the whole-file reader, it does to the line reader
// before any line is given: the same failure, the same line.
TEST(InputLines, RefusesWhatTheWholeFileReaderRefuses) {
  const std::string big_line(100 << 10, 'x');
  // The outcomes are not written here: read_input_file decides each one. The texts sit at or just
  // past a number of their limits, such as 6 and then 7 bytes against 6.
  const std::pair<std::string, InputLimits> cases[] = {
      {"ab\ncd\n", InputLimits{6, 10, 10}},
      {"ab\ncd\ne", InputLimits{6, 10, 10}},
      {"abc\nabcd\nabcde\n", InputLimits{100, 4, 10}},
      {"a\nb\nc", InputLimits{100, 10, 2}},
      {"\n\n\n", InputLimits{100, 10, 2}},
      {"a\n" + big_line + "\n", InputLimits{1 << 20, 80 << 10, 10}},
      {big_line + "\n" + big_line, InputLimits{150 << 10, 1 << 20, 10}},
  };
  const fs::path folder = chain_test::fresh_scratch_folder();
  const std::string path = (folder / "input").string();
  for (const auto& [text, limit] : cases) {
    chain_test::write_text(path, text);
    std::string whole;
    const std::optional<ReadFailure> expected = read_input_file(path, whole, limit);
    for (int round = 0; round < 2; ++round) {
      // Declared before the input, so destroyed after it: a writer blocked on a full pipe can
      // finish once the read end is closed, and the join returns.
      std::optional<FedFifo> fifo;
      if (round == 1) fifo.emplace(folder / "fifo", text);
      InputLines input;
      const std::optional<ReadFailure> failure = input.open(round == 0 ? path : fifo->path(), limit);
      ASSERT_EQ(failure.has_value(), expected.has_value()) << text.substr(0, 20);
      if (!expected) continue;
      EXPECT_EQ(failure->kind, expected->kind) << text.substr(0, 20);
      EXPECT_EQ(failure->line, expected->line) << text.substr(0, 20);
      EXPECT_EQ(failure->message, expected->message) << text.substr(0, 20);
    }
  }
  InputLines missing, folder_input;
  EXPECT_EQ(missing.open((folder / "missing").string())->kind, ReadFailure::Kind::Open);
  EXPECT_EQ(folder_input.open(folder.string())->kind, ReadFailure::Kind::Folder);
}

// Pieces of every size, several times the buffer in all.
std::vector<std::string> output_pieces() {
  std::vector<std::string> pieces;
  for (int i = 0; i < 5000; ++i) {
    // Lengths run from 1 to 97 bytes with the newline. With the 204800 bytes of the last piece
    // this makes 448634 in all.
    pieces.push_back(std::string(static_cast<size_t>(i % 97), char('a' + i % 26)) + "\n");
  }
  pieces.push_back(std::string(200 << 10, 'z'));
  return pieces;
}

TEST(OutputStream, TheFileAppearsWholeOnlyWhenCommitted) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  const std::string path = (folder / "out").string();
  chain_test::write_text(path, "from an earlier run");
  std::string expected;
  {
    OutputStream out(path);
    for (const std::string& piece : output_pieces()) {
      out.write(piece);
      expected += piece;
    }
    EXPECT_EQ(out.size(), expected.size());
    EXPECT_EQ(chain_test::read_text(path), "from an earlier run") << "nothing replaced before the commit";
    std::string error;
    ASSERT_TRUE(out.commit(error)) << error;
  }
  EXPECT_EQ(chain_test::read_text(path), expected);
  // The listing also shows that no temporary file stays beside the output.
  EXPECT_EQ(chain_test::folder_entries(folder), std::vector<std::string>{"out"});
}

// A piece of a whole buffer or more goes out as it is when nothing waits
// before it, and after what waits otherwise: the bytes keep their order
// around every buffer boundary.
TEST(OutputStream, LargePiecesKeepTheirPlaceAmongSmallOnes) {
  constexpr size_t kChunk = size_t{64} << 10;
  // The sizes meet the 65536-byte boundary exactly or miss it by a little: kChunk - 1 and 1 fill
  // it together, as do 4 and kChunk - 4.
  const std::vector<std::vector<size_t>> cases = {
      {kChunk},
      {kChunk + 1, 3, 200000},
      {10, kChunk, 10},
      {kChunk - 1, 1, kChunk, kChunk - 1},
      {1, 2, 3, 5 * kChunk, 4, kChunk - 4, kChunk},
  };
  const fs::path folder = chain_test::fresh_scratch_folder();
  const std::string path = (folder / "out").string();
  for (const std::vector<size_t>& sizes : cases) {
    std::string expected;
    OutputStream out(path);
    for (size_t i = 0; i < sizes.size(); ++i) {
      // Each piece has its own letter, so two pieces of equal size that changed places would still
      // show.
      const std::string piece(sizes[i], static_cast<char>('a' + i));
      out.write(piece);
      expected += piece;
    }
    std::string error;
    ASSERT_TRUE(out.commit(error)) << error;
    EXPECT_EQ(chain_test::read_text(path), expected) << sizes.size() << " pieces";
  }
}

// A piece written straight that the file cannot take (past the file size
// limit) fails the commit as a buffered one does, and leaves no file.
TEST(OutputStream, ALargePieceThatCannotBeWrittenFailsTheCommit) {
  constexpr size_t kChunk = size_t{64} << 10;
  const fs::path folder = chain_test::fresh_scratch_folder();
  const std::string path = (folder / "out").string();
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit small = before;
  // The soft limit alone is lowered, so it can be raised again without privilege. It is 131072
  // bytes: 6 + 65536 fit, and the next 196608 do not.
  small.rlim_cur = 2 * kChunk;
  // The default action of SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG,
  // whose text the message below carries.
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  // Starts as true so that the check below can pass only through the commit's own result.
  bool committed = true;
  {
    OutputStream out(path);
    out.write("before");
    out.write(std::string(kChunk, 'w'));      // with what waits, a buffer's worth: within the limit
    out.write(std::string(3 * kChunk, 'x'));  // straight to the file: past the limit
    committed = out.commit(error);
  }
  // The limit holds for the whole process, so it is lifted before the checks, and after the block
  // has destroyed the stream.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(committed);
  EXPECT_EQ(error, "cannot write " + path + ": File too large");
  EXPECT_TRUE(chain_test::folder_entries(folder).empty());
}

TEST(OutputStream, AnOutputNotCommittedLeavesNothingBehind) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  const std::string path = (folder / "out").string();
  chain_test::write_text(path, "from an earlier run");
  {
    OutputStream out(path);
    // Far more than one buffer of output, so leaving the block without a commit is tried with much
    // already written.
    for (const std::string& piece : output_pieces()) out.write(piece);
  }
  EXPECT_EQ(chain_test::read_text(path), "from an earlier run");
  EXPECT_EQ(chain_test::folder_entries(folder), std::vector<std::string>{"out"});
  {
    // The same with a short text and no earlier file: the name must not appear at all.
    OutputStream out((folder / "new").string());
    out.write("text");
  }
  EXPECT_EQ(chain_test::folder_entries(folder), std::vector<std::string>{"out"});
}

TEST(OutputStream, ReportsWhatCannotBeWrittenWithTheFileWritersMessages) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  std::string error;
  {
    // On Linux each write to this device fails with ENOSPC, giving a full disk without filling
    // one.
    OutputStream out("/dev/full");
    out.write("text");
    EXPECT_FALSE(out.commit(error));
    EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  }
  {
    const std::string path = (folder / "no-folder" / "out").string();
    OutputStream out(path);
    out.write("text");
    EXPECT_FALSE(out.commit(error));
    std::string expected;
    EXPECT_FALSE(write_file_atomically(path, "text", expected));
    // The messages are compared up to ".tmp", since what follows may differ between the two
    // writers; without a ".tmp" the whole message counts.
    EXPECT_EQ(error.substr(0, error.find(".tmp")), expected.substr(0, expected.find(".tmp")));
  }
  {
    OutputStream out("/dev/null");
    out.write("text");
    EXPECT_TRUE(out.commit(error)) << error;
  }
  // Neither failed writer may have created the missing folder on its way.
  EXPECT_TRUE(chain_test::folder_entries(folder).empty());
}

}  // namespace
}  // namespace kit::base
