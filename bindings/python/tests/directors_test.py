"""Python classes derived from the kernel's bases: an operation that the base inherits from a
class in between runs the kernel's code once, with and without a Python override; protected
members are reached where the binding can reach them and refused elsewhere."""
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


# (base, constructor arguments, protected member of a class above it, that class)
OTHER_CLASS_MEMBERS = [
    (jorvak.Frame, ("frame",), "name", "Element"),
    (jorvak.FixedFrameLink, ("link",), "nla", "Link"),
    (jorvak.Group, ("group",), "dynamicSystemSolver", "Element"),
]


class ProtectedMembers(unittest.TestCase):
    def test_a_member_reached_through_another_bases_director_is_refused(self):
        for base, args, member, owner in OTHER_CLASS_MEMBERS:
            with self.subTest(base=base.__name__, member=member):
                obj = derived(base, None, False)(*args)
                with self.assertRaises(TypeError) as cm:  # used to read through a null pointer
                    getattr(obj, member)
                self.assertIn(f"the protected members of {owner} are reached only from Python classes "
                              f"derived from {owner} itself.", str(cm.exception))

    def test_a_links_state_is_reached_from_every_link(self):
        link = derived(jorvak.FixedFrameLink, None, False)("link")
        link.nF = 1  # FixedFrameLink's own
        for view in ("_lambda", "rrel", "vrel"):
            self.assertEqual(getattr(link, view).shape, (0,), view)  # sized at initialisation
        for flag in ("updla", "updrrel", "updvrel"):
            setattr(link, flag, False)
            self.assertFalse(getattr(link, flag), flag)
            setattr(link, flag, True)
            self.assertTrue(getattr(link, flag), flag)


if __name__ == "__main__":
    unittest.main()
