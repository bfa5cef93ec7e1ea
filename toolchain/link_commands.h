// The linker command file and the lookup of the run-time library files.
#pragma once

#include <optional>
#include <string>

#include "core/options.h"

namespace zem {

// The name under which a library file exists: the name itself in the current
// folder, else the first "folder/name" of the -l folders in their order.
// Nothing when none of them has it.
std::optional<std::string> find_library_file(const BuildOptions& options, const std::string& name);

enum class CommandFileResult {
  Written,
  CannotCreate,
  LibraryMissing,  // the file keeps the lines written before the missing one
};

// Writes the seven lines that link88 reads on its standard input: the image
// name, the user slot placement, zem.o, the code and data placement,
// zemux.o, the object, zem.lib.
CommandFileResult write_link_command_file(const BuildOptions& options, const std::string& command_file_name,
                                          const std::string& image_name, const std::string& object_name);

}  // namespace zem
