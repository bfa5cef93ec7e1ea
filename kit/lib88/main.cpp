// lib88: collects objects into a library that link88 searches.
//   lib88 -o name.lib a.o b.o ...
// A library given as an input adds all of its members.
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "kit/object/file_io.h"
#include "kit/object/object_file.h"
#include "kit/object/tool_main.h"

namespace {

void report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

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
    if (word == "-o") {
      if (i + 1 >= argc) {
        report("lib88: -o needs a file name");
        return false;
      }
      arguments.output = argv[++i];
    } else if (word.size() > 2 && word.rfind("-o", 0) == 0) {
      arguments.output = word.substr(2);
    } else if (!word.empty() && word[0] == '-') {
      report("lib88: unknown option '" + word + "'");
      return false;
    } else {
      arguments.inputs.push_back(word);
    }
  }
  if (arguments.output.empty()) {
    report("lib88: no output file (-o name.lib)");
    return false;
  }
  if (arguments.inputs.empty()) {
    report("lib88: no object files given");
    return false;
  }
  return true;
}

// Adds the objects of one input file; false after a diagnostic.
bool add_input(kit::Library& library, const std::string& path) {
  std::string text, error;
  if (!kit::read_file(path, text, error)) {
    report("lib88: " + error);
    return false;
  }
  if (kit::looks_like_library(text)) {
    auto members = kit::read_library(text, error);
    if (!members) {
      report("lib88: " + path + ": " + error);
      return false;
    }
    for (kit::ObjectFile& member : members->members) library.members.push_back(std::move(member));
    return true;
  }
  auto object = kit::looks_like_object(text) ? kit::read_object(text, error) : std::nullopt;
  if (!object) {
    report("lib88: " + path + ": " + (kit::looks_like_object(text) ? error : "not an object file or library"));
    return false;
  }
  object->member_name = file_name(path);
  library.members.push_back(std::move(*object));
  return true;
}

// The linker pulls a member by the names it defines, so two members may not
// define the same one, and members are told apart by name.
bool check_members(const kit::Library& library) {
  bool ok = true;
  std::set<std::string> names;
  std::map<std::string, std::string> definer;
  for (const kit::ObjectFile& member : library.members) {
    if (!names.insert(member.member_name).second) {
      report("lib88: member " + member.member_name + " given twice");
      ok = false;
    }
    for (const kit::Symbol& symbol : member.symbols) {
      if (!symbol.global || symbol.place == kit::SymbolPlace::Undefined) continue;
      auto [where, inserted] = definer.emplace(symbol.name, member.member_name);
      if (!inserted) {
        report("lib88: symbol '" + symbol.name + "' defined in " + where->second + " and again in " +
               member.member_name);
        ok = false;
      }
    }
  }
  return ok;
}

int run(const Arguments& arguments) {
  kit::Library library;
  bool ok = true;
  for (const std::string& input : arguments.inputs) ok = add_input(library, input) && ok;
  ok = ok && check_members(library);
  std::string error;
  if (!ok) {
    std::remove(arguments.output.c_str());
    return 1;
  }
  if (!kit::write_file_atomically(arguments.output, kit::write_library(library), error)) {
    report("lib88: " + error);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (kit::print_help_if_asked(argc, argv, kit::kLib88Help)) return 0;
  Arguments arguments;
  if (!parse_arguments(argc, argv, arguments)) {
    if (!arguments.output.empty()) std::remove(arguments.output.c_str());
    return 1;
  }
  return kit::run_guarded("lib88", [&] { return run(arguments); });
}
