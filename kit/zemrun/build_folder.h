// The scratch folder where zemrun builds: the source copied under a name
// zem reads as it is, zem's output files beside it, all removed at the end.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kit::zemrun {

// The source as zem would read it: the name as given, or with ".zem" when
// there is no such file and the name has no extension; nothing when
// neither is a readable file.
std::optional<std::filesystem::path> find_source(const std::string& name);

// The name the copy gets: the source's own, with ".zem" added when zem
// would add it (a name without a dot among its last five characters).
std::string copy_name(const std::filesystem::path& source);

class BuildFolder {
 public:
  // A new folder below $TMPDIR (or /tmp); check made().
  BuildFolder();
  ~BuildFolder();
  BuildFolder(const BuildFolder&) = delete;
  BuildFolder& operator=(const BuildFolder&) = delete;

  bool made() const { return !root_.empty(); }
  std::filesystem::path build() const { return root_ / "build"; }  // the source and zem's files
  std::filesystem::path log(const char* name) const { return root_ / name; }
  // The image zem wrote, if it did.
  std::optional<std::filesystem::path> image() const;

 private:
  std::filesystem::path root_;
};

}  // namespace kit::zemrun
