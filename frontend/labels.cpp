#include "frontend/labels.h"

#include <string>

#include "core/text.h"
#include "frontend/names.h"

namespace zem {

namespace {

// use(name) with the label's assembler name, "_" and the text.  A label
// is usually short: its name is made on the stack.
template <typename Use>
void with_label_name(std::string_view text, Use use) {
  constexpr size_t kShortName = 64;
  if (text.size() >= kShortName) {
    use(std::string_view(label_name(text)));
    return;
  }
  char name[kShortName];
  name[0] = '_';
  copy_bytes(name + 1, text.data(), text.size());
  use(std::string_view(name, text.size() + 1));
}

}  // namespace

void note_label_target(CompileContext& ctx, std::string_view text) {
  if (!ctx.keeps_uses()) return;
  with_label_name(text, [&](std::string_view name) { ctx.uses.note_label_use(name, text, ctx.line_number); });
}

void note_label_defined(CompileContext& ctx, std::string_view text) {
  if (!ctx.keeps_uses()) return;
  with_label_name(
      text, [&](std::string_view name) { ctx.uses.note_label_definition(name, text, ctx.line_number); });
}

}  // namespace zem
