"""Curved contours met as a modeller meets them: a body moving along y only (its frame at x = a)
dropped from 1 m onto the top of an arc of radius 0.5 about the origin, a point (and a circle or
a sphere of radius 0.1) at a = 0 and a = 0.3: it rests where its centre is R + r from the arc's
centre, the contact pushing along the radius by m g (R + r) / y (the rest of the push taken by
the body's guide). The arc is a NURBS curve (the exact rational quadratic semicircle), a polar
contour r(phi) = R and a spatial contour (a cylinder surface about z; beside it a flat spatial
NURBS patch the point rests on, and a body carrying a sphere patch of radius R dropped onto a
Plane). From behind: a point inside the arc thrown up through it passes (a contour met from its
inside is passed through), and landing back on its outside rests on its top; a circle on the
NURBS curve, a pair no table serves, is refused at the contact's line. At an open NURBS line's
end: a point sliding off flies on its parabola; dropped just inside the end it rests, onto the
end's rounding it glances off it, beyond the rounding it falls past. Frictionless, restitution
0, gravity -y."""
import numpy as np

import sweep_models as m
from family_contours import variant_axes
from sweep_axes import accuracy, agreements, integrator
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above, worst_difference

G = m.G
R = 0.5
HALF_PI_NODES = "[0;0.785398163397448;1.5707963267949;2.35619449019234;3.14159265358979]"


def nurbs_semicircle(name):
    """The upper semicircle from (R, 0) to (-R, 0), counter-clockwise (its outside outward)."""
    w = np.sqrt(0.5)
    points = m.mat([[R, 0, 0, 1], [R, R, 0, w], [0, R, 0, 1], [-R, R, 0, w], [-R, 0, 0, 1]])
    return (f'<PlanarNurbsContour name="{name}"><interpolation>"none"</interpolation><controlPoints>{points}'
            "</controlPoints><numberOfControlPoints>5</numberOfControlPoints>"
            "<knotVector>[0;0;0;0.5;0.5;1;1;1]</knotVector><degree>2</degree><open>1</open></PlanarNurbsContour>")


def polar_semicircle(name):
    return (f'<PlanarContour name="{name}"><nodes>{HALF_PI_NODES}</nodes><contourFunction><PolarContourFunction>'
            f"<radiusFunction>{m.constant(R)}</radiusFunction></PolarContourFunction></contourFunction>"
            "<open>1</open></PlanarContour>")


def spatial_cylinder(name, frame=None):
    """(R sin xi, R cos xi, eta): a cylinder surface about z, its outside outward, written as the
    flat form of a symbolic function of (eta, xi); on the frame named, else on the body's C."""
    eta, xi = "00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000002"
    function = (f"<SymbolicFunction><definition>f([{eta};{xi}])=[mult({R!r},sin({xi}));mult({R!r},cos({xi}));{eta}]"
                "</definition></SymbolicFunction>")
    reference = f'<frameOfReference ref="../Frame[{frame}]"/>' if frame else ""
    return (f'<SpatialContour name="{name}">{reference}<etaNodes>[-1;1]</etaNodes><xiNodes>[-1.5;-0.75;0;0.75;1.5]</xiNodes>'
            f"<contourFunction>{function}</contourFunction><openEta>1</openEta><openXi>1</openXi></SpatialContour>")


ARCS = {"nurbs": nurbs_semicircle, "polar": polar_semicircle, "spatial": spatial_cylinder}
# The rounded contours each arc pairs with besides the point.
ROUND = {"polar": ("Circle",), "spatial": ("Sphere", "Circle")}
ROUND_RADIUS = 0.1


def drop_system(arc, a, y0, v0, shape="point", gtol=None):
    contour = None
    if shape != "point":
        contour = f'<{shape} name="P"><frameOfReference ref="../Frame[C]"/><radius>{ROUND_RADIUS!r}</radius></{shape}>'
    body = m.point_body("Ball", [y0], [v0], reference="../Frame[A]", contours=contour)
    contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]")
    return m.system("Arc", frames=m.frame("A", (a, 0, 0)), contours=ARCS[arc]("Ground"), objects=body, links=contact)


def rows_on_arc(run, end, acc, r):
    """The ball's rows and the checks each row holds on the arc: the run's end, no
    penetration (from the plotted height against the arc itself), no pulling force."""
    b, c = run.series("objects/Ball"), run.series("links/Impact")
    t, y, v, f = b["time"], b["generalized position (0)"], b["generalized velocity (0)"], c["generalized force (0)"]
    return t, y, v, f, [rows_reach_end(t, end), worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                        Check("no energy gained where no work is done", energy_gain(G * y + v ** 2 / 2), 1e-8 + 10 * acc)]


def arc_drop_check(a, r, acc, end):
    rest = np.sqrt((R + r) ** 2 - a ** 2)
    T = np.sqrt(2 * (1 - rest) / G)

    def check(run):
        t, y, v, f, checks = rows_on_arc(run, end, acc, r)
        checks.append(worst_above(R + r - np.hypot(a, y), 1e-8 + acc, "no penetration beyond the contact's tolerance"))
        fall = t < T - 1e-3
        checks.append(worst_difference(y[fall], 1 - G / 2 * t[fall] ** 2, 10 * acc, "closed form: the free fall"))
        resting = t > T + 0.05
        checks.append(worst_difference(y[resting], rest, 1e-8 + 10 * acc, "closed form: at rest on the arc"))
        checks.append(worst_difference(f[resting], G * (R + r) / rest, 1e-6 + 1e3 * acc,
                                       "a body at rest carries its load: m g (R + r) / y along the radius"))
        return checks
    return check


def behind_check(y0, v0, acc, end):
    """Thrown up from inside the arc: free flight through it and back down onto its outside,
    where it rests on the top."""
    back = (v0 + np.sqrt(v0 ** 2 - 2 * G * (R - y0))) / G

    def check(run):
        t, y, v, f, checks = rows_on_arc(run, end, acc, 0.0)
        flying = t < back - 1e-3
        checks.append(worst_difference(y[flying], y0 + v0 * t[flying] - G / 2 * t[flying] ** 2, 1e-8 + 10 * acc,
                                       "closed form: passes through the arc from behind"))
        checks.append(worst_above(np.abs(f[flying]), 1e-6 + 1e3 * acc, "passes through the arc from behind: no force"))
        resting = t > back + 0.05
        checks.append(worst_difference(y[resting], R, 1e-8 + 10 * acc, "closed form: lands on the outside and rests"))
        checks.append(worst_difference(f[resting], G, 1e-6 + 1e3 * acc, "a body at rest carries its load"))
        return checks
    return check


def arc_cases(arc):
    """The point at a = 0 under every code, the others under the base codes; thrown through the
    arc from behind."""
    def cases_of(scope):
        cases = []
        end = 1.0
        shapes = ("point",) + ROUND.get(arc, ())
        for shape in shapes:
            for a in (0.0, 0.3):
                r = ROUND_RADIUS if shape != "point" else 0.0
                for code, tol, plot, t0, settings, axes in variant_axes(scope, shape == "point" and a == 0.0):
                    model = drop_system(arc, a, 1.0, 0.0, shape)
                    cases.append(Case(arc, {"approach": "drop", "pair": shape, "a": a, **axes}, "Arc",
                                      m.project(model, integrator(code, 0, end, plot, tol)), end,
                                      arc_drop_check(a, r, accuracy(code, tol), end)))
        y0, v0 = 0.1, 3.0
        for code, tol, plot, t0, settings, axes in variant_axes(scope, False):
            model = drop_system(arc, 0.0, y0, v0)
            cases.append(Case(arc, {"approach": "from_behind", "pair": "point", "a": 0.0, **axes}, "Arc",
                              m.project(model, integrator(code, 0, end, plot, tol)), end,
                              behind_check(y0, v0, accuracy(code, tol), end)))
        if arc == "spatial":
            cases += patch_cases(scope) + plane_cases(scope)
        if arc == "nurbs":
            cases += open_end_cases(scope)
            # No table pairs a circle with a NURBS curve: refused at the contact's line, naming
            # the pairs each contour has.
            code = m.CODES["DOPRI5"]
            cases.append(Case(arc, {"approach": "drop", "pair": "Circle", "a": 0.0, "code": code.name}, "Arc",
                              m.project(drop_system(arc, 0.0, 1.0, 0.0, "Circle"), integrator(code, 0, end, 1e-3, 1e-8)),
                              end, lambda run: [Check("refused at its line before the run: no pair", np.inf, 0)],
                              refusal=r"no contact kinematics for the contours .*PlanarNurbsContour with Line and Point"))
        return cases, agreements(arc, cases, [("objects/Ball", "generalized position (0)")])
    return cases_of


# --- an open NURBS line's end -----------------------------------------------------------------

def nurbs_line(name):
    """The line y = 0 from x = 1 to x = -1 (its outside up), open at both ends."""
    return (f'<PlanarNurbsContour name="{name}"><interpolation>"none"</interpolation>'
            "<controlPoints>[1,0,0;-1,0,0]</controlPoints><numberOfControlPoints>2</numberOfControlPoints>"
            "<knotVector>[0;0;1;1]</knotVector><degree>1</degree><open>1</open></PlanarNurbsContour>")


def end_system(q0, u0):
    body = m.point_body("Ball", q0, u0, translation="TranslationAlongAxesXY")
    contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]")
    return m.system("End", contours=nurbs_line("Ground"), objects=body, links=contact)


ROUNDING = 0.005  # the default thickness's half: the end's rounding radius


def end_check(approach, acc, end):
    """off_the_end: sliding at 1 m/s from x = 0.5, at the end at 0.5 s, then on the parabola;
    inside_the_end: dropped from 0.5 m at x = 0.99, at rest on the line; on_the_rounding:
    dropped at x = 1.003, it meets the end's rounding (a half disk of radius thickness / 2 below
    the end) where its normal is (0.6, 0.8), loses its speed along it and flies on; past_the_end:
    dropped at x = 1.01, beyond the rounding, falls freely past it."""
    def check(run):
        b, c = run.series("objects/Ball"), run.series("links/Impact")
        t, x, y = b["time"], b["generalized position (0)"], b["generalized position (1)"]
        vx, vy, f = b["generalized velocity (0)"], b["generalized velocity (1)"], c["generalized force (0)"]
        checks = [rows_reach_end(t, end), worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                  Check("no energy gained where no work is done", energy_gain(G * y + (vx ** 2 + vy ** 2) / 2),
                        1e-8 + 10 * acc),
                  worst_above(-y[x < 1], 1e-8 + acc, "no penetration beyond the contact's tolerance")]
        if approach == "off_the_end":
            on, flying = t < 0.5 - 1e-3, t > 0.5 + 1e-3
            tau = t[flying] - 0.5
            checks += [worst_difference(f[on], G, 1e-6 + 1e3 * acc, "a body at rest carries its load"),
                       worst_difference(y[flying], -G / 2 * tau ** 2, 1e-6 + 10 * acc,
                                        "closed form: flies off the open end on the parabola")]
        elif approach == "on_the_rounding":
            n = np.array([0.6, 0.8])
            T = np.sqrt(2 * (0.5 + ROUNDING * (1 - n[1])) / G)
            v = np.array([0.0, -G * T])
            u = v - np.dot(v, n) * n
            after = t > T + 1e-3
            tau = t[after] - T
            checks += [worst_above(ROUNDING - np.hypot(x - 1, y + ROUNDING), 1e-8 + acc,
                                   "no penetration of the end's rounding beyond the contact's tolerance"),
                       worst_difference(x[after], 1.003 + u[0] * tau, 1e-6 + 10 * acc,
                                        "closed form: leaves the rounding along its tangent"),
                       worst_difference(y[after], -ROUNDING * (1 - n[1]) + u[1] * tau - G / 2 * tau ** 2,
                                        1e-6 + 10 * acc, "closed form: leaves the rounding along its tangent")]
        elif approach == "inside_the_end":
            T = np.sqrt(2 * 0.5 / G)
            resting = t > T + 0.05
            checks += [worst_difference(y[resting], 0.0, 1e-8 + 10 * acc, "closed form: at rest on the line"),
                       worst_difference(f[resting], G, 1e-6 + 1e3 * acc, "a body at rest carries its load")]
        else:
            checks += [worst_difference(y, 0.5 - G / 2 * t ** 2, 1e-8 + 10 * acc, "closed form: falls past the end"),
                       worst_above(np.abs(f), 1e-6 + 1e3 * acc, "falls past the end: no force")]
        return checks
    return check


def open_end_cases(scope):
    cases = []
    starts = {"off_the_end": ([0.5, 0.0], [1.0, 0.0]), "inside_the_end": ([0.99, 0.5], [0.0, 0.0]),
              "on_the_rounding": ([1.003, 0.5], [0.0, 0.0]), "past_the_end": ([1.01, 0.5], [0.0, 0.0])}
    end = 1.0
    for approach, (q0, u0) in starts.items():
        for code, tol, plot, t0, settings, axes in variant_axes(scope, approach == "off_the_end"):
            cases.append(Case("nurbs", {"approach": approach, "pair": "point", **axes}, "End",
                              m.project(end_system(q0, u0), integrator(code, 0, end, plot, tol)), end,
                              end_check(approach, accuracy(code, tol), end)))
    return cases


# --- a flat spatial NURBS patch ---------------------------------------------------------------

def nurbs_patch(name):
    """The square |x|, |z| <= 1 of the plane y = 0, bilinear, its outside up (eta along z, xi
    along x, the eta index fastest)."""
    return (f'<SpatialNurbsContour name="{name}"><interpolation>"none"</interpolation>'
            "<controlPoints>[-1,0,-1;-1,0,1;1,0,-1;1,0,1]</controlPoints><numberOfEtaControlPoints>2"
            "</numberOfEtaControlPoints><numberOfXiControlPoints>2</numberOfXiControlPoints>"
            "<etaKnotVector>[0;0;1;1]</etaKnotVector><xiKnotVector>[0;0;1;1]</xiKnotVector><etaDegree>1</etaDegree>"
            "<xiDegree>1</xiDegree><openEta>1</openEta><openXi>1</openXi></SpatialNurbsContour>")


def patch_cases(scope):
    """A point dropped from 1 m onto the patch at (0.2, 0.3): it rests on it, carrying its
    weight."""
    cases = []
    end = 1.0
    body = m.point_body("Ball", [1.0], [0.0], reference="../Frame[A]")
    contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]")
    model = m.system("Arc", frames=m.frame("A", (0.2, 0, 0.3)), contours=nurbs_patch("Ground"), objects=body,
                     links=contact)
    for code, tol, plot, t0, settings, axes in variant_axes(scope, False):
        cases.append(Case("spatial", {"approach": "drop", "pair": "point", "contour": "nurbs_patch", **axes}, "Arc",
                          m.project(model, integrator(code, 0, end, plot, tol)), end, patch_check(accuracy(code, tol), end)))
    return cases


def patch_check(acc, end):
    T = np.sqrt(2 / G)

    def check(run):
        t, y, v, f, checks = rows_on_arc(run, end, acc, 0.0)
        fall, resting = t < T - 1e-3, t > T + 0.05
        return checks + [worst_above(-y, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                         worst_difference(y[fall], 1 - G / 2 * t[fall] ** 2, 10 * acc, "closed form: the free fall"),
                         worst_difference(y[resting], 0.0, 1e-8 + 10 * acc, "closed form: at rest on the patch"),
                         worst_difference(f[resting], G, 1e-6 + 1e3 * acc, "a body at rest carries its load")]
    return check


# --- a spatial contour on a plane -------------------------------------------------------------

def spatial_sphere(name, frame):
    """A patch of the sphere of radius R about its frame's origin, its outside outward:
    (R cos eta sin xi, R cos eta cos xi, R sin eta), about the frame's +y."""
    eta, xi = "00000000-0000-0000-0000-000000000001", "00000000-0000-0000-0000-000000000002"
    function = (f"<SymbolicFunction><definition>f([{eta};{xi}])=[mult({R!r},mult(cos({eta}),sin({xi})));"
                f"mult({R!r},mult(cos({eta}),cos({xi})));mult({R!r},sin({eta}))]</definition></SymbolicFunction>")
    return (f'<SpatialContour name="{name}"><frameOfReference ref="../Frame[{frame}]"/><etaNodes>[-1;0;1]</etaNodes>'
            f"<xiNodes>[-1.5;-0.75;0;0.75;1.5]</xiNodes><contourFunction>{function}</contourFunction>"
            "<openEta>1</openEta><openXi>1</openXi></SpatialContour>")


def plane_cases(scope):
    """A body carrying the sphere patch or the cylinder surface, turned to face down, dropped
    from 1 m onto the plane y = 0 (the pair Plane and SpatialContour): it rests with its centre
    at R. The cylinder lies on the plane along a line, where its contact point may move along
    that line at any rate."""
    cases = []
    end = 1.0
    for name, surface in (("sphere_patch", spatial_sphere), ("cylinder", spatial_cylinder)):
        body = m.point_body("Ball", [1.0], [0.0], frames=m.frame("K", orientation="[-1,0,0;0,-1,0;0,0,1]"),
                            contours=surface("P", "K"))
        contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]")
        model = m.system("Arc", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                         objects=body, links=contact)
        for code, tol, plot, t0, settings, axes in variant_axes(scope, False):
            cases.append(Case("spatial", {"approach": "drop", "pair": "Plane", "contour": name, **axes}, "Arc",
                              m.project(model, integrator(code, 0, end, plot, tol)), end,
                              # The arc's closed form with the arc shrunk to a point: at rest at height R.
                              arc_drop_check(0.0, 0.0, accuracy(code, tol), end)))
    return cases
