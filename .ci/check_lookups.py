"""Fails when the project's CMake files look for a hidden file of the test packages, or when a
test folder joined the build. Usage: check_lookups.py <json trace> <hidden files> <source dir>
<build dir>. The trace is CMake's --trace-expand --trace-format=json-v1 of the configuration;
the names taken from the hidden files are the programs, library names, headers, CMake package
and pkg-config names they provide."""
import json
import os
import re
import sys

FIND_COMMANDS = {"find_package", "find_program", "find_library", "find_path", "find_file",
                 "pkg_check_modules", "pkg_search_module"}


def provided_names(paths):
    names = set()
    for path in paths:
        base = os.path.basename(path)
        if re.search(r"/s?bin/[^/]+$", path):
            names.add(base)
        library = re.match(r"lib(.+?)\.(so|a)(\.|$)", base)
        if library:
            names.update({library.group(1), base})
        package = re.search(r"/cmake/([^/]+)/", path)
        if package:
            names.add(package.group(1))
        config = re.match(r"(.+?)(Config|-config)\.cmake$", base)
        if config:
            names.add(config.group(1))
        if base.endswith(".pc"):
            names.add(base[:-3])
        header = re.match(r"/usr/include/(?:[^/]+-linux-gnu/)?(?:qt5/)?(.+)$", path)
        if header:
            parts = header.group(1).split("/")
            names.add(parts[0])
            names.update("/".join(parts[i:]) for i in range(len(parts)))
        if base.endswith("_dri.so"):
            names.add(base)
    return names


def main(trace_file, hidden_file, source_dir, build_dir):
    with open(hidden_file) as f:
        names = provided_names(line.strip() for line in f if line.strip())
    source_dir = os.path.realpath(source_dir)
    build_dir = os.path.realpath(build_dir)
    found = []
    with open(trace_file) as f:
        for line in f:
            event = json.loads(line)
            command = event.get("cmd", "").lower()
            path = os.path.realpath(event.get("file", ""))
            if command not in FIND_COMMANDS or not path.startswith(source_dir + "/") or path.startswith(build_dir + "/"):
                continue
            args = event.get("args", [])
            candidates = set(args) | {os.path.basename(a) for a in args}
            if command == "find_package" and args:
                candidates |= {args[0] + a for a in args[1:]}
            hits = sorted(c for c in candidates if c in names)
            if hits:
                found.append(f"{os.path.relpath(path, source_dir)}:{event.get('line')}: {command}({' '.join(args)}) "
                             f"looks for {', '.join(hits)}")
    for root, _, files in os.walk(build_dir):
        if os.path.basename(root) == "tests" and "cmake_install.cmake" in files:
            found.append(f"{os.path.relpath(root, build_dir)}: a test folder joined a build without the tests")
    for message in found:
        print(message, file=sys.stderr)
    if found:
        print("What only the tests need is looked for only when JORVAK_BUILD_TESTS is on: put the "
              "test folder after TESTS in jorvak_add_subdirectories, or guard the call.", file=sys.stderr)
        return 1
    print(f"checked the configuration: nothing of the test packages looked for ({len(names)} names hidden)")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:5]))
