// Where zemrun finds zem, the kit's programs and the run-time files, from
// its own folder: installed, all programs are in one bin/ and the run-time
// files in ../share/zem/lib; in the build tree, zemrun and the kit's
// programs are in kit/bin, zem two folders up and the run-time files in
// kit/lib.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kit::zemrun {

struct KitPaths {
  std::filesystem::path zem;
  std::filesystem::path zemsim;
  std::filesystem::path bin;  // the kit's programs, which zem runs along PATH
  std::filesystem::path lib;  // zem.o, zemux.o and zem.lib, for zem's -l
};

// On a failure returns nothing and sets `error`, naming the places tried.
std::optional<KitPaths> find_kit(const std::filesystem::path& own_folder, std::string& error);

// The folder of the running program.
std::filesystem::path own_folder(const char* argv0);

}  // namespace kit::zemrun
