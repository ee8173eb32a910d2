#!/usr/bin/env python3
"""Checks the #include lines of a source tree against the allowed directions between its folders.

Usage: check_include_layers.py <source root> <rules file>

The rules file holds one folder a line (# starts a comment):
  <folder>: [<folder> ...]
Folders are paths relative to the source root. The sources (*.h, *.cc, *.cpp) under the folder
on the left may include the headers of their own folder and of the folders on the right, and of
no other folder that has a line of its own. A file belongs to the longest folder that holds it,
so "viewer" covers what lies beside the subfolders that have lines of their own.
An include names a project file when it exists relative to the source root or to the including
file's folder; headers outside every listed folder (other libraries, the system) are not checked.
Exits 1 with one line per include that goes against the rules, 2 when the rules are malformed.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCES = (".h", ".cc", ".cpp")


def read_rules(path, root):
    rules = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{path}:{number}"
            folder, colon, allowed = line.partition(":")
            folder = folder.strip().rstrip("/")
            if not colon or not folder or " " in folder:
                raise ValueError(f"{where}: expected '<folder>: [<folder> ...]', found '{line}'")
            if folder in rules:
                raise ValueError(f"{where}: the folder {folder} has a line already")
            rules[folder] = {a.rstrip("/") for a in allowed.split()}
    for folder in set(rules) | set().union(*rules.values()):
        if not os.path.isdir(os.path.join(root, folder)):
            raise ValueError(f"{path}: the folder {folder} is not in {root}")
    for folder, allowed in rules.items():
        for other in allowed - set(rules):
            raise ValueError(f"{path}: {folder} may include {other}, which has no line of its own")
    return rules


def owner(relpath, rules):
    """The longest listed folder that holds the file (None outside them all)."""
    best = None
    for folder in rules:
        if relpath.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def check(root, rules):
    problems = []
    for folder in sorted(rules):
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root)
                mine = owner(rel, rules)
                if mine != folder:
                    continue  # a subfolder with a line of its own; checked there
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = None
                        for base in (root, dirpath):
                            candidate = os.path.normpath(os.path.join(base, m.group(1)))
                            if os.path.isfile(candidate):
                                target = os.path.relpath(candidate, root)
                                break
                        theirs = owner(target, rules) if target else None
                        if theirs is None or theirs == mine or theirs in rules[mine]:
                            continue
                        allowed = " ".join(sorted(rules[mine])) or "none"
                        problems.append(f"{rel}:{number}: includes {target}: {mine} may not include "
                                        f"{theirs} (it may include: {allowed})")
    return problems


def main(argv):
    if len(argv) != 3:
        print("usage: check_include_layers.py <source root> <rules file>", file=sys.stderr)
        return 2
    root = argv[1]
    try:
        rules = read_rules(argv[2], root)
    except (OSError, ValueError) as e:
        print(e, file=sys.stderr)
        return 2
    problems = check(root, rules)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
