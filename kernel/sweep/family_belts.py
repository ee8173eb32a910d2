"""A point of 1 kg, or a box of 1 kg on its four bottom corners, on a belt (a plane on a body
moved by a prescribed motion along x, friction 0.3), as a modeller meets it: the belt runs at 1 m/s with the point sticking on it and stops at
0.1 s, or starts at 0.1 s under the point at rest; at once (its velocity jumps) or within 5 ms.
Stopped, the point slides on and rests after v0^2 / (2 mu g); started, it is dragged at mu g
and catches up after v0 / (mu g), then rides along. Within 5 ms the belt's acceleration (200
m/s^2) is far past what friction holds, so the closed forms are those of the jump."""
import numpy as np

import sweep_models as m
from family_cuboid import box
from family_contours import variant_axes
from sweep_axes import accuracy, agreements, integrator
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above, worst_difference

G = m.G
MU = 0.3
V0 = 1.0
TS = 0.1  # when the belt stops or starts


def belt_position(stops, ramp):
    """The belt's x(t) as a piecewise polynomial in the local time of each piece: v0 t up to TS
    then at rest (stops), or at rest up to TS then v0 (t - TS) (starts), the change of speed at
    once (ramp 0) or at a constant acceleration over the ramp."""
    far = 100.0
    if ramp == 0:
        breaks = [0.0, TS, far]
        pieces = [(0.0, V0, 0.0), (0.0, 0.0, V0 * TS)] if stops else [(0.0, 0.0, 0.0), (0.0, V0, 0.0)]
    else:
        breaks = [0.0, TS, TS + ramp, far]
        if stops:
            pieces = [(0.0, V0, 0.0), (-V0 / (2 * ramp), V0, V0 * TS), (0.0, 0.0, V0 * (TS + ramp / 2))]
        else:
            pieces = [(0.0, 0.0, 0.0), (V0 / (2 * ramp), 0.0, 0.0), (0.0, V0, V0 * ramp / 2)]
    coefficients = m.mat(pieces)
    return (f"<PiecewisePolynomFunction><breaks>{m.vec(breaks)}</breaks><coefficients>{coefficients}</coefficients>"
            "</PiecewisePolynomFunction>")


HEIGHT = {"point": 0.0, "box": 0.05}  # of the body's frame over the belt


def belt_system(body, stops, ramp):
    belt = ('<RigidBody name="Belt"><frames>' + m.frame("F", orientation=m.NORMAL_UP) + "</frames>"
            '<contours><Plane name="Top"><frameOfReference ref="../Frame[F]"/></Plane></contours>'
            "<mass>1.0</mass><inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>"
            "<timeDependentTranslation>"
            + m.vector_function(belt_position(stops, ramp), m.constant(0.0), m.constant(0.0))
            + "</timeDependentTranslation></RigidBody>")
    u0 = V0 if stops else 0.0
    if body == "point":
        rider = m.point_body("Box", [0.0, 0.0], [u0, 0.0], translation="TranslationAlongAxesXY")
        contact = m.contact("Friction", "../Object[Belt]/Contour[Top]", "../Object[Box]/Contour[P]", mu=MU)
    else:
        rider = box("Box", HEIGHT["box"], u0)
        contact = m.contact("Friction", "../Object[Belt]/Contour[Top]", "../Object[Box]/Contour[Block]", mu=MU,
                            spatial=True)
    return m.system("Belt", objects=belt + rider, links=contact)


def box_position(stops, t):
    """The point's x(t): with the belt to TS, then braked (or dragged) at mu g until it moves
    with the belt again."""
    a, tau = MU * G, np.maximum(t - TS, 0.0)
    t_slip = V0 / a
    if stops:
        before = V0 * np.minimum(t, TS)
        slide = np.where(tau < t_slip, V0 * tau - a / 2 * tau ** 2, V0 ** 2 / (2 * a))
        return before + slide
    return np.where(tau < t_slip, a / 2 * tau ** 2, V0 ** 2 / (2 * a) + V0 * (tau - t_slip))


def belt_check(body, stops, ramp, acc, end):
    t_slip = V0 / (MU * G)

    def check(run):
        b = run.series("objects/Box")
        t, x, y = b["time"], b["generalized position (0)"], b["generalized position (1)"]
        vx = b["generalized velocity (0)"]
        expected = box_position(stops, t)
        # The ramp's own rows and those at the catch-up event are left out; the ramp moves the
        # belt by v0 ramp / 2 less (or more) than the jump, not the point.
        away = (np.abs(t - TS) > ramp + 1e-3) & (np.abs(t - TS - t_slip) > 1e-3)
        rest = t > TS + t_slip + 1e-3
        final_speed = 0.0 if stops else V0
        what = ("stopped, slides on and rests after v0^2 / (2 mu g)" if stops
                else "started, dragged at mu g, catches up after v0 / (mu g)")
        return [rows_reach_end(t, end),
                worst_above(np.abs(y - HEIGHT[body]), 1e-8 + acc, "stays on the belt"),
                worst_difference(x[away], expected[away], 1e-6 + 10 * acc, "closed form: " + what),
                worst_difference(vx[rest], final_speed, 1e-6 + 10 * acc, "closed form: moves with the belt after")]
    return check


def belt_cases(scope):
    cases = []
    end = TS + V0 / (MU * G) + 0.2
    for body in ("point", "box"):
        for stops in (True, False):
            for ramp in (0.0, 0.005):
                main = body == "point" and stops and ramp == 0.0
                for code, tol, plot, t0, settings, axes in variant_axes(scope, main):
                    case_axes = {"body": body, "belt": "stops" if stops else "starts", "ramp": ramp, **axes}
                    cases.append(Case("belts", case_axes, "Belt",
                                      m.project(belt_system(body, stops, ramp), integrator(code, 0, end, plot, tol)),
                                      end, belt_check(body, stops, ramp, accuracy(code, tol), end)))
    return cases, agreements("belts", cases, [("objects/Box", "generalized position (0)")])
