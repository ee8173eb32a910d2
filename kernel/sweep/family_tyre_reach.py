"""A wheel on the shipped Magic Formula 6.2 tyre (rolling_wheel.prop: free radius 0.3 m, rim
0.19 m) carrying a hub of 300 kg, the wheel of 10 kg turning about the hub's axis (world z),
on the plane y = 0 under gravity along -y:
- far above the road (1e10, 1e17 and 1e300 m), spinning at 20 rad/s: the tyre is out of its
  reach and carries nothing, the spin stays as started;
- dropped from 1.2 m at rest: it falls as a free body until the tyre reaches the road
  (0.9 m of fall, 0.428 s), then it lands and carries the load;
- locked (no spin), set down on its static deflection at 10 m/s: it slides to rest in the
  time and over the distance the locked tyre's friction gives, then gives back what its
  carcass holds of the force it slid with and stands; so too a locked wheel of 1e-2 and 1e-3
  of the file's nominal load (below its least load FZMIN, whose forces the file's formulas
  give at FZMIN scaled by the load's share of it);
- rolling at 10 m/s with 0.5 m/s across: the lateral force takes out the lateral velocity.
The tyre's force is plotted: no force but in contact."""
import os

import numpy as np

import sweep_models as m
from sweep_axes import accuracy, agreements, code_axes, integrator
from sweep_cases import Case, Check, rows_reach_end, worst_above, worst_difference

PROPERTY_FILE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "examples",
                                              "models", "rolling_wheel.prop"))
HUB, WHEEL, R0 = 300.0, 10.0, 0.3
# Of the file: the nominal and the least load, the longitudinal slip stiffness per load
# (PKX1) and the carcass's longitudinal stiffness c_x, the vertical stiffness.
FNOMIN, FZMIN, PKX1, CX, CZ = 4000.0, 100.0, 22.0, 4e5, 2e5
# The hub's frame W with the wheel's axis (its y) along the world's z.
AXIS_ALONG_Z = "[1,0,0;0,0,-1;0,1,0]"


def wheel_system(height, speed=0.0, across=0.0, spin=None, locked_mass=HUB + WHEEL):
    """The hub at `height` above the road moving at (speed, 0, across); the wheel turning at
    `spin` about its axis, or locked (None) as one body of `locked_mass`."""
    hub = (f'<RigidBody name="Hub"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
           '<plotFeature value="jv:generalizedVelocity">1</plotFeature>'
           f"<generalizedInitialPosition>{m.vec([0, height, 0])}</generalizedInitialPosition>"
           f"<generalizedInitialVelocity>{m.vec([speed, 0, across])}</generalizedInitialVelocity>"
           f'<frames><FixedRelativeFrame name="W"><relativeOrientation>{AXIS_ALONG_Z}</relativeOrientation>'
           "</FixedRelativeFrame></frames>{contours}"
           f"<mass>{m.num(HUB if spin is not None else locked_mass)}</mass>"
           "<inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor>"
           "<stateDependentTranslation><TranslationAlongAxesXYZ/></stateDependentTranslation></RigidBody>")
    tyre = ('<Tyre name="Tyre"><frameOfReference ref="../Frame[C]"/><radius>0.3</radius><width>0.2</width></Tyre>')
    if spin is None:
        objects = hub.replace("{contours}", f'<contours>{tyre.replace("../Frame[C]", "../Frame[W]")}</contours>')
        tyre_path = "../Object[Hub]/Contour[Tyre]"
    else:
        objects = hub.replace("{contours}", "") + (
            f'<RigidBody name="Wheel"><plotFeature value="jv:generalizedVelocity">1</plotFeature>'
            f"<generalizedInitialVelocity>{m.vec([spin])}</generalizedInitialVelocity>"
            f'<frameOfReference ref="../Object[Hub]/Frame[W]"/><contours>{tyre}</contours>'
            f"<mass>{m.num(WHEEL)}</mass><inertiaTensor>[0.4,0,0;0,0.7,0;0,0,0.4]</inertiaTensor>"
            "<stateDependentRotation><RotationAboutYAxis/></stateDependentRotation></RigidBody>")
        tyre_path = "../Object[Wheel]/Contour[Tyre]"
    contact = ('<TyreContact name="Contact"><plotFeature value="jv:generalizedForce">1</plotFeature>'
               f'<connect ref1="../Contour[Road]" ref2="{tyre_path}"/><tyreModel><MagicFormula62>'
               f'<inputDataFileName>"{PROPERTY_FILE}"</inputDataFileName><tyreSide>"right"</tyreSide>'
               "</MagicFormula62></tyreModel></TyreContact>")
    return m.system("Wheel", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Road", "F"),
                    objects=objects, links=contact)


def mu_locked(fz):
    """The friction of the locked tyre (a slip of -1) by the file's pure longitudinal formula."""
    dfz = (fz - 4000.0) / 4000.0
    dx = (1.1 - 0.1 * dfz) * fz
    b = 22 * fz / (1.6 * dx)
    return dx * np.sin(1.6 * np.arctan(b - 0.2 * (b - np.arctan(b)))) / fz


def series(run):
    hub, contact = run.series("objects/Hub"), run.series("links/Contact")
    return hub["time"], hub, contact["generalized force (Fz)"]


def far_check(height, end):
    def check(run):
        t, hub, fz = series(run)
        spin = run.series("objects/Wheel")["generalized velocity (0)"]
        return [rows_reach_end(t, end),
                worst_above(np.abs(fz), 0, "no tyre force out of its reach of the road"),
                worst_difference(spin, 20.0, 1e-9 * 20, "the spin stays as started")]
    return check


def drop_check(acc, end):
    landing = np.sqrt(2 * (1.2 - R0) / m.G)

    def check(run):
        t, hub, fz = series(run)
        air = t < landing - 1e-3
        y = hub["generalized position (1)"]
        return [rows_reach_end(t, end),
                worst_above(np.abs(fz[air]), 0, "no tyre force in the air"),
                worst_difference(y[air], 1.2 - m.G * t[air] ** 2 / 2, 1e-7 + 10 * acc, "closed form: free fall"),
                Check("lands: the tyre carries more than the weight once on the road",
                      0 if fz[~air].max() > (HUB + WHEEL) * m.G else np.inf, 0)]
    return check


def carcass_give_back(mass):
    """What a locked wheel of `mass` braked to rest gives back: the deflection of its carcass
    under the force it slid with, taken by the formulas at the load they read (Fz, at least
    FZMIN): mu Fz / c_x. Below FZMIN the force is that share of it, on a carcass of that share
    of c_x. Where its low-speed damping (the slip stiffness over the least speed, 1 m/s) holds
    it overdamped (the heavy wheels) it creeps back to rest; on light ones (below FZMIN a damping
    ratio of 0.55) it swings back past its rest by the overshoot of its damping ratio. The bound
    takes 5 % beyond that for the slip the wheel slid with beyond the friction, which goes
    within a thousandth of the deflection's travel."""
    fz = mass * m.G
    read = max(fz, FZMIN)
    share = min(1.0, fz / FZMIN)
    deflection = mu_locked(read) * read / CX
    zeta = share * PKX1 * read / (2 * np.sqrt(share * CX * mass))
    overshoot = np.exp(-np.pi * zeta / np.sqrt(1 - zeta ** 2)) if zeta < 1 else 0.0
    return deflection, 1.05 * (1 + overshoot) * deflection


def locked_check(end, mass=HUB + WHEEL):
    a = mu_locked(max(mass * m.G, FZMIN)) * m.G
    deflection, bound = carcass_give_back(mass)

    def check(run):
        t, hub, fz = series(run)
        x, v = hub["generalized position (0)"], hub["generalized velocity (0)"]
        stopped = int(np.argmax(v <= 0))
        if not (stopped > 0 and v[stopped] <= 0):
            return [rows_reach_end(t, end), Check("comes to rest", np.inf, 0)]
        back = x[stopped] - x[stopped:].min()
        late = t >= t[stopped] + 1
        return [rows_reach_end(t, end),
                worst_difference(t[stopped], 10 / a, 5e-3 * 10 / a, "closed form: the stop time of the sliding"),
                worst_difference(x[stopped], 100 / (2 * a), 1e-2 * 100 / (2 * a), "closed form: the stopping distance"),
                Check("closed form: gives back what its carcass holds of the sliding force", back, bound),
                Check("gives back something at the stop", 0 if back > deflection / 2 else np.inf, 0),
                worst_above(np.abs(v[late]), 1e-3, "stands a second after the stop")]
    return check


def cornering_check(end):
    def check(run):
        t, hub, fz = series(run)
        across = hub["generalized velocity (2)"]
        late = t >= 0.3
        return [rows_reach_end(t, end),
                worst_above(np.abs(across[late]), 0.01, "the lateral velocity taken out within 0.3 s"),
                worst_above(-fz, 0, "no tyre force pulling the wheel onto the road")]
    return check


def tyre_reach_cases(scope):
    cases = []
    # The static deflection under the whole load.
    standing = R0 - (HUB + WHEEL) * m.G / CZ
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=("DOPRI5", "RADAU5", "LSODE"), tolerances=(1e-8,)):
        for height in (1e10, 1e17, 1e300):
            cases.append(Case("tyre_reach", {"start": "far", "height": height, **axes}, "Wheel",
                              m.project(wheel_system(height, spin=20.0), integrator(code, 0, 0.05, plot, tol)), 0.05,
                              far_check(height, 0.05)))
        cases.append(Case("tyre_reach", {"start": "dropped", **axes}, "Wheel",
                          m.project(wheel_system(1.2, spin=0.0), integrator(code, 0, 0.6, plot, tol)), 0.6,
                          drop_check(accuracy(code, tol), 0.6)))
        cases.append(Case("tyre_reach", {"start": "locked", **axes}, "Wheel",
                          m.project(wheel_system(standing, speed=10.0), integrator(code, 0, 2.0, plot, tol)), 2.0,
                          locked_check(2.0)))
        for share in (1e-2, 1e-3):
            light = share * FNOMIN / m.G
            cases.append(Case("tyre_reach", {"start": "locked", "load": f"FNOMIN*{share:g}", **axes}, "Wheel",
                              m.project(wheel_system(R0 - share * FNOMIN / CZ, speed=10.0, locked_mass=light),
                                        integrator(code, 0, 2.5, plot, tol)), 2.5,
                              locked_check(2.5, light)))
        cases.append(Case("tyre_reach", {"start": "cornering", **axes}, "Wheel",
                          m.project(wheel_system(standing, speed=10.0, across=0.5, spin=-10.0 / R0),
                                    integrator(code, 0, 0.5, plot, tol)), 0.5,
                          cornering_check(0.5)))
    return cases, agreements("tyre_reach", cases, [("objects/Hub", "generalized position (1)")])
