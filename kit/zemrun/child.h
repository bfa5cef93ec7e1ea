// Running zem and zemsim as children of zemrun.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace kit::zemrun {

struct Child {
  std::vector<std::string> arguments;  // arguments[0] is the program's path
  std::filesystem::path folder;        // its current folder; empty: ours
  std::string path_prefix;             // put before PATH when not empty
  // Without a controlling terminal (its console lines then go to standard
  // error), its standard output and error into these files.
  bool detached = false;
  std::filesystem::path output;
  std::filesystem::path errors;
};

// Starts the child and waits for it: its exit status, 128 + the signal
// that ended it, or 127 when it could not be started.  While it runs, a
// Ctrl-C or Ctrl-\ of the terminal is the child's alone, and SIGTERM and
// SIGHUP sent to zemrun are passed on to it.
int run_child(const Child& child);

}  // namespace kit::zemrun
