// A scratch folder with fake tool-chain programs for the tool-chain tests.
//
// Each fake tool is a small shell script that logs its call to calls.log
// (the program name, then every argument in brackets), writes one line to
// its standard output and one to its standard error, runs fail.<tool> when
// the test left such a file (e.g. "exit 1"), and otherwise writes the file
// the next stage reads.  link88 keeps what it read on its standard input in
// link88.stdin; hex88 copies image.psa to the .psa name it is given.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace zem::testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// The last S2 record holds 13h bytes at 101230h; an earlier one lies higher,
// so only file order can pick the right one.
inline const char kDefaultImage[] =
    "S00600004844521B\n"
    "S2141020000102030405060708090A0B0C0D0E0F1011AA\n"
    "S2131012300102030405060708090A0B0C0D0E0FBB\n"
    "S804101000EA\n";

inline const char kDefaultSummary[] = "\nUSER: 1 (100210)\nCODE: 101000 - 10123f (575bytes)\nDATA: 104000\n";

inline std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

inline std::string fake_tool_script(const std::string& tool, const fs::path& log_dir,
                                    const std::string& action) {
  const char* script_template = R"(#!/bin/sh
{ printf '%s' '@TOOL@'; for a in "$@"; do printf ' [%s]' "$a"; done; printf '\n'; } >> @DIR@/calls.log
echo '@TOOL@ says hello'
echo '@TOOL@ complains' >&2
if [ -f @DIR@/fail.@TOOL@ ]; then . @DIR@/fail.@TOOL@; fi
)";
  std::string script = replace_all(script_template, "@TOOL@", tool);
  script = replace_all(script, "@DIR@", "'" + log_dir.string() + "'");
  return script + action + "\n";
}

// Descriptors 1 and 2 are sent to files while a call runs; afterwards a
// marker is written to each, which shows up only if the call put the
// descriptors back.
struct CapturedOutput {
  std::string output;
  std::string error;
};

inline constexpr char kRestoredMarker[] = "<restored>";

template <typename Call>
CapturedOutput capture_standard_streams(const fs::path& dir, Call call) {
  const fs::path output_path = dir / "captured.out";
  const fs::path error_path = dir / "captured.err";
  fflush(stdout);
  fflush(stderr);
  int saved_output = dup(1);
  int saved_error = dup(2);
  int output_file = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int error_file = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(output_file, 1);
  dup2(error_file, 2);
  close(output_file);
  close(error_file);
  call();
  fflush(stdout);
  fflush(stderr);
  [[maybe_unused]] ssize_t written = write(1, kRestoredMarker, sizeof kRestoredMarker - 1);
  written = write(2, kRestoredMarker, sizeof kRestoredMarker - 1);
  dup2(saved_output, 1);
  dup2(saved_error, 2);
  close(saved_output);
  close(saved_error);
  return {read_file(output_path), read_file(error_path)};
}

// A fresh folder with bin/ (the fake tools, first on PATH) and work/ (the
// current folder, holding zem.o, zemux.o and zem.lib).
class ToolchainFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(ZEM_TEST_TMP);
    std::string pattern = std::string(ZEM_TEST_TMP) + "/toolchain-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    bin_ = root_ / "bin";
    work_ = root_ / "work";
    fs::create_directories(bin_);
    fs::create_directories(work_);
    install_fake_tools();
    write_file(root_ / "image.psa", kDefaultImage);
    for (const char* library : {"zem.o", "zemux.o", "zem.lib"}) {
      write_file(work_ / library, "lib\n");
    }

    old_directory_ = fs::current_path();
    fs::current_path(work_);
    const char* path = getenv("PATH");
    old_path_ = path ? path : "";
    setenv("PATH", (bin_.string() + ":" + old_path_).c_str(), 1);
  }

  void TearDown() override {
    if (old_directory_.empty()) return;  // SetUp stopped early
    setenv("PATH", old_path_.c_str(), 1);
    fs::current_path(old_directory_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  void install_fake_tools() {
    const std::string dir = "'" + root_.string() + "'";
    install_tool("spp88", "cp \"$3\" \"$2\"");
    install_tool("asm88", "base=\"${5%.ms}\"; cp \"$5\" \"$base.o\"; echo list > \"$base.e\"");
    install_tool("link88", "cat > " + dir +
                               "/link88.stdin\n"
                               "out=$(sed -n '1s/^-cd -o //p' " +
                               dir +
                               "/link88.stdin)\n"
                               "echo image > \"$out\"");
    install_tool("hex88", "cp " + dir + "/image.psa \"$2\"");
  }

  void install_tool(const std::string& tool, const std::string& action) {
    const fs::path script = bin_ / tool;
    write_file(script, fake_tool_script(tool, root_, action));
    fs::permissions(script, fs::perms::owner_all);
  }

  // The next call of the tool runs these shell lines first.
  void make_tool_fail(const std::string& tool, const std::string& how) {
    write_file(root_ / ("fail." + tool), how + "\n");
  }

  std::string calls() const { return read_file(root_ / "calls.log"); }
  std::string linker_input() const { return read_file(root_ / "link88.stdin"); }

  // The files of the current folder whose names start with the prefix.
  std::set<std::string> files_named(const std::string& prefix) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_)) {
      std::string name = entry.path().filename().string();
      if (name.rfind(prefix, 0) == 0) names.insert(name);
    }
    return names;
  }

  fs::path root_, bin_, work_;

 private:
  fs::path old_directory_;
  std::string old_path_;
};

}  // namespace zem::testing
