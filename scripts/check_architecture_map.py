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

Beyond names, two statements a newcomer acts on first are checked against the code:
- a test the recipes name (`Suite.Name`, `Prefix/Suite.Name`) is defined by TEST, TEST_F or
  TEST_P(Suite, Name);
- the map says that every file the suite writes goes through the replacing writers: a call of any
  source, C++ or Python (tests, benchmarks, fuzz programs and examples aside), that creates,
  truncates, copies over or renames a file by another way carries a comment "Direct write: <why>"
  on its line or just above it, saying why that file need not be replaced whole. Only the
  replacing writers' own library is exempt.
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


TEST_NAME = re.compile(r'(?:[A-Za-z_]\w*/)?([A-Za-z_]\w*)\.([A-Z]\w+)')

# A raw call of C++ that makes, truncates, copies over or renames a file: a stream opened on a
# name or with an output mode, a file opened or made to write (POSIX, C, Qt, HDF5), a copy, a
# rename of any library (std::, boost::filesystem under any alias, Qt's, POSIX's), a link, or a
# file cut or written in place (truncate, ftruncate, pwrite).
WRITE_CALLS = re.compile(r'QSaveFile|\b(QFile|QDir)::(copy|rename)\b|\w::rename\(|(?<![\w.>])rename(at2?)?\(|'
                         r'\bcopy_file\(|\b(fs|bfs|filesystem)::copy\(|\bcreate_(hard_link|symlink|directory_symlink)\(|'
                         r'::(sym)?link(at)?\(|WriteOnly|\.open\([^)]*ReadWrite|ofstream\s*\w*\s*[({]|'
                         r'ios::(out|trunc|app)\b|fopen\(|O_CREAT|O_TRUNC|(?<![\w.])creat\(|mko?stemps?\(|H5Fcreate\(|'
                         r'(?<![\w.>])f?truncate(64)?\([^()]*,|(?<![\w.>])pwritev?(64)?\(')
# The same for Python: open() with a mode that writes ("w", "a", "x" or an update "+", in
# binary or text), os.open with O_CREAT, renames, replacements, copies and moves, links,
# Path's writers and h5py files opened to write.
PYTHON_WRITE_MODE = r'[\'"](?:[wax]|r[bt]?\+)'
PYTHON_WRITE_CALLS = re.compile(r'\bopen\([^)]*' + PYTHON_WRITE_MODE + r'[bt+]*[\'"]|\bmode\s*=\s*' + PYTHON_WRITE_MODE +
                                r'|O_CREAT|\bos\.(rename|renames|replace|link|symlink)\(|\bshutil\.(copy\w*|move)\(|'
                                r'\.(rename|write_text|write_bytes|symlink_to|hardlink_to|touch)\(|'
                                r'\bh5py\.File\([^)]*' + PYTHON_WRITE_MODE)
# An output stream declared without a name, opened later by its open().
DECLARED_STREAM = re.compile(r'ofstream\s+(\w+)\s*;')
DIRECT_WRITE = re.compile(r'(//|#).*\bDirect write: \S')
# Where the replacing writers live: their calls are the scheme itself.
REPLACING_WRITERS = ('filereplacement/',)
# Sources that write no user's file, or are no part of the installed suite.
NOT_WRITERS = ('tests/', 'bench/', 'fuzz/', 'examples/', 'testsupport/')


def test_defined(suite, name, sources):
    pattern = re.compile(r'\bTEST(_F|_P)?\(\s*%s\s*,\s*%s\s*\)' % (re.escape(suite), re.escape(name)))
    return any(pattern.search(text) for text in sources)


def python_code(line):
    """The code of a Python line without its comment (a "#" inside a string is kept) and without
    the text of its raw strings (patterns, as this script's own)."""
    code, quote, raw, escaped = [], None, False, False
    for i, c in enumerate(line):
        if quote:
            if escaped:
                escaped = False
                if not raw:
                    code.append(c)
            elif c == '\\':
                escaped = True
                if not raw:
                    code.append(c)
            elif c == quote:
                quote = None
                code.append(c)
            elif not raw:
                code.append(c)
        elif c in '\'"':
            quote, raw = c, i > 0 and line[i - 1] in 'rR'
            code.append(c)
        elif c == '#':
            break
        else:
            code.append(c)
    return ''.join(code)


def untagged_writes(root, files):
    """The calls (file:line) that write a file by a raw call without saying why."""
    found = []
    for rel in files:
        python = rel.endswith('.py')
        if not (python or rel.endswith(('.cc', '.h', '.c'))) or rel.startswith(REPLACING_WRITERS):
            continue
        if rel.startswith(NOT_WRITERS) or '/tests/' in rel:
            continue
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            lines = f.read().split('\n')
        opens = None
        if not python:
            streams = set(DECLARED_STREAM.findall('\n'.join(lines)))
            opens = re.compile(r'\b(%s)\.open\(' % '|'.join(map(re.escape, streams))) if streams else None
        for number, line in enumerate(lines):
            if python:
                written = PYTHON_WRITE_CALLS.search(python_code(line))
            else:
                code = line.split('//')[0]
                written = WRITE_CALLS.search(code) or (opens and opens.search(code))
            if written and not any(DIRECT_WRITE.search(l) for l in lines[max(0, number - 3):number + 1]):
                found.append('%s:%d' % (rel, number + 1))
    return found


def main():
    if len(sys.argv) < 2:
        print('Usage: check_architecture_map.py <source-root> [<build-root>]', file=sys.stderr)
        return 2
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
    for where in untagged_writes(root, files):
        missing.append('writer: ' + where + ' writes a file by a raw call without a "Direct write: <why>" comment '
                       '(ARCHITECTURE.md says every file the suite writes goes through the replacing writers)')
    tests = [t for rel, t in zip([r for r in files if r.endswith(SOURCE_SUFFIXES) and not r.endswith('/')], sources)
             if '/tests/' in rel or rel.startswith('tests/')]
    for span in sorted(set(code_spans(text))):
        test = TEST_NAME.fullmatch(span)
        if test and not looks_like_path(span.split('/')[-1]):
            if not test_defined(test.group(1), test.group(2), tests):
                missing.append('test ' + span)
            continue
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
        print(entry if entry.startswith('writer: ') else 'ARCHITECTURE.md names a missing ' + entry)
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
