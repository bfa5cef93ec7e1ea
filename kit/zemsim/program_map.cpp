/*
 * Answers questions about a running program from its debug records: which source line or run-time
 * routine an address belongs to, where a line's code starts, and which calls led to the present
 * place. Source lines are found by address through line_record(), and the texts for people add the
 * source itself, read from its file on first use. The call chain takes candidate return addresses
 * from stack memory and keeps those that both the line records and the disassembler confirm.
 */
#include "kit/zemsim/program_map.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "kit/base/file_io.h"
#include "kit/base/hex.h"
#include "kit/sim/cpu_disasm.h"

namespace kit::zemsim {

namespace {

namespace fs = std::filesystem;

// A line of tab, LD, two tabs, A and a carriage return comes out as LD A. Runs of blanks shrink to
// one everywhere, inside quoted text as well.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \t\r");
  std::string out;
  // Tabs between the fields read as one blank.
  for (size_t i = first; i <= last; ++i) {
    const char c = text[i] == '\t' ? ' ' : text[i];
    if (c == ' ' && !out.empty() && out.back() == ' ') continue;
    out += c;
  }
  return out;
}

bool upper_equal(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool is_include_name(const std::string& name) {
  const std::string extension = fs::path(name).extension().string();
  return extension == ".inc" || extension == ".mac" || extension == ".ms";
}

// The length of the call instruction that ends right before `return_to`
// (3 for CARL and CALL [hhll], 2 for CARS), or 0 when there is none.
int call_length(const sim::Memory& memory, uint32_t return_to, uint16_t logical) {
  for (int length : {3, 2}) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
      bytes[i] = memory.peek(return_to - static_cast<uint32_t>(length) + static_cast<uint32_t>(i));
    }
    const sim::Disassembly d = sim::disassemble(bytes, static_cast<uint16_t>(logical - length));
    // The decoded length has to match as well, or the instruction would not end right at
    // return_to. The prefix CAR covers both CARL and CARS.
    if (d.row && d.length == length && (d.text.rfind("CAR", 0) == 0 || d.text.rfind("CALL", 0) == 0)) {
      return length;
    }
  }
  return 0;
}

}  // namespace

ProgramMap::ProgramMap(object::DebugInfo info, std::string folder)
    : info_(std::move(info)), folder_(std::move(folder)) {}

std::optional<ProgramMap> ProgramMap::beside(const std::string& image, std::string& error) {
  const std::string name = object::debug_file_name(image);
  std::error_code ignored;
  if (!fs::is_regular_file(name, ignored)) return std::nullopt;
  const std::optional<std::string> text = base::read_file(name);
  if (!text) {
    error = "cannot read " + name;
    return std::nullopt;
  }
  std::optional<object::DebugInfo> info = object::read_debug(*text, error);
  if (!info) {
    error = name + ": " + error;
    return std::nullopt;
  }
  return ProgramMap(std::move(*info), fs::path(name).parent_path().string());
}

const object::DebugLine* ProgramMap::line_record(uint32_t address) const {
  const auto& lines = info_.lines;
  // Finds the first record that starts after the address and steps back one, which needs the
  // records sorted by address. With records at 100 (length 3) and 110, address 102 belongs to the
  // first, while 105 lies in the gap and gets nullptr.
  auto after =
      std::upper_bound(lines.begin(), lines.end(), address,
                       [](uint32_t value, const object::DebugLine& line) { return value < line.address; });
  if (after == lines.begin()) return nullptr;
  const object::DebugLine& line = *(after - 1);
  return address < line.address + line.length ? &line : nullptr;
}

std::optional<SourcePlace> ProgramMap::place(uint32_t address) const {
  const object::DebugLine* line = line_record(address);
  if (!line) return std::nullopt;
  return SourcePlace{line->file, line->line};
}

const object::DebugRoutine* ProgramMap::routine_at(uint32_t address) const {
  for (const object::DebugRoutine& routine : info_.routines) {
    if (address >= routine.address && address < routine.address + routine.size) return &routine;
  }
  return nullptr;
}

bool ProgramMap::in_routine(uint32_t address) const { return routine_at(address) != nullptr; }

std::optional<uint32_t> ProgramMap::address_of(SourcePlace place) const {
  std::optional<uint32_t> lowest;
  for (const object::DebugLine& line : info_.lines) {
    if (line.file == place.file && line.line == place.line && (!lowest || line.address < *lowest)) {
      lowest = line.address;
    }
  }
  return lowest;
}

std::optional<SourcePlace> ProgramMap::next_line_with_code(SourcePlace place) const {
  std::optional<SourcePlace> best;
  for (const object::DebugLine& line : info_.lines) {
    if (line.file == place.file && line.line >= place.line && (!best || line.line < best->line)) {
      best = SourcePlace{line.file, line.line};
    }
  }
  return best;
}

// A full match anywhere in the list beats a match by last part, so the second loop starts only
// when the first found none.
int ProgramMap::file_index(const std::string& name) const {
  for (size_t i = 0; i < info_.files.size(); ++i) {
    if (info_.files[i] == name) return static_cast<int>(i);
  }
  for (size_t i = 0; i < info_.files.size(); ++i) {
    if (fs::path(info_.files[i]).filename() == name) return static_cast<int>(i);
  }
  return -1;
}

// The file most of the program's own code came from: a compiled program's
// source rather than the few lines of its generated file's header.
int ProgramMap::main_file() const {
  // Counts line records for each file, not bytes of code.
  std::map<int, size_t> records;
  for (const object::DebugLine& line : info_.lines) {
    if (!in_routine(line.address) && !is_include_name(file_name(line.file))) ++records[line.file];
  }
  // This first choice stands when the filter above left no record to count.
  int main = info_.lines.empty() ? -1 : info_.lines.front().file;
  size_t most = 0;
  for (const auto& [file, count] : records) {
    // The count must be strictly higher and the map goes up by file number, so on a tie the lower
    // number wins.
    if (count > most) {
      most = count;
      main = file;
    }
  }
  return main;
}

const std::vector<std::string>& ProgramMap::lines_of(int file) const {
  auto found = sources_.find(file);
  if (found != sources_.end()) return found->second;
  // The entry is made before reading, so a file that cannot be read stays cached as empty and is
  // not tried again. References handed out earlier stay valid, because a std::map does not move
  // its elements on insertion.
  std::vector<std::string>& lines = sources_[file];
  const fs::path name = file_name(file);
  std::optional<std::string> text = base::read_file(name.string());
  if (!text && name.is_relative()) text = base::read_file((fs::path(folder_) / name).string());
  if (!text) text = base::read_file((fs::path(folder_) / name.filename()).string());
  if (!text) return lines;
  size_t start = 0;
  // A newline at the very end starts no further line: a, newline, b, newline gives two lines, not
  // three.
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) end = text->size();
    lines.push_back(text->substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string ProgramMap::text(SourcePlace place) const {
  const std::vector<std::string>& lines = lines_of(place.file);
  if (place.line < 1 || static_cast<size_t>(place.line) > lines.size()) return "";
  return trimmed(lines[static_cast<size_t>(place.line - 1)]);
}

int ProgramMap::line_count(int file) const { return static_cast<int>(lines_of(file).size()); }

std::string ProgramMap::describe(SourcePlace place) const {
  return fs::path(file_name(place.file)).filename().string() + "(" + std::to_string(place.line) +
         "): " + text(place);
}

std::string ProgramMap::describe_address(uint32_t address) const {
  // Routines come first because line records can cover them too, and the source place would then
  // hide the routine's name.
  if (const object::DebugRoutine* routine = routine_at(address)) {
    return "the run-time routine " + routine->name + " (" + base::hex(address, 6) + "h)";
  }
  if (std::optional<SourcePlace> at = place(address)) return describe(*at);
  return base::hex(address, 6) + "h";
}

const object::DebugSymbol* ProgramMap::symbol(const std::string& name) const {
  for (const object::DebugSymbol& symbol : info_.symbols) {
    if (symbol.name == name) return &symbol;
  }
  return nullptr;
}

// Upper and lower case count as equal here, whereas symbol() wants the exact spelling.
const object::DebugVariable* ProgramMap::variable(const std::string& name) const {
  for (const object::DebugVariable& variable : info_.variables) {
    if (upper_equal(variable.name, name)) return &variable;
  }
  return nullptr;
}

std::vector<Frame> ProgramMap::call_chain(const sim::Memory& memory, uint16_t sp, uint16_t stack_top) const {
  std::vector<Frame> frames;
  // The position has 32 bits, so adding 3 near FFFFh does not wrap round to 0 and the loop still
  // ends.
  for (uint32_t at = sp; at + 3 <= stack_top;) {
    const uint16_t logical = static_cast<uint16_t>(memory.peek(at) | memory.peek(at + 1) << 8);
    const uint8_t bank = memory.peek(at + 2);
    // From 8000h up the bank byte selects a 32 KB bank: bank 2 with 8123h gives 10000h + 123h =
    // 10123h. Below 8000h the bank byte is not used.
    const uint32_t return_to = logical & 0x8000 ? uint32_t{bank} << 15 | (logical & 0x7FFFu) : logical;
    // Looks up the last byte before return_to, since the byte at return_to itself may belong to
    // another line or to none.
    const int length = line_record(return_to - 1) ? call_length(memory, return_to, logical) : 0;
    if (length > 0) {
      frames.push_back({return_to - static_cast<uint32_t>(length), return_to, static_cast<uint16_t>(at + 3)});
      at += 3;
    } else {
      // Other data can lie between the return addresses, so a miss moves on by one byte only,
      // while a hit skips its three.
      ++at;
    }
  }
  return frames;
}

std::vector<std::string> ProgramMap::where_lines(const sim::Memory& memory, uint32_t at, uint16_t sp,
                                                 uint16_t stack_top) const {
  std::vector<std::string> lines{"at " + describe_address(at)};
  for (const Frame& frame : call_chain(memory, sp, stack_top)) {
    // The call's own address is described, not the return address, which may already belong to the
    // next line.
    lines.push_back("called from " + describe_address(frame.call_at));
  }
  return lines;
}

}  // namespace kit::zemsim
