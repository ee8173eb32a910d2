"""Python classes derived from the kernel's bases: an operation that the base inherits from a
class in between runs the kernel's code once, with and without a Python override."""
import unittest

import jorvak

# (base, constructor arguments, operation declared by a class between the base and Element)
INHERITED = [
    (jorvak.FixedFrameLink, ("link",), "resetUpToDate"),  # MechanicalLink's
    (jorvak.FrameLink, ("link",), "resetUpToDate"),  # MechanicalLink's
    (jorvak.Group, ("group",), "resetUpToDate"),  # DynamicSystem's
]


def derived(base, op, override):
    """A Python class of the base; with override, op counts its calls and calls the base's."""
    def __init__(self, *args):
        base.__init__(self, *args)
        self.calls = 0

    def counted(self):
        self.calls += 1
        getattr(super(cls, self), op)()

    cls = type("Py" + base.__name__, (base,), {"__init__": __init__, **({op: counted} if override else {})})
    return cls


class InheritedOperations(unittest.TestCase):
    def test_without_override_the_base_runs(self):
        for base, args, op in INHERITED:
            with self.subTest(base=base.__name__, op=op):
                getattr(derived(base, op, False)(*args), op)()  # used to recurse into itself

    def test_an_override_calling_the_base_runs_once(self):
        for base, args, op in INHERITED:
            with self.subTest(base=base.__name__, op=op):
                obj = derived(base, op, True)(*args)
                getattr(obj, op)()
                self.assertEqual(obj.calls, 1)


if __name__ == "__main__":
    unittest.main()
