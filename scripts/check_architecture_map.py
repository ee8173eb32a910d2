#!/usr/bin/env python3
"""Checks that ARCHITECTURE.md names only paths and qualified identifiers that exist.

Usage: check_architecture_map.py <source-root> [<build-root>]

A code span names a path when it contains a slash or ends with a source suffix; brace lists
(`frame.{h,cc}`) stand for each file. A path is found when it exists from the root or, written
from inside an area (`core/element.h`), when some file of the tree ends with it. Spans with a
placeholder (`<name>`), a wildcard, a space or a `$` are patterns, not paths, and are skipped, as
is a bare suffix (`.cc`). The build tree is laid out like the installation: a path the build
writes (`bin/`, `share/plexary/...`) is found there when a build root is given, and not checked
without one.
A qualified identifier (`Class::member`) is found when its last two parts appear as
`Class::member` or as the member inside a file that declares the class.
"""

import os
import re
import sys

SUFFIXES = ('.h', '.cc', '.c', '.py', '.in', '.cmake', '.txt', '.json', '.xml', '.sh', '.xsd')
SKIPPED_DIRS = {'.git', 'build', 'node_modules'}
SOURCE_SUFFIXES = ('.h', '.cc', '.c', '.py', '.in', '.cmake', '.txt', '.i')


def code_spans(text):
    return re.findall(r'`([^`\n]+)`', text)


def expand_braces(span):
    match = re.search(r'\{([^{}]*)\}', span)
    if not match:
        return [span]
    return [out for choice in match.group(1).split(',')
            for out in expand_braces(span[:match.start()] + choice + span[match.end():])]


def is_pattern(span):
    bare_suffix = re.fullmatch(r'\.\w+', span) is not None
    return any(c in span for c in '<>*$ ()') or span.startswith('-') or bare_suffix


BUILT_PREFIXES = ('bin/', 'lib/', 'share/')


def tree_files(root):
    files = []
    for folder, dirs, names in os.walk(root):
        dirs[:] = [d for d in dirs if d not in SKIPPED_DIRS and not d.startswith('build')]
        rel = os.path.relpath(folder, root)
        for name in names + [d + '/' for d in dirs]:
            files.append(name if rel == '.' else rel + '/' + name)
    return files


def path_exists(root, path, files):
    if os.path.exists(os.path.join(root, path.rstrip('/'))):
        return True
    wanted = path if path.endswith('/') else path
    return any(f == wanted or f.endswith('/' + wanted) for f in files)


def looks_like_path(span):
    return '/' in span or span.endswith(SUFFIXES)


def identifier_exists(identifier, sources):
    parts = identifier.split('::')
    owner, member = parts[-2], parts[-1]
    qualified = re.compile(r'\b%s\s*::\s*%s\b' % (re.escape(owner), re.escape(member)))
    declared = re.compile(r'\b(class|struct|namespace)\s+(\w+\s+)?%s\b' % re.escape(owner))
    uses = re.compile(r'\b%s\b' % re.escape(member))
    for text in sources:
        if qualified.search(text) or (declared.search(text) and uses.search(text)):
            return True
    return False


def main():
    root = sys.argv[1]
    build = sys.argv[2] if len(sys.argv) > 2 else None
    with open(os.path.join(root, 'ARCHITECTURE.md'), encoding='utf-8') as f:
        text = f.read()
    files = tree_files(root)
    sources = []
    for rel in files:
        if rel.endswith(SOURCE_SUFFIXES) and not rel.endswith('/'):
            with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
                sources.append(f.read())
    missing = []
    for span in sorted(set(code_spans(text))):
        if re.fullmatch(r'[A-Za-z_]\w*(::[A-Za-z_]\w*)+(\(\))?', span):
            if not identifier_exists(span.rstrip('()'), sources):
                missing.append('identifier ' + span)
            continue
        if is_pattern(span) or not looks_like_path(span):
            continue
        for path in expand_braces(span):
            if path_exists(root, path, files):
                continue
            if path.startswith(BUILT_PREFIXES):
                if build is None or os.path.exists(os.path.join(build, path.rstrip('/'))):
                    continue
            missing.append('path ' + path)
    for entry in missing:
        print('ARCHITECTURE.md names a missing ' + entry)
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
