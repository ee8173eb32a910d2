"""A circle of radius 0.2 m, its plane horizontal, its centre 5 cm off a frustum's vertical axis
(moving along y alone: its x and z held), dropped from 0.5 m, restitution 0:
- a ring around a solid cone (radius 0.3 m at its base y = 0, 0.1 m at its top y = 0.2 m): its
  point nearest the axis meets the cone where the cone's radius is 0.15 m, at 0.15 m, and rests;
- a solid disk inside a hollow cone (radius 0.1 m at its base, 0.3 m at its top): its point
  farthest from the axis meets the cone where its radius is 0.25 m, at 0.15 m, and rests.
The sides slope at 45 degrees: at rest the contact carries the weight over the slope's cosine
(the held x and z take the rest). The same circles on the axis touch the cone all around: the
contact kinematics refuse that at the model's line."""
import numpy as np

import sweep_models as m
from sweep_axes import variant_cases
from sweep_cases import rows_reach_end, worst_above, worst_difference

G = m.G
RADIUS, HEIGHT, DROP = 0.2, 0.2, 0.5
OFF = 0.05
SETTINGS = {  # the cone's radii (base, top), its solid flag, the circle's, the centre off the axis
    "ring_on_cone": ((0.3, 0.1), True, False, OFF),
    "disk_in_cone": ((0.1, 0.3), False, True, OFF),
    "ring_on_cone_coaxial": ((0.3, 0.1), True, False, 0.0),
    "disk_in_cone_coaxial": ((0.1, 0.3), False, True, 0.0),
}
# The circle's z axis (its plane's normal) up along y.
LEVEL = "[1,0,0;0,0,1;0,-1,0]"


def circle_system(setting):
    (base, top), solid_cone, solid_circle, off = SETTINGS[setting]
    cone = (f'<Frustum name="Cone"><baseRadius>{m.num(base)}</baseRadius><topRadius>{m.num(top)}</topRadius>'
            f"<height>{m.num(HEIGHT)}</height>{'<solid/>' if solid_cone else ''}</Frustum>")
    circle = (f'<Circle name="P"><frameOfReference ref="../Frame[L]"/><radius>{m.num(RADIUS)}</radius>'
              f"<solid>{int(solid_circle)}</solid></Circle>")
    ring = m.point_body("Circle", [DROP], [0.0], contours=circle, frames=m.frame("L", (off, 0, 0), LEVEL))
    contact = m.contact("Impact", "../Contour[Cone]", "../Object[Circle]/Contour[P]")
    return m.system("CircleFrustum", contours=cone, objects=ring, links=contact)


def rest_height(setting):
    """Where the circle's point nearest the axis (a ring) or farthest (a disk) meets the cone."""
    (base, top), _, solid_circle, off = SETTINGS[setting]
    reach = RADIUS + off if solid_circle else RADIUS - off
    return HEIGHT * (reach - base) / (top - base)


def rest_check(setting, acc, end):
    rest_at = rest_height(setting)
    meet = np.sqrt(2 * (DROP - rest_at) / G)
    load = G / np.cos(np.arctan(HEIGHT / 0.2))

    def check(run):
        b, c = run.series("objects/Circle"), run.series("links/Impact")
        t, y, f = b["time"], b["generalized position (0)"], c["generalized force (0)"]
        gtol = m.SETTING_DEFAULTS["gTol"]
        fall, rest = t < meet - 1e-3, t > meet + 0.05
        return [rows_reach_end(t, end),
                worst_difference(y[fall], DROP - G / 2 * t[fall] ** 2, 10 * acc, "closed form: the free fall"),
                worst_difference(y[rest], rest_at, 10 * acc + 2 * gtol, "at rest where the cone's radius is its own"),
                worst_above(rest_at - y, 2 * gtol + acc, "no penetration beyond the contact's tolerance"),
                worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                worst_difference(f[rest], load, 1e-6 + 1e3 * acc, "at rest it carries its load along the normal")]
    return check


def circle_frustum_cases(scope):
    """Each setting under every code at 1e-8 and the base codes at every tolerance."""
    return variant_cases("circle_frustum", "setting", list(SETTINGS), scope, "CircleFrustum", circle_system,
                         rest_check, lambda setting: 1.0, [("objects/Circle", "generalized position (0)")])
