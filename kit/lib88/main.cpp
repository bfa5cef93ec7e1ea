// lib88: collects objects into a library that link88 searches.
//   lib88 -o name.lib a.o b.o ...
// A library given as an input adds all of its members.
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "kit/base/file_io.h"
#include "kit/base/tool.h"
#include "kit/lib88/help.h"
#include "kit/object/object_file.h"

namespace {

constexpr std::string_view kTool = "lib88";

void report(const std::string& message) { kit::base::report(kTool, message); }

std::string file_name(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct Arguments {
  std::string output;
  int output_argument = 0;  // the index of the argument that names it
  std::vector<std::string> inputs;
};

bool parse_arguments(int argc, char** argv, Arguments& arguments) {
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word.rfind("-o", 0) == 0) {
      std::optional<std::string> output = kit::base::option_value(argc, argv, i);
      if (!output) {
        report("-o needs a file name");
        return false;
      }
      arguments.output = *output;
      arguments.output_argument = i;
    } else if (!word.empty() && word[0] == '-') {
      report("unknown option '" + word + "'");
      return false;
    } else {
      arguments.inputs.push_back(word);
    }
  }
  if (arguments.output.empty()) {
    report("no output file (-o name.lib)");
    return false;
  }
  if (arguments.inputs.empty()) {
    report("no object files given");
    return false;
  }
  return true;
}

// All inputs together, each counted as often as it is named.
constexpr size_t kInputByteLimit = kit::base::InputLimits::kFileBytes;

// Adds the objects of one input file; false after a diagnostic.
// `read_bytes` counts what the inputs so far took.
bool add_input(kit::object::Library& library, const std::string& path, size_t& read_bytes) {
  std::string text;
  kit::base::InputLimits limits;
  limits.bytes = kInputByteLimit - read_bytes;
  if (std::optional<kit::base::ReadFailure> failure = kit::base::read_input_file(path, text, limits)) {
    if (failure->kind == kit::base::ReadFailure::Kind::Bytes) {
      failure->message = "the inputs are longer than " + kit::base::size_text(kInputByteLimit) + " together";
    }
    report(kit::base::failure_text(path, *failure));
    return false;
  }
  read_bytes += text.size();
  std::string error;
  std::optional<kit::object::ObjectInput> input = kit::object::parse_object_input(path, text, error);
  if (!input) {
    report(error);
    return false;
  }
  if (auto* members = std::get_if<kit::object::Library>(&*input)) {
    for (kit::object::ObjectFile& member : members->members) library.members.push_back(std::move(member));
    return true;
  }
  kit::object::ObjectFile& object = std::get<kit::object::ObjectFile>(*input);
  object.member_name = file_name(path);
  library.members.push_back(std::move(object));
  return true;
}

// The linker pulls a member by the names it defines, so two members may not
// define the same one, and members are told apart by name.
bool check_members(const kit::object::Library& library) {
  bool ok = true;
  std::set<std::string> names;
  std::map<std::string, std::string> definer;
  for (const kit::object::ObjectFile& member : library.members) {
    if (!names.insert(member.member_name).second) {
      report("member " + member.member_name + " given twice");
      ok = false;
    }
    for (const kit::object::Symbol& symbol : member.symbols) {
      if (!symbol.global || symbol.place == kit::object::SymbolPlace::Undefined) continue;
      auto [where, inserted] = definer.emplace(symbol.name, member.member_name);
      if (!inserted) {
        report("symbol '" + symbol.name + "' defined in " + where->second + " and again in " +
               member.member_name);
        ok = false;
      }
    }
  }
  return ok;
}

// A failed run removes the output it was told to make, but never a file
// that is also one of its inputs (`lib88 -o t.o t.o`).
int fail(const Arguments& arguments, int argc, char** argv) {
  return kit::base::fail_on_command_line(arguments.output, arguments.output_argument, argc, argv);
}

int run(const Arguments& arguments, int argc, char** argv) {
  kit::object::Library library;
  bool ok = true;
  size_t read_bytes = 0;
  for (const std::string& input : arguments.inputs) ok = add_input(library, input, read_bytes) && ok;
  ok = ok && check_members(library);
  if (!ok) return fail(arguments, argc, argv);
  return kit::base::write_output(kTool, arguments.output, kit::object::write_library(library));
}

}  // namespace

int main(int argc, char** argv) {
  Arguments arguments;
  return kit::base::run_guarded(
      kTool,
      [&] {
        if (kit::base::print_help_if_asked(argc, argv, kit::lib88::kHelp)) return 0;
        if (!parse_arguments(argc, argv, arguments)) return fail(arguments, argc, argv);
        return run(arguments, argc, argv);
      },
      arguments.output);
}
