// spp88 on arbitrary bytes as a source and its include files, in process.
// The input is split into files at lines `@@ NAME`: the text before the
// first is main.s, each such line starts the file NAME.  They are written
// to a folder of their own in memory (a tmpfs under /dev/shm when there is
// one), the current folder while the target runs, so includes find them
// and nothing else of the machine.  Checked: every message is a diagnostic
// of a line or of spp88, and asm88 reads every line marker of the output.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "kit/asm88/diagnostics.h"
#include "kit/asm88/source_text.h"
#include "kit/base/file_io.h"
#include "kit/spp88/preprocessor.h"

namespace fs = std::filesystem;

namespace {

struct File {
  std::string name;
  std::string text;
};

// A name made of letters, digits and `._-`, at most 32 of them.
std::string file_name(std::string_view written) {
  std::string name;
  for (char c : written) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    if (plain && name.size() < 32) name += c;
  }
  if (name.empty() || name == "." || name == "..") name = "f";
  return name;
}

std::vector<File> split_files(std::string_view input) {
  std::vector<File> files{{"main.s", ""}};
  size_t start = 0;
  while (start <= input.size()) {
    size_t end = input.find('\n', start);
    const bool last = end == std::string_view::npos;
    if (last) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    if (line.substr(0, 3) == "@@ ") {
      files.push_back({file_name(line.substr(3)), ""});
    } else {
      files.back().text.append(line);
      if (!last) files.back().text += '\n';
    }
    if (last) break;
    start = end + 1;
  }
  return files;
}

// A folder of this process's own, made for each input and removed after it.
fs::path folder() {
  static const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  return base / ("spp88_fuzz." + std::to_string(::getpid()));
}

// Writes the files, preprocesses main.s and checks the result.
void preprocess_and_check(std::string_view input) {
  for (const File& file : split_files(input)) {
    std::ofstream(folder() / file.name, std::ios::binary | std::ios::app) << file.text;
  }
  // The preprocessor streams its output to a file; the check reads it back.
  const std::string output_name = (folder() / "main.ms").string();
  kit::base::OutputStream out(output_name);
  kit::spp88::Preprocessor preprocessor(kit::spp88::PreprocessorOptions{}, out);
  const bool ok = preprocessor.run("main.s");
  for (const std::string& line : preprocessor.diagnostics()) {
    if (!kit::fuzz::is_diagnostic(line, "spp88")) kit::fuzz::fail("diagnostic form", line);
  }
  if (ok != preprocessor.diagnostics().empty()) kit::fuzz::fail("result and diagnostics disagree", "");
  // A marker written in the source passes through as it is; only spp88's own must read.
  if (!ok || input.find("#line") != std::string_view::npos) return;
  std::string error;
  if (!out.commit(error)) kit::fuzz::fail("the output cannot be written", error);
  const std::optional<std::string> text = kit::base::read_file(output_name);
  if (!text) kit::fuzz::fail("the output cannot be read back", output_name);
  kit::asm88::SourceText source;
  kit::asm88::Diagnostics diagnostics(source.files);
  kit::asm88::read_source_text("main.ms", *text, source, diagnostics);
  for (const std::string& line : diagnostics.lines()) {
    if (line.find("Malformed #line marker") != std::string::npos) {
      kit::fuzz::fail("asm88 cannot read a marker", *text);
    }
  }
}

}  // namespace

// The target works in its folder, which goes after each input: unless told
// otherwise, libFuzzer writes a crashing input to the folder the run
// started in.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments(*argv, *argv + *argc);
  static std::string prefix = "-artifact_prefix=" + fs::current_path().string() + "/";
  for (char* argument : arguments) {
    if (std::string_view(argument).rfind("-artifact_prefix=", 0) == 0) prefix.clear();
  }
  if (!prefix.empty()) {
    arguments.push_back(prefix.data());
    arguments.push_back(nullptr);
    *argc = static_cast<int>(arguments.size()) - 1;
    *argv = arguments.data();
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fs::path started_in = fs::current_path();
  fs::remove_all(folder());
  fs::create_directories(folder());
  fs::current_path(folder());
  preprocess_and_check(std::string_view(reinterpret_cast<const char*>(data), size));
  fs::current_path(started_in);
  fs::remove_all(folder());
  return 0;
}
