"""The XML of Python-derived elements: ElementTree elements in the override, their DOM
element again when handed back to the kernel."""
import copy
import os
import unittest

import jorvak
import xml_probe
from binding_test_support import TempDirTestCase

JV = "http://www.jorvak.org/Jorvak"
N = "urn:test"
MODEL = f"""<?xml version="1.0" encoding="UTF-8"?>
<Model xmlns="{N}" xmlns:jv="{JV}">
  <L name="first"/>
  <L name="second"><jv:plotFeature value="jv:position">1</jv:plotFeature><Inner><Deep/></Inner></L>
  <L name="third"><jv:plotFeature value="jv:noSuchFeature">1</jv:plotFeature></L>
</Model>
"""


class Recording(jorvak.Frame):
    """Records what its override receives; hand decides what it passes to the kernel."""

    def __init__(self, hand=lambda e: e):
        super().__init__("Recording")
        self.hand = hand
        self.seen = None

    def initializeUsingXML(self, e):
        self.seen = e
        super().initializeUsingXML(self.hand(e))


class PySignal(jorvak.Signal):
    """A director of the control module handing its element to the link's reader of part050."""

    def initializeUsingXML(self, e):
        self.seen = e
        jorvak.Link.initializeUsingXML(self, e)


class Nesting(jorvak.Frame):
    """An override that makes the kernel call a second override while the first runs."""

    def initializeUsingXML(self, e):
        xml_probe.initializeUsingFile(Recording(), "model.xml", "0")


class ElementTree(TempDirTestCase):
    def setUp(self):
        super().setUp()
        with open("model.xml", "w") as f:
            f.write(MODEL)

    def test_override_sees_the_element_and_the_kernel_its_dom_element(self):
        f = Recording()
        xml_probe.initializeUsingFile(f, "model.xml", "1")
        self.assertEqual(f.seen.tag, "{%s}L" % N)
        self.assertEqual(f.seen.get("name"), "second")  # found as {N}L[2]
        self.assertEqual(f.getName(), "second")  # read by the kernel from the DOM element

    def test_control_director_hands_its_element_to_a_base_of_another_module(self):
        signal = PySignal("unnamed")
        xml_probe.initializeUsingFile(signal, "model.xml", "0")
        self.assertEqual(signal.seen.get("name"), "first")
        self.assertEqual(signal.getName(), "first")

    def test_document_element_is_the_root(self):
        f = Recording()
        xml_probe.initializeUsingFile(f, "model.xml", "")
        self.assertEqual(f.seen.tag, "{%s}Model" % N)
        self.assertEqual(len(f.seen), 3)

    def test_grandchild_path(self):
        f = Recording()
        xml_probe.initializeUsingFile(f, "model.xml", "1.1.0")
        self.assertEqual(f.seen.tag, "{%s}Deep" % N)

    def test_kernel_error_names_the_models_file_and_line(self):
        f = Recording()
        with self.assertRaises(MemoryError) as cm:
            xml_probe.initializeUsingFile(f, "model.xml", "2")
        text = str(cm.exception)
        self.assertIn("model.xml", text)
        self.assertIn(":5", text)  # the line of the bad plot feature
        self.assertIn("noSuchFeature", text)

    def test_other_elements_are_refused_and_the_next_call_works(self):
        wrong = "Global map from Python ElementTree to xercesc is not defined or wrong (Wrong call sequence!?)"
        for name, hand in (("child", lambda e: e[0]), ("copy", lambda e: copy.copy(e))):
            with self.subTest(hand=name):
                # The conversion's error is the override's own: it reaches the caller as itself.
                with self.assertRaises(RuntimeError) as cm:
                    xml_probe.initializeUsingFile(Recording(hand), "model.xml", "1")
                self.assertIn("In function Frame_initializeUsingXML, argument 2: " + wrong, str(cm.exception))
        f = Recording()
        xml_probe.initializeUsingFile(f, "model.xml", "1")
        self.assertEqual(f.getName(), "second")

    def test_outside_an_override_is_refused(self):
        import xml.etree.ElementTree as ET
        with self.assertRaises(RuntimeError) as cm:
            jorvak.Frame.initializeUsingXML(jorvak.Frame("F"), ET.fromstring("<a/>"))
        self.assertIn("not defined or wrong", str(cm.exception))

    def test_nested_director_calls_are_refused(self):
        with self.assertRaises(MemoryError) as cm:
            xml_probe.initializeUsingFile(Nesting("N"), "model.xml", "1")
        self.assertIn("Global Python ElementTree to xercesc map is already used (Wrong call sequence!?)",
                      str(cm.exception))
        f = Recording()
        xml_probe.initializeUsingFile(f, "model.xml", "1")
        self.assertEqual(f.getName(), "second")


if __name__ == "__main__":
    unittest.main()
