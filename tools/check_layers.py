#!/usr/bin/env python3
"""Fails on any include that runs upward.

layers.txt (the compiler) and kit/layers.txt (the kit) list each folder with
the folders its code may include.  Every quoted include of a file in a listed
folder must name a header of the same folder or of one it may include; a
folder of the tree that no row lists may not be included at all."""

import pathlib
import re
import sys

TOP = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCE_SUFFIXES = {".h", ".cpp", ".in"}


def read_rows(path):
    rows = {}
    for line in path.read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        folder, _, below = line.partition(":")
        rows[folder.strip()] = set(below.split())
    return rows


def owning_folder(include, rows):
    """The listed folder that holds the included file, the longest match."""
    parts = pathlib.PurePosixPath(include).parts[:-1]
    for n in range(len(parts), 0, -1):
        folder = "/".join(parts[:n])
        if folder in rows:
            return folder
    return None


def check(rows):
    faults = []
    for folder, allowed in rows.items():
        for path in sorted((TOP / folder).glob("*")):
            if path.suffix not in SOURCE_SUFFIXES:
                continue
            text = path.read_text(errors="replace")
            for number, line in enumerate(text.splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                include = match.group(1)
                owner = owning_folder(include, rows)
                where = f"{path.relative_to(TOP)}({number})"
                if owner is None:
                    first = pathlib.PurePosixPath(include).parts[0]
                    if (TOP / first).is_dir():
                        faults.append(f"{where}: includes {include}, which is in no layer")
                elif owner != folder and owner not in allowed:
                    faults.append(f"{where}: {folder} may not include {include} ({owner} is not below it)")
    return faults


def main():
    rows = {}
    for table in (TOP / "layers.txt", TOP / "kit" / "layers.txt"):
        if table.exists():
            rows.update(read_rows(table))
    missing = [folder for folder in rows if not (TOP / folder).is_dir()]
    faults = [f"layers: {folder} is listed but does not exist" for folder in missing]
    faults += check(rows)
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} include(s) against the layer rule")
        return 1
    print(f"layers: {len(rows)} folders, every include runs downward")
    return 0


if __name__ == "__main__":
    sys.exit(main())
