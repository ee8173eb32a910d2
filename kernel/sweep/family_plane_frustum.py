"""A point of 1 kg moving along y alone (its x and z held) dropped from 0.5 m onto a plane that
carries a truncated cone about the y axis (base radius 0.3 m on the plane, top radius 0.1 m at
0.2 m, both edges rounded by 1 cm: its sides slope at 45 degrees), restitution 0, at a distance
r from the axis:
- beside the cone (r = 0.5): it lands on the plane and rests there;
- over the top (r = 0): it lands on the top at 0.2 m;
- over the side (r = 0.2): it lands on the cone at 0.1 m and rests there, the normal force the
  weight over the cosine of the slope (the held x and z take the rest);
- into the pit the cone sinks with a negative height (r = 0): it falls to its floor at -0.2 m.
Each case holds the free fall to its landing height, rest there, no penetration beyond the
contact's tolerance and no pulling force."""
import numpy as np

import sweep_models as m
from sweep_axes import variant_cases
from sweep_cases import rows_reach_end, worst_above, worst_difference

G = m.G
BASE, TOP, HEIGHT, ROUNDING, DROP = 0.3, 0.1, 0.2, 0.01, 0.5
SLOPE = np.arctan(HEIGHT / (BASE - TOP))
PLACES = {  # distance from the axis, height of the cone, landing height, normal force at rest
    "beside": (0.5, HEIGHT, 0.0, G),
    "top": (0.0, HEIGHT, HEIGHT, G),
    "side": (0.2, HEIGHT, HEIGHT * (BASE - 0.2) / (BASE - TOP), G / np.cos(SLOPE)),
    "pit": (0.0, -HEIGHT, -HEIGHT, G),
}


def frustum_system(place):
    r, height, _, _ = PLACES[place]
    contour = (f'<PlaneWithFrustum name="Ground"><frameOfReference ref="../Frame[F]"/><baseRadius>{m.num(BASE)}'
               f"</baseRadius><topRadius>{m.num(TOP)}</topRadius><height>{m.num(height)}</height>"
               f"<roundingRadius>{m.num(ROUNDING)}</roundingRadius></PlaneWithFrustum>")
    ball = m.point_body("Ball", [DROP], [0.0], reference="../Frame[A]")
    contact = m.contact("Impact", "../Contour[Ground]", "../Object[Ball]/Contour[P]")
    return m.system("Frustum", frames=m.frame("F", orientation=m.NORMAL_UP) + m.frame("A", (r, 0, 0)),
                    contours=contour, objects=ball, links=contact)


def landing_check(place, acc, end):
    _, _, land, load = PLACES[place]
    meet = np.sqrt(2 * (DROP - land) / G)

    def check(run):
        b, c = run.series("objects/Ball"), run.series("links/Impact")
        t, y, v, f = b["time"], b["generalized position (0)"], b["generalized velocity (0)"], c["generalized force (0)"]
        gtol = m.SETTING_DEFAULTS["gTol"]
        fall, rest = t < meet - 1e-3, t > meet + 0.05
        return [rows_reach_end(t, end),
                worst_difference(y[fall], DROP - G / 2 * t[fall] ** 2, 10 * acc, "closed form: the free fall"),
                worst_difference(y[rest], land, 10 * acc + gtol, "at rest where it lands"),
                worst_above(land - y, gtol * 2 + acc, "no penetration beyond the contact's tolerance"),
                worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                worst_difference(f[rest], load, 1e-6 + 1e3 * acc, "at rest it carries its load along the normal")]
    return check


def frustum_plane_cases(scope):
    """Each place under every code at 1e-8 and the base codes at every tolerance."""
    return variant_cases("plane_with_frustum", "place", list(PLACES), scope, "Frustum", frustum_system, landing_check,
                         lambda place: 1.0, [("objects/Ball", "generalized position (0)")])
