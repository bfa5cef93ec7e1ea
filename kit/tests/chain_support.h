// Running the kit's programs (and zem) as children in a scratch folder, for
// the preprocessor and tool-chain tests.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace kit::chain_test {

struct ProgramResult {
  int status = -1;  // exit status, or -1 when the child did not exit normally
  std::string output;
  std::string error;
};

struct ChildRun {
  std::vector<std::string> arguments;  // arguments[0] is the program's path or name
  std::filesystem::path folder;        // the child's current folder
  std::string input_file;              // its standard input; /dev/null when empty
  std::string path_prefix;             // put before PATH when not empty
  size_t address_space_limit = 0;      // bytes (RLIMIT_AS) when not 0
  // Run as the user nobody when the tests run as root, whom no file mode
  // stops, so that a read-only folder is read-only for the child too.
  bool unprivileged = false;
};

// Runs in a new session with no controlling terminal, so that zem's console
// lines arrive on the child's standard error.
ProgramResult run_program(const ChildRun& child);

// A built kit tool by name, e.g. "spp88".
std::string kit_tool(const std::string& name);

// An empty folder of its own for the current test.
std::filesystem::path fresh_scratch_folder();

std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);

// The file names in `folder`, sorted.
std::vector<std::string> folder_entries(const std::filesystem::path& folder);

}  // namespace kit::chain_test
