#include "core/name_uses.h"

namespace zem {

const KindClash* NameUses::note_variable(std::string_view label, std::string_view token, OperandKind kind,
                                         long line) {
  std::string key(label);
  auto [it, added] = variable_index_.try_emplace(key, variables_.size());
  if (added) {
    variables_.push_back({key, NameUse{std::string(token), line, kind}});
    return nullptr;
  }
  const NameUse& first = variables_[it->second].second;
  if (first.kind == kind) return nullptr;
  if (!clash_reported_.try_emplace(key, true).second) return nullptr;
  clash_ = KindClash{first, NameUse{std::string(token), line, kind}};
  return &clash_;
}

void NameUses::note_read_target(std::string_view label, OperandKind kind) {
  read_targets_.push_back({std::string(label), kind});
}

void NameUses::note_label_use(std::string_view label, std::string_view text, long line) {
  std::string key(label);
  if (label_use_index_.try_emplace(key, label_uses_.size()).second) {
    label_uses_.push_back({key, NameUse{std::string(text), line, ByteVariable}});
  }
}

void NameUses::note_label_definition(std::string_view label, std::string_view text, long line) {
  std::string key(label);
  if (label_definitions_.try_emplace(key, definition_list_.size()).second) {
    definition_list_.push_back({key, NameUse{std::string(text), line, ByteVariable}});
  }
}

const NameUse* NameUses::label_definition(std::string_view label) const {
  auto it = label_definitions_.find(std::string(label));
  return it == label_definitions_.end() ? nullptr : &definition_list_[it->second].second;
}

}  // namespace zem
