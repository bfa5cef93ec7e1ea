#!/usr/bin/env python3
"""Assembly speed of asm88 on a chain of forward-referencing equ lines.

A chain of N links: `e0 equ e1+1`, `e1 equ e2+1`, ... `eN equ 0`, each name
used before the line that gives its value, and a `dw e0` that needs the whole
chain.  An assembler that settles one link per pass over the program takes
time quadratic in N; one that follows the dependencies takes linear time.

Run by hand after a build:
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j2 --target asm88
    python3 bench/equ_chain.py [--asm88 build/kit/bin/asm88] [--runs 3] [sizes...]

For each size it prints the median time of `asm88 chain.ms` and the SHA-256
of the object, which must not change with the speed.  A size may be skipped
when one run takes longer than --limit seconds.
"""
import argparse
import hashlib
import os
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def chain_source(size):
    lines = ["\tcode", "\tdw e0"]
    lines += [f"e{i} equ e{i + 1}+1" for i in range(size)]
    lines += [f"e{size} equ 0", "\tend", ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--asm88", default=os.path.join(TOP, "build", "kit", "bin", "asm88"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--limit", type=float, default=120.0, help="seconds one run may take")
    parser.add_argument("sizes", nargs="*", type=int, default=[1000, 4000, 8000, 20000])
    arguments = parser.parse_args()
    print(f"{'links':>7} {'median s':>9}  object sha256")
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "chain.ms")
        for size in arguments.sizes:
            with open(source, "w") as out:
                out.write(chain_source(size))
            times = []
            for _ in range(arguments.runs):
                start = time.perf_counter()
                try:
                    subprocess.run([arguments.asm88, "chain.ms"], cwd=folder, check=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   timeout=arguments.limit)
                except subprocess.TimeoutExpired:
                    times = None
                    break
                times.append(time.perf_counter() - start)
            if times is None:
                print(f"{size:>7} {'>' + str(arguments.limit):>9}  (stopped)")
                continue
            with open(os.path.join(folder, "chain.o"), "rb") as result:
                digest = hashlib.sha256(result.read()).hexdigest()[:16]
            print(f"{size:>7} {statistics.median(times):>9.3f}  {digest}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
