#include "toolchain/source_debug.h"

#include <filesystem>
#include <optional>

#include "kit/base/file_io.h"
#include "kit/object/debug_file.h"

namespace zem {

namespace {

namespace object = kit::object;

object::VariableKind kind_of(VariableShape shape) {
  switch (shape) {
    case VariableShape::Byte: return object::VariableKind::Byte;
    case VariableShape::Word: return object::VariableKind::Word;
    case VariableShape::String: return object::VariableKind::String;
    case VariableShape::Array: return object::VariableKind::Array;
    case VariableShape::Strings: return object::VariableKind::Strings;
  }
  return object::VariableKind::Byte;
}

const object::DebugSymbol* symbol_named(const object::DebugInfo& info, const std::string& name) {
  for (const object::DebugSymbol& symbol : info.symbols) {
    if (symbol.name == name) return &symbol;
  }
  return nullptr;
}

int file_index(const object::DebugInfo& info, const std::string& name) {
  for (size_t i = 0; i < info.files.size(); ++i) {
    if (info.files[i] == name) return static_cast<int>(i);
  }
  return -1;
}

// The lines of the assembler file that a source line wrote now name it.
// The header's code (the page registers, before the first line) counts to
// line 1, where the program starts, and the trailer's (the closing jump,
// the literals) to the last line that wrote code, so the whole program is
// in the source's terms.
void point_lines_at_source(object::DebugInfo& info, int assembler, int source, const LineMap& lines) {
  long last = 1;
  for (object::DebugLine& line : info.lines) {
    if (line.file != assembler) continue;
    long source_line = lines.source_line_of(line.line);
    if (source_line == 0) source_line = last;
    last = source_line;
    line.file = source;
    line.line = static_cast<int>(source_line);
  }
}

void add_variables(object::DebugInfo& info, const std::vector<SourceVariable>& variables) {
  for (const SourceVariable& variable : variables) {
    const object::DebugSymbol* symbol = symbol_named(info, variable.label);
    if (!symbol) continue;  // not linked: nothing to show
    object::DebugVariable entry;
    entry.name = variable.name;
    entry.kind = kind_of(variable.shape);
    entry.address = symbol->address;
    entry.rows = static_cast<uint32_t>(variable.rows);
    entry.size = static_cast<uint32_t>(variable.size);
    info.variables.push_back(entry);
  }
}

}  // namespace

std::string write_source_debug(const std::string& debug_name, const std::string& assembler_name,
                               const SourceMap& map) {
  std::optional<std::string> text = kit::base::read_file(debug_name);
  if (!text) return "cannot read " + debug_name;
  std::string error;
  std::optional<object::DebugInfo> info = object::read_debug(*text, error);
  if (!info) return debug_name + ": " + error;
  const int assembler = file_index(*info, assembler_name);
  // The debug file lies beside the source, so the source's own name finds it.
  info->files.push_back(std::filesystem::path(map.source_name).filename().string());
  const int source = static_cast<int>(info->files.size() - 1);
  if (assembler >= 0) point_lines_at_source(*info, assembler, source, map.lines);
  add_variables(*info, map.variables);
  if (!kit::base::write_file_atomically(debug_name, object::write_debug(*info), error)) return error;
  return {};
}

}  // namespace zem
