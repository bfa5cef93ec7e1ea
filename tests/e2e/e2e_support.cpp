/*
 * Carries a source text through the compiler and the simulator for the end-to-end tests. compile
 * leaves the image in a scratch folder under a fixed name, and simulate has to be given that same
 * folder to find it; compile_and_run chains the two. The number helpers stand apart and build the
 * padded text a screen is expected to show.
 */
#include "e2e_support.h"

#include <gtest/gtest.h>

#include <sstream>

#include "kit/tests/chain_support.h"

namespace e2e {

namespace fs = std::filesystem;
namespace chain_test = kit::chain_test;
using chain_test::ChildRun;
using chain_test::ProgramResult;

namespace {

// Blank rows are kept but a final newline adds none: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

fs::path compile(const std::string& source) {
  const fs::path folder = chain_test::fresh_scratch_folder();
  chain_test::write_text(folder / "prog.zem", source);
  const std::string library = (fs::path(KIT_BIN_DIR).parent_path() / "lib").string();
  const ProgramResult zem =
      chain_test::run_program({{ZEM_BINARY, "-l", library, "prog.zem"}, folder, "", KIT_BIN_DIR});
  // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; the folder
  // is returned even after a failure.
  EXPECT_EQ(zem.status, 0) << "zem failed:\n" << zem.output << zem.error;
  EXPECT_TRUE(fs::exists(folder / "prog.psa")) << zem.output << zem.error;
  return folder;
}

SimulatorRun simulate(const fs::path& folder, const std::vector<std::string>& options) {
  ChildRun child{{chain_test::kit_tool("zemsim"), "--screen"}, folder, "", ""};
  child.arguments.insert(child.arguments.end(), options.begin(), options.end());
  child.arguments.push_back("prog.psa");
  const ProgramResult result = chain_test::run_program(child);
  return {result.status, lines_of(result.output), result.error};
}

SimulatorRun compile_and_run(const std::string& source, const std::string& keys) {
  const fs::path folder = compile(source);
  // An empty script leaves out --keys altogether.
  return simulate(folder,
                  keys.empty() ? std::vector<std::string>{} : std::vector<std::string>{"--keys", keys});
}

namespace {

std::string right_aligned(unsigned value, size_t places) {
  std::string text = std::to_string(value);
  // The size test also keeps the unsigned subtraction from wrapping: in two places 7 becomes " 7",
  // while 255 stays as it is.
  return text.size() < places ? std::string(places - text.size(), ' ') + text : text;
}

}  // namespace

std::string printed_byte(unsigned value) { return right_aligned(value, 2); }

std::string printed_word(unsigned value) { return right_aligned(value, 4); }

}  // namespace e2e
