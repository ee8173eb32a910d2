"""Elements the kernel owns: their proxies keep the owner alive, None is no element, an element
has one owner, and a proxy whose object the kernel deleted says so instead of crashing."""
import gc
import inspect
import itertools
import os
import pathlib
import re
import unittest

import numpy as np


import jorvak
from binding_test_support import TempDirTestCase, dopri5, falling_body, run_alone

NOT_NONE = "an element is expected, not None."


class Failing(jorvak.Observer):
    """An observer whose first rows are written and whose fifth fails."""

    def __init__(self):
        super().__init__("Failing")
        self.plots = 0

    def plot(self):
        self.plots += 1
        if self.plots > 4:
            raise ValueError("bad plot")
        jorvak.Observer.plot(self)


class Ownership(TempDirTestCase):
    def test_proxies_keep_the_system_they_belong_to(self):
        s, body = falling_body(jorvak)
        frame = jorvak.FixedRelativeFrame("P")
        body.addFrame(frame)
        s.initialize()
        integrator = dopri5(jorvak, s, 0.1, 0.05)
        del s
        gc.collect()
        # The body's block of the system's mass matrix, the frame's name and the run are the
        # system's memory: it is still there.
        self.assertEqual(body.getM()[0, 0], 1.0)
        self.assertEqual(frame.getName(), "P")
        integrator.integrate()
        self.assertAlmostEqual(body.getq()[0], 0.1 - 4.905 * 0.01, places=9)
        del integrator, frame, body  # the plot file closes before its directory goes
        gc.collect()

    def test_proxies_from_getters_keep_their_owner(self):
        s, body = falling_body(jorvak)
        found = s.getObject("Body")
        s.initialize()
        frame = body.getFrameC()
        world = s.getFrameI()
        names = [frame.getName(), found.getName(), world.getName()]
        del s, body
        gc.collect()
        # Each of them is the system's memory, which is still there.
        self.assertEqual([frame.getName(), found.getName(), world.getName()], names)
        self.assertEqual(found.getM()[0, 0], 1.0)
        self.assertEqual(frame.getParent().getName(), found.getName())
        del frame, found, world
        gc.collect()

    def test_none_is_no_element(self):
        s, body = falling_body(jorvak)
        integrator = jorvak.DOPRI5Integrator()
        calls = {
            "addObject": lambda: s.addObject(None),
            "addFrame": lambda: body.addFrame(None),
            "addContour": lambda: body.addContour(None),
            "addLink": lambda: s.addLink(None),
            "setFrameOfReference": lambda: body.setFrameOfReference(None),
            "setSystem": lambda: integrator.setSystem(None),
        }
        for name, call in calls.items():
            with self.subTest(name), self.assertRaises(TypeError) as cm:
                call()
            self.assertIn(NOT_NONE, str(cm.exception))
        del s, body

    def test_an_element_of_another_owner_is_refused(self):
        first, second = jorvak.RigidBody("First"), jorvak.RigidBody("Second")
        frame = jorvak.FixedRelativeFrame("F")
        first.addFrame(frame)
        with self.assertRaises(MemoryError) as cm:
            second.addFrame(frame)
        self.assertIn('The frame "F" belongs to', str(cm.exception))
        self.assertIn("an element has one owner only.", str(cm.exception))
        self.assertIsNone(second.getFrame("F", False))
        del first, second, frame
        gc.collect()

    def test_a_function_of_another_excitation_is_refused(self):
        s, body = falling_body(jorvak)
        first, second = jorvak.KineticExcitation("First"), jorvak.KineticExcitation("Second")
        shared = jorvak.ConstantFunction_VecV_double(np.array([1.0]))
        first.setForceFunction(shared)
        with self.assertRaises(MemoryError) as cm:
            second.setForceFunction(shared)
        self.assertIn('The element "Force" belongs to "Link[First]" already', str(cm.exception))
        self.assertIn("an element has one owner only.", str(cm.exception))
        del first, second, shared, s, body
        gc.collect()  # each excitation deletes its own function, the shared one once

    def test_a_failed_run_closes_its_files(self):
        s, body = falling_body(jorvak)
        observer = Failing()
        s.addObserver(observer)
        s.initialize()
        integrator = dopri5(jorvak, s, 0.1, 0.01)
        with self.assertRaises(ValueError) as cm:
            integrator.integrate()
        self.assertEqual(str(cm.exception), "bad plot")
        # The run's end closed them, although the raised error's traceback keeps the
        # integrator's proxy, and the system, alive.
        open_files = [os.readlink(f"/proc/self/fd/{fd}") for fd in os.listdir("/proc/self/fd")
                      if os.path.exists(f"/proc/self/fd/{fd}")]
        here = os.getcwd()
        self.assertEqual([f for f in open_files if f.startswith(here)], [])
        del integrator, s, body, observer
        gc.collect()
        self.assertIsNotNone(cm.exception)

    def test_a_body_of_another_system_is_refused(self):
        s, body = falling_body(jorvak)
        other = jorvak.DynamicSystemSolver("Other")
        with self.assertRaises(MemoryError) as cm:
            other.addObject(body)
        self.assertIn('The Object "Body" belongs to', str(cm.exception))
        self.assertIsNone(other.getObject("Body", False))
        del other, s, body
        gc.collect()

    def test_a_second_initialization_is_refused(self):
        s, body = falling_body(jorvak)
        s.initialize()
        with self.assertRaises(MemoryError) as cm:
            s.initialize()
        self.assertIn("the system is already initialised", str(cm.exception))
        dopri5(jorvak, s, 0.1, 0.05).integrate()
        s.closePlotFiles()
        del s, body
        gc.collect()


# What the scripts below share, each run in an interpreter of its own (a fault there is a crash):
# a check that a call is refused with its error, Python-derived elements (one of them the test
# package's spring) that count their calls in module-level counters, so that nothing needs to
# keep them, and the falling body started at y = 1, so that a link between the world and the
# body has a direction.
SCRIPT = """
import gc
import os
import sys
import numpy as np
import jorvak
from binding_test_support import dopri5, falling_body
sys.path.insert(0, os.path.join(os.environ["JORVAK_PYTHON_ELEMENT_DIR"], "package"))
from python_spring import PythonSpring

DEAD = "the object was deleted by its owner"
CALLS = {"rows": 0, "link updates": 0}


def refused(call, error, text):
    try:
        call()
    except error as e:
        assert text in str(e), str(e)
        return
    raise AssertionError("not refused: " + text)


class Counting(jorvak.Observer):
    def __init__(self):
        super().__init__("Counting")

    def plot(self):
        CALLS["rows"] += 1
        jorvak.Observer.plot(self)


class Spring(PythonSpring):
    # The test package's spring of stiffness c between its frames, unloaded at length 0.
    def __init__(self, c):
        super().__init__()
        self.setName("Spring")
        self.stiffness = c

    def updateGeneralizedForces(self):
        CALLS["link updates"] += 1
        super().updateGeneralizedForces()


def started_body():
    s, body = falling_body(jorvak)
    body.setGeneralizedInitialPosition(1.0)
    return s, body
"""

# (case, script after SCRIPT): each ends with "done".
DELETED_OBJECTS = [
    ("the function of an excitation that was freed", """
e = jorvak.KineticExcitation("E")
f = jorvak.ConstantFunction_VecV_double(np.array([1.0]))
e.setForceFunction(f)
del e
refused(lambda: f(0.5), ReferenceError, DEAD)
"""),
    ("a replaced function, its getter's proxy, and either handed on", """
nl = jorvak.NonlinearSpringDamperForce()
g, h = jorvak.ConstantFunction_double_double(2.0), jorvak.ConstantFunction_double_double(3.0)
nl.setForceDeflectionFunction(g)
got = nl.getForceDeflectionFunction()
nl.setForceDeflectionFunction(h)
refused(lambda: g(0.5), ReferenceError, DEAD)
refused(lambda: got.getName(), ReferenceError, DEAD)
refused(lambda: jorvak.NonlinearSpringDamperForce().setForceDeflectionFunction(g), ReferenceError,
        "argument 2: " + DEAD)
h.initialize()
assert h(0.5) == 3.0
"""),
    ("a function and a link given again, and into a second place of their owner", """
nl = jorvak.NonlinearSpringDamperForce()
f = jorvak.ConstantFunction_double_double(2.0)
nl.setForceDeflectionFunction(f)
nl.setForceDeflectionFunction(f)
refused(lambda: nl.setForceVelocityFunction(f), MemoryError, "an element has one owner only.")
assert not f.thisown and f.getParent().getName() == nl.getName() and nl.getForceVelocityFunction() is None
f.initialize()
assert f(0.5) == 2.0
s, body = started_body()
spring = Spring(1.0)
s.addLink(spring)
refused(lambda: s.addLink(spring), MemoryError, "an element has one owner only.")
del nl
refused(lambda: f(0.5), ReferenceError, DEAD)
"""),
    ("a function of the analyser, which is no element, replaced and freed with it", """
import jorvak.jorvakControl as control
analyzer = control.LinearSystemAnalyzer()
f, g = jorvak.ConstantFunction_VecV_double(np.array([1.0])), jorvak.ConstantFunction_VecV_double(np.array([2.0]))
analyzer.setExcitationAmplitudeFunction(f)
analyzer.setExcitationAmplitudeFunction(f)
analyzer.setExcitationAmplitudeFunction(g)
refused(lambda: f(0.5), ReferenceError, DEAD)
refused(lambda: analyzer.setExcitationPhaseFunction(g), MemoryError, "an element has one owner only.")
del analyzer
gc.collect()
refused(lambda: g(0.5), ReferenceError, DEAD)
"""),
    ("a law replaced in a contact", """
c = jorvak.Contact("C")
law = jorvak.UnilateralConstraint()
c.setNormalForceLaw(law)
c.setNormalForceLaw(jorvak.UnilateralConstraint())
refused(lambda: law.isSetValued(), ReferenceError, DEAD)
"""),
    ("a Python observer kept after its system was freed", """
s, body = started_body()
observer = Counting()
s.addObserver(observer)
del s, body
gc.collect()
refused(lambda: observer.getName(), ReferenceError, DEAD)
assert observer.__class__ is Counting  # the Python object itself is still there
"""),
]


class DeletedByTheirOwner(TempDirTestCase):
    def test_a_proxy_of_a_deleted_object_raises(self):
        for case, script in DELETED_OBJECTS:
            with self.subTest(case):
                self.assertIn("done", run_alone(self, SCRIPT + script + "print('done')\n"))


class HandedOverWithoutAReference(TempDirTestCase):
    def test_python_elements_and_a_function_live_as_long_as_their_owner(self):
        # Pushed up by 2 N, the body follows y = 1 + t + (2 - 9.81) t^2 / 2: the spring is slack
        # (c = 0) but called at every evaluation, the observer writes every row.
        script = SCRIPT + """
s, body = started_body()
s.addObserver(Counting())
spring = Spring(0.0)
spring.connect(s.getFrameI(), body.getFrameC())
s.addLink(spring)
del spring
push = jorvak.KineticExcitation("Push")
push.connect(body.getFrameC())
push.setForceDirection(np.array([[0.0], [1.0], [0.0]]))
push.setForceFunction(jorvak.ConstantFunction_VecV_double(np.array([2.0])))
s.addLink(push)
del push
gc.collect()
s.initialize()
dopri5(jorvak, s, 0.1, 0.01).integrate()
y = s.getState()[0]
assert abs(y - (1 + 0.1 + (2 - 9.81) * 0.01 / 2)) < 1e-9, y
assert CALLS["rows"] == 11, CALLS
assert CALLS["link updates"] > 0, CALLS
print("done")
"""
        self.assertIn("done", run_alone(self, script))


# Parts the kernel takes over whatever the parameter's name: (case, the owner, its setter, the
# part). The proxy gives the part up, and the owner alone frees it: each script ends without a
# fault (a part still Python's would be freed twice at its end).
TAKEN_OVER_PARTS = [
    ("an elastic joint's force function", 'jorvak.ElasticJoint("J")', "setGeneralizedForceFunction",
     "jorvak.LinearElasticFunction()"),
    ("a generalized elastic connection's force function", 'jorvak.GeneralizedElasticConnection("C")',
     "setGeneralizedForceFunction", "jorvak.LinearElasticFunction()"),
    ("a generalized elastic structure's force function", 'jorvak.GeneralizedElasticStructure("S")',
     "setGeneralizedForceFunction", "jorvak.LinearElasticFunction()"),
    ("a spatial contour's function", 'jorvak.SpatialContour("S")', "setContourFunction",
     "jorvak.ConstantFunction_Vec3_Vec2(0.0)"),
    ("a nonlinear transfer system's function", 'jorvak.NonlinearTransferSystem("N")', "setSystemFunction",
     "jorvak.LinearElasticFunction()"),
    ("a compound contour's contour", 'jorvak.CompoundContour("C")', "addContour", 'jorvak.Point("P")'),
    ("a compound contour's frame", 'jorvak.CompoundContour("C")', "addFrame", 'jorvak.FixedRelativeFrame("F")'),
]


class TakenOverParts(TempDirTestCase):
    def test_the_owner_alone_frees_its_part(self):
        for case, owner, setter, part in TAKEN_OVER_PARTS:
            with self.subTest(case):
                script = SCRIPT + f"""
owner = {owner}
part = {part}
owner.{setter}(part)
assert not part.thisown
del owner
gc.collect()
print("done")
"""
                self.assertIn("done", run_alone(self, script))


# Parts that the owner gives back (a combinator's replaced part, those of a refused builder) are
# Python's again, and a function that an excitation only borrows stays Python's, alive as long as
# the excitation: (case, script after SCRIPT).
GIVEN_BACK = [
    ("a combinator's replaced parts", """
outer, n = jorvak.ConstantFunction_double_double(2.0), jorvak.IdentityFunction_double_double()
c = jorvak.CompositeFunction_double_double_double(outer, jorvak.IdentityFunction_double_double())
b = jorvak.BidirectionalFunction_double_double(n, jorvak.IdentityFunction_double_double())
assert not outer.thisown and not n.thisown
c.setOuterFunction(jorvak.ConstantFunction_double_double(3.0))
b.setNegativeDirectionalFunction(jorvak.LinearFunction_double_double(0.0, 3.0))
assert outer.thisown and outer.getParent() is None and n.thisown and n.getParent() is None
outer.initialize()
c.initialize()
b.initialize()
assert (outer(0.5), c(0.5), b(-2.0), b(2.0)) == (2.0, 3.0, 6.0, 2.0)
"""),
    ("the parts of a refused builder", """
table, g = jorvak.TwoDimensionalTabularFunction_double_double_double(), jorvak.IdentityFunction_double_double()
refused(lambda: jorvak.CompositeFunction_double_double_double(table, g, g), MemoryError,
        "an element has one owner only.")
assert table.thisown and g.thisown and table.getParent() is None and g.getParent() is None
c = jorvak.CompositeFunction_double_double_double(jorvak.ConstantFunction_double_double(2.0), g)
assert not g.thisown
"""),
    ("a function of (x, t) an excitation borrows", """
import weakref
e = jorvak.GeneralizedVelocityExcitation("E")
f = jorvak.SymbolicFunction_VecV_VecV_double()
alive = weakref.ref(f)
e.setExcitationFunction(f)
assert f.thisown
del f
gc.collect()
assert alive() is not None
del e
gc.collect()
assert alive() is None
"""),
]


class GivenBack(TempDirTestCase):
    def test_a_part_given_back_is_pythons_again(self):
        for case, script in GIVEN_BACK:
            with self.subTest(case):
                self.assertIn("done", run_alone(self, SCRIPT + script + "print('done')\n"))


# None where the kernel would call or own the object: refused at the call, naming the setter.
# (object, setter, its wrapper, what it expects)
NONE_REFUSED = [
    (lambda: jorvak.RigidBody("Rod"), "setRotation", "RigidBody_setRotation", "a function"),
    (lambda: jorvak.RigidBody("Rod"), "setTranslation", "RigidBody_setTranslation", "a function"),
    (lambda: jorvak.RigidBody("Rod"), "setStateDependentRotation", "RigidBody_setStateDependentRotation",
     "a function"),
    (lambda: jorvak.RigidBody("Rod"), "setTimeDependentRotation", "RigidBody_setTimeDependentRotation",
     "a function"),
    (jorvak.NonlinearSpringDamperForce, "setForceDeflectionFunction",
     "NonlinearSpringDamperForce_setForceDeflectionFunction", "a function"),
    (lambda: jorvak.KineticExcitation("E"), "setForceFunction", "KineticExcitation_setForceFunction", "a function"),
    (lambda: jorvak.DynamicSystemSolver("S"), "addObserver", "DynamicSystem_addObserver", "an element"),
]

# The refusal of a missing object in the generated wrappers: (argument, wrapper, what it expects).
WRAPPERS = pathlib.Path(os.environ["JORVAK_BUILD_DIR"]) / "bindings" / "python"
REFUSAL = re.compile(r'setMissingObjectError\(swig_obj\[(\d+) - 1\], "In function (\w+), argument \d+", "(an? \w+)"\)')


def classes():
    return {name: c for name, c in vars(jorvak).items() if inspect.isclass(c)}


def instance(cls):
    """An object of cls or of a class derived from it, made from no arguments or a name; None
    when there is none."""
    todo = [cls]
    while todo:
        c = todo.pop(0)
        for args in ((), ("x",)):
            try:
                return c(*args)
            except (TypeError, MemoryError, AttributeError):
                pass
        todo += c.__subclasses__()
    return None


def none_refusals():
    """(class, method, argument, wrapper, kind) of every method whose parameter the binding
    refuses None for (laws aside: None is no law there), read from the generated wrappers."""
    known = classes()
    for wrapper in sorted(WRAPPERS.glob("_jorvak*_wrap.cxx")):
        for argnum, symbol, kind in sorted(set(REFUSAL.findall(wrapper.read_text()))):
            if kind == "a law" or symbol.startswith("new_") or argnum == "1":
                continue
            for cut in reversed([m.start() for m in re.finditer("_", symbol)]):
                cls, method = known.get(symbol[:cut]), symbol[cut + 1:]
                if cls is not None and hasattr(cls, method):
                    yield cls, method, int(argnum), symbol, kind
                    break


class NoneIsNoObject(unittest.TestCase):
    def test_none_is_refused_where_the_kernel_takes_an_object(self):
        for make, setter, wrapper, kind in NONE_REFUSED:
            with self.subTest(setter):
                with self.assertRaises(TypeError) as cm:
                    getattr(make(), setter)(None)
                self.assertEqual(str(cm.exception), f"In function {wrapper}, argument 2: {kind} is expected, not None.")

    def test_every_setter_that_takes_an_object_refuses_none(self):
        # Each method of a class that can be made plainly, called with None among zeros (as
        # many as it takes) through its own class's wrapper; the arguments before it None too
        # where zeros are no objects (the contours of a coupling).
        checked = set()
        for cls, method, argnum, wrapper, kind in none_refusals():
            obj = instance(cls)
            if obj is None:
                continue  # the combinators: built with their parts only (generic_functions_test)
            with self.subTest(wrapper):
                expected = f"In function {wrapper}, argument {argnum}: {kind} is expected, not None."
                messages = []
                for before, extra in itertools.product((0, None), range(3)):
                    args = [before] * (argnum - 2) + [None] + [0] * extra
                    try:
                        getattr(cls, method)(obj, *args)
                        messages.append("accepted")
                    except (TypeError, MemoryError, RuntimeError) as e:
                        messages.append(str(e))
                    if expected in messages:
                        break
                self.assertIn(expected, messages)
                checked.add(wrapper)
        self.assertLessEqual({w for _, _, w, _ in NONE_REFUSED}, checked)

    def test_none_is_no_law(self):
        # An empty law slot means something (a contact without friction): None stays allowed.
        contact = jorvak.Contact("C")
        contact.setTangentialForceLaw(jorvak.SpatialCoulombFriction(0.3))
        contact.setTangentialForceLaw(None)
        contact.setNormalImpactLaw(None)


class RefusedHandOvers(TempDirTestCase):
    def test_a_refused_call_leaves_the_object_with_its_owner(self):
        # The second hand-over of each is refused; the object stays its first owner's, and the
        # script ends without a fault.
        script = SCRIPT + """
first, _ = started_body()
other = jorvak.DynamicSystemSolver("Other")
spring = Spring(1.0)
first.addLink(spring)
refused(lambda: other.addLink(spring), MemoryError, "an element has one owner only.")
assert other.getLink("Spring", False) is None
assert first.getLink("Spring") is spring and spring.getParent().getName() == "FallingBody"
e1, e2 = jorvak.KineticExcitation("First"), jorvak.KineticExcitation("Second")
f = jorvak.ConstantFunction_VecV_double(np.array([1.0]))
e1.setForceFunction(f)
refused(lambda: e2.setForceFunction(f), MemoryError, "an element has one owner only.")
assert f.getParent().getName() == "First" and not f.thisown
# One of Python's own, refused (a frame named as one the body has): Python's still.
body = jorvak.RigidBody("Body")
body.addFrame(jorvak.FixedRelativeFrame("P"))
twin = jorvak.FixedRelativeFrame("P")
refused(lambda: body.addFrame(twin), MemoryError, "P")
assert twin.thisown and twin.getParent() is None
print("done")
"""
        self.assertIn("done", run_alone(self, script))


if __name__ == "__main__":
    unittest.main()
