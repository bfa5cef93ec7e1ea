#!/usr/bin/env bash
# What keeping the line map costs the compiler: builds bench/line_map_cost.cpp
# against a release build in build-release/ (or $BUILD) and runs it on the
# 10^6-line program of bench/bench.py.  Run by hand.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build-release}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEM_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j --target line_map_cost >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$top/bench" "$work/bench.zem" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import bench  # bench.py runs its own measurement only as a script
bench.generate(sys.argv[2], 10**6)
PY
"$build/line_map_cost" "$work/bench.zem" "${RUNS:-7}"
# Instruction counts, which other load on the machine does not change.
if command -v valgrind >/dev/null; then
  for mode in without with; do
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.$mode" "$build/line_map_cost" "$work/bench.zem" $mode \
      2>&1 | sed -n 's/.*Collected : /'"$mode"' the line map: instructions /p'
  done
fi
