#!/usr/bin/env python3
"""Lets a generated proxy module name its extension module inside class bodies.

Usage: fix_proxy.py <proxy.py> <extension module name>

An extension module whose name starts with two underscores (__jorvak_part050) cannot be
named inside a class body: Python mangles the name to _<Class>__jorvak_part050. The proxy
gets a second name for it without the leading underscores and uses that one.
"""
import re
import sys

path, name = sys.argv[1], sys.argv[2]
alias = "_native_" + name.lstrip("_")
text = open(path).read()
lines = text.split("\n")
out = []
for line in lines:
    if re.match(r"\s*(from \. import|import) " + re.escape(name) + r"\s*$", line):
        indent = line[: len(line) - len(line.lstrip())]
        out.append(line)
        out.append(indent + alias + " = " + name)
        continue
    out.append(re.sub(r"(?<![\w.])" + re.escape(name) + r"\.", alias + ".", line))
# Direct write: a build step's output in the build tree; an interrupted build removes it and makes it again.
open(path, "w").write("\n".join(out))
