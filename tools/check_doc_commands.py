#!/usr/bin/env python3
"""Runs every command that README.md and docs/*.md show, as written.

A command is a line of a code block (indented by four blanks, or inside a
``` fence marked sh) that starts with one of our programs or scripts, and
an inline `examples/run ...` span.  Synopses are left out: lines with
[optional] parts, "..." or placeholders such as name.psa.  Text after two
or more blanks is the line's description.  The build and test commands
themselves (cmake -S, cmake --build, ctest) are what CI runs around this
check, so they are left out of a command line; `cmake --install` installs
into a scratch prefix, which then stands for /usr/local in later commands.

The commands run in a scratch folder that holds `build`, `examples`,
`bench` and `tools` (links into the tree) and prog.zem (examples/hello.zem),
one shell per document, so an `export` carries to the next line, after the
build is installed as the README says (into the scratch prefix, with its
bin folder on the PATH and ZEM naming its run-time folder), since the
manuals write `zem` for the installed program.  Every command must exit
with status 0.

usage: check_doc_commands.py SOURCE_DIR BUILD_DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

PROGRAMS = ("zem", "zemsim", "zemrun", "spp88", "asm88", "link88", "lib88", "hex88", "examples/run", "cmake",
            "ctest", "export", "./build/zem", "bench/", "tools/")
PLACEHOLDERS = re.compile(r"\[|\.\.\.|\bname\.|\bsource\b|\bfile\.o\b|\boptions\b|\bNAME\b")
CI_OWN = re.compile(r"^(cmake -S|cmake --build|ctest)\b")


def starts_with_program(line):
    first = line.split()[0] if line.split() else ""
    if first.startswith("PATH="):
        return True
    return any(first == p or (p.endswith("/") and first.startswith(p)) for p in PROGRAMS)


def commands_of(text):
    commands = []
    fence = None
    for line in text.splitlines():
        if line.startswith("```"):
            fence = None if fence is not None else line[3:].strip()
            continue
        if fence is not None:
            candidate = line if fence == "sh" else None
        elif line.startswith("    ") and not line.startswith("     "):
            candidate = line[4:]
        else:
            candidate = None
            for span in re.findall(r"`(examples/run [^`]+)`", line):
                if not PLACEHOLDERS.search(span):
                    commands.append(span)
        if not candidate or not starts_with_program(candidate):
            continue
        candidate = re.split(r"\s{2,}", candidate.strip())[0]
        if PLACEHOLDERS.search(candidate):
            continue
        commands.append(candidate)
    return commands


def runnable(command, prefix):
    parts = [p.strip() for p in command.split("&&")]
    parts = [p for p in parts if not CI_OWN.match(p)]
    text = " && ".join(parts)
    text = re.sub(r"(cmake --install build) --prefix /usr/local", r"\1 --prefix " + prefix, text)
    return text.replace("/usr/local", prefix)


def main():
    source_dir, build_dir = sys.argv[1], sys.argv[2]
    documents = ["README.md"] + sorted(
        os.path.join("docs", name) for name in os.listdir(os.path.join(source_dir, "docs")) if name.endswith(".md"))
    failures = 0
    ran = 0
    for document in documents:
        with open(os.path.join(source_dir, document), encoding="utf-8") as f:
            commands = commands_of(f.read())
        if not commands:
            continue
        work = tempfile.mkdtemp(prefix="doc-commands-")
        try:
            os.symlink(build_dir, os.path.join(work, "build"))
            for folder in ("examples", "bench", "tools"):
                os.symlink(os.path.join(source_dir, folder), os.path.join(work, folder))
            shutil.copy(os.path.join(source_dir, "examples", "hello.zem"), os.path.join(work, "prog.zem"))
            prefix = os.path.join(work, "prefix")
            script = ["cd " + work, f"cmake --install build --prefix {prefix} >/dev/null || exit 2",
                      f"export PATH={prefix}/bin:$PATH", f"export ZEM='-l {prefix}/share/zem/lib'"]
            for command in commands:
                line = runnable(command, prefix)
                if not line:
                    continue
                ran += 1
                quoted = command.replace("'", "'\\''")
                script.append(f"( {line} ) >out.txt 2>&1 || {{ echo '{document}: failed: {quoted}'; cat out.txt; "
                              "failed=1; }")
                # An export must reach the next lines: run it in this shell too.
                if line.startswith("export "):
                    script.append(line)
            script.append("exit ${failed:-0}")
            result = subprocess.run(["bash", "-c", "\n".join(script)], capture_output=True, text=True, errors="replace")
            sys.stdout.write(result.stdout + result.stderr)
            if result.returncode != 0:
                failures += 1
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print(f"{ran} commands run")
    return 1 if failures or ran == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
