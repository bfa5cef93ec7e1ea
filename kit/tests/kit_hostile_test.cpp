// The kit's tools against hostile inputs and outputs: devices and FIFOs
// named as outputs, endless and over-long inputs under an address-space
// limit, folders where files belong.  Every case checks the exit status
// (never a signal), the message and what is left in the folder.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "chain_support.h"
#include "device_support.h"
#include "kit/base/file_io.h"
#include "kit/base/hex.h"

namespace kit::chain_test {
namespace {

namespace fs = std::filesystem;
using device_test::srecord;

constexpr size_t kAddressSpace = size_t{1} << 30;

// A runnable image: the slot of user 1 and a program that prints "HI".
std::string good_image() {
  device_test::Program program;
  program.a('H').api("PutChar2").a('I').api("PutChar2");
  return srecord('0', 0, 2, {'t'}) + srecord('2', 0x100210, 3, {0x00, 0x10, 0x10, 0x00}) +
         srecord('2', device_test::kCodeAddress, 3, program.code()) + srecord('8', 0, 3, {});
}

// Every input a tool takes, made by the tools themselves: t.s, t.ms, t.o,
// t.a, and t.psa (written directly, with a program that returns).
fs::path folder_with_inputs() {
  const fs::path folder = fresh_scratch_folder();
  write_text(folder / "t.s", "\tcode\n\tnop\n\tend\n");
  write_text(folder / "t.lcm", "-o t.a\n+code -p0x101000 +data -p0x104000\nt.o\n");
  write_text(folder / "t.psa", good_image());
  const std::vector<ChildRun> steps = {{{kit_tool("spp88"), "t.s"}, folder, "", ""},
                                       {{kit_tool("asm88"), "t.ms"}, folder, "", ""},
                                       {{kit_tool("link88")}, folder, (folder / "t.lcm").string(), ""}};
  for (const ChildRun& step : steps) {
    const ProgramResult result = run_program(step);
    EXPECT_EQ(result.status, 0) << step.arguments[0] << ": " << result.error;
  }
  return folder;
}

// Ignores SIGPIPE while a test feeds or drains a FIFO: a tool that stops
// reading must end the feeding, not the test program.
class IgnoringSigpipe : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = std::signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { std::signal(SIGPIPE, previous_); }

 private:
  void (*previous_)(int) = nullptr;
};

// Writes `line` into the FIFO again and again until its reader goes away
// (or, when none ever comes, until stopped).
class EndlessFeeder {
 public:
  EndlessFeeder(const fs::path& fifo, const std::string& line) {
    // Whole lines in writes of about 64 KiB: few system calls, the same text.
    do {
      block_ += line;
    } while (block_.size() < (size_t{64} << 10));
    thread_ = std::thread([this, path = fifo.string()] { feed(path); });
  }
  ~EndlessFeeder() {
    stop_ = true;
    thread_.join();
  }

 private:
  void feed(const std::string& path) {
    int fd = -1;
    while (fd < 0 && !stop_) {
      fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO until a reader opens it
      if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    // A short write goes on where it stopped, so no line is ever cut.
    for (size_t at = 0; !stop_;) {
      const ssize_t written = ::write(fd, block_.data() + at, block_.size() - at);
      if (written <= 0) break;
      at = (at + static_cast<size_t>(written)) % block_.size();
    }
    ::close(fd);
  }

  std::string block_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

// Reads whatever arrives on the FIFO until stopped, so a tool writing it
// never waits for a reader.
class FifoDrain {
 public:
  explicit FifoDrain(const fs::path& fifo) : fd_(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK)) {
    thread_ = std::thread([this] { drain(); });
  }
  // Everything read; call once, after the writer is gone.
  std::string finish() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
    return received_;
  }

 private:
  void drain() {
    char buffer[4096];
    for (;;) {
      const bool last_round = stop_;
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got > 0) {
        received_.append(buffer, static_cast<size_t>(got));
        continue;
      }
      if (last_round) return;
      pollfd wait{fd_, POLLIN, 0};
      ::poll(&wait, 1, 5);
      if (got == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  int fd_;
  std::atomic<bool> stop_ = false;
  std::string received_;
  std::thread thread_;
};

// A tool run whose output is named OUT: the arguments (or the command file
// for link88) with OUT in them, once with good inputs and once with a
// missing one.
struct OutputCase {
  const char* tool;
  std::vector<std::string> good;     // arguments after the program
  std::vector<std::string> failing;  // the same with a missing input
  int write_error_status;            // when the output cannot be written
  int failing_status;
};

const OutputCase kOutputCases[] = {
    {"spp88", {"-o", "OUT", "t.s"}, {"-o", "OUT", "missing.s"}, 1, 1},
    {"asm88", {"-o", "OUT", "t.ms"}, {"-o", "OUT", "missing.ms"}, 1, 1},
    {"link88", {"-o OUT", "+code -p0x101000 +data -p0x104000", "t.o"}, {"-o OUT", "missing.o"}, 1, 1},
    {"lib88", {"-o", "OUT", "t.o"}, {"-o", "OUT", "missing.o"}, 1, 1},
    {"hex88", {"-o", "OUT", "t.a"}, {"-o", "OUT", "missing.a"}, 1, 1},
    // zemsim's own statuses: 10 when the PNG cannot be written, 2 for an image it cannot read.
    {"zemsim", {"--png", "OUT", "t.psa"}, {"--png", "OUT", "missing.psa"}, 10, 2},
};

ProgramResult run_with_output(const OutputCase& c, const std::vector<std::string>& words,
                              const fs::path& folder, const std::string& output, bool unprivileged = false) {
  std::vector<std::string> replaced;
  for (const std::string& word : words) {
    std::string text = word;
    if (size_t at = text.find("OUT"); at != std::string::npos) text.replace(at, 3, output);
    replaced.push_back(text);
  }
  if (std::string(c.tool) == "link88") {
    std::string commands;
    for (const std::string& line : replaced) commands += line + "\n";
    write_text(folder / "commands.lcm", commands);
    ChildRun child{{kit_tool("link88")}, folder, (folder / "commands.lcm").string(), ""};
    child.unprivileged = unprivileged;
    return run_program(child);
  }
  replaced.insert(replaced.begin(), kit_tool(c.tool));
  ChildRun child{replaced, folder, "", ""};
  child.unprivileged = unprivileged;
  return run_program(child);
}

bool has_temporary_file(const fs::path& folder) {
  for (const std::string& name : folder_entries(folder)) {
    if (name.find(".tmp") != std::string::npos) return true;
  }
  return false;
}

class KitOutputs : public IgnoringSigpipe {};

// The devices are reached through links in the scratch folder: if a tool
// ever replaced or removed its output again, the link would go, never the
// machine's /dev/null.
TEST_F(KitOutputs, ADeviceIsWrittenInPlaceAndNeverReplacedOrRemoved) {
  const fs::path folder = folder_with_inputs();
  fs::create_symlink("/dev/null", folder / "null");
  fs::create_symlink("/dev/full", folder / "full");
  for (const OutputCase& c : kOutputCases) {
    ProgramResult run = run_with_output(c, c.good, folder, "null");
    EXPECT_EQ(run.status, 0) << c.tool << ": " << run.error;
    run = run_with_output(c, c.failing, folder, "null");
    EXPECT_EQ(run.status, c.failing_status) << c.tool << ": " << run.error;
    run = run_with_output(c, c.good, folder, "full");
    EXPECT_EQ(run.status, c.write_error_status) << c.tool << ": " << run.error;
    EXPECT_NE(run.error.find("cannot write full: No space left on device"), std::string::npos)
        << c.tool << ": " << run.error;
    for (const char* name : {"null", "full"}) {
      EXPECT_TRUE(fs::is_symlink(folder / name)) << c.tool << " replaced or removed " << name;
      EXPECT_TRUE(fs::is_character_file(folder / name)) << c.tool << ": " << name;
    }
    EXPECT_FALSE(has_temporary_file(folder)) << c.tool;
  }
}

TEST_F(KitOutputs, AFifoGetsTheSameBytesARegularFileWould) {
  const fs::path folder = folder_with_inputs();
  ASSERT_EQ(::mkfifo((folder / "pipe").c_str(), 0644), 0);
  for (const OutputCase& c : kOutputCases) {
    ProgramResult run = run_with_output(c, c.good, folder, "regular");
    ASSERT_EQ(run.status, 0) << c.tool << ": " << run.error;
    FifoDrain drain(folder / "pipe");
    run = run_with_output(c, c.good, folder, "pipe");
    const std::string received = drain.finish();
    EXPECT_EQ(run.status, 0) << c.tool << ": " << run.error;
    std::string expected = read_text(folder / "regular");
    EXPECT_FALSE(expected.empty()) << c.tool;
    EXPECT_EQ(received, expected) << c.tool;
    // A failed run does not open the FIFO, let alone remove it.
    run = run_with_output(c, c.failing, folder, "pipe");
    EXPECT_EQ(run.status, c.failing_status) << c.tool << ": " << run.error;
    EXPECT_TRUE(fs::is_fifo(folder / "pipe")) << c.tool;
    fs::remove(folder / "regular");
  }
  EXPECT_FALSE(has_temporary_file(folder));
}

TEST_F(KitOutputs, AFolderNamedAsTheOutputStaysAndTheRunFails) {
  const fs::path folder = folder_with_inputs();
  fs::create_directory(folder / "taken");
  for (const OutputCase& c : kOutputCases) {
    ProgramResult run = run_with_output(c, c.good, folder, "taken");
    EXPECT_EQ(run.status, c.write_error_status) << c.tool << ": " << run.error;
    EXPECT_NE(run.error.find("taken"), std::string::npos) << c.tool << ": " << run.error;
    run = run_with_output(c, c.failing, folder, "taken");
    EXPECT_EQ(run.status, c.failing_status) << c.tool << ": " << run.error;
    EXPECT_TRUE(fs::is_directory(folder / "taken")) << c.tool;
  }
  EXPECT_FALSE(has_temporary_file(folder));
}

// The tools run as nobody when the tests run as root, so the folder's mode
// holds for them.  Neither a new output nor one that exists can be written;
// the run fails and the folder keeps exactly what it held.
TEST_F(KitOutputs, AReadOnlyFolderFailsTheRunAndKeepsItsFiles) {
  const fs::path folder = folder_with_inputs();
  const fs::path locked = folder / "locked";
  fs::create_directory(locked);
  write_text(locked / "old", "from an earlier run\n");
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  for (const OutputCase& c : kOutputCases) {
    for (const char* output : {"locked/new", "locked/old"}) {
      const ProgramResult run = run_with_output(c, c.good, folder, output, true);
      EXPECT_EQ(run.status, c.write_error_status) << c.tool << " " << output << ": " << run.error;
      EXPECT_NE(run.error.find("Permission denied"), std::string::npos) << c.tool << ": " << run.error;
      EXPECT_EQ(folder_entries(locked), std::vector<std::string>{"old"}) << c.tool << " " << output;
      EXPECT_EQ(read_text(locked / "old"), "from an earlier run\n") << c.tool << " " << output;
    }
  }
  fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_FALSE(has_temporary_file(folder));
}

// A report that cannot be written fails the run before the object is made.
TEST_F(KitOutputs, Asm88ReportOnAFullDiskFailsTheRunWithoutAnObject) {
  const fs::path folder = folder_with_inputs();
  fs::remove(folder / "t.o");
  fs::remove(folder / "t.e");
  fs::create_symlink("/dev/full", folder / "t.e");
  const ProgramResult run = run_program({{kit_tool("asm88"), "t.ms"}, folder, "", ""});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.error.find("cannot write t.e: No space left on device"), std::string::npos) << run.error;
  EXPECT_FALSE(fs::exists(folder / "t.o"));
  EXPECT_TRUE(fs::is_symlink(folder / "t.e"));
}

// asm88 writes its report beside the object; beside a device it would be
// made in the device's folder, so it goes beside the source.
TEST_F(KitOutputs, Asm88PutsTheReportOfADeviceObjectBesideTheSource) {
  const fs::path folder = folder_with_inputs();
  fs::remove(folder / "t.e");
  fs::create_symlink("/dev/null", folder / "null");
  const ProgramResult run = run_program({{kit_tool("asm88"), "-o", "null", "t.ms"}, folder, "", ""});
  EXPECT_EQ(run.status, 0) << run.error;
  EXPECT_TRUE(fs::exists(folder / "t.e"));
  EXPECT_FALSE(fs::exists(folder / "null.e"));
}

// A hostile input: the arguments after the program ("FIFO" the endless
// one fed by the test), what its standard input is, and what must come.
struct HostileCase {
  const char* what;
  std::vector<std::string> arguments;  // [0] is the tool
  std::string input;                   // standard input; "" for /dev/null
  std::string fed_line;                // what the FIFO endlessly gives; "" for no feeding
  int status;
  std::string message;  // a part of standard error
};

void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.what; }

// The files the cases name, made once per case in its folder.
void write_hostile_files(const fs::path& folder) {
  write_text(folder / "zero.s", "\tnop\n\tinclude /dev/zero\n");
  write_text(folder / "fifo.s", "\tnop\n\tinclude FIFO\n");
  write_text(folder / "long.s", "\tnop\n" + std::string((size_t{4} << 20) + 1, 'x') + "\n");
  write_text(folder / "long.psa", std::string(base::InputLimits::kLines + 1, '\n'));
  write_text(folder / "zero.lcm", "+code -p0x101000\n/dev/zero\n");
  write_text(folder / "keys.txt", std::string((size_t{1} << 20) + 1, 'a'));
}

class KitHostileInput : public IgnoringSigpipe, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(KitHostileInput, EndsWithStatus1AndAMessageNamingTheFileAndLine) {
  const HostileCase& c = GetParam();
  const fs::path folder = fresh_scratch_folder();
  write_hostile_files(folder);
  ASSERT_EQ(::mkfifo((folder / "FIFO").c_str(), 0644), 0);
  const std::vector<std::string> before = folder_entries(folder);
  std::vector<std::string> arguments = c.arguments;
  arguments[0] = kit_tool(arguments[0]);
  std::optional<EndlessFeeder> feeder;
  if (!c.fed_line.empty()) feeder.emplace(folder / "FIFO", c.fed_line);
  ChildRun child{arguments, folder, c.input.empty() ? "" : (folder / c.input).string(), ""};
  child.address_space_limit = kAddressSpace;
  const auto start = std::chrono::steady_clock::now();
  const ProgramResult run = run_program(child);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  feeder.reset();
  EXPECT_NE(run.status, -1) << "ended by a signal: " << run.error;
  EXPECT_EQ(run.status, c.status) << run.error;
  EXPECT_NE(run.error.find(c.message), std::string::npos) << run.error;
  EXPECT_LT(seconds.count(), 10.0);
  // Nothing made: no output, no temporary, no report.
  std::vector<std::string> after = folder_entries(folder);
  EXPECT_EQ(after, before);
}

const std::string kLongLine = std::string(size_t{1} << 20, 'x') + "\n";

INSTANTIATE_TEST_SUITE_P(
    Tools, KitHostileInput,
    ::testing::Values(
        HostileCase{"spp88_source_dev_zero",
                    {"spp88", "-o", "out.ms", "/dev/zero"},
                    "",
                    "",
                    1,
                    "/dev/zero(1): a line longer than 4 MiB"},
        HostileCase{"spp88_include_dev_zero",
                    {"spp88", "-o", "out.ms", "zero.s"},
                    "",
                    "",
                    1,
                    "/dev/zero(1): a line longer than 4 MiB"},
        HostileCase{"spp88_include_endless_fifo_of_lines",
                    {"spp88", "-o", "out.ms", "fifo.s"},
                    "",
                    "\tnop\n",
                    1,
                    "FIFO(1048575): the source and its include files have more than 1048576 lines together"},
        HostileCase{"spp88_include_endless_fifo_of_long_lines",
                    {"spp88", "-o", "out.ms", "fifo.s"},
                    "",
                    kLongLine,
                    1,
                    "FIFO(64): the source and its include files are longer than 64 MiB together"},
        HostileCase{"spp88_long_line",
                    {"spp88", "-o", "out.ms", "long.s"},
                    "",
                    "",
                    1,
                    "long.s(2): a line longer than 4 MiB"},
        HostileCase{"asm88_dev_zero",
                    {"asm88", "-o", "out.o", "/dev/zero"},
                    "",
                    "",
                    1,
                    "/dev/zero(1): a line longer than 4 MiB"},
        HostileCase{"asm88_endless_fifo",
                    {"asm88", "-o", "out.o", "FIFO"},
                    "",
                    kLongLine,
                    1,
                    "FIFO(32): the input is longer than 32 MiB"},
        HostileCase{"asm88_endless_fifo_of_lines",
                    {"asm88", "-o", "out.o", "FIFO"},
                    "",
                    "\tnop\n",
                    1,
                    "FIFO(1048577): more than 1048576 lines"},
        HostileCase{"asm88_long_line",
                    {"asm88", "-o", "out.o", "long.s"},
                    "",
                    "",
                    1,
                    "long.s(2): a line longer than 4 MiB"},
        HostileCase{"link88_dev_zero_as_commands",
                    {"link88"},
                    "/dev/zero",
                    "",
                    1,
                    "link88: command line 1: a line longer than 4 MiB"},
        HostileCase{"link88_endless_fifo_as_commands",
                    {"link88"},
                    "FIFO",
                    "x.o\n",
                    1,
                    "link88: command line 1048577: more than 1048576 lines"},
        HostileCase{"link88_dev_zero_as_object",
                    {"link88"},
                    "zero.lcm",
                    "",
                    1,
                    "link88: /dev/zero(1): a line longer than 4 MiB"},
        HostileCase{"lib88_endless_fifo",
                    {"lib88", "-o", "out.lib", "FIFO"},
                    "",
                    kLongLine,
                    1,
                    "lib88: FIFO(64): the inputs are longer than 64 MiB together"},
        HostileCase{"lib88_dev_zero",
                    {"lib88", "-o", "out.lib", "/dev/zero"},
                    "",
                    "",
                    1,
                    "lib88: /dev/zero(1): a line longer than 4 MiB"},
        HostileCase{"hex88_dev_zero",
                    {"hex88", "-o", "out.psa", "/dev/zero"},
                    "",
                    "",
                    1,
                    "hex88: /dev/zero(1): a line longer than 4 MiB"},
        HostileCase{"hex88_endless_fifo",
                    {"hex88", "-o", "out.psa", "FIFO"},
                    "",
                    "\n",
                    1,
                    "hex88: FIFO(1048577): more than 1048576 lines"},
        HostileCase{
            "hex88_folder", {"hex88", "-o", "out.psa", "."}, "", "", 1, "cannot read .: is a directory"},
        HostileCase{"zemsim_image_dev_zero",
                    {"zemsim", "/dev/zero"},
                    "",
                    "",
                    2,
                    "zemsim: /dev/zero(1): a line longer than 4 MiB"},
        HostileCase{"zemsim_image_endless_fifo",
                    {"zemsim", "FIFO"},
                    "",
                    "S00400007487\n",
                    2,
                    "zemsim: FIFO(1048577): more than 1048576 lines"},
        HostileCase{"zemsim_image_of_too_many_lines",
                    {"zemsim", "long.psa"},
                    "",
                    "",
                    2,
                    "zemsim: long.psa(1048577): more than 1048576 lines"},
        HostileCase{"zemsim_image_folder", {"zemsim", "."}, "", "", 2, "cannot read .: is a directory"},
        HostileCase{"zemsim_keys_dev_zero",
                    {"zemsim", "--keys-file", "/dev/zero", "x.psa"},
                    "",
                    "",
                    1,
                    "zemsim: /dev/zero(1): the input is longer than 1 MiB"},
        HostileCase{"zemsim_keys_too_long",
                    {"zemsim", "--keys-file", "keys.txt", "x.psa"},
                    "",
                    "",
                    1,
                    "zemsim: keys.txt(1): the input is longer than 1 MiB"},
        HostileCase{"zemsim_keys_folder",
                    {"zemsim", "--keys-file", ".", "x.psa"},
                    "",
                    "",
                    1,
                    "cannot read the key file .: is a directory"}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace kit::chain_test

namespace kit::chain_test {
namespace {

// An image with one more data record, on line 4, after the good one's slot
// and program.
std::string image_with(const std::string& record) {
  device_test::Program program;
  program.a('H').api("PutChar2").a('I').api("PutChar2");
  return srecord('0', 0, 2, {'t'}) + srecord('2', 0x100210, 3, {0x00, 0x10, 0x10, 0x00}) +
         srecord('2', device_test::kCodeAddress, 3, program.code()) + record + srecord('8', 0, 3, {});
}

struct ImageCase {
  const char* what;
  std::string record;
  std::string message;  // "" for an image that loads and runs
};

TEST(ZemsimImage, ARecordOutsideTheCardRamOrTheMemoryIsRefusedByItsLine) {
  const std::vector<uint8_t> full_record(32, 0xAA);
  const ImageCase cases[] = {
      {"video RAM", srecord('2', 0x00F800, 3, {0xFF}), "t.psa(4): the record writes at 00F800h, outside"},
      {"the return word", srecord('2', 0x0000FE, 3, {0x00, 0x00}), "t.psa(4): the record writes at 0000FEh"},
      {"16-bit address", srecord('1', 0x1000, 2, {0x00}), "t.psa(4): the record writes at 001000h"},
      {"just below", srecord('2', 0x0FFFFF, 3, {0x00, 0x00}), "t.psa(4): the record writes at 0FFFFFh"},
      {"page 11h", srecord('2', 0x110000, 3, {0x00}), "t.psa(4): the record writes at 110000h"},
      {"across the end", srecord('2', 0x10FFF0, 3, full_record), "t.psa(4): the record writes at 10FFF0h"},
      {"S3 past 16 MB", srecord('3', 0x01100210, 4, {0x00, 0x10, 0x10, 0x00}),
       "t.psa(4): the record writes at 1100210h, beyond the 16 MB of memory"},
      {"S2 wrapping at the top", srecord('2', 0xFFFFF0, 3, full_record),
       "t.psa(4): the record writes at FFFFF0h, beyond the 16 MB of memory"},
      {"first byte of the card RAM", srecord('2', 0x100000, 3, {0x00}), ""},
      {"last byte of the card RAM", srecord('2', 0x10FFFF, 3, {0x00}), ""},
      {"S3 inside the card RAM", srecord('3', 0x0010FFE0, 4, full_record), ""},
  };
  const fs::path folder = fresh_scratch_folder();
  for (const ImageCase& c : cases) {
    write_text(folder / "t.psa", image_with(c.record));
    const ProgramResult run = run_program({{kit_tool("zemsim"), "--screen", "t.psa"}, folder, "", ""});
    if (c.message.empty()) {
      EXPECT_EQ(run.status, 0) << c.what << ": " << run.error;
      EXPECT_EQ(run.output, "HI\n\n\n") << c.what;
    } else {
      EXPECT_EQ(run.status, 2) << c.what << ": " << run.error;
      EXPECT_NE(run.error.find(c.message), std::string::npos) << c.what << ": " << run.error;
      EXPECT_EQ(run.output, "") << c.what;
    }
  }
}

TEST(ZemsimImage, ARefusedImageLoadsNothingAndALoadedOneLeavesTheSystemArea) {
  sim::Device device;
  sim::SRecordImage image;
  image.chunks = {{0x101000, {0x11, 0x22}, 2}, {0x0000FE, {0x34, 0x12}, 3}};
  sim::SRecordError error;
  EXPECT_FALSE(device.load(image, error));
  EXPECT_EQ(error.line, 3);
  EXPECT_EQ(device.memory().peek(0x101000), 0x00);
  EXPECT_EQ(device.memory().peek_word(0x0000FE), sim::system_area::kSystemReturn);

  image.chunks.pop_back();
  device.memory().poke(0x00F800, 0xFF);  // a dot left on the screen
  ASSERT_TRUE(device.load(image, error));
  EXPECT_EQ(device.memory().peek(0x101001), 0x22);
  EXPECT_EQ(device.memory().peek(0x00F800), 0x00);
  EXPECT_EQ(device.memory().peek_word(0x0000FE), sim::system_area::kSystemReturn);
}

// A record without data bytes writes nothing, so where it points does not
// matter (a finding of the S-record fuzzer, whose rule counted it).
TEST(ZemsimImage, ARecordWithoutDataLoadsWhereverItPoints) {
  sim::Device device;
  sim::SRecordImage image;
  image.chunks = {{0x101000, {0x11}, 2}, {0xC00003, {}, 3}, {0x0000FE, {}, 4}};
  sim::SRecordError error;
  EXPECT_TRUE(device.load(image, error)) << error.message;
  EXPECT_EQ(device.memory().peek(0x101000), 0x11);
  EXPECT_EQ(device.memory().peek_word(0x0000FE), sim::system_area::kSystemReturn);
}

}  // namespace
}  // namespace kit::chain_test
