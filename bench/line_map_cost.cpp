// The cost of the line map: compiles one source in memory, alternately with
// and without keeping which source line wrote which output lines, and prints
// the best time of each and their ratio; with "with" or "without" as the
// second argument, compiles once that way (for an instruction count under
// callgrind, which a busy machine does not disturb).  bench/line_map.sh
// builds and runs it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler/compile_unit.h"

namespace {

double compile_seconds(const std::string& source, bool keep_map) {
  auto start = std::chrono::steady_clock::now();
  zem::Output out;
  if (keep_map) out.keep_line_map();
  zem::CompileContext ctx(out);
  zem::LineReader reader(source);
  zem::StringSink diagnostics;
  zem::compile_unit(ctx, reader, "bench.zem", diagnostics);
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fputs("usage: line_map_cost SOURCE [RUNS | with | without]\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string source = text.str();
  const std::string mode = argc > 2 ? argv[2] : "";
  if (mode == "with" || mode == "without") {
    compile_seconds(source, mode == "with");
    return 0;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 7;
  double best_without = 1e9;
  double best_with = 1e9;
  for (int i = 0; i < runs; ++i) {
    best_without = std::min(best_without, compile_seconds(source, false));
    best_with = std::min(best_with, compile_seconds(source, true));
  }
  printf("without the line map %.3f s, with it %.3f s: %+.1f%%\n", best_without, best_with,
         (best_with / best_without - 1) * 100);
  return 0;
}
