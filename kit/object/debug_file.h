// The debug file link88 writes beside the absolute file (name.dbg): which
// source line every code byte came from, every symbol with its address and
// size, the ranges of the run-time routines, and, when a compiler adds
// them, its variables with their kinds.  zemsim's debugger reads it.
//
// Text, one record a line (numbers in hex unless noted, strings quoted as
// in object files):
//   ZEMDBG 1
//   file INDEX "name"                        INDEX decimal, from 0 in order
//   line ADDRESS LENGTH FILE LINE            FILE and LINE decimal
//   symbol "name" code|data|absolute ADDRESS SIZE global|local "object"
//   routine "name" ADDRESS SIZE "object"
//   variable "NAME" byte ADDRESS
//   variable "NAME%" word ADDRESS
//   variable "NAME$" string ADDRESS SIZE
//   variable "NAME" array ADDRESS COLUMNS    (one dimension: NAME[i])
//   variable "NAME" array ADDRESS ROWS COLUMNS  (two: NAME[i,j], row after row)
//   variable "NAME$" strings ADDRESS ROWS SIZE  (NAME$[i], each SIZE bytes)
//   end
// Line records are in ascending address order and never overlap; a later
// pass may point them at other files and lines (the compiler's own source)
// and add variables, keeping the rest.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/object/object_file.h"

namespace kit::object {

struct DebugLine {
  uint32_t address = 0;
  uint32_t length = 0;
  int file = 0;  // index into DebugInfo::files
  int line = 0;  // 1-based
};

struct DebugSymbol {
  std::string name;
  SymbolPlace place = SymbolPlace::Absolute;  // never Undefined
  uint32_t address = 0;
  uint32_t size = 0;  // to the next symbol or the end of its area; 0 for an absolute value
  bool global = false;
  std::string object;
};

// A library member's code: one of the run-time routines.
struct DebugRoutine {
  std::string name;  // its first global code symbol, else the member's name
  uint32_t address = 0;
  uint32_t size = 0;
  std::string object;
};

enum class VariableKind { Byte, Word, String, Array, Strings };

struct DebugVariable {
  std::string name;  // as the language writes it: A, A%, A$, T, S$
  VariableKind kind = VariableKind::Byte;
  uint32_t address = 0;
  uint32_t rows = 0;  // Array: 0 for one dimension; Strings: the number of strings
  uint32_t size = 0;  // String: its bytes; Array: the columns; Strings: each string's bytes

  // The bytes the variable takes.
  uint32_t bytes() const;
};

struct DebugInfo {
  std::vector<std::string> files;
  std::vector<DebugLine> lines;
  std::vector<DebugSymbol> symbols;
  std::vector<DebugRoutine> routines;
  std::vector<DebugVariable> variables;
};

std::string write_debug(const DebugInfo& info);
// nullopt with a message in `error` when the text is no debug file.
std::optional<DebugInfo> read_debug(const std::string& text, std::string& error);

// The debug file's name beside an image or absolute file: the name with .dbg.
std::string debug_file_name(const std::string& image);

const char* variable_kind_name(VariableKind kind);

}  // namespace kit::object
