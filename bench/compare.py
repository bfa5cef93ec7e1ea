#!/usr/bin/env python3
"""Every tool against its yardstick or its own earlier build, in one run, as a table.

Run by hand after a release build of the whole project:
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j2
    python3 bench/compare.py [--build build] [--base e9cda5e] [--quick] [--callgrind] [--only sim ...]

Rows:
  link88 / ld65       the 1000-member chain (bench/link_chain.py), and how
                      the time grows from 1000 to 4000 members
  asm88               peak memory per source line at 10^5 lines (10^6 without
                      --quick), and what -l -x add to the run's time
  spp88, hex88        peak memory on a large input against a small one
  zemsim              the CPU loop of bench/sim_speed.cpp and bench/busy.zem,
                      against the build of an earlier commit (--base), which
                      the script builds once into build-base/ from `git archive`
  zem -s / cat        compiling bench/bench.py's generated program against
                      copying the same bytes in and out

Times are medians of runs taken in pairs (A B A B ...), so that a change in
the machine's load hits both sides.  Peak memory is /usr/bin/time -v's
maximum resident set of the measured process itself.  With --callgrind the
simulator is also compared by instruction counts, which do not depend on the
machine's load.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402  (zem -s input generator)
import link_chain  # noqa: E402

TOP = link_chain.TOP


def timed(arguments, folder, stdin=None, stdout=None):
    with open(stdin or os.devnull, "rb") as source, open(stdout or os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(arguments, cwd=folder, stdin=source, stdout=sink, stderr=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def cpu_timed(arguments, folder):
    """The child's own processor seconds (user and system): what the run costs
    without the waits of a loaded machine (other work, the disk's write-back)."""
    with open(os.devnull, "rb") as source, open(os.devnull, "wb") as sink:
        child = subprocess.Popen(arguments, cwd=folder, stdin=source, stdout=sink, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            raise subprocess.CalledProcessError(child.returncode, arguments)
        return usage.ru_utime + usage.ru_stime


def paired_medians(first, second, rounds):
    """Median seconds of two callables, run alternately."""
    a, b = [], []
    for _ in range(rounds):
        a.append(first())
        b.append(second())
    return statistics.median(a), statistics.median(b)


def peak_rss_kb(arguments, folder, stdin=None):
    """The maximum resident set of the process run, in KB."""
    with open(stdin or os.devnull, "rb") as source:
        result = subprocess.run(["/usr/bin/time", "-v"] + arguments, cwd=folder, stdin=source,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, errors="replace",
                                check=True)
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr).group(1))


# ------------------------------------------------------------------ builds

def build_base(revision, folder, jobs):
    """The earlier commit's simulator, built in Release from `git archive`."""
    source = os.path.join(folder, "src")
    build = os.path.join(folder, "build")
    stamp = os.path.join(folder, "revision")
    if not (os.path.exists(stamp) and open(stamp).read().strip() == revision):
        subprocess.run(["rm", "-rf", folder], check=True)
        os.makedirs(source)
        archive = subprocess.run(["git", "-C", TOP, "archive", revision], check=True, stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", source], input=archive.stdout, check=True)
        with open(stamp, "w") as out:
            out.write(revision + "\n")
    subprocess.run(["cmake", "-S", source, "-B", build, "-DCMAKE_BUILD_TYPE=Release"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, f"-j{jobs}", "--target", "zemsim", "kit_sim", "kit_isa",
                    "kit_base"], check=True, stdout=subprocess.DEVNULL)
    return source, build


def build_sim_speed(source, build):
    """bench/sim_speed.cpp of the current tree against one build's simulator library."""
    program = os.path.join(build, "sim_speed")
    libraries = [os.path.join(build, "kit", part, f"libkit_{part}.a") for part in ("sim", "isa", "base")]
    subprocess.run(["g++", "-O2", "-std=c++20", "-I" + source, os.path.join(TOP, "bench", "sim_speed.cpp")]
                   + libraries + ["-o", program], check=True)
    return program


# ------------------------------------------------------------------- rows

def link_rows(build, rounds):
    bin_dir = os.path.join(build, "kit", "bin")
    ld65 = link_chain.ensure_cc65()
    ours_1000, theirs_1000, _, _ = link_chain.measure_chain(1000, "last-first", bin_dir, rounds, ld65)
    ours_4000, _, _, _ = link_chain.measure_chain(4000, "last-first", bin_dir, rounds, False)
    rows = []
    if ld65:
        rows.append(("link88 / ld65, 1000-member chain", ours_1000 / theirs_1000, "<= 2",
                     f"{ours_1000 * 1e3:.1f} ms vs {theirs_1000 * 1e3:.1f} ms"))
    rows.append(("link88 4000 / 1000 members", ours_4000 / ours_1000, "<= ~4",
                 f"{ours_4000 * 1e3:.1f} ms vs {ours_1000 * 1e3:.1f} ms"))
    return rows


ASM_BLOCK = """L{n}:\tld\ta,[hl]
\tadd\ta,#3
\tld\t[hl],a
\tinc\thl
\tcp\ta,#80h
\tjr\tc,L{n}
\tld\tba,#0{n4:04X}h
\tld\t[ix+2],b
"""
ASM_BLOCK_LINES = ASM_BLOCK.count("\n")


def write_asm_source(path, lines):
    with open(path, "w") as out:
        out.write("\tcode\n")
        for n in range(lines // ASM_BLOCK_LINES):
            out.write(ASM_BLOCK.format(n=n, n4=n & 0xFFFF))
    return lines // ASM_BLOCK_LINES * ASM_BLOCK_LINES + 1


def asm_rows(build, folder, rounds, lines, callgrind=False):
    asm88 = os.path.join(build, "kit", "bin", "asm88")
    source = os.path.join(folder, "big.ms")
    count = write_asm_source(source, lines)
    rss = peak_rss_kb([asm88, "-l", "-x", "big.ms"], folder)
    plain, listed = paired_medians(lambda: timed([asm88, "big.ms"], folder),
                                   lambda: timed([asm88, "-l", "-x", "big.ms"], folder), rounds)
    plain_cpu, listed_cpu = paired_medians(lambda: cpu_timed([asm88, "big.ms"], folder),
                                           lambda: cpu_timed([asm88, "-l", "-x", "big.ms"], folder), rounds)
    rows = [(f"asm88 bytes per line, {count} lines", rss * 1024 / count, "<= 200", f"peak {rss / 1024:.1f} MB"),
            ("asm88 -l -x share of the run", (listed - plain) / listed, "<= 0.05",
             f"{listed:.2f} s vs {plain:.2f} s"),
            ("asm88 -l -x share, processor time", (listed_cpu - plain_cpu) / listed_cpu, "<= 0.05",
             f"{listed_cpu:.2f} s vs {plain_cpu:.2f} s (user + system)")]
    if callgrind:
        # Instruction counts do not depend on the machine's load (the kernel's writes are not counted).
        small = os.path.join(folder, "small.ms")
        write_asm_source(small, min(lines, 10**5))
        plain_count = callgrind_instructions([asm88, "small.ms"], folder)
        listed_count = callgrind_instructions([asm88, "-l", "-x", "small.ms"], folder)
        rows.append(("asm88 -l -x share, host instructions", (listed_count - plain_count) / listed_count, "<= 0.05",
                     f"{listed_count / 1e6:.0f} M vs {plain_count / 1e6:.0f} M (callgrind)"))
    return rows


def write_spp_source(path, lines):
    with open(path, "w") as out:
        out.write("twice\tmacro\tx\n\tld\ta,#x\n\tld\ta,#x\n\tendm\n")
        for n in range(lines // 2):
            out.write(f"\ttwice\t{n & 0xFF}\n\tnop\n")


def write_absolute(path, size):
    """An absolute file of `size` bytes of code in one area."""
    with open(path, "w") as out:
        out.write(f"ZEMABS 1\narea code 10000 {size:X} \"big.o\"\nchunk 10000 {size:X}\n")
        row = "bytes " + "A5" * 32 + "\n"
        for _ in range(size // 32):
            out.write(row)
        out.write("end\n")


def stream_rows(build, folder, small, large):
    bin_dir = os.path.join(build, "kit", "bin")
    rows = []
    peaks = []
    for lines in (small, large):
        write_spp_source(os.path.join(folder, f"p{lines}.s"), lines)
        peaks.append(peak_rss_kb([os.path.join(bin_dir, "spp88"), "-o", f"p{lines}.ms", f"p{lines}.s"], folder))
    rows.append((f"spp88 peak, {large} / {small} lines", peaks[1] / peaks[0], "~1 (streams)",
                 f"{peaks[1] / 1024:.1f} MB vs {peaks[0] / 1024:.1f} MB"))
    peaks = []
    for size in (4096, 4 << 20):
        write_absolute(os.path.join(folder, f"i{size}.a"), size)
        peaks.append(peak_rss_kb([os.path.join(bin_dir, "hex88"), "-o", f"i{size}.psa", f"i{size}.a"], folder))
    rows.append(("hex88 peak, 4 MB / 4 KB image", peaks[1] / peaks[0], "~1 (streams)",
                 f"{peaks[1] / 1024:.1f} MB vs {peaks[0] / 1024:.1f} MB"))
    return rows


def sim_speed_rate(program, cycles):
    output = subprocess.run([program, str(cycles)], check=True, stdout=subprocess.PIPE, text=True).stdout
    return float(re.search(r"bus cycles / second: (\d+)", output).group(1))


def callgrind_instructions(arguments, folder):
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + arguments,
                            cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True, check=True)
    return int(re.search(r"refs:\s+([\d,]+)", result.stderr).group(1).replace(",", ""))


def sim_rows(build, base_source, base_build, folder, rounds, callgrind):
    current = build_sim_speed(TOP, build)
    earlier = build_sim_speed(base_source, base_build)
    cycles = 300_000_000
    new_rate, old_rate = paired_medians(lambda: sim_speed_rate(current, cycles),
                                        lambda: sim_speed_rate(earlier, cycles), rounds)
    rows = [("zemsim CPU loop / earlier build", new_rate / old_rate, ">= 1.5",
             f"{new_rate / 2e6:.0f} vs {old_rate / 2e6:.0f} times the device")]
    # busy.zem compiled once by the current compiler, run by both simulators.
    subprocess.run(["cp", os.path.join(TOP, "bench", "busy.zem"), folder], check=True)
    env = dict(os.environ, PATH=os.path.join(build, "kit", "bin") + ":" + os.environ["PATH"])
    subprocess.run([os.path.join(build, "zem"), "-l", os.path.join(build, "kit", "lib"), "busy.zem"], cwd=folder,
                   env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run_busy = [os.path.join(build, "kit", "bin", "zemsim"), "--max-cycles", "0", "busy.psa"]
    run_busy_before = [os.path.join(base_build, "kit", "bin", "zemsim"), "--max-cycles", "0", "busy.psa"]
    new_time, old_time = paired_medians(lambda: timed(run_busy, folder), lambda: timed(run_busy_before, folder),
                                        rounds)
    rows.append(("zemsim busy.zem speed / earlier build", old_time / new_time, ">= 1.5",
                 f"{new_time:.2f} s vs {old_time:.2f} s"))
    if callgrind:
        new_count = callgrind_instructions([current, "20000000"], folder)
        old_count = callgrind_instructions([earlier, "20000000"], folder)
        rows.append(("zemsim CPU loop, host instructions earlier / now", old_count / new_count, ">= 1.5",
                     f"{new_count / 1e6:.0f} M vs {old_count / 1e6:.0f} M (callgrind)"))
        new_count = callgrind_instructions(run_busy, folder)
        old_count = callgrind_instructions(run_busy_before, folder)
        rows.append(("zemsim busy.zem, host instructions earlier / now", old_count / new_count, ">= 1.5",
                     f"{new_count / 1e6:.0f} M vs {old_count / 1e6:.0f} M (callgrind)"))
    return rows


def zem_rows(build, folder, rounds, lines):
    zem = os.path.join(build, "zem")
    source = os.path.join(folder, "z.zem")
    bench.generate(source, lines)
    timed([zem, "-s", "z.zem"], folder)
    output = os.path.join(folder, "z.s")
    copy = os.path.join(folder, "copy.s")
    # The floor: reading the program and writing the assembler text once.
    floor = lambda: timed(["cat", "z.zem"], folder) + timed(["cat", "z.s"], folder, stdout=copy)  # noqa: E731
    compile_time, copy_time = paired_medians(lambda: timed([zem, "-s", "z.zem"], folder), floor, rounds)
    rss = peak_rss_kb([zem, "-s", "z.zem"], folder)
    return [(f"zem -s / cat, {lines} lines", compile_time / copy_time, "<= 8",
             f"{compile_time:.2f} s vs {copy_time:.3f} s, peak {rss / 1024:.1f} MB ({os.path.getsize(output) >> 20} MB out)")]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--base", default="e9cda5e", help="the commit whose simulator is the yardstick")
    parser.add_argument("--base-folder", default=os.path.join(TOP, "build-base"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--quick", action="store_true", help="smaller inputs (10^5 lines at most)")
    parser.add_argument("--callgrind", action="store_true", help="also count the simulator's host instructions")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--only", action="append", choices=["link", "asm", "stream", "sim", "zem"],
                        help="run only these rows (repeatable); all of them by default")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    big = 10**5 if args.quick else 10**6
    wanted = set(args.only or ["link", "asm", "stream", "sim", "zem"])
    rows = []
    with tempfile.TemporaryDirectory(prefix="compare.") as folder:
        if "link" in wanted:
            rows += link_rows(build, args.rounds)
        if "asm" in wanted:
            rows += asm_rows(build, folder, max(3, args.rounds // 2), 10**5 if args.quick else 10**6, args.callgrind)
        if "stream" in wanted:
            # spp88 refuses more than 2^20 lines of input (docs/kit.md's input
            # limits), so its large case stays at 10^6 lines.
            rows += stream_rows(build, folder, 10**4, min(big * 4, 10**6))
        if "sim" in wanted:
            base_source, base_build = build_base(args.base, os.path.abspath(args.base_folder), args.jobs)
            rows += sim_rows(build, base_source, base_build, folder, args.rounds, args.callgrind)
        if "zem" in wanted:
            rows += zem_rows(build, folder, max(3, args.rounds // 2), big)
    print(f"| {'comparison':<48} | {'ratio':>8} | {'target':<12} | measured")
    print(f"|{'-' * 50}|{'-' * 10}|{'-' * 14}|{'-' * 40}")
    for name, ratio, target, detail in rows:
        print(f"| {name:<48} | {ratio:8.2f} | {target:<12} | {detail}")


if __name__ == "__main__":
    main()
