/*
 * Turns the lines of a source into an object in one reading and then repeated layout passes.
 * Reading interns names as numbers, defines symbols and stores each statement with its labels and
 * operand expressions side by side in one item array; names are bound to symbols once all lines
 * are in, since a definition may follow its use. The passes then share the symbol table: each
 * walks the statements, places labels and sizes branches, until a pass changes nothing. One more
 * pass, marked final, reports the evaluation errors, emits bytes and collects relocations, from
 * which the object is built. The line records and the cross reference are made by separate calls,
 * which need the state the last pass left.
 */
#include "kit/asm88/assembler.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

namespace kit::asm88 {

using object::ObjectFile;
using object::Relocation;
using object::RelocKind;
using object::SectionKind;
using object::Symbol;
using object::SymbolPlace;

namespace {

// Indexes the per-section arrays of a pass (location, extent) and the images. build_object writes
// the images out as 0 for code and 1 for data, so the two must agree.
size_t index_of(SectionKind kind) { return kind == SectionKind::Code ? 0 : 1; }

// Compares every part a symbol's value can differ in. set_symbol decides by it whether a pass
// changed something, so a part left out here would let the layout loop stop on stale addresses.
bool same_value(const Value& a, const Value& b) {
  return a.base == b.base && a.section == b.section && a.symbol == b.symbol && a.offset == b.offset &&
         a.function == b.function;
}

// The offset is signed in a value, so that distances and subtractions can go below zero; the
// function and symbol keep their defaults.
Value section_place(SectionKind section, uint64_t offset) {
  Value value;
  value.base = Value::Base::Section;
  value.section = section;
  value.offset = static_cast<int64_t>(offset);
  return value;
}

// Name number in the high half, span in the low half: name 3 in span 2 gives 300000002h. The span
// is made unsigned first, since a negative one would otherwise be sign-extended over the name.
uint64_t local_key(uint32_t name, int scope) { return uint64_t{name} << 32 | static_cast<uint32_t>(scope); }

// Folds A to Z by hand, so `POD` and `Pod` are caught like `pod` and the locale has no say.
bool is_function_name(const std::string& name) {
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return folded == "pod" || folded == "lod" || folded == "boc" || folded == "loc";
}

// True when the expression uses `$`.
bool uses_here(const ExprPool& pool, NodeIndex root) {
  // Looks at this expression alone. A name that stands for an equ of `$` counts as a plain symbol
  // here, so order_equs does order its user, which then reads the value that equ got in the
  // previous pass.
  const Expr& expr = pool[root];
  switch (expr.kind) {
    case Expr::Kind::Here: return true;
    case Expr::Kind::Unary: return uses_here(pool, expr.left);
    case Expr::Kind::Binary: return uses_here(pool, expr.left) || uses_here(pool, expr.right);
    default: return false;
  }
}

}  // namespace

// A field of an instruction or a data item, once computed: its bits, and
// the relocation the linker applies to it when the value is not known here.
struct Assembler::Field {
  // Least significant byte first: emit_instruction takes byte n by shifting right 8 * n bits. For
  // a relocated field the bits stay zero and the target goes to the linker in the relocation.
  uint32_t bits = 0;
  bool relocated = false;
  RelocKind kind = RelocKind::Low8;
  Value target;
  // The offset of the instruction's last byte, from which a relative distance is measured; set
  // just for the relative relocations.
  uint32_t pc_base = 0;
};

// Symbol values as a pass sees them.
class Assembler::Values : public SymbolValues {
 public:
  // Keeps references to the table and the running pass, so it sees the addresses as they are at
  // that moment; evaluate_in makes one for each evaluation.
  Values(const std::deque<SymbolEntry>& symbols, const Pass& pass) : symbols_(symbols), pass_(pass) {}

  Status value_of(SymbolId symbol, Value& value) override {
    if (symbol == kNoSymbol || !symbols_[symbol].listed) return Status::Undefined;
    const SymbolEntry& entry = symbols_[symbol];
    // Asked before `known`: a label with a reserved name that is also declared external is placed
    // like any label, yet it counts as an import.
    if (entry.kind == SymbolEntry::Kind::Import) {
      value = Value{};
      value.base = Value::Base::External;
      value.symbol = symbol;
      return Status::Known;
    }
    // The usual state of a forward reference in the first pass. Once known, a symbol stays known,
    // so later passes read the previous pass's value until they reach the definition again.
    if (!entry.known) return Status::NotYet;
    value = entry.value;
    return Status::Known;
  }

  std::string name_of(SymbolId symbol) override {
    return symbol == kNoSymbol ? std::string() : symbols_[symbol].name;
  }

  // The location moves on after a statement has been sized and emitted, so `$` is the start of the
  // statement, also for the third item of a data line.
  Value here() override { return section_place(pass_.section, pass_.location[index_of(pass_.section)]); }

 private:
  const std::deque<SymbolEntry>& symbols_;
  const Pass& pass_;
};

Assembler::Assembler(const SourceText& source, Diagnostics& diagnostics)
    : source_(source), diagnostics_(diagnostics) {}

// An error does not stop the work at once: a phase is skipped only when the diagnostics are full,
// so one run reports errors of several phases. The order matters: order_equs and the passes read
// symbol ids that resolve_references puts into the expressions.
bool Assembler::assemble() {
  read_statements();
  // What reading kept stays as it is: no room to spare in the later passes.
  items_.shrink_to_fit();
  expressions_.nodes.shrink_to_fit();
  if (!diagnostics_.full()) resolve_references();
  references_.shrink_to_fit();
  if (!diagnostics_.full()) order_equs();
  if (!diagnostics_.full()) settle_addresses();
  return !diagnostics_.failed();
}

// ------------------------------------------------------------------ reading

SymbolId Assembler::new_symbol(std::string_view name) {
  // The table is a deque, so references to earlier entries, as define_symbol and declare_externals
  // hold them, stay valid when it grows.
  symbols_.emplace_back();
  symbols_.back().name = name;
  return static_cast<SymbolId>(symbols_.size() - 1);
}

// A first mention makes an entry, be it a use or a definition. The entry stays unlisted until
// something defines it or declares it external, which is how resolve tells an undefined name from
// a real symbol.
uint32_t Assembler::plain(std::string_view name) {
  auto found = plain_names_.find(name);
  if (found != plain_names_.end()) return found->second;
  const SymbolId symbol = new_symbol(name);
  plain_names_.emplace(symbols_.back().name, symbol);
  return symbol;
}

// Local names have numbers of their own, not symbol ids: one name can have a symbol in each span.
// The number indexes local_names_ and local_definitions_ alike, so both must grow together.
uint32_t Assembler::local(std::string_view name) {
  auto found = local_numbers_.find(name);
  if (found != local_numbers_.end()) return found->second;
  local_names_.emplace_back(name);
  local_definitions_.emplace_back();
  const auto number = static_cast<uint32_t>(local_names_.size() - 1);
  local_numbers_.emplace(local_names_.back(), number);
  return number;
}

void Assembler::read_statements() {
  statements_.reserve(source_.lines.size());
  ParsedLine line;
  for (size_t i = 0; i < source_.lines.size() && !diagnostics_.full(); ++i) {
    // The parser is handed this object for its names, so expression nodes come back holding name
    // numbers; resolve replaces them by symbol ids later.
    parse_statement(source_.line_text(i), source_.lines[i].where, diagnostics_, expressions_, *this, line);
    keep_statement(line, i);
    // Tested after the statement is kept, so labels on the end line are still placed; the lines
    // after it are not read.
    if (line.statement.kind == StatementKind::End) break;
  }
}

// Defines what the line defines and keeps its statement.
void Assembler::keep_statement(ParsedLine& line, size_t index) {
  Statement& statement = statements_.emplace_back(line.statement);
  statement.line = static_cast<uint32_t>(index);
  // The items of a statement lie in one run: its labels, appended by define_labels, then its
  // values, inserted at the end of this function. Nothing else may append to items_ in between, or
  // the counts would cut the run in the wrong places.
  statement.first = static_cast<uint32_t>(items_.size());
  define_labels(line, statement);
  if (statement.kind == StatementKind::Equ) {
    const SymbolId symbol = plain(line.name);
    // Set even when the name is refused below, because emit looks up the entry through it for each
    // equ.
    statement.name = symbol;
    if (!reserved_name(line.name, line.where)) define_symbol(symbol, SymbolEntry::Kind::Equ, line.where);
  }
  if (statement.kind == StatementKind::External) declare_externals(line);
  statement.value_count = static_cast<uint32_t>(line.values.size());
  items_.insert(items_.end(), line.values.begin(), line.values.end());
}

// Reports the error itself; callers then leave the name undefined but keep the statement, so the
// addresses after it do not shift.
bool Assembler::reserved_name(const std::string& name, Location where) {
  if (isa::is_register_word(name)) {
    diagnostics_.error(where, "Register " + name + " cannot be a symbol");
    return true;
  }
  if (is_function_name(name)) {
    diagnostics_.error(where, name + " is an operator and cannot be a symbol");
    return true;
  }
  return false;
}

void Assembler::define_labels(const ParsedLine& line, Statement& statement) {
  for (const std::string& label : line.labels) {
    if (is_local_label(label)) {
      const uint32_t name = local(label);
      // One lookup both finds a duplicate and claims the slot. The symbol is made afterwards, so a
      // duplicate leaves no unused entry in the table.
      auto [it, inserted] = local_labels_.try_emplace(local_key(name, line.scope), kNoSymbol);
      if (!inserted) {
        // Still placed: the label of the span takes the later place.
        diagnostics_.error(line.where, "Local label " + label + " defined twice in one span between labels");
        items_.push_back(it->second);
        ++statement.label_count;
        continue;
      }
      it->second = new_symbol(label);
      // Kept per name as well as per span: resolve falls back on this list when the span of the
      // use has no definition.
      local_definitions_[name].push_back(it->second);
      define_symbol(it->second, SymbolEntry::Kind::Label, line.where);
      // Local symbols are listed like the others; this mark is what keeps them out of the object's
      // symbols and the cross reference.
      symbols_[it->second].local = true;
      items_.push_back(it->second);
    } else {
      // A label that cannot be a symbol is still placed: an `external` of
      // that name takes its place.
      const SymbolId symbol = plain(label);
      if (!reserved_name(label, line.where)) define_symbol(symbol, SymbolEntry::Kind::Label, line.where);
      items_.push_back(symbol);
    }
    ++statement.label_count;
  }
}

SymbolId Assembler::define_symbol(SymbolId symbol, SymbolEntry::Kind kind, Location where) {
  SymbolEntry& entry = symbols_[symbol];
  // Listing happens once, at the first definition or external declaration, so symbol_order_ holds
  // no symbol twice and gives the object's symbols their order.
  if (!entry.listed) {
    entry.listed = true;
    symbol_order_.push_back(symbol);
  }
  // The first definition keeps its kind and its place; the later one is just reported.
  if (entry.defined) {
    diagnostics_.error(
        where, "Symbol " + entry.name + " defined twice (first at " + diagnostics_.where(entry.where) + ")");
    return symbol;
  }
  entry.kind = kind;
  entry.defined = true;
  // Replaces the place an earlier external declaration may have left, so the symbol is shown where
  // it is defined.
  entry.where = where;
  return symbol;
}

// Records the declaration and nothing more. Whether the name is exported or imported depends on a
// definition that may still follow, so resolve_references decides it after reading.
void Assembler::declare_externals(const ParsedLine& line) {
  for (const std::string& name : line.names) {
    SymbolEntry& entry = symbols_[plain(name)];
    if (!entry.listed) {
      entry.listed = true;
      symbol_order_.push_back(plain(name));
      entry.where = line.where;
    }
    entry.external = true;
  }
}

// A local label means the definition in the same span; failing that, the
// only definition of that number in the file.
bool Assembler::resolve(Expr& symbol, const Statement& statement) {
  // On entry the node holds a name number, on success a symbol id. It is cleared first so that a
  // failure leaves no name number to be taken for an id. For a local label a second run on the
  // same node would read the id as a name number, so each node is resolved once.
  const uint32_t name = symbol.symbol;
  symbol.symbol = kNoSymbol;
  if (symbol.local) {
    const std::vector<SymbolId>& definitions = local_definitions_[name];
    // For a local name the node's left field carries the span of the use. With definitions in
    // spans 2 and 5, a use in span 5 takes the second and a use in span 3 is refused as ambiguous;
    // with one definition, a use in any span takes it.
    auto here = local_labels_.find(local_key(name, static_cast<int>(symbol.left)));
    if (here != local_labels_.end()) {
      symbol.symbol = here->second;
    } else if (definitions.size() == 1) {
      symbol.symbol = definitions.front();
    } else if (definitions.empty()) {
      diagnostics_.error(where(statement), "Undefined symbol " + local_names_[name]);
      return false;
    } else {
      diagnostics_.error(where(statement),
                         "Local label " + local_names_[name] +
                             " is defined several times, none of them between the same labels");
      return false;
    }
  } else {
    const SymbolEntry& entry = symbols_[name];
    if (!entry.defined && !entry.external) {
      diagnostics_.error(where(statement), "Undefined symbol " + entry.name);
      return false;
    }
    symbol.symbol = name;
  }
  // Added in statement order, on which cross_reference relies to give each symbol's places in
  // source order. Failed references are not added, so each id in the list is valid.
  references_.emplace_back(symbol.symbol, where(statement));
  return true;
}

// The target of a generic jr or car written in plain decimal digits names
// the label of those digits when this file defines one (the compiler's GOTO
// 100 after a line `100:`); anywhere else a number stays a number.
void Assembler::adopt_numeric_label(Expr& target) {
  // Needs the whole file read, as the label may stand below the branch, and must run before the
  // expression's symbols are visited, so that the changed node is resolved like any other. An equ
  // of that name does not count, just a label.
  if (target.kind != Expr::Kind::Number || !target.named) return;
  const SymbolEntry& entry = symbols_[target.symbol];
  if (entry.defined && entry.kind == SymbolEntry::Kind::Label) {
    target.kind = Expr::Kind::Symbol;
    target.local = false;
  }
}

void Assembler::resolve_references() {
  // Declared but not defined here: imported.
  for (SymbolEntry& entry : symbols_) {
    if (!entry.defined && entry.external) entry.kind = SymbolEntry::Kind::Import;
  }
  for (Statement& statement : statements_) {
    if (statement.failed) continue;
    for (NodeIndex expr : values(statement)) {
      // A string node uses its symbol field for a position in the line (see bytes_of), so it must
      // not be taken for a name. An operand without an expression has no node at all.
      if (expr == kNoNode || expressions_[expr].kind == Expr::Kind::Bytes) continue;
      if (statement.kind == StatementKind::Branch) adopt_numeric_label(expressions_[expr]);
      // One error per statement: after the first failure the walk goes on through the remaining
      // symbols and values just to clear them, so no node keeps a name number.
      for_each_symbol(expressions_, expr, [&](Expr& symbol) {
        if (statement.failed) {
          symbol.symbol = kNoSymbol;  // left unresolved
        } else if (!resolve(symbol, statement)) {
          statement.failed = true;
        }
      });
    }
    if (diagnostics_.full()) return;
  }
}

// The equ statements in an order in which each follows the equ names its
// expression uses.  An equ of `$` needs its own place in the pass and stays
// out, as do those in a cycle (they never get a value, and are reported
// where they stand).
void Assembler::order_equs() {
  // A topological sort: count what each equ waits for, take those that wait for nothing, and
  // release their users as they are taken.
  std::unordered_map<SymbolId, size_t> position;  // equ symbol -> index into `equs`
  std::vector<size_t> equs;
  for (size_t i = 0; i < statements_.size(); ++i) {
    const Statement& statement = statements_[i];
    if (statement.kind != StatementKind::Equ || statement.failed ||
        uses_here(expressions_, values(statement)[0])) {
      continue;
    }
    position[statement.name] = equs.size();
    equs.push_back(i);
  }
  std::vector<std::vector<size_t>> users(equs.size());
  std::vector<size_t> waiting(equs.size(), 0);  // the equ names each one still waits for
  for (size_t e = 0; e < equs.size(); ++e) {
    for_each_symbol(expressions_, values(statements_[equs[e]])[0], [&](Expr& symbol) {
      // Names that are labels, imports or equs left out above are not waited for; their values
      // come from the statements themselves.
      auto found = position.find(symbol.symbol);
      if (found == position.end()) return;
      // A name used twice is counted twice and listed twice, which balances: for `a equ b+b`, a
      // waits for 2, and taking b lowers it to 1 and then 0, so a is queued once.
      users[found->second].push_back(e);
      ++waiting[e];
    });
  }
  std::deque<size_t> ready;
  for (size_t e = 0; e < equs.size(); ++e) {
    if (waiting[e] == 0) ready.push_back(e);
  }
  equ_order_.clear();
  while (!ready.empty()) {
    const size_t e = ready.front();
    ready.pop_front();
    equ_order_.push_back(equs[e]);
    for (size_t user : users[e]) {
      // The members of a cycle do not reach zero and so do not enter the order.
      if (--waiting[user] == 0) ready.push_back(user);
    }
  }
}

// ------------------------------------------------------------------- layout

// Branches only grow and each equ gets its value at most one pass after the
// ones it depends on, so the passes needed are bounded by their number; only
// a size that depends on an address after it can keep changing.
void Assembler::settle_addresses() {
  // A file with one label and no branch takes three runs: the first gives the label its value and
  // counts as changed, the second finds the same value and ends the loop, the third is the final
  // pass.
  size_t limit = kPassLimit;
  for (const Statement& statement : statements_) {
    if (statement.kind == StatementKind::Branch || statement.kind == StatementKind::Equ) ++limit;
  }
  Pass pass;
  size_t passes = 0;
  do {
    pass = Pass{};
    run_pass(pass);
  } while (pass.changed && ++passes < limit);
  reserve_output();
  Pass last;
  // Errors of evaluation wait for this pass, since in earlier ones a value may be missing merely
  // because its definition has not been reached. It must lay everything out as the pass before
  // did; a change here means the bytes already emitted rest on differing addresses.
  last.final = true;
  run_pass(last);
  if (last.changed) {
    diagnostics_.tool_error("the addresses do not settle (a size depends on an address after it)");
  }
  build_object(last);
}

// Room for the last pass's bytes, from the settled sizes.
void Assembler::reserve_output() {
  size_t bytes = 0;
  for (const Statement& statement : statements_) {
    switch (statement.kind) {
      case StatementKind::Instruction:
      case StatementKind::Branch:
      case StatementKind::Bytes:
      case StatementKind::Words:
      // Reserved room counts toward addresses but puts no bytes into emitted_, so it is left out.
      case StatementKind::Text: bytes += statement.size; break;
      default: break;
    }
  }
  emitted_.reserve(bytes);
}

void Assembler::run_pass(Pass& pass) {
  if (pass.final) {
    images_ = {};
    relocations_.clear();
    emitted_.clear();
    equ_values_.clear();
  }
  // Saves passes on chains that point forward. For `a equ b`, `b equ c`, `c equ 5`, in-place
  // evaluation alone would reach a in the third pass; taken in dependency order, c, b and a all
  // have 5 before the first statement is placed.
  evaluate_equs_first(pass);
  for (Statement& statement : statements_) place_statement(pass, statement);
}

// The equ values from the labels as the previous pass placed them; each
// equ is computed again where it stands, which also reports its errors.
void Assembler::evaluate_equs_first(Pass& pass) {
  for (size_t index : equ_order_) {
    const Statement& statement = statements_[index];
    if (statement.failed) continue;
    const Evaluation result = evaluate_in(pass, values(statement)[0]);
    // Values an equ may not have are passed over silently; evaluate_equ reports them at the
    // statement in the final pass.
    if (result.ok() && result.value.base != Value::Base::External &&
        result.value.function == AddressFunction::None) {
      set_symbol(pass, statement.name, result.value);
    }
  }
}

void Assembler::set_symbol(Pass& pass, SymbolId symbol, const Value& value) {
  SymbolEntry& entry = symbols_[symbol];
  if (!entry.listed && !entry.nameless) return;  // a name that is no symbol
  // A first value counts as a change too, so whatever read the symbol before it was known is
  // computed again in another pass.
  if (!entry.known || !same_value(entry.value, value)) pass.changed = true;
  entry.known = true;
  entry.value = value;
}

void Assembler::place_statement(Pass& pass, Statement& statement) {
  // The switch comes before the labels, so a label on a section line belongs to the new section.
  // Each section keeps its own location, and coming back to one continues where it was left.
  if (statement.kind == StatementKind::Section) pass.section = statement.section();
  const size_t section = index_of(pass.section);
  const Value here = section_place(pass.section, pass.location[section]);
  for (SymbolId label : labels(statement)) set_symbol(pass, label, here);
  // These three are overwritten in each pass; the values of the final one serve the relocations,
  // the images and the line records. The address is capped to fit its 32-bit field, while the
  // location itself runs on in 64 bits.
  statement.in_data = pass.section == SectionKind::Data;
  statement.emitted = static_cast<uint32_t>(emitted_.size());
  statement.address = static_cast<uint32_t>(std::min<uint64_t>(pass.location[section], kSectionLimit));
  // After the labels and before the size, while the location is that of the line, as an equ of `$`
  // needs.
  if (statement.kind == StatementKind::Equ) evaluate_equ(pass, statement);
  if (statement.kind == StatementKind::Org) {
    // org sets the location itself, so the size and extent steps below do not apply to it.
    apply_org(pass, statement);
    return;
  }
  const uint64_t size = statement_size(pass, statement);
  if (size != statement.size) pass.changed = true;
  statement.size = static_cast<uint32_t>(std::min<uint64_t>(size, kSectionLimit));
  // Must come before the location moves: `$` in an operand reads the location and has to find the
  // start of this statement.
  if (pass.final) emit(pass, statement);
  pass.location[section] += size;
  if (pass.final && pass.location[section] > kSectionLimit && !statement.failed) {
    report(statement, "The section grows beyond 16M bytes");
  }
  // The highest point reached, not the last one, since org can go back. After 10h bytes at 100h
  // and then 4 bytes at 20h, the location is 24h but the extent stays 110h, and the object takes
  // its section size from the extent.
  pass.extent[section] = std::max(pass.extent[section], pass.location[section]);
}

Evaluation Assembler::evaluate_in(Pass& pass, NodeIndex expr) {
  Values symbol_values(symbols_, pass);
  return evaluate(expressions_, expr, symbol_values);
}

// A string item is stored as a start column in `symbol` and a length in `number`; its bytes are
// read from the source line when needed.
std::string_view Assembler::bytes_of(const Statement& statement, const Expr& item) const {
  return source_.line_text(statement.line).substr(item.symbol, static_cast<size_t>(item.number));
}

uint64_t Assembler::statement_size(Pass& pass, Statement& statement) {
  switch (statement.kind) {
    case StatementKind::Instruction: return static_cast<uint64_t>(row_at(statement.row).length);
    case StatementKind::Branch:
      decide_branch_form(pass, statement);
      // The size follows the form chosen just before; emit picks its row by the same test, so size
      // and bytes agree.
      return static_cast<uint64_t>(row_at(statement.long_form ? statement.long_row : statement.row).length);
    case StatementKind::Bytes: {
      uint64_t size = 0;
      for (NodeIndex item : values(statement)) {
        const Expr& node = expressions_[item];
        // A string takes its length and any other item one byte: a 3-character string and a 0 make
        // 4.
        size += node.kind == Expr::Kind::Bytes ? static_cast<uint64_t>(node.number) : 1;
      }
      return size;
    }
    case StatementKind::Words: return 2 * uint64_t{statement.value_count};
    case StatementKind::Reserve: return reservation_size(pass, statement);
    // For a text statement `name` is no symbol but the column where the text begins: a line of 20
    // characters with its text at column 6 gives 14 bytes.
    case StatementKind::Text: return source_.lines[statement.line].length - statement.name;
    default: return 0;
  }
}

// Grows a short branch whose target in this section lies beyond a signed
// byte, and takes the long form at once for any other target.
void Assembler::decide_branch_form(Pass& pass, Statement& statement) {
  // The choice is one way: nothing in the passes sets long_form back, so a branch cannot swing
  // between its forms and keep the layout from settling. A branch without a long row stays short,
  // and relative_field reports it if it cannot reach.
  if (statement.long_form || statement.long_row == kNoRow || statement.failed) return;
  // The target is the last operand. While it has no value yet the branch stays short, and a later
  // pass decides.
  Evaluation target = evaluate_in(pass, values(statement).back());
  if (!target.ok() || target.value.function != AddressFunction::None) return;
  const Value& value = target.value;
  if (value.base == Value::Base::Section && value.section == pass.section) {
    // Measured from the last byte, as compute_field does in the final pass; the two must match. A
    // 2-byte branch at 100h ends at 101h: a target at 180h is 127 away and stays short, one at
    // 181h is 128 away and goes long.
    const int64_t last_byte =
        static_cast<int64_t>(pass.location[index_of(pass.section)]) + row_at(statement.row).length - 1;
    const int64_t distance = value.offset - last_byte;
    if (distance >= -128 && distance <= 127) return;
  }
  statement.long_form = true;
  pass.changed = true;
}

// Quiet outside the final pass, where a missing value is normal. On each refusal the symbol keeps
// the state it had, so what uses it gets no new value from here.
void Assembler::evaluate_equ(Pass& pass, Statement& statement) {
  if (statement.failed) return;
  Evaluation result = evaluate_in(pass, values(statement)[0]);
  if (!result.ok()) {
    if (pass.final) report(statement, result.error);
    return;
  }
  const Value& value = result.value;
  if (value.base == Value::Base::External) {
    if (pass.final) {
      report(statement,
             "equ cannot give a second name to the imported symbol " + symbols_[value.symbol].name);
    }
    return;
  }
  if (value.function != AddressFunction::None) {
    if (pass.final) report(statement, "equ cannot name pod, lod, boc or loc of a relocatable value");
    return;
  }
  set_symbol(pass, statement.name, value);
}

// Anything refused takes no room, and layout goes on after it. The unit scales the count in 64
// bits: 10 items of 2 bytes give 20.
uint64_t Assembler::reservation_size(Pass& pass, Statement& statement) {
  if (statement.failed) return 0;
  Evaluation count = evaluate_in(pass, values(statement)[0]);
  if (!count.ok()) {
    if (pass.final) report(statement, count.error);
    return 0;
  }
  if (!count.value.absolute() || count.value.offset < 0 || count.value.offset >= kSectionLimit) {
    if (pass.final) report(statement, "The room to reserve must be a constant from 0 to 0FFFFFFh");
    return 0;
  }
  return static_cast<uint64_t>(count.value.offset) * statement.unit;
}

// A constant is taken as an offset in the current section, so `org 200h` and a label lying at 200h
// of this section do the same. On any error the location stays where it was.
void Assembler::apply_org(Pass& pass, Statement& statement) {
  statement.size = 0;
  if (statement.failed) return;
  Evaluation target = evaluate_in(pass, values(statement)[0]);
  const size_t section = index_of(pass.section);
  if (!target.ok()) {
    if (pass.final) report(statement, target.error);
    return;
  }
  const Value& value = target.value;
  const bool usable =
      value.function == AddressFunction::None &&
      (value.absolute() || (value.base == Value::Base::Section && value.section == pass.section));
  if (!usable || value.offset < 0 || value.offset >= kSectionLimit) {
    if (pass.final) report(statement, "org needs an offset from 0 to 0FFFFFFh in the current section");
    return;
  }
  pass.location[section] = static_cast<uint64_t>(value.offset);
  statement.listed = pass.final;
  // Moving forward enlarges the section at once, even when no byte follows the org.
  pass.extent[section] = std::max(pass.extent[section], pass.location[section]);
}

// ------------------------------------------------------------------ writing

void Assembler::report(Statement& statement, const std::string& message) {
  // The first error of a statement is the one shown. The failed mark also keeps the statement's
  // bytes from the image and the line records, and stops its remaining operands from being
  // computed.
  if (statement.failed) return;
  statement.failed = true;
  diagnostics_.error(where(statement), message);
}

void Assembler::emit(Pass& pass, Statement& statement) {
  statement.listed = true;
  switch (statement.kind) {
    case StatementKind::Instruction: emit_instruction(pass, statement, row_at(statement.row)); break;
    case StatementKind::Branch:
      emit_instruction(pass, statement, row_at(statement.long_form ? statement.long_row : statement.row));
      break;
    case StatementKind::Bytes:
    case StatementKind::Words: emit_data(pass, statement); break;
    case StatementKind::Text: {
      statement.placed = true;
      const std::string_view text = source_.line_text(statement.line).substr(statement.name);
      emitted_.insert(emitted_.end(), text.begin(), text.end());
      break;
    }
    case StatementKind::Reserve: statement.placed = true; break;
    case StatementKind::Equ: {
      SymbolEntry& entry = symbols_[statement.name];
      // An equ whose name cannot be a symbol still shows a value, and the
      // cross reference a row without a name.
      if (!entry.listed) entry.nameless = true;
      // One value is stored for each equ statement in source order, also for one in error, so the
      // list stays in step with the statements; equ_known tells which values hold.
      equ_values_.push_back(entry.value);
      statement.equ_known = !statement.failed;
      break;
    }
    default: statement.placed = statement.label_count > 0; break;
  }
  // What the statement appended runs from its recorded start to the end of emitted_. Bytes of a
  // failed statement stay in that buffer but do not reach the image.
  if (!statement.failed) {
    const uint32_t length = static_cast<uint32_t>(emitted_.size() - statement.emitted);
    images_[index_of(statement.placed_in())].put(statement.address, emitted_.data() + statement.emitted,
                                                 length, where(statement));
  }
}

// Which line emitted which bytes, made once the object is asked for (after
// the report, so the records and the listing's data are not held together):
// the bytes each statement emitted without an error, joined to the record
// before when they follow it from the same line (the lines of one macro call).
void Assembler::build_line_records() {
  std::vector<object::LineRecord>& records = object_.lines;
  size_t count = 0;
  // An upper bound, as joined statements share a record.
  for (const Statement& statement : statements_) count += statement.listed && !statement.failed ? 1 : 0;
  records.reserve(count);
  for (size_t i = 0; i < statements_.size(); ++i) {
    const Statement& statement = statements_[i];
    if (!statement.listed || statement.failed) continue;
    // The bytes of a statement end where the next one's begin. This holds because place_statement
    // records a start for every statement, including those that emit nothing or fail.
    const size_t end = i + 1 < statements_.size() ? statements_[i + 1].emitted : emitted_.size();
    add_line_record(records, statement, static_cast<uint32_t>(end - statement.emitted));
  }
}

void Assembler::add_line_record(std::vector<object::LineRecord>& records, const Statement& statement,
                                uint32_t length) {
  const Location at = where(statement);
  // Labels, equs and reserved room emit no bytes and so get no record.
  if (length == 0 || at.line < 1) return;
  if (!records.empty()) {
    // A record at 100h with 3 bytes takes in a statement at 103h from the same line and grows;
    // after an org or a section switch the address or section differs and a new record begins.
    object::LineRecord& last = records.back();
    if (last.section == statement.placed_in() && last.file == at.file && last.line == at.line &&
        last.offset + last.length == statement.address) {
      last.length += length;
      return;
    }
  }
  records.push_back({statement.placed_in(), statement.address, length, at.file, at.line});
}

void Assembler::emit_instruction(Pass& pass, Statement& statement, const isa::Instruction& row) {
  statement.placed = true;
  const size_t start = emitted_.size();
  // The full length is appended as zeros before any operand is computed, so a failing operand
  // still leaves as many bytes as the layout counted.
  emitted_.resize(start + static_cast<size_t>(row.length), 0);
  std::array<Field, 4> fields{};
  for (size_t i = 0; i < row.operands.size(); ++i) {
    // Operands without bits have nothing to encode. The array has four slots, so a row may not
    // have more operands than that.
    if (row.operands[i].bits > 0 && !compute_field(pass, statement, row, i, fields[i])) return;
  }
  for (size_t i = 0; i < row.encoding.size(); ++i) {
    const isa::EncodingByte& byte = row.encoding[i];
    if (byte.fixed) {
      emitted_[start + i] = byte.value;
      continue;
    }
    const Field& field = fields[byte.operand];
    // The row decides the order of the parts: for a field of 1234h, part 0 is 34h and part 1 is
    // 12h.
    emitted_[start + i] = static_cast<uint8_t>(field.bits >> (8 * byte.part));
    // Just the low part adds a relocation, so a two-byte field gets one and not two, at the offset
    // of its low byte.
    if (field.relocated && byte.part == 0) {
      add_relocation(statement, statement.address + static_cast<uint32_t>(i), field);
      statement.relocated = true;
    }
  }
}

bool Assembler::compute_field(Pass& pass, Statement& statement, const isa::Instruction& row, size_t index,
                              Field& field) {
  if (statement.failed) return false;
  const isa::Operand& pattern = row.operands[index];
  // Operands of the row and values of the statement share one index, so an operand without an
  // expression must still hold a slot.
  Evaluation result = evaluate_in(pass, values(statement)[index]);
  if (!result.ok()) {
    report(statement, result.error);
    return false;
  }
  const Value& value = result.value;
  switch (pattern.kind) {
    case isa::OperandKind::Immediate:
      if (pattern.bits == 8) return byte_field(statement, value, field, "8 bits");
      // Takes both signed and unsigned readings of 16 bits: -1 and 0FFFFh give the same field.
      return word_field(statement, value, field, -32768, 0xFFFF);
    case isa::OperandKind::BrOffset: return byte_field(statement, value, field, "8 bits");
    case isa::OperandKind::Absolute: return address_field(statement, value, field);
    case isa::OperandKind::Vector:
      if (!value.absolute() || value.offset < 0 || value.offset > 0xFF) {
        report(statement, "A vector must be a constant from 0 to 0FFh");
        return false;
      }
      field.bits = static_cast<uint32_t>(value.offset);
      return true;
    case isa::OperandKind::IndexDisp:
      if (!value.absolute()) {
        report(statement, "A displacement must be a constant");
        return false;
      }
      if (value.offset < -128 || value.offset > 127) {
        report(statement, "Displacement out of range: " + std::to_string(value.offset) + " (-128 to 127)");
        return false;
      }
      // Kept as a two's complement byte: -2 becomes 0FEh.
      field.bits = static_cast<uint32_t>(value.offset) & 0xFF;
      return true;
    case isa::OperandKind::Relative:
      return relative_field(statement, value, static_cast<uint32_t>(pattern.bits),
                            statement.address + static_cast<uint32_t>(row.length) - 1, field);
    default: return true;
  }
}

// One byte: a constant from -128 to 255, or the low byte, page or bank of a
// relocatable value.
bool Assembler::byte_field(Statement& statement, const Value& value, Field& field, const char* what) {
  // The range joins signed and unsigned bytes, so -1 and 255 both write 0FFh, while 256 is refused
  // rather than cut.
  if (value.absolute()) {
    if (value.offset < -128 || value.offset > 255) {
      report(statement, "Operand out of range: " + std::to_string(value.offset) + " does not fit in " + what);
      return false;
    }
    field.bits = static_cast<uint32_t>(value.offset) & 0xFF;
    return true;
  }
  switch (value.function) {
    case AddressFunction::None:
    // A bare symbol means its low byte, the same as `lod` of it.
    case AddressFunction::Lod: field.kind = RelocKind::Low8; break;
    case AddressFunction::Pod: field.kind = RelocKind::Page8; break;
    case AddressFunction::Boc: field.kind = RelocKind::Bank8; break;
    case AddressFunction::Loc:
      report(statement, "loc gives a 16-bit address; it does not fit in 8 bits");
      return false;
  }
  field.relocated = true;
  field.target = value;
  return true;
}

// Two bytes: a constant in [low, high] (its low 16 bits are written), or the
// low 16 bits or logical address of a relocatable value; its page or bank
// go into the low byte with a zero high byte.
bool Assembler::word_field(Statement& statement, const Value& value, Field& field, int64_t low,
                           int64_t high) {
  if (value.absolute()) {
    if (value.offset < low || value.offset > high) {
      report(statement, "Operand out of range: " + std::to_string(value.offset) + " does not fit in 16 bits");
      return false;
    }
    field.bits = static_cast<uint32_t>(value.offset) & 0xFFFF;
    return true;
  }
  switch (value.function) {
    case AddressFunction::None:
    case AddressFunction::Lod: field.kind = RelocKind::Low16; break;
    case AddressFunction::Loc: field.kind = RelocKind::Logical16; break;
    case AddressFunction::Pod: field.kind = RelocKind::Page8; break;
    case AddressFunction::Boc: field.kind = RelocKind::Bank8; break;
  }
  field.relocated = true;
  field.target = value;
  return true;
}

// [hhll]: an offset in the page EP selects.  A constant above 0FFFFh is a
// 24-bit address whose page the field cannot hold, so it is refused; `lod x`
// takes its offset in the page where the program sets the page itself (with
// `pod x`), and a symbol stands for its offset as in every 16-bit field.
bool Assembler::address_field(Statement& statement, const Value& value, Field& field) {
  // Tested here so the message can speak of pages and suggest lod. Relocatable values pass on
  // unchecked, since their address is not final yet.
  if (value.absolute() && (value.offset < 0 || value.offset > 0xFFFF)) {
    report(statement,
           "Address out of range: " + std::to_string(value.offset) +
               " is no offset in a page (0 to 0FFFFh; lod x gives the offset of a 24-bit address)");
    return false;
  }
  return word_field(statement, value, field, 0, 0xFFFF);
}

// The distance from the instruction's last byte to the target: computed
// here within one section, left to the linker otherwise.
bool Assembler::relative_field(Statement& statement, const Value& value, uint32_t field_bits,
                               uint32_t last_byte, Field& field) {
  if (value.function != AddressFunction::None) {
    report(statement, "A branch target cannot be pod, lod, boc or loc of an address");
    return false;
  }
  if (value.base == Value::Base::Section && value.section == statement.placed_in()) {
    // From a last byte at 101h to a target at 0F0h is -17, written as 0EFh. Eight bits reach from
    // -128 to 127.
    const int64_t distance = value.offset - static_cast<int64_t>(last_byte);
    const int64_t limit = field_bits == 8 ? 128 : 32768;
    if (distance < -limit || distance >= limit) {
      report(statement, "Relative branch out of range: the target is " + std::to_string(distance) +
                            " bytes away (" + std::to_string(-limit) + " to " + std::to_string(limit - 1) +
                            ")");
      return false;
    }
    field.bits = static_cast<uint32_t>(distance) & (field_bits == 8 ? 0xFFu : 0xFFFFu);
    return true;
  }
  field.relocated = true;
  field.kind = field_bits == 8 ? RelocKind::Rel8 : RelocKind::Rel16;
  field.target = value;
  // Gives the linker the same point to measure from as the computation above. Constant targets
  // come this way too, since the section's final address is not known here.
  field.pc_base = last_byte;
  return true;
}

void Assembler::add_relocation(Statement& statement, uint32_t offset, const Field& field) {
  // Values are computed in 64 bits but the addend has 32, so a larger one is refused instead of
  // being cut.
  if (field.target.offset < std::numeric_limits<int32_t>::min() ||
      field.target.offset > std::numeric_limits<int32_t>::max()) {
    report(statement, "The constant added to a relocatable value is too large");
    return;
  }
  Relocation relocation;
  relocation.section = statement.placed_in();
  relocation.offset = offset;
  relocation.kind = field.kind;
  relocation.addend = static_cast<int32_t>(field.target.offset);
  relocation.pc_base = field.pc_base;
  relocation.source_line = where(statement).line;
  // The base is an imported name or a section of this file. For a constant target neither is set,
  // and the addend is the whole address.
  if (field.target.base == Value::Base::External) relocation.symbol = symbols_[field.target.symbol].name;
  if (field.target.base == Value::Base::Section) relocation.section_base = field.target.section;
  relocations_.push_back(std::move(relocation));
}

void Assembler::emit_data(Pass& pass, Statement& statement) {
  statement.placed = true;
  const bool words = statement.kind == StatementKind::Words;
  for (NodeIndex item : values(statement)) {
    const Expr& node = expressions_[item];
    if (node.kind == Expr::Kind::Bytes) {
      const std::string_view bytes = bytes_of(statement, node);
      emitted_.insert(emitted_.end(), bytes.begin(), bytes.end());
      continue;
    }
    // The item's own offset, counted from what this statement has appended so far: the third word
    // of a line at 100h lies at 104h. The relocation needs it, whereas `$` remains 100h.
    const uint32_t offset = statement.address + static_cast<uint32_t>(emitted_.size() - statement.emitted);
    Field field;
    Evaluation result = evaluate_in(pass, item);
    if (!result.ok()) {
      report(statement, result.error);
      return;
    }
    const bool ok = words ? word_field(statement, result.value, field, -32768, 0xFFFF)
                          : byte_field(statement, result.value, field, "a byte");
    if (!ok) return;
    // Low byte first, so the relocation's offset points at the low byte of a word.
    emitted_.push_back(static_cast<uint8_t>(field.bits));
    if (words) emitted_.push_back(static_cast<uint8_t>(field.bits >> 8));
    if (field.relocated) {
      add_relocation(statement, offset, field);
      statement.relocated = true;
    }
  }
}

// ------------------------------------------------------------------- object

void Assembler::build_object(const Pass& pass) {
  // Starts from an empty object, so the line records have to be built after this and not before.
  object_ = ObjectFile{};
  object_.source_name = source_.lines.empty()
                            ? source_.files.front()
                            : source_.files[static_cast<size_t>(source_.lines.front().where.file)];
  // Sections are as long as the highest point reached, so room reserved or skipped at the end
  // counts though nothing was emitted there.
  const auto size_of = [&](SectionKind kind) {
    return static_cast<uint32_t>(std::min<uint64_t>(pass.extent[index_of(kind)], kSectionLimit));
  };
  object_.code = images_[0].finish(SectionKind::Code, size_of(SectionKind::Code), diagnostics_);
  object_.data = images_[1].finish(SectionKind::Data, size_of(SectionKind::Data), diagnostics_);
  build_symbols();
  object_.relocations = std::move(relocations_);
  object_.files = source_.files;
}

// Every name this file defines or imports; local labels stay out.
void Assembler::build_symbols() {
  object_.symbols.reserve(symbol_order_.size());
  for (SymbolId id : symbol_order_) {
    const SymbolEntry& entry = symbols_[id];
    if (entry.local || (!entry.defined && !entry.external)) continue;
    Symbol symbol;
    symbol.name = entry.name;
    // For a name defined here, external means exported; for one that is not, it is the mark of an
    // import, which gets no value below.
    symbol.global = entry.external;
    if (entry.kind == SymbolEntry::Kind::Import) {
      symbol.place = SymbolPlace::Undefined;
    } else if (!entry.known) {
      continue;  // an equ in error
    } else if (entry.value.base == Value::Base::Section) {
      symbol.place = entry.value.section == SectionKind::Code ? SymbolPlace::Code : SymbolPlace::Data;
      symbol.value = static_cast<uint32_t>(entry.value.offset);
    } else {
      symbol.place = SymbolPlace::Absolute;
      // A negative constant is stored modulo 2^32: -1 becomes 0FFFFFFFFh.
      symbol.value = static_cast<uint32_t>(entry.value.offset);
    }
    object_.symbols.push_back(std::move(symbol));
  }
}

CrossReferenceTable Assembler::cross_reference() const {
  CrossReferenceTable table;
  // Maps a symbol id to its row, with UINT32_MAX for symbols that get none, such as local labels
  // and names merely mentioned.
  std::vector<uint32_t> row_of(symbols_.size(), UINT32_MAX);
  // Room for a row of every symbol: what local labels leave unused is
  // never touched.
  table.rows.reserve(symbols_.size());
  uint32_t id = 0;
  // Rows follow the order in which names were first met, not the order of definition that
  // build_symbols uses. The id is counted along with the iterator and must step with it.
  for (auto entry_at = symbols_.begin(); entry_at != symbols_.end(); ++entry_at, ++id) {
    const SymbolEntry& entry = *entry_at;
    if (entry.local || (!entry.listed && !entry.nameless)) continue;
    CrossReference row;
    row.name = entry.nameless ? std::string_view() : std::string_view(entry.name);
    row.global = entry.external;
    row.defined = entry.defined;
    row.where = entry.where;
    row.value = entry.value.offset;
    if (entry.kind == SymbolEntry::Kind::Import) {
      row.place = CrossReference::Place::Imported;
    } else if (entry.value.base == Value::Base::Section) {
      row.place = entry.value.section == SectionKind::Code ? CrossReference::Place::Code
                                                           : CrossReference::Place::Data;
    } else {
      row.place = CrossReference::Place::Absolute;
    }
    row_of[id] = static_cast<uint32_t>(table.rows.size());
    table.rows.push_back(row);
  }
  // The places by row, each row's in source order: counted, then laid out.
  for (const auto& [symbol, place] : references_) {
    if (row_of[symbol] != UINT32_MAX) ++table.rows[row_of[symbol]].uses;
  }
  uint32_t next = 0;
  for (CrossReference& row : table.rows) {
    // Each row gets its own stretch of the places: with 2 uses of the first and 3 of the second,
    // they start at 0 and 2 and the total is 5. The use count is set back to zero because the loop
    // below counts it up again as the fill position.
    row.first_use = next;
    next += row.uses;
    row.uses = 0;
  }
  table.places.resize(next);
  for (const auto& [symbol, place] : references_) {
    if (row_of[symbol] == UINT32_MAX) continue;
    CrossReference& row = table.rows[row_of[symbol]];
    table.places[row.first_use + row.uses++] = place;
  }
  return table;
}

}  // namespace kit::asm88
