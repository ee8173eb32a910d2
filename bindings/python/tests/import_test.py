"""Importing the package: no libpython mapped (the interpreter lives in /usr/bin/python3), the
matrix library's message switches reach the kernel's runs, and an interpreter other than the one
the package is built for is refused with a message naming that one."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest


def run(code):
    r = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                       cwd=os.environ.get("TMPDIR", "/tmp"))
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
        system = ("import tempfile, os\nos.chdir(tempfile.mkdtemp())\n"
                  "import jorvak\nfrom binding_test_support import falling_body\n{switch}\n"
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


if __name__ == "__main__":
    unittest.main()
