#!/usr/bin/env python3
"""Compile speed of zem on generated programs of 10^4, 10^5 and 10^6 lines.

Run by hand after a release build:
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j
    python3 bench/bench.py [path/to/zem] [sizes...]

For each size it prints source lines per second, output bytes per second, the
peak resident memory of the compiler, and the ratio of the compile time to
the time of copying the generated .s file (the I/O floor).
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# A word that begins with a slash is a switch, so the source is named
# relative to the folder the compiler runs in.
# One block of statements of every kind; names are reused so that the
# variable table (64 entries) never fills, and labels are numbered.
BLOCK = """L{n}:
A = B + C
N% = C + 1000
W% = N% * 3
X = T[I]
T[I] = 7
M[1,J] = X
S$ = "text {m}"
S$ = S$ + R$
IF A < 10 THEN
PRINT "A is small", A
ELSEIF A = 10 THEN
PRINT N%
ELSE
LOCATE 1, 2
ENDIF
FOR I = 1 TO 10
NEXT
IF N% >= 500 GOTO L{n}
DATA 1, 2, 3
READ X
RESTORE L{n}
CLS
BEEP
PSET 10, 20
LINE 0, 0, 95, 31
K = INKEY(0)
R = RND(6)
R$ = LEFT$(S$, 3)
Q = LEN(S$)
POKE ,$F005, 1
P = PEEK(,$F005)
ASM
\tnop
ENDASM
GOSUB L{n}
' a comment line
"""
BLOCK_LINES = BLOCK.count("\n")


def generate(path, lines):
    blocks = lines // BLOCK_LINES + 1
    with open(path, "w") as out:
        written = 0
        for n in range(blocks):
            text = BLOCK.format(n=n, m=n % 100)
            out.write(text)
            written += BLOCK_LINES
            if written >= lines:
                break
    return written


def compile_once(zem, source, folder):
    start = time.perf_counter()
    proc = subprocess.Popen([zem, "-s", os.path.basename(source)], cwd=folder,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, _ = os.wait4(proc.pid, 0)
    elapsed = time.perf_counter() - start
    return elapsed, os.waitstatus_to_exitcode(status), peak_kb(zem, source, folder)


def peak_kb(zem, source, folder):
    """The compiler's own peak resident memory, from /usr/bin/time, whose
    small process starts it: the rusage this script would get counts the
    Python process it was started from (the child's high-water mark before
    it runs zem)."""
    if not os.path.exists("/usr/bin/time"):
        return 0
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", zem, "-s", os.path.basename(source)], cwd=folder,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return int(proc.stderr.decode("latin-1").strip().splitlines()[-1])


def copy_time(path, folder):
    best = None
    for _ in range(3):
        target = os.path.join(folder, "copy.s")
        start = time.perf_counter()
        shutil.copyfile(path, target)
        elapsed = time.perf_counter() - start
        os.remove(target)
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    zem = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/zem")
    sizes = [int(s) for s in sys.argv[2:]] or [10**4, 10**5, 10**6]
    print(f"{'lines':>9} {'lines/s':>12} {'out MB/s':>9} {'peak RSS':>10} {'vs copy':>8}")
    with tempfile.TemporaryDirectory() as folder:
        for size in sizes:
            source = os.path.join(folder, f"bench{size}.zem")
            lines = generate(source, size)
            best = None
            for _ in range(3):
                elapsed, status, rss_kb = compile_once(zem, source, folder)
                best = elapsed if best is None else min(best, elapsed)
            output = os.path.join(folder, f"bench{size}.s")
            out_bytes = os.path.getsize(output)
            floor = copy_time(output, folder)
            print(f"{lines:>9} {lines / best:>12.0f} {out_bytes / best / 1e6:>9.1f} "
                  f"{rss_kb / 1024:>8.1f}MB {best / floor:>8.1f}"
                  + ("" if status in (0,) else f"  (exit status {status})"))


if __name__ == "__main__":
    main()
