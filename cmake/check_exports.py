#!/usr/bin/env python3
"""Checks the dynamic symbols a library defines against its list of what it may export.

Usage: check_exports.py <library file> <list file>

The list holds one entry a line (# starts a comment):
  <name>          an extern "C" symbol the library must export (each one listed must be
                  there, and no other C symbol may be);
  scope <a::b>    C++ symbols whose name (class, function or object, including its
                  vtable, type information, thunks and guard variables) lies in the
                  namespace or class a::b;
  hidden <a::b>   C++ symbols in a::b must not be exported (a library's internal
                  namespace or class inside an exported scope).
Of several scope and hidden lines that cover a symbol, the most specific one decides, so
"hidden talvix::detail" and "scope talvix::detail::planEvaluation" keep one function of
an internal namespace exported.
Symbols of vague linkage (weak or unique: inline functions and template instances that
headers bring) are not checked, nor the linker's own section markers and the address
sanitizer's markers of instrumented globals.
"""
import re
import subprocess
import sys

LINKER_MARKERS = {"__bss_start", "_edata", "_end", "_init", "_fini"}
# The address sanitizer adds one marker per instrumented global of the library.
SANITIZER_MARKER = "__odr_asan."
VAGUE = set("WVwvu")
# Special-name prefixes of the Itanium mangling in front of the nested name: vtable,
# VTT, type information and its name, guard variable, thunks.
SPECIAL = r"(?:T[VTIS]|GV|Th n?\d+_|Tv n?\d+_n?\d+_|Tc(?:h n?\d+_|v n?\d+_n?\d+_){2})?".replace(" ", "")


def mangled_prefix(scope):
    return "".join(f"{len(part)}{part}" for part in scope.split("::"))


def main(library, list_file):
    c_names, rules = set(), {}
    with open(list_file, encoding="utf-8") as f:
        for line_no, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            words = line.split()
            if words[0] in ("scope", "hidden") and len(words) == 2:
                rules[mangled_prefix(words[1])] = words[0] == "scope"
            elif len(words) == 1:
                c_names.add(words[0])
            else:
                sys.exit(f"{list_file}:{line_no}: expected a C symbol, 'scope <name>' or 'hidden <name>', "
                         f"got '{line}'")
    # Longest prefixes first: the most specific rule that matches decides.
    prefixes = sorted(rules, key=len, reverse=True)
    in_scope = re.compile(r"^_Z" + SPECIAL + r"N?[KVr]*(" + "|".join(map(re.escape, prefixes)) + r")") \
        if prefixes else None

    def allowed(name):
        match = in_scope.match(name) if in_scope else None
        return bool(match) and rules[match.group(1)]

    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True,
                         capture_output=True, text=True).stdout
    present_c, stray = set(), []
    for line in out.splitlines():
        fields = line.split()
        if len(fields) < 3:
            continue
        kind, name = fields[1], fields[2].split("@")[0]
        if name in LINKER_MARKERS or kind in VAGUE or name.startswith(SANITIZER_MARKER):
            continue
        if name.startswith("_Z"):
            if not allowed(name):
                stray.append(name)
        elif name in c_names:
            present_c.add(name)
        else:
            stray.append(name)

    missing = sorted(c_names - present_c)
    if stray:
        demangled = subprocess.run(["c++filt"], input="\n".join(stray), check=True,
                                   capture_output=True, text=True).stdout.splitlines()
        print(f"{library} exports symbols that {list_file} does not allow:")
        for name, pretty in sorted(zip(stray, demangled)):
            print(f"  {pretty}" + (f"  [{name}]" if pretty != name else ""))
    if missing:
        print(f"{library} does not export these entry points of {list_file}:")
        for name in missing:
            print(f"  {name}")
    if stray or missing:
        return 1
    print(f"{library}: {len(present_c)} entry points, every C++ symbol in its scopes and none hidden")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    sys.exit(main(sys.argv[1], sys.argv[2]))
