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
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kit/asm88/diagnostics.h"
#include "kit/asm88/section_image.h"
#include "kit/asm88/source_text.h"
#include "kit/asm88/statement.h"
#include "kit/object/object_file.h"

namespace kit::asm88 {

// What the listing shows for one statement.
struct ListingEntry {
  size_t line = 0;      // index of the source line
  bool placed = false;  // it has an address: it emits or reserves something
  object::SectionKind section = object::SectionKind::Code;
  uint32_t address = 0;
  std::vector<uint8_t> bytes;  // relocated fields hold zero until linked
  uint32_t reserved = 0;       // db [n] / dw [n]
  bool relocated = false;
  bool equ_known = false;  // an equ line: the value it gives
  Value equ_value;
};

struct CrossReference {
  std::string name;
  std::string place;  // "code", "data", "absolute", "imported"
  int64_t value = 0;  // offset in its section or the absolute value
  bool global = false;
  bool defined = false;
  Location where;  // the definition, or the first `external` line
  std::vector<Location> references;
};

class Assembler {
 public:
  Assembler(const SourceText& source, Diagnostics& diagnostics);

  // True when the source assembled without an error.
  bool assemble();

  const object::ObjectFile& object() const { return object_; }
  const std::vector<ListingEntry>& listing() const { return listing_; }
  std::vector<CrossReference> cross_reference() const;

  static constexpr size_t kPassLimit = 100;             // beyond those a pass is known to need
  static constexpr uint32_t kSectionLimit = 0x1000000;  // 24-bit addresses

 private:
  struct SymbolEntry {
    enum class Kind { Label, Equ, Import };
    std::string name;
    Kind kind = Kind::Import;
    bool defined = false;
    bool external = false;  // declared by `external`
    bool local = false;     // N$
    Location where;
    bool known = false;  // it has a value from this pass or an earlier one
    Value value;
    std::vector<Location> references;
  };

  // The state of one layout pass.
  struct Pass {
    bool final = false;
    bool changed = false;
    object::SectionKind section = object::SectionKind::Code;
    std::array<uint64_t, 2> location{};
    std::array<uint64_t, 2> extent{};  // the highest location reached
    Statement* statement = nullptr;
  };

  class Values;
  struct Field;

  // Reading.
  void read_statements();
  void define_labels(Statement& statement);
  void define_symbol(const std::string& key, const std::string& name, SymbolEntry::Kind kind, Location where);
  void declare_externals(const Statement& statement);
  bool reserved_name(const std::string& name, Location where);
  void adopt_numeric_label(Expr& target);
  void resolve_references();
  bool resolve(Expr& symbol, const Statement& statement);
  void order_equs();

  // Layout.
  void settle_addresses();
  void run_pass(Pass& pass);
  void evaluate_equs_first(Pass& pass);
  void place_statement(Pass& pass, Statement& statement);
  void set_symbol(Pass& pass, const std::string& key, const Value& value);
  uint64_t statement_size(Pass& pass, Statement& statement);
  void decide_branch_form(Pass& pass, Statement& statement);
  void evaluate_equ(Pass& pass, Statement& statement);
  uint64_t reservation_size(Pass& pass, Statement& statement);
  void apply_org(Pass& pass, Statement& statement);
  Evaluation evaluate_in(Pass& pass, const Expr& expr);

  // Writing the fields.
  void emit(Pass& pass, Statement& statement);
  void emit_instruction(Pass& pass, Statement& statement, const isa::Instruction& row, ListingEntry& entry);
  void emit_data(Pass& pass, Statement& statement, ListingEntry& entry);
  bool compute_field(Pass& pass, Statement& statement, const isa::Instruction& row, size_t index,
                     Field& field);
  bool byte_field(Statement& statement, const Value& value, Field& field, const char* what);
  bool word_field(Statement& statement, const Value& value, Field& field, int64_t low, int64_t high);
  bool address_field(Statement& statement, const Value& value, Field& field);
  bool relative_field(Statement& statement, const Value& value, uint32_t field_bits, uint32_t last_byte,
                      Field& field);
  void add_relocation(Statement& statement, uint32_t offset, const Field& field);
  void add_line_record(const Statement& statement, uint32_t length);
  void report(Statement& statement, const std::string& message);

  // The object.
  void build_object(const Pass& pass);
  void build_symbols();

  const SourceText& source_;
  Diagnostics& diagnostics_;
  std::vector<Statement> statements_;
  std::vector<size_t> equ_order_;               // equ statements, each after the equ names it uses
  std::map<std::string, SymbolEntry> symbols_;  // by key: the name, or N$@scope for local labels
  std::vector<std::string> symbol_order_;       // keys as first seen
  std::map<std::string, std::vector<std::string>> local_definitions_;  // N$ -> its keys
  std::array<SectionImage, 2> images_;
  std::vector<object::Relocation> relocations_;
  std::vector<object::LineRecord> line_records_;  // which line emitted which bytes
  std::vector<ListingEntry> listing_;
  object::ObjectFile object_;
};

}  // namespace kit::asm88
