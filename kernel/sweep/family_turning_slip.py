"""A point of 1 kg at rest on a plane under spatial or planar friction (Coulomb, mu 0.3, or
Stribeck, mu(v) = 0.3 - 0.05 v), pushed just past its friction limit by a push that turns while
it slips slowly: its stick, refused, goes on at its limit, the contact solver finding its
friction's direction against the push, until it is faster than a stick holds; from there its
friction follows its velocity. The pushes:
- of constant magnitude (1 + e) mu m g turning at a constant rate w in the plane, e = 1e-6 (a
  slow slip of some 1e-6 m/s) and 1e-3: w such that the slip's velocity turns by 1e-4, 1e-3
  and 1e-2 of a radian while the slip is slower than a thousand times what a slip would stick
  at (below, near and past the share), and by 90 and 180 degrees over the second;
- of the same magnitude along x, reversing: (1 + e) mu m g cos(pi t), which slips, sticks and
  slips back, under planar friction too;
- a push along x at 0.6 of the limit that the stick holds, and one across it along z rising so
  that the sum passes the limit at 0.5 s: the slip starts in the sum's direction, across the one
  the stick held before, and turns with it.
The closed form: the slip follows the push's direction, lagging it by the angle phi whose
sideways share of the push turns the slip's velocity with the push, sin(phi) = m s w / |F|, and
its speed s grows by what the push has beyond the friction along it, s' = |F| cos(phi) / m -
mu(s) g; it sticks where s comes to zero with the push within the limit."""
import functools
import math

import numpy as np

import family_friction
import sweep_models as m
from sweep_axes import START_TIMES, accuracy, code_axes, integrator
from sweep_cases import Case, rows_reach_end, worst_above, worst_difference
from sweep_scale import at_scales

G, MU, SLOPE = m.G, 0.3, -0.05
# The slip speed a slip at rest would stick at (the system's default gdCorr) times a thousand:
# the slow slip's window where the share of 1e-3 decides.
SLOW_SLIP = 1e3 * 2e-10
END = 1.0


def turning_rate(excess, turn):
    """The rate at which the push turns by `turn` radians while the slip (Coulomb, s = e mu g t)
    stays slower than SLOW_SLIP."""
    return turn / (SLOW_SLIP / (excess * MU * G))


def push_table():
    """name: (excess e, F(t) as (x, z) arrays of time, the push as function elements (x, z))."""
    table = {}
    for excess in (1e-6, 1e-3):
        limit = (1 + excess) * MU * G
        # The slow slip of e = 1e-3 lasts 70 us: it turns by those shares only spun fast.
        rates = {f"turn_{turn:g}_in_slow_slip": turning_rate(excess, turn) for turn in (1e-4, 1e-3, 1e-2)
                 if excess < 1e-4}
        rates.update({"quarter_turn": np.pi / 2, "half_turn": np.pi})
        for name, w in rates.items():
            table[f"{name}_e{excess:g}"] = (
                excess, (lambda w, limit: lambda t: (limit * np.cos(w * t), limit * np.sin(w * t)))(w, limit),
                (m.sinusoidal(limit, w / (2 * np.pi), np.pi / 2), m.sinusoidal(limit, w / (2 * np.pi))))
        table[f"reversal_e{excess:g}"] = (
            excess, (lambda limit: lambda t: (limit * np.cos(np.pi * t), 0 * t))(limit),
            (m.sinusoidal(limit, 0.5, np.pi / 2), None))
    # 0.6 of the limit along x, held; along z 0.8 of it at 0.5 s, rising by 1e-3 of it a second.
    held, rate = 0.6 * MU * G, 1e-3 * MU * G
    table["added_across"] = (None, lambda t: (held + 0 * t, 0.8 * MU * G + rate * (t - 0.5)),
                             (m.constant(held), m.linear(rate, 0.8 * MU * G - 0.5 * rate)))
    return table


PUSHES = push_table()
LAWS = ("coulomb", "stribeck")


def coefficient(law, s):
    return MU + (SLOPE * s if law == "stribeck" else 0.0)


@functools.lru_cache(maxsize=None)
def closed_form(push, law, steps=20000):
    """Times, the slip's velocity (x, z) and position (x, z) of the reduced motion, and the
    times of its starts and stops: its speed s' = |F| cos(phi) / m - mu(s) g along the push's
    direction less the lag phi, sin(phi) = m s w / |F| of the push's turning rate w, at rest
    while the push is within mu(0) m g. RK4 on a fine grid, a start and a stop at its
    resolution."""
    _, force, _ = PUSHES[push]
    t = np.linspace(0.0, END, 2 * steps + 1)  # the grid and its midpoints
    fx, fz = force(t)
    size = np.hypot(fx, fz)
    angle = np.arctan2(fz, fx)
    # The turning rate of the push's direction, of the derivative of its components.
    dfx, dfz = np.gradient(fx, t), np.gradient(fz, t)
    rate = (fx * dfz - fz * dfx) / np.maximum(size, 1e-300) ** 2
    limit = MU * G

    def slope(k, s):
        lag = math.asin(min(max(s * rate[k] / size[k], -1.0), 1.0))
        return size[k] * math.cos(lag) - coefficient(law, s) * G

    speed = np.zeros(steps + 1)
    h = 2 * (t[1] - t[0])
    for i in range(steps):
        k, b = 2 * i, speed[i]
        if b <= 0 and size[k] <= limit and size[k + 2] <= limit:
            continue
        k1 = slope(k, b)
        k2 = slope(k + 1, b + h / 2 * k1)
        k3 = slope(k + 1, b + h / 2 * k2)
        k4 = slope(k + 2, b + h * k3)
        speed[i + 1] = max(b + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4), 0.0)
    grid = t[::2]
    size, angle, rate = size[::2], angle[::2], rate[::2]
    lag = np.arcsin(np.clip(speed * rate / np.maximum(size, 1e-300), -1, 1))
    vx, vz = speed * np.cos(angle - lag), speed * np.sin(angle - lag)
    x = np.concatenate([[0.0], np.cumsum((vx[1:] + vx[:-1]) / 2 * h)])
    z = np.concatenate([[0.0], np.cumsum((vz[1:] + vz[:-1]) / 2 * h)])
    moving = speed > 0
    kinks = grid[1:][moving[1:] != moving[:-1]]
    return grid, vx, vz, x, z, kinks


def friction_law(law, spatial):
    if law == "stribeck":
        return family_friction.tangential_law("stribeck" if spatial else "planar_stribeck")
    kind = "Spatial" if spatial else "Planar"
    return (f"<tangentialForceLaw><{kind}CoulombFriction><frictionCoefficient>{m.num(MU)}</frictionCoefficient>"
            f"</{kind}CoulombFriction></tangentialForceLaw>")


def from_start(function, t0):
    """The push as a function of the time since the run's start t0."""
    if function is None or not t0:
        return function
    return (f"<CompositeFunction><innerFunction>{m.linear(1.0, -t0)}</innerFunction>"
            f"<outerFunction>{function}</outerFunction></CompositeFunction>")


def turning_system(push, law, spatial, settings, t0=0.0):
    _, _, (px, pz) = PUSHES[push]
    px, pz = from_start(px, t0), from_start(pz, t0)
    if spatial:
        body = m.point_body("Ball", [0, 0, 0], [0, 0, 0], translation="TranslationAlongAxesXYZ")
    else:
        body = m.point_body("Ball", [0, 0], [0, 0], translation="TranslationAlongAxesXY")
    contact = ('<Contact name="Ground"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
               '<plotFeature value="jv:generalizedForce">1</plotFeature>'
               '<connect ref1="../Contour[Ground]" ref2="../Object[Ball]/Contour[P]"/>'
               "<normalForceLaw><UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact>"
               "<restitutionCoefficient>0.0</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw>"
               f"{friction_law(law, spatial)}</Contact>")
    links = contact + m.push("PushX", "Ball", [1, 0, 0], px)
    if pz is not None:
        links += m.push("PushZ", "Ball", [0, 0, 1], pz)
    return m.system("Turning", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                    objects=body, links=links, settings=settings)


def turning_check(push, law, spatial, acc, t0=0.0):
    ref_t, ref_vx, ref_vz, ref_x, ref_z, kinks = closed_form(push, law)
    top = max(np.max(np.hypot(ref_vx, ref_vz)), 0.0)

    def check(run):
        b = run.series("objects/Ball")
        t = b["time"] - t0
        vx, x = b["generalized velocity (0)"], b["generalized position (0)"]
        vz = b["generalized velocity (2)"] if spatial else 0 * t
        z = b["generalized position (2)"] if spatial else 0 * t
        away = np.all([np.abs(t - k) > 2e-3 for k in kinks], axis=0) if len(kinks) else np.ones_like(t, bool)
        # The slip's velocity within the share its friction may err across it, of its largest
        # speed, and ten times the codes' tolerance, which a Stribeck law's coefficient, falling
        # with the speed, lets grow as exp(-slope g t): an error of the speed grows with it.
        growth = math.exp(-SLOPE * G * END) if law == "stribeck" else 1.0
        v_bound = 1e-9 + 1e-3 * top + acc * growth
        return [rows_reach_end(t, END),
                worst_difference(vx[away], np.interp(t[away], ref_t, ref_vx), v_bound,
                                 "closed form: the slip follows the push (velocity along x)"),
                worst_difference(vz[away], np.interp(t[away], ref_t, ref_vz), v_bound,
                                 "closed form: the slip follows the push (velocity along z)"),
                worst_above(np.hypot(x - np.interp(t, ref_t, ref_x), z - np.interp(t, ref_t, ref_z)),
                            1e-9 + 1e-3 * top * END + acc, "closed form: where the slip took the point")]
    return check


# A slip that turns is stiff to a code that does not treat it so: its friction follows its
# velocity and damps the velocity across it at mu g / |v|, 1e6 / s and more at 3e-6 m/s. DOPRI5
# takes 16 to 42 s a run there (in steps of its stability, not its accuracy) and runs the
# reversal only, which never turns.
TURNING_CODES = ["RADAU5", "LSODE", "DOP853"]


def turning_cases(scope):
    """Each push under each law, the reversal under planar friction too, at 1e-8; the turning
    pushes under RADAU5 from late starts and along the scale axis too."""
    cases = []
    for push in PUSHES:
        for law in LAWS:
            codes = ["DOPRI5"] + TURNING_CODES if push.startswith("reversal") else TURNING_CODES
            for spatial in ((True, False) if push.startswith("reversal") else (True,)):
                for code, tol, plot, t0, settings, axes in code_axes(scope, codes=codes, tolerances=(1e-8,)):
                    case_axes = {"push": push, "law": law, "friction": "spatial" if spatial else "planar", **axes}
                    cases.append(Case("turning_slip", case_axes, "Turning",
                                      m.project(turning_system(push, law, spatial, settings),
                                                integrator(code, t0, END, plot, tol)),
                                      END, turning_check(push, law, spatial, accuracy(code, tol) / 10), timeout=60))
    if scope == "reduced":
        return cases, []
    # The stick at its limit and its hand-over read no clock and no unit: the same from late
    # starts and at every scale.
    radau5 = m.CODES["RADAU5"]
    base = [c for c in cases if c.axes["code"] == "RADAU5" and c.axes["push"].endswith("e1e-06")
            and not c.axes["push"].startswith("reversal")]
    for c in base:
        push, law = c.axes["push"], c.axes["law"]
        for t0 in START_TIMES[1:]:
            cases.append(Case("turning_slip", dict(c.axes, t0=t0), "Turning",
                              m.project(turning_system(push, law, True, None, t0), integrator(radau5, t0, t0 + END, 1e-3, 1e-8)),
                              END, turning_check(push, law, True, accuracy(radau5, 1e-8) / 10, t0), timeout=60))
    return cases + at_scales(base), []
