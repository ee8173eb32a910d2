#!/usr/bin/env python3
"""Checks that a shared library or program needs none of the named libraries, directly or
through the libraries of its own tree that it needs (their NEEDED entries, as `readelf -d`
shows; a library's tree is its folder, a program's also ../lib beside it).

Usage: check_needed_libraries.py <library or program> <forbidden soname prefix>...

A prefix such as "libjorvak.so" matches "libjorvak.so.0" but not "libjorvakgui.so.0". Each
path from the library to a forbidden one is printed; the status is 1 when there is any.
"""

import os
import re
import subprocess
import sys

NEEDED = re.compile(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]")


def needed(path):
    out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    return NEEDED.findall(out)


def forbidden_paths(library, prefixes):
    """Chains of sonames from the library to each forbidden one; libraries outside its tree
    (the system's) are not followed."""
    here = os.path.dirname(os.path.abspath(library))
    directories = [here, os.path.join(here, "..", "lib")]
    found, seen, stack = [], set(), [(library, [os.path.basename(library)])]
    while stack:
        path, chain = stack.pop()
        for soname in needed(path):
            if any(soname == p or soname.startswith(p + ".") for p in prefixes):
                found.append(" -> ".join(chain + [soname]))
                continue
            ours = [os.path.join(d, soname) for d in directories if os.path.exists(os.path.join(d, soname))]
            if soname not in seen and ours:
                seen.add(soname)
                stack.append((ours[0], chain + [soname]))
    return sorted(found)


def main(argv):
    if len(argv) < 3:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    faults = forbidden_paths(argv[1], argv[2:])
    for fault in faults:
        print("needs a forbidden library: " + fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
