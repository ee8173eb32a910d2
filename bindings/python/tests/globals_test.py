"""One binding-globals record per process, whichever module is imported first."""
import ctypes
import os
import subprocess
import sys
import unittest

import jorvak

MODULES = ["_jorvak_part050", "_jorvak_part100", "_jorvak_part125", "_jorvak_part150", "_jorvak_part200",
           "_jorvak_part250", "_jorvak_part275", "_jorvak_part280", "_jorvak_part300", "_jorvak_part350", "jorvakControl"]

# Imports the binding modules in the given order without the package's own imports first (the
# package module is made empty), then prints whether they all use the capsule's record.
SCRIPT = """
import ctypes, importlib, sys, types
package = types.ModuleType("jorvak")
package.__path__ = [{path!r}]
sys.modules["jorvak"] = package
for name in {order!r}:
    importlib.import_module("jorvak." + name)
get = ctypes.pythonapi.PyCapsule_GetPointer
get.restype, get.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_char_p]
record = get(package._jorvakGlobals, b"jorvak._jorvakGlobals")
print(all(getattr(sys.modules["jorvak." + n], "_jorvakGlobalsAddress")() == record for n in {order!r}))
"""


def capsule_pointer():
    get = ctypes.pythonapi.PyCapsule_GetPointer
    get.restype, get.argtypes = ctypes.c_void_p, [ctypes.py_object, ctypes.c_char_p]
    return get(jorvak._jorvakGlobals, b"jorvak._jorvakGlobals")


class Globals(unittest.TestCase):
    def test_every_module_uses_the_capsules_record(self):
        record = capsule_pointer()
        for name in MODULES:
            with self.subTest(module=name):
                self.assertEqual(getattr(jorvak, name)._jorvakGlobalsAddress(), record)

    def test_whichever_module_comes_first(self):
        path = os.path.dirname(jorvak.__file__)
        for order in (list(reversed(MODULES)), MODULES[4:] + MODULES[:4]):
            with self.subTest(first=order[0]):
                r = subprocess.run([sys.executable, "-c", SCRIPT.format(path=path, order=order)],
                                   capture_output=True, text=True)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout.strip(), "True")


if __name__ == "__main__":
    unittest.main()
