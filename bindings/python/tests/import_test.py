"""Importing the package: no libpython mapped (the interpreter lives in /usr/bin/python3), and
the matrix library's message switches reach the kernel's runs."""
import os
import subprocess
import sys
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


if __name__ == "__main__":
    unittest.main()
