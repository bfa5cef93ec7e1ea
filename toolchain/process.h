// Starting the tool-chain programs as child processes.
#pragma once

#include <string>
#include <vector>

namespace zem {

// One call of a tool: the argument vector (the first argument is the program,
// looked up along PATH) and, when not empty, a file the child reads as its
// standard input.  Our own standard input is never touched.
struct ChildProgram {
  std::vector<std::string> arguments;
  std::string input_file;
};

// Starts the program directly, without a shell, so no name in the arguments
// can change what is run, and waits for it.  True only when it started and
// exited with status 0; a missing program or death by a signal is false.
bool run_child_program(const ChildProgram& program);

}  // namespace zem
