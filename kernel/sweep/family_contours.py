"""Contours with a kink, met as a modeller meets them: a point released on one flank of a V
groove slides into the concave corner and meets the other flank (openings 60, 90 and 120
degrees; the groove as an absolute value, a table and a piecewise-linear curve; restitution 0
and 0.5); a point sliding along a flat top flies off a convex edge above a 45 degree slope (at
0.3, 1 and 3 m/s). Frictionless, gravity -y; the point's gap to the contour is measured from the
plotted positions, against the contour's geometry itself."""
import numpy as np

import sweep_models as m
from sweep_axes import BASE_CODES, accuracy, agreements, code_axes, integrator
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above, worst_difference

G = m.G


def groove_function(kind, a):
    """The groove y = a |x| as the contour (-eta, a |eta|) for eta in [-1, 1]: eta runs from
    right to left, so that the outside (right of the direction of eta) is up."""
    if kind == "abs":
        return m.vector_function(m.linear(-1.0), f"<CompositeFunction><innerFunction><AbsoluteValueFunction/>"
                                 f"</innerFunction><outerFunction>{m.linear(a)}</outerFunction></CompositeFunction>",
                                 m.constant(0.0))
    if kind == "table":
        return m.vector_function(m.linear(-1.0), f"<TabularFunction><x>[-1;0;1]</x><y>[{a!r};0;{a!r}]</y></TabularFunction>",
                                 m.constant(0.0))
    return m.piecewise_linear_curve([(1.0, a), (0.0, 0.0), (-1.0, a)], [-1, 0, 1])


def point_on(contour, q0, u0, e, settings=None):
    body = m.point_body("Ball", q0, u0, translation="TranslationAlongAxesXY")
    contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]", restitution=e)
    return m.system("Kink", contours=contour, objects=body, links=contact, settings=settings)


def groove_check(a, e, acc, end):
    """Released at rest at x = -0.5 on the left flank: it reaches the corner at T, then (e = 0)
    stops there where the flanks meet at 90 degrees or less; at 120 degrees it goes up the
    other flank with half its speed and comes back, each pass slower, at rest in the corner
    after a finite time; with e = 0.5 at 90 degrees it goes back up the first flank to a
    quarter of its height. In every case it ends at rest in the corner."""
    alpha = np.arctan(a)
    y0 = 0.5 * a
    T = np.sqrt(2 * (0.5 / np.cos(alpha)) / (G * np.sin(alpha)))

    def check(run):
        b = run.series("objects/Ball")
        t, x, y = b["time"], b["generalized position (0)"], b["generalized position (1)"]
        vx, vy = b["generalized velocity (0)"], b["generalized velocity (1)"]
        depth = (a * np.abs(x) - y) * np.cos(alpha)  # below the nearer flank, along its normal
        checks = [rows_reach_end(t, end),
                  worst_above(depth, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                  Check("no energy gained where no work is done", energy_gain(G * y + (vx ** 2 + vy ** 2) / 2),
                        1e-8 + 10 * acc)]
        down = t < T - 1e-3
        s = G * np.sin(alpha) / 2 * t[down] ** 2  # along the flank
        checks.append(worst_difference(x[down], -0.5 + s * np.cos(alpha), 10 * acc,
                                       "closed form: slides down the flank"))
        if a == 1.0 and e == 0.5:
            back = (t > T + 1e-3) & (t < T + 2 * np.sqrt(2 * (y0 / 4) / G) / np.sin(alpha) - 1e-3)
            checks.append(worst_difference(np.max(y[back]) if back.any() else np.inf, y0 / 4, 1e-6 + 100 * acc,
                                           "closed form: back up the flank to a quarter of its height"))
        last = t > end - 0.1
        checks.append(worst_above(np.hypot(x[last], y[last]), 1e-6 + 100 * acc, "closed form: at rest in the corner"))
        return checks
    return check


def edge_check(v, acc, end):
    """Sliding at v along y = 0 for x < 0, at x = 0 at 0.5 / v: flies on the parabola, meets
    the slope y = -x after 2 v / g and slides down it (restitution 0)."""
    t_edge, flight = 0.5 / v, 2 * v / G

    def check(run):
        b = run.series("objects/Ball")
        t, x, y = b["time"], b["generalized position (0)"], b["generalized position (1)"]
        vx, vy = b["generalized velocity (0)"], b["generalized velocity (1)"]
        depth = np.where(x < 0, -y, (-x - y) / np.sqrt(2))
        tau = t - t_edge
        flying = (tau > 1e-3) & (tau < flight - 1e-3)
        return [rows_reach_end(t, end),
                worst_above(depth, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                Check("no energy gained where no work is done", energy_gain(G * y + (vx ** 2 + vy ** 2) / 2),
                      1e-8 + 10 * acc),
                worst_difference(y[flying], -G / 2 * tau[flying] ** 2, 1e-6 + 10 * acc,
                                 "closed form: flies off the edge on the parabola")]
    return check


def groove_cases(scope):
    """The main groove (piecewise linear, 90 degrees, restitution 0) under every code, the
    others under the base codes."""
    cases = []
    for kind in ("piecewise_linear", "abs", "table"):
        for opening in (90, 60, 120):
            for e in ((0.0, 0.5) if opening == 90 else (0.0,)):
                a = 1 / np.tan(np.radians(opening) / 2)
                main = kind == "piecewise_linear" and opening == 90 and e == 0.0
                # At rest in the corner by 1 s, or (bouncing off the other flank) by 1.5 s.
                end = 1.0 if e == 0.0 and opening <= 90 else 2.0
                for code, tol, plot, t0, settings, axes in variant_axes(scope, main):
                    contour = m.planar_contour("Ground", [-1, 0, 1], groove_function(kind, a))
                    model = point_on(contour, [-0.5, 0.5 * a], [0, 0], e, settings)
                    case_axes = {"contour": kind, "opening": opening, "e": e, **axes}
                    cases.append(Case("v_groove", case_axes, "Kink", m.project(model, integrator(code, 0, end, plot, tol)),
                                      end, groove_check(a, e, accuracy(code, tol), end)))
    return cases, agreements("v_groove", cases, [("objects/Ball", "generalized position (0)"),
                                                 ("objects/Ball", "generalized position (1)")])


def variant_axes(scope, main):
    """Every code along the axes for a family's main case, the base codes at 1e-8 for the
    others (along the axes too in the full run)."""
    if main or scope == "full":
        return code_axes(scope)
    return code_axes(scope, codes=BASE_CODES, tolerances=(1e-8,))


def edge_cases(scope):
    cases = []
    for v in (1.0, 3.0, 0.3):
        for code, tol, plot, t0, settings, axes in variant_axes(scope, v == 1.0):
            end = 0.5 / v + 2 * v / G + 0.3
            contour = m.planar_contour("Ground", [0, 1, 2], m.piecewise_linear_curve([(6, -6), (0, 0), (-3, 0)]))
            model = point_on(contour, [-0.5, 0], [v, 0], 0.0, settings)
            cases.append(Case("convex_edge", {"speed": v, **axes}, "Kink",
                              m.project(model, integrator(code, 0, end, plot, tol)), end,
                              edge_check(v, accuracy(code, tol), end)))
    return cases, agreements("convex_edge", cases, [("objects/Ball", "generalized position (1)")])


def circle_check(acc, end, r):
    """Dropped from (0, 0.5) into the 90 degree groove: touches both flanks at once after
    sqrt(2 (0.5 - r sqrt 2) / g), then rests at (0, r sqrt 2), each flank pushing m g / sqrt 2."""
    rest_y = r * np.sqrt(2)
    T = np.sqrt(2 * (0.5 - rest_y) / G)

    def check(run):
        b = run.series("objects/Ball")
        t, x, y = b["time"], b["generalized position (0)"], b["generalized position (1)"]
        depth = r - np.minimum(y - x, y + x) / np.sqrt(2)
        points = run.contact_points("links/Impact")
        rest = t > T + 0.05
        checks = [rows_reach_end(t, end),
                  worst_above(depth, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                  worst_above(np.abs(x[rest]) + np.abs(y[rest] - rest_y), 1e-8 + 10 * acc,
                              "closed form: at rest on both flanks")]
        for k, p in enumerate(points):
            f = p["generalized force (0)"]
            checks.append(worst_above(-f, 1e-6 + 1e3 * acc, f"no unilateral normal force below zero (point {k})"))
            checks.append(worst_difference(f[rest], G / np.sqrt(2), 1e-6 + 1e3 * acc,
                                           f"a body at rest carries its load: flank {k} pushes m g / sqrt 2"))
        if len(points) < 2:
            checks.append(Check("a contact point on each flank", np.inf, 0))
        return checks
    return check


def circle_groove_cases(scope):
    cases = []
    r, end = 0.05, 0.6
    contour = m.planar_contour("Ground", [-1, 0, 1], groove_function("piecewise_linear", 1.0))
    circle = f'<Circle name="P"><frameOfReference ref="../Frame[C]"/><radius>{r!r}</radius></Circle>'
    for code, tol, plot, t0, settings, axes in code_axes(scope):
        body = m.point_body("Ball", [0, 0.5], [0, 0], translation="TranslationAlongAxesXY", contours=circle)
        contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]", guess=[0.5, -0.5],
                            contacts=2)
        model = m.system("Kink", contours=contour, objects=body, links=contact, settings=settings)
        cases.append(Case("circle_groove", axes, "Kink", m.project(model, integrator(code, 0, end, plot, tol)), end,
                          circle_check(accuracy(code, tol), end, r)))
    return cases, []
