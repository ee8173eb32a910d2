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
- the map says which writer every file of the XML toolkit and the editor goes through: a source
  of those folders that writes, copies or renames a file by another way must be one of
  OTHER_WRITERS, each with the reason it is not a user's file.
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

# Writes that do not replace a user's file, and so need not go through replaceWholeFile.
OTHER_WRITERS = {
    'xmlhelper/whole_file.cc': 'the whole-file writer itself',
    'editor/flexiblebodytool/core/input_data_file.cc': 'a series file, through the shared temporaries',
    'editor/mainwindow/mainwindow_inline_view.cc': 'the inline view\'s files, copied into the run directory',
    'editor/mainwindow/temp_directory.cc': 'the run directory\'s owner file',
    'editor/make_inline_view_files.cc': 'a program of the build',
}
WRITE_CALLS = re.compile(r'QSaveFile|QFile::copy|std::rename|(?<![\w.])::rename\(|boost::filesystem::rename|'
                         r'WriteOnly|ofstream|fopen\(')


def test_defined(suite, name, sources):
    pattern = re.compile(r'\bTEST(_F|_P)?\(\s*%s\s*,\s*%s\s*\)' % (re.escape(suite), re.escape(name)))
    return any(pattern.search(text) for text in sources)


def other_writers(root, files):
    found = []
    for rel in files:
        if not rel.startswith(('editor/', 'xmlhelper/')) or '/tests/' in rel or not rel.endswith(('.cc', '.h')):
            continue
        with open(os.path.join(root, rel), encoding='utf-8', errors='replace') as f:
            if WRITE_CALLS.search(f.read()) and rel not in OTHER_WRITERS:
                found.append(rel)
    return found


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
    for rel in other_writers(root, files):
        missing.append('writer: ' + rel + ' writes a file other than through replaceWholeFile (ARCHITECTURE.md says '
                       'every file of the XML toolkit and the editor goes through it)')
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
