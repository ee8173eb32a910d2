#!/usr/bin/env python3
"""Makes the generated access to protected members refuse what it cannot reach.

Usage: guard_protected.py <wrapper.cxx>

SWIG reaches a protected member of class C through C's director class: it casts the object
to SwigDirector_C and dereferences the result. The object of a Python class derived from
another base (a Python Frame using Element's protected members) has the director of that base,
the cast gives null, and the access read through it. After every such cast the wrapper now
raises a TypeError naming the class instead.
"""
import re
import sys

CAST = re.compile(r"^(\s*)darg = dynamic_cast<SwigDirector_(\w+) \*>\(arg1\);$")
WRAPPER = re.compile(r"^SWIGINTERN PyObject \*_wrap_(\w+)\(")

path = sys.argv[1]
out, wrapper = [], "?"
for line in open(path).read().split("\n"):
    w = WRAPPER.match(line)
    if w:
        wrapper = w.group(1)
    out.append(line)
    m = CAST.match(line)
    if m:
        indent, cls = m.group(1), m.group(2)
        out.append(f'{indent}if (!darg) {{ PyErr_SetString(PyExc_TypeError, "in method \'{wrapper}\': the protected members '
                   f'of {cls} are reached only from Python classes derived from {cls} itself."); SWIG_fail; }}')
# Direct write: a build step's output in the build tree; an interrupted build removes it and makes it again.
open(path, "w").write("\n".join(out))
