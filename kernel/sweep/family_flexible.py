"""A flexible body's contour with a point: a ball of 0.1 kg moving along y rests on the planar
NURBS contour of a clamped floating-frame cantilever (the flexible body module's) of one mode:
length 1 m along x, mass 1 kg, five nodes, the mode the tip-load shape phi(x) = (3 x^2 - x^3) / 2
in y, modal mass 0.2357, stiffness 100 N/m, damping 12 N s/m (near critical), its own weight on
the mode g S with S = 0.375. Started at rest on the undeformed beam at x = a, the ball settles
where k q = -g (m phi(a) + S), at phi(a) q: inside the contour (a = 0.9), at its tip (a = 1,
where the beam slopes down to its end) and at the clamped root (a = 0). A circle on the beam is
a pair no table serves: refused at the contact's line, naming the pairs offered."""
import numpy as np

import sweep_models as m
from sweep_axes import BASE_CODES, accuracy, agreements, code_axes, integrator
from sweep_cases import Case, Check, rows_reach_end, worst_above, worst_difference

G = m.G
FLEXIBLE_URI = "http://www.jorvak.org/JorvakFlexibleBody"
BALL_MASS, STIFFNESS, WEIGHT_ON_MODE = 0.1, 100.0, 0.375


def phi(x):
    return (3 * x * x - x ** 3) / 2


def beam():
    stations = (1.0, 0.75, 0.5, 0.25, 0.0)  # from the tip to the root: the contour's normal up
    nodes = "".join(f"<flex:ele>[{x!r};0;0]</flex:ele>" for x in stations)
    shapes = "".join(f"<flex:ele>[0;{phi(x)!r};0]</flex:ele>" for x in stations)
    return ('<flex:FlexibleFfrBody name="Beam"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
            "<flex:frames/><flex:contours><flex:FlexiblePlanarFfrNurbsContour name=\"Top\">"
            "<flex:interpolation>true</flex:interpolation><flex:nodeNumbers>[1;2;3;4;5]</flex:nodeNumbers>"
            "<flex:open>true</flex:open></flex:FlexiblePlanarFfrNurbsContour></flex:contours>"
            "<flex:mass>1</flex:mass><flex:positionIntegral>[0.5;0;0]</flex:positionIntegral>"
            "<flex:positionPositionIntegral>[0.33333333333333331,0,0;0,0,0;0,0,0]</flex:positionPositionIntegral>"
            f"<flex:shapeFunctionIntegral>[0;{WEIGHT_ON_MODE!r};0]</flex:shapeFunctionIntegral>"
            "<flex:positionShapeFunctionIntegral>[0;0.275;0;0;0;0;0;0;0]</flex:positionShapeFunctionIntegral>"
            "<flex:shapeFunctionShapeFunctionIntegral>[0;0;0;0;0.23571428571428571;0;0;0;0]"
            f"</flex:shapeFunctionShapeFunctionIntegral><flex:stiffnessMatrix>[{STIFFNESS!r}]</flex:stiffnessMatrix>"
            f"<flex:dampingMatrix>[12]</flex:dampingMatrix><flex:nodalRelativePositionArray>{nodes}"
            f"</flex:nodalRelativePositionArray><flex:nodalShapeMatrixOfTranslationArray>{shapes}"
            "</flex:nodalShapeMatrixOfTranslationArray></flex:FlexibleFfrBody>")


def cantilever_system(a, shape="Point"):
    radius = "<radius>0.01</radius>" if shape == "Circle" else ""
    ball = m.point_body("Ball", [0.0], [0.0], mass=BALL_MASS, reference="../Frame[A]",
                        contours=f'<{shape} name="P"><frameOfReference ref="../Frame[C]"/>{radius}</{shape}>')
    contact = m.contact("Rest", "../Object[Ball]/Contour[P]", "../Object[Beam]/Contour[Top]", guess=[1 - a])
    system = m.system("Cantilever", frames=m.frame("A", (a, 0, 0)), objects=beam() + ball, links=contact)
    return system.replace(' xmlns:jv=', f' xmlns:flex="{FLEXIBLE_URI}" xmlns:jv=', 1)


def settle_check(a, acc, end):
    q = -G * (BALL_MASS * phi(a) + WEIGHT_ON_MODE) / STIFFNESS
    slope = (6 * a - 3 * a * a) / 2 * q

    def check(run):
        b, e, c = run.series("objects/Ball"), run.series("objects/Beam"), run.series("links/Rest")
        t, y, qe, f = b["time"], b["generalized position (0)"], e["generalized position (0)"], c["generalized force (0)"]
        settled = t > end - 0.2
        return [rows_reach_end(t, end), worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                worst_above(phi(a) * qe - y, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                worst_difference(qe[settled], q, 1e-6 + 100 * acc, "closed form: the beam's static deflection"),
                worst_difference(y[settled], phi(a) * q, 1e-6 + 100 * acc, "closed form: the ball on the deflected beam"),
                # The contour's normal turned by the beam's slope phi'(a) q there (its NURBS
                # through the nodes has the mode's slope within 1e-3 of it).
                worst_difference(f[settled], BALL_MASS * G * np.hypot(1, slope), 1e-4 + 1e3 * acc,
                                 "a body at rest carries its load")]
    return check


def refused(run):
    return [Check("refused at its line before the run: a circle on the beam is no pair", np.inf, 0)]


def flexible_cases(scope):
    cases = []
    end = 2.0
    for a in (0.9, 1.0, 0.0):
        points = code_axes(scope, codes=BASE_CODES) if a == 0.9 or scope == "full" else \
            code_axes(scope, codes=BASE_CODES, tolerances=(1e-8,))
        for code, tol, plot, t0, settings, axes in points:
            cases.append(Case("flexible", {"pair": "Point", "a": a, **axes}, "Cantilever",
                              m.project(cantilever_system(a), integrator(code, 0, end, plot, tol)), end,
                              settle_check(a, accuracy(code, tol), end)))
    code = m.CODES["DOPRI5"]
    cases.append(Case("flexible", {"pair": "Circle", "a": 0.9, "code": code.name}, "Cantilever",
                      m.project(cantilever_system(0.9, "Circle"), integrator(code, 0, end, 1e-3, 1e-8)), end, refused,
                      refusal=r"no contact kinematics for the contours .*Circle.*FlexiblePlanarFfrNurbsContour with Point"))
    return cases, agreements("flexible", [c for c in cases if c.axes["pair"] == "Point"],
                             [("objects/Ball", "generalized position (0)")])
