#!/usr/bin/env python3
"""Two asm88 builds give the same outputs, byte for byte, on a corpus of sources.

    python3 bench/asm88_same.py --old OLD/kit/bin/asm88 --new build/kit/bin/asm88 \
        [--build build] [--corpus DIR ...] [--capture DIR]

The corpus: the run-time sources as the build preprocessed them
(BUILD/kit/runtime/*.ms), the examples compiled by `zem -s` and run through
spp88, generated large sources (bench/compare.py's block, with and without
errors), a table of faulty lines (every message asm88 gives for a line), and
every .ms / .s file under the --corpus folders.  Each source is assembled by
both tools with `-all -l -x -c` (as zem runs it) and without options; the
exit status, standard error, the .e report and the .o object must agree.

--capture DIR turns BUILD/kit/bin/asm88 into a wrapper that copies every
source it is given into DIR before running the real tool (kept beside it as
asm88.real); run the kit tests then, and pass DIR as --corpus afterwards.
--restore puts the real tool back.
"""
import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402  (the benchmark's source generator)

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Lines that each make asm88 report something, and some that almost do.
FAULTY_LINES = [
    "\tld\ta,#300", "\tld\tba,#70000h", "\tld\t[ix+200],a", "\tint\t[300h]", "\tjrs\tfar",
    "\tld\ta,[10000h]", "\tfoo\ta", "\tld\ta", "\tld\tq,a", "\tdb\t\"abc", "\tdb\t1,,2", "\tdw\t\"ab\"",
    "\tdb\t[-1]", "\tdb\t[x_undefined]", "\torg\t-1", "\torg\tdata_label", "\texternal\t1abc",
    "\texternal\ta", "a:\tnop", "pod:\tnop", "A\tequ\t1", "pod\tequ\t2", "dup\tequ\t1", "dup\tequ\t2",
    "\tld\ta,#undefined_name", "\tdb\t1,2,undefined_name,4", "\tdw\tloop1+loop2", "\tld\ta,#loop1*2",
    "\tld\ta,#loc loop1", "\tjr\tpod loop1", "1$:\tnop", "1$:\tnop", "\tjr\t7$", "cyc1\tequ\tcyc2",
    "cyc2\tequ\tcyc1+1", "\tdb\tcyc1", "\tld\ta,#1/0", "\tld\ta,#(1+2", "\tld\ta,#1 2", "\tcode\t1",
    "\tend\t1", "\tinclude\t\"x.s\"", "lbl:\tx\tequ\t3", "\tequ\t4", "3$\tequ\t5", "\tld\ta,#\"s\"",
    "\tld\ta,[hl", "\tld\ta,[]", "\tcar\tq,far", "\tjr\tnz,100", "100:", "\tjr\t100", "\tjr\t(100)",
    "\tdb\t'", "\tld\ta,#0fgh", "\tld\ta,#99999999999", "\t$jis  text with blanks", "\tld\ta,%",
    "\tld\tba,#ext_name+1", "\texternal\text_name", "\tld\tba,#ext_name*2", "bad_ext\tequ\text_name",
    "\tdw\t[3]", "\tdb\t[2]", "\tdata", "d1:\tdb\t1", "\tcode", "\tld\tba,#d1", "\tjr\td1",
    "\torg\t0", "\tnop", "\tld\ta,#$-$", "here\tequ\t$", "\tld\t[br:12h],a", "\tld\t[ix+l],a",
    "#line 5 \"other.s\"", "\tnop", "#line x", "#line 7", "\tjr\tloop1", "loop1:", "loop2:\tret",
]


def write_faulty(path):
    with open(path, "w") as out:
        out.write("\tcode\n")
        for line in FAULTY_LINES:
            out.write(line + "\n")


def write_large_with_errors(path, lines):
    compare.write_asm_source(path, lines)
    with open(path, "a") as out:
        for n in range(0, 150):
            out.write(f"\tld\ta,#{300 + n}\n\tjr\tL{n * 7}\n")


def collect(build, corpora, folder):
    sources = []
    for path in sorted(glob.glob(os.path.join(build, "kit", "runtime", "*.ms"))):
        sources.append(path)
    zem = os.path.join(build, "zem")
    spp88 = os.path.join(build, "kit", "bin", "spp88")
    if os.path.exists(zem):
        for example in sorted(glob.glob(os.path.join(TOP, "examples", "*.zem"))):
            name = "ex_" + os.path.splitext(os.path.basename(example))[0]
            stem = os.path.join(folder, name)
            shutil.copy(example, stem + ".zem")
            # zem takes the source's plain name in the folder it runs in.
            if subprocess.run([zem, "-s", name + ".zem"], cwd=folder, capture_output=True).returncode != 0:
                print(f"zem -s failed on {example}")
                continue
            if subprocess.run([spp88, "-o", stem + ".ms", stem + ".s"], cwd=folder,
                              capture_output=True).returncode == 0:
                sources.append(stem + ".ms")
    generated = os.path.join(folder, "gen_big.ms")
    compare.write_asm_source(generated, 20000)
    sources.append(generated)
    write_large_with_errors(os.path.join(folder, "gen_errors.ms"), 5000)
    sources.append(os.path.join(folder, "gen_errors.ms"))
    write_faulty(os.path.join(folder, "gen_faulty.ms"))
    sources.append(os.path.join(folder, "gen_faulty.ms"))
    for corpus in corpora:
        for pattern in ("*.ms", "*.s"):
            sources += sorted(glob.glob(os.path.join(corpus, "**", pattern), recursive=True))
    return sources


def run_tool(tool, source, folder, options):
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    shutil.copy(source, os.path.join(folder, "prog.ms"))
    result = subprocess.run([tool] + options + ["prog.ms"], cwd=folder, capture_output=True)
    outputs = {"status": str(result.returncode).encode(), "stderr": result.stderr}
    for suffix in (".e", ".o"):
        path = os.path.join(folder, "prog" + suffix)
        outputs[suffix] = open(path, "rb").read() if os.path.exists(path) else None
    return outputs


def compare_all(old, new, sources, work):
    differing = 0
    for source in sources:
        for options in (["-all", "-l", "-x", "-c"], ["-l"], ["-x"], []):
            a = run_tool(old, source, os.path.join(work, "old"), options)
            b = run_tool(new, source, os.path.join(work, "new"), options)
            for key in a:
                if a[key] != b[key]:
                    differing += 1
                    print(f"DIFFERENT {key}: {source} {' '.join(options)}")
    print(f"{len(sources)} sources, {differing} differences")
    return differing == 0


def capture(build, folder):
    tool = os.path.join(build, "kit", "bin", "asm88")
    real = tool + ".real"
    if not os.path.exists(real):
        shutil.move(tool, real)
    os.makedirs(folder, exist_ok=True)
    with open(tool, "w") as out:
        out.write("#!/bin/sh\n"
                  f"for a in \"$@\"; do case \"$a\" in -*) ;; *) [ -f \"$a\" ] && "
                  f"cp \"$a\" \"{folder}/$(date +%s%N)_$$.ms\" 2>/dev/null;; esac; done\n"
                  f"exec \"{real}\" \"$@\"\n")
    os.chmod(tool, 0o755)


def restore(build):
    tool = os.path.join(build, "kit", "bin", "asm88")
    if os.path.exists(tool + ".real"):
        shutil.move(tool + ".real", tool)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--old")
    parser.add_argument("--new")
    parser.add_argument("--build", default=os.path.join(TOP, "build"))
    parser.add_argument("--corpus", action="append", default=[])
    parser.add_argument("--capture")
    parser.add_argument("--restore", action="store_true")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    if args.capture:
        capture(build, os.path.abspath(args.capture))
        return 0
    if args.restore:
        restore(build)
        return 0
    with tempfile.TemporaryDirectory(prefix="asm88_same.") as work:
        sources = collect(build, args.corpus, work)
        return 0 if compare_all(os.path.abspath(args.old), os.path.abspath(args.new), sources, work) else 1


if __name__ == "__main__":
    sys.exit(main())
