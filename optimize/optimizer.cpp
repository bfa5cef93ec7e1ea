#include "optimize/optimizer.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/near_page.h"
#include "core/symbol_tables.h"
#include "optimize/asm_line.h"
#include "optimize/rules.h"

namespace zem {

namespace {

// How many lines the optimizer holds before the oldest goes to the file: a
// forward jump's target within this many lines is looked at to see what it
// reads.
constexpr size_t kWindow = 48;

enum class Liveness { Dead, Live, Unknown };

using Bindings = std::map<char, std::string>;

// The near page and the table its variables come from; both absent when
// the optimizer is given no near page.
struct NearScope {
  NearPage* page = nullptr;
  const SymbolTables* symbols = nullptr;
};

bool is_one_of(const std::string& text, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (text == word) return true;
  }
  return false;
}

bool is_label_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$'; }

std::optional<unsigned> number_value(const std::string& text) {
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return std::nullopt;
  bool hex = text.back() == 'h' || text.back() == 'H';
  std::string digits = hex ? text.substr(0, text.size() - 1) : text;
  unsigned value = 0;
  for (char c : digits) {
    int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : -1;
    if (hex && digit < 0 && std::isxdigit(static_cast<unsigned char>(c))) {
      digit = std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
    }
    if (digit < 0) return std::nullopt;
    value = value * (hex ? 16 : 10) + static_cast<unsigned>(digit);
    if (value > 0xffff) return std::nullopt;
  }
  return value;
}

// Whether a placeholder's text is of its class.
bool fits(char placeholder, const std::string& text, const NearScope& near) {
  if (text.empty()) return false;
  switch (placeholder) {
    case 'v':
      return near.page != nullptr && text.find('+') == std::string::npos && fits('m', text, near) &&
             near.page->can_admit(text, *near.symbols);
    case 'r': return is_one_of(text, {"a", "b", "l", "h"});
    case 't':
      // a test of a that leaves a as it is
      return text == "or\ta,a" || (text.rfind("cp\ta,#", 0) == 0 && fits('k', text.substr(6), near));
    case 'u': {
      // an operation on a alone, with at most a number: it reads no memory
      if (is_one_of(text, {"inc\ta", "dec\ta"})) return true;
      for (std::string_view head : {"add\ta,#", "sub\ta,#", "and\ta,#", "or\ta,#", "xor\ta,#"}) {
        if (text.rfind(head, 0) == 0 && fits('k', text.substr(head.size()), near)) return true;
      }
      return false;
    }
    case 'f': {
      auto routines = routines_with_fast_variants();
      return std::find(routines.begin(), routines.end(), text) != routines.end();
    }
    case 'a': return is_one_of(text, {"add", "adc", "sub", "sbc", "and", "or", "xor", "cp"});
    case 'm':
      if (text[0] != '_') return false;
      for (char c : text) {
        if (!is_label_char(c) && c != '+') return false;
      }
      return true;
    case 'k': return text.find_first_of(" \t,;") == std::string::npos;
    case 'n':
    case 'o': {
      std::optional<unsigned> value = number_value(text);
      return value && *value <= 0xff;
    }
    case 'p': {
      std::optional<unsigned> value = number_value(text);
      return value && *value < 0xff;
    }
    case 'l':
      for (char c : text) {
        if (!is_label_char(c)) return false;
      }
      return true;
    case 'c': return text == "z" || text == "nz" || text == "c" || text == "nc";
    default: return false;
  }
}

bool is_blank_or_comment(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  return first == std::string::npos || text[first] == ';';
}

bool is_local_label(const std::string& label) {
  if (label.size() < 2 || label.back() != '$') return false;
  for (size_t i = 0; i + 1 < label.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(label[i]))) return false;
  }
  return true;
}

// A label the program's source names (_NAME, or digits for a name that
// begins with one): a statement of its own, so nothing is live there.
bool is_source_label(const std::string& label) {
  if (label.empty()) return false;
  if (label[0] == '_') {
    for (char c : label) {
      if (!is_label_char(c) || c == '$') return false;
    }
    return label.size() > 1 && label[1] != '_';
  }
  for (char c : label) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

// One pattern line against one line of text, extending the bindings.
bool match_line(std::string_view pattern, const AsmLine& line, Bindings& bindings, const NearScope& near) {
  if (pattern == "{i}") return line.kind == LineKind::Instruction;
  const std::string& text = line.text;
  size_t p = 0;
  size_t t = 0;
  while (p < pattern.size()) {
    if (pattern[p] != '{') {
      if (t >= text.size() || text[t] != pattern[p]) return false;
      ++p;
      ++t;
      continue;
    }
    char placeholder = pattern[p + 1];
    p += 3;
    size_t end = p < pattern.size() ? text.find(pattern[p], t) : text.size();
    if (end == std::string::npos) return false;
    std::string value = text.substr(t, end - t);
    if (!fits(placeholder, value, near)) return false;
    auto [it, fresh] = bindings.emplace(placeholder, value);
    if (!fresh && it->second != value) return false;
    t = end;
  }
  return t == text.size();
}

std::string substitute(std::string_view pattern, const Bindings& bindings) {
  std::string result;
  for (size_t p = 0; p < pattern.size(); ++p) {
    if (pattern.substr(p, 5) == "{p+1}") {
      result += std::to_string(*number_value(bindings.at('p')) + 1);
      p += 4;
    } else if (pattern[p] == '{' && pattern[p + 2] == ':') {
      // {o:n}: the word whose high byte is {o} and low byte {n}
      result += std::to_string(*number_value(bindings.at(pattern[p + 1])) * 256 +
                               *number_value(bindings.at(pattern[p + 3])));
      p += 4;
    } else if (pattern[p] == '{') {
      result += bindings.at(pattern[p + 1]);
      p += 2;
    } else {
      result += pattern[p];
    }
  }
  return result;
}

// A label a pattern line defines and its replacement drops: only the
// compiler's own numbered labels, which nothing outside the pattern names.
bool drops_only_own_labels(const Rule& rule, const Bindings& bindings) {
  for (std::string_view line : rule.pattern) {
    if (line.rfind("{l}:", 0) != 0) continue;
    bool kept = false;
    for (std::string_view out : rule.replacement) kept = kept || out.rfind("{l}:", 0) == 0;
    if (!kept && !is_local_label(bindings.at('l'))) return false;
  }
  return true;
}

class Optimizer : public LineFilter {
 public:
  explicit Optimizer(NearScope near) : near_(near) {}

  void take(Output& out, std::string_view text, long source_line) override {
    window_.push_back(parse_line(text, source_line));
    settle(out, false);
  }

  void drain(Output& out) override {
    settle(out, true);
    while (!window_.empty()) release_front(out);
  }

 private:
  void settle(Output& out, bool closing) {
    while (rewrite_once(closing)) {
    }
    while (window_.size() > kWindow) release_front(out);
  }

  void release_front(Output& out) {
    const AsmLine& line = window_.front();
    out.release(released_text(line), line.source_line);
    window_.pop_front();
  }

  // The line as the file gets it: the first rule for lines leaving the
  // window that matches it rewrites it.
  std::string released_text(const AsmLine& line) {
    for (const Rule& rule : rewrite_rules()) {
      if (!rule.on_release || rule.pattern.size() != 1) continue;
      Bindings bindings;
      if (!match_line(rule.pattern[0], line, bindings, near_)) continue;
      take_near_variable(bindings);
      return substitute(rule.replacement[0], bindings);
    }
    return line.text;
  }

  void take_near_variable(const Bindings& bindings) {
    auto variable = bindings.find('v');
    if (variable != bindings.end()) near_.page->admit(variable->second, *near_.symbols);
  }

  bool rewrite_once(bool closing) {
    for (size_t i = 0; i < window_.size(); ++i) {
      for (const Rule& rule : rewrite_rules()) {
        if (!rule.on_release && try_rule(rule, i, closing)) return true;
      }
    }
    return false;
  }

  bool try_rule(const Rule& rule, size_t at, bool closing) {
    if (at + rule.pattern.size() > window_.size()) return false;
    Bindings bindings;
    for (size_t k = 0; k < rule.pattern.size(); ++k) {
      if (!match_line(rule.pattern[k], window_[at + k], bindings, near_)) return false;
    }
    if (!drops_only_own_labels(rule, bindings)) return false;
    if (rule.dead_after != 0 && !dead_on_every_way(rule, at, closing)) return false;
    take_near_variable(bindings);
    replace(rule, at, bindings);
    return true;
  }

  // What the rule drops is dead after its last line and wherever a jump
  // among its lines leads, unless the jump lands among them.
  bool dead_on_every_way(const Rule& rule, size_t at, bool closing) const {
    const size_t end = at + rule.pattern.size();
    if (liveness(end, rule.dead_after, closing) != Liveness::Dead) return false;
    for (size_t k = at; k < end; ++k) {
      Effects effects = effects_of(window_[k]);
      if (effects.flow != Effects::Flow::Branch && effects.flow != Effects::Flow::Jump) continue;
      if (defines_label(at, end, effects.target)) continue;
      if (liveness_at_label(effects.target, k, rule.dead_after, closing) != Liveness::Dead) return false;
    }
    return true;
  }

  bool defines_label(size_t from, size_t end, const std::string& label) const {
    for (size_t k = from; k < end; ++k) {
      if (window_[k].kind == LineKind::Label && window_[k].label == label) return true;
    }
    return false;
  }

  void replace(const Rule& rule, size_t at, const Bindings& bindings) {
    const long source_line = window_[at].source_line;
    std::vector<AsmLine> lines;
    if (!rule.routine.empty()) {
      std::string routine = substitute(rule.routine, bindings);
      if (declared_.insert(routine).second) {
        lines.push_back(parse_line("external\t" + routine, source_line));
      }
    }
    for (std::string_view pattern : rule.replacement) {
      lines.push_back(parse_line(substitute(pattern, bindings), source_line));
    }
    window_.erase(window_.begin() + static_cast<long>(at),
                  window_.begin() + static_cast<long>(at + rule.pattern.size()));
    window_.insert(window_.begin() + static_cast<long>(at), lines.begin(), lines.end());
  }

  // Whether every register of `wanted` is written before it is read on
  // every way on from line `from`.
  Liveness liveness(size_t from, RegisterSet wanted, bool closing) const {
    Liveness result = Liveness::Dead;
    for (size_t j = from;; ++j) {
      if (j >= window_.size()) return closing ? Liveness::Live : Liveness::Unknown;
      const AsmLine& line = window_[j];
      if (line.kind == LineKind::Other) {
        if (is_blank_or_comment(line.text)) continue;
        return Liveness::Live;  // a directive: data, or anything not followed
      }
      if (line.kind == LineKind::Label && line.mnemonic.empty()) continue;
      if (line.mnemonic == "jp" && line.operands.size() == 1 && line.operands[0] == "[0feh]") {
        return result;  // the program ends: nothing is read any more
      }
      Effects effects = effects_of(line);
      if (effects.flow == Effects::Flow::Unknown || (effects.reads & wanted) != 0) return Liveness::Live;
      if (effects.flow == Effects::Flow::Branch || effects.flow == Effects::Flow::Jump) {
        Liveness there = liveness_at_label(effects.target, j, wanted & ~effects.writes, closing);
        if (there == Liveness::Live) return there;
        if (there == Liveness::Unknown) result = there;
        if (effects.flow == Effects::Flow::Jump) return result;
      }
      wanted &= ~effects.writes;
      if (wanted == 0) return result;
    }
  }

  // What a jump from line `from` finds at its label: only a label further
  // on in the window is looked at.
  Liveness liveness_at_label(const std::string& label, size_t from, RegisterSet wanted, bool closing) const {
    if (wanted == 0 || is_source_label(label)) return Liveness::Dead;
    for (size_t j = 0; j < window_.size(); ++j) {
      const AsmLine& line = window_[j];
      if (line.kind != LineKind::Label || line.label != label) continue;
      if (j <= from) return Liveness::Live;
      if (!line.mnemonic.empty()) {
        Effects effects = effects_of(line);
        if (effects.flow != Effects::Flow::Next || (effects.reads & wanted) != 0) return Liveness::Live;
        wanted &= ~effects.writes;
        if (wanted == 0) return Liveness::Dead;
      }
      return liveness(j + 1, wanted, closing);
    }
    return closing ? Liveness::Live : Liveness::Unknown;
  }

  NearScope near_;
  std::deque<AsmLine> window_;
  std::set<std::string> declared_;
};

}  // namespace

std::unique_ptr<LineFilter> make_optimizer() { return std::make_unique<Optimizer>(NearScope{}); }

std::unique_ptr<LineFilter> make_optimizer(NearPage& near, const SymbolTables& symbols) {
  return std::make_unique<Optimizer>(NearScope{&near, &symbols});
}

}  // namespace zem
