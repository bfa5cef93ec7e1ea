#!/usr/bin/env python3
"""asm88's memory per source line and the cost of its listing, for one or two builds.

    python3 bench/asm88_scale.py --new build-rel/kit/bin/asm88 [--old OLD/kit/bin/asm88]
        [--lines 10000 100000 1000000] [--rounds 7] [--callgrind]

For each size, bench/compare.py's generated source (a realistic block of
eight instruction lines, one label and one branch per block) is assembled
with `-l -x` under /usr/bin/time -v (peak resident set of asm88 itself, per
source line), and timed with and without `-l -x` in pairs (A B A B ...,
medians): the listing's share is (with - without) / with.  --callgrind adds
the same share in host instructions at the smallest size, which does not
depend on the machine's load.  A tool that refuses a size (the old input
limits) shows "refused".
"""
import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402


def measure(tool, folder, source, rounds, callgrind):
    if subprocess.run([tool, "-l", "-x", source], cwd=folder, capture_output=True).returncode != 0:
        return None
    rss = compare.peak_rss_kb([tool, "-l", "-x", source], folder)
    plain, listed = compare.paired_medians(lambda: compare.timed([tool, source], folder),
                                           lambda: compare.timed([tool, "-l", "-x", source], folder), rounds)
    counts = None
    if callgrind:
        counts = (compare.callgrind_instructions([tool, source], folder),
                  compare.callgrind_instructions([tool, "-l", "-x", source], folder))
    return rss, plain, listed, counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--new", required=True)
    parser.add_argument("--old")
    parser.add_argument("--lines", type=int, nargs="+", default=[10**4, 10**5, 10**6])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--callgrind", action="store_true")
    args = parser.parse_args()
    tools = [("new", os.path.abspath(args.new))] + ([("old", os.path.abspath(args.old))] if args.old else [])
    print(f"| {'tool':<4} | {'lines':>8} | {'peak MB':>8} | {'bytes/line':>10} | {'s without':>9} | {'s with':>7} | "
          f"{'-l -x share':>11} | instructions -l -x share")
    with tempfile.TemporaryDirectory(prefix="asm88_scale.") as folder:
        for lines in args.lines:
            source = f"big{lines}.ms"
            count = compare.write_asm_source(os.path.join(folder, source), lines)
            for name, tool in tools:
                result = measure(tool, folder, source, args.rounds, args.callgrind and lines == min(args.lines))
                if result is None:
                    print(f"| {name:<4} | {count:>8} | refused")
                    continue
                rss, plain, listed, counts = result
                share = (listed - plain) / listed
                instructions = ""
                if counts:
                    instructions = f"{(counts[1] - counts[0]) / counts[1]:.3f} ({counts[1] / 1e6:.0f} M vs {counts[0] / 1e6:.0f} M)"
                print(f"| {name:<4} | {count:>8} | {rss / 1024:8.1f} | {rss * 1024 / count:10.0f} | {plain:9.3f} | "
                      f"{listed:7.3f} | {share:11.3f} | {instructions}", flush=True)


if __name__ == "__main__":
    main()
