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

// Adds the objects of one input file; false after a diagnostic.
bool add_input(kit::object::Library& library, const std::string& path) {
  std::string error;
  std::optional<kit::object::ObjectInput> input = kit::object::read_object_input(path, error);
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

int run(const Arguments& arguments) {
  kit::object::Library library;
  bool ok = true;
  for (const std::string& input : arguments.inputs) ok = add_input(library, input) && ok;
  ok = ok && check_members(library);
  if (!ok) return kit::base::fail_removing(arguments.output);
  return kit::base::write_output(kTool, arguments.output, kit::object::write_library(library));
}

}  // namespace

// Out of memory is reported by run_guarded; anything else thrown is a fault
// that ends the run as an uncaught exception does.
int main(int argc, char** argv) {  // NOLINT(bugprone-exception-escape)
  if (kit::base::print_help_if_asked(argc, argv, kit::lib88::kHelp)) return 0;
  Arguments arguments;
  if (!parse_arguments(argc, argv, arguments)) return kit::base::fail_removing(arguments.output);
  return kit::base::run_guarded(kTool, [&] { return run(arguments); });
}
