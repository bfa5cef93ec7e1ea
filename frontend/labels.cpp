#include "frontend/labels.h"

#include <string>

#include "frontend/names.h"

namespace zem {

void note_label_target(CompileContext& ctx, std::string_view text) {
  if (!ctx.keeps_uses()) return;
  // A label is usually short: its name is made on the stack.
  constexpr size_t kShortName = 64;
  if (text.size() >= kShortName) {
    ctx.uses.note_label_use(label_name(text), text, ctx.line_number);
    return;
  }
  char name[kShortName];
  name[0] = '_';
  text.copy(name + 1, text.size());
  ctx.uses.note_label_use(std::string_view(name, text.size() + 1), text, ctx.line_number);
}

}  // namespace zem
