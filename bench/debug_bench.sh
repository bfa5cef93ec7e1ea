#!/usr/bin/env bash
# The simulator's speed with the debugger attached and in --live, against a
# plain batch run: compiles bench/busy.zem with zem through the kit in build/
# (or $BUILD) and runs it three ways, each printing zemsim --stats' line:
#   batch      zemsim --stats busy.psa
#   debugger   the same under --debug-script with the one command `continue`
#              (no breakpoint)
#   live       zemsim --live --speed max in a tmux pane of 80 x 24
# Run by hand after a build; needs tmux for the live run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
sim="$build/kit/bin/zemsim"
work=$(mktemp -d)
socket="zemsim-bench-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$top/bench/busy.zem" "$work/"
cd "$work"
PATH="$build/kit/bin:$PATH" "$build/zem" -l "$build/kit/lib" busy.zem >/dev/null 2>&1
echo continue > continue.txt
for run in 1 2 3; do
  echo -n "batch:    "
  "$sim" --stats --max-cycles 0 busy.psa 2>&1 >/dev/null | grep cycles/s
  echo -n "debugger: "
  "$sim" --stats --max-cycles 0 --debug-script continue.txt busy.psa 2>&1 >/dev/null | grep cycles/s
  if command -v tmux >/dev/null; then
    rm -f live.txt done.txt
    tmux -f /dev/null -L "$socket" new-session -d -x 80 -y 24 \
      "'$sim' --live --speed max --stats busy.psa 2> live.txt; touch done.txt"
    while [ ! -e done.txt ]; do sleep 0.2; done
    echo -n "live:     "
    grep cycles/s live.txt
  fi
done
