/*
 * Works out where the kit's parts are from the folder of the running program. find_kit tries the
 * places for each part in order, and first_file collects what is missing in one shared text, which
 * becomes the error.
 */
#include "kit/zemrun/kit_paths.h"

#include <system_error>
#include <vector>

namespace kit::zemrun {

namespace fs = std::filesystem;

namespace {

bool is_file(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored);
}

// The first of the candidates that is a file; when there is none, `missing`
// gets what was looked for and where.
std::optional<fs::path> first_file(const std::string& what, const std::vector<fs::path>& candidates,
                                   std::string& missing) {
  std::string tried;
  for (const fs::path& candidate : candidates) {
    if (is_file(candidate)) return candidate.lexically_normal();
    // The paths are tidied for the message, so "/k/kit/bin/../../zem" is shown as "/k/zem".
    tried += (tried.empty() ? "" : " or ") + candidate.lexically_normal().string();
  }
  missing += (missing.empty() ? "" : "; ") + what + " is not at " + tried;
  return std::nullopt;
}

}  // namespace

std::optional<KitPaths> find_kit(const fs::path& own_folder, std::string& error) {
  std::string missing;
  const std::optional<fs::path> zem =
      first_file("zem", {own_folder / "zem", own_folder / ".." / ".." / "zem"}, missing);
  const std::optional<fs::path> zemsim = first_file("zemsim", {own_folder / "zemsim"}, missing);
  const std::optional<fs::path> runtime = first_file(
      "the run-time file zem.o",
      {own_folder / ".." / "share" / "zem" / "lib" / "zem.o", own_folder / ".." / "lib" / "zem.o"}, missing);
  // Checked only after all three searches, so one message names every missing part.
  if (!zem || !zemsim || !runtime) {
    error = "cannot find the kit: " + missing;
    return std::nullopt;
  }
  return KitPaths{*zem, *zemsim, own_folder, runtime->parent_path()};
}

fs::path own_folder(const char* argv0) {
  std::error_code problem;
  // The link gives the program's real place even when it was started through PATH; argv0 serves
  // only when the link can't be read.
  const fs::path self = fs::read_symlink("/proc/self/exe", problem);
  if (!problem) return self.parent_path();
  return fs::absolute(argv0, problem).parent_path();
}

}  // namespace kit::zemrun
