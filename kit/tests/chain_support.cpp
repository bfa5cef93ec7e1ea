#include "chain_support.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "kit/base/file_io.h"

namespace kit::chain_test {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

namespace fs = std::filesystem;

namespace {

void redirect(int fd, const std::string& path, int flags) {
  int file = open(path.c_str(), flags, 0644);
  if (file < 0) _exit(126);
  dup2(file, fd);
  close(file);
}

int exit_status_of(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ProgramResult run_program(const ChildRun& child) {
  // The captured streams live beside the scratch folder, not in it, so a
  // test can check what a run left in its folder.
  const fs::path capture = fs::path(KIT_TEST_TMP) / "captured";
  fs::create_directories(capture);
  const std::string tag = std::to_string(getpid());
  const std::string output_path = (capture / ("out" + tag)).string();
  const std::string error_path = (capture / ("err" + tag)).string();
  std::vector<std::string> arguments = child.arguments;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::string path = child.path_prefix;
  if (const char* inherited = std::getenv("PATH")) {
    path += (path.empty() ? "" : ":") + std::string(inherited);
  }

  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    // A tool built with AddressSanitizer reserves terabytes of address
    // space for its shadow memory, which the cap would refuse before main;
    // there the tools' own input limits are what the test sees.
    if (child.address_space_limit > 0 && !kAddressSanitizer) {
      const rlimit limit{child.address_space_limit, child.address_space_limit};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (!child.folder.empty() && chdir(child.folder.c_str()) != 0) _exit(126);
    setenv("PATH", path.c_str(), 1);
    unsetenv("ZEM");  // switches from the environment would change zem's runs
    redirect(0, child.input_file.empty() ? "/dev/null" : child.input_file, O_RDONLY);
    redirect(1, output_path, O_WRONLY | O_CREAT | O_TRUNC);
    redirect(2, error_path, O_WRONLY | O_CREAT | O_TRUNC);
    constexpr uid_t kNobody = 65534;
    if (child.unprivileged && geteuid() == 0) {
      // The program is opened while still root: the build tree may lie in a
      // folder that nobody cannot enter (a clone in a private temporary
      // folder), and only the run itself is to be unprivileged.
      const int program = open(argv[0], O_RDONLY | O_CLOEXEC);
      if (program < 0 || setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) {
        _exit(126);
      }
      fexecve(program, argv.data(), environ);
      _exit(127);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  ProgramResult run;
  run.status = exit_status_of(pid);
  run.output = read_text(output_path);
  run.error = read_text(error_path);
  fs::remove(output_path);
  fs::remove(error_path);
  return run;
}

std::string kit_tool(const std::string& name) { return (fs::path(KIT_BIN_DIR) / name).string(); }

fs::path fresh_scratch_folder() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  std::replace(name.begin(), name.end(), '/', '_');
  const fs::path folder = fs::path(KIT_TEST_TMP) / name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

std::string read_text(const fs::path& path) { return base::read_file(path.string()).value_or(""); }

void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

std::vector<std::string> folder_entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kit::chain_test
