#include "functions/memory.h"

#include <string>

#include "codegen/emit.h"
#include "codegen/memory_page.h"
#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

// PEEK([page], address): the byte in a.  A constant address is read
// directly, any other through hl.
// Flattened: compiled for most lines, its loads and writes are one body
// rather than a call each.
[[gnu::flatten]] ValueResult function_peek(CompileContext& ctx, const AssignmentTarget&, const char* rest) {
  Cursor cursor = *rest != '\0' ? rest + 1 : rest;  // past the opening parenthesis
  std::string_view page = next_operand(cursor);
  std::string_view address = next_operand(cursor);
  if (address.empty()) return ErrorCode::SyntaxError;
  bool direct = is_constant_token(address);
  if (!direct) emit_load_operand(ctx, "hl", address);
  if (!page.empty()) switch_page(ctx, page);
  if (direct) {
    // The immediate without its number sign is the absolute address.
    with_operand_text(ctx, address, classify_operand(address),
                      [&](std::string_view first, const auto&... rest) {
                        ctx.out.write("\tld\ta,[", first.substr(1), std::string_view(rest)..., "]\n");
                      });
  } else {
    emit_load(ctx.out, "a", "[hl]");
  }
  if (!page.empty()) restore_page(ctx);
  return ValueType::Byte;
}

}  // namespace zem
