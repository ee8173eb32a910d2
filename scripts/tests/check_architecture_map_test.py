#!/usr/bin/env python3
"""The writers' rule of the architecture map's check on one-line sources: every way C++ and
Python rename, copy over or create a file is found unless a "Direct write: <why>" stands beside
it, and what only looks alike passes."""

import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_architecture_map as check  # noqa: E402

FOUND = [
    ("a.cc", "fs::rename(temp, file);"),
    ("a.cc", "boost::filesystem::rename(a, b);"),
    ("a.cc", "std::filesystem::rename(a, b);"),
    ("a.cc", "::rename(a, b);"),
    ("a.cc", "renameat2(dir, a, dir, b, 0);"),
    ("a.cc", "bfs::copy_file(uri, kept, bfs::copy_options::overwrite_existing);"),
    ("a.cc", "fs::copy(a, b);"),
    ("a.cc", "QFile::rename(a, b);"),
    ("a.cc", "QFile::copy(a, b);"),
    ("a.cc", "bfs::create_symlink(a, b);"),
    ("a.cc", "int fd = ::open(p, O_WRONLY | O_CREAT, 0644);"),
    ("a.cc", "int fd = mkstemp(name);"),
    ("a.cc", "hid_t f = H5Fcreate(name, H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);"),
    ("a.cc", "std::ofstream out(name);"),
    ("a.cc", "FILE *f = fopen(name, \"w\");"),
    ("a.cc", "file.open(QIODevice::ReadWrite);"),
    ("a.cc", "if (ftruncate(fd, 0) == 0)"),
    ("a.cc", "const ssize_t n = pwrite(fd, text.data(), text.size(), 0);"),
    ("a.cc", "::truncate(name, 0);"),
    ("a.cc", "int fd = ::open(p, O_WRONLY | O_TRUNC);"),
    ("w.py", "with open(output + '.tmp', 'w', encoding='utf-8') as f:"),
    ("w.py", "open(path, \"wb\").write(data)"),
    ("w.py", "with open(path, 'wt') as f:"),
    ("w.py", "with open(path, 'r+b') as f:"),
    ("w.py", "with open(path, mode='r+') as f:"),
    ("w.py", "h5py.File(name, 'r+')"),
    ("w.py", "os.replace(a, b)"),
    ("w.py", "os.rename(a, b)"),
    ("w.py", "shutil.copyfile(a, b)"),
    ("w.py", "shutil.move(a, b)"),
    ("w.py", "target.write_text(text)"),
    ("w.py", "pathlib.Path(p).rename(q)"),
    ("w.py", "fd = os.open(p, os.O_WRONLY | os.O_CREAT)"),
    ("w.py", "h5py.File(name, 'w')"),
]

PASSED = [
    ("a.cc", "std::copy(a, a + n, b);"),
    ("a.cc", "text.truncate(40);"),
    ("a.cc", "void truncate(std::size_t n) { buffer.truncate(n); }"),
    ("a.cc", "void MainWindow::copy(bool cut) {"),
    ("a.cc", "TyreContact &L = link();"),
    ("a.cc", "process.start(name, arguments, QIODevice::ReadWrite);"),
    ("a.cc", "document->renameNode(e, uri, name);"),
    ("a.cc", "// fs::rename(a, b) in a comment"),
    ("w.py", "text = line.replace('a', 'b')"),
    ("w.py", "with open(path) as f:"),
    ("w.py", "with open(path, 'rb') as f:"),
    ("w.py", "with open(path, 'rt') as f:"),
    ("w.py", "# open(path, 'w') in a comment"),
    ("w.py", "PATTERN = re.compile(r'open\\([^)]*[\\'\"]w')"),
]


class WritersRule(unittest.TestCase):
    def untagged(self, name, lines):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        with open(os.path.join(root, name), "w") as f:
            f.write("\n".join(lines) + "\n")
        return check.untagged_writes(root, [name])

    def test_every_way_of_writing_is_found(self):
        for name, line in FOUND:
            with self.subTest(line=line):
                self.assertEqual(self.untagged(name, [line]), [name + ":1"])

    def test_a_reason_beside_it_lets_it_pass(self):
        for name, line in FOUND:
            comment = ("# " if name.endswith(".py") else "// ") + "Direct write: the reason."
            with self.subTest(line=line):
                self.assertEqual(self.untagged(name, [comment, line]), [])

    def test_what_only_looks_alike_passes(self):
        for name, line in PASSED:
            with self.subTest(line=line):
                self.assertEqual(self.untagged(name, [line]), [])


if __name__ == "__main__":
    unittest.main()
