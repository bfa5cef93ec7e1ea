#!/usr/bin/env bash
# Makes the kit fuzz targets' seed corpora from the examples' real
# intermediate files: each example is compiled through the kit built in
# build/ (or $BUILD) with -n, and its .s (with the include files it names),
# .ms, .o, .a, .lcm and .psa, the run-time sources, objects and library, and the key
# scripts of the docs become seeds in fuzz/seeds/TARGET/.
#   fuzz/make_seeds.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build}
seeds=$top/fuzz/seeds
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Inputs that once failed (found_*) stay; everything else is made again.
find "$seeds" -type f ! -name 'found_*' -delete 2>/dev/null || true
mkdir -p "$seeds"/{spp88,asm88,object,absolute,link_commands,srecord,key_script}
for source in "$top"/examples/*.zem; do
  name=$(basename "$source" .zem)
  cp "$source" "$work/"
  (cd "$work" && PATH="$build/kit/bin:$PATH" "$build/zem" -n -l "$build/kit/lib" "$name.zem" >/dev/null 2>&1)
  # spp88's seed: the source, then each include file it names after an `@@ NAME` line.
  {
    cat "$work/$name.s"
    for include in pccard.mac api.inc; do
      if grep -q "$include" "$work/$name.s"; then
        echo "@@ $include"
        cat "$build/kit/include/$include"
      fi
    done
  } >"$seeds/spp88/$name"
  cp "$work/$name.ms" "$seeds/asm88/$name"
  cp "$work/$name.o" "$seeds/object/$name"
  cp "$work/$name.a" "$seeds/absolute/$name"
  cp "$work/$name.psa" "$seeds/srecord/$name"
  # The command file with the run-time files named as zem names them, less the folder.
  sed "s|$build/kit/lib/||" "$work/$name.lcm" >"$seeds/link_commands/$name"
done
# The run-time sources, preprocessed, as more of asm88's seeds.
for source in "$top"/kit/runtime/*.s; do
  name=$(basename "$source" .s)
  "$build/kit/bin/spp88" -I "$top/kit/runtime" -o "$work/$name.ms" "$source" >/dev/null
  cp "$work/$name.ms" "$seeds/asm88/runtime_$name"
done
for file in zem.o zemux.o zem.lib; do cp "$build/kit/lib/$file" "$seeds/object/$file"; done
# asm88's seed gets a first byte that picks the listing and cross reference; the source follows.
for seed in "$seeds"/asm88/*; do
  { printf '\003'; cat "$seed"; } >"$seed.tmp" && mv "$seed.tmp" "$seed"
done
printf '%s' '25\n37\n31\n34\n35\n' >"$seeds/key_script/guess"
printf '%s' 'YAMADA\n42\n{idle 3}q' >"$seeds/key_script/name"
printf '%s' '{up}{down}{left}{right}{bs}{esc}{space}{tab}{enter}\xb1\\\{' >"$seeds/key_script/names"
printf 'line one\r\nline two\n' >"$seeds/key_script/lines"
# The build's folder names are no part of a seed.
find "$seeds" -type f -exec sed -i "s|$build/||g; s|$top/||g" {} +
find "$seeds" -type f | wc -l
