// Where the program uses its names, for what the tools cannot say in the
// user's terms: variables read that nothing assigns, labels jumped to that no
// line defines, labels named like variables, one name used as two kinds.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/kinds.h"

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

// Looks a name up by its view, without making a string of it.
struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
};
template <typename Value>
using NameMap = std::unordered_map<std::string, Value, NameHash, std::equal_to<>>;

class NameUses {
 public:
  // A variable's label met in an operand (read or written). A second kind
  // for the same label is returned once, to be warned about.
  const KindClash* note_variable(std::string_view label, std::string_view token, OperandKind kind, long line);
  // A variable that READ assigns; only a label's first READ is kept, the
  // one that enters it, so the list grows with the names, not the lines.
  void note_read_target(std::string_view label, OperandKind kind);
  void note_label_use(std::string_view label, std::string_view text, long line);
  void note_label_definition(std::string_view label, std::string_view text, long line);

  // Every variable label in the order first met, with its first use.
  const std::vector<std::pair<std::string, NameUse>>& variables() const { return variables_; }
  const std::vector<std::pair<std::string, OperandKind>>& read_targets() const { return read_targets_; }
  const std::vector<std::pair<std::string, NameUse>>& label_uses() const { return label_uses_; }
  const NameUse* label_definition(std::string_view label) const;
  // Every label defined, in the order defined.
  const std::vector<std::pair<std::string, NameUse>>& label_definitions() const { return definition_list_; }

 private:
  NameMap<size_t> variable_index_;
  std::vector<std::pair<std::string, NameUse>> variables_;
  std::vector<bool> clash_reported_;  // by variable index
  std::vector<std::pair<std::string, OperandKind>> read_targets_;
  NameMap<size_t> read_target_index_;
  NameMap<size_t> label_use_index_;
  std::vector<std::pair<std::string, NameUse>> label_uses_;
  NameMap<size_t> label_definitions_;
  std::vector<std::pair<std::string, NameUse>> definition_list_;
  KindClash clash_;
};

}  // namespace zem
