/*
 * Runs one program and turns its end into a single status. run_child prepares the arguments,
 * environment and paths, sets the signal handling, forks and waits, while the child goes through
 * become() to execve. g_child is the only state shared with the signal handler, so one child at a
 * time can be served.
 */
#include "kit/zemrun/child.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

extern char** environ;

namespace kit::zemrun {

namespace {

// The handler reads this at any moment, hence the type; 0 means there is no child to signal.
volatile std::sig_atomic_t g_child = 0;

extern "C" void pass_on(int number) {
  if (g_child > 0) kill(static_cast<pid_t>(g_child), number);
}

// The environment with PATH led by `prefix`.
std::vector<std::string> environment(const std::string& prefix) {
  std::vector<std::string> variables;
  bool have_path = false;
  for (char** variable = environ; *variable; ++variable) {
    std::string text = *variable;
    // An existing PATH keeps its value behind the prefix: "PATH=/bin" with the prefix "/k" becomes
    // "PATH=/k:/bin".
    if (!prefix.empty() && text.rfind("PATH=", 0) == 0) {
      text = "PATH=" + prefix + ":" + text.substr(5);
      have_path = true;
    }
    variables.push_back(std::move(text));
  }
  if (!prefix.empty() && !have_path) variables.push_back("PATH=" + prefix + ":/usr/bin:/bin");
  return variables;
}

// The pointers lead into `texts`, which must outlive them unchanged; execve needs the null at the
// end.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& text : texts) list.push_back(text.data());
  list.push_back(nullptr);
  return list;
}

// In the child, between fork and exec: only calls safe there.
[[noreturn]] void become(const Child& child, char* const* argv, char* const* envp, const char* folder,
                         const char* output, const char* errors) {
  // An ignored signal stays ignored across execve, so without these resets the child would not
  // react to Ctrl-C.
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGQUIT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGHUP, SIG_DFL);
  if (folder && chdir(folder) != 0) _exit(127);
  if (child.detached) {
    setsid();
    const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errors, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) _exit(127);
  }
  execve(argv[0], argv, envp);
  _exit(127);
}

}  // namespace

int run_child(const Child& child) {
  // All strings are built before the fork, because allocating memory in the child is not safe
  // there.
  std::vector<std::string> arguments = child.arguments;
  std::vector<std::string> variables = environment(child.path_prefix);
  std::vector<char*> argv = pointers(arguments);
  std::vector<char*> envp = pointers(variables);
  const std::string folder = child.folder.string();
  const std::string output = child.output.string();
  const std::string errors = child.errors.string();

  struct sigaction ignore {
  }, forward{}, saved[4]{};
  ignore.sa_handler = SIG_IGN;
  forward.sa_handler = pass_on;
  sigemptyset(&ignore.sa_mask);
  sigemptyset(&forward.sa_mask);
  sigaction(SIGINT, &ignore, &saved[0]);
  sigaction(SIGQUIT, &ignore, &saved[1]);
  sigaction(SIGTERM, &forward, &saved[2]);
  sigaction(SIGHUP, &forward, &saved[3]);

  int status = 127;
  const pid_t pid = fork();
  if (pid == 0) {
    become(child, argv.data(), envp.data(), folder.empty() ? nullptr : folder.c_str(), output.c_str(),
           errors.c_str());
  }
  if (pid > 0) {
    g_child = pid;
    int raw = 0;
    pid_t waited = 0;
    do {
      // A forwarded SIGTERM or SIGHUP interrupts the wait, which must then go on until the child
      // has really ended.
      waited = waitpid(pid, &raw, 0);
    } while (waited < 0 && errno == EINTR);
    g_child = 0;
    if (waited == pid && WIFEXITED(raw)) status = WEXITSTATUS(raw);
    // A child ended by SIGTERM, signal 15, gives 143.
    if (waited == pid && WIFSIGNALED(raw)) status = 128 + WTERMSIG(raw);
  }
  sigaction(SIGINT, &saved[0], nullptr);
  sigaction(SIGQUIT, &saved[1], nullptr);
  sigaction(SIGTERM, &saved[2], nullptr);
  sigaction(SIGHUP, &saved[3], nullptr);
  return status;
}

}  // namespace kit::zemrun
