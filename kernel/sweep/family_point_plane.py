"""A point on a plane: dropped (normal approach, bouncing to rest), resting and lifted off by a
force that turns, and sliding under friction with a push (slips that stop, that slow and speed
up again, a second body stopping beside it), started late."""
import numpy as np

import sweep_models as m
from sweep_cases import Case, Check, Comparison, energy_gain, rows_reach_end, worst_above, worst_difference
from sweep_axes import BASE_CODES, accuracy, agreements, code_axes, integrator

G = m.G
GROUND = m.plane("Ground", "F")
GROUND_FRAME = m.frame("F", orientation=m.NORMAL_UP)


SPHERE_RADIUS = 0.1


def ball_system(name, q0, u0, e=0.0, lift="", settings=None, pair="point", company="alone"):
    """The ball of 1 kg moving along y with its point P (or a sphere about its frame C, met at
    its radius below q) above the plane y = 0; with company, a body 50 m above it falling
    freely, touching nothing."""
    contour = None
    if pair == "sphere":
        contour = f'<Sphere name="P"><frameOfReference ref="../Frame[C]"/><radius>{SPHERE_RADIUS!r}</radius></Sphere>'
        q0 = [q0[0] + SPHERE_RADIUS]
    ball = m.point_body("Ball", q0, u0, contours=contour)
    if company == "far_free_body":
        ball += m.point_body("Far", [50.0], [0.0], contours="")
    contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]", restitution=e)
    return m.system(name, frames=GROUND_FRAME, contours=GROUND, objects=ball, links=contact + lift, settings=settings)


def ball_rows(run, t0, end, acc, settings, radius=0.0):
    """The ball's rows (time from the start, height, speed, normal force) and the checks every
    row of a ball on the plane holds: the run reaches its end, no penetration beyond the
    contact's tolerance, no normal force pulling."""
    b, c = run.series("objects/Ball"), run.series("links/Impact")
    t, y, v = b["time"] - t0, b["generalized position (0)"] - radius, b["generalized velocity (0)"]
    f = c["generalized force (0)"]
    gtol = settings.get("gTol", m.SETTING_DEFAULTS["gTol"])
    return t, y, v, f, [rows_reach_end(t, end),
                        worst_above(-y, gtol + acc, "no penetration beyond the contact's tolerance"),
                        worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero")]


# --- the drop: from 1 m onto the plane, restitution 0 and 0.5 ---------------------------------

def drop_check(acc, settings, e, t0, end, radius=0.0):
    h = 1.0
    T = np.sqrt(2 * h / G)
    # With restitution e the bounces take T (1 + 2 e / (1 - e)) in all.
    rest = T * (1 + 2 * e / (1 - e))

    def check(run):
        t, y, v, f, checks = ball_rows(run, t0, end, acc, settings, radius)
        energy = G * y + v ** 2 / 2
        checks.append(Check("no energy gained where no work is done", energy_gain(energy), 1e-9 + 10 * acc))
        fall = t < T - 1e-3
        checks.append(worst_difference(y[fall], h - G / 2 * t[fall] ** 2, 10 * acc, "closed form: the free fall"))
        at_rest = t > rest + 0.05
        checks.append(worst_difference(f[at_rest], G, 1e-6 + 1e3 * acc, "a body at rest carries its load"))
        checks.append(worst_above(np.abs(v[at_rest]), 1e-6 + 1e3 * acc, "a body at rest stays at rest"))
        return checks
    return check


def drop_cases(scope):
    """The point under every code along every axis; the sphere and the company (a far body)
    under the base codes."""
    cases, comparisons = [], []
    end = 1.5
    variants = [("point", "alone", {}), ("sphere", "alone", {"codes": BASE_CODES}),
                ("point", "far_free_body", {"codes": BASE_CODES, "tolerances": (1e-8,)})]
    for e in (0.0, 0.5):
        for pair, company, bounds in variants:
            first = pair == "point" and company == "alone"
            for code, tol, plot, t0, settings, axes in code_axes(scope, settings_axes=first, start_axes=first, **bounds):
                system = ball_system("Drop", [1.0], [0.0], e=e, settings=settings, pair=pair, company=company)
                axes = {"e": e, **({"pair": pair} if pair != "point" else {}),
                        **({"company": company} if company != "alone" else {}), **axes}
                cases.append(Case("drop", axes, "Drop", m.project(system, integrator(code, t0, t0 + end, plot, tol)),
                                  end, drop_check(accuracy(code, tol), settings, e, t0, end,
                                                  SPHERE_RADIUS if pair == "sphere" else 0.0)))
    by_id = {c.id: c for c in cases}
    for c in cases:
        if c.axes.get("company") == "far_free_body":
            alone_axes = {**{k: v for k, v in c.axes.items() if k != "company"}, "t0": 0.0, "settings": "default"}
            alone = by_id[Case("drop", alone_axes, "", "", 0, None).id]
            comparisons.append(Comparison("drop", {**c.axes, "company": "far_free_body against alone"}, [alone, c],
                                          same_motion(accuracy(m.CODES[c.axes["code"]], c.axes["tol"]))))
    return cases, comparisons + agreements("drop", [c for c in cases if "company" not in c.axes],
                                            [("objects/Ball", "generalized position (0)")])


def same_motion(acc):
    def check(alone, company):
        a, b = alone.series("objects/Ball"), company.series("objects/Ball")
        return [worst_difference(np.interp(a["time"], b["time"], b["generalized position (0)"]),
                                 a["generalized position (0)"], 1e-9 + 10 * acc,
                                 "a far body changes the motion only within the code's tolerance")]
    return check


# --- the lifted ball: at rest, lifted by a force that turns ------------------------------------

def lifted_check(acc, settings, t0, end, net, leave, land):
    """net(t): the net upward force of 1 kg off the plane; leave, land: the closed-form times."""
    def check(run):
        t, y, v, f, checks = ball_rows(run, t0, end, acc, settings)
        y_ref = flight(net, leave, land, end, t)
        away = (np.abs(t - leave) > 2e-3) & (np.abs(t - land) > 2e-3)
        gtol = settings.get("gTol", m.SETTING_DEFAULTS["gTol"])
        checks.append(worst_difference(y[away], y_ref[away], 10 * acc + gtol,
                                       f"closed form: leaves at {leave:.6g} s" +
                                       (f", lands at {land:.6g} s" if land < end else "")))
        resting = ((t < leave - 2e-3) | (t > land + 2e-3))
        checks.append(worst_difference(f[resting], -net(t[resting]), 1e-6 + 1e3 * acc,
                                       "a body at rest carries its load"))
        return checks
    return check


def flight(net, leave, land, end, t):
    """The height of a body of 1 kg leaving the plane at rest at `leave` under the net force
    net(t), back at rest at `land` (restitution 0), by a fine quadrature of the net force."""
    s = np.linspace(leave, min(land, end + 1e-3), 200001)
    a = net(s)
    ds = s[1] - s[0]
    vel = np.concatenate([[0.0], np.cumsum((a[1:] + a[:-1]) / 2) * ds])
    pos = np.concatenate([[0.0], np.cumsum((vel[1:] + vel[:-1]) / 2) * ds])
    inside = (t > leave) & (t < land)
    out = np.zeros_like(t)
    out[inside] = np.interp(t[inside], s, pos)
    return out


def landing(net, leave, horizon):
    s = np.linspace(leave, horizon, 400001)
    a = net(s)
    ds = s[1] - s[0]
    vel = np.concatenate([[0.0], np.cumsum((a[1:] + a[:-1]) / 2) * ds])
    pos = np.concatenate([[0.0], np.cumsum((vel[1:] + vel[:-1]) / 2) * ds])
    below = np.nonzero((pos < 0) & (s > leave + 1e-3))[0]
    if not below.size:
        return np.inf
    k = below[0]
    return s[k - 1] + (s[k] - s[k - 1]) * pos[k - 1] / (pos[k - 1] - pos[k])


def lifted_cases(scope):
    """The ball lifted by m g - 3 cos(2 pi t): leaves at 0.25 s, never lands in 2 s. Every code
    at every tolerance and plot step (codes stepping long over a body at rest pass the lobe
    where the force turns)."""
    cases = []
    net = lambda t: -3 * np.cos(2 * np.pi * t)
    lift = m.sinusoidal(-3.0, 1.0, np.pi / 2, G)
    for code, tol, plot, t0, settings, axes in code_axes(scope, plot_axes=True):
        end = 2.0
        system = ball_system("Lifted", [0.0], [0.0],
                             lift=m.push("Lift", "Ball", [0, 1, 0], shifted(lift, t0)), settings=settings)
        cases.append(Case("lifted_ball", axes, "Lifted", m.project(system, integrator(code, t0, t0 + end, plot, tol)),
                          end, lifted_check(accuracy(code, tol), settings, t0, end, net, 0.25, np.inf)))
    return cases, agreements("lifted_ball", cases, [("objects/Ball", "generalized position (0)")])


def shifted(function, t0):
    """The function of t - t0 (the same motion started at t0)."""
    if t0 == 0:
        return function
    return f"<CompositeFunction><innerFunction>{m.linear(1.0, -t0)}</innerFunction><outerFunction>{function}</outerFunction></CompositeFunction>"


def hop_cases(scope):
    """The ball lifted by m g - 0.005 + 0.01 sin(2 pi t): lets go at 1/12 s, rises 0.32 mm and
    lands at 0.82481 s; the system's gTol at its default, 1e-5, 1e-3 and 1e-2 (the hop is
    below the last two)."""
    cases = []
    net = lambda t: -0.005 + 0.01 * np.sin(2 * np.pi * t)
    leave = 1 / 12
    land = landing(net, leave, 1.0)
    lift = m.sinusoidal(0.01, 1.0, 0.0, G - 0.005)
    gtols = (None, 1e-5, 1e-3, 1e-2)
    for gtol in gtols:
        for code, tol, plot, t0, settings, axes in code_axes(scope, tolerances=(1e-8,)):
            settings = dict(settings)
            if gtol is not None:
                settings["gTol"] = gtol
            end = 1.0
            system = ball_system("Hop", [0.0], [0.0], lift=m.push("Lift", "Ball", [0, 1, 0], lift),
                                 settings=settings)
            axes = {"gTol": gtol or "default", **axes}
            cases.append(Case("hop", axes, "Hop", m.project(system, integrator(code, t0, t0 + end, plot, tol)), end,
                              lifted_check(accuracy(code, tol), settings, t0, end, net, leave, land)))
    return cases + kicked_cases(scope), []


# --- the kicked ball: at rest on the plane, started upward at a multiple of gdTol ---------------

def kicked_check(acc, settings, end, v0, height):
    """A ball started upward at v0 from the plane flies v0 t - g t^2 / 2 for 2 v0 / g and rests
    after (restitution 0); a hop below gTol / 2 may as well stay closed, within gTol either way."""
    land = 2 * v0 / G

    def check(run):
        t, y, v, f, checks = ball_rows(run, 0.0, end, acc, settings, height)
        gtol = settings.get("gTol", m.SETTING_DEFAULTS["gTol"])
        y_ref = np.where(t < land, v0 * t - G / 2 * t ** 2, 0.0)
        checks.append(worst_difference(y, y_ref, 10 * acc + gtol,
                                       f"closed form: hops {v0 ** 2 / (2 * G):.3g} m, lands at {land:.3g} s"))
        resting = t > land + 2e-3
        checks.append(worst_difference(f[resting], G, 1e-6 + 1e3 * acc, "a body at rest carries its load"))
        checks.append(worst_above(np.abs(v[resting]), 1e-6 + 1e3 * acc, "a body at rest stays at rest"))
        return checks
    return check


def kicked_cases(scope):
    """The ball at rest on the plane started upward at 10, 1e3 and 1e8 times the velocity
    tolerance: the first two hop far below gTol, the last 5 um, landing after 2 ms. On the
    plane through the origin and on one 3 m up, where a gap moving by less than the rounding
    of 3 m stays 0 to the last bit."""
    cases = []
    end = 0.2
    gdtol = m.SETTING_DEFAULTS["gdTol"]
    for height in (0.0, 3.0):
        for factor in (10.0, 1e3, 1e8):
            v0 = factor * gdtol
            for code, tol, plot, t0, settings, axes in code_axes(scope, codes=("DOPRI5", "RADAU5", "LSODE"),
                                                                 tolerances=(1e-8,)):
                contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]")
                system = m.system("Kicked", frames=m.frame("F", (0, height, 0), orientation=m.NORMAL_UP),
                                  contours=GROUND, objects=m.point_body("Ball", [height], [v0]), links=contact,
                                  settings=settings)
                axes = {"kick": f"{factor:g} gdTol", **({"plane": f"{height:g} m up"} if height else {}), **axes}
                cases.append(Case("hop", axes, "Kicked", m.project(system, integrator(code, t0, t0 + end, plot, tol)),
                                  end, kicked_check(accuracy(code, tol), settings, end, v0, height)))
    return cases
