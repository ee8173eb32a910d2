"""A wheel on a tyre of Sharp's Magic Formula (its coefficients in the model; vertical stiffness
1.3e5 N/m, no aligning moment) under a hub of 100 kg moving in x, y and z, the wheel (10 kg)
turning about the hub's y axis, on the road z = 0:
- dropped from 10 m, far above the road: the free fall, no tyre force, the spin kept;
- at rest at its static deflection: it stays, the tyre carrying the weight;
- rolling at 10 m/s at the spin of its loaded radius (no slip): it rolls on at 10 m/s;
- locked (no spin) sliding from 10 m/s: the longitudinal slip is -1, so the braking force is
  the Magic Formula's D sin(C atan(-B)) of the weight, and the hub slows at that force / mass;
- cornering, rolling at 10 m/s with a lateral velocity of 0.5 m/s: the relaxed slip angle
  follows a' = (atan(vy / vx) - a) vx / sigma and the lateral force -D sin(C atan(B a)) takes
  the lateral velocity out: the rows hold a fine quadrature of these two equations."""
import numpy as np

import sweep_models as m
from sweep_axes import variant_cases
from sweep_cases import rows_reach_end, worst_above, worst_difference

G = m.G
HUB, WHEEL = 100.0, 10.0
MASS = HUB + WHEEL
RADIUS, SECTION = 0.3, 0.1
# The tyre: cz, dz, Fz0, R0, then the coefficients in their order; only the longitudinal and
# lateral slip forces and the relaxation length are not zero.
SHARP = {"cz": 1.3e5, "dz": 500.0, "Fz0": 1000.0, "R0": 0.3, "pKy1": 15.0, "pKy2": 1.5, "pKy3": 1.0, "pKy4": 0.0,
         "pKy5": 0.0, "pKy6": 1.0, "pKy7": 0.0, "pDx1": 1.0, "pDx2": 0.0, "pEx1": 0.0, "pEx2": 0.0, "pEx3": 0.0,
         "pEx4": 0.0, "pKx1": 20.0, "pKx2": 0.0, "pKx3": 0.0, "Cx": 1.6, "Cy": 1.3, "rBx1": 0.0, "rBx2": 0.0,
         "Cxal": 1.0, "pDy1": 1.0, "pDy2": 0.0, "pDy3": 0.0, "pEy1": 0.0, "pEy2": 0.0, "pEy4": 0.0, "Cga": 1.0,
         "Ega": 0.0, "rBy1": 0.0, "rBy2": 0.0, "rBy3": 0.0, "Cyka": 1.0, "qHz3": 0.0, "qHz4": 0.0, "qBz1": 0.0,
         "qBz2": 0.0, "qBz5": 0.0, "qBz6": 0.0, "qBz9": 0.0, "qBz10": 0.0, "qDz1": 0.0, "qDz2": 0.0, "qDz3": 0.0,
         "qDz4": 0.0, "qDz8": 0.0, "qDz9": 0.0, "qDz10": 0.0, "qDz11": 0.0, "qEz1": 0.0, "qEz2": 0.0, "qEz5": 0.0,
         "Ct": 1.0, "c1Rel": 1.44e-5, "c2Rel": 0.0, "c3Rel": 0.0}
WEIGHT = MASS * G
DEFLECTION = WEIGHT / SHARP["cz"]
SPEED, LATERAL, HEIGHT = 10.0, 0.5, 10.0
# The Magic Formula at the weight: slip stiffnesses, peak and shape factors.
KX = WEIGHT * SHARP["pKx1"]
BX = KX / (SHARP["Cx"] * WEIGHT)
KY = SHARP["pKy1"] * SHARP["Fz0"] * np.sin(SHARP["pKy2"] * np.arctan(WEIGHT / (SHARP["pKy3"] * SHARP["Fz0"])))
BY = KY / (SHARP["Cy"] * WEIGHT)
SIGMA = KY * SHARP["c1Rel"]
LOCKED_FORCE = WEIGHT * np.sin(SHARP["Cx"] * np.arctan(-BX))


def lateral_force(alpha):
    return -WEIGHT * np.sin(SHARP["Cy"] * np.arctan(BY * alpha))


def tyre_model():
    return "<MagicFormulaSharp>" + "".join(f"<{k}>{m.num(v)}</{k}>" for k, v in SHARP.items()) + "</MagicFormulaSharp>"


STARTS = {  # hub height, velocity (x, y), spin
    "dropped": (HEIGHT, (0.0, 0.0), 5.0),
    "at_rest": (RADIUS - DEFLECTION, (0.0, 0.0), 0.0),
    "rolling": (RADIUS - DEFLECTION, (SPEED, 0.0), SPEED / (RADIUS - DEFLECTION)),
    "locked": (RADIUS - DEFLECTION, (SPEED, 0.0), None),
    "cornering": (RADIUS - DEFLECTION, (SPEED, LATERAL), SPEED / (RADIUS - DEFLECTION)),
}


def wheel_system(start):
    z0, (vx, vy), spin = STARTS[start]
    hub = ('<RigidBody name="Hub"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
           '<plotFeature value="jv:generalizedVelocity">1</plotFeature>'
           f"<generalizedInitialPosition>{m.vec([0, 0, z0])}</generalizedInitialPosition>"
           f"<generalizedInitialVelocity>{m.vec([vx, vy, 0])}</generalizedInitialVelocity>"
           f"<mass>{m.num(HUB)}</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor>"
           "<stateDependentTranslation><TranslationAlongAxesXYZ/></stateDependentTranslation></RigidBody>")
    tyre = (f'<Tyre name="Tyre"><frameOfReference ref="../Frame[C]"/><radius>{m.num(RADIUS)}</radius>'
            '<width>0.2</width><shapeOfCrossSectionContour>"circular"</shapeOfCrossSectionContour>'
            f"<contourParameters>{m.vec([SECTION])}</contourParameters></Tyre>")
    # The locked wheel has no spin of its own: it moves with the hub.
    turning = spin is not None
    wheel = ('<RigidBody name="Wheel"><plotFeature value="jv:generalizedVelocity">1</plotFeature>'
             + (f"<generalizedInitialVelocity>{m.vec([spin])}</generalizedInitialVelocity>" if turning else "")
             + f'<frameOfReference ref="../Object[Hub]/Frame[C]"/><contours>{tyre}</contours><mass>{m.num(WHEEL)}</mass>'
             "<inertiaTensor>[0.4,0,0;0,0.7,0;0,0,0.4]</inertiaTensor>"
             + ("<stateDependentRotation><RotationAboutYAxis/></stateDependentRotation>" if turning else "")
             + "</RigidBody>")
    contact = ('<TyreContact name="Contact"><plotFeature value="jv:generalizedForce">1</plotFeature>'
               '<plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
               f'<connect ref1="../Contour[Road]" ref2="../Object[Wheel]/Contour[Tyre]"/><tyreModel>{tyre_model()}'
               "</tyreModel></TyreContact>")
    # The road's normal (its frame's x axis) up along z, gravity -z.
    system = m.system("Wheel", frames=m.frame("Road", orientation="[0,0,-1;0,1,0;1,0,0]"),
                      contours=m.plane("Road", "Road"), objects=hub + wheel, links=contact)
    return system.replace(f"<accelerationOfGravity>[0;{m.num(-G)};0]", f"<accelerationOfGravity>[0;0;{m.num(-G)}]")


_cornering = {}


def cornering_reference(t):
    """The lateral velocity of the cornering wheel at t: its slip angle's relaxation and the
    lateral force on the whole mass, by the classical Runge-Kutta scheme at 1e-5 s."""
    if "rows" not in _cornering:
        h, steps = 1e-5, 200000

        def rate(state):
            alpha, vy = state
            return np.array([(np.arctan(vy / SPEED) - alpha) * SPEED / SIGMA, lateral_force(alpha) / MASS])
        state, rows = np.array([0.0, LATERAL]), [LATERAL]
        for _ in range(steps):
            k1 = rate(state)
            k2 = rate(state + h / 2 * k1)
            k3 = rate(state + h / 2 * k2)
            k4 = rate(state + h * k3)
            state = state + h / 6 * (k1 + 2 * k2 + 2 * k3 + k4)
            rows.append(state[1])
        _cornering["time"], _cornering["rows"] = np.arange(steps + 1) * h, np.array(rows)
    return np.interp(t, _cornering["time"], _cornering["rows"])


def tyre_check(start, acc, end):
    def check(run):
        b, c = run.series("objects/Hub"), run.series("links/Contact")
        t, z = b["time"], b["generalized position (2)"]
        vx, vy, vz = b["generalized velocity (0)"], b["generalized velocity (1)"], b["generalized velocity (2)"]
        fx, fy, fz = c["generalized force (Fx)"], c["generalized force (Fy)"], c["generalized force (Fz)"]
        z0, (vx0, vy0), spin = STARTS[start]
        force_bound = 1e-6 * WEIGHT + 1e3 * acc * WEIGHT
        speed_bound = 1e-6 * SPEED + 1e2 * acc
        checks = [rows_reach_end(t, end)]
        if start == "dropped":
            checks += [worst_difference(z, z0 - G / 2 * t ** 2, 10 * acc, "closed form: the free fall"),
                       worst_above(np.abs(np.concatenate([fx, fy, fz])), 0.0, "no tyre force off the road"),
                       worst_difference(run.series("objects/Wheel")["generalized velocity (0)"], spin, speed_bound,
                                        "the spin kept in the air")]
            return checks
        checks += [worst_difference(z, z0, 10 * acc, "the hub stays at the tyre's static deflection"),
                   worst_difference(fz, WEIGHT, force_bound, "the tyre carries the weight")]
        if start == "locked":
            checks += [worst_difference(fx, LOCKED_FORCE, force_bound, "the locked tyre's force of slip -1 at the weight"),
                       worst_difference(vx, vx0 + LOCKED_FORCE / MASS * t, speed_bound,
                                        "closed form: the hub slows at the locked tyre's force")]
        elif start == "cornering":
            checks += [worst_difference(vx, vx0, speed_bound, "rolls on at its speed: no slip, no longitudinal force"),
                       worst_difference(vy, cornering_reference(t), speed_bound,
                                        "the lateral velocity taken out by the relaxed slip's lateral force")]
        else:
            checks += [worst_difference(vx, vx0, speed_bound, "rolls on at its speed: no slip, no longitudinal force"),
                       worst_above(np.abs(np.concatenate([fx, fy])), force_bound, "no slip force without slip")]
        checks.append(worst_above(np.abs(vz), speed_bound, "no vertical motion"))
        return checks
    return check


def tyre_cases(scope):
    """Each start under every code at 1e-8 and the base codes at every tolerance."""
    return variant_cases("tyres", "start", list(STARTS), scope, "Wheel", wheel_system, tyre_check, lambda start: 1.0,
                         [("objects/Hub", "generalized velocity (0)"), ("objects/Hub", "generalized velocity (1)")])
