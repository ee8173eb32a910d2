"""The Java binding's loader library: its exports, dependencies and search path, and that it
loads alone. Usage: loader_test.py <libglimrajavaloadJNI.jni>"""
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

LIBRARY = sys.argv.pop(1)
METHODS = {"Java_org_jorvak_glimra_glimraJNI_storeAndSetDLLSearchDirectory",
           "Java_org_jorvak_glimra_glimraJNI_restoreDLLSearchDirectory"}


def readelf(*args):
    return subprocess.run(["readelf", *args, LIBRARY], capture_output=True, text=True, check=True).stdout


class Loader(unittest.TestCase):
    def test_exports_just_the_two_methods(self):
        out = subprocess.run(["nm", "-D", "--defined-only", LIBRARY], capture_output=True, text=True, check=True).stdout
        symbols = {line.split()[-1] for line in out.splitlines() if line.split()[-2] in "TDBRW"}
        self.assertEqual(symbols, METHODS)

    def test_needs_only_libc_and_searches_lib_beside_its_directory(self):
        dynamic = readelf("-d")
        self.assertEqual(re.findall(r"\(NEEDED\).*\[(.*)\]", dynamic), ["libc.so.6"])
        self.assertEqual(re.findall(r"\(RUNPATH\).*\[(.*)\]", dynamic), ["$ORIGIN/../lib:$ORIGIN/../lib"])
        self.assertIn("libglimrajavaloadJNI.jni", re.findall(r"\(SONAME\).*\[(.*)\]", dynamic)[0])

    def test_loads_alone_and_its_methods_do_nothing(self):
        with tempfile.TemporaryDirectory() as d:
            copy = os.path.join(d, os.path.basename(LIBRARY))
            shutil.copy(LIBRARY, copy)
            lib = ctypes.CDLL(copy)
            store = getattr(lib, "Java_org_jorvak_glimra_glimraJNI_storeAndSetDLLSearchDirectory")
            restore = getattr(lib, "Java_org_jorvak_glimra_glimraJNI_restoreDLLSearchDirectory")
            for f in (restore, store, store, restore, restore):
                f(None, None, None)


if __name__ == "__main__":
    unittest.main()
