"""A flyball governor, a closed loop on a turning spindle: the spindle (5 kg) turns freely about
the vertical y axis from 6 rad/s; two arms of 0.3 m hinged on its axis carry a ball of 1 kg
each at their tips, started 0.5 rad out from the vertical; a sleeve of 0.5 kg slides on the
spindle, joined to each arm's midpoint by a link of 0.15 m hinged on the sleeve and closed on
the arm by a planar joint (two forces in the arms' plane); a spring of 300 N/m (damping 0.5
N s/m) pulls the sleeve towards the hinge. The balls swing out and back, the spindle slowing
and speeding as they do, the links never in line with the arms (the loop's singular
position). Every code at 1e-7 ... 1e-10 keeps its loops closed and follows the motion of
DOPRI5 at 1e-12 within its accuracy: LSODE's Adams method as the others."""
import numpy as np

import sweep_models as m
from sweep_axes import accuracy, code_axes, integrator
from sweep_cases import Case, Comparison, rows_reach_end, worst_above, worst_difference

ARM, ATTACHED, LINK = 0.3, 0.15, 0.15
TILT, SPIN = 0.5, 6.0
SPRING, DAMPING = 300.0, 0.5
END = 2.0
SMALL = "[0.001,0,0;0,0.001,0;0,0,0.001]"


def body(name, q0, u0, rotation=None, translation=None, frames="", kinematics=None, mass=1.0, inertia=SMALL,
         reference=None):
    ref = f'<frameOfReference ref="{reference}"/>' if reference else ""
    moved = (f"<stateDependentTranslation><{translation}/></stateDependentTranslation>" if translation else "") + \
        (f"<stateDependentRotation><{rotation}/></stateDependentRotation>" if rotation else "")
    kin = f'<frameForKinematics ref="Frame[{kinematics}]"/>' if kinematics else ""
    return (f'<RigidBody name="{name}"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
            '<plotFeature value="jv:generalizedVelocity">1</plotFeature>'
            f"<generalizedInitialPosition>{m.vec(q0)}</generalizedInitialPosition>"
            f"<generalizedInitialVelocity>{m.vec(u0)}</generalizedInitialVelocity>{ref}"
            f"{'<frames>' + frames + '</frames>' if frames else ''}{kin}<mass>{m.num(mass)}</mass>"
            f"<inertiaTensor>{inertia}</inertiaTensor>{moved}</RigidBody>")


def governor_system():
    s, c = np.sin(TILT), np.cos(TILT)
    below = np.sqrt(LINK ** 2 - (ATTACHED * s) ** 2)
    sleeve = float(-ATTACHED * c - below)
    arm, link = float(TILT - np.pi / 2), float(np.arctan2(below, ATTACHED * s))
    objects = body("Spindle", [0.0], [SPIN], rotation="RotationAboutYAxis", mass=5,
                   inertia="[0.01,0,0;0,0.01,0;0,0,0.01]")
    objects += body("Sleeve", [sleeve], [0.0], translation="TranslationAlongYAxis", mass=0.5,
                    reference="../Object[Spindle]/Frame[C]")
    links = ""
    for side, sign in (("P", 1), ("M", -1)):
        # The arm's ball at its C, the hinge H on the spindle's axis, the link's point Q between.
        frames = m.frame("H", (-sign * ARM, 0, 0)) + m.frame("Q", (-sign * (ARM - ATTACHED), 0, 0))
        objects += body(f"Arm{side}", [sign * arm], [0.0], rotation="RotationAboutZAxis", frames=frames, kinematics="H",
                        reference="../Object[Spindle]/Frame[C]")
        frames = m.frame("S", (-sign * LINK / 2, 0, 0)) + m.frame("E", (sign * LINK / 2, 0, 0))
        objects += body(f"Link{side}", [sign * link], [0.0], rotation="RotationAboutZAxis", frames=frames,
                        kinematics="S", mass=0.1, reference="../Object[Sleeve]/Frame[C]")
        links += (f'<Joint name="Loop{side}"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
                  f'<connect ref1="../Object[Arm{side}]/Frame[Q]" ref2="../Object[Link{side}]/Frame[E]"/>'
                  "<forceDirection>[1,0;0,1;0,0]</forceDirection><forceLaw><BilateralConstraint/></forceLaw></Joint>")
    links += ('<SpringDamper name="Spring"><connect ref1="../Object[Spindle]/Frame[C]" ref2="../Object[Sleeve]/Frame[C]"/>'
              f"<forceFunction><LinearSpringDamperForce><stiffnessCoefficient>{m.num(SPRING)}</stiffnessCoefficient>"
              f"<dampingCoefficient>{m.num(DAMPING)}</dampingCoefficient></LinearSpringDamperForce></forceFunction>"
              f"<unloadedLength>{m.num(-1.2 * sleeve)}</unloadedLength></SpringDamper>")
    return m.system("Governor", objects=objects, links=links)


def closure_check(acc):
    def check(run):
        t = run.series("objects/Spindle")["time"]
        gaps = max(np.abs(run.series(f"links/Loop{s}")[f"generalized relative position ({i})"]).max()
                   for s in "PM" for i in (0, 1))
        return [rows_reach_end(t, END), worst_above(gaps, 1e-8 + acc, "the loops stay closed")]
    return check


FOLLOWED = [("objects/Sleeve", "generalized position (0)"), ("objects/ArmP", "generalized position (0)"),
            ("objects/Spindle", "generalized position (0)")]


def follows(acc):
    """Within the code's accuracy relative to the size of each value (the spindle turns on to 14 rad)."""
    def check(run, reference):
        checks = []
        for path, label in FOLLOWED:
            a, r = run.series(path), reference.series(path)
            bound = acc * max(1.0, np.abs(r[label]).max())
            checks.append(worst_difference(np.interp(a["time"], r["time"], r[label]), a[label], bound,
                                           f"follows DOPRI5 at 1e-12 on {path} {label}"))
        return checks
    return check


def governor_cases(scope):
    xml = governor_system()
    reference = Case("governor", {"code": "DOPRI5", "tol": 1e-12, "plot": 1e-2}, "Governor",
                     m.project(xml, integrator(m.CODES["DOPRI5"], 0, END, 1e-2, 1e-12)), END,
                     closure_check(accuracy(m.CODES["DOPRI5"], 1e-12)))
    cases, comparisons = [reference], []
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=("DOPRI5", "RADAU5", "LSODE"),
                                                         tolerances=(1e-7, 1e-8, 1e-9, 1e-10)):
        axes = dict(axes, plot=1e-2)
        case = Case("governor", axes, "Governor", m.project(xml, integrator(code, 0, END, 1e-2, tol)), END,
                    closure_check(accuracy(code, tol)))
        cases.append(case)
        comparisons.append(Comparison("governor", dict(axes, code=axes["code"] + " against DOPRI5 at 1e-12"),
                                      [case, reference], follows(accuracy(code, tol))))
    return cases, comparisons
