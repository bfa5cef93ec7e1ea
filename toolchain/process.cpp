#include "toolchain/process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace zem {

namespace {

// Owns the file actions of one spawn.
class SpawnFileActions {
 public:
  SpawnFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

std::vector<char*> argument_pointers(const std::vector<std::string>& arguments) {
  std::vector<char*> pointers;
  pointers.reserve(arguments.size() + 1);
  for (const std::string& argument : arguments) {
    pointers.push_back(const_cast<char*>(argument.c_str()));
  }
  pointers.push_back(nullptr);
  return pointers;
}

// A tool that died says nothing of why; the standard error stream, which
// the failed stage shows, gets it.
bool exited_with_success(pid_t pid, const char* name) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  if (WIFSIGNALED(status)) {
    fprintf(stderr, "%s was ended by signal %d (%s)\n", name, WTERMSIG(status), strsignal(WTERMSIG(status)));
    fflush(stderr);
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool run_child_program(const ChildProgram& program) {
  if (program.arguments.empty()) return false;
  SpawnFileActions actions;
  // The file is opened in the child only, as its descriptor 0.
  if (!program.input_file.empty() &&
      posix_spawn_file_actions_addopen(actions.get(), 0, program.input_file.c_str(), O_RDONLY, 0) != 0) {
    return false;
  }
  std::vector<char*> argv = argument_pointers(program.arguments);
  pid_t pid = 0;
  if (int error = posix_spawnp(&pid, argv[0], actions.get(), nullptr, argv.data(), environ); error != 0) {
    fprintf(stderr, "cannot run %s: %s\n", argv[0], strerror(error));
    fflush(stderr);
    return false;
  }
  return exited_with_success(pid, argv[0]);
}

}  // namespace zem
