/*
 * Wraps a piece of assembler code into a whole program, builds it in a scratch folder, loads the
 * result into simulated memory and runs it until it jumps back to the system. The constructor
 * builds and loads; a test may then place bytes or dots, call run(), and read registers and
 * memory. image_ is filled only by a successful build, and it supplies the symbol addresses behind
 * the memory helpers. The processor and those helpers work on the same memory_, so what a test
 * writes before run() is what the program sees. The free functions at the end turn case data into
 * test names.
 */
#include "runtime_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "chain_support.h"
#include "kit/sim/device.h"

namespace kit::runtime_test {

namespace fs = std::filesystem;
using chain_test::ChildRun;
using chain_test::fresh_scratch_folder;
using chain_test::kit_tool;
using chain_test::ProgramResult;
using chain_test::read_text;
using chain_test::run_program;
using chain_test::write_text;

namespace {

// The system area as the simulated device has it.
constexpr uint16_t kSystemReturn = sim::system_area::kSystemReturn;
// load() stores kSystemReturn in this word and the run stops at that address, so a program ends by
// jumping through the vector.
constexpr uint16_t kReturnVector = sim::system_area::kReturnVector;
constexpr uint16_t kStackTop = sim::system_area::kStackTop;
constexpr uint32_t kUserSlot = sim::system_area::kFirstSlot;
// Ends a program that loops forever; run() then reports a stop other than the expected one.
constexpr uint64_t kCycleLimit = 50'000'000;

fs::path library_folder() { return fs::path(KIT_BIN_DIR).parent_path() / "lib"; }

// The run-time names a piece of code calls or reads.
std::set<std::string> runtime_names(const std::string& code) {
  static const std::regex name("__[A-Za-z_][A-Za-z0-9_]*");
  std::set<std::string> names;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), name); it != std::sregex_iterator(); ++it) {
    // The program defines __zemMain itself and program_text() already names it. The set keeps a
    // routine that is called twice from being declared twice.
    if (it->str() != "__zemMain") names.insert(it->str());
  }
  return names;
}

std::string program_text(const TestProgram& program) {
  std::ostringstream text;
  text << "\tinclude\tpccard.mac\n\tinclude\tapi.inc\n\n\texternal\t__zemMain\n";
  for (const std::string& name : runtime_names(program.code)) text << "\texternal\t" << name << '\n';
  // program.code must end with a newline, because the closing jump is appended directly to it. The
  // constants follow that jump, so they are never run as instructions.
  text << "\n\tcode\n__zemMain:\n"
          "\tld\tep,#pod __zemMain\n\tld\txp,#pod __zemMain\n\tld\typ,#pod __zemMain\n"
       << program.code << "\tjp\t[0feh]\n"
       << program.constants << "\n\tdata\n"
       << program.data << "\n\tend\n";
  return text.str();
}

std::string link_commands() {
  const fs::path lib = library_folder();
  // Code from 0x101000 and data from 0x104000 share the page 0x10, which is the kProgramPage that
  // run() expects in EP, XP and YP. Code has 0x3000 bytes before it would reach the data.
  return "-cd -o prog.a\n+code -p0x100210\n" + (lib / "zem.o").string() +
         "\n+code -p0x101000 +data -p0x104000\n" + (lib / "zemux.o").string() + "\nprog.o\n" +
         (lib / "zem.lib").string() + "\n";
}

bool run_step(const ChildRun& child, std::string& log) {
  const ProgramResult result = run_program(child);
  log += result.output + result.error;
  return result.status == 0;
}

}  // namespace

std::string string_line(const std::string& label, const std::string& text) {
  std::ostringstream line;
  line << label << ":\tdb\t";
  // Bytes are written as numbers, so quotes and control codes need no escaping: "AB" becomes
  // 65,66,0. Going through unsigned char makes C1h 193 rather than -63.
  for (unsigned char c : text) line << static_cast<unsigned>(c) << ',';
  line << "0\n";
  return line.str();
}

RuntimeMachine::RuntimeMachine(const TestProgram& program) {
  build(program);
  if (built()) load();
}

void RuntimeMachine::build(const TestProgram& program) {
  const fs::path folder = fresh_scratch_folder();
  write_text(folder / "prog.s", program_text(program));
  write_text(folder / "prog.lcm", link_commands());
  // Each step reads the file the one before it wrote, and && stops at the first failure, so the
  // log ends with the messages of the tool that failed.
  const bool ok = run_step({{kit_tool("spp88"), "-o", "prog.ms", "prog.s"}, folder, "", ""}, build_log_) &&
                  run_step({{kit_tool("asm88"), "-o", "prog.o", "prog.ms"}, folder, "", ""}, build_log_) &&
                  run_step({{kit_tool("link88")}, folder, (folder / "prog.lcm").string(), ""}, build_log_);
  if (!ok) {
    ADD_FAILURE() << "the test program did not build:\n" << build_log_;
    return;
  }
  std::string error;
  image_ = read_absolute(read_text(folder / "prog.a"), error);
  if (!image_) ADD_FAILURE() << "prog.a: " << error;
}

void RuntimeMachine::load() {
  for (const PlacedChunk& chunk : image_->chunks) memory_.load(chunk.address, chunk.bytes);
  memory_.poke_word(kReturnVector, kSystemReturn);
}

// As the system starts a user application: the slot's address gives NB,
// CB and PC.
uint32_t RuntimeMachine::start_through_slot() {
  uint32_t start = 0;
  // The slot holds the address low byte first: 00h, 10h, 10h give 0x101000.
  for (uint32_t i = 0; i < 3; ++i) start |= uint32_t{memory_.peek(kUserSlot + i)} << (8 * i);
  sim::Registers& r = regs();
  // Clears what an earlier run left, and also any register a test set before run(); values for a
  // routine must be loaded by the program's own code.
  r = sim::Registers{};
  r.sp = kStackTop;
  r.sc = 0xC0;
  // The bank is the address in units of 32 KB, and PC has its top bit set to reach it: 0x101000
  // gives bank 0x20 and PC 0x9000. Below 0x8000 PC is the address itself.
  r.nb = r.cb = static_cast<uint8_t>(start >> 15);
  r.pc = static_cast<uint16_t>(start < 0x8000 ? start : 0x8000 | (start & 0x7FFF));
  return start;
}

// RUNTIME_TRACE=1 in the environment lists every instruction, for a
// routine that goes astray.
sim::Stop RuntimeMachine::run_to_system_return() {
  cpu_.set_stop_address(0, kSystemReturn);
  cpu_.set_cycle_limit(kCycleLimit);
  if (std::getenv("RUNTIME_TRACE")) {
    while (cpu_.running()) {
      // Printed before the step, so the last line names the instruction that went wrong.
      std::fprintf(stderr, "%s\n", cpu_.trace_line().c_str());
      cpu_.step();
    }
    return cpu_.stop();
  }
  return cpu_.run();
}

void RuntimeMachine::run() {
  ASSERT_TRUE(built());
  const uint32_t start = start_through_slot();
  const sim::Stop stop = run_to_system_return();
  // Leaves run() before the register checks, which mean nothing if the program did not come back.
  // The calling test still continues.
  ASSERT_EQ(stop, sim::Stop::StopAddress) << sim::stop_name(stop) << " at " << cpu_.register_text();
  const sim::Registers& r = regs();
  EXPECT_EQ(r.ep, kProgramPage) << "EP changed";
  EXPECT_EQ(r.xp, kProgramPage) << "XP changed";
  EXPECT_EQ(r.yp, kProgramPage) << "YP changed";
  EXPECT_EQ(r.nb, static_cast<uint8_t>(start >> 15)) << "NB changed";
  EXPECT_EQ(r.sp, kStackTop) << "the stack is out of balance";
}

uint32_t RuntimeMachine::address(const std::string& symbol) const {
  if (built()) {
    for (const PlacedSymbol& placed : image_->symbols) {
      if (placed.name == symbol) return placed.address;
    }
  }
  ADD_FAILURE() << "no symbol " << symbol;
  return 0;
}

std::string RuntimeMachine::string_at(const std::string& symbol) const {
  std::string text;
  // A string without a terminator is cut at 1024 bytes, so the loop ends and the comparison fails.
  for (uint32_t at = address(symbol); memory_.peek(at) != 0 && text.size() < 1024; ++at) {
    text += static_cast<char>(memory_.peek(at));
  }
  return text;
}

void RuntimeMachine::put_bytes(const std::string& symbol, const std::vector<uint8_t>& bytes) {
  memory_.load(address(symbol), bytes);
}

bool RuntimeMachine::dot(int x, int y) const {
  // Without this test x = 96 in row 0 would read the first dot of row 1.
  if (x < 0 || x >= 96 || y < 0 || y >= 32) return false;
  // A row is 12 bytes with the leftmost dot in the top bit: x = 10, y = 2 is byte 25, mask 0x20.
  const uint8_t byte = memory_.peek(address("__gbuf") + static_cast<uint32_t>(12 * y + x / 8));
  return (byte & (0x80 >> (x % 8))) != 0;
}

std::string RuntimeMachine::picture(int x, int y, int width, int height) const {
  std::string text;
  for (int row = y; row < y + height; ++row) {
    if (row > y) text += '\n';
    for (int column = x; column < x + width; ++column) text += dot(column, row) ? '#' : '.';
  }
  return text;
}

std::vector<std::string> RuntimeMachine::set_dots() const {
  std::vector<std::string> dots;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 96; ++x) {
      if (dot(x, y)) dots.push_back(std::to_string(x) + "," + std::to_string(y));
    }
  }
  return dots;
}

// Any character but '#' clears its dot, and dots outside the picture stay. The picture must lie
// within the 96 by 32 screen, as positions are not checked here.
void RuntimeMachine::draw(int x, int y, const std::string& picture) {
  const uint32_t buffer = address("__gbuf");
  int column = x;
  int row = y;
  for (char c : picture) {
    if (c == '\n') {
      ++row;
      column = x;
      continue;
    }
    const uint32_t at = buffer + static_cast<uint32_t>(12 * row + column / 8);
    const auto bit = static_cast<uint8_t>(0x80 >> (column % 8));
    memory_.poke(at, c == '#' ? memory_.peek(at) | bit : memory_.peek(at) & ~bit);
    ++column;
  }
}

std::string text_part(std::string_view text) {
  if (text.empty()) return "empty";
  if (text.size() > 12) return std::to_string(text.size()) + "_" + text_part(text.substr(0, 1));
  std::string part;
  for (char c : text) {
    // isalnum() is undefined for negative values, which a plain char above 7Fh can be.
    auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte)) {
      part += c;
    } else if (c == ' ' || c == ',') {
      // Blanks in front vanish and a run of them gives one underscore, so "  42" is named "42".
      // Two such texts in one suite would clash, as test names must be unique.
      if (!part.empty() && part.back() != '_') part += '_';
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "x%02X", byte);
      part += hex;
    }
  }
  return part;
}

std::string description_part(std::string_view description) {
  std::string part;
  for (char c : description) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      part += c;
    } else if (!part.empty() && part.back() != '_') {
      // A run of other characters gives a single underscore, and none at the start; the loop below
      // removes one left at the end.
      part += '_';
    }
  }
  while (!part.empty() && part.back() == '_') part.pop_back();
  return part;
}

std::string routine_part(std::string_view routine) {
  while (!routine.empty() && routine.front() == '_') routine.remove_prefix(1);
  return std::string(routine);
}

}  // namespace kit::runtime_test
