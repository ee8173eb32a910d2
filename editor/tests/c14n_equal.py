#!/usr/bin/env python3
"""Compares two XML files by their canonical form (text around elements stripped).

Usage: c14n_equal.py <file> <file>; status 0 when equal, else 1 with the first difference.
"""

import sys
from xml.etree.ElementTree import canonicalize


def canonical(path):
    with open(path, "rb") as f:
        return canonicalize(f.read().decode("utf-8"), strip_text=True)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    a, b = canonical(argv[1]), canonical(argv[2])
    if a == b:
        return 0
    at = next((i for i, (x, y) in enumerate(zip(a, b)) if x != y), min(len(a), len(b)))
    print(f"differ at character {at}:\n  {argv[1]}: {a[max(0, at - 60):at + 60]!r}\n"
          f"  {argv[2]}: {b[max(0, at - 60):at + 60]!r}")
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
