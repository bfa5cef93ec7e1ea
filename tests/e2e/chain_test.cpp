// The whole chain: the built zem compiles a small program and runs the
// kit's spp88, asm88, link88 and hex88 from PATH, linking run-time stand-ins
// that the test builds with the kit's own asm88 and lib88.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit/tests/chain_support.h"

namespace e2e {
namespace {

using namespace kit::chain_test;

namespace fs = std::filesystem;

// The include files every generated program starts with: a stand-in API
// macro that loads the service's vector into a and enters the system
// through one vector, and the kit's own api.inc as the build made it, with a
// number for every service and keyboard-mode symbol the compiler emits.
const char* const kPccardMac =
    "; run-time stand-in: device services\n"
    "API\tmacro\tservice\n"
    "\tld\ta,#service\n"
    "\tint\t[20h]\n"
    "\tendm\n";

fs::path built_api_inc() { return fs::path(KIT_BIN_DIR).parent_path() / "include" / "api.inc"; }

// The run-time stand-ins, as assembler sources.  zemux has two code bytes so
// that __zemMain does not sit at the start of the code area.
const std::map<std::string, std::string> kRuntimeSources = {
    {"zem.s",
     "; the user-slot entry: the address the system starts the program at\n"
     "external\t__zemMain\n"
     "\tcode\n"
     "\tdw\tlod __zemMain\n"
     "\tdb\tpod __zemMain,0\n"
     "\tend\n"},
    {"zemux.s",
     "external\t__zemWork\n"
     "\tcode\n"
     "\tnop\n"
     "\tnop\n"
     "\tdata\n"
     "__zemWork:\n"
     "\tdb\t[8]\n"
     "\tend\n"},
    {"strcpy.s", "external\t__strcpy\n\tcode\n__strcpy:\n\tret\n\tend\n"},
    {"strcat.s", "external\t__strcat\n\tcode\n__strcat:\n\tret\n\tend\n"},
    {"strcmp.s", "external\t__strcmp\n\tcode\n__strcmp:\n\tret\n\tend\n"},
};

constexpr uint32_t kSlotEntry = 0x100210;  // user 1
constexpr uint32_t kCodeStart = 0x101000;
constexpr uint32_t kZemuxCodeSize = 2;

// The program and the length of each instruction it compiles to, from the
// processor's table: three page loads (3 each), ld iy,#/ld ix,# (3 each), ld
// b,# (the target's room: 2), the call of __strcpy, which lies in another
// object and so takes the long form (3), ld ix,# (3), two API calls (ld a,#:
// 2, int: 2), cp h,# (3), jr z (2), inc h (1), ld l,# (2), an API call, two
// jp [kk] (2 each), "HI" and its 0.
const char* const kProgram = "A$ = \"HI\"\nPRINT A$\nEND\n";
constexpr uint32_t kProgramCodeSize = 9 + 6 + 2 + 3 + 3 + 8 + 3 + 2 + 1 + 2 + 4 + 4 + 3;
constexpr uint32_t kStrcpyOffset = 17;    // of the call in the program's code
constexpr uint32_t kLibraryCodeSize = 1;  // __strcpy's ret; the other members stay out

struct ChainFolders {
  fs::path runtime;  // zem.o, zemux.o and zem.lib, for zem's -l
  fs::path program;  // the program and its include files
};

std::string describe(const std::string& step, const ProgramResult& run) {
  return step + " exited " + std::to_string(run.status) + ":\n" + run.output + run.error;
}

// spp88 and asm88 on name.s in `folder`; the object must appear.
::testing::AssertionResult assemble(const fs::path& folder, const std::string& name) {
  const ProgramResult preprocess =
      run_program({{kit_tool("spp88"), "-o", name + ".ms", name + ".s"}, folder, "", ""});
  if (preprocess.status != 0) return ::testing::AssertionFailure() << describe("spp88", preprocess);
  const ProgramResult assembly =
      run_program({{kit_tool("asm88"), "-all", "-l", "-x", "-c", name + ".ms"}, folder, "", ""});
  if (assembly.status != 0 || !fs::exists(folder / (name + ".o"))) {
    return ::testing::AssertionFailure() << describe("asm88 " + name, assembly);
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult build_runtime(const fs::path& sources, const fs::path& runtime) {
  for (const auto& [name, text] : kRuntimeSources) {
    write_text(sources / name, text);
    if (auto result = assemble(sources, fs::path(name).stem().string()); !result) return result;
  }
  const ProgramResult library = run_program(
      {{kit_tool("lib88"), "-o", "zem.lib", "strcpy.o", "strcat.o", "strcmp.o"}, sources, "", ""});
  if (library.status != 0) return ::testing::AssertionFailure() << describe("lib88", library);
  fs::create_directories(runtime);
  for (const char* file : {"zem.o", "zemux.o", "zem.lib"}) {
    fs::copy_file(sources / file, runtime / file);
  }
  return ::testing::AssertionSuccess();
}

ChainFolders prepare_folders(const std::string& program) {
  const fs::path scratch = fresh_scratch_folder();
  ChainFolders folders{scratch / "runtime", scratch / "program"};
  EXPECT_TRUE(build_runtime(scratch / "runtime-sources", folders.runtime));
  write_text(folders.program / "prog.zem", program);
  write_text(folders.program / "pccard.mac", kPccardMac);
  fs::copy_file(built_api_inc(), folders.program / "api.inc");
  return folders;
}

ProgramResult run_zem(const ChainFolders& folders, std::vector<std::string> switches) {
  std::vector<std::string> arguments = {ZEM_BINARY, "prog.zem", "-l", folders.runtime.string()};
  arguments.insert(arguments.end(), switches.begin(), switches.end());
  return run_program({arguments, folders.program, "", KIT_BIN_DIR});
}

// An S-record reader of the test's own: checks every record's count and
// checksum and the S0, S2..., S8 order, and collects the data bytes.
struct Image {
  std::map<uint32_t, uint8_t> bytes;
  std::vector<std::string> faults;
};

bool parse_hex_bytes(const std::string& digits, std::vector<uint8_t>& bytes) {
  if (digits.size() % 2 != 0) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    unsigned value = 0;
    if (std::sscanf(digits.substr(i, 2).c_str(), "%2x", &value) != 1) return false;
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return true;
}

void read_record(const std::string& line, size_t number, Image& image, uint32_t& last_address) {
  const std::string where = "record " + std::to_string(number) + ": ";
  std::vector<uint8_t> fields;  // count, address, data, checksum
  if (line.size() < 4 || line[0] != 'S' || !parse_hex_bytes(line.substr(2), fields)) {
    image.faults.push_back(where + "not an S-record: " + line);
    return;
  }
  if (fields.size() != 1u + fields[0]) image.faults.push_back(where + "wrong byte count");
  unsigned sum = 0;
  for (size_t i = 0; i + 1 < fields.size(); ++i) sum += fields[i];
  if (static_cast<uint8_t>(~sum) != fields.back()) image.faults.push_back(where + "bad checksum");
  const char type = line[1];
  if ((number == 0) != (type == '0')) image.faults.push_back(where + "S0 must come first, once");
  if (type != '2') return;
  if (fields.size() < 5) {
    image.faults.push_back(where + "S2 record without an address");
    return;
  }
  const uint32_t address = uint32_t{fields[1]} << 16 | uint32_t{fields[2]} << 8 | fields[3];
  if (address < last_address) image.faults.push_back(where + "addresses not ascending");
  for (size_t i = 4; i + 1 < fields.size(); ++i) image.bytes[address + uint32_t(i - 4)] = fields[i];
  last_address = address + uint32_t(fields.size() - 5);
}

Image read_image(const fs::path& path) {
  Image image;
  std::vector<std::string> lines;
  std::string text = read_text(path), line;
  for (char c : text) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  if (!line.empty()) lines.push_back(line);
  uint32_t last_address = 0;
  for (size_t i = 0; i < lines.size(); ++i) read_record(lines[i], i, image, last_address);
  if (lines.empty() || lines.back().rfind("S8", 0) != 0) {
    image.faults.push_back("no S8 record at the end");
  }
  return image;
}

uint32_t word_at(const Image& image, uint32_t address) {
  return image.bytes.at(address) | uint32_t{image.bytes.at(address + 1)} << 8;
}

TEST(ChainZem, BuildsTheImageAndReportsTheTrueCodeSize) {
  const ChainFolders folders = prepare_folders(kProgram);
  const ProgramResult run = run_zem(folders, {});
  const uint32_t code_size = kZemuxCodeSize + kProgramCodeSize + kLibraryCodeSize;
  char summary[128];
  std::snprintf(summary, sizeof summary, "USER: 1 (100210)\nCODE: 101000 - %06x (%ubytes)\nDATA: 104000\n",
                kCodeStart + code_size, code_size);
  EXPECT_NE(run.error.find(summary), std::string::npos) << run.error;
  EXPECT_NE(run.error.find("  No fatal error(s)\n"), std::string::npos) << run.error;
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder_entries(folders.program),
            (std::vector<std::string>{"api.inc", "pccard.mac", "prog.dbg", "prog.psa", "prog.zem"}));

  const Image image = read_image(folders.program / "prog.psa");
  EXPECT_EQ(image.faults, std::vector<std::string>{});
  ASSERT_FALSE(image.bytes.empty());
  EXPECT_EQ(image.bytes.rbegin()->first + 1, kCodeStart + code_size);
  // The slot entry holds the 24-bit address of __zemMain, which follows
  // zemux's code.
  const uint32_t main_address = kCodeStart + kZemuxCodeSize;
  ASSERT_TRUE(image.bytes.count(kSlotEntry + 3));
  EXPECT_EQ(word_at(image, kSlotEntry), main_address & 0xFFFF);
  EXPECT_EQ(image.bytes.at(kSlotEntry + 2), main_address >> 16);
  // The long call reaches __strcpy's ret at the very end of the code: the
  // distance counts from the call's last byte.
  const uint32_t call = main_address + kStrcpyOffset;
  ASSERT_TRUE(image.bytes.count(call + 2));
  EXPECT_EQ(image.bytes.at(call), 0xF2);  // CARL
  EXPECT_EQ(call + 2 + static_cast<int16_t>(word_at(image, call + 1)), kCodeStart + code_size - 1);
  EXPECT_EQ(image.bytes.at(kCodeStart + code_size - 1), 0xF8);  // RET
}

// An undefined label stops the chain at the assembler, which names the
// generated file's line; nothing a later stage could take for good is left.
// Without -v too: a failed stage shows what its tool said, just before the
// final line.
TEST(ChainZem, AnUndefinedLabelIsAFatalError) {
  const ChainFolders folders = prepare_folders("GOTO NOWHERE\nEND\n");
  const ProgramResult run = run_zem(folders, {});
  EXPECT_NE(run.error.find("ASM88:\nprog.s("), std::string::npos) << run.error;
  EXPECT_TRUE(
      run.error.ends_with("Undefined symbol _NOWHERE\nprog.zem(1): label NOWHERE is never defined\n"
                          "  Fatal error(s)\n"))
      << run.error;
  EXPECT_NE(run.status, 0);
  for (const char* file : {"prog.o", "prog.a", "prog.psa"}) {
    EXPECT_FALSE(fs::exists(folders.program / file)) << file;
  }
  // The generated source stays for the user to look at.
  const std::string source = read_text(folders.program / "prog.s");
  const size_t jump = source.find("\tjr\t_NOWHERE");
  ASSERT_NE(jump, std::string::npos) << source;
  const long line = 1 + std::count(source.begin(), source.begin() + static_cast<long>(jump), '\n');
  EXPECT_NE(run.error.find("prog.s(" + std::to_string(line) + "): Undefined symbol _NOWHERE"),
            std::string::npos)
      << run.error;
}

}  // namespace
}  // namespace e2e
