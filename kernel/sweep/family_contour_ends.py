"""Bodies sliding off the end of a contour, as a modeller meets them: a point at 0.3, 1 and
3 m/s slides frictionless along a line segment 0.5 m above the floor, or along an open planar
curve (a straight piece), or a bar's edge slides across a straight edge of the ground; each
leaves the contour at its end, falls free and lands (restitution 0) on the floor; with a wall
beyond the end (restitution 1) it meets the wall half way down, turns back at its speed and lands
all the same. Gravity -y, m = 1; the closed forms are those of a free fall from the end."""
import numpy as np

import sweep_models as m
from family_contours import variant_axes
from sweep_axes import accuracy, agreements, integrator
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above, worst_difference

G = m.G
H = 0.5  # the segment's height over the floor
START = 0.4  # where the point starts on the segment, 0.1 m before its end at x = 0.5
END_X = 0.5
WALL_NORMAL = "[-1,0,0;0,-1,0;0,0,1]"  # the wall's normal along -x: it faces the point


def fall_time():
    return np.sqrt(2 * H / G)


def wall_x(v):
    """Where the wall stands: the point meets it half way through its fall."""
    return END_X + v * fall_time() / 2


# Edges lie along their frame's y axis and face along its x axis: the ground's along x facing
# up, the bar's along z facing down, so that they cross at right angles.
GROUND_EDGE = "[0,1,0;1,0,0;0,0,-1]"
BAR_EDGE = "[0,0,-1;-1,0,0;0,1,0]"


def end_system(kind, v, wall):
    """The contour ending at x = 0.5 at the height H, the floor and the wall beyond."""
    frames = m.frame("F", (0, 0, 0), m.NORMAL_UP)
    body_frames, contours = "", m.plane("Floor", "F")
    point = '<Point name="P"><frameOfReference ref="../Frame[C]"/></Point>'
    body_contours, on = point, "../Object[Ball]/Contour[P]"
    if kind == "segment":
        frames += m.frame("S", (0, H, 0), m.NORMAL_UP)
        contours += (f'<LineSegment name="Top"><frameOfReference ref="../Frame[S]"/><length>{m.num(2 * END_X)}</length>'
                     "</LineSegment>")
    elif kind == "curve":
        contours += m.planar_contour("Top", [0, 1], m.piecewise_linear_curve([(END_X, H), (-1.0, H)], [0, 1]))
    else:
        frames += m.frame("E", (0, H, 0), GROUND_EDGE)
        contours += '<Edge name="Top"><frameOfReference ref="../Frame[E]"/></Edge>'
        body_frames = m.frame("K", orientation=BAR_EDGE)
        body_contours += '<Edge name="Q"><frameOfReference ref="../Frame[K]"/></Edge>'
        on = "../Object[Ball]/Contour[Q]"
    links = (m.contact("Top", "../Contour[Top]", on)
             + m.contact("Ground", "../Contour[Floor]", "../Object[Ball]/Contour[P]"))
    if wall:
        frames += m.frame("W", (wall_x(v), 0, 0), WALL_NORMAL)
        contours += m.plane("Wall", "W")
        links += m.contact("Side", "../Contour[Wall]", "../Object[Ball]/Contour[P]", restitution=1.0)
    body = m.point_body("Ball", [START, H], [v, 0], translation="TranslationAlongAxesXY", frames=body_frames,
                        contours=body_contours)
    return m.system("Ends", frames=frames, contours=contours, objects=body, links=links)


def end_check(v, wall, acc, end):
    """On the contour until 0.1 / v, then the parabola from its end down to the floor, at rest
    on it after the fall; along x at v throughout, mirrored at the wall where there is one."""
    t_end, fall = (END_X - START) / v, fall_time()

    def check(run):
        b, top = run.series("objects/Ball"), run.series("links/Top")
        t, x, y = b["time"], b["generalized position (0)"], b["generalized position (1)"]
        vx, vy = b["generalized velocity (0)"], b["generalized velocity (1)"]
        tau = np.maximum(t - t_end, 0)
        along = START + v * t
        if wall:
            along = np.where(along > wall_x(v), 2 * wall_x(v) - along, along)
        height = np.where(tau < fall, H - G / 2 * tau ** 2, 0.0)
        # The rows near the end, the wall and the landing are the events' own: left out.
        away = (np.abs(t - t_end) > 1e-3) & (np.abs(t - t_end - fall) > 1e-3)
        if wall:
            away &= np.abs(t - t_end - fall / 2) > 1e-3
        off = t > t_end + 1e-3
        return [rows_reach_end(t, end),
                Check("no energy gained where no work is done", energy_gain(G * y + (vx ** 2 + vy ** 2) / 2),
                      1e-8 + 10 * acc),
                worst_difference(y[away], height[away], 1e-6 + 10 * acc,
                                 "closed form: on the contour, then falls free from its end and rests on the floor"),
                worst_difference(x[away], along[away], 1e-6 + 10 * acc * (1 + v),
                                 "closed form: along x at its speed" + (", turned back by the wall" if wall else "")),
                worst_above(np.abs(top["generalized force (0)"][off]), 1e-6 + 1e3 * acc,
                            "past the contour's end: no force on it")]
    return check


def end_cases(scope):
    cases = []
    for kind in ("segment", "curve", "edge"):
        for v in (1.0, 3.0, 0.3):
            for wall in (False, True):
                end = (END_X - START) / v + fall_time() + 0.2
                main = kind == "segment" and v == 1.0 and not wall
                for code, tol, plot, t0, settings, axes in variant_axes(scope, main):
                    cases.append(Case("contour_ends", {"contour": kind, "speed": v, "wall": int(wall), **axes}, "Ends",
                                      m.project(end_system(kind, v, wall), integrator(code, 0, end, plot, tol)), end,
                                      end_check(v, wall, accuracy(code, tol), end)))
    return cases, agreements("contour_ends", cases, [("objects/Ball", "generalized position (1)")])
