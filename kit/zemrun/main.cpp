// zemrun: builds a source with zem and the kit, and runs it in zemsim.
//
//   zemrun [zemsim options] source [zemsim options]
//
// The source is copied to a scratch folder and built there, so nothing is
// written beside it; zemsim runs in the current folder, so the files it
// writes (--png, --gif, --snapshot-on-wait) land there.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "kit/base/tool.h"
#include "kit/zemrun/build_folder.h"
#include "kit/zemrun/child.h"
#include "kit/zemrun/command_line.h"
#include "kit/zemrun/help.h"
#include "kit/zemrun/kit_paths.h"

namespace {

namespace fs = std::filesystem;
using namespace kit::zemrun;

constexpr int kCommandLine = 1;         // as zemsim's bad command line
constexpr int kSourceUnreadable = 156;  // as zem's for a source it cannot open
constexpr int kNoKit = 127;             // as a shell's for a program it cannot find

int fail(int status, const std::string& message) {
  std::cerr << "zemrun: " << message << '\n';
  return status;
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// zem in the build folder, without a terminal so that its console lines
// can be kept: shown only when it fails.  Its messages and warnings are
// shown always.
int build(const KitPaths& kit, const BuildFolder& folder, const std::string& name) {
  Child zem;
  zem.arguments = {kit.zem.string(), "-l", kit.lib.string(), name.front() == '-' ? "./" + name : name};
  zem.folder = folder.build();
  zem.path_prefix = kit.bin.string();
  zem.detached = true;
  zem.output = folder.log("zem.out");
  zem.errors = folder.log("zem.err");
  const int status = run_child(zem);
  std::cerr << file_text(zem.output);
  if (status != 0) std::cerr << file_text(zem.errors);
  std::cerr.flush();
  return status;
}

int run(const std::vector<std::string>& arguments, const char* argv0) {
  std::string error;
  const std::optional<RunCommand> command = parse_run_command(arguments, error);
  if (!command) return fail(kCommandLine, error + "\n" + std::string(kHelp));
  if (command->help) {
    std::cout << kHelp;
    return 0;
  }
  const std::optional<KitPaths> kit = find_kit(own_folder(argv0), error);
  if (!kit) return fail(kNoKit, error);
  const std::optional<fs::path> source = find_source(command->source);
  if (!source) return fail(kSourceUnreadable, "cannot read the source " + command->source);

  BuildFolder folder;
  if (!folder.made()) return fail(kNoKit, "cannot make a scratch folder for the build");
  const std::string name = copy_name(*source);
  std::error_code problem;
  fs::copy_file(*source, folder.build() / name, problem);
  if (problem) {
    return fail(kSourceUnreadable, "cannot copy the source " + source->string() + ": " + problem.message());
  }

  if (const int status = build(*kit, folder, name); status != 0) return status;
  const std::optional<fs::path> image = folder.image();
  if (!image) return fail(kNoKit, "zem reported success but wrote no image");

  Child zemsim;
  zemsim.arguments = {kit->zemsim.string(), "--screen"};
  zemsim.arguments.insert(zemsim.arguments.end(), command->zemsim_arguments.begin(),
                          command->zemsim_arguments.end());
  zemsim.arguments.push_back(image->string());
  return run_child(zemsim);
}

}  // namespace

int main(int argc, char** argv) {
  return kit::base::run_guarded(
      "zemrun", [&] { return run(std::vector<std::string>(argv + 1, argv + argc), argv[0]); });
}
