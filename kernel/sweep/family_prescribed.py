"""A ball of 1 kg (moving along y) resting on a platform whose height is prescribed as a function
of time with a jump:
- of velocity ("lift"): at rest until 0.2 s, then rising at 1 m/s (the ball struck, restitution
  0, rides along) until 0.5 s, where it stops: the ball flies on at 1 m/s, rises 0.051 m and
  lands back on the platform after 2 v / g, at rest there;
- of position ("drop"): at 0.2 s the platform drops by 0.1 m at once: the ball falls freely from
  where it was and lands on the platform at rest after sqrt(2 h / g);
and, without a jump ("smooth"), rising as A (1 - cos(2 pi t)) with A (2 pi)^2 below g: the ball
rides on it, pressed by m (g + A (2 pi)^2 cos(2 pi t)).
Every row holds the closed form away from the jumps and the landings, no penetration beyond
the contact's tolerance, no normal force pulling, and at rest on the platform its weight."""
import numpy as np

import sweep_models as m
from sweep_axes import variant_cases
from sweep_cases import rows_reach_end, worst_above, worst_difference

G = m.G
JUMP, STOP, SPEED, DEPTH = 0.2, 0.5, 1.0, 0.1
SMOOTH = 0.05
OMEGA = 2 * np.pi


def piecewise(pieces):
    """A function of time by pieces (function, upper limit)."""
    return ("<PiecewiseDefinedFunction><limitedFunctions>"
            + "".join(f"<LimitedFunction><function>{f}</function><limit>{m.num(limit)}</limit></LimitedFunction>"
                      for f, limit in pieces) + "</limitedFunctions></PiecewiseDefinedFunction>")


def platform_height(motion):
    if motion == "smooth":
        return m.sinusoidal(-SMOOTH, 1.0, np.pi / 2, SMOOTH)
    if motion == "lift":
        return piecewise([(m.constant(0.0), JUMP), (m.linear(SPEED, -SPEED * JUMP), STOP),
                          (m.constant(SPEED * (STOP - JUMP)), 1e9)])
    return piecewise([(m.constant(0.0), JUMP), (m.constant(-DEPTH), 1e9)])


def platform(motion):
    height = platform_height(motion)
    return ('<RigidBody name="Platform"><frames>' + m.frame("F", orientation=m.NORMAL_UP) + "</frames>"
            '<contours><Plane name="Top"><frameOfReference ref="../Frame[F]"/></Plane></contours>'
            "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor><timeDependentTranslation>"
            f"<CompositeFunction><innerFunction>{height}</innerFunction><outerFunction><LinearTranslation>"
            "<translationVectors>[0;1;0]</translationVectors></LinearTranslation></outerFunction></CompositeFunction>"
            "</timeDependentTranslation></RigidBody>")


def prescribed_system(motion):
    ball = m.point_body("Ball", [0.0], [0.0])
    contact = m.contact("Rest", "../Object[Platform]/Contour[Top]", "../Object[Ball]/Contour[P]")
    return m.system("Prescribed", objects=platform(motion) + ball, links=contact)


def closed_form(motion, t):
    """The platform's height and the ball's height and speed at t, the times of the jump and the
    landing (where neither holds exactly within a row)."""
    if motion == "smooth":
        base = SMOOTH * (1 - np.cos(OMEGA * t))
        return base, base, SMOOTH * OMEGA * np.sin(OMEGA * t), ()
    if motion == "lift":
        base = np.clip(t - JUMP, 0.0, STOP - JUMP) * SPEED
        flight = np.maximum(t - STOP, 0.0)
        land = STOP + 2 * SPEED / G
        flying = (t > STOP) & (t < land)
        y = np.where(flying, base + SPEED * flight - G / 2 * flight ** 2, base)
        v = np.where(flying, SPEED - G * flight, np.where((t > JUMP) & (t < STOP), SPEED, 0.0))
        return base, y, v, (JUMP, STOP, land)
    land = JUMP + np.sqrt(2 * DEPTH / G)
    base = np.where(t > JUMP, -DEPTH, 0.0)
    fall = np.clip(t - JUMP, 0.0, land - JUMP)
    y = -G / 2 * fall ** 2
    v = np.where((t > JUMP) & (t < land), -G * fall, 0.0)
    return base, y, v, (JUMP, land)


def jump_check(motion, acc, end):
    def check(run):
        b, c = run.series("objects/Ball"), run.series("links/Rest")
        t, y, v, f = b["time"], b["generalized position (0)"], b["generalized velocity (0)"], c["generalized force (0)"]
        base, y_ref, v_ref, instants = closed_form(motion, t)
        away = np.all([np.abs(t - s) > 2e-3 for s in instants] + [t >= 0], axis=0)
        # At rest on the platform (or riding on it), and past the first row, which holds no
        # force of a fixed-step scheme (it plots a step's mean).
        resting = away & (np.abs(y_ref - base) < 1e-12) & (t > 2e-3)
        resting &= (np.abs(v_ref) < 1e-12) | (motion == "smooth")
        load = G + (SMOOTH * OMEGA ** 2 * np.cos(OMEGA * t) if motion == "smooth" else 0.0)
        gtol = m.SETTING_DEFAULTS["gTol"]
        return [rows_reach_end(t, end),
                worst_difference(y[away], y_ref[away], 10 * acc + gtol, "closed form: the ball's height"),
                worst_difference(v[away], v_ref[away], 1e-6 + 1e2 * acc, "closed form: the ball's speed"),
                worst_above((base - y)[away], gtol + acc, "no penetration beyond the contact's tolerance"),
                worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                worst_difference(f[resting], np.broadcast_to(load, t.shape)[resting], 1e-6 + 1e3 * acc,
                                 "a body at rest on the platform carries its load")]
    return check


MOTIONS = ("smooth", "lift", "drop")


def prescribed_cases(scope):
    """Each motion under every code at 1e-8 and the base codes at every tolerance."""
    return variant_cases("prescribed_jump", "jump", MOTIONS, scope, "Prescribed", prescribed_system, jump_check,
                         lambda motion: 1.0, [("objects/Ball", "generalized position (0)")])
