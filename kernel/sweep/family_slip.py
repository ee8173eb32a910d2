"""A point of 1 kg sliding on a plane under Coulomb friction (mu 0.3), pushed along x: slips
that stop, that slow to a least speed and speed up again without stopping, that stop and start
again, one creeping to its stop (also free to slip sideways); alone, and with a second body on
the plane 1 m off thrown to its own stop (it must change nothing of the first). A generalized
friction pushed by a sine, started at 0, 1e6 and 1e8 (the same motion each time). A box at rest
pushed by a sine that grazes its friction limit, and one pushed by a sine past it, which lets
go, slips, sticks and slips back each half period."""
import numpy as np

import family_cuboid
import sweep_models as m
from sweep_axes import accuracy, agreements, code_axes, integrator
from sweep_cases import Case, Comparison, rows_reach_end, worst_above, worst_difference

G, MU = m.G, 0.3


def motion_table():
    """name: (v0, push(t) as a function element, closed form v(t), events): the events are
    where the closed form has a kink (a stop or a start), kept out of the comparison."""
    table = {}
    # Thrown at 1 m/s, nothing pushing: stops at 1 / (mu g) and stays.
    stop = 1 / (MU * G)
    table["thrown"] = (1.0, None, lambda t: np.maximum(1 - MU * G * t, 0), [stop])
    # Pushed by mu m g + 2 (t - 0.5): v = c + (t - 0.5)^2, least speed c at 0.5 s, never zero.
    for c in (1e-1, 1e-2, 1e-3):
        table[f"least_speed_{c:g}"] = (c + 0.25, m.linear(2.0, MU * G - 1.0),
                                       (lambda c: lambda t: c + (t - 0.5) ** 2)(c), [])
    # The same past zero: stops at 0.5 - 0.1, sticks while the push is below mu m g, slides
    # again from 0.5 s on.
    c = -1e-2
    table["stops_and_restarts"] = (c + 0.25, m.linear(2.0, MU * G - 1.0),
                                   lambda t: np.where(t < 0.4, c + (t - 0.5) ** 2,
                                                      np.where(t < 0.5, 0, (t - 0.5) ** 2)), [0.4, 0.5])
    # Creeping: 2 mm/s, pushed by 0.999 mu m g, stops at 0.6796 s.
    creep = 0.001 * MU * G
    table["creeping"] = (2e-3, m.constant(0.999 * MU * G), lambda t: np.maximum(2e-3 - creep * t, 0),
                         [2e-3 / creep])
    # The same with the point free to slip sideways: the friction's direction then follows the
    # slip's, and a code must still bring the slip to its stop along x.
    table["creeping_free_sideways"] = table["creeping"]
    return table


MOTIONS = motion_table()


def slip_system(motion, company, settings):
    v0, push_function, _, _ = MOTIONS[motion]
    if motion.endswith("free_sideways"):
        objects = m.point_body("Ball", [0, 0, 0], [v0, 0, 0], translation="TranslationAlongAxesXYZ")
    else:
        objects = m.point_body("Ball", [0, 0], [v0, 0], translation="TranslationAlongAxesXY")
    links = m.contact("Ground", "../Contour[Ground]", "../Object[Ball]/Contour[P]", mu=MU, spatial=True)
    if push_function:
        links += m.push("Push", "Ball", [1, 0, 0], push_function)
    if company == "far_body_stopping":
        objects += m.point_body("Far", [1, 0], [1, 0], translation="TranslationAlongAxesXY")
        links += m.contact("FarGround", "../Contour[Ground]", "../Object[Far]/Contour[P]", mu=MU, spatial=True)
    return m.system("Slip", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                    objects=objects, links=links, settings=settings)


def slip_check(motion, acc, end):
    _, _, v_ref, events = MOTIONS[motion]

    def check(run):
        b, c = run.series("objects/Ball"), run.series("links/Ground")
        t, y, v = b["time"], b["generalized position (1)"], b["generalized velocity (0)"]
        normal = c["generalized force (0)"]
        friction = np.hypot(c["generalized force (1)"], c["generalized force (2)"])
        away = np.all([np.abs(t - e) > 2e-3 for e in events], axis=0) if events else np.ones_like(t, bool)
        return [rows_reach_end(t, end),
                worst_above(-y, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                worst_above(-normal, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                worst_difference(normal, G, 1e-6 + 1e3 * acc, "a body at rest carries its load"),
                worst_above(friction - MU * normal, 1e-6 + 1e3 * acc, "friction within its cone"),
                worst_difference(v[away], v_ref(t[away]), 1e-7 + 100 * acc, "closed form: the slip's speed")]
    return check


def compare_alone(acc):
    def check(alone, company):
        a, b = alone.series("objects/Ball"), company.series("objects/Ball")
        return [worst_difference(b["generalized position (0)"], a["generalized position (0)"], 1e-9 + 10 * acc,
                                 "a far body changes the motion only within the code's tolerance"),
                worst_difference(b["generalized velocity (0)"], a["generalized velocity (0)"], 1e-7 + 100 * acc,
                                 "a far body changes the speed only within the code's tolerance")]
    return check


def slip_cases(scope):
    cases, comparisons = [], []
    for motion in MOTIONS:
        gdcorr_axis = (None, 1e-3, 1e-2) if motion.startswith("creeping") else (None,)
        for gdcorr in gdcorr_axis:
            for code, tol, plot, t0, settings, axes in code_axes(scope):
                settings = dict(settings)
                if gdcorr is not None:
                    settings["gdCorr"] = gdcorr
                end = 1.0
                pair = []
                for company in ("alone", "far_body_stopping"):
                    case_axes = {"motion": motion, "gdCorr": gdcorr or "default", "company": company, **axes}
                    if company != "alone" and not (scope == "full" or code.name in ("DOPRI5", "RADAU5", "LSODE", "TimeStepping")):
                        continue
                    case = Case("slip", case_axes, "Slip",
                                m.project(slip_system(motion, company, settings), integrator(code, t0, end, plot, tol)),
                                end, slip_check(motion, accuracy(code, tol), end))
                    cases.append(case)
                    pair.append(case)
                if len(pair) == 2:
                    comparisons.append(Comparison("slip", {"motion": motion, "gdCorr": gdcorr or "default",
                                                           "company": "far_body_stopping against alone", **axes},
                                                  pair, compare_alone(accuracy(code, tol))))
    return (cases + grazing_push_cases(scope) + release_push_cases(scope),
            comparisons + agreements("slip", cases, [("objects/Ball", "generalized position (0)")]))


# --- the late start: a generalized friction (mu 0.2, normal force 9.81 N) pushed by 1.2 times
# its limit times sin(2 pi t), from t0 = 0, 1e6 and 1e8: slips forth and back each second.

def reversing_system(t0):
    limit = 0.2 * G
    push = m.sinusoidal(1.2 * limit, 1.0)
    if t0:
        push = (f"<CompositeFunction><innerFunction>{m.linear(1.0, -t0)}</innerFunction>"
                f"<outerFunction>{push}</outerFunction></CompositeFunction>")
    body = m.point_body("Box", [0], [0], translation="TranslationAlongXAxis", contours="")
    links = ('<GeneralizedFriction name="Brake"><connect ref="../Object[Box]"/>'
             "<generalizedFrictionForceLaw><PlanarCoulombFriction><frictionCoefficient>0.2</frictionCoefficient>"
             "</PlanarCoulombFriction></generalizedFrictionForceLaw><generalizedFrictionImpactLaw><PlanarCoulombImpact>"
             "<frictionCoefficient>0.2</frictionCoefficient></PlanarCoulombImpact></generalizedFrictionImpactLaw>"
             f"<generalizedNormalForceFunction>{m.constant(G)}</generalizedNormalForceFunction></GeneralizedFriction>"
             + m.push("Push", "Box", [1, 0, 0], push))
    return m.system("Reversing", objects=body, links=links)


def reversing_check(t0, acc, end):
    def check(run):
        b = run.series("objects/Box")
        t = b["time"] - t0
        return [rows_reach_end(t, end)]
    return check


def compare_start(acc, t0):
    def check(early, late):
        a, b = early.series("objects/Box"), late.series("objects/Box")
        # The clock at t0 resolves times to eps t0: a shift of the motion by that much is the
        # clock's, not the code's.
        slack = 4e-16 * t0
        late_v = np.interp(a["time"], b["time"] - t0, b["generalized velocity (0)"])
        return [worst_difference(late_v, a["generalized velocity (0)"], 1e-7 + 100 * acc + 10 * slack,
                                 "a late start moves as the start at 0 (speed)")]
    return check


def late_start_cases(scope):
    cases, comparisons = [], []
    for code, tol, plot, _, settings, axes in code_axes(scope, codes=[n for n, c in m.CODES.items() if c.event_driven]
                                                            if scope == "full" else ["DOPRI5", "RADAU5", "LSODE", "LSODA"]):
        end = 2.0
        runs = {}
        for t0 in (0.0, 1e6, 1e7, 3e7, 1e8):
            case = Case("late_start", {"t0": t0, **axes}, "Reversing",
                        m.project(reversing_system(t0), integrator(code, t0, t0 + end, plot, tol)), end,
                        reversing_check(t0, accuracy(code, tol), end))
            cases.append(case)
            runs[t0] = case
        for t0, case in runs.items():
            if t0:
                comparisons.append(Comparison("late_start", {"t0": f"{t0:g} against 0", **axes}, [runs[0.0], case],
                                              compare_start(accuracy(code, tol), t0)))
    return cases, comparisons


# --- A push that grazes the friction limit: the box of family "cuboid" (1 kg, mu 0.2) at rest on
# the plane on its cuboid or on its four bottom corners as points, pushed along x by
# A sin(2 pi t) over one second, A a hair past its friction limit mu m g (by 1e-6 of it) or a
# hair below. Past it, it slips for 0.45 ms and never faster than 6e-10 m/s: both stay where they
# were, at rest, to well within 1e-8. A code whose slip from rest there follows the direction of
# a velocity of 1e-10 m/s, which turns in a nanosecond, slips too fast while it lasts.

def corner_box(name):
    """The cuboid family's box at rest on four points at its bottom corners instead of its cuboid."""
    corners = [(x, -0.05, z) for x in (-0.2, 0.2) for z in (-0.1, 0.1)]
    frames = "".join(m.frame(f"K{i}", c) for i, c in enumerate(corners))
    points = "".join(f'<Point name="P{i}"><frameOfReference ref="../Frame[K{i}]"/></Point>' for i in range(4))
    text = family_cuboid.box(name, 0.05, 0.0)
    begin, end = text.index("<contours>"), text.index("</contours>") + len("</contours>")
    return text[:begin] + f"<frames>{frames}</frames><contours>{points}</contours>" + text[end:]


def grazing_push_system(excess, corners, settings):
    limit = family_cuboid.MU * G
    if corners:
        objects = corner_box("Box")
        links = "".join(m.contact(f"Ground{i}", "../Contour[Ground]", f"../Object[Box]/Contour[P{i}]",
                                  mu=family_cuboid.MU, spatial=True) for i in range(4))
    else:
        objects = family_cuboid.box("Box", 0.05, 0.0)
        links = m.contact("Ground", "../Contour[Ground]", "../Object[Box]/Contour[Block]", mu=family_cuboid.MU,
                          spatial=True)
    links += m.push("Push", "Box", [1, 0, 0], m.sinusoidal(limit * (1 + excess), 1.0))
    return m.system("Box", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                    objects=objects, links=links, settings=settings)


def grazing_push_check(end):
    def check(run):
        b = run.series("objects/Box")
        t = b["time"]
        return [rows_reach_end(t, end),
                worst_difference(b["generalized velocity (0)"], 0, 1e-8, "closed form: the box stays at rest"),
                worst_difference(b["generalized position (0)"], 0, 1e-8, "closed form: the box stays in place")]
    return check


def grazing_push_cases(scope):
    cases = []
    end = 1.0
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=["DOPRI5", "RADAU5", "LSODE", "DOP853"],
                                                          tolerances=(1e-8,)):
        for excess in (-1e-6, 1e-6):
            for corners in (False, True):
                case_axes = {"push": "past_the_limit" if excess > 0 else "below_the_limit",
                             "on": "corner_points" if corners else "cuboid", **axes}
                cases.append(Case("slip", case_axes, "Box",
                                  m.project(grazing_push_system(excess, corners, settings),
                                            integrator(code, t0, end, plot, tol)),
                                  end, grazing_push_check(end)))
    return cases


# --- A push that lets the box go: the same box on its cuboid, pushed along x by A sin(2 pi t),
# A = 1.2 mu m g, for two seconds. It sticks until the push reaches mu m g at t1, slips while
# m v' = A sin(2 pi t) - mu m g keeps it moving, sticks where the slip stops (the push is below
# the limit there) and does the same backwards half a period later. Its corners carry the push
# together up to their limits: shares of the corners that let go one after the other, or a stop
# function of the sticking that a long step passes, show as a release missed or late.

RELEASE_EXCESS = 1.2


def release_push_speed(t):
    """The closed form of the box's speed along x, and the times of its kinks in [0, 2]."""
    limit = family_cuboid.MU * G
    amplitude, w = RELEASE_EXCESS * limit, 2 * np.pi
    t1 = np.arcsin(1 / RELEASE_EXCESS) / w

    def slip(s):
        return amplitude / w * (np.cos(w * t1) - np.cos(w * s)) - limit * (s - t1)
    lo, hi = 0.25, 0.5
    for _ in range(60):
        lo, hi = ((lo + hi) / 2, hi) if slip((lo + hi) / 2) > 0 else (lo, (lo + hi) / 2)
    k = np.floor(2 * t)
    s = t - k / 2
    kinks = [h / 2 + e for h in range(4) for e in (t1, lo)]
    return np.where((s > t1) & (s < lo), (-1) ** k * slip(s), 0.0), kinks


def release_push_system(settings):
    limit = family_cuboid.MU * G
    links = m.contact("Ground", "../Contour[Ground]", "../Object[Box]/Contour[Block]", mu=family_cuboid.MU,
                      spatial=True)
    links += m.push("Push", "Box", [1, 0, 0], m.sinusoidal(RELEASE_EXCESS * limit, 1.0))
    return m.system("Box", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                    objects=family_cuboid.box("Box", 0.05, 0.0), links=links, settings=settings)


def release_push_check(acc, end):
    def check(run):
        b = run.series("objects/Box")
        t, v = b["time"], b["generalized velocity (0)"]
        v_ref, kinks = release_push_speed(t)
        away = np.all([np.abs(t - e) > 2e-3 for e in kinks], axis=0)
        return [rows_reach_end(t, end),
                worst_difference(v[away], v_ref[away], 1e-6 + 100 * acc, "closed form: the box's speed")]
    return check


def release_push_cases(scope):
    end = 2.0
    return [Case("slip", {"push": "releasing", "on": "cuboid", **axes}, "Box",
                 m.project(release_push_system(settings), integrator(code, t0, end, plot, tol)), end,
                 release_push_check(accuracy(code, tol), end))
            for code, tol, plot, t0, settings, axes in code_axes(scope, codes=["DOPRI5", "RADAU5", "LSODE", "DOP853"],
                                                                  tolerances=(1e-8,))]
