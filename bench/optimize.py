#!/usr/bin/env python3
"""Code bytes and bus cycles of a suite of programs, with and without -O.

Run by hand after a build:
    cmake -S . -B build && cmake --build build -j2
    python3 bench/optimize.py [build]

The suite is examples/*.zem and bench/programs/*.zem.  A program's key
script is its first line when that reads "' keys: SCRIPT" (the examples get
a common one).  Code bytes are counted from the image's S2 records below
the data area (program and linked run-time routines); bus cycles are
zemsim --stats's count for the whole run.  The program's own bytes are the
code bytes less the linked run-time routines' (the .dbg's `routine` lines):
what the compiler wrote.  Each program's screen and exit
status must come out the same both ways, or the script fails.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(TOP, "build"))
KIT_BIN = os.path.join(BUILD, "kit", "bin")
EXAMPLE_KEYS = "25\\n13\\n7\\nab0{idle 3}x\\n"
DATA_START = 0x104000


def key_script(path):
    with open(path, encoding="latin-1") as source:
        first = source.readline().rstrip("\n")
    match = re.match(r"' keys:\s*(.*)$", first)
    return match.group(1) if match else EXAMPLE_KEYS


def code_bytes(image):
    total = 0
    with open(image) as records:
        for record in records:
            if not record.startswith("S2"):
                continue
            count = int(record[2:4], 16)
            address = int(record[4:10], 16)
            if address < DATA_START:
                total += count - 4  # less the address and the checksum
    return total


def routine_bytes(debug_file):
    total = 0
    with open(debug_file, encoding="latin-1") as lines:
        for line in lines:
            match = re.match(r'routine "[^"]*" [0-9A-F]+ ([0-9A-F]+)', line)
            if match:
                total += int(match.group(1), 16)
    return total


def measure(path, switches, work):
    name = os.path.basename(path)
    shutil.copy(path, os.path.join(work, name))
    env = dict(os.environ, PATH=KIT_BIN + os.pathsep + os.environ["PATH"], ZEM="")
    if name == "graphics.zem":
        switches = switches + ["-r"]
    subprocess.run([os.path.join(BUILD, "zem")] + switches + ["-l", os.path.join(BUILD, "kit", "lib"), name],
                   cwd=work, env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    image = os.path.join(work, name[:-4] + ".psa")
    run = subprocess.run([os.path.join(KIT_BIN, "zemsim"), "--stats", "--screen", "--keys", key_script(path), image],
                         cwd=work, capture_output=True, text=True)
    cycles = int(re.search(r"(\d+) bus cycles", run.stderr).group(1))
    own = code_bytes(image) - routine_bytes(os.path.join(work, name[:-4] + ".dbg"))
    return code_bytes(image), cycles, (run.returncode, run.stdout), own


def main():
    programs = sorted(os.path.join(TOP, "examples", f) for f in os.listdir(os.path.join(TOP, "examples"))
                      if f.endswith(".zem"))
    programs += sorted(os.path.join(TOP, "bench", "programs", f)
                       for f in os.listdir(os.path.join(TOP, "bench", "programs")) if f.endswith(".zem"))
    totals = [0] * 6
    worse = []
    print("| program | bytes | bytes -O | change | cycles | cycles -O | change | own bytes | own bytes -O | change |")
    print("|---|---|---|---|---|---|---|---|---|---|")

    def change(before, after):
        return f"{100 * (after - before) / before:+.1f}%"

    def row(name, v):
        print(f"| {name} | {v[0]} | {v[1]} | {change(v[0], v[1])} | {v[2]} | {v[3]} | {change(v[2], v[3])} "
              f"| {v[4]} | {v[5]} | {change(v[4], v[5])} |")

    with tempfile.TemporaryDirectory() as work:
        for path in programs:
            plain_bytes, plain_cycles, plain_run, plain_own = measure(path, [], work)
            fast_bytes, fast_cycles, fast_run, fast_own = measure(path, ["-O"], work)
            name = os.path.basename(path)[:-4]
            if plain_run != fast_run:
                sys.exit(f"{name}: the run differs with -O")
            if fast_bytes > plain_bytes or fast_cycles > plain_cycles:
                worse.append(name)
            values = (plain_bytes, fast_bytes, plain_cycles, fast_cycles, plain_own, fast_own)
            for i, value in enumerate(values):
                totals[i] += value
            row(name, values)
    row("all", totals)
    if worse:
        print("larger or slower with -O:", ", ".join(worse))


if __name__ == "__main__":
    main()
