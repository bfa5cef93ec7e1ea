/*
 * Finds the source, picks the name for its copy and owns the scratch folder of one build.
 * find_source and copy_name share one rule for extensions, so a name found without ".zem" still
 * gets it in the copy. The folder lives as long as its BuildFolder object.
 */
#include "kit/zemrun/build_folder.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

namespace kit::zemrun {

namespace fs = std::filesystem;

namespace {

// "a.basi" has an extension, since 1 + 5 >= 6, but "a.basic" has none, since 1 + 5 < 7.
bool has_extension(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && dot + 5 >= name.size();
}

bool readable_file(const fs::path& path) {
  std::error_code ignored;
  return fs::is_regular_file(path, ignored) && std::ifstream(path).good();
}

}  // namespace

std::optional<fs::path> find_source(const std::string& name) {
  if (readable_file(name)) return fs::path(name);
  if (!has_extension(fs::path(name).filename().string()) && readable_file(name + ".zem")) {
    return fs::path(name + ".zem");
  }
  return std::nullopt;
}

std::string copy_name(const fs::path& source) {
  std::string name = source.filename().string();
  if (!has_extension(name)) name += ".zem";
  return name;
}

BuildFolder::BuildFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/zemrun-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable buffer with a closing zero.
  std::vector<char> text(pattern.begin(), pattern.end());
  text.push_back('\0');
  if (!mkdtemp(text.data())) return;
  root_ = text.data();
  std::error_code problem;
  fs::create_directory(build(), problem);
  if (problem) {
    fs::remove_all(root_, problem);
    // An empty root_ is what made() and the destructor take as no folder.
    root_.clear();
  }
}

BuildFolder::~BuildFolder() {
  if (root_.empty()) return;
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::optional<fs::path> BuildFolder::image() const {
  std::error_code problem;
  for (const fs::directory_entry& entry : fs::directory_iterator(build(), problem)) {
    if (entry.path().extension() == ".psa") return entry.path();
  }
  return std::nullopt;
}

}  // namespace kit::zemrun
