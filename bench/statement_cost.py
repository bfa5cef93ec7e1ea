#!/usr/bin/env python3
"""Host instructions per line of single statements, under callgrind.

Each statement is compiled alone: a file of 3000 blocks, each a label line
and 30 copies of the statement (a statement text may hold several lines,
written with \\n, such as an IF block).  The figure is the whole run's
instruction count divided by the 90000 copies, so it includes the reading,
dispatch and output every line of that kind costs.  Instruction counts are
stable on a shared machine, where wall time is not.

Run by hand after a release build:
    python3 bench/statement_cost.py build-rel/zem [OLD_ZEM] [-w] [-- STATEMENT ...]

With a second zem the table shows both and the change.  Without statements
the benchmark's own lines are measured.
"""
import os
import re
import subprocess
import sys
import tempfile

BLOCKS = 3000
COPIES = 30

# The statements of the benchmark (bench.py's block), one kind at a time.
DEFAULT_STATEMENTS = [
    "A = B + C",
    "S$ = S$ + R$",
    "IF N% >= 500 GOTO L1",
    "IF A < 10 THEN\\nPRINT \"A is small\", A\\nELSEIF A = 10 THEN\\nPRINT N%\\nELSE\\nLOCATE 1, 2\\nENDIF",
    "FOR I = 1 TO 10\\nNEXT",
    "PRINT N%",
    "LINE 0, 0, 95, 31",
    "PSET 10, 20",
    "POKE ,$F005, 1",
    "DATA 1, 2, 3",
    "READ X",
    "RESTORE L1",
    "GOSUB L1",
    "CLS",
    "R$ = LEFT$(S$, 3)",
    "Q = LEN(S$)",
    "P = PEEK(,$F005)",
    "R = RND(6)",
    "K = INKEY(0)",
]


def write_program(path, statement):
    body = statement.replace("\\n", "\n") + "\n"
    with open(path, "w") as out:
        for n in range(BLOCKS):
            out.write(f"L{n}:\n")
            out.write(body * COPIES)


def instructions(zem, folder, switches):
    """The instructions of one compile of p.zem in the folder."""
    log = os.path.join(folder, "callgrind.log")
    subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + os.path.join(folder, "cg.out"),
                    "--log-file=" + log, zem, "-s", *switches, "p.zem"],
                   cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    with open(log) as text:
        found = re.search(r"Collected : (\d+)", text.read())
    if not found:
        sys.exit(f"no instruction count from callgrind for {zem}")
    return int(found.group(1))


def main():
    args = sys.argv[1:]
    statements = DEFAULT_STATEMENTS
    if "--" in args:
        statements = args[args.index("--") + 1:]
        args = args[:args.index("--")]
    switches = [a for a in args if a.startswith("-")]
    zems = [os.path.abspath(a) for a in args if not a.startswith("-")] or [os.path.abspath("build/zem")]
    copies = BLOCKS * COPIES
    header = f"{'statement':<40} {'new':>8}"
    if len(zems) > 1:
        header += f" {'old':>8} {'change':>8}"
    print(header)
    with tempfile.TemporaryDirectory() as folder:
        for statement in statements:
            write_program(os.path.join(folder, "p.zem"), statement)
            counts = [instructions(zem, folder, switches) / copies for zem in zems]
            name = statement.replace("\\n", " / ")
            name = name if len(name) <= 40 else name[:37] + "..."
            row = f"{name:<40} {counts[0]:>8.0f}"
            if len(counts) > 1:
                row += f" {counts[1]:>8.0f} {100 * (counts[0] - counts[1]) / counts[1]:>7.1f}%"
            print(row)


if __name__ == "__main__":
    main()
