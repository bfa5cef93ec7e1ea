// Runs the built zem program as a child: without a controlling terminal
// (console lines then arrive on the standard error it started with) or under
// a pseudo-terminal.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace zem::testing {

inline std::string read_whole_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ProgramRun {
  int status = -1;       // exit status, or -1 when it did not exit normally
  std::string terminal;  // what the pseudo-terminal showed
  std::string output;
  std::string error;
};

inline std::vector<char*> program_argv(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

inline std::string read_until_closed(int fd) {
  std::string text;
  char buffer[512];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return text;  // end of file, or EIO once the terminal's last user is gone
    }
  }
}

inline int exit_status_of(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void redirect(int fd, const char* path, int flags) {
  int file = open(path, flags, 0644);
  dup2(file, fd);
  close(file);
}

// Runs zem in a new session without a controlling terminal; its standard
// error is a pipe, its standard output a file.
inline ProgramRun run_without_terminal(const std::filesystem::path& scratch,
                                       std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), ZEM_BINARY);
  std::vector<char*> argv = program_argv(arguments);
  const std::string output_path = (scratch / "zem.out").string();
  int error_pipe[2];
  EXPECT_EQ(pipe(error_pipe), 0);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    redirect(0, "/dev/null", O_RDONLY);
    redirect(1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    dup2(error_pipe[1], 2);
    close(error_pipe[0]);
    close(error_pipe[1]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(error_pipe[1]);
  ProgramRun run;
  run.error = read_until_closed(error_pipe[0]);
  close(error_pipe[0]);
  run.status = exit_status_of(pid);
  run.output = read_whole_file(output_path);
  return run;
}

// Runs zem with a pseudo-terminal as its controlling terminal and standard
// input, and files as its standard output and error.
inline ProgramRun run_under_terminal(const std::filesystem::path& scratch,
                                     std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), ZEM_BINARY);
  std::vector<char*> argv = program_argv(arguments);
  const std::string output_path = (scratch / "zem.out").string();
  const std::string error_path = (scratch / "zem.err").string();
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(grantpt(master), 0);
  EXPECT_EQ(unlockpt(master), 0);
  const std::string slave_name = ptsname(master);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    int slave = open(slave_name.c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    termios settings;
    tcgetattr(slave, &settings);
    settings.c_oflag &= ~OPOST;  // line ends reach us as written
    tcsetattr(slave, TCSANOW, &settings);
    dup2(slave, 0);  // also keeps the terminal open for the whole run
    close(slave);
    close(master);
    redirect(1, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    redirect(2, error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ProgramRun run;
  run.terminal = read_until_closed(master);
  close(master);
  run.status = exit_status_of(pid);
  run.output = read_whole_file(output_path);
  run.error = read_whole_file(error_path);
  return run;
}

}  // namespace zem::testing
