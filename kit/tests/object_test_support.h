// Helpers for the tests of the object-file tools: a scratch folder per
// test, files written into it and the tools run in it.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/base/file_io.h"

namespace kit::test {

using namespace kit::object;

struct ToolRun {
  int status = -1;
  std::string errors;  // standard error
};

// A fresh folder named after the running test.
class ScratchFolder {
 public:
  ScratchFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    path_ = std::filesystem::path(KIT_TEST_TMP) / "objects" / name;
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }

  std::string path(const std::string& name) const { return (path_ / name).string(); }

  void write(const std::string& name, const std::string& text) const {
    std::ofstream out(path(name), std::ios::binary);
    out << text;
  }

  std::string read(const std::string& name) const { return base::read_file(path(name)).value_or(""); }

  bool exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

  // Runs a kit tool in this folder, standard input from `input_file` when
  // given.
  ToolRun run(const std::string& tool, const std::string& arguments,
              const std::string& input_file = "") const {
    std::string command = "cd '" + path_.string() + "' && '" + std::string(KIT_BIN_DIR) + "/" + tool + "' " +
                          arguments + (input_file.empty() ? " < /dev/null" : " < '" + input_file + "'") +
                          " 2> tool.err";
    int status = std::system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.errors = read("tool.err");
    return run;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace kit::test
