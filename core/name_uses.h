// Where the program uses its names, for what the tools cannot say in the
// user's terms: variables read that nothing assigns, labels jumped to that no
// line defines, labels named like variables, one name used as two kinds.
//
// A program may have a label every few lines, so labels are kept compactly:
// each name once in a NameTable, its definition's line by number, and a use
// only while no line has defined its label yet.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/kinds.h"
#include "core/name_table.h"

namespace zem {

// A name's first use: the text as written and its line.
struct NameUse {
  std::string text;
  long line = 0;
  OperandKind kind = ByteVariable;
};

// A name of one kind met where the same name had another before.
struct KindClash {
  NameUse first;
  NameUse later;
};

// A label's first definition: the label, the text it was written as, its line.
struct LabelDefinition {
  std::string_view label;
  std::string_view text;
  long line = 0;
};

class NameUses {
 public:
  // A variable met in an operand (read or written), by its label after the
  // label's leading underscore: a part of the token as written, so that the
  // label itself need not be made for every use. A second kind for the same
  // label is returned once, to be warned about.
  const KindClash* note_variable(std::string_view label_after_underscore, std::string_view token,
                                 OperandKind kind, long line) {
    uint32_t id = 0;
    return note_variable(label_after_underscore, token, kind, line, id);
  }
  // The same, giving the variable's number here in `id`.
  const KindClash* note_variable(std::string_view label_after_underscore, std::string_view token,
                                 OperandKind kind, long line, uint32_t& id) {
    bool added = false;
    id = variable_names_.intern(label_after_underscore, added);
    // Almost every use is of a name met before as the same kind.
    if (!added && (variables_[id].first.kind == kind || variables_[id].clash_reported)) return nullptr;
    return note_new_variable_use(id, added, token, kind, line);
  }
  // Whether a use of that kind would note nothing: the name was met lately
  // as this kind, or its clash was already returned.  Then `id` is its
  // number.  Without a call, so that the common use costs a few compares.
  bool knows_variable_use(std::string_view label_after_underscore, OperandKind kind, uint32_t& id) const {
    const uint32_t* known = variable_names_.find_recent(label_after_underscore);
    if (known == nullptr) return false;
    const VariableUse& use = variables_[*known];
    if (use.first.kind != kind && !use.clash_reported) return false;
    id = *known;
    return true;
  }
  // A number the caller keeps with the variable of that number, such as its
  // entry in the variable table, so that a name met again is looked up
  // once; -1 until it is set.
  int variable_entry(uint32_t id) const { return variables_[id].entry; }
  void set_variable_entry(uint32_t id, int entry) { variables_[id].entry = entry; }
  // A variable that READ assigns; only a label's first READ is kept, the
  // one that enters it, so the list grows with the names, not the lines.
  void note_read_target(std::string_view label, OperandKind kind);
  void note_label_use(std::string_view label, std::string_view text, long line) {
    uint32_t id = 0;
    // Only a use no line has defined yet can end in a warning; a label met
    // before is defined or already waiting.
    if (label_facts(label, id).state == LabelState::Unknown) wait_for_label(id, text, line);
  }
  void note_label_definition(std::string_view label, std::string_view text, long line);

  bool defines_label(std::string_view label) const;
  // Every variable label in the order first met, with its first use:
  // visit(label, use).
  template <typename Visit>
  void for_each_variable(Visit visit) const {
    std::string label;
    for (uint32_t id = 0; id < variables_.size(); ++id) {
      label.assign("_").append(variable_names_.name(id));
      visit(std::string_view(label), variables_[id].first);
    }
  }
  // visit(label, kind) for each label READ assigns, in the order first met.
  template <typename Visit>
  void for_each_read_target(Visit visit) const {
    for (uint32_t id = 0; id < read_target_kinds_.size(); ++id) {
      visit(read_targets_.name(id), read_target_kinds_[id]);
    }
  }
  // visit(definition) for each label defined, in the order first met.
  template <typename Visit>
  void for_each_label_definition(Visit visit) const {
    for (uint32_t id = 0; id < labels_.size(); ++id) {
      if (is_defined(labels_facts_[id])) visit(definition_of(id));
    }
  }
  // visit(label, use) for the first use of each label no line defines, in
  // the order first used.
  template <typename Visit>
  void for_each_undefined_label_use(Visit visit) const {
    for (const PendingUse& pending : pending_uses_) {
      if (pending.label != NameTable::kNone) visit(labels_.name(pending.label), pending.use);
    }
  }

 private:
  struct VariableUse {
    NameUse first;
    bool clash_reported = false;
    int entry = -1;
  };
  // What is known of a label in eight bytes: a program may have one every
  // few lines.
  enum class LabelState : uint8_t {
    Unknown,     // neither defined nor waiting
    Waiting,     // used, not yet defined: value is the use's place in pending_uses_
    Defined,     // value is the line of its first definition
    DefinedFar,  // defined on a line beyond 32 bits, kept in far_lines_
  };
  struct LabelFacts {
    uint32_t value = 0;
    LabelState state = LabelState::Unknown;
    bool text_elsewhere = false;  // the text is in other_texts_, not the end of the label
    uint8_t text_skip = 0;        // the text is the label without this many first bytes
  };
  struct PendingUse {
    uint32_t label;  // kNone once a line defines it
    NameUse use;
  };
  static bool is_defined(const LabelFacts& facts) {
    return facts.state == LabelState::Defined || facts.state == LabelState::DefinedFar;
  }
  // The first use of a label, or the first of another kind.
  const KindClash* note_new_variable_use(uint32_t id, bool added, std::string_view token, OperandKind kind,
                                         long line);
  LabelFacts& label_facts(std::string_view label, uint32_t& id) {
    bool added = false;
    id = labels_.intern(label, added);
    if (added) labels_facts_.emplace_back();
    return labels_facts_[id];
  }
  void wait_for_label(uint32_t id, std::string_view text, long line);
  LabelDefinition definition_of(uint32_t id) const;
  void resolve_pending(uint32_t use);

  NameTable variable_names_;            // each label without its leading underscore
  std::vector<VariableUse> variables_;  // by number in variable_names_
  NameTable read_targets_;
  std::vector<OperandKind> read_target_kinds_;
  NameTable labels_;
  std::deque<LabelFacts> labels_facts_;  // by number in labels_; grows without copies
  std::unordered_map<uint32_t, std::string> other_texts_;
  std::unordered_map<uint32_t, long> far_lines_;
  std::vector<PendingUse> pending_uses_;
  size_t resolved_uses_ = 0;  // entries of pending_uses_ whose label is now defined
  KindClash clash_;
};

}  // namespace zem
