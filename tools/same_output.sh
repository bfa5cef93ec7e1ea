#!/usr/bin/env bash
# Compiles every program of examples/, fuzz/corpus/ and the compiler tests'
# own sources with two builds of zem, compile-only with and without the
# listing (and once with -r -d), and fails when any assembler file,
# diagnostic or exit status differs.
#
#   tools/same_output.sh OLD [NEW]
#
# OLD and NEW are zem programs or git revisions (a revision is built in a
# temporary folder).  NEW defaults to build/zem.  The tests' sources are
# collected by running build/tests/zem_tests with ZEM_COLLECT_SOURCES set
# (ZEM_TESTS names another test program).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 OLD [NEW]" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"; git -C "$top" worktree prune' EXIT

# A zem program from a path or a revision.
zem_of() {
  local what=$1 name=$2
  if [ -x "$what" ] && [ -f "$what" ]; then
    realpath "$what"
    return
  fi
  git -C "$top" worktree add --detach -q "$work/src-$name" "$what" >&2
  cmake -S "$work/src-$name" -B "$work/build-$name" -DZEM_BUILD_TESTS=OFF >/dev/null
  cmake --build "$work/build-$name" -j"$(nproc)" --target zem >/dev/null
  echo "$work/build-$name/zem"
}

old=$(zem_of "$1" old)
new=$(zem_of "${2:-$top/build/zem}" new)

mkdir -p "$work/programs" "$work/tests"
for f in "$top"/examples/*.zem "$top"/fuzz/corpus/*; do
  cp "$f" "$work/programs/$(basename "$f" .zem).zem"
done
tests=${ZEM_TESTS:-$top/build/tests/zem_tests}
if [ -x "$tests" ]; then
  ZEM_COLLECT_SOURCES="$work/programs" "$tests" >/dev/null 2>&1 || true
else
  echo "warning: $tests not found, the tests' sources are not compared" >&2
fi

compile_all() {
  local zem=$1 out=$2 switches=$3
  mkdir -p "$out"
  cp "$work"/programs/*.zem "$out/"
  for src in "$out"/*.zem; do
    status=0
    (cd "$out" && ZEM= setsid "$zem" $switches "$(basename "$src")" >"$src.stdout" 2>"$src.stderr" </dev/null) \
      || status=$?
    echo "$status" >"$src.status"
  done
}

count=$(ls "$work/programs" | wc -l)
failed=0
for switches in "-s" "-ss" "-s -r -d"; do
  tag=${switches// /}
  compile_all "$old" "$work/old$tag" "$switches"
  compile_all "$new" "$work/new$tag" "$switches"
  if ! diff -r "$work/old$tag" "$work/new$tag" >"$work/diff$tag"; then
    echo "zem $switches: outputs differ"
    head -n 40 "$work/diff$tag"
    failed=1
  else
    echo "zem $switches: $count programs, every output identical"
  fi
done
exit $failed
