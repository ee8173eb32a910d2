"""A heavy body held at its centre by a joint to the world (x, y), a light part welded on it 5 cm
off the centre (x, y and the angle about z); gravity -y. The assembly swings about the held
point, which stays where it is, and the weld stays closed, whatever the spread of masses and
inertias: the body of 1, 100 and 1e4 kg, the part of 1e-2 ... 1e-6 of its mass and inertia, a
part whose inertia is 1e-12 of the body's, and parts of 1e-9 and 1e-12 of both. Under the base
codes at 1e-8, DASPK in its own form and RADAU5 in its index-2 form, 1 s each."""
import numpy as np

import sweep_models as m
from sweep_axes import accuracy, integrator
from sweep_cases import Case, rows_reach_end, worst_above

MASSES = (1.0, 100.0, 1e4)
# (the part's mass, its inertia) over the body's.
SPREADS = ((1e-2, 1e-2), (1e-4, 1e-4), (1e-4, 1e-6), (1e-6, 1e-6), (1e-6, 1e-12), (1e-9, 1e-9), (1e-12, 1e-12))
SEAT = 0.05


def planar_body(name, mass, inertia, x0, frames=""):
    return m.point_body(name, (x0, 0, 0), (0, 0, 0), translation="TranslationAlongAxesXY", mass=mass, contours="",
                        frames=frames, inertia=m.mat([[inertia if i == j else 0 for j in range(3)] for i in range(3)]),
                        rotation="<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation>")


def joint(name, ref1, ref2, moment=False):
    moments = ("<momentDirection>[0;0;1]</momentDirection><momentLaw><BilateralConstraint/></momentLaw>"
               "<disableAngleWarning>1</disableAngleWarning>") if moment else ""
    return (f'<Joint name="{name}"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
            f'<connect ref1="{ref1}" ref2="{ref2}"/><forceDirection>[1,0;0,1;0,0]</forceDirection>'
            f"<forceLaw><BilateralConstraint/></forceLaw>{moments}</Joint>")


def welded_system(mass, mass_ratio, inertia_ratio):
    inertia = mass / 600  # a 0.1 m square plate
    objects = planar_body("Body", mass, inertia, 0.0, m.frame("Seat", (SEAT, 0, 0)))
    objects += planar_body("Part", mass * mass_ratio, inertia * inertia_ratio, SEAT)
    links = joint("Hold", "../Frame[I]", "../Object[Body]/Frame[C]")
    links += joint("Weld", "../Object[Body]/Frame[Seat]", "../Object[Part]/Frame[C]", moment=True)
    return m.system("Welded", objects=objects, links=links)


def welded_check(acc, end):
    def check(run):
        body = run.series("objects/Body")
        t = body["time"]
        held = np.hypot(body["generalized position (0)"], body["generalized position (1)"])
        weld = run.series("links/Weld")
        gap = np.hypot(weld["generalized relative position (0)"], weld["generalized relative position (1)"])
        return [rows_reach_end(t, end),
                worst_above(held, 1e-8 + acc, "the held body stays held"),
                worst_above(gap, 1e-8 + acc, "the weld stays closed")]
    return check


def welded_cases(scope):
    codes = [(name, m.CODES[name]) for name in ("DOPRI5", "RADAU5", "LSODE", "TimeStepping", "DASPK")]
    codes.append(("RADAU5", m.in_form(m.CODES["RADAU5"], "DAE2")))
    cases, tol, end = [], 1e-8, 1.0
    for mass in MASSES:
        for mass_ratio, inertia_ratio in SPREADS:
            for name, code in codes:
                axes = {"mass": mass, "part": mass_ratio, "inertia": inertia_ratio, "code": name}
                if code.extra:
                    axes["form"] = "DAE2"
                axes["tol"] = tol
                cases.append(Case("welded", axes, "Welded",
                                  m.project(welded_system(mass, mass_ratio, inertia_ratio),
                                            integrator(code, 0, end, 1e-2, tol)),
                                  end, welded_check(accuracy(code, tol), end)))
    return cases, []
