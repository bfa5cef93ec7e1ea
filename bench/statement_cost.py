#!/usr/bin/env python3
"""What one statement costs the compiler, in host instructions a line.

For each statement, a program of 3000 blocks, each a label line and 30
copies of the statement, is compiled under callgrind by each zem given; the
instructions of the whole run, divided by the statement lines, are printed
side by side.  Instruction counts do not change with other load on the
machine, so two builds compare in one run.  Run by hand:

  bench/statement_cost.py /work/start/zem build-rel/zem
  bench/statement_cost.py --switches "-s -w" --only 'S$ = "text 5"' build-rel/zem
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

BLOCKS = 3000
COPIES = 30

STATEMENTS = [
    'S$ = S$ + R$',
    'M[1,J] = X',
    'S$ = "text 5"',
    'T[I] = 7',
    'IF N% >= 500 GOTO L1',
    'R$ = LEFT$(S$, 3)',
    'X = T[I]',
    'N% = C + 1000',
    'LINE 0, 0, 95, 31',
    'A = B + C',
    'P = PEEK(,$F005)',
    'DATA 1, 2, 3',
    'Q = LEN(S$)',
    'R = RND(6)',
    'PSET 10, 20',
    'POKE ,$F005, 1',
    'READ X',
    'K = INKEY(0)',
    'RESTORE L1',
    'GOSUB L1',
]


def write_program(path, statement):
    with open(path, 'w') as f:
        for block in range(BLOCKS):
            f.write(f'L{block}:\n')
            f.write((statement + '\n') * COPIES)


def instructions(zem, switches, source):
    """The instructions callgrind counts for one compilation."""
    run = subprocess.run(
        ['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null', zem, *switches,
         os.path.basename(source)],
        cwd=os.path.dirname(source), capture_output=True, text=True, errors='replace')
    found = re.search(r'Collected : (\d+)', run.stderr)
    if not found:
        sys.exit(f'no count from {zem}:\n{run.stderr[-2000:]}')
    return int(found.group(1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('zem', nargs='+', help='zem programs to compare')
    parser.add_argument('--switches', default='-s', help='zem switches (default -s)')
    parser.add_argument('--only', action='append', help='measure only this statement (repeatable)')
    args = parser.parse_args()
    switches = args.switches.split()
    statements = args.only or STATEMENTS
    zems = [os.path.abspath(z) for z in args.zem]
    lines = BLOCKS * COPIES
    print(f'{"statement":<24}' + ''.join(f'{os.path.basename(os.path.dirname(z)) + "/" + os.path.basename(z):>22}'
                                        for z in zems))
    with tempfile.TemporaryDirectory() as work:
        for number, statement in enumerate(statements):
            source = os.path.join(work, f'statement{number}.zem')
            write_program(source, statement)
            costs = [instructions(z, switches, source) / lines for z in zems]
            print(f'{statement:<24}' + ''.join(f'{cost:>22.0f}' for cost in costs))


if __name__ == '__main__':
    main()
