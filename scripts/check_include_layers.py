#!/usr/bin/env python3
"""Checks the include directions of the layered folders and the headers the modules use.

Usage: check_include_layers.py <source root> <installed headers file>

Layered trees: the kernel (kernel/), the viewer (viewer/: scene, widgets, objects, window,
each an object library linked in that order), the editor (editor/: core, trees, widgets,
elements, dialogs, mainwindow, likewise; the flexible body tool apart), the flexible
bodies' families and the file replacement library (its public header above its pieces).

Every `#include "..."` of a source or header (tests excluded: they may reach anything) is
checked against the first row of RULES whose pattern matches the file: an include inside the
row's scope must name a path below one of the allowed entries (a folder or one file). Files
of modules/ may include only kernel headers that are installed (the file lists them, one
repository-relative path a line, as jorvak_install_headers names them). Circles among the
project's headers are refused everywhere; a header and its `<name>_impl.h` (the template
definitions it includes at its end) count as one. Each fault is printed as file:line and the
include; the status is 1 when there is any.
"""

import fnmatch
import os
import re
import sys

# The kernel's layers from the bottom: each may include its own and every lower one.
_KERNEL_LAYERS = [
    ["kernel/core"],  # the element base; the container sources are a row of their own
    ["kernel/numerics", "kernel/utils", "kernel/functions"],
    ["kernel/bodies", "kernel/contours"],
    ["kernel/contact_kinematics"],
    ["kernel/laws"],
    ["kernel/links", "kernel/tyres/tyre_model.h"],  # the tyre contact owns a model through it
    ["kernel/tyres"],
    ["kernel/constraints"],
    ["kernel/observers", "kernel/integrators"],
]
_KERNEL_COMMON = ["kernel/export.h"]


def _below(layer):
    allowed = list(_KERNEL_COMMON)
    for row in _KERNEL_LAYERS[: layer + 1]:
        allowed += row
    return allowed


# (file pattern, scope, allowed): the first row whose pattern matches a file applies; an
# include outside the scope is not this table's concern. Add rows above the general ones of
# a folder to state an exception, with the reason.
RULES = [
    # The container holds and evaluates every kind of element: its sources include them all,
    # its headers (kernel/core/*.h, below) only the core.
    ("kernel/core/dynamic_system*.cc", "kernel/", ["kernel"]),
    ("kernel/core/group.cc", "kernel/", ["kernel"]),
    ("kernel/core/flat_form.cc", "kernel/", ["kernel"]),
    ("kernel/core/graph*.cc", "kernel/", ["kernel"]),
    # A tyre model knows only the core (and the helpers below the bodies).
    ("kernel/tyres/tyre_model.h", "kernel/", _below(1)),
    # Inverse kinetics: a rigid body makes the joint (and its laws) that hold it.
    ("kernel/bodies/rigid_body.cc", "kernel/", _below(2) + ["kernel/constraints/constraint.h"]),
    ("kernel/bodies/rigid_body_kinetics.cc", "kernel/",
     _below(2) + ["kernel/constraints/constraint.h", "kernel/laws/set_valued_normal_laws.h", "kernel/links/joint.h"]),
    # The influence functions of the Maxwell contact evaluate contours at their frames.
    ("kernel/functions/force/influence_functions.cc", "kernel/",
     _below(1) + ["kernel/bodies/contour_frame.h", "kernel/contours/contour.h"]),
] + [
    (folder + "/*", "kernel/", _below(layer))
    for layer, row in enumerate(_KERNEL_LAYERS)
    for folder in row
    if not folder.endswith(".h")
]

# The viewer's layers from the bottom; viewer/glimra.cc, the program, sees them all.
_VIEWER_LAYERS = ["viewer/scene", "viewer/widgets", "viewer/objects", "viewer/window"]
RULES += [
    (folder + "/*", "viewer/", _VIEWER_LAYERS[: layer + 1])
    for layer, folder in enumerate(_VIEWER_LAYERS)
]

# The editor's layers from the bottom, each an object library that links the ones before it;
# editor/jorvakgui.cc, the program, sees them all. Nothing below the main window includes it:
# the model, the widgets, the element classes and the dialogs reach the window through
# editor/core/main_window_interface.h. The flexible body tool's wizard is the layer below the
# main window, which opens it; it alone of the layers links the tool's core, and the main window
# sees that core through it. The tool's core includes no layer of the editor, its batch program
# only that core; the plot program stands apart too.
_EDITOR_LAYERS = ["editor/core", "editor/trees", "editor/widgets", "editor/elements", "editor/dialogs",
                  "editor/flexiblebodytool/wizard", "editor/mainwindow"]
_FBT_CORE = "editor/flexiblebodytool/core"
_FBT_WIZARD = _EDITOR_LAYERS.index("editor/flexiblebodytool/wizard")
RULES += [
    (folder + "/*", "editor/", ([_FBT_CORE] if layer >= _FBT_WIZARD else []) + _EDITOR_LAYERS[: layer + 1])
    for layer, folder in enumerate(_EDITOR_LAYERS)
] + [(_FBT_CORE + "/*", "editor/", [_FBT_CORE]),
     ("editor/flexiblebodytool/batch/*", "editor/", [_FBT_CORE, "editor/flexiblebodytool/batch"]),
     ("editor/plotrana/*", "editor/", ["editor/plotrana"])]

# The flexible bodies' families in the order of flexiblebody_families: each includes the base
# (the files of modules/flexiblebody/ itself, "<folder>/." below) and the families before it;
# the contours come last and see them all. The base knows no family.
_FLEXIBLE_BASE = "modules/flexiblebody/."
_FLEXIBLE_FAMILIES = ["ffr", "rcm", "ancf", "plates", "rods", "contours"]
RULES += [
    (f"modules/flexiblebody/{family}/*", "modules/flexiblebody/",
     [_FLEXIBLE_BASE] + [f"modules/flexiblebody/{f}" for f in _FLEXIBLE_FAMILIES[: i + 1]])
    for i, family in enumerate(_FLEXIBLE_FAMILIES)
] + [("modules/flexiblebody/*", "modules/flexiblebody/", [_FLEXIBLE_BASE])]

# The file replacement library: its public header (the joint publication, whose settlement of
# abandoned journals abandoned_publications.cc holds) sits on the internal pieces, which never
# include it back.
RULES += [
    ("filereplacement/joint_publication.*", "filereplacement/", ["filereplacement"]),
    ("filereplacement/abandoned_publications.cc", "filereplacement/", ["filereplacement"]),
    ("filereplacement/*", "filereplacement/joint_publication.h", []),
]

# What a tree may use of another one (file pattern, scope, allowed), checked beside its layers:
# the editor embeds the viewer's window as its inline 3D view and shares its tree filter, and
# the plot program its signal watcher; nothing else of the viewer.
EDITOR_VIEWER_HEADERS = [
    "viewer/objects/group.h",
    "viewer/objects/object.h",
    "viewer/scene/opengl_available.h",
    "viewer/scene/unix_signal_watcher.h",
    "viewer/widgets/abstract_view_filter.h",
    "viewer/window/mainwindow.h",
]
CROSS_RULES = [("editor/*", "viewer/", EDITOR_VIEWER_HEADERS)]

SOURCE_SUFFIXES = (".h", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def _allowed(include, allowed):
    """An entry names a file, a folder with all below it, or (ending in "/.") the files of one
    folder without its sub-folders."""
    for a in allowed:
        if a.endswith("/."):
            if os.path.dirname(include) == a[:-2]:
                return True
        elif include == a or include.startswith(a.rstrip("/") + "/"):
            return True
    return False


def _rule(path, rules):
    for pattern, scope, allowed in rules:
        if fnmatch.fnmatchcase(path, pattern):
            return scope, allowed
    return None


def _files(root, folders):
    for folder in folders:
        for directory, dirs, names in os.walk(os.path.join(root, folder)):
            dirs[:] = sorted(d for d in dirs if d != "tests")
            for name in sorted(names):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root)


def _includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def _one_header(path):
    return path[: -len("_impl.h")] + ".h" if path.endswith("_impl.h") else path


def _circles(graph):
    """Each circle among the headers once, as the list of its headers."""
    found, state, stack = [], {}, []

    def visit(h):
        state[h] = 1
        stack.append(h)
        for n in graph.get(h, ()):
            if state.get(n) == 1:
                found.append(stack[stack.index(n):] + [n])
            elif n not in state:
                visit(n)
        stack.pop()
        state[h] = 2

    for h in sorted(graph):
        if h not in state:
            visit(h)
    return found


def check(root, installed, rules=RULES, folders=("kernel", "modules", "viewer", "editor", "filereplacement"), guarded="kernel/",
          cross_rules=CROSS_RULES):
    """The faults of the tree below root, as printable lines; modules may include only the
    installed headers of the guarded tree."""
    faults, graph = [], {}
    for path in _files(root, folders):
        rule = _rule(path, rules)
        cross = _rule(path, cross_rules)
        for number, include in _includes(root, path):
            if path.endswith(".h") and os.path.isfile(os.path.join(root, include)):
                a, b = _one_header(path), _one_header(include)
                if a != b:
                    graph.setdefault(a, []).append(b)
            where = f"{path}:{number}: #include \"{include}\""
            if rule and include.startswith(rule[0]) and not _allowed(include, rule[1]):
                faults.append(f"{where}: reaches up out of its layer (allowed: {', '.join(rule[1])})")
            if cross and include.startswith(cross[0]) and not _allowed(include, cross[1]):
                faults.append(f"{where}: uses a header of {cross[0]} that this tree may not (allowed: {', '.join(cross[1])})")
            if path.startswith("modules/") and include.startswith(guarded) and include not in installed:
                faults.append(f"{where}: a module includes a kernel header that is not installed")
    for circle in _circles(graph):
        faults.append("header circle: " + " -> ".join(circle))
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    with open(argv[2], encoding="utf-8") as f:
        installed = {line.strip() for line in f if line.strip()}
    faults = check(argv[1], installed)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
