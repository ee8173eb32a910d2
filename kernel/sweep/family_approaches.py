"""Approaches to a flat contour left out by the other families.
- Grazing: a point thrown up at sqrt(2 g h) under a ceiling facing down (a Plane, and a NURBS line)
  reaches it at its apex with no speed along the normal: at h it grazes, 1e-6 m higher it misses
  it (both fly on their parabola untouched); 1e-3 m lower it meets it, stops there (restitution
  0) and falls back from it.
- From behind a Plane: a point starting below the plane y = 0 by half its gap tolerance starts
  touching; deeper (1 mm within the plane's thickness, 5 cm beyond it) the initial projection
  puts it on the plane, warning at the contact's line, and it rests there. Without the
  projection a start within the thickness counts as touching: warned of at the contact's line,
  it is held at its depth carrying its load; beyond the thickness it is refused at the
  contact's line, saying to start the contours touching or apart."""
import re

import numpy as np

import sweep_models as m
from family_contours import variant_axes
from sweep_axes import BASE_CODES, accuracy, agreements, code_axes, integrator
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above, worst_difference

G = m.G
H = 0.5
CEILING_FRAME = "[0,1,0;-1,0,0;0,0,1]"  # the plane's normal (its x axis) down


def ceiling(kind, height):
    if kind == "plane":
        return m.frame("F", (0, height, 0), CEILING_FRAME), m.plane("Ceiling", "F")
    # From x = -1 to x = 1: its outside, right of the direction of travel, down.
    return "", (f'<PlanarNurbsContour name="Ceiling"><interpolation>"none"</interpolation>'
                f"<controlPoints>[-1,{height!r},0;1,{height!r},0]</controlPoints>"
                "<numberOfControlPoints>2</numberOfControlPoints><knotVector>[0;0;1;1]</knotVector><degree>1</degree>"
                "<open>1</open></PlanarNurbsContour>")


def graze_system(kind, height):
    frames, contour = ceiling(kind, height)
    body = m.point_body("Ball", [0.0], [np.sqrt(2 * G * H)])
    contact = m.contact("Impact", "../Contour[Ceiling]", "../Object[Ball]/Contour[P]")
    return m.system("Graze", frames=frames, contours=contour, objects=body, links=contact)


def graze_check(height, acc, end, event_driven):
    """Time stepping plots a step's mean force: an impact within its step is one, and its
    apex is a step's error off, so its rows are held to the parabola alone."""
    v0 = np.sqrt(2 * G * H)
    if height >= H:
        meet, top = np.inf, H
    else:
        meet, top = (v0 - np.sqrt(v0 ** 2 - 2 * G * height)) / G, height

    def check(run):
        b, c = run.series("objects/Ball"), run.series("links/Impact")
        t, y, v, f = b["time"], b["generalized position (0)"], b["generalized velocity (0)"], c["generalized force (0)"]
        y_ref = np.where(t < meet, v0 * t - G / 2 * t ** 2, top - G / 2 * (t - meet) ** 2)
        away = np.abs(t - meet) > 2e-3
        forces = [worst_above(np.abs(f[away]), 1e-6 + 1e3 * acc, "no force at the graze, nor after the meeting")] \
            if event_driven else []
        return [rows_reach_end(t, end),
                worst_above(y - height, 1e-8 + acc, "no penetration beyond the contact's tolerance")] + forces + [
                Check("no energy gained where no work is done", energy_gain(G * y + v ** 2 / 2), 1e-8 + 10 * acc),
                worst_difference(y[away], y_ref[away], 1e-8 + 10 * acc,
                                 "closed form: the parabola, stopped where it meets the ceiling")]
    return check


def graze_cases(scope):
    cases = []
    end = 0.6
    for kind in ("plane", "nurbs"):
        for name, height in (("grazes", H), ("misses", H + 1e-6), ("meets", H - 1e-3)):
            for code, tol, plot, t0, settings, axes in variant_axes(scope, kind == "plane" and name == "grazes"):
                cases.append(Case("grazing", {"contour": kind, "apex": name, **axes}, "Graze",
                                  m.project(graze_system(kind, height), integrator(code, 0, end, plot, tol)), end,
                                  graze_check(height, accuracy(code, tol), end, code.event_driven)))
    return cases, agreements("grazing", cases, [("objects/Ball", "generalized position (0)")])


# --- from behind a Plane ------------------------------------------------------------------------

def behind_system(depth, projection):
    body = m.point_body("Ball", [-depth], [0.0])
    contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]")
    system = m.system("Behind", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                      objects=body, links=contact)
    return system.replace("</environments>", f"</environments><initialProjection>{int(projection)}</initialProjection>")


REFUSED_START = r"starts [0-9.e-]+ m deep inside its contour.*Start the contours touching or apart"
MOVED_START = re.compile(r"\.xml:\d+: The initial positions violate this constraint")
HELD_START = re.compile(r"\.xml:\d+: The contact starts [0-9.e-]+ m inside its contour .*held at that depth")
# How deep behind the plane a start still counts as touching: a plane has no thickness (a
# point's is never what a start is held by), so any start deeper than gTol is refused.
THICKNESS = 0.0


def behind_check(depth, projection, acc, end):
    gtol = m.SETTING_DEFAULTS["gTol"]

    def check(run):
        b, c = run.series("objects/Ball"), run.series("links/Impact")
        t, y, f = b["time"], b["generalized position (0)"], c["generalized force (0)"]
        checks = [rows_reach_end(t, end)]
        if depth > max(THICKNESS, gtol) and not projection:
            return checks + [Check("refused at its line before the run: starts behind the plane", np.inf, 0)]
        load = worst_difference(f, G, 1e-6 + 1e3 * acc, "a body at rest carries its load")
        if depth > gtol and not projection:
            return checks + [Check("the start within the thickness warned of at the contact's line",
                                   0 if HELD_START.search(run.output) else np.inf, 0),
                             worst_difference(y, -depth, gtol + acc, "held at its start's depth"), load]
        if depth > gtol:
            checks.append(Check("the projection's move warned of at the contact's line",
                                0 if MOVED_START.search(run.output) else np.inf, 0))
        return checks + [worst_above(-y, gtol + acc, "no penetration beyond the contact's tolerance"), load]
    return check


def behind_cases(scope):
    cases = []
    end = 0.5
    gtol = m.SETTING_DEFAULTS["gTol"]
    for depth in (gtol / 2, 1e-3, 0.05):
        for projection in (True, False):
            main = depth == 1e-3 and projection
            points = code_axes(scope) if main or scope == "full" else code_axes(scope, codes=BASE_CODES, tolerances=(1e-8,))
            for code, tol, plot, t0, settings, axes in points:
                refusal = REFUSED_START if depth > max(THICKNESS, gtol) and not projection else None
                cases.append(Case("behind_plane", {"depth": depth, "projection": int(projection), **axes}, "Behind",
                                  m.project(behind_system(depth, projection), integrator(code, 0, end, plot, tol)), end,
                                  behind_check(depth, projection, accuracy(code, tol), end), refusal=refusal))
    return cases, agreements("behind_plane", cases, [("objects/Ball", "generalized position (0)")])
