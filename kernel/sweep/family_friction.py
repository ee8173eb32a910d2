"""The friction laws besides Coulomb's: a block of 1 kg (a point moving in x and y) sliding on
the plane y = 0 from 2 m/s along x under
- the set-valued Stribeck law, mu(v) = 0.3 - 0.05 v, spatial (two friction directions) and
  planar (one): v' = -g mu(v) while it slides, so v(t) = (v0 + c/k) e^(-k t) - c/k with
  c = 0.3 g, k = -0.05 g; it sticks at 0.8267 s and stays;
- the regularized Coulomb law (mu 0.2, marginal velocity 0.1 m/s): v' = -mu g down to the
  marginal velocity, then the linear ramp, v' = -mu g v / vm, an exponential of time constant
  vm / (mu g);
- the regularized Stribeck law (mu(s) = 0.3 - 0.05 s of the speed s beyond vm = 0.1 m/s): the
  linear law of the Stribeck case above vm, the ramp of mu(0) below;
and a ball dropped from 0.1 m onto the regularized unilateral law (stiffness 1e5 N/m, damping
600 N s/m, near critical): the free fall until it meets the plane, no energy gained counting the
spring's, at rest at the static deflection m g / c carrying its weight; and the same ball let go
touching the plane, which settles there too, under every code and the quasi-static scheme (whose
every step is that balance)."""
import numpy as np

import sweep_models as m
from sweep_axes import variant_cases
from sweep_cases import Check, energy_gain, rows_reach_end, worst_above, worst_difference

G = m.G
V0 = 2.0
STRIBECK = (0.3, -0.05)  # mu(v) = a0 + a1 v
REGULARIZED_MU, MARGINAL = 0.2, 0.1
STIFFNESS, DAMPING, DROP = 1e5, 600.0, 0.1


def stribeck_function():
    return m.linear(STRIBECK[1], STRIBECK[0])


STRIBECK_FORMS = {"stribeck": "Spatial", "planar_stribeck": "Planar"}


def tangential_law(law):
    if law in STRIBECK_FORMS:
        function = f"<frictionFunction>{stribeck_function()}</frictionFunction>"
        kind = STRIBECK_FORMS[law]
        return (f"<tangentialForceLaw><{kind}StribeckFriction>{function}</{kind}StribeckFriction></tangentialForceLaw>"
                f"<tangentialImpactLaw><{kind}StribeckImpact>{function}</{kind}StribeckImpact></tangentialImpactLaw>")
    if law == "regularized_coulomb":
        function = (f"<LinearRegularizedCoulombFriction><marginalVelocity>{m.num(MARGINAL)}</marginalVelocity>"
                    f"<frictionCoefficient>{m.num(REGULARIZED_MU)}</frictionCoefficient></LinearRegularizedCoulombFriction>")
    else:
        function = (f"<LinearRegularizedStribeckFriction><marginalVelocity>{m.num(MARGINAL)}</marginalVelocity>"
                    f"<frictionFunction>{stribeck_function()}</frictionFunction></LinearRegularizedStribeckFriction>")
    return (f"<tangentialForceLaw><RegularizedSpatialFriction><frictionForceFunction>{function}"
            "</frictionForceFunction></RegularizedSpatialFriction></tangentialForceLaw>")


def friction_system(law):
    """The block on the plane, its contact "Ground" under the law named."""
    ground = m.frame("F", orientation=m.NORMAL_UP)
    body = m.point_body("Block", [0.0, 0.0], [V0, 0.0], translation="TranslationAlongAxesXY")
    if law in ("regularized_normal", "regularized_rest"):
        body = m.point_body("Block", [DROP if law == "regularized_normal" else 0.0], [0.0])
        normal = ("<normalForceLaw><RegularizedUnilateralConstraint><forceFunction><LinearRegularizedUnilateralConstraint>"
                  f"<stiffnessCoefficient>{m.num(STIFFNESS)}</stiffnessCoefficient><dampingCoefficient>{m.num(DAMPING)}"
                  "</dampingCoefficient></LinearRegularizedUnilateralConstraint></forceFunction>"
                  "</RegularizedUnilateralConstraint></normalForceLaw>")
        tangential = ""
    else:
        normal = ("<normalForceLaw><UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact>"
                  "<restitutionCoefficient>0.0</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw>")
        tangential = tangential_law(law)
    contact = ('<Contact name="Ground"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
               '<plotFeature value="jv:generalizedForce">1</plotFeature>'
               f'<connect ref1="../Contour[Plane]" ref2="../Object[Block]/Contour[P]"/>{normal}{tangential}</Contact>')
    return m.system("Friction", frames=ground, contours=m.plane("Plane", "F"), objects=body, links=contact)


def linear_law_speed(t, v0, c, k):
    """v' = -c - k v from v0: the speed and the distance at t (k may be of either sign)."""
    if k == 0:
        return v0 - c * t, v0 * t - c * t * t / 2
    e = np.exp(-k * t)
    return (v0 + c / k) * e - c / k, (v0 + c / k) * (1 - e) / k - c / k * t


def closed_form(law, t):
    """The block's speed and distance along x, its friction coefficient while it slides."""
    if law in STRIBECK_FORMS:
        c, k = G * STRIBECK[0], G * STRIBECK[1]
        stop = np.log((c / k) / (V0 + c / k)) / -k
        ts = np.minimum(t, stop)
        v, x = linear_law_speed(ts, V0, c, k)
        return np.where(t < stop, v, 0.0), x, STRIBECK[0] + STRIBECK[1] * v, stop
    if law == "regularized_coulomb":
        c, k_ramp = G * REGULARIZED_MU, G * REGULARIZED_MU / MARGINAL
    else:  # beyond vm the Stribeck line of the excess speed, below it the ramp of mu(0)
        c, k_ramp = G * (STRIBECK[0] - STRIBECK[1] * MARGINAL), G * STRIBECK[0] / MARGINAL
    k = 0.0 if law == "regularized_coulomb" else G * STRIBECK[1]
    # The time the speed falls to the marginal velocity on the sliding branch.
    reach = (MARGINAL - V0) / -c if k == 0 else np.log((MARGINAL + c / k) / (V0 + c / k)) / -k
    v1, x1 = linear_law_speed(np.minimum(t, reach), V0, c, k)
    after = np.maximum(t - reach, 0.0)
    v2 = MARGINAL * np.exp(-k_ramp * after)
    x2 = MARGINAL / k_ramp * (1 - np.exp(-k_ramp * after))
    mu = REGULARIZED_MU if law == "regularized_coulomb" else STRIBECK[0] + STRIBECK[1] * (v1 - MARGINAL)
    return np.where(t < reach, v1, v2), x1 + x2, mu, reach


def slide_check(law, acc, end):
    def check(run):
        b, c = run.series("objects/Block"), run.series("links/Ground")
        t, x, v = b["time"], b["generalized position (0)"], b["generalized velocity (0)"]
        # The planar law has one friction direction, the spatial and regularized laws two.
        second = c["generalized force (2)"] if "generalized force (2)" in c else 0.0
        normal, friction = c["generalized force (0)"], np.hypot(c["generalized force (1)"], second)
        v_ref, x_ref, mu, change = closed_form(law, t)
        away = np.abs(t - change) > 2e-3
        # The first row holds no force of a fixed-step scheme, which plots a step's mean.
        stepped = t > 2e-3
        checks = [rows_reach_end(t, end),
                  worst_difference(x[away], x_ref[away], 10 * acc, "closed form: the distance slid"),
                  worst_difference(v[away], v_ref[away], 1e-6 + 1e2 * acc, "closed form: the speed"),
                  worst_difference(normal[stepped], G, 1e-6 + 1e3 * acc, "the normal force carries the weight")]
        sliding = away & (t < change) & (v_ref > 1e-2) & stepped
        checks.append(worst_difference(friction[sliding], (mu * G)[sliding] if np.ndim(mu) else mu * G,
                                       1e-6 + 1e3 * acc, "the friction force of the law at the sliding speed"))
        if law in STRIBECK_FORMS:
            stuck = t > change + 2e-3
            checks.append(worst_above(np.abs(v[stuck]), 1e-6 + 1e2 * acc, "stuck after it stops: at rest"))
        return checks
    return check


def drop_check(acc, end, drop):
    rest = -G / STIFFNESS

    def check(run):
        b, c = run.series("objects/Block"), run.series("links/Ground")
        t, y, v, f = b["time"], b["generalized position (0)"], b["generalized velocity (0)"], c["generalized force (0)"]
        meet = np.sqrt(2 * drop / G)
        fall = t < meet - 1e-3
        energy = G * y + v ** 2 / 2 + STIFFNESS / 2 * np.minimum(y, 0.0) ** 2
        settled = t > end - 0.1
        return [rows_reach_end(t, end),
                worst_difference(y[fall], drop - G / 2 * t[fall] ** 2, 10 * acc, "closed form: the free fall"),
                Check("no energy gained where the law dissipates", energy_gain(energy), 1e-9 + 10 * acc * G),
                worst_difference(y[settled], rest, 1e-3 * abs(rest) + 10 * acc, "at rest at the static deflection"),
                worst_difference(f[settled], G, 1e-3 * G + 1e3 * acc, "a body at rest carries its load")]
    return check


LAWS = ("stribeck", "planar_stribeck", "regularized_coulomb", "regularized_stribeck", "regularized_normal",
        "regularized_rest")
DROPS = {"regularized_normal": DROP, "regularized_rest": 0.0}


def law_check(law, acc, end):
    return drop_check(acc, end, DROPS[law]) if law in DROPS else slide_check(law, acc, end)


def friction_cases(scope):
    """Every law under every code at 1e-8 and the base codes at every tolerance."""
    return variant_cases("friction_laws", "law", LAWS, scope, "Friction", friction_system, law_check,
                         lambda law: 1.0 if law in DROPS else 1.5, [("objects/Block", "generalized position (0)")],
                         codes=lambda law: [n for n in m.CODES if n not in m.ON_REQUEST or law == "regularized_rest"])
