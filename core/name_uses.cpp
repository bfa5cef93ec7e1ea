/*
 * Records first uses of variables, READ targets and labels under the numbers their name tables
 * give, so each parallel list grows only when a name is new. A label moves from waiting to
 * defined; its value field is first a place in the list of pending uses, then a line number.
 */
#include "core/name_uses.h"

#include <algorithm>

namespace zem {

const KindClash* NameUses::note_new_variable_use(uint32_t id, bool added, std::string_view token,
                                                 OperandKind kind, long line) {
  if (added) {
    variables_.push_back({NameUse{std::string(token), line, kind}});
    return nullptr;
  }
  VariableUse& known = variables_[id];
  // Setting this makes later uses of the name return null in note_variable, so a clash is returned
  // once; the result points at clash_, which the next clash overwrites.
  known.clash_reported = true;
  clash_ = KindClash{known.first, NameUse{std::string(token), line, kind}};
  return &clash_;
}

void NameUses::note_read_target(std::string_view label, OperandKind kind) {
  bool added = false;
  read_targets_.intern(label, added);
  if (added) read_target_kinds_.push_back(kind);
}

void NameUses::wait_for_label(uint32_t id, std::string_view text, long line) {
  LabelFacts& facts = labels_facts_[id];
  facts.state = LabelState::Waiting;
  facts.value = static_cast<uint32_t>(pending_uses_.size());
  pending_uses_.push_back({id, NameUse{std::string(text), line, ByteVariable}});
}

void NameUses::note_label_definition(std::string_view label, std::string_view text, long line) {
  uint32_t id = 0;
  LabelFacts& facts = label_facts(label, id);
  if (is_defined(facts)) return;
  // This must run before value is overwritten, since value still holds the pending use's place.
  if (facts.state == LabelState::Waiting) resolve_pending(facts.value);
  if (line >= 0 && line <= static_cast<long>(UINT32_MAX)) {
    facts.state = LabelState::Defined;
    facts.value = static_cast<uint32_t>(line);
  } else {
    facts.state = LabelState::DefinedFar;
    far_lines_.emplace(id, line);
  }
  // For label "_AB" and text "AB" skip is 1 and no copy is kept; a text longer than its label
  // gives 0, fails the compare and is stored.
  const size_t skip = label.size() - std::min(label.size(), text.size());
  if (skip <= UINT8_MAX && label.substr(skip) == text) {
    facts.text_skip = static_cast<uint8_t>(skip);
  } else {
    facts.text_elsewhere = true;
    other_texts_.emplace(id, std::string(text));
  }
}

// The use waiting for a label needs no warning now; the list is packed
// when most of it is such uses.
void NameUses::resolve_pending(uint32_t use) {
  PendingUse& pending = pending_uses_[use];
  pending.label = NameTable::kNone;
  pending.use.text = std::string();
  // With 64 entries, the 32nd resolved one triggers packing.
  if (++resolved_uses_ * 2 < pending_uses_.size() || pending_uses_.size() < 64) return;
  std::vector<PendingUse> kept;
  kept.reserve(pending_uses_.size() - resolved_uses_);
  for (PendingUse& waiting : pending_uses_) {
    if (waiting.label == NameTable::kNone) continue;
    // A waiting label must follow its use to the new place, or its definition would resolve
    // another entry.
    labels_facts_[waiting.label].value = static_cast<uint32_t>(kept.size());
    kept.push_back(std::move(waiting));
  }
  pending_uses_.swap(kept);
  resolved_uses_ = 0;
}

bool NameUses::defines_label(std::string_view label) const {
  const uint32_t id = labels_.find(label);
  // A label merely used has a number too, so its state decides.
  return id != NameTable::kNone && is_defined(labels_facts_[id]);
}

LabelDefinition NameUses::definition_of(uint32_t id) const {
  const LabelFacts& facts = labels_facts_[id];
  const std::string_view label = labels_.name(id);
  const std::string_view text =
      facts.text_elsewhere ? std::string_view(other_texts_.at(id)) : label.substr(facts.text_skip);
  const long line = facts.state == LabelState::Defined ? static_cast<long>(facts.value) : far_lines_.at(id);
  return {label, text, line};
}

}  // namespace zem
