/*
 * Runs a simulated program under text commands and answers in terms of source lines. session
 * passes input lines to command, which splits off the first word and calls the matching action.
 * The running commands go through resume or step_line, which move the device and give back a Halt
 * saying why it stopped, for report to put into words. print, set and watch share another path: a
 * name is parsed, looked up in the map and made into a Cell, whose form decides how memory is
 * read. Once finish_run has filled result_, the running commands are refused, while those that
 * inspect still work.
 */
#include "kit/zemsim/debugger.h"

#include <charconv>
#include <cstdio>
#include <istream>
#include <ostream>

#include "kit/base/hex.h"
#include "kit/sim/cpu_disasm.h"

namespace kit::zemsim {

// What a reference names in memory, and how its value reads.
struct Cell {
  // Byte and Word read as one number, Bytes as a run of numbers, Text as a quoted string and Texts
  // as several of them. do_set writes Byte, Word and Text only.
  enum class Form { Byte, Word, Text, Bytes, Texts };
  Form form = Form::Byte;
  uint32_t address = 0;
  uint32_t size = 0;   // Text: the string's bytes; Bytes: their number; Texts: each string's bytes
  uint32_t count = 1;  // Texts: the number of strings
};

namespace {

using object::DebugSymbol;
using object::DebugVariable;
using object::VariableKind;

// Since the processor stops before it, pc() is still the patched address, and resume can compare
// the two without a correction.
constexpr uint8_t kBreakOpcode = 0xFE;  // undocumented: the processor stops before it
// Limits what is printed only: a watch on a longer array still compares all its bytes.
constexpr size_t kBytesShown = 32;

// Leaves `at` just behind the word, so that the caller can hand the same position to rest_of. At
// the end of the line the word is empty.
std::string word_at(const std::string& line, size_t& at) {
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  const size_t start = at;
  while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
  return line.substr(start, at - start);
}

// Blanks inside the text stay, which a quoted string given to set relies on.
std::string rest_of(const std::string& line, size_t at) {
  const size_t first = line.find_first_not_of(" \t", at);
  if (first == std::string::npos) return "";
  const size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

// Decimal, or hexadecimal as NNh or 0xNN; a leading minus for a negative one.
std::optional<long> parse_number(std::string text) {
  // The sign comes off first so that the prefix test sees the digits: -0x10 loses its minus, then
  // its 0x, is read as 16 and becomes -16.
  bool negative = false;
  if (!text.empty() && text[0] == '-') {
    negative = true;
    text.erase(0, 1);
  }
  int radix = 10;
  // The size tests keep at least one character beside the prefix or suffix; a bare 0x or h stays
  // decimal text and fails below.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.erase(0, 2);
    radix = 16;
  } else if (text.size() > 1 && (text.back() == 'h' || text.back() == 'H')) {
    text.pop_back();
    radix = 16;
  }
  long value = 0;
  auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value, radix);
  // from_chars stops at the first character it cannot use, so the end is compared too: 12ab is
  // refused rather than read as 12. A number too large for long is refused through the status.
  if (text.empty() || status != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return negative ? -value : value;
}

// A name as print and set take it: NAME, NAME[i] or NAME[i,j].
struct Reference {
  std::string name;
  std::vector<long> indices;
};

// On failure the result is empty and `error` holds the sentence the command prints. Whether the
// name exists, and whether it takes these indices, is decided later by resolve_cell and element.
std::optional<Reference> parse_reference(const std::string& text, std::string& error) {
  Reference reference;
  const size_t open = text.find('[');
  // Without a bracket `open` is npos, and substr takes the whole text as the name.
  reference.name = text.substr(0, open);
  if (reference.name.empty()) {
    error = "name a variable or a symbol";
    return std::nullopt;
  }
  if (open == std::string::npos) return reference;
  if (text.back() != ']') {
    error = "a missing ] in " + text;
    return std::nullopt;
  }
  // The two taken off are the brackets: A[3,4] has six characters with `open` at 1, which leaves
  // three, the text 3,4.
  std::string inside = text.substr(open + 1, text.size() - open - 2);
  size_t start = 0;
  for (;;) {
    const size_t comma = inside.find(',', start);
    // After the last comma the count is larger than what is left, so substr takes the rest. Blanks
    // around an index are dropped; an empty index, as in A[] or A[1,], is no number and ends here.
    const std::optional<long> index = parse_number(rest_of(inside.substr(start, comma - start), 0));
    if (!index || *index < 0) {
      error = "an index must be a number from 0 on: " + text;
      return std::nullopt;
    }
    reference.indices.push_back(*index);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (reference.indices.size() > 2) {
    error = "at most two indices: " + text;
    return std::nullopt;
  }
  return reference;
}

// Turns a variable and its indices into an address and a form. Fewer indices than dimensions
// select a larger piece: a whole array, one row of it, or all the strings.
std::optional<Cell> element(const DebugVariable& variable, const std::vector<long>& indices,
                            std::string& error) {
  using Form = Cell::Form;
  const auto out_of_range = [&]() -> std::optional<Cell> {
    error = "index out of range for " + variable.name;
    return std::nullopt;
  };
  switch (variable.kind) {
    case VariableKind::Byte:
    case VariableKind::Word:
    case VariableKind::String:
      if (!indices.empty()) {
        error = variable.name + " is no array";
        return std::nullopt;
      }
      if (variable.kind == VariableKind::Byte) return Cell{Form::Byte, variable.address, 1};
      if (variable.kind == VariableKind::Word) return Cell{Form::Word, variable.address, 2};
      return Cell{Form::Text, variable.address, variable.size};
    case VariableKind::Array: {
      const uint32_t columns = variable.size;
      if (indices.empty()) return Cell{Form::Bytes, variable.address, variable.bytes()};
      // Zero rows marks an array of one dimension, where `size` is the number of elements.
      // Otherwise `size` is the length of a row.
      if (variable.rows == 0) {
        if (indices.size() != 1) {
          error = variable.name + " has one index";
          return std::nullopt;
        }
        if (static_cast<uint32_t>(indices[0]) >= columns) return out_of_range();
        return Cell{Form::Byte, variable.address + static_cast<uint32_t>(indices[0]), 1};
      }
      if (static_cast<uint32_t>(indices[0]) >= variable.rows) return out_of_range();
      // Rows lie one after another: with rows of 4 bytes, [2,1] is 2 * 4 + 1 = 9 bytes past the
      // start.
      const uint32_t row = variable.address + static_cast<uint32_t>(indices[0]) * columns;
      if (indices.size() == 1) return Cell{Form::Bytes, row, columns};
      if (static_cast<uint32_t>(indices[1]) >= columns) return out_of_range();
      return Cell{Form::Byte, row + static_cast<uint32_t>(indices[1]), 1};
    }
    case VariableKind::Strings:
      // Here `size` is the room of one string and `rows` the number of strings, so string i starts
      // i * size bytes in.
      if (indices.empty()) return Cell{Form::Texts, variable.address, variable.size, variable.rows};
      if (indices.size() != 1) {
        error = variable.name + " has one index";
        return std::nullopt;
      }
      if (static_cast<uint32_t>(indices[0]) >= variable.rows) return out_of_range();
      return Cell{Form::Text, variable.address + static_cast<uint32_t>(indices[0]) * variable.size,
                  variable.size};
  }
  return std::nullopt;
}

// A symbol has no kind, so only its size can choose the form. A size of 0 gives an empty run of
// bytes, which prints as nothing.
std::optional<Cell> symbol_cell(const DebugSymbol& symbol, const std::vector<long>& indices,
                                std::string& error) {
  if (!indices.empty()) {
    error = symbol.name + " is a symbol of the assembler source: no index";
    return std::nullopt;
  }
  if (symbol.size == 1) return Cell{Cell::Form::Byte, symbol.address, 1};
  if (symbol.size == 2) return Cell{Cell::Form::Word, symbol.address, 2};
  return Cell{Cell::Form::Bytes, symbol.address, symbol.size};
}

std::string text_at(const sim::Memory& memory, uint32_t address, uint32_t size) {
  std::string text = "\"";
  // The last byte is left for the closing 0 and is not shown, so a string of size 9 gives at most
  // 8 characters. A string of size 1 is the exception: its single byte is looked at.
  for (uint32_t i = 0; i + 1 < size || (size == 1 && i == 0); ++i) {
    const uint8_t code = memory.peek(address + i);
    if (code == 0) break;
    // The quote and the backslash are escaped along with unprintable codes, so the closing quote
    // and the escapes cannot be mistaken for text.
    if (code >= 0x20 && code < 0x7F && code != '"' && code != '\\') {
      text += static_cast<char>(code);
    } else {
      text += "\\x" + base::hex(code, 2);
    }
  }
  return text + "\"";
}

std::string cell_text(const sim::Memory& memory, const Cell& cell) {
  switch (cell.form) {
    case Cell::Form::Byte: return std::to_string(memory.peek(cell.address));
    case Cell::Form::Word: return std::to_string(memory.peek_word(cell.address));
    case Cell::Form::Text: return text_at(memory, cell.address, cell.size);
    case Cell::Form::Bytes: {
      std::string text;
      for (uint32_t i = 0; i < cell.size && i < kBytesShown; ++i) {
        if (i > 0) text += ' ';
        text += std::to_string(memory.peek(cell.address + i));
      }
      if (cell.size > kBytesShown) text += " ...";
      return text;
    }
    case Cell::Form::Texts: {
      std::string text;
      for (uint32_t i = 0; i < cell.count; ++i) {
        if (i > 0) text += ' ';
        text += text_at(memory, cell.address + i * cell.size, cell.size);
      }
      return text;
    }
  }
  return "";
}

// Tells only that the instruction reads as a call. Whether it pushed a return address is seen by
// step_line from SP.
bool is_call(const sim::Disassembly& d) {
  return d.text.rfind("CAR", 0) == 0 || d.text.rfind("CALL", 0) == 0;
}

// A variable of the debug file (its kind gives the notation), else a
// symbol (its size gives a byte, a word or a run of bytes).
std::optional<Cell> resolve_cell(const ProgramMap& map, const std::string& text, std::string& error) {
  std::optional<Reference> reference = parse_reference(text, error);
  if (!reference) return std::nullopt;
  if (const DebugVariable* variable = map.variable(reference->name)) {
    return element(*variable, reference->indices, error);
  }
  if (const DebugSymbol* symbol = map.symbol(reference->name)) {
    return symbol_cell(*symbol, reference->indices, error);
  }
  error = "no variable or symbol " + reference->name;
  return std::nullopt;
}

}  // namespace

std::optional<Cell> Debugger::resolve(const std::string& text, std::string& error) const {
  return resolve_cell(map_, text, error);
}

// Only references are kept, so the device, the map and the stream must outlive the debugger.
// begin_run comes here, ahead of any step or resume.
Debugger::Debugger(sim::Device& device, const ProgramMap& map, std::ostream& out)
    : device_(device), map_(map), out_(out) {
  device_.begin_run();
}

// The program counter has 16 bits; code_address makes it the wider address that breakpoints,
// memory and the map are compared by.
uint32_t Debugger::pc() const {
  const sim::Cpu& cpu = device_.cpu();
  return cpu.code_address(cpu.regs().pc);
}

std::string Debugger::current_place() const { return "stopped at " + map_.describe_address(pc()); }

// Run-time routines may have line records as well, so both tests are needed to tell the user's own
// source from them.
bool Debugger::at_user_line(uint32_t address) const {
  return map_.line_record(address) && !map_.in_routine(address);
}

// From here on ended() is true, and resume and step_line return Ended at once.
void Debugger::finish_run(sim::Stop stop) { result_ = device_.outcome(stop); }

// The first watch whose bytes changed: its old and new value as print
// shows them, and the line of the instruction that wrote it.
Debugger::Halt Debugger::check_watches(uint32_t written_at) {
  sim::Memory& memory = device_.memory();
  for (Watch& watch : watches_) {
    std::vector<uint8_t> now(watch.size);
    for (uint32_t i = 0; i < watch.size; ++i) now[i] = memory.peek(watch.address + i);
    if (now == watch.bytes) continue;
    std::string error;
    // A Watch keeps no form, so the name is resolved again to learn how its bytes are to be shown.
    const std::optional<Cell> cell = resolve(watch.name, error);
    // cell_text reads from memory only, so the old bytes are put back for a moment to print the
    // old value. The new ones must return before the program runs on.
    for (uint32_t i = 0; i < watch.size; ++i) memory.poke(watch.address + i, watch.bytes[i]);
    const std::string old_text = cell ? cell_text(memory, *cell) : "";
    for (uint32_t i = 0; i < watch.size; ++i) memory.poke(watch.address + i, now[i]);
    const std::string new_text = cell ? cell_text(memory, *cell) : "";
    // Only this watch gets a new snapshot. Another one changed by the same instruction still
    // differs from its own and is reported after the next step.
    watch.bytes = now;
    watch_message_ = "watch " + watch.name + ": " + old_text + " -> " + new_text + " at " +
                     map_.describe_address(written_at);
    return Halt::Watch;
  }
  return Halt::None;
}

// In frames, the cycle limit below the overall one ends a frame only.
bool Debugger::frame_over(sim::Stop stop) {
  if (!framed_ || stop != sim::Stop::CycleLimit) return false;
  // At the overall limit the stop is a real end of the run, even though the program runs in
  // frames.
  if (overall_limit_ > 0 && device_.cpu().cycles() >= overall_limit_) return false;
  // The end of a frame leaves no stop standing, so that the next frame can go on from the same
  // place.
  device_.cpu().clear_stop();
  return true;
}

// The end of a frame prints nothing; a breakpoint, a watch or the end of the run is reported
// before returning.
Debugger::FrameEnd Debugger::run_frame() {
  const Halt halt = resume();
  if (halt == Halt::FrameOver) return FrameEnd::Frame;
  report(halt);
  return halt == Halt::Ended ? FrameEnd::Ended : FrameEnd::Stopped;
}

Debugger::Halt Debugger::step_one() {
  // Taken before the step, because afterwards pc() has moved on and a changed watch must name the
  // instruction that wrote it.
  const uint32_t before = pc();
  const sim::Stop stop = device_.step_instruction();
  if (stop != sim::Stop::None) {
    if (frame_over(stop)) return Halt::FrameOver;
    finish_run(stop);
    return Halt::Ended;
  }
  return watches_.empty() ? Halt::None : check_watches(before);
}

// Up to a breakpoint, a changed watch, the end, or `until` (when given)
// with SP at `until_sp`.
Debugger::Halt Debugger::resume(std::optional<uint32_t> until, uint16_t until_sp) {
  if (ended()) return Halt::Ended;
  // hit_ points into breakpoints_, which break and delete may move or shrink. It is valid only
  // from here to the report that follows the run.
  hit_ = nullptr;
  // The stack pointer tells the wanted return from one in a deeper recursive call, which reaches
  // the same address with a different SP.
  const auto at_until = [&] { return until && pc() == *until && device_.cpu().regs().sp == until_sp; };
  const auto breakpoint_here = [&]() -> const Breakpoint* {
    for (const Breakpoint& breakpoint : breakpoints_) {
      if (breakpoint.address == pc()) return &breakpoint;
    }
    return nullptr;
  };
  // Off the place it stands on first, which may hold a breakpoint.
  if (Halt halt = step_one(); halt != Halt::None) return halt;
  for (;;) {
    // Tested ahead of the breakpoints, so a return to a place that also holds one counts as Done.
    if (at_until()) return Halt::Done;
    if ((hit_ = breakpoint_here())) return Halt::Breakpoint;
    // A watch can change at any instruction, so with watches set the program goes one instruction
    // at a time and breakpoints are found by comparing addresses, without patching.
    if (!watches_.empty()) {
      if (Halt halt = step_one(); halt != Halt::None) return halt;
      continue;
    }
    // A set, since two breakpoints may share an address, as may `until`. Patching it twice would
    // save the break opcode as the original byte and leave it in the program.
    std::set<uint32_t> patched;
    for (const Breakpoint& breakpoint : breakpoints_) patched.insert(breakpoint.address);
    if (until) patched.insert(*until);
    std::vector<std::pair<uint32_t, uint8_t>> saved;
    for (uint32_t address : patched) {
      saved.emplace_back(address, device_.memory().peek(address));
      device_.memory().poke(address, kBreakOpcode);
    }
    const sim::Stop stop = device_.resume();
    // The original bytes return before the stop is looked at, so that steps, listings and prints
    // see the program's own code.
    for (auto [address, byte] : saved) device_.memory().poke(address, byte);
    // Both tests count: the same opcode in the program itself stops the processor too, but at an
    // address that was not patched, and then the run ends below.
    if (stop == sim::Stop::Undocumented && patched.count(pc())) {
      device_.cpu().clear_stop();
      if (at_until()) return Halt::Done;
      if ((hit_ = breakpoint_here())) return Halt::Breakpoint;
      // Steps over the original instruction before patching again; otherwise the next run would
      // stop at the same address for ever.
      if (Halt halt = step_one(); halt != Halt::None) return halt;  // `until` at another depth
      continue;
    }
    if (frame_over(stop)) return Halt::FrameOver;
    finish_run(stop);
    return Halt::Ended;
  }
}

Debugger::Halt Debugger::run_to_return(uint32_t return_to, uint16_t stack_after) {
  // resume moves off its place before it looks, so a return that is already reached has to be
  // noticed here.
  if (pc() == return_to && device_.cpu().regs().sp == stack_after) return Halt::Done;
  return resume(return_to, stack_after);
}

// To the next source line; a call into a run-time routine (or any code
// without lines) runs to its return, and with `over_calls` every call.
Debugger::Halt Debugger::step_line(bool over_calls) {
  if (ended()) return Halt::Ended;
  // Empty when the program stands in a routine or in code without lines; the step then ends at the
  // first user line it reaches.
  const std::optional<SourcePlace> start = at_user_line(pc()) ? map_.place(pc()) : std::nullopt;
  const std::optional<uint32_t> start_address = start ? map_.address_of(*start) : std::nullopt;
  for (;;) {
    const sim::Cpu& cpu = device_.cpu();
    // Fetched before the step, as the instruction may change both the program counter and SP. Each
    // byte gets its own code_address, and the cast wraps the counter from FFFFh to 0.
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
      bytes[i] = device_.memory().peek(cpu.code_address(static_cast<uint16_t>(cpu.regs().pc + i)));
    }
    const sim::Disassembly d = sim::disassemble(bytes, cpu.regs().pc);
    const uint16_t sp_before = cpu.regs().sp;
    const uint32_t return_to = cpu.code_address(static_cast<uint16_t>(cpu.regs().pc + d.length));
    if (Halt halt = step_one(); halt != Halt::None) return halt;
    // A call that happened has pushed three bytes. The cast keeps the comparison within 16 bits:
    // with SP at 1, the value looked for is FFFEh, not -2.
    if (is_call(d) && device_.cpu().regs().sp == static_cast<uint16_t>(sp_before - 3) &&
        (over_calls || !at_user_line(pc()))) {
      // A breakpoint, a changed watch or the end of the run inside the call ends the step there,
      // and is passed on as it is.
      if (Halt halt = run_to_return(return_to, sp_before); halt != Halt::Done) return halt;
    }
    if (!at_user_line(pc())) continue;
    const std::optional<SourcePlace> now = map_.place(pc());
    // Another line ends the step. So does coming back to the address the map gives for the same
    // line, so a loop written on one line stops once in each pass.
    if (!start || !(*now == *start) || (start_address && pc() == *start_address)) return Halt::Done;
  }
}

// Breakpoint needs hit_, Watch needs watch_message_ and Ended needs result_; the running methods
// set them before they return that Halt.
void Debugger::report(Halt halt) {
  switch (halt) {
    case Halt::Breakpoint: out_ << "breakpoint " << hit_->number << ", " << current_place() << '\n'; return;
    case Halt::Watch: out_ << watch_message_ << '\n' << current_place() << '\n'; return;
    case Halt::Done:
    case Halt::FrameOver:
    case Halt::None: out_ << current_place() << '\n'; return;
    case Halt::Ended: break;
  }
  const sim::RunResult& result = *result_;
  if (result.outcome == sim::Outcome::Returned) {
    out_ << "the program returned after " << device_.cpu().cycles() << " bus cycles\n";
    return;
  }
  out_ << "the program stopped: " << result.message << '\n';
  // A result may name the address where things went wrong; without one, the present place serves.
  const uint32_t at = result.at.value_or(pc());
  for (const std::string& line :
       map_.where_lines(device_.memory(), at, device_.cpu().regs().sp, sim::system_area::kStackTop)) {
    out_ << "  " << line << '\n';
  }
}

// --------------------------------------------------------------- commands

void Debugger::session(std::istream& in) {
  std::string line;
  while (std::getline(in, line)) {
    if (!command(line)) return;
  }
}

// The running commands are listed apart so that the two checks below cover all their spellings. A
// new running command has to be added to that list as well.
bool Debugger::command(const std::string& line) {
  size_t at = 0;
  const std::string word = word_at(line, at);
  const std::string argument = rest_of(line, at);
  if (word.empty() || word[0] == '#') return true;
  if (word == "quit" || word == "q") return false;
  const bool running = word == "run" || word == "r" || word == "continue" || word == "c" || word == "step" ||
                       word == "s" || word == "next" || word == "n" || word == "finish";
  if (running && ended()) {
    out_ << "the program has ended\n";
    return true;
  }
  // A command runs to its end, not to the end of a frame.
  if (running && framed_) {
    // The processor may still carry the limit of the last frame, which would cut the command
    // short. The overall limit replaces it, or no limit when that is 0.
    if (overall_limit_ > 0) {
      device_.cpu().set_cycle_limit(overall_limit_);
    } else {
      device_.cpu().clear_cycle_limit();
    }
  }
  if (word == "run" || word == "r" || word == "continue" || word == "c") {
    report(resume());
  } else if (word == "step" || word == "s") {
    report(step_line(false));
  } else if (word == "next" || word == "n") {
    report(step_line(true));
  } else if (word == "finish") {
    // The chain is read from the stack between SP and its top. Its first entry is the innermost
    // call, the one finish returns from.
    const std::vector<Frame> frames =
        map_.call_chain(device_.memory(), device_.cpu().regs().sp, sim::system_area::kStackTop);
    if (frames.empty()) {
      out_ << "no call to return from\n";
    } else {
      const Halt halt = run_to_return(frames[0].return_to, frames[0].stack_after);
      if (halt == Halt::Done) out_ << "returned to " << map_.describe_address(pc()) << '\n';
      if (halt != Halt::Done) report(halt);
    }
  } else if (word == "break" || word == "b") {
    do_break(argument);
  } else if (word == "delete" || word == "d") {
    do_delete(argument);
  } else if (word == "print" || word == "p") {
    do_print(argument);
  } else if (word == "set") {
    do_set(argument);
  } else if (word == "watch") {
    do_watch(argument);
  } else if (word == "where" || word == "bt") {
    do_where();
  } else if (word == "list" || word == "l") {
    do_list(argument);
  } else if (word == "screen") {
    do_screen();
  } else if (word == "info" && (argument == "registers" || argument == "r")) {
    do_registers();
  } else if (word == "disassemble") {
    do_disassemble(argument);
  } else {
    out_ << "unknown command " << word
         << " (break, delete, run, continue, step, next, finish, print, set, watch, where, list, screen, "
            "info registers, disassemble, quit)\n";
  }
  return true;
}

void Debugger::do_break(const std::string& argument) {
  if (argument.empty()) {
    out_ << "break LINE, break FILE:LINE or break LABEL\n";
    return;
  }
  std::optional<uint32_t> address;
  std::string what;
  // The last colon divides file and line, so a file name may hold a colon itself.
  const size_t colon = argument.rfind(':');
  const std::string number = colon == std::string::npos ? argument : argument.substr(colon + 1);
  const std::optional<long> line = parse_number(number);
  // parse_number alone would take a label such as Fh for the number 15. Only plain digits count as
  // a line; the rest is looked up as a label.
  if (line && number.find_first_not_of("0123456789") == std::string::npos) {
    int file = colon == std::string::npos ? -1 : map_.file_index(argument.substr(0, colon));
    // A bare number means the file the program stands in, or the main file when it stands outside
    // the user's lines.
    if (colon == std::string::npos) {
      const std::optional<SourcePlace> here = at_user_line(pc()) ? map_.place(pc()) : std::nullopt;
      file = here ? here->file : map_.main_file();
    }
    if (file < 0) {
      out_ << "no such file: " << argument.substr(0, colon) << '\n';
      return;
    }
    // The place found may be a later line than the one asked for; the answer names the place
    // found.
    const std::optional<SourcePlace> place = map_.next_line_with_code({file, static_cast<int>(*line)});
    if (place) {
      address = map_.address_of(*place);
      what = map_.describe(*place);
    }
  } else if (const DebugSymbol* symbol = map_.symbol(argument);
             symbol && symbol->place == object::SymbolPlace::Code) {
    address = symbol->address;
    what = argument + " at " + map_.describe_address(symbol->address);
  }
  // Also reached for an unknown label, a symbol that is not code, and a number too large to parse.
  if (!address) {
    out_ << "no code at " << argument << '\n';
    return;
  }
  // Numbers go up and are not given out again after a delete, so a number names one breakpoint for
  // the whole session.
  breakpoints_.push_back({next_breakpoint_++, *address, what});
  out_ << "breakpoint " << breakpoints_.back().number << " at " << what << '\n';
}

// Watches have no numbers, so they go only all together, by delete without an argument.
void Debugger::do_delete(const std::string& argument) {
  if (argument.empty()) {
    breakpoints_.clear();
    watches_.clear();
    out_ << "deleted every breakpoint and watch\n";
    return;
  }
  const std::optional<long> number = parse_number(argument);
  for (auto it = breakpoints_.begin(); number && it != breakpoints_.end(); ++it) {
    if (it->number == *number) {
      breakpoints_.erase(it);
      out_ << "deleted breakpoint " << *number << '\n';
      return;
    }
  }
  out_ << "no breakpoint " << argument << '\n';
}

void Debugger::do_print(const std::string& argument) {
  std::string error;
  const std::optional<Cell> cell = resolve(argument, error);
  if (!cell) {
    out_ << error << '\n';
    return;
  }
  out_ << argument << " = " << cell_text(device_.memory(), *cell) << '\n';
}

void Debugger::do_set(const std::string& argument) {
  size_t at = 0;
  // The name ends at the first blank, so indices are written without one, as in A[1,2].
  const std::string name = word_at(argument, at);
  const std::string value = rest_of(argument, at);
  std::string error;
  const std::optional<Cell> cell = resolve(name, error);
  if (!cell) {
    out_ << error << '\n';
    return;
  }
  sim::Memory& memory = device_.memory();
  if (cell->form == Cell::Form::Text) {
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') {
      out_ << name << " takes a string in quotes\n";
      return;
    }
    const std::string text = value.substr(1, value.size() - 2);
    // One byte is kept for the closing 0: a string of size 9 takes 8 characters.
    if (text.size() + 1 > cell->size) {
      out_ << name << " holds at most " << cell->size - 1 << " characters\n";
      return;
    }
    // The step past the last character writes the closing 0. Older bytes behind it stay, and print
    // does not show them.
    for (size_t i = 0; i <= text.size(); ++i) {
      memory.poke(cell->address + static_cast<uint32_t>(i),
                  i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
  } else if (cell->form == Cell::Form::Byte || cell->form == Cell::Form::Word) {
    // Signed and unsigned values are both taken: -128 to 255 for a byte, -32768 to 65535 for a
    // word. A byte set to -1 holds FFh and is echoed as 255.
    const long high = cell->form == Cell::Form::Byte ? 255 : 65535;
    const std::optional<long> number = parse_number(value);
    if (!number || *number < -(high + 1) / 2 || *number > high) {
      out_ << name << " takes a number from " << -(high + 1) / 2 << " to " << high << '\n';
      return;
    }
    memory.poke(cell->address, static_cast<uint8_t>(*number));
    // The low byte goes first: 1000 is 3E8h, stored as E8h and then 03h.
    if (cell->form == Cell::Form::Word) memory.poke(cell->address + 1, static_cast<uint8_t>(*number >> 8));
  } else {
    out_ << "set one element or string of " << name << '\n';
    return;
  }
  out_ << name << " = " << cell_text(memory, *cell) << '\n';
  // Without new snapshots the next step would report the user's own change as one made by the
  // program.
  for (Watch& watch : watches_) {
    for (uint32_t i = 0; i < watch.size; ++i) watch.bytes[i] = memory.peek(watch.address + i);
  }
}

void Debugger::do_watch(const std::string& argument) {
  std::string error;
  const std::optional<Cell> cell = resolve(argument, error);
  if (!cell) {
    out_ << error << '\n';
    return;
  }
  // For Texts the cell's size is that of a single string, so the watch multiplies it by their
  // number to cover them all.
  Watch watch{
      argument, cell->address, cell->form == Cell::Form::Texts ? cell->size * cell->count : cell->size, {}};
  for (uint32_t i = 0; i < watch.size; ++i) watch.bytes.push_back(device_.memory().peek(watch.address + i));
  watches_.push_back(std::move(watch));
  out_ << "watching " << argument << " = " << cell_text(device_.memory(), *cell) << '\n';
}

// After a fault, the chain starts at the faulty instruction.
void Debugger::do_where() {
  // An ended run need not have an address in its result; the present place then starts the chain.
  const uint32_t at = ended() && result_->at ? *result_->at : pc();
  out_ << "#0 " << map_.describe_address(at) << '\n';
  int depth = 1;
  for (const Frame& frame :
       map_.call_chain(device_.memory(), device_.cpu().regs().sp, sim::system_area::kStackTop)) {
    out_ << '#' << depth++ << ' ' << map_.describe_address(frame.call_at) << '\n';
  }
}

void Debugger::do_list(const std::string& argument) {
  std::optional<SourcePlace> here = map_.place(pc());
  SourcePlace centre = here.value_or(SourcePlace{map_.main_file(), 1});
  if (!argument.empty()) {
    const std::optional<long> line = parse_number(argument);
    if (!line || *line < 1) {
      out_ << "list LINE\n";
      return;
    }
    // A line number given while the program stands in a routine refers to the main file, not to
    // the routine's source.
    if (!here || map_.in_routine(pc())) centre.file = map_.main_file();
    centre.line = static_cast<int>(*line);
  }
  if (centre.file < 0) {
    out_ << "no source lines\n";
    return;
  }
  const int last = map_.line_count(centre.file);
  for (int line = std::max(1, centre.line - 5); line <= std::min(last, centre.line + 5); ++line) {
    char number[16];
    std::snprintf(number, sizeof number, "%5d", line);
    // The arrow needs the file to match too, as the same line number may be listed from another
    // file.
    const bool current = here && here->file == centre.file && here->line == line;
    out_ << (current ? "=>" : "  ") << number << "  " << map_.text({centre.file, line}) << '\n';
  }
}

void Debugger::do_screen() {
  const sim::TextScreen& screen = device_.text_screen();
  out_ << "text screen, as the LCD shows it:\n" << screen.shown_text();
  // The second text appears only when it differs, that is, when something printed has left the
  // screen.
  if (screen.text() != screen.shown_text()) {
    out_ << "text printed, partly no longer shown:\n" << screen.text();
  }
  out_ << "LCD:\n" << device_.lcd().picture();
}

void Debugger::do_registers() {
  const sim::Cpu& cpu = device_.cpu();
  char line[48];
  std::snprintf(line, sizeof line, "PC=%04X (at %06X) ", cpu.regs().pc, pc());
  out_ << line << cpu.register_text() << '\n'
       << "after " << cpu.instructions() << " instructions, " << cpu.cycles() << " bus cycles\n";
}

void Debugger::do_disassemble(const std::string& argument) {
  const sim::Cpu& cpu = device_.cpu();
  uint16_t logical = cpu.regs().pc;
  if (!argument.empty()) {
    const DebugSymbol* symbol = map_.symbol(argument);
    // A symbol wins over a number, so a label that reads like a hexadecimal number is still found.
    const std::optional<long> number = symbol ? std::optional<long>(symbol->address) : parse_number(argument);
    if (!number) {
      out_ << "disassemble [LABEL or ADDRESS]\n";
      return;
    }
    const uint32_t physical = static_cast<uint32_t>(*number);
    // Addresses from 8000h on are brought into the upper half of the 16-bit range by their low 15
    // bits: 1A345h gives 2345h, then A345h.
    logical = static_cast<uint16_t>(physical < 0x8000 ? physical : 0x8000 | (physical & 0x7FFF));
  }
  for (int count = 0; count < 8; ++count) {
    uint8_t bytes[4];
    for (int i = 0; i < 4; ++i) {
      bytes[i] = device_.memory().peek(cpu.code_address(static_cast<uint16_t>(logical + i)));
    }
    const sim::Disassembly d = sim::disassemble(bytes, logical);
    const uint32_t physical = cpu.code_address(logical);
    std::string hex;
    // Three characters a byte, so the four bytes read fill the twelve columns kept for them below.
    for (int i = 0; i < d.length; ++i) hex += base::hex(bytes[i], 2) + " ";
    char text[96];
    std::snprintf(text, sizeof text, "%s %06X  %-12s%-22s", physical == pc() ? "=>" : "  ", physical,
                  hex.c_str(), d.text.c_str());
    std::string place;
    // The source place is shown only at the address where its record begins, so further
    // instructions of the same line carry none.
    if (const object::DebugLine* record = map_.line_record(physical); record && record->address == physical) {
      place = "; " + map_.describe({record->file, record->line});
    }
    out_ << text << place << '\n';
    logical = static_cast<uint16_t>(logical + d.length);
  }
}

}  // namespace kit::zemsim
