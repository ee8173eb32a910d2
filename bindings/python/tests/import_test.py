"""Importing the package: no libpython mapped (the interpreter lives in /usr/bin/python3), the
matrix library's message switches reach the kernel's runs, an interpreter other than the one
the package is built for is refused with a message naming that one, and the package's Python files
come compiled (an interpreter that may not write beside them compiles none at import)."""
import glob
import importlib.util
import os
import shutil
import subprocess
import sys
import tempfile
import unittest


def run(code):
    """Runs code in a fresh interpreter in a directory of its own, removed afterwards (the runs
    of the system write their plot files there)."""
    with tempfile.TemporaryDirectory() as cwd:
        r = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd=cwd)
    if r.returncode != 0:
        raise AssertionError(r.stderr)
    return r.stdout


class Import(unittest.TestCase):
    def test_no_libpython_is_mapped(self):
        maps = run("import jorvak\nprint(open('/proc/self/maps').read())")
        self.assertIn("__jorvak_part050", maps)
        self.assertIn("libophidracall", maps)
        self.assertNotIn("libpython3", maps)

    def test_info_lines_follow_the_message_switch(self):
        system = ("import jorvak\nfrom binding_test_support import falling_body\n{switch}\n"
                  "s, _ = falling_body(jorvak)\ns.initialize()\n")
        loud = run(system.format(switch=""))
        quiet = run(system.format(switch="jorvak.talvix.setCurrentMessageStreamActive(jorvak.talvix.Atom.Info, False)"))
        self.assertIn("Info:", loud)
        self.assertNotIn("Info:", quiet)

    def test_another_interpreter_is_refused_with_the_one_it_needs(self):
        # The same executable over a standard library of its own (a copy of the codecs it
        # needs to start) is another installation, as a Python first on PATH would be.
        with tempfile.TemporaryDirectory() as home:
            stdlib = os.path.join(home, "lib", "python%d.%d" % sys.version_info[:2])
            shutil.copytree(os.path.join(os.path.dirname(os.__file__), "encodings"),
                            os.path.join(stdlib, "encodings"))
            r = subprocess.run([sys.executable, "-S", "-c", "import jorvak"], capture_output=True, text=True,
                               env=dict(os.environ, PYTHONHOME=home), cwd=home)
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("ImportError: The package jorvak was built for /usr/bin/python3 (Python 3.", r.stderr)
        self.assertIn(f"standard library in {stdlib}): run it with /usr/bin/python3", r.stderr)
        self.assertNotIn("numpy.core.multiarray", r.stderr)

    def test_every_python_file_comes_compiled_from_its_current_text(self):
        package = os.path.dirname(run("import jorvak\nprint(jorvak.__file__)").strip())
        sources = glob.glob(os.path.join(package, "*.py"))
        self.assertGreater(len(sources), 10)
        for source in sources:
            cached = importlib.util.cache_from_source(source)
            self.assertTrue(os.path.exists(cached), cached)
            with open(cached, "rb") as f:
                header = f.read(16)
            with open(source, "rb") as f:
                text = f.read()
            # A hash-checked file (flags 3) whose hash is that of the source as it is now.
            self.assertEqual(header[:4], importlib.util.MAGIC_NUMBER, cached)
            self.assertEqual(int.from_bytes(header[4:8], "little"), 3, cached)
            self.assertEqual(header[8:16], importlib.util.source_hash(text), cached)


if __name__ == "__main__":
    unittest.main()
