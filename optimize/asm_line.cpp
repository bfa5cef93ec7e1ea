/*
 * Turns one line of assembler text into an AsmLine, and its mnemonic and operands into the sets of
 * registers and flags it reads and writes and the way it leads on. parse_line sorts the text into
 * label, instruction or other and splits it; effects_of then picks a model by mnemonic, and most
 * models read their operands through operand_of. A form that is not modelled comes back from
 * unknown() as reading every register, so a caller asking whether a register is dead gets the
 * cautious answer. Nothing is kept between calls, so lines can be taken in any order.
 */
#include "optimize/asm_line.h"

#include <array>
#include <cctype>

#include "kit/services/services.h"

namespace zem {

namespace {

std::string lower(std::string_view text) {
  std::string result(text);
  // std::tolower needs a value in the range of unsigned char; without the inner cast a byte above
  // 127 could go in negative, which is undefined.
  for (char& c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

// Compares whole words in lower case, so the caller lowers the word first.
bool is_directive(const std::string& word) {
  static const std::array<const char*, 14> kDirectives = {"code",     "data",    "db",  "dw",   "dl",
                                                          "external", "include", "end", "equ",  "org",
                                                          "$jis",     "ascii",   "set", "macro"};
  for (const char* directive : kDirectives) {
    if (word == directive) return true;
  }
  return false;
}

// "\tmnemonic\top1,op2\t;comment" into its parts; false when it is no instruction.
bool split_instruction(std::string_view text, AsmLine& line) {
  size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos || text[start] == ';') return false;
  size_t end = text.find_first_of(" \t;", start);
  if (end == std::string_view::npos) end = text.size();
  line.mnemonic = lower(text.substr(start, end - start));
  if (is_directive(line.mnemonic)) return false;
  std::string_view rest = end < text.size() ? text.substr(end) : std::string_view();
  // The comment goes before the operands are split, or a comma inside it would make an extra
  // operand.
  size_t comment = rest.find(';');
  if (comment != std::string_view::npos) rest = rest.substr(0, comment);
  size_t first = rest.find_first_not_of(" \t");
  if (first == std::string_view::npos) return true;
  rest = rest.substr(first);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  size_t from = 0;
  // With <=, a trailing comma still yields its empty operand: "a," gives "a" and "", and
  // operand_of marks the empty one unknown.
  while (from <= rest.size()) {
    size_t comma = rest.find(',', from);
    if (comma == std::string_view::npos) comma = rest.size();
    line.operands.emplace_back(rest.substr(from, comma - from));  // labels keep their case
    from = comma + 1;
  }
  return true;
}

// Takes a lower-case name and returns 0 for anything else. operand_of then calls a bare operand
// unknown, while jump takes it for a label. "sp" is not in the table, so a load of sp is unknown
// too.
RegisterSet register_named(const std::string& name) {
  struct Named {
    const char* name;
    RegisterSet set;
  };
  static const std::array<Named, 12> kRegisters = {{{"a", reg::A},
                                                    {"b", reg::B},
                                                    {"l", reg::L},
                                                    {"h", reg::H},
                                                    {"ba", reg::A | reg::B},
                                                    {"hl", reg::L | reg::H},
                                                    {"ix", reg::IX},
                                                    {"iy", reg::IY},
                                                    {"br", reg::BR},
                                                    {"ep", reg::EP},
                                                    {"xp", reg::XP},
                                                    {"yp", reg::YP}}};
  for (const Named& named : kRegisters) {
    if (name == named.name) return named.set;
  }
  return 0;
}

// An operand the model knows: a register, an immediate or a memory
// reference whose address registers it reads.
struct Operand {
  // When this is false, the callers give up on the whole line and return unknown().
  bool known = true;
  bool memory = false;
  RegisterSet registers = 0;  // the register itself, or the address's registers
};

// For memory, the set holds what the address needs, also when the operand is written to: "[ix+l]"
// gives IX, L and the page registers, while "[ix+5]" adds nothing for the 5.
Operand operand_of(const std::string& written) {
  const std::string text = lower(written);
  Operand operand;
  if (text.empty()) {
    operand.known = false;
  } else if (text[0] == '#') {
    // an immediate
  } else if (text[0] == '[') {
    operand.memory = true;
    // The size test guards a lone "[", where size() - 2 would wrap round to a huge count.
    std::string inside = text.substr(1, text.size() > 2 ? text.size() - 2 : 0);
    size_t plus = inside.find('+');
    std::string base = inside.substr(0, plus);
    RegisterSet base_set = register_named(base);
    // Every memory operand goes through a page register.
    operand.registers = reg::EP | reg::XP | reg::YP | base_set;
    if (base == "sp") operand.registers |= reg::SP;
    if (base.rfind("br:", 0) == 0) operand.registers |= reg::BR;
    if (plus != std::string::npos) operand.registers |= register_named(inside.substr(plus + 1));
  } else {
    operand.registers = register_named(text);
    operand.known = operand.registers != 0;
  }
  return operand;
}

// A condition other than these four is taken to read all the flags, which can only keep more of
// them live.
RegisterSet condition_reads(const std::string& written) {
  const std::string condition = lower(written);
  if (condition == "z" || condition == "nz") return reg::FlagZ;
  if (condition == "c" || condition == "nc") return reg::FlagC;
  return reg::Flags;
}

// The writes stay empty, so no register counts as overwritten by such a line.
Effects unknown() {
  Effects effects;
  effects.reads = reg::All;
  effects.flow = Effects::Flow::Unknown;
  return effects;
}

// The target is read as well as written: "add a,[hl]" reads A, L, H and the page registers, and
// writes A and the flags. cp passes stores as false, so its target is only read.
Effects arithmetic(const AsmLine& line, RegisterSet flags_written, bool stores) {
  if (line.operands.size() != 2) return unknown();
  Operand target = operand_of(line.operands[0]);
  Operand source = operand_of(line.operands[1]);
  if (!target.known || !source.known) return unknown();
  Effects effects;
  effects.reads = target.registers | source.registers;
  // These two take the carry in, so the line that set it must be kept.
  if (line.mnemonic == "adc" || line.mnemonic == "sbc") effects.reads |= reg::FlagC;
  effects.writes = flags_written | (stores && !target.memory ? target.registers : 0);
  return effects;
}

Effects load(const AsmLine& line) {
  if (line.operands.size() != 2) return unknown();
  Operand target = operand_of(line.operands[0]);
  Operand source = operand_of(line.operands[1]);
  if (!target.known || !source.known) return unknown();
  Effects effects;
  // A register target is overwritten without being read, but a memory target's address registers
  // are read: "ld [hl],a" reads A, L, H and the page registers and writes no register.
  effects.reads = source.registers | (target.memory ? target.registers : 0);
  if (!target.memory) effects.writes = target.registers;
  return effects;
}

// One operand is a jump if it names a label; a register or a "[...]" operand gives no label to
// follow and ends as unknown. With two operands the first is the condition.
Effects jump(const AsmLine& line) {
  Effects effects;
  if (line.operands.size() == 1 && line.operands[0][0] != '[' &&
      register_named(lower(line.operands[0])) == 0) {
    effects.flow = Effects::Flow::Jump;
    effects.target = line.operands[0];
  } else if (line.operands.size() == 2) {
    effects.flow = Effects::Flow::Branch;
    effects.reads = condition_reads(line.operands[0]);
    effects.target = line.operands[1];
  } else {
    return unknown();
  }
  return effects;
}

// Translates bit by bit, so the kit's register bits and those of reg need not have the same
// positions.
RegisterSet service_registers(uint16_t registers) {
  namespace kr = kit::services::reg;
  RegisterSet set = 0;
  if (registers & kr::kA) set |= reg::A;
  if (registers & kr::kB) set |= reg::B;
  if (registers & kr::kL) set |= reg::L;
  if (registers & kr::kH) set |= reg::H;
  if (registers & kr::kIx) set |= reg::IX;
  if (registers & kr::kIy) set |= reg::IY;
  return set;
}

const kit::services::ServiceInfo* service_named(const std::string& name) {
  for (const kit::services::ServiceInfo& service : kit::services::all_services()) {
    if (service.name == name) return &service;
  }
  return nullptr;
}

// "API Name", a device service: it reads what it takes (strings through
// XP) and changes only what it returns, and the flags, which it leaves
// unspecified.
Effects service_call(const AsmLine& line) {
  if (line.operands.size() != 1) return unknown();
  const kit::services::ServiceInfo* service = service_named(line.operands[0]);
  if (service == nullptr) return unknown();
  Effects effects;
  // EP and XP count as read for every service, even one that takes no string.
  effects.reads = service_registers(service->takes) | reg::EP | reg::XP;
  effects.writes = service_registers(service->returns) | reg::Flags;
  return effects;
}

}  // namespace

// The first character decides: a line that starts in the first column is a label only if its colon
// comes before any blank or ";". "12$:\tld\tl,#0" becomes label "12$" with mnemonic "ld";
// "external\t__pset" stays Other.
AsmLine parse_line(std::string_view text, long source_line) {
  AsmLine line;
  line.text = std::string(text);
  line.source_line = source_line;
  if (text.empty() || text[0] == ';') return line;
  if (text[0] != ' ' && text[0] != '\t') {
    size_t colon = text.find(':');
    size_t blank = text.find_first_of(" \t;");
    if (colon == std::string_view::npos || (blank != std::string_view::npos && blank < colon)) return line;
    line.kind = LineKind::Label;
    line.label = std::string(text.substr(0, colon));
    AsmLine rest;
    // A spare line takes the result because split_instruction stores the word before it rejects a
    // directive; the label's own mnemonic must stay empty then.
    if (split_instruction(text.substr(colon + 1), rest)) {
      line.mnemonic = rest.mnemonic;
      line.operands = rest.operands;
    }
    return line;
  }
  if (split_instruction(text, line)) line.kind = LineKind::Instruction;
  return line;
}

// Goes by the mnemonic and not by the kind, which is how an instruction behind a label is covered.
Effects effects_of(const AsmLine& line) {
  const std::string& m = line.mnemonic;
  if (m.empty()) return {};
  if (m == "ld") return load(line);
  if (m == "add" || m == "sub" || m == "adc" || m == "sbc") return arithmetic(line, reg::Flags, true);
  if (m == "cp") return arithmetic(line, reg::Flags, false);
  // C and V are not among the writes, so a value they got earlier stays live across these
  // operations.
  if (m == "and" || m == "or" || m == "xor") return arithmetic(line, reg::FlagZ | reg::FlagN, true);
  if (m == "inc" || m == "dec") {
    if (line.operands.size() != 1) return unknown();
    Operand operand = operand_of(line.operands[0]);
    if (!operand.known) return unknown();
    // "inc a" writes A and Z, "inc [hl]" only Z. C, V and N are left out, so they stay live across
    // the line.
    return {
        operand.registers, reg::FlagZ | (operand.memory ? 0 : operand.registers), Effects::Flow::Next, {}};
  }
  if (m == "api") return service_call(line);
  // With flow Next, a search for later reads goes on past such a call; calls of other names fall
  // through to unknown().
  if (m == "car" && line.operands.size() == 1 && line.operands[0].rfind("__", 0) == 0) {
    // A run-time routine: it may read any register, and no routine keeps
    // the flags for its caller.
    return {reg::All & ~reg::Flags, reg::Flags, Effects::Flow::Next, {}};
  }
  if (m == "mlt") return {reg::L | reg::A, reg::L | reg::H | reg::Flags, Effects::Flow::Next, {}};
  if (m == "jr" || m == "jrs" || m == "jrl") return jump(line);
  if (m == "djr" && line.operands.size() == 2) {
    // b is read before it is written, so its earlier value is live here; the second operand is the
    // label.
    return {reg::B, reg::B | reg::FlagZ, Effects::Flow::Branch, line.operands[1]};
  }
  return unknown();
}

// The operand count tells the forms apart: "jr L" ends the flow, but "jr z,L" has two operands and
// may go on to the next line.
bool ends_flow(const AsmLine& line) {
  if (line.kind != LineKind::Instruction) return false;
  const std::string& m = line.mnemonic;
  if (m == "ret" || m == "rete" || m == "rets") return line.operands.empty();
  if (m == "jp") return line.operands.size() == 1;
  return (m == "jr" || m == "jrs" || m == "jrl") && line.operands.size() == 1;
}

}  // namespace zem
