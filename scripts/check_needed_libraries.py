#!/usr/bin/env python3
"""Checks that a shared library needs none of the named libraries, directly or through the
libraries of its own build tree that it needs (their NEEDED entries, as `readelf -d` shows).

Usage: check_needed_libraries.py <library> <forbidden soname prefix>...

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
    """Chains of sonames from the library to each forbidden one; libraries outside the
    library's directory (the system's) are not followed."""
    directory = os.path.dirname(os.path.abspath(library))
    found, seen, stack = [], set(), [(library, [os.path.basename(library)])]
    while stack:
        path, chain = stack.pop()
        for soname in needed(path):
            if any(soname == p or soname.startswith(p + ".") for p in prefixes):
                found.append(" -> ".join(chain + [soname]))
            elif soname not in seen and os.path.exists(os.path.join(directory, soname)):
                seen.add(soname)
                stack.append((os.path.join(directory, soname), chain + [soname]))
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
