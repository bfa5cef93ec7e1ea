#include "compiler/compile_unit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "codegen/emit.h"
#include "compiler/diagnostics.h"
#include "compiler/dispatch.h"
#include "compiler/glyph_table.h"
#include "compiler/name_check.h"
#include "core/text.h"
#include "frontend/names.h"
#include "frontend/scanner.h"
#include "optimize/optimizer.h"

namespace zem {

void write_header(Output& out) {
  emit_line(out, "; ZEM [Velora B language] compiler version 0.09\x83\xc0returns");
  emit_line(out, "; compiler output");
  emit_line(out, "");
  emit_line(out, "\tinclude\tpccard.mac");
  emit_line(out, "\tinclude\tapi.inc");
  emit_line(out, "");
  emit_line(out, "external\t__zemMain");
  emit_line(out, "");
  emit_line(out, ";--- code area ---");
  emit_line(out, "");
  emit_line(out, "\tcode");
  emit_line(out, "");
  emit_line(out, "__zemMain:");
  emit_load_immediate(out, "ep", "pod __zemMain");
  emit_load_immediate(out, "xp", "pod __zemMain");
  emit_load_immediate(out, "yp", "pod __zemMain");
  emit_line(out, "");
}

namespace {

std::vector<std::string> expanded_strings(const SymbolTables& symbols) {
  std::vector<std::string> texts;
  for (const std::string& text : symbols.strings()) texts.push_back(expand_escapes(text));
  return texts;
}

void write_text(Output& out, const std::string& text) {
  if (!text.empty()) emit_line(out, "\t$jis\t" + text);
  emit_line(out, "\tdb\t0");
}

// A text GPRINTS draws has its own label; with a glyph table it holds glyph
// numbers, so one also read as plain text is written twice.
void write_strings(Output& out, const std::vector<std::string>& texts, const GlyphSet& drawn,
                   const GlyphTable* table) {
  emit_line(out, ";String data");
  emit_line(out, "_STRINGS:");
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::string& text = texts[i];
    const bool drawn_text = drawn.drawn(i);
    if (!drawn_text || drawn.plain(i)) {
      emit_line(out, strf("_STR%03zu:", i));
      if (!drawn_text || table != nullptr) write_text(out, text);
    }
    if (drawn_text) {
      emit_line(out, strf("%.*s%03zu:", static_cast<int>(kDrawnTextLabel.size()), kDrawnTextLabel.data(), i));
      if (table != nullptr) {
        write_glyph_numbers(out, text, *table);
      } else {
        write_text(out, text);
      }
    }
  }
}

// The bytes the entry's own kind gives it.
int storage_bytes(const VariableEntry& entry) {
  switch (entry.kind) {
    case ByteVariable: return 1;
    case WordVariable: return 2;
    case StringVariable:
    case ArrayElement: return entry.rows != 0 ? entry.rows * entry.row_size : entry.row_size;
    default: return 0;
  }
}

void write_variable(Output& out, const VariableEntry& entry) {
  emit_line(out, entry.name + ":");
  if (entry.stored > storage_bytes(entry)) {
    // A store of another kind needs more than the name's own kind holds.
    emit_line(out, entry.kind == ByteVariable && entry.stored == 2 ? "\tdw\t[1]"
                                                                   : strf("\tdb\t[%d]", entry.stored));
    return;
  }
  switch (entry.kind) {
    case ByteVariable: emit_line(out, "\tdb\t[1]"); break;
    case WordVariable: emit_line(out, "\tdw\t[1]"); break;
    case StringVariable:
    case ArrayElement:
      if (entry.rows != 0) {
        emit_line(out, strf("\tdb\t[%d*%d]", entry.rows, entry.row_size));
      } else {
        emit_line(out, strf("\tdb\t[%d]", entry.row_size));
      }
      break;
    default: break;  // the label alone
  }
}

// Written after the last line, when every store into each entry is known;
// the near page's variables first, in the order the code took them.
void write_variables(Output& out, const SymbolTables& symbols, const NearPage& near) {
  emit_line(out, "\tdata");
  emit_line(out, ";Variable");
  emit_line(out, "_VARIABLE:");
  for (const std::string& label : near.labels()) {
    write_variable(out, symbols.variables()[static_cast<size_t>(symbols.find_variable(label))]);
  }
  for (const VariableEntry& entry : symbols.variables()) {
    if (!near.holds(entry.name)) write_variable(out, entry);
  }
}

void write_trailer(Output& out, const SymbolTables& symbols, const NearPage& near, const GlyphSet& drawn,
                   bool optimize) {
  emit_line(out, "\tjp\t[0feh]");
  emit_line(out, "");
  emit_line(out, ";--- table & work area ---");
  emit_line(out, "");
  const std::vector<std::string> texts = expanded_strings(symbols);
  std::optional<GlyphTable> table;
  if (drawn.draws_anything()) table = plan_glyph_table(drawn, texts);
  write_strings(out, texts, drawn, table ? &*table : nullptr);
  if (drawn.draws_anything()) write_glyph_section(out, drawn, table ? &*table : nullptr);
  emit_line(out, "");
  // Every line of code has left the optimizer, and with it every variable
  // the code reaches through BR, before their storage is laid out.
  if (optimize) out.write_verbatim("");
  write_variables(out, symbols, near);
  emit_line(out, "");
  emit_line(out, ";Library");
  for (const std::string& name : symbols.externals()) emit_line(out, "external\t" + name);
  emit_line(out, "");
  emit_line(out, "\tend");
}

// The program's variables in the language's terms; the compiler's own
// data pointer is none of them.
std::vector<SourceVariable> source_variables(const SymbolTables& symbols) {
  std::vector<SourceVariable> variables;
  for (const VariableEntry& entry : symbols.variables()) {
    if (is_compiler_variable(entry.name) || entry.name.size() < 2) continue;
    SourceVariable variable{entry.name, entry.name.substr(1)};
    switch (entry.kind) {
      case ByteVariable: variable.shape = VariableShape::Byte; break;
      case WordVariable:
        variable.shape = VariableShape::Word;
        variable.name += "%";
        break;
      case StringVariable:
        variable.name += "$";
        variable.shape = entry.rows != 0 ? VariableShape::Strings : VariableShape::String;
        variable.rows = entry.rows;
        variable.size = entry.rows != 0 ? entry.row_size : std::max<int>(entry.row_size, entry.stored);
        break;
      case ArrayElement:
        variable.shape = VariableShape::Array;
        variable.rows = entry.rows;
        variable.size = entry.row_size;
        break;
      default: continue;
    }
    variables.push_back(std::move(variable));
  }
  return variables;
}

bool ends_with_newline(std::string_view piece) { return !piece.empty() && piece.back() == '\n'; }

// The listing comment of one read, before any preparation.
void write_listing(Output& out, long line_number, std::string_view piece) {
  std::string listing = strf(";\t\t\t\t\t%8ld:", line_number);
  listing += piece;
  if (!ends_with_newline(piece)) listing += "\n";
  out.write_verbatim(listing);
}

// A label an ASM line defines ("NAME:" first), which jumps may name.
void note_assembler_label(CompileContext& ctx, std::string_view piece) {
  size_t end = 0;
  while (end < piece.size() && is_name_char(static_cast<unsigned char>(piece[end]))) ++end;
  if (end == 0 || end >= piece.size() || piece[end] != ':') return;
  std::string_view label(piece.data(), end);
  ctx.uses.note_label_definition(label, label, ctx.line_number);
}

// Optimized code reaches its near variables through BR, loaded at the
// start and again after each ASM block, which may have changed it.
void load_near_page(CompileContext& ctx) { emit_line(ctx.out, strf("\tld\tbr,#0%02Xh", ctx.near.page())); }

// Whether the line, prepared, is ENDASM.  Only one whose first byte after
// the blanks is an E can be: the other lines of a block are copied without
// being prepared.  The line's buffer is the loop's own.
bool ends_assembler(std::string_view piece, PreparedLine& prepared) {
  size_t at = 0;
  while (at < piece.size() && is_blank(static_cast<unsigned char>(piece[at]))) ++at;
  if (at == piece.size() || (piece[at] != 'E' && piece[at] != 'e')) return false;
  prepared.prepare(piece);
  return prepared.view() == "ENDASM";
}

// A line inside an ASM block: ENDASM ends the block, anything else is
// copied exactly as read.
void copy_inline_assembler(CompileContext& ctx, std::string_view piece, PreparedLine& prepared) {
  if (ends_assembler(piece, prepared)) {
    ctx.inline_asm = false;
    if (ctx.options.optimize) load_near_page(ctx);
  } else {
    note_assembler_label(ctx, piece);
    ctx.out.write_verbatim(piece);
  }
}

// Most pieces are whole lines in the reader's buffer: they are prepared
// there, without a copy.
void prepare_piece(PreparedLine& line, const LineReader::Piece& piece) {
  if (piece.in_place != nullptr) {
    line.prepare_in_place(piece.in_place, piece.text.size());
  } else {
    line.prepare(piece.text);
  }
}

void report_warnings(CompileContext& ctx, std::string_view source_name, TextSink& diagnostics) {
  // Those found after the last line come in the order of their lines; a
  // line's own are in order already, and sorting them would cost a buffer.
  const auto by_line = [](const Warning& a, const Warning& b) { return a.line < b.line; };
  if (!std::is_sorted(ctx.warnings.begin(), ctx.warnings.end(), by_line)) {
    std::stable_sort(ctx.warnings.begin(), ctx.warnings.end(), by_line);
  }
  for (const Warning& warning : ctx.warnings) {
    report_warning(diagnostics, source_name, warning.line, warning.message);
  }
  ctx.warnings.clear();
}

bool same_file(const char* a, const char* b) {
  struct stat sa, sb;
  return stat(a, &sa) == 0 && stat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

ErrorCode compile_unit(CompileContext& ctx, LineReader& source, std::string_view source_name,
                       TextSink& diagnostics) {
  ErrorCode result = ErrorCode::None;
  if (ctx.options.optimize) ctx.out.install_filter(make_optimizer(ctx.near, ctx.symbols));
  write_header(ctx.out);
  if (ctx.options.optimize) load_near_page(ctx);
  LineReader::Piece next;
  PreparedLine line;
  bool copied_line_open = false;  // the last piece copied had no line end
  while (source.read(next)) {
    const std::string_view piece = next.text;
    ++ctx.line_number;
    ctx.out.begin_source_line(ctx.line_number);
    copied_line_open = false;
    if (ctx.options.listing) write_listing(ctx.out, ctx.line_number, piece);
    if (ctx.inline_asm) {
      copy_inline_assembler(ctx, piece, line);
      copied_line_open = ctx.inline_asm && !ends_with_newline(piece);
      continue;
    }
    prepare_piece(line, next);
    if (line.empty()) continue;
    ErrorCode line_result = compile_line(ctx, line.c_str());
    if (line_result != ErrorCode::None) {
      report_error(diagnostics, source_name, ctx.line_number, line_result);
      result = line_result;
    }
    if (!ctx.warnings.empty()) report_warnings(ctx, source_name, diagnostics);
  }
  // The closing jump must not continue a copied last line.
  if (copied_line_open) ctx.out.write_verbatim("\n");
  ctx.out.begin_source_line(0);
  enter_read_targets(ctx);
  check_names(ctx);
  report_warnings(ctx, source_name, diagnostics);
  write_trailer(ctx.out, ctx.symbols, ctx.near, ctx.glyphs, ctx.options.optimize);
  return result;
}

CompileReport compile_file(const std::string& source_name, const BuildOptions& options, TextSink& console,
                           TextSink& diagnostics) {
  CompileReport report;
  report.map.source_name = source_name;
  console_message(console, "\nZEM:\n");
  FILE* source = fopen(source_name.c_str(), "r");
  if (!source) return report.failed(ErrorCode::FileNotFound);
  std::string output_name = replace_extension(source_name, "s");
  // Never empty the source itself through a link of the output's name.
  if (same_file(source_name.c_str(), output_name.c_str())) {
    fclose(source);
    return report.failed(ErrorCode::FileNotFound);
  }
  FILE* output = fopen(output_name.c_str(), "w");
  if (!output) {
    fclose(source);
    return report.failed(ErrorCode::FileNotFound);
  }
  bool write_failed;
  {
    Output out(output);
    // Only the tools' messages need the map, so -s keeps none.
    if (options.run_tools) out.keep_line_map();
    CompileContext ctx(out, options);
    LineReader reader(source);
    report.result = compile_unit(ctx, reader, source_name, diagnostics);
    out.flush();
    write_failed = out.failed();
    report.map.lines = out.take_line_map();
    report.map.symbols = std::move(ctx.symbol_notes);
    report.map.variables = source_variables(ctx.symbols);
  }
  diagnostics.flush();
  if (fflush(output) != 0 || ferror(output)) write_failed = true;
  if (fclose(output) != 0) write_failed = true;
  fclose(source);
  if (write_failed) report.result = ErrorCode::WriteError;
  return report;
}

}  // namespace zem
