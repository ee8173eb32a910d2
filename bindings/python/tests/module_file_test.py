"""Python classes as classes of the object factory (jorvak.registerClass)."""
import unittest

import jorvak
import xml_probe
from binding_test_support import TempDirTestCase, run_alone

N = "urn:python-elements"
MODEL = f"""<?xml version="1.0" encoding="UTF-8"?>
<Model xmlns="{N}"><PyFrame name="made"/><Unknown name="x"/></Model>
"""

made = []


class PyFrame(jorvak.Frame):
    def __init__(self):
        super().__init__("unnamed")
        made.append(self)

    def initializeUsingXML(self, e):
        super().initializeUsingXML(e)
        self.setName(self.getName() + " by " + e.tag)


class Registration(TempDirTestCase):
    @classmethod
    def setUpClass(cls):
        jorvak.registerClass(PyFrame, N, "PyFrame")

    def setUp(self):
        super().setUp()
        with open("model.xml", "w") as f:
            f.write(MODEL)

    def test_factory_makes_and_initialises_the_python_class(self):
        self.assertEqual(xml_probe.createFrameName("model.xml", "0"), "made by {%s}PyFrame" % N)
        self.assertIsInstance(made[-1], PyFrame)

    def test_a_made_element_deleted_by_the_kernel_is_gone_for_python_too(self):
        # The factory's caller deletes what it made: the Python object kept here learns it.
        script = f"""
import jorvak
import xml_probe
made = []
class PyFrame(jorvak.Frame):
    def __init__(self):
        super().__init__("unnamed")
        made.append(self)
jorvak.registerClass(PyFrame, {N!r}, "PyFrame")
xml_probe.createFrameName("model.xml", "0")
try:
    made[-1].getName()
except ReferenceError as e:
    print(e)
"""
        self.assertIn("the object was deleted by its owner", run_alone(self, script))

    def test_registering_twice_is_refused(self):
        with self.assertRaises(MemoryError) as cm:
            jorvak.registerClass(PyFrame, N, "PyFrame")
        self.assertIn("egistration", str(cm.exception))

    def test_registering_no_class_is_refused(self):
        with self.assertRaises(MemoryError) as cm:
            jorvak.registerClass(42, N, "Other")
        self.assertIn("must be a class", str(cm.exception))


if __name__ == "__main__":
    unittest.main()
