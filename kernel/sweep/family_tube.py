"""A sphere (radius 0.1, 1 kg, restitution 0.5) thrown at 1 m/s along x inside a vertical tube of
radius 0.3 (a frustum of one radius, and a hollow cylinder, both met from inside), falling
under gravity: it meets the walls at x = 0.2 at 0.2 s and at x = -0.2 at 1.0 s, leaving each at
half the speed it met it with, and falls freely along the tube. The frustum ends 5 m below
the start, so the ball falls out of it just after it meets the far wall (0.095 m above the end),
within the step that crosses that wall; a frustum ending 4.5 m below lets the ball out before
it reaches the far wall, which it then never meets. The same throw of a point between two line
segments (walls at x = +-0.2, of one length along y about the start) meets the same walls: the
segments end 5 m below the start (the point leaves their reach just after it meets the far
wall), or 4.5 m below (it leaves before)."""
import numpy as np

import sweep_models as m
from sweep_axes import BASE_CODES, accuracy, agreements, code_axes, integrator
from sweep_cases import Case, rows_reach_end, worst_above, worst_difference

G = m.G


def frustum(below):
    return (m.frame("T", (0, -below, 0)),
            '<Frustum name="Tube"><frameOfReference ref="../Frame[T]"/><baseRadius>0.3</baseRadius>'
            f"<topRadius>0.3</topRadius><height>{5 + below}</height></Frustum>")


# The tube's frame: the frustum about its y axis from its lower end; the cylinder about its z
# axis, turned onto the world's y.
TUBES = {
    "frustum": frustum(5),
    "frustum_open_before_the_far_wall": frustum(4.5),
    "cylinder": (m.frame("T", orientation="[1,0,0;0,0,1;0,-1,0]"),
                 '<Cylinder name="Tube"><frameOfReference ref="../Frame[T]"/><radius>0.3</radius><height>10</height>'
                 "<solid>0</solid></Cylinder>"),
}


def segment_walls(half_length):
    # Each segment's normal (its frame's x) points into the channel, its length along its y.
    return (m.frame("Right", (0.2, 0, 0), "[-1,0,0;0,-1,0;0,0,1]") + m.frame("Left", (-0.2, 0, 0)),
            "".join(f'<LineSegment name="{side}"><frameOfReference ref="../Frame[{side}]"/>'
                    f"<length>{m.num(2 * half_length)}</length></LineSegment>" for side in ("Right", "Left")))


SEGMENTS = {"segments": segment_walls(5), "segments_open_before_the_far_wall": segment_walls(4.5)}


def segments_system(tube):
    frames, contours = SEGMENTS[tube]
    point = m.point_body("Ball", [0, 0], [1, 0], translation="TranslationAlongAxesXY")
    contacts = "".join(m.contact(f"Wall{side}", f"../Contour[{side}]", "../Object[Ball]/Contour[P]", restitution=0.5)
                       for side in ("Right", "Left"))
    return m.system("Tube", frames=frames, contours=contours, objects=point, links=contacts)


def tube_system(tube):
    if tube in SEGMENTS:
        return segments_system(tube)
    frame, contour = TUBES[tube]
    ball = m.point_body("Ball", [0, 0], [1, 0], translation="TranslationAlongAxesXY",
                        contours='<Sphere name="S"><frameOfReference ref="../Frame[C]"/><radius>0.1</radius></Sphere>')
    contact = m.contact("Wall", "../Contour[Tube]", "../Object[Ball]/Contour[S]", restitution=0.5)
    return m.system("Tube", frames=frame, contours=contour, objects=ball, links=contact)


def x_closed_form(t, far_wall):
    back = 0.2 - 0.5 * (t - 0.2)
    return np.where(t < 0.2, t, np.where((t < 1.0) | (not far_wall), back, -0.2 + 0.25 * (t - 1.0)))


def tube_check(tube, acc, end):
    # The ball is out of the open tube's reach (its centre a radius below the end) from 0.968 s.
    far_wall = not tube.endswith("open_before_the_far_wall")

    def check(run):
        b = run.series("objects/Ball")
        t, x, y = b["time"], b["generalized position (0)"], b["generalized position (1)"]
        away = (np.abs(t - 0.2) > 2e-3) & (np.abs(t - 1.0) > 2e-3)
        inside = np.ones_like(t, dtype=bool) if far_wall else y > -4.6
        return [rows_reach_end(t, end),
                worst_above(np.abs(x[inside]) - 0.2, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                worst_difference(x[away], x_closed_form(t[away], far_wall), 1e-8 + 10 * acc,
                                 "closed form: meets the walls at 0.2 and 1.0 s (the open tube's first only), "
                                 "leaves each at half its speed"),
                worst_difference(y, -G / 2 * t ** 2, 1e-8 + 10 * acc, "closed form: falls freely along the tube")]
    return check


def tube_cases(scope):
    cases = []
    end = 1.5
    for tube in [*TUBES, *SEGMENTS]:
        for code, tol, plot, t0, settings, axes in code_axes(scope, codes=None if tube == "frustum" else BASE_CODES):
            cases.append(Case("tube", {"tube": tube, **axes}, "Tube",
                              m.project(tube_system(tube), integrator(code, 0, end, plot, tol)), end,
                              tube_check(tube, accuracy(code, tol), end)))
    return cases, agreements("tube", cases, [("objects/Ball", "generalized position (0)")])
