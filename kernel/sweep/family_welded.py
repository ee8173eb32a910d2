"""A heavy body held at its centre by a joint to the world (x, y), a light part welded on it 5 cm
off the centre (x, y and the angle about z); gravity -y. The assembly swings about the held
point, which stays where it is, and the weld stays closed, whatever the spread of masses and
inertias: the body of 1, 100 and 1e4 kg, the part of 1e-2 ... 1e-6 of its mass and inertia, a
part whose inertia is 1e-12 of the body's, and parts of 1e-9 and 1e-12 of both. Under the base
codes at 1e-8, DASPK in its own form, RADAU5 in its index-2 form and the implicit Euler scheme in
its full and reduced forms, 1 s each; the implicit Euler scheme's swing (its state's entries as
far apart as the part's share: the swing of a part of 1e-12 is some 1e-10 rad) ends where
DOPRI5's does within the scheme's first-order error, and none of its steps stops unconverged.

A part welded on the centre of a loop's link, the parallelogram's coupler: its rows share the
loop's block of G, their diagonal the part's 1/m beside the rods'. As heavy as the coupler, the
part's diagonal stands within ConstraintRank's apart ratio (10) of the loop's, and the loop's
rows read against it; a tenth of it stands about at that ratio; a part of 1e-2, 1e-4, 1e-6 of
its mass and inertia, and one beyond, 1e-8, stands apart. Under the time-stepping schemes at
0.1 ms for 2 s, swinging from hanging at 3.05 rad/s (to -37°, the loop's smallest pivot 0.3 all
along, above the bound where impulses are taken over the rank) and falling from upright through
the flat position, at the scale axis's masses: the loop's invariants hold, its weld stays closed
and the energy of rods and part is kept."""
import numpy as np

import sweep_models as m
from sweep_axes import accuracy, integrator, stepping_step
from sweep_cases import Case, Check, Comparison, rows_reach_end, worst_above
from sweep_scale import at_scales

MASSES = (1.0, 100.0, 1e4)
# (the part's mass, its inertia) over the body's.
SPREADS = ((1e-2, 1e-2), (1e-4, 1e-4), (1e-4, 1e-6), (1e-6, 1e-6), (1e-6, 1e-12), (1e-9, 1e-9), (1e-12, 1e-12))
SEAT = 0.05
# The part on the loop's coupler (1 kg, 1/12 kg m² about z), as a share of both.
LOOP_PART_RATIOS = (1.0, 1e-1, 1e-2, 1e-4, 1e-6, 1e-8)
COUPLER_INERTIA = 1 / 12
# (start, speed factor) of the parallelogram.
LOOP_STARTS = {"swinging": ("hanging", 3.05), "through_flat": ("upright", 1.0)}
LOOP_CODES = ("TimeStepping", "TimeSteppingSSC", "ThetaTimeStepping")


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


def first_angular_acceleration(mass, mass_ratio, inertia_ratio):
    """The assembly's angular acceleration at its start, the part's weight about the held point."""
    inertia = mass / 600
    part = mass * mass_ratio
    return part * m.G * SEAT / (inertia * (1 + inertia_ratio) + part * SEAT ** 2)


def compare_swing(mass, mass_ratio, inertia_ratio, h, end):
    """The implicit Euler scheme's end angle against DOPRI5's: within twice the first-order error
    of a swing at its first acceleration over the run, h T alpha."""
    bound = 2 * h * end * first_angular_acceleration(mass, mass_ratio, inertia_ratio)

    def check(reference, euler):
        a, b = reference.series("objects/Body"), euler.series("objects/Body")
        return [Check("the swing ends where DOPRI5's does within the scheme's error",
                      abs(b["generalized position (2)"][-1] - a["generalized position (2)"][-1]), bound)]
    return check


def welded_cases(scope):
    codes = [(name, m.CODES[name]) for name in ("DOPRI5", "RADAU5", "LSODE", "TimeStepping", "DASPK")]
    codes.append(("RADAU5", m.in_form(m.CODES["RADAU5"], "DAE2")))
    euler = m.CODES["ImplicitEuler"]
    codes.append(("ImplicitEuler", euler))
    codes.append(("ImplicitEuler", m.Code(euler.element, False, "<reducedForm>1</reducedForm>")))
    cases, comparisons, tol, end = [], [], 1e-8, 1.0
    for mass in MASSES:
        for mass_ratio, inertia_ratio in SPREADS:
            runs = {}
            for name, code in codes:
                axes = {"mass": mass, "part": mass_ratio, "inertia": inertia_ratio, "code": name}
                if code.extra:
                    axes["form"] = "reduced" if "reducedForm" in code.extra else "DAE2"
                axes["tol"] = tol
                case = Case("welded", axes, "Welded",
                            m.project(welded_system(mass, mass_ratio, inertia_ratio), integrator(code, 0, end, 1e-2, tol)),
                            end, welded_check(accuracy(code, tol), end))
                cases.append(case)
                runs[(name, axes.get("form"))] = case
            for form in (None, "reduced"):
                axes = {"mass": mass, "part": mass_ratio, "inertia": inertia_ratio,
                        "code": "ImplicitEuler" + (" reduced" if form else "") + " against DOPRI5", "tol": tol}
                comparisons.append(Comparison("welded", axes, [runs[("DOPRI5", None)], runs[("ImplicitEuler", form)]],
                                              compare_swing(mass, mass_ratio, inertia_ratio, stepping_step(tol), end)))
    return cases + welded_loop_cases(scope), comparisons


def welded_loop_cases(scope):
    import family_stepping_thresholds as thresholds
    cases, tol, end = [], 1e-8, 2.0
    for approach, (start, speed) in LOOP_STARTS.items():
        for ratio in LOOP_PART_RATIOS:
            part_mass, part_inertia = ratio, ratio * COUPLER_INERTIA
            for name in LOOP_CODES:
                code = m.CODES[name]
                axes = {"loop": "parallelogram", "start": approach, "part": ratio, "code": name, "tol": tol}
                system = thresholds.tagged_loop(start, speed, part_mass, part_inertia)
                cases.append(Case("welded", axes, "Loop", m.project(system, integrator(code, 0, end, 1e-3, tol)), end,
                                  thresholds.parallelogram_check(accuracy(code, tol), end, 0.0, True, part_mass,
                                                                 part_inertia)))
    return cases if scope == "reduced" else cases + at_scales(cases)
