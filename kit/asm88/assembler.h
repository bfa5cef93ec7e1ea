// The assembler proper: statements in, a relocatable object out.
//
// It reads every line first (defining labels and equ names and resolving
// local labels), then lays the sections out again and again until no
// address changes.  Each pass first computes the equ values in the order of
// their dependencies, so a chain of forward references settles in one pass
// instead of one pass per link.  The generic jr / car start in their short form and grow
// to the long one, never back, when the target lies too far away in the same
// section; a target in the other section, imported or absolute always takes
// the long form (where the condition has one) with a relocation.  Fields are
// written in a last pass with the settled values.
//
// A statement keeps a few dozen bytes (statement.h); symbols are kept once,
// by number, in one table; the listing is made afterwards from the
// statements, the bytes the last pass emitted and the source text.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "kit/asm88/diagnostics.h"
#include "kit/asm88/section_image.h"
#include "kit/asm88/source_text.h"
#include "kit/asm88/statement.h"
#include "kit/object/object_file.h"

namespace kit::asm88 {

struct CrossReference {
  enum class Place : uint8_t { Code, Data, Absolute, Imported };
  std::string_view name;
  Place place = Place::Imported;
  int64_t value = 0;  // offset in its section or the absolute value
  bool global = false;
  bool defined = false;
  Location where;                    // the definition, or the first `external` line
  uint32_t first_use = 0, uses = 0;  // its references: a span of CrossReferenceTable::places
};

struct CrossReferenceTable {
  std::vector<CrossReference> rows;
  std::vector<Location> places;  // where each row's symbol is used, row after row, in source order
};

// One line of the listing: its statement, the bytes it emitted (relocated
// fields hold zero until linked) and the values the equ lines gave, from
// this line on: an equ line's own is the first (only an equ line reads
// them; after the last equ they are past the end).
struct ListedStatement {
  const Statement& statement;
  std::span<const uint8_t> bytes;
  const Value* equ_values;
};

class Assembler : private SymbolNamer {
 public:
  Assembler(const SourceText& source, Diagnostics& diagnostics);

  // True when the source assembled without an error.
  bool assemble();

  // The object, complete with its line records.
  object::ObjectFile& object() {
    if (!line_records_built_) build_line_records();
    line_records_built_ = true;
    return object_;
  }
  object::ObjectFile take_object() { return std::move(object()); }
  uint32_t code_size() const { return object_.code.size; }
  uint32_t data_size() const { return object_.data.size; }
  // Every statement with a listing line, in order.  The bounds are held in
  // locals: the visitor writes text, which may alias any member.
  template <typename Visit>
  void for_each_listed(const Visit& visit) const {
    const Value* equ = equ_values_.data();
    const uint8_t* const bytes = emitted_.data();
    const auto bytes_end = static_cast<uint32_t>(emitted_.size());
    const Statement* const last = statements_.data() + statements_.size();
    for (const Statement* statement = statements_.data(); statement != last; ++statement) {
      if (!statement->listed) continue;
      const uint32_t end = statement + 1 != last ? statement[1].emitted : bytes_end;
      const bool equ_line = statement->kind == StatementKind::Equ;
      visit(ListedStatement{
          *statement, std::span<const uint8_t>(bytes + statement->emitted, end - statement->emitted), equ});
      equ += equ_line ? 1 : 0;  // a step on every line, without a branch
    }
  }
  CrossReferenceTable cross_reference() const;
  std::string_view symbol_name(SymbolId symbol) const { return symbols_[symbol].name; }

  static constexpr size_t kPassLimit = 100;             // beyond those a pass is known to need
  static constexpr uint32_t kSectionLimit = 0x1000000;  // 24-bit addresses

 private:
  struct SymbolEntry {
    enum class Kind : uint8_t { Label, Equ, Import };
    std::string name;  // as written
    Value value;
    Location where;
    Kind kind = Kind::Import;
    bool listed = false;  // defined or declared: a symbol of the file, not just a name used
    bool defined = false;
    bool external = false;  // declared by `external`
    bool local = false;     // N$
    bool known = false;     // it has a value from this pass or an earlier one
    bool nameless = false;  // made by an equ whose name cannot be a symbol; shown without a name
  };

  // The state of one layout pass.
  struct Pass {
    bool final = false;
    bool changed = false;
    object::SectionKind section = object::SectionKind::Code;
    std::array<uint64_t, 2> location{};
    std::array<uint64_t, 2> extent{};  // the highest location reached
  };

  class Values;
  struct Field;

  // SymbolNamer: names as the parser meets them.
  uint32_t plain(std::string_view name) override;
  uint32_t local(std::string_view name) override;
  SymbolId new_symbol(std::string_view name);

  // Reading.
  void read_statements();
  void keep_statement(ParsedLine& line, size_t index);
  void define_labels(const ParsedLine& line, Statement& statement);
  SymbolId define_symbol(SymbolId symbol, SymbolEntry::Kind kind, Location where);
  void declare_externals(const ParsedLine& line);
  bool reserved_name(const std::string& name, Location where);
  void adopt_numeric_label(Expr& target);
  void resolve_references();
  bool resolve(Expr& symbol, const Statement& statement);
  void order_equs();

  // Layout.
  void settle_addresses();
  void reserve_output();
  void run_pass(Pass& pass);
  void evaluate_equs_first(Pass& pass);
  void place_statement(Pass& pass, Statement& statement);
  void set_symbol(Pass& pass, SymbolId symbol, const Value& value);
  uint64_t statement_size(Pass& pass, Statement& statement);
  void decide_branch_form(Pass& pass, Statement& statement);
  void evaluate_equ(Pass& pass, Statement& statement);
  uint64_t reservation_size(Pass& pass, Statement& statement);
  void apply_org(Pass& pass, Statement& statement);
  Evaluation evaluate_in(Pass& pass, NodeIndex expr);

  // Writing the fields.
  void emit(Pass& pass, Statement& statement);
  void emit_instruction(Pass& pass, Statement& statement, const isa::Instruction& row);
  void emit_data(Pass& pass, Statement& statement);
  bool compute_field(Pass& pass, Statement& statement, const isa::Instruction& row, size_t index,
                     Field& field);
  bool byte_field(Statement& statement, const Value& value, Field& field, const char* what);
  bool word_field(Statement& statement, const Value& value, Field& field, int64_t low, int64_t high);
  bool address_field(Statement& statement, const Value& value, Field& field);
  bool relative_field(Statement& statement, const Value& value, uint32_t field_bits, uint32_t last_byte,
                      Field& field);
  void add_relocation(Statement& statement, uint32_t offset, const Field& field);
  void build_line_records();
  void add_line_record(std::vector<object::LineRecord>& records, const Statement& statement, uint32_t length);
  void report(Statement& statement, const std::string& message);

  // The object.
  void build_object(const Pass& pass);
  void build_symbols();

  Location where(const Statement& statement) const { return source_.lines[statement.line].where; }
  std::span<const uint32_t> labels(const Statement& statement) const {
    return {items_.data() + statement.first, statement.label_count};
  }
  std::span<const NodeIndex> values(const Statement& statement) const {
    return {items_.data() + statement.first + statement.label_count, statement.value_count};
  }
  std::string_view bytes_of(const Statement& statement, const Expr& item) const;

  const SourceText& source_;
  Diagnostics& diagnostics_;
  std::vector<Statement> statements_;
  ExprPool expressions_;
  std::vector<uint32_t> items_;    // each statement's label symbols, then its value nodes
  std::vector<size_t> equ_order_;  // equ statements, each after the equ names it uses

  std::deque<SymbolEntry> symbols_;  // by SymbolId; a deque keeps the names in place for the index
  std::unordered_map<std::string_view, SymbolId> plain_names_;
  std::vector<SymbolId> symbol_order_;  // the file's symbols as first defined or declared
  // Local labels: their names by number, the labels of each name, and the
  // label of a name in one span (name << 32 | scope).
  std::deque<std::string> local_names_;
  std::unordered_map<std::string_view, uint32_t> local_numbers_;
  std::vector<std::vector<SymbolId>> local_definitions_;
  std::unordered_map<uint64_t, SymbolId> local_labels_;
  std::vector<std::pair<SymbolId, Location>> references_;  // in the order of the source

  std::array<SectionImage, 2> images_;
  std::vector<object::Relocation> relocations_;
  std::vector<uint8_t> emitted_;   // the last pass's bytes, statement after statement
  std::vector<Value> equ_values_;  // the value each equ gave in the last pass
  object::ObjectFile object_;
  bool line_records_built_ = false;
};

}  // namespace kit::asm88
