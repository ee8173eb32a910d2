#!/usr/bin/env python3
"""Copies headers for the wrapper generator, rewriting what its parser cannot read.

Usage: swig_headers.py <source root> <output root> <header>...

SWIG 4.1 refuses a declaration of several members with brace initialisers
("int a{0}, b{0};"); the initialisers say nothing about the interface, so the copy drops
them ("int a, b;"). Each class defined gets its one-line docstring (header_docs.py). The
wrappers are compiled against the real headers.
"""
import pathlib
import re
import sys

from header_docs import with_docstrings

DECL = r"\*?\s*\w+(?:\[\w*\])?\s*\{[^{};]*\}"
MULTI_BRACE = re.compile(r"^([ \t]*[^;(){}\n]*?" + DECL + r"(?:\s*,\s*" + DECL + r")+\s*;)", re.M)
INIT = re.compile(r"(\w|\])\s*\{[^{};]*\}")


def rewrite(text):
    return MULTI_BRACE.sub(lambda m: INIT.sub(r"\1", m.group(1)), text)


def main():
    src, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    for header in sys.argv[3:]:
        target = out / header
        text = with_docstrings(rewrite((src / header).read_text()))
        target.parent.mkdir(parents=True, exist_ok=True)
        # Unchanged copies keep their time stamp: the generator reruns only when needed.
        if not target.exists() or target.read_text() != text:
            # Direct write: a build step's output in the build tree; an interrupted build removes it and makes it again.
            target.write_text(text)


if __name__ == "__main__":
    main()
