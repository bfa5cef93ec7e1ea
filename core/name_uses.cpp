#include "core/name_uses.h"

namespace zem {

const KindClash* NameUses::note_variable(std::string_view label, std::string_view token, OperandKind kind,
                                         long line) {
  auto it = variable_index_.find(label);
  if (it == variable_index_.end()) {
    variable_index_.emplace(std::string(label), variables_.size());
    variables_.push_back({std::string(label), NameUse{std::string(token), line, kind}});
    clash_reported_.push_back(false);
    return nullptr;
  }
  const NameUse& first = variables_[it->second].second;
  if (first.kind == kind || clash_reported_[it->second]) return nullptr;
  clash_reported_[it->second] = true;
  clash_ = KindClash{first, NameUse{std::string(token), line, kind}};
  return &clash_;
}

void NameUses::note_read_target(std::string_view label, OperandKind kind) {
  if (read_target_index_.find(label) != read_target_index_.end()) return;
  read_target_index_.emplace(std::string(label), read_targets_.size());
  read_targets_.push_back({std::string(label), kind});
}

void NameUses::note_label_use(std::string_view label, std::string_view text, long line) {
  if (label_use_index_.find(label) != label_use_index_.end()) return;
  label_use_index_.emplace(std::string(label), label_uses_.size());
  label_uses_.push_back({std::string(label), NameUse{std::string(text), line, ByteVariable}});
}

void NameUses::note_label_definition(std::string_view label, std::string_view text, long line) {
  if (label_definitions_.find(label) != label_definitions_.end()) return;
  label_definitions_.emplace(std::string(label), definition_list_.size());
  definition_list_.push_back({std::string(label), NameUse{std::string(text), line, ByteVariable}});
}

const NameUse* NameUses::label_definition(std::string_view label) const {
  auto it = label_definitions_.find(label);
  return it == label_definitions_.end() ? nullptr : &definition_list_[it->second].second;
}

}  // namespace zem
