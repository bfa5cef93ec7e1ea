// Velora B programs compiled by zem (with the kit's tools on the PATH and
// the run-time files of the build's kit/lib) and run by zemsim.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

struct SimulatorRun {
  int status = -1;
  std::vector<std::string> screen;  // the text screen's 3 rows, trailing blanks removed
  std::string error;                // zemsim's messages
};

// Compiles `source` as prog.zem in a fresh folder of the current test and
// returns the folder (the test fails when zem does; the image is then
// missing).
std::filesystem::path compile(const std::string& source);

// Runs the folder's prog.psa with --screen and the extra options.
SimulatorRun simulate(const std::filesystem::path& folder, const std::vector<std::string>& options = {});

// A number as PRINT places it: a byte in two places, three from 100 on; a
// word in four places, five from 10000 on.
std::string printed_byte(unsigned value);
std::string printed_word(unsigned value);

// Both, with a key script.
SimulatorRun compile_and_run(const std::string& source, const std::string& keys = "");

}  // namespace e2e
