/*
 * Expands includes and macros while copying the other lines to the output stream. run() gives the
 * main file to process_file(), whose lines pass through process_lines() to process_line(); an
 * include calls process_file() again, and a macro call runs process_lines() over its expanded
 * body. Nesting is therefore plain recursion, with include_stack_ and active_macros_ recording
 * what is open. emit() writes the output and its #line markers. Errors are collected and work goes
 * on until stopped_ ends process_lines(); run() succeeds only if no error was counted.
 */
#include "kit/spp88/preprocessor.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <utility>

#include "kit/base/file_io.h"
#include "kit/base/text.h"
#include "kit/spp88/line_syntax.h"

namespace kit::spp88 {

namespace {

namespace fs = std::filesystem;

// Names that are directives of the preprocessor and so cannot name a macro.
constexpr std::string_view kDirectives[] = {"include", "macro", "endm", "exitm", "local"};

// `folded` must already be in lower case, as the table is.
bool is_directive(std::string_view folded) {
  return std::find(std::begin(kDirectives), std::end(kDirectives), folded) != std::end(kDirectives);
}

// A file name in a marker is quoted, with `\` and `"` escaped and a line end
// written as `\n`.
std::string quoted_file_name(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    if (c == '\n') {
      quoted += "\\n";  // a line end would cut the marker
      continue;
    }
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// `name`, "name", 'name' or <name>.
std::string include_name(std::string_view operand) {
  std::string_view name = base::trim(operand, kBlanks);
  // A lone quote would count as both the opening and the closing one, so two characters are
  // required. Quotes that do not pair stay part of the name.
  if (name.size() >= 2) {
    const char open = name.front(), close = name.back();
    if ((open == '"' && close == '"') || (open == '\'' && close == '\'') || (open == '<' && close == '>')) {
      name = name.substr(1, name.size() - 2);
    }
  }
  return std::string(base::trim(name, kBlanks));
}

// Tests only that the path exists and is no folder; a file that cannot be opened is reported
// later, by process_file().
bool is_readable_file(const std::string& path) {
  std::error_code code;
  return fs::exists(path, code) && !fs::is_directory(path, code);
}

// Gives two spellings of one file, such as `a.inc` and `x/../a.inc`, the same text, so that the
// check for a file including itself can compare strings. If that fails, the path serves as it is.
std::string canonical_path(const std::string& path) {
  std::error_code code;
  fs::path canonical = fs::weakly_canonical(path, code);
  return code ? path : canonical.string();
}

// The folded names of a body's own `local` lines; those inside a macro
// defined within the body belong to that macro.
std::vector<std::string> local_names(const std::vector<std::string>& body,
                                     std::vector<std::string>& bad_names) {
  std::vector<std::string> names;
  int depth = 0;
  for (const std::string& text : body) {
    const Statement statement = parse_statement(text);
    if (!statement.word_stands_alone) continue;
    const std::string key = base::to_lower(statement.word);
    // Looks at the second word first, as define_macro() does, so both see the same nesting. The
    // body ends before its own ENDM, hence `depth` does not fall below 0.
    if (base::to_lower(first_word(statement.after)) == "macro") {
      ++depth;
    } else if (key == "endm") {
      --depth;
    } else if (key == "local" && depth == 0) {
      for (const std::string& name : split_arguments(strip_comment(statement.after))) {
        if (is_name(name)) {
          names.push_back(base::to_lower(name));
        } else {
          bad_names.push_back(name);
        }
      }
    }
  }
  return names;
}

}  // namespace

// The lines of a file as they are read, each without its line end.
class Preprocessor::FileLines : public Preprocessor::Lines {
 public:
  FileLines(base::InputLines& input, const std::string& display_name) : Lines(false), input_(input) {
    line_.origin.file = display_name;
  }

  // The same Line is filled again on each call, so a caller that reads on must first copy what it
  // still needs, as define_macro() does with its head line.
  const Line* next() override {
    std::string_view text;
    if (!input_.next(text)) return nullptr;
    // Files with CR LF line ends would otherwise carry the CR into words, arguments and the
    // output.
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    line_.text.assign(text);
    ++line_.origin.line;
    return &line_;
  }

 private:
  base::InputLines& input_;
  Line line_;
};

// The lines of one macro expansion, made before it starts.
class Preprocessor::ExpansionLines : public Preprocessor::Lines {
 public:
  // Lines(true) marks these lines as an expansion, which is what lets process_line() accept EXITM
  // and LOCAL.
  explicit ExpansionLines(std::vector<Line> lines) : Lines(true), lines_(std::move(lines)) {}

  const Line* next() override { return at_ < lines_.size() ? &lines_[at_++] : nullptr; }

 private:
  std::vector<Line> lines_;
  size_t at_ = 0;
};

Preprocessor::Preprocessor(PreprocessorOptions options, base::OutputStream& output)
    : options_(std::move(options)), output_(output) {}

bool Preprocessor::run(const std::string& path) {
  process_file(path, path, nullptr);
  return error_count_ == 0;
}

void Preprocessor::process_file(const std::string& path, const std::string& display_name,
                                const Origin* from) {
  base::InputLines input;
  if (std::optional<base::ReadFailure> failure = open_within_budget(path, input)) {
    // A passed limit is reported under the file's own name, a failed include at its INCLUDE line,
    // and a main file that cannot be read without a place, since no line asked for it.
    if (failure->passed_a_limit()) {
      placed_error(base::failure_text(display_name, *failure));
    } else if (from) {
      error(*from, base::failure_text(path, *failure));
    } else {
      tool_error(base::failure_text(path, *failure));
    }
    return;
  }
  if (const int nul_line = input.summary().first_nul_line) {
    error({display_name, nul_line}, "binary data (a NUL byte), not an assembler source");
    return;
  }
  FileLines lines(input, display_name);
  // Pushed before any line is processed, so that an INCLUDE of this same file is caught; the
  // returns above come before the push and need no pop.
  include_stack_.push_back(canonical_path(path));
  process_lines(lines);
  include_stack_.pop_back();
}

// The file, within what is left of the bytes and lines all files read
// together may have; a limit passed names the one that was.
std::optional<base::ReadFailure> Preprocessor::open_within_budget(const std::string& path,
                                                                  base::InputLines& input) {
  base::InputLimits limits;
  // Each file gets the smaller of its own limit and what is left of the shared one. What it used
  // is taken off only after it was opened successfully.
  limits.bytes = std::min(limits.bytes, kIncludedByteLimit - included_bytes_);
  limits.lines = std::min(limits.lines, kIncludedLineLimit - included_lines_);
  std::optional<base::ReadFailure> failure = input.open(path, limits);
  if (!failure) {
    included_bytes_ += input.summary().bytes;
    included_lines_ += input.summary().lines;
    return std::nullopt;
  }
  using Kind = base::ReadFailure::Kind;
  // The message is replaced only where the shared budget was the tighter limit; otherwise the file
  // broke its own limit and the first message is right.
  if (failure->kind == Kind::Bytes && limits.bytes < base::InputLimits::kFileBytes) {
    failure->message = "the source and its include files are longer than " +
                       base::size_text(kIncludedByteLimit) + " together";
  } else if (failure->kind == Kind::Lines && limits.lines < base::InputLimits::kLines) {
    failure->message = "the source and its include files have more than " +
                       std::to_string(kIncludedLineLimit) + " lines together";
  }
  return failure;
}

Preprocessor::Flow Preprocessor::process_lines(Lines& lines) {
  while (!stopped()) {
    const Line* line = lines.next();
    if (!line) break;
    // EXITM drops the rest of these lines. expand_macro() ignores the returned value, so only the
    // innermost expansion ends and its caller goes on with the next line.
    if (process_line(lines, *line) == Flow::ExitMacro) return Flow::ExitMacro;
  }
  return Flow::Continue;
}

// Handles `line`, reading from `lines` whatever else it uses.
Preprocessor::Flow Preprocessor::process_line(Lines& lines, const Line& line) {
  const Statement statement = parse_statement(line.text);
  // Lines without a leading word, or with something attached to it as in `foo=1`, can be neither
  // directive nor macro call and go out unchanged.
  if (statement.word.empty() || !statement.word_stands_alone) {
    emit(line.origin, line.text);
    return Flow::Continue;
  }
  const std::string key = base::to_lower(statement.word);
  const std::string second = base::to_lower(first_word(statement.after));
  // Checked before the first word is looked up, so that `include macro` reaches define_macro() and
  // is refused there as a macro name.
  if (second == "macro") {
    if (!statement.label.empty()) error(line.origin, "a label cannot stand before a MACRO line");
    define_macro(lines, line);
    return Flow::Continue;
  }
  // `name equ ...` defines a symbol even where the name is also a macro's.
  if (second == "equ" || second == "set" || !(is_directive(key) || macros_.count(key))) {
    emit(line.origin, line.text);
    return Flow::Continue;
  }
  const bool takes_label = key == "include" || macros_.count(key);
  if (!statement.label.empty()) {
    if (takes_label) {
      // The label goes out on a line of its own, so it marks the place where the included or
      // expanded text begins.
      emit(line.origin, std::string(statement.label) + ":");
    } else {
      error(line.origin, "a label cannot stand before " + base::to_upper(key));
    }
  }
  if (key == "include") {
    include_file(line, strip_comment(statement.after));
  } else if (key == "endm") {
    error(line.origin, "ENDM without MACRO");
  } else if (key == "macro") {
    error(line.origin, "MACRO needs a name before it");
  } else if (key == "exitm" || key == "local") {
    // Lines of a file included from a macro body are not an expansion, so EXITM and LOCAL are
    // errors there too.
    if (!lines.is_expansion) {
      error(line.origin, base::to_upper(key) + " outside a macro");
    } else if (key == "exitm") {
      return Flow::ExitMacro;
    }
    // A macro's `local` names were replaced when it was expanded.
  } else {
    // Any key that is neither a directive nor a known macro was passed through above, so the
    // lookup in expand_macro() finds its entry.
    expand_macro(line, key, statement.after);
  }
  return Flow::Continue;
}

// Records the macro whose MACRO line is `head_line`, reading its body from
// `lines` through its ENDM.  Macros defined inside the body are kept in it
// for later.
void Preprocessor::define_macro(Lines& lines, const Line& head_line) {
  const Line head = head_line;  // `lines` moves on
  const Statement statement = parse_statement(head.text);
  Macro macro;
  macro.name = std::string(statement.word);
  bool valid = true;
  const std::string key = base::to_lower(macro.name);
  if (!is_name(macro.name)) {
    error(head.origin, "'" + macro.name + "' cannot name a macro");
    valid = false;
  } else if (is_directive(key)) {
    error(head.origin, base::to_upper(key) + " is a directive and cannot name a macro");
    valid = false;
  }
  std::string_view after_macro = statement.after;
  // process_line() has already found `macro` as the next word, so there is a non-blank to find and
  // five letters to drop: ` MACRO a,b` leaves ` a,b`.
  after_macro.remove_prefix(after_macro.find_first_not_of(" \t"));
  after_macro.remove_prefix(5);  // "macro"
  for (const std::string& param : split_arguments(strip_comment(after_macro))) {
    const std::string folded = base::to_lower(param);
    if (!is_name(param)) {
      error(head.origin, "'" + param + "' cannot name a macro parameter");
      valid = false;
    } else if (std::count(macro.params.begin(), macro.params.end(), folded)) {
      error(head.origin, "parameter " + param + " given twice");
      valid = false;
    }
    // Kept in lower case because substitute_words() looks words up that way.
    macro.params.push_back(folded);
  }
  int depth = 0;
  // The body is read even when the head was refused; otherwise its lines would reach the output
  // and its ENDM would be reported as a second error.
  while (const Line* line = lines.next()) {
    const Statement inner = parse_statement(line->text);
    if (inner.word_stands_alone && base::to_lower(first_word(inner.after)) == "macro") {
      ++depth;
    } else if (inner.word_stands_alone && base::to_lower(inner.word) == "endm") {
      // An ENDM at depth 1 closes an inner macro: the depth falls to 0 and the line stays in the
      // body. The next ENDM at depth 0 ends this macro.
      if (depth-- == 0) {
        if (!inner.label.empty()) {
          error(line->origin, "a label cannot stand before ENDM");
        }
        if (valid) {
          // Each definition gets a new id, and a later one of the same name replaces the earlier
          // without an error.
          macro.id = next_macro_id_++;
          macros_[key] = std::move(macro);
        }
        return;
      }
    }
    macro.body.push_back(line->text);
  }
  // Reached when this file or expansion runs out, so a macro must end in the same source of lines
  // it began in. Nothing is recorded.
  error(head.origin, "MACRO " + macro.name + " has no ENDM");
}

void Preprocessor::expand_macro(const Line& call, const std::string& key, std::string_view arguments_text) {
  // A copy: the body may redefine the macro while it is being expanded.
  const Macro macro = macros_.at(key);
  // All open expansions are searched, so a loop through other macros is found as well. Comparing
  // ids rather than names lets a body redefine its own macro and call the new one.
  if (std::count(active_macros_.begin(), active_macros_.end(), macro.id)) {
    error(call.origin, "macro " + macro.name + " calls itself");
    return;
  }
  if (active_macros_.size() >= kMacroDepthLimit) {
    error(call.origin, "macro calls nested more than " + std::to_string(kMacroDepthLimit) + " deep");
    return;
  }
  const std::vector<std::string> arguments = split_arguments(strip_comment(arguments_text));
  // Too few arguments are accepted; the parameters left over become empty text.
  if (arguments.size() > macro.params.size()) {
    error(call.origin, "macro " + macro.name + " takes " + std::to_string(macro.params.size()) +
                           " argument(s), not " + std::to_string(arguments.size()));
    return;
  }
  ExpansionLines expansion(expansion_lines(macro, call, arguments));
  active_macros_.push_back(macro.id);
  process_lines(expansion);
  active_macros_.pop_back();
}

// The body with parameters replaced by the arguments (missing ones empty)
// and `local` names by names generated for this expansion.
std::vector<Preprocessor::Line> Preprocessor::expansion_lines(const Macro& macro, const Line& call,
                                                              const std::vector<std::string>& arguments) {
  std::map<std::string, std::string> replacements;
  std::vector<std::string> bad_names;
  for (const std::string& name : local_names(macro.body, bad_names)) {
    char number[16];
    // The counter runs on across expansions, so each gets its own names: with prefix `__L`, number
    // 12 gives `__L0012`. Four digits are the least, not the most.
    std::snprintf(number, sizeof number, "%04ld", next_local_++);
    replacements[name] = options_.local_prefix + number;
  }
  for (const std::string& name : bad_names) {
    error(call.origin, "'" + name + "' cannot be a LOCAL name");
  }
  for (size_t i = 0; i < macro.params.size(); ++i) {
    // Set after the locals, so a name that is both a parameter and a local takes the argument.
    replacements[macro.params[i]] = i < arguments.size() ? arguments[i] : "";
  }
  std::vector<Line> lines;
  lines.reserve(macro.body.size());
  for (const std::string& text : macro.body) {
    // Each line takes the place of the call, not of the definition. For a nested call that is
    // already the place of the outermost call, so messages point to a line in a file.
    lines.push_back({substitute_words(text, replacements), call.origin});
  }
  return lines;
}

void Preprocessor::include_file(const Line& line, std::string_view operand) {
  const std::string name = include_name(operand);
  if (name.empty()) {
    error(line.origin, "INCLUDE needs a file name");
    return;
  }
  // The main file is the first entry of the stack.
  if (include_stack_.size() > kIncludeDepthLimit) {
    error(line.origin, "include files nested more than " + std::to_string(kIncludeDepthLimit) + " deep");
    return;
  }
  // For an INCLUDE from a macro body, origin.file is the file of the call, so its folder is the
  // one searched first.
  const std::string path = find_include(name, line.origin.file);
  if (path.empty()) {
    error(line.origin, "cannot find include file " + name);
    return;
  }
  const std::string canonical = canonical_path(path);
  // Only files still open are compared; including a file twice, one after the other, is allowed.
  if (std::count(include_stack_.begin(), include_stack_.end(), canonical)) {
    error(line.origin, "include file " + path + " includes itself");
    return;
  }
  process_file(path, path, &line.origin);
}

std::string Preprocessor::find_include(const std::string& name, const std::string& including_file) const {
  if (fs::path(name).is_absolute()) return is_readable_file(name) ? name : "";
  std::vector<std::string> candidates;
  const fs::path including_dir = fs::path(including_file).parent_path();
  // A file named without a folder has an empty parent path; the plain name below then covers the
  // current folder.
  if (!including_dir.empty()) candidates.push_back((including_dir / name).string());
  candidates.push_back(name);
  for (const std::string& dir : options_.include_dirs) {
    candidates.push_back((fs::path(dir) / name).lexically_normal().string());
  }
  // The first match wins, so the order of the candidates is the search order.
  for (const std::string& candidate : candidates) {
    if (is_readable_file(candidate)) return candidate;
  }
  return "";
}

void Preprocessor::emit(const Origin& origin, std::string_view text) {
  if (origin.file != expected_file_ || origin.line != expected_line_) {
    output_.write("#line " + std::to_string(origin.line) + " " + quoted_file_name(origin.file) + "\n");
  }
  output_.write(text);
  output_.write("\n");
  // Tested after the write, so the output can pass the limit by one line before the run stops;
  // main.cpp then removes it.
  if (output_.size() > kOutputByteLimit) {
    error(origin, "the output is longer than " + base::size_text(kOutputByteLimit));
    stopped_ = true;
    return;
  }
  expected_file_ = origin.file;
  expected_line_ = origin.line + 1;
  if (active_macros_.empty()) return;
  // Counts what is written while any macro is open, lines of files included from it too; the 1 is
  // the line end.
  expansion_bytes_ += text.size() + 1;
  if (expansion_bytes_ > kExpansionByteLimit) {
    error(origin, "macro expansions exceed " + std::to_string(kExpansionByteLimit >> 20) + " MiB");
    stopped_ = true;
  }
}

void Preprocessor::error(const Origin& origin, const std::string& message) {
  diagnostics_.push_back(origin.file + "(" + std::to_string(origin.line) + "): " + message);
  // Errors can still arrive after the stop, for instance while define_macro() is reading a body;
  // testing stopped_ keeps the closing message from being added again.
  if (++error_count_ >= kErrorLimit && !stopped_) {
    diagnostics_.push_back("spp88: too many errors, stopped");
    stopped_ = true;
  }
}

// For text that already names its place, so it is stored as it is; counting it makes run() return
// false.
void Preprocessor::placed_error(const std::string& diagnostic) {
  diagnostics_.push_back(diagnostic);
  ++error_count_;
}

// For failures that belong to no source line; the tool's name stands where the file and line would
// be.
void Preprocessor::tool_error(const std::string& message) {
  diagnostics_.push_back("spp88: " + message);
  ++error_count_;
}

}  // namespace kit::spp88
