/*
 * Turns the name uses gathered during compilation into warnings for the user and notes keyed by
 * assembler symbol. Both passes ask the variable table whether a name has storage, so
 * enter_read_targets has to run before check_names: otherwise a name that READ alone assigns would
 * still count as unassigned. Within check_names, variables come first, then labels, then open
 * blocks, and that order decides which note a symbol keeps.
 */
#include "compiler/name_check.h"

#include "codegen/emit.h"
#include "compiler/dispatch.h"
#include "core/text.h"
#include "frontend/scanner.h"

namespace zem {

namespace {

void note_symbol(CompileContext& ctx, std::string_view symbol, long line, std::string message) {
  // try_emplace leaves an existing entry alone, so the first note on a symbol wins.
  ctx.symbol_notes.try_emplace(std::string(symbol), SymbolNote{line, std::move(message)});
}

bool is_variable(const CompileContext& ctx, std::string_view label) {
  return ctx.symbols.find_variable(label) >= 0;
}

// A token such as -1 is taken as a name without name characters.
bool looks_like_name(const std::string& text) {
  return !text.empty() && is_name_char(static_cast<unsigned char>(text[0]));
}

// What a never-assigned name's message says: the name with its $ or %,
// without the subscripts or punctuation its token carried.
std::string unassigned_message(const std::string& text) {
  if (text.empty()) return "an operand is missing";
  if (!looks_like_name(text)) return text + " is neither a number nor a name";
  // With "A$[I]" the scan and the suffix test leave end at 2: the name is "A$", and the '[' found
  // there selects the array message.
  size_t end = 0;
  while (end < text.size() && is_name_char(static_cast<unsigned char>(text[end]))) ++end;
  if (end < text.size() && (text[end] == '$' || text[end] == '%')) ++end;
  std::string name = text.substr(0, end);
  if (find_function(name)) {
    return name + " is a function, which comes only first after the =: give it a line of its own";
  }
  if (end < text.size() && text[end] == '[') {
    return "the array " + name + " is read but never assigned (DIM gives it storage)";
  }
  return name + " is read but never assigned";
}

void check_variables(CompileContext& ctx) {
  ctx.uses.for_each_variable([&](std::string_view label, const NameUse& use) {
    // A name that some line defines as a label is passed over here; check_labels handles clashes
    // between the two.
    if (is_variable(ctx, label) || ctx.uses.defines_label(label)) return;
    std::string message = unassigned_message(use.text);
    // Under -w warn_at drops the message, but the note below is still kept.
    ctx.warn_at(use.line, message);
    note_symbol(ctx, label, use.line, message);
  });
}

void check_labels(CompileContext& ctx) {
  ctx.uses.for_each_label_definition([&](const LabelDefinition& definition) {
    if (is_variable(ctx, definition.label)) {
      note_symbol(
          ctx, definition.label, definition.line,
          "label " + std::string(definition.text) + " has the name of a variable: rename one of them");
    }
  });
  ctx.uses.for_each_undefined_label_use([&](std::string_view label, const NameUse& use) {
    std::string message = use.text.empty() ? "a label is missing" : "label " + use.text + " is never defined";
    ctx.warn_at(use.line, message);
    note_symbol(ctx, label, use.line, message);
  });
}

void note_open_blocks(CompileContext& ctx) {
  // Levels still on the stack never met their ENDIF, so their pending label was used but not
  // defined. An open ELSEIF branch has a second such label, hence the second note.
  for (int i = 0; i < ctx.if_depth; ++i) {
    const IfLevel& level = ctx.if_stack[static_cast<size_t>(i)];
    note_symbol(ctx, label_reference(level.pending_label), level.line, "IF without ENDIF");
    if (level.in_elseif) {
      note_symbol(ctx, label_reference(level.elseif_label), level.line, "IF without ENDIF");
    }
  }
  for (int i = 0; i < ctx.for_depth; ++i) {
    const ForLevel& level = ctx.for_stack[static_cast<size_t>(i)];
    // The exit label is one above the head: a loop with head 20000 leaves through 20001, which its
    // NEXT would have defined.
    note_symbol(ctx, label_reference(level.head + 1), level.line, "FOR without NEXT");
  }
}

}  // namespace

void enter_read_targets(CompileContext& ctx) {
  ctx.uses.for_each_read_target([&](std::string_view label, OperandKind kind) {
    if (!is_variable(ctx, label)) ctx.symbols.add_variable(kind, label, 0, 0);
  });
}

void check_names(CompileContext& ctx) {
  check_variables(ctx);
  check_labels(ctx);
  note_open_blocks(ctx);
}

}  // namespace zem
