#!/usr/bin/env python3
"""Host instructions per line that `zem -s` spends on single statements.

    python3 bench/statement_cost.py [--zem build-rel/zem] [--switch -w] [STATEMENT ...]

Each statement is compiled from a file of 3000 blocks, a label line followed
by 30 copies of it, and the callgrind instruction count of that run is
divided by the file's lines.  A file of label lines alone is measured too,
so that the start-up and the labels' share can be told apart.  Instruction
counts do not depend on the machine's load, so two builds compare run by run.
"""
import argparse
import os
import re
import subprocess
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

BLOCKS = 3000
COPIES = 30

DEFAULT_STATEMENTS = [
    "A = B + C",
    "N% = C + 1000",
    "X = T[I]",
    "T[I] = 7",
    "M[1,J] = X",
    'S$ = "text 5"',
    "S$ = S$ + R$",
    "R$ = LEFT$(S$, 3)",
    "Q = LEN(S$)",
    "P = PEEK(,$F005)",
]


def write_program(path, statement):
    with open(path, "w") as f:
        for block in range(BLOCKS):
            f.write(f"L{block}:\n")
            if statement:
                f.write((statement + "\n") * COPIES)


def instructions(arguments, folder):
    # zem's banner is not UTF-8: the count is read from bytes.
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + arguments,
                            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
    return int(re.search(rb"refs:\s+([\d,]+)", result.stderr).group(1).replace(b",", b""))


def cost_per_line(zem, switches, statement, folder):
    path = os.path.join(folder, "s.zem")
    write_program(path, statement)
    lines = BLOCKS * (1 + (COPIES if statement else 0))
    return instructions([zem] + switches + ["s.zem"], folder) / lines


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zem", default=os.path.join(TOP, "build-rel", "zem"))
    parser.add_argument("--switch", action="append", default=[], help="an extra switch, e.g. -w")
    parser.add_argument("statements", nargs="*")
    args = parser.parse_args()
    zem = os.path.abspath(args.zem)
    switches = ["-s"] + args.switch
    with tempfile.TemporaryDirectory() as folder:
        print(f"{'(labels alone)':24} {cost_per_line(zem, switches, '', folder):8.0f}")
        for statement in args.statements or DEFAULT_STATEMENTS:
            print(f"{statement:24} {cost_per_line(zem, switches, statement, folder):8.0f}")


if __name__ == "__main__":
    main()
