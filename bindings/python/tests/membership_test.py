"""An element uses only the elements of its own system, and a body's contour only the body's
frames, whatever form it holds them by: given a frame, contour or body of another system, it
is refused where it is given (or, given them before it was in a system, at the
initialisation), naming both systems; the refused reference is never held, so the system
builds and runs with the other system kept or deleted. Each case runs in an interpreter of
its own and must end without a signal."""
import re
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

# The forms again, given while the user or the element it is given is in no system yet: the
# given element is then deleted (with its system, or alone), and B refuses what it would read
# through the address left, where the user is added to it (links and bodies check there) or
# at its initialisation. Each form: the user made, the reference given ({frame}, {body} or
# {contour}: A's, or one of a body in no system), the user added to B (and given the rest a
# user needs to reach its check).
WHILE_IN_NO_SYSTEM = {
    "a rigid body observer's body": (
        'o = jorvak.RigidBodyObserver("O")', "o.setRigidBody({body})", "b.addObserver(o)"),
    "a rigid body observer's frame of reference": (
        'o = jorvak.RigidBodyObserver("O"); o.setRigidBody(bodyB)',
        "o.setFrameOfReference({frame})", "b.addObserver(o)"),
    "a fixed relative frame's frame of reference": (
        'f = jorvak.FixedRelativeFrame("P")', "f.setFrameOfReference({frame})", "bodyB.addFrame(f)"),
    "a contour's frame of reference": (
        'c = jorvak.Circle("Late", 0.1)', "c.setFrameOfReference({frame})", "bodyB.addContour(c)"),
    "a frame observer's frame": (
        'o = jorvak.FrameObserver("O")', "o.setFrame({frame})", "b.addObserver(o)"),
    "a group's frame of reference": (
        'g = jorvak.Group("G")', "g.setFrameOfReference({frame})", "b.addGroup(g)"),
    "a system's frame of reference": ("", "b.setFrameOfReference({frame})", ""),
    "a joint constraint's frames": (
        'j = jorvak.JointConstraint("J")', "j.connect({frame}, {frame})",
        "b.addConstraint(j); j.setIndependentRigidBody(bodyB); j.addDependentRigidBodyOnFirstSide(bodyB)"),
    "a joint constraint's body": (
        'j = jorvak.JointConstraint("J")', "j.addDependentRigidBodyOnFirstSide({body})",
        "b.addConstraint(j); j.setIndependentRigidBody(bodyB); j.connect(b.getFrameI(), bodyB.getFrameC())"),
    "a Maxwell contact's contour pair": (
        'm = jorvak.MaxwellContact("M")', "m.connect({contour}, {contour})", "b.addLink(m)"),
    "a spring's frames": (
        'l = jorvak.SpringDamper("L"); l.setForceFunction(jorvak.LinearSpringDamperForce(1.0, 0.0))',
        "l.connect({frame}, {frame})", "b.addLink(l)"),
    "a contact's contours": (
        'l = jorvak.Contact("L")', "l.connect({contour}, {contour})", "b.addLink(l)"),
    "a generalized spring's body": (
        'l = jorvak.GeneralizedSpringDamper("L")\n'
        'l.setGeneralizedForceFunction(jorvak.LinearSpringDamperForce(1.0, 0.0))',
        "l.connect({body})", "b.addLink(l)"),
}

# A body in no system, with a circle on its frame C; deleted with every proxy of it.
LONE = """
lone = jorvak.RigidBody("Lone")
loneCircle = jorvak.Circle("LoneCircle", 0.1)
loneCircle.setFrameOfReference(lone.getFrameC())
lone.addContour(loneCircle)
"""
LONE_DELETED = "del lone, loneCircle\ngc.collect()"
OF_A = {"frame": "bodyA.getFrameC()", "body": "bodyA", "contour": "circleA"}
OF_LONE = {"frame": "lone.getFrameC()", "body": "lone", "contour": "loneCircle"}


def while_in_no_system(make, give, add, when):
    """The script of a form: `when` says which side is in no system where the reference is
    given, and which is deleted before B's initialisation. None where the form has no such
    case: B is always in a system, and a contour on B's body is refused a frame off it at once."""
    if when == "the user in no system, the other system deleted":
        if not add:
            return None
        return "\n".join([make, give.format(**OF_A), DELETE, refused_by_b(add)])
    if when == "the given element in no system, deleted":
        if "Circle" in make:
            return None
        return "\n".join([LONE, make, refused_by_b(add), give.format(**OF_LONE), LONE_DELETED])
    return "\n".join([LONE, make, give.format(**OF_LONE), LONE_DELETED, refused_by_b(add)])


def refused_by_b(add):
    return f"try:\n    {add}\nexcept MemoryError as e:\n    print('B refused:', e)" if add else ""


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

    def test_given_while_in_no_system_then_deleted_is_refused_where_added_or_initialised(self):
        for name, (make, give, add) in WHILE_IN_NO_SYSTEM.items():
            for when in ("the user in no system, the other system deleted",
                         "the given element in no system, deleted",
                         "both in no system, the given element deleted"):
                case = while_in_no_system(make, give, add, when)
                if case is None:
                    continue
                with self.subTest(name, when=when):
                    out = run_alone(self, SCRIPT.format(case=case, after=""))
                    self.assertNotIn("refused: ", out.replace("B refused: ", ""), out)
                    self.assertIn("B refused: ", out)
                    user = re.search(r'\("(\w+)"', make).group(1) if make else "B"
                    # The user named by its name and, for the system, its path.
                    self.assertRegex(out, f'given to the element "{user}"( \\(/\\))? was deleted before '
                                     'the initialisation of system "B"' + re.escape(RULE))
                    if when.startswith("the user"):
                        self.assertIn('" of system "A" given to the element', out)
                    else:
                        kind = re.search(r"\{(\w+)\}", give).group(1)
                        lone = {"frame": '"C"', "body": '"Lone"', "contour": '"LoneCircle"'}[kind]
                        self.assertIn(f"The {kind} {lone} given to", out)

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

    def test_a_refused_maxwell_pair_leaves_the_contact_as_it_was(self):
        # A pair no kinematics serves and a missing contour are refused before anything is
        # added: the contact keeps its one pair (the circle 0.9 m off a plane), and B
        # initialises and runs with it.
        case = """
side = jorvak.FixedRelativeFrame("Side"); side.setRelativePosition(np.array([-1.0, 0.0, 0.0])); b.addFrame(side)
ground = jorvak.Plane("Ground"); ground.setFrameOfReference(side); b.addContour(ground)
other = jorvak.Plane("Other"); other.setFrameOfReference(side); b.addContour(other)
m = jorvak.MaxwellContact("M"); b.addLink(m)
m.connect(circleB, ground)
given(lambda: m.connect(ground, other))
given(lambda: m.connect(None, ground))
print("pairs:", m.getNumberOfPairs())"""
        out = run_alone(self, SCRIPT.format(case=case, after=KEEP))
        self.assertEqual(out.count("refused: "), 2, out)
        self.assertIn("Unknown contact pairing", out)
        self.assertIn("the first contour of the pair is missing", out)
        self.assertIn("pairs: 1\n", out)
        self.assertNotIn("B refused", out)
        self.assertIn("B ran", out)


if __name__ == "__main__":
    unittest.main()
