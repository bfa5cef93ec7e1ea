#!/usr/bin/env python3
"""Link speed of link88 on chain libraries, with ld65 (Debian's cc65) as yardstick.

A chain of N members: the program calls f0, member fI calls fI+1, the last
one calls nothing.  Stored last first, every pass of a library search that
goes through the members in order finds only the next one, the worst case
for a search that repeats its passes.

Run by hand after a build:
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release && cmake --build build -j2
    python3 bench/link_chain.py [--build build] [--order last-first|first-first|shuffled]
                                [--callgrind] [sizes...]

For each size it prints the median link time of link88 and of ld65 (runs in
pairs, one of each, so that a change in the machine's load hits both), their
ratio, and the SHA-256 of link88's image, which must not change with the
search's speed.  cc65 is installed with apt when ld65 is missing.  With
--callgrind it also counts the host instructions of one link88 run under
valgrind's callgrind, and the instructions per member: a count that the
machine's load does not move, so that growth faster than the members shows.
The chain's code must fit one 64 KB page from 101000h: at most about 15000
members.
"""
import argparse
import hashlib
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ORDERS = ("last-first", "first-first", "shuffled")


def member_order(size, order):
    """The members' numbers in the order the library stores them."""
    numbers = list(range(size))
    if order == "last-first":
        numbers.reverse()
    elif order == "shuffled":
        random.Random(size).shuffle(numbers)
    return numbers


def run(arguments, folder, stdin=None):
    with open(stdin, "rb") if stdin else open(os.devnull, "rb") as source:
        subprocess.run(arguments, cwd=folder, stdin=source, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def timed(arguments, folder, stdin=None):
    start = time.perf_counter()
    run(arguments, folder, stdin)
    return time.perf_counter() - start


def write(path, text):
    with open(path, "w") as out:
        out.write(text)


# ------------------------------------------------------------------ link88

def link88_member(number, size):
    call = f"\tcar\tf{number + 1}\n" if number + 1 < size else ""
    imports = f",f{number + 1}" if number + 1 < size else ""
    return f"\texternal\tf{number}{imports}\n\n\tcode\nf{number}:\n{call}\tret\n"


def build_link88_chain(folder, size, order, bin_dir):
    """Objects and the library of the chain in `folder`; returns the command file."""
    write(os.path.join(folder, "prog.s"),
          "\texternal\t__zemMain,f0\n\n\tcode\n__zemMain:\n\tcar\tf0\n\tret\n")
    run([os.path.join(bin_dir, "asm88"), "prog.s"], folder)
    objects = []
    for number in member_order(size, order):
        name = f"f{number}.s"
        write(os.path.join(folder, name), link88_member(number, size))
        run([os.path.join(bin_dir, "asm88"), name], folder)
        objects.append(f"f{number}.o")
    run([os.path.join(bin_dir, "lib88"), "-o", "chain.lib"] + objects, folder)
    commands = os.path.join(folder, "chain.lcm")
    write(commands, "-o chain.a\n+code -p0x101000 +data -p0x108000\nprog.o\nchain.lib\n")
    return commands


def link88_command(bin_dir):
    return [os.path.join(bin_dir, "link88")]


def instructions(arguments, folder, stdin):
    """The host instructions of one run of `arguments` under callgrind."""
    with open(stdin, "rb") as source:
        done = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + arguments,
                              cwd=folder, stdin=source, check=True, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE, text=True)
    collected = re.search(r"Collected : (\d+)", done.stderr)
    if not collected:
        sys.exit("callgrind gave no instruction count:\n" + done.stderr)
    return int(collected.group(1))


# -------------------------------------------------------------------- ld65

def ensure_cc65():
    if shutil.which("ld65") and shutil.which("ca65") and shutil.which("ar65"):
        return True
    print("ld65 missing: installing Debian's cc65 with apt", file=sys.stderr)
    apt = ["apt-get", "install", "-y", "cc65"]
    if os.geteuid() != 0:
        apt = ["sudo"] + apt
    subprocess.run(apt, check=False, stdout=subprocess.DEVNULL)
    return bool(shutil.which("ld65"))


def ld65_member(number, size):
    if number + 1 < size:
        return f".export f{number}\n.import f{number + 1}\nf{number}: jsr f{number + 1}\nrts\n"
    return f".export f{number}\nf{number}: rts\n"


LD65_CONFIG = """MEMORY { RAM: start = $1000, size = $E000, file = %O; }
SEGMENTS { CODE: load = RAM, type = ro; }
"""


def build_ld65_chain(folder, size, order):
    """The same chain for ld65; returns the link command."""
    write(os.path.join(folder, "chain.cfg"), LD65_CONFIG)
    write(os.path.join(folder, "prog.s"), ".import f0\nstart: jsr f0\nrts\n")
    run(["ca65", "prog.s"], folder)
    objects = []
    for number in member_order(size, order):
        name = f"f{number}.s"
        write(os.path.join(folder, name), ld65_member(number, size))
        run(["ca65", name], folder)
        objects.append(f"f{number}.o")
    run(["ar65", "a", "chain.lib"] + objects, folder)
    return ["ld65", "-C", "chain.cfg", "-o", "chain.bin", "prog.o", "chain.lib"]


# ------------------------------------------------------------------- runs

def sha256(path):
    with open(path, "rb") as source:
        return hashlib.sha256(source.read()).hexdigest()


def measure_chain(size, order, bin_dir, rounds, with_ld65, with_callgrind=False):
    """Median seconds of link88 and ld65 (None without it), link88's image digest and
    its instruction count (None without callgrind)."""
    work = tempfile.mkdtemp(prefix="link_chain.")
    try:
        ours = os.path.join(work, "link88")
        os.mkdir(ours)
        commands = build_link88_chain(ours, size, order, bin_dir)
        theirs = os.path.join(work, "ld65")
        ld65 = None
        if with_ld65:
            os.mkdir(theirs)
            ld65 = build_ld65_chain(theirs, size, order)
        ours_times, theirs_times = [], []
        for _ in range(rounds):
            ours_times.append(timed(link88_command(bin_dir), ours, commands))
            if ld65:
                theirs_times.append(timed(ld65, theirs))
        digest = sha256(os.path.join(ours, "chain.a"))
        counted = instructions(link88_command(bin_dir), ours, commands) if with_callgrind else None
        return (statistics.median(ours_times),
                statistics.median(theirs_times) if theirs_times else None, digest, counted)
    finally:
        shutil.rmtree(work)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--order", choices=ORDERS, default="last-first")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--no-ld65", action="store_true", help="time link88 alone")
    parser.add_argument("--callgrind", action="store_true",
                        help="also count link88's host instructions on one run (valgrind)")
    parser.add_argument("sizes", nargs="*", type=int, default=[250, 1000, 4000])
    args = parser.parse_args()
    bin_dir = os.path.join(os.path.abspath(args.build), "kit", "bin")  # the runs change folder
    with_ld65 = not args.no_ld65 and ensure_cc65()
    if args.callgrind and not shutil.which("valgrind"):
        sys.exit("--callgrind needs valgrind (apt-get install valgrind)")
    counts_title = f" {'link88 Ir':>14} {'Ir/member':>10}" if args.callgrind else ""
    print(f"{'members':>8} {'link88 s':>10} {'ld65 s':>10} {'ratio':>7}{counts_title}  image sha256 ({args.order})")
    for size in args.sizes:
        ours, theirs, digest, counted = measure_chain(size, args.order, bin_dir, args.rounds, with_ld65,
                                                      args.callgrind)
        theirs_text = f"{theirs:10.4f}" if theirs is not None else f"{'-':>10}"
        ratio_text = f"{ours / theirs:7.2f}" if theirs else f"{'-':>7}"
        counts_text = f" {counted:14d} {counted / size:10.0f}" if counted is not None else ""
        print(f"{size:8d} {ours:10.4f} {theirs_text} {ratio_text}{counts_text}  {digest}", flush=True)


if __name__ == "__main__":
    main()
