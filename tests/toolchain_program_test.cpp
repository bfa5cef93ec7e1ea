// The built zem program driving fake tools: exit status, the console lines
// without a controlling terminal (they go to the standard error it started
// with) and under a pseudo-terminal (they reach the terminal while standard
// output and error are files).
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "tests/toolchain_fixture.h"

namespace zem {
namespace {

using testing::kDefaultSummary;
using testing::read_file;
using testing::write_file;

struct ProgramRun {
  int status = -1;       // exit status, or -1 when it did not exit normally
  std::string terminal;  // what the pseudo-terminal showed
  std::string output;
  std::string error;
};

std::vector<char*> program_argv(std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return argv;
}

std::string read_until_closed(int fd) {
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

int exit_status_of(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void redirect(int fd, const char* path, int flags) {
  int file = open(path, flags, 0644);
  dup2(file, fd);
  close(file);
}

class ToolchainProgram : public testing::ToolchainFolder {
 protected:
  // Runs zem in a new session without a controlling terminal; its standard
  // error is a pipe, its standard output a file.
  ProgramRun run_without_terminal(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ZEM_BINARY);
    std::vector<char*> argv = program_argv(arguments);
    const std::string output_path = (root_ / "zem.out").string();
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
    run.output = read_file(output_path);
    return run;
  }

  // Runs zem with a pseudo-terminal as its controlling terminal and standard
  // input, and files as its standard output and error.
  ProgramRun run_under_terminal(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), ZEM_BINARY);
    std::vector<char*> argv = program_argv(arguments);
    const std::string output_path = (root_ / "zem.out").string();
    const std::string error_path = (root_ / "zem.err").string();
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
    run.output = read_file(output_path);
    run.error = read_file(error_path);
    return run;
  }
};

const std::string kObjectRunConsole =
    "LINK88:\nHEX88:\n" + std::string(kDefaultSummary) + "  No fatal error(s)\n";

TEST_F(ToolchainProgram, ConsoleLinesReachTheTerminalWhileStreamsAreFiles) {
  write_file(work_ / "prog.o", "object\n");
  ProgramRun run = run_under_terminal({"prog.o"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.terminal, kObjectRunConsole);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.error.find("LINK88:"), std::string::npos) << run.error;
  EXPECT_EQ(run.error.find("fatal"), std::string::npos) << run.error;
  EXPECT_TRUE(testing::fs::exists(work_ / "prog.psa"));
}

struct ProgramCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* failing_tool;      // or nullptr
  bool without_runtime_library;  // zem.lib nowhere to be found
  int status;
  std::string error_ends_with;  // empty: not checked
  std::vector<std::string> error_lacks;
};

// Shows the case by its name in test output.
void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class ToolchainProgramStatus : public ToolchainProgram,
                               public ::testing::WithParamInterface<ProgramCase> {};

TEST_P(ToolchainProgramStatus, ExitStatusAndConsoleOnStandardError) {
  const ProgramCase& c = GetParam();
  write_file(work_ / "prog.o", "object\n");
  if (c.failing_tool) make_tool_fail(c.failing_tool, "exit 1");
  if (c.without_runtime_library) testing::fs::remove(work_ / "zem.lib");

  ProgramRun run = run_without_terminal(c.arguments);
  EXPECT_EQ(run.status, c.status);
  if (!c.error_ends_with.empty()) {
    EXPECT_TRUE(run.error.ends_with(c.error_ends_with)) << run.error;
  }
  for (const std::string& text : c.error_lacks) {
    EXPECT_EQ(run.error.find(text), std::string::npos) << text << " in:\n" << run.error;
  }
  EXPECT_EQ(run.output, "");
}

const ProgramCase kProgramCases[] = {
    {"AllStagesSucceed", {"prog.o"}, nullptr, false, 0, kObjectRunConsole, {}},
    {"ConverterFails",
     {"prog.o"},
     "hex88",
     false,
     255,
     "LINK88:\nHEX88:\n  Fatal error(s)\n",
     {"USER:"}},
    {"MissingLibraryQuiet",
     {"prog.o"},
     nullptr,
     true,
     255,
     "",
     {"Library file not found", "LINK88:", "atal error"}},
    {"MissingLibraryVerbose",
     {"-v", "prog.o"},
     nullptr,
     true,
     255,
     "Library file not found\n",
     {"LINK88:", "atal error"}},
};

INSTANTIATE_TEST_SUITE_P(Runs, ToolchainProgramStatus, ::testing::ValuesIn(kProgramCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zem
