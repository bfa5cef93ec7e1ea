#!/usr/bin/env bash
# Simulator speed on a compiled program: compiles bench/busy.zem with zem
# through the kit in build/ (or $BUILD) and runs it in zemsim --stats, which
# prints the simulated bus cycles per host second and the ratio to the
# device's 2 million a second.  Run by hand after a build.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/bench/busy.zem" "$work/"
cd "$work"
PATH="$build/kit/bin:$PATH" "$build/zem" -l "$build/kit/lib" busy.zem >/dev/null 2>&1
for run in 1 2 3; do
  "$build/kit/bin/zemsim" --stats --max-cycles 0 busy.psa 2>&1 >/dev/null | grep cycles/s
done
