#include "toolchain/link_commands.h"

#include <unistd.h>

#include <cstdio>
#include <memory>

#include "core/text.h"

namespace zem {

namespace {

bool file_exists(const std::string& name) { return access(name.c_str(), F_OK) == 0; }

struct FileCloser {
  void operator()(FILE* file) const { fclose(file); }
};
using File = std::unique_ptr<FILE, FileCloser>;

// Each line goes out at once, so a missing library leaves the file as far as
// it was written.
void write_line(FILE* file, const std::string& line) {
  fputs(line.c_str(), file);
  fputc('\n', file);
}

// The slot of user n is at 100210h + 4 * (n - 1).
std::string user_placement_line(const BuildOptions& options) {
  return strf("+code -p0x10021%x", static_cast<unsigned>(options.user_number * 4 - 4));
}

std::string area_placement_line(const BuildOptions& options) {
  return strf("+code -p0x10%04x +data -p0x10%04x", static_cast<unsigned>(options.code_offset),
              static_cast<unsigned>(options.data_offset));
}

bool write_library_line(FILE* file, const BuildOptions& options, const std::string& name) {
  std::optional<std::string> found = find_library_file(options, name);
  if (!found) return false;
  write_line(file, *found);
  return true;
}

}  // namespace

std::optional<std::string> find_library_file(const BuildOptions& options, const std::string& name) {
  if (file_exists(name)) return name;
  for (const std::string& folder : options.library_dirs) {
    std::string candidate = folder + "/" + name;
    if (file_exists(candidate)) return candidate;
  }
  return std::nullopt;
}

CommandFileResult write_link_command_file(const BuildOptions& options, const std::string& command_file_name,
                                          const std::string& image_name, const std::string& object_name) {
  File file(fopen(command_file_name.c_str(), "w"));
  if (!file) return CommandFileResult::CannotCreate;
  write_line(file.get(), "-cd -o " + image_name);
  write_line(file.get(), user_placement_line(options));
  if (!write_library_line(file.get(), options, "zem.o")) {
    return CommandFileResult::LibraryMissing;
  }
  write_line(file.get(), area_placement_line(options));
  // Optimized code reaches its first variables through BR, which holds the
  // page where the data area starts: its data must come first there.
  if (options.optimize) write_line(file.get(), object_name);
  if (!write_library_line(file.get(), options, "zemux.o")) {
    return CommandFileResult::LibraryMissing;
  }
  if (!options.optimize) write_line(file.get(), object_name);
  if (!write_library_line(file.get(), options, "zem.lib")) {
    return CommandFileResult::LibraryMissing;
  }
  // A command file cut short by a full disk must not reach the linker.
  bool written = fflush(file.get()) == 0 && !ferror(file.get());
  if (fclose(file.release()) != 0) written = false;
  return written ? CommandFileResult::Written : CommandFileResult::CannotCreate;
}

}  // namespace zem
