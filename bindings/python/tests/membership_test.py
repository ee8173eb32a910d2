"""An element uses only the elements of its own system, and a body's contour only the body's
frames, whatever form it holds them by: given a frame, contour or body of another system, it
is refused where it is given (or, given them before it was in a system, at the
initialisation), naming both systems; the refused reference is never held, so the system
builds and runs with the other system kept or deleted. Each case runs in an interpreter of
its own and must end without a signal."""
import unittest

from binding_test_support import TempDirTestCase, run_alone

# Two falling bodies, systems A and B, each with a circle on its body's frame C; {case} gives
# an element of B an element of A ({given}), then A is kept or deleted, then B runs.
SCRIPT = """
import gc
import numpy as np
import jorvak
from binding_test_support import dopri5, falling_body

def system(name):
    s, body = falling_body(jorvak)
    s.setName(name)
    circle = jorvak.Circle("Circle", 0.1)
    circle.setFrameOfReference(body.getFrameC())
    body.addContour(circle)
    return s, body, circle

a, bodyA, circleA = system("A")
b, bodyB, circleB = system("B")

def given(what):
    try:
        what()
        print("taken")
    except MemoryError as e:
        print("refused:", e)

{case}
{after}
try:
    b.initialize()
    dopri5(jorvak, b, 0.1, 0.01).integrate()
    print("B ran")
except MemoryError as e:
    print("B refused:", e)
"""

KEEP, DELETE = "", "del a, bodyA, circleA\ngc.collect()"

# The forms of holding another system's element, each given where the user is in B already.
AT_THE_CALL = {
    "a rigid body observer's body": """
o = jorvak.RigidBodyObserver("O"); b.addObserver(o)
given(lambda: o.setRigidBody(bodyA))
o.setRigidBody(bodyB)""",
    "a rigid body observer's frame of reference": """
o = jorvak.RigidBodyObserver("O"); b.addObserver(o); o.setRigidBody(bodyB)
given(lambda: o.setFrameOfReference(a.getFrameI()))""",
    "a fixed relative frame's frame of reference": """
f = jorvak.FixedRelativeFrame("P"); bodyB.addFrame(f)
given(lambda: f.setFrameOfReference(bodyA.getFrameC()))
f.setFrameOfReference(bodyB.getFrameC())""",
    "a contour's frame of reference": """
given(lambda: circleB.setFrameOfReference(bodyA.getFrameC()))""",
    "a frame observer's frame": """
o = jorvak.FrameObserver("O"); b.addObserver(o)
given(lambda: o.setFrame(bodyA.getFrameC()))
o.setFrame(bodyB.getFrameC())""",
    "a group's frame of reference": """
g = jorvak.Group("G"); b.addGroup(g)
given(lambda: g.setFrameOfReference(a.getFrameI()))""",
    "a system's frame of reference": """
given(lambda: b.setFrameOfReference(a.getFrameI()))""",
    "a joint constraint's frames": """
j = jorvak.JointConstraint("J"); b.addConstraint(j)
given(lambda: j.connect(a.getFrameI(), bodyB.getFrameC()))""",
    "a joint constraint's body": """
j = jorvak.JointConstraint("J"); b.addConstraint(j)
given(lambda: j.addDependentRigidBodyOnFirstSide(bodyA))""",
    "a Maxwell contact's contour pair": """
m = jorvak.MaxwellContact("M"); b.addLink(m)
given(lambda: m.connect(circleA, circleB))""",
}

# The same forms given before the user is in a system: refused at B's initialisation.
AT_THE_INITIALISATION = {
    "a rigid body observer's body": """
o = jorvak.RigidBodyObserver("O"); o.setRigidBody(bodyA); b.addObserver(o)""",
    "a fixed relative frame's frame of reference": """
f = jorvak.FixedRelativeFrame("P"); f.setFrameOfReference(bodyA.getFrameC()); bodyB.addFrame(f)""",
    "a frame observer's frame": """
o = jorvak.FrameObserver("O"); o.setFrame(bodyA.getFrameC()); b.addObserver(o)""",
    "a group's frame of reference": """
g = jorvak.Group("G"); g.setFrameOfReference(a.getFrameI()); b.addGroup(g)""",
}

RULE = ": an element uses only the elements of its own system."


class ElementsOfAnotherSystem(TempDirTestCase):
    def test_refused_at_the_call_with_the_other_system_kept_and_deleted(self):
        for name, case in AT_THE_CALL.items():
            for after in (KEEP, DELETE):
                with self.subTest(name, other="deleted" if after else "kept"):
                    out = run_alone(self, SCRIPT.format(case=case, after=after))
                    self.assertIn('refused: ', out)
                    self.assertIn('of system "A" cannot be used by the element', out)
                    self.assertIn('of system "B"' + RULE, out)
                    self.assertNotIn("taken", out)
                    # B builds and runs, or refuses for what it lacks (a joint without bodies),
                    # never for A.
                    outcome = out[out.index("\nB "):]
                    self.assertNotIn('system "A"', outcome, out)
                    if "joint" not in name and "Maxwell" not in name:
                        self.assertIn("B ran", outcome, out)

    def test_refused_at_the_initialisation(self):
        for name, case in AT_THE_INITIALISATION.items():
            with self.subTest(name):
                out = run_alone(self, SCRIPT.format(case=case, after=KEEP))
                self.assertIn('B refused: ', out)
                self.assertIn('of system "A" cannot be used by the element', out)
                self.assertIn('of system "B"' + RULE, out)

    def test_a_bodys_contour_on_a_frame_off_the_body(self):
        # The ball's circle given the system's frame W: it would stay in the world while the
        # ball moves. Refused where given, and at the initialisation where given before.
        cases = {
            "where given": "given(lambda: circleB.setFrameOfReference(b.getFrameI()))",
            "at the initialisation": """
c = jorvak.Circle("Late", 0.1); c.setFrameOfReference(b.getFrameI()); bodyB.addContour(c)""",
        }
        for name, case in cases.items():
            with self.subTest(name):
                out = run_alone(self, SCRIPT.format(case=case, after=KEEP))
                self.assertIn('cannot be the frame of reference of "', out)
                self.assertIn(': a body\'s part moves with the frames of its own body.', out)
                self.assertNotIn("taken", out)


if __name__ == "__main__":
    unittest.main()
