#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Puts the licence's SPDX line at the top of each tracked source file that opens with a header comment
(after a #! line), in that file's comment style; files without a header comment, and files that have the line,
are left as they are. Run from anywhere in the tree; --check lists the files that lack it and exits 1.
    tools/spdx_headers.py [--check]"""
import os
import subprocess
import sys

LINE = "SPDX-License-Identifier: MIT"
# Comment marker by file name or extension.
STYLES = {".cpp": "//", ".hpp": "//", ".h": "//", ".java": "//", ".mjs": "//", ".js": "//",
          ".sh": "#", ".bash": "#", ".py": "#", ".cmake": "#", ".txt": "#"}
PLAIN = {"dev": "#", "run": "#"}


def marker(path):
    name = os.path.basename(path)
    if name in PLAIN and path in ("dev", ".ci/run"):
        return PLAIN[name]
    if name.endswith(".txt") and name != "CMakeLists.txt":
        return None
    return STYLES.get(os.path.splitext(name)[1])


def main():
    check = sys.argv[1:] == ["--check"]
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                          check=True).stdout.strip()
    files = subprocess.run(["git", "ls-files"], cwd=root, capture_output=True, text=True, check=True).stdout.split()
    missing = []
    for path in files:
        mark = marker(path)
        if not mark:
            continue
        full = os.path.join(root, path)
        lines = open(full, encoding="utf-8").read().split("\n")
        at = 1 if lines and lines[0].startswith("#!") else 0
        if any(LINE in line for line in lines[:at + 3]):
            continue
        first = lines[at] if at < len(lines) else ""
        # A Python file's header is its docstring; the line goes above it as a comment.
        opens = first.startswith(mark) or (path.endswith(".py") and first.startswith('"""'))
        if not opens:
            continue
        missing.append(path)
        if not check:
            lines.insert(at, f"{mark} {LINE}")
            open(full, "w", encoding="utf-8").write("\n".join(lines))
    for path in missing:
        print(("lacks the SPDX line: " if check else "added the SPDX line: ") + path)
    sys.exit(1 if check and missing else 0)


main()
