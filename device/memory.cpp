#include "device/memory.h"

#include <string>

#include "frontend/operands.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

// Saves ep and loads it with the page.  ep takes no memory operand, so a
// page in a variable goes through a.
void switch_page(CompileContext& ctx, const std::string& page) {
  emit_line(ctx.out, "\tpush\tep");
  if (is_constant_token(page)) {
    emit_load(ctx.out, "ep", format_operand(ctx, page));
  } else {
    emit_load(ctx.out, "a", format_operand(ctx, page));
    emit_load(ctx.out, "ep", "a");
  }
}

void restore_page(CompileContext& ctx) { emit_line(ctx.out, "\tpop\tep"); }

}  // namespace

// POKE [page], address, value: an empty page leaves ep alone.  hl gets the
// address before the page changes.
int compile_poke(CompileContext& ctx, const char* rest) {
  Cursor cursor = rest;
  std::string page = next_operand(cursor);
  std::string address = next_operand(cursor);
  if (address.empty()) return SyntaxError;
  emit_load(ctx.out, "hl", format_operand(ctx, address));
  if (!page.empty()) switch_page(ctx, page);
  std::string value = cursor;
  if (is_constant_token(value)) {
    emit_load(ctx.out, "[hl]", format_operand(ctx, value));
  } else {
    emit_load(ctx.out, "a", format_operand(ctx, value));
    emit_load(ctx.out, "[hl]", "a");
  }
  if (!page.empty()) restore_page(ctx);
  return 0;
}

// PEEK([page], address): the byte in a.  A constant address is read
// directly, any other through hl.
int function_peek(CompileContext& ctx, const char* rest) {
  Cursor cursor = *rest != '\0' ? rest + 1 : rest;  // past the opening parenthesis
  std::string page = next_operand(cursor);
  std::string address = next_operand(cursor);
  if (address.empty()) return SyntaxError;
  bool direct = is_constant_token(address);
  if (!direct) emit_load(ctx.out, "hl", format_operand(ctx, address));
  if (!page.empty()) switch_page(ctx, page);
  if (direct) {
    // The immediate without its number sign is the absolute address.
    emit_line(ctx.out, "\tld\ta,[" + format_operand(ctx, address).substr(1) + "]");
  } else {
    emit_load(ctx.out, "a", "[hl]");
  }
  if (!page.empty()) restore_page(ctx);
  return ValueByte;
}

}  // namespace zem
