"""Time stepping's two rules for closed loops of joints, each on both sides of its threshold and
one case beyond, in the units of the scale axis, started late, and (the pivot's) with a light
part welded to the loop.

pivot_approaches: a block of joints of full rank whose smallest pivot (G in its rows' own
scale) falls below ConstraintRank's swept bound (0.1) takes its impulses from its solve over its
rank. The parallelogram of the loops family (one joint), started hanging, swings to where its
speed takes it: at 3.05 rad/s to -37°, its smallest pivot at about 0.3 all along; at 4.34 rad/s
to -11.6°, passing down to about 0.03; at 4.9 rad/s past the flat position, where it loses rank,
slowly (0.7 rad/s there); started upright, fast (4.95 rad/s there). The pivot of its joint's
two rows at crank angle θ is about 0.8 hanging, 0.44 at -45°, 0.09 at -20° and 0.0056 at -5°;
the runs' smallest are 0.2996, 0.0295, 2.5e-11 and 1.2e-8, at every scale. With the light part
welded on, the same: the part's rows, alone on a body of their own and their diagonal far above
the loop's, stay out of the block's scale of forces (read against it, the loop swinging to -37°
read 1.5e-3, below the bound, and took the solve over its rank).

drift_projection: a step whose closed joints drifted by more than a hundred times their own
gap tolerance is projected onto them. Time stepping moves the positions along the tangent of the
step's start, off a loop that does not turn linearly in its joint angles by the square of each
step's turn: the isosceles slider crank and the orthogonal Bricard linkage (the parallelogram
turns linearly and does not drift). Their gap tolerance and step size put the drift of a step
below that bound, above it, far beyond it and beyond the rounding of the loop's positions
(DRIFT_SIDES)."""
import numpy as np

import family_isosceles as iso
import family_loops as loops
import sweep_models as m
from sweep_axes import EnergyErrors, accuracy, column_per_joule, integrator
from sweep_cases import Case, Check, Comparison, energy_gain, worst_above, worst_difference
from sweep_scale import SCALES, NotScalable, Scaled

# The scale axis, and a thousand times more and less mass and length.
THRESHOLD_SCALES = SCALES + (("mass*1e3", 1e3, 1.0), ("length*1e3", 1.0, 1e3))
LATE_START = 1e6
STEPPING = "TimeStepping"
REFERENCE = ("DOPRI5", 1e-10)

# The parallelogram's starts: (start, speed factor) by the nearness of its run to the rank loss.
APPROACHES = {"pivot_0.3": ("hanging", 3.05), "pivot_0.03": ("hanging", 4.34),
              "rank_loss_slow": ("hanging", 4.9), "rank_loss_fast": ("upright", 1.0)}
# A part of a thousandth of the coupler's mass welded on its centre: its rows, in one block
# with the loop joint's, have a diagonal of G about a thousand times the joint's.
TAG_MASS, TAG_INERTIA = 1e-3, 1e-7


def tagged_loop(start, speed, tag_mass=TAG_MASS, tag_inertia=TAG_INERTIA):
    """The parallelogram with a light part welded (two forces and a moment) on its coupler's centre."""
    theta = np.pi / 2 if start == "upright" else -np.pi / 2
    omega = (-1.0 if start == "upright" else 1.0) * speed
    xml = loops.loop_system(1, start, speed)
    centre = (np.cos(theta) + 0.5, np.sin(theta), 0.0)
    velocity = (-omega * np.sin(theta), omega * np.cos(theta), 0.0)
    tag = m.point_body("Tag", centre, velocity, translation="TranslationAlongAxesXY", mass=tag_mass, contours="",
                       inertia=m.mat([[tag_inertia, 0, 0], [0, tag_inertia, 0], [0, 0, tag_inertia]]),
                       rotation="<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation>")
    weld = ('<Joint name="Weld"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
            '<connect ref1="../Object[Coupler]/Frame[C]" ref2="../Object[Tag]/Frame[C]"/>'
            "<forceDirection>[1,0;0,1;0,0]</forceDirection><forceLaw><BilateralConstraint/></forceLaw>"
            "<momentDirection>[0;0;1]</momentDirection><momentLaw><BilateralConstraint/></momentLaw></Joint>")
    return xml.replace("</objects>", tag + "</objects>", 1).replace("</links>", weld + "</links>", 1)


def tag_energy(run, tag_mass=TAG_MASS, tag_inertia=TAG_INERTIA):
    s = run.series("objects/Tag")
    vx, vy, w = (s[f"generalized velocity ({i})"] for i in range(3))
    return tag_mass * ((vx ** 2 + vy ** 2) / 2 + m.G * s["generalized position (1)"]) + tag_inertia * w ** 2 / 2


def parallelogram_check(acc, end, t0, tagged, tag_mass=TAG_MASS, tag_inertia=TAG_INERTIA):
    """The loops family's invariants of the parallelogram; with the tag its energy counts with
    the rods' and its weld stays closed as the loop does."""
    base = loops.loop_check(1, acc, t0 + end)

    def check(run):
        checks = base(run)
        if not tagged:
            return checks
        rows, t, gaps = loops.loop_rows(run, loops.loop_bodies(1), 1)
        e = loops.loop_energy(1, rows) + tag_energy(run, tag_mass, tag_inertia)
        weld = run.series("links/Weld")
        closure = np.max(np.abs([weld[f"generalized relative position ({i})"] for i in range(3)]), axis=0)
        kept = [c for c in checks if not c.invariant.startswith("no energy")]
        return kept + [worst_above(closure, 1e-8 + acc, "the weld stays closed"),
                       Check("no energy gained where no work is done", energy_gain(e), loops.energy_bound(acc)),
                       Check("no energy lost where nothing dissipates", float(np.max(e[0] - e)),
                             loops.energy_bound(acc))]
    return check


def end_state_against(speed, bound, body, t0, energy=None):
    """The last row's angle and rate of `body` against the reference run's at the same time
    from its start, the rate to the same phase: bound times the start's speed. With `energy`
    (a run's energy at its rows) a third run, the reference started with a little more energy,
    measures how far a joule moves each (sweep_axes.column_per_joule): a first-order scheme
    that gains energy is off in phase by that shift times its gain, which its energy check
    bounds, as the loops family's agreements allow."""
    def check(a, b, raised=None):
        sa, sb = a.series(f"objects/{body}"), b.series(f"objects/{body}")
        checks = []
        for label, scale in (("generalized position (0)", 1.0), ("generalized velocity (0)", speed)):
            at = sa["time"][-1] - t0
            other = np.interp(at, sb["time"], sb[label])
            allowed = bound * scale
            if raised is not None:
                errors = EnergyErrors(energy, None, None)
                per_joule, noise = column_per_joule(b, raised, f"objects/{body}", label, errors)
                checks.append(Check(f"the raised reference moves {label} by its raise, not by its own energy error",
                                    noise, 0.1))
                allowed += per_joule * errors.error(a)
            checks.append(worst_difference(sa[label][-1], other, allowed,
                                           f"the end's {label} as the reference run's (DOPRI5 at 1e-10)"))
        return checks
    return check


def variants_of(family, scope, axes, system, xml, end, check, speed, body, timeout=60, raised=None, energy=None):
    """The case at its base point, along the scales, started late (under --reduced at its base
    point alone); each with its end state against
    the reference run (DOPRI5 at 1e-10 of the base model). `xml(t0, t1, code, tol)` gives the
    project, `check(code, tol, t0)` the invariants; `raised`, the reference's project started
    with a little more energy, and `energy(run)` measure the shift of the end state a joule (see
    end_state_against)."""
    code, tol = m.CODES[axes["code"]], axes["tol"]
    acc = accuracy(code, tol)
    ref_code, ref_tol = m.CODES[REFERENCE[0]], REFERENCE[1]
    reference = Case(family, dict(axes, code=REFERENCE[0], tol=ref_tol), system, xml(0.0, end, ref_code, ref_tol),
                     end, check(ref_code, ref_tol, 0.0), timeout=timeout)
    base = Case(family, axes, system, xml(0.0, end, code, tol), end, check(code, tol, 0.0), timeout=timeout)
    cases, comparisons = [reference, base], []
    for name, mass, length in THRESHOLD_SCALES if scope != "reduced" else ():
        try:
            scale = Scaled(base.xml, mass, length)
        except NotScalable:
            continue
        other = Case(family, dict(axes, scale=name), system, scale.xml, end, check(code, tol, 0.0), timeout=timeout)
        other.scale = scale
        cases.append(other)
    if scope != "reduced":
        cases.append(Case(family, dict(axes, t0=LATE_START), system, xml(LATE_START, LATE_START + end, code, tol), end,
                          check(code, tol, LATE_START), timeout=timeout))
    compared = [reference]
    if raised is not None:
        # Started elsewhere, it is held to the invariants, not to a closed form of the model's start.
        invariants = check(ref_code, ref_tol, 0.0)
        compared.append(Case(family, dict(axes, code=REFERENCE[0], tol=ref_tol, raised=loops.RAISE), system, raised,
                             end, lambda run: [c for c in invariants(run) if not c.invariant.startswith("closed form")],
                             timeout=timeout))
    # The end state of a first-order scheme is off by its accuracy grown over the run, as the
    # loops family's agreements bound a code against DOPRI5.
    bound = 10 * max(acc, accuracy(ref_code, ref_tol))
    for c in cases[1:]:
        t0 = LATE_START if "t0" in c.axes else 0.0
        comparisons.append(Comparison(family, dict(c.axes, against="DOPRI5 at 1e-10"), [c] + compared,
                                      end_state_against(speed, bound, body, t0, energy)))
    return cases + compared[1:], comparisons


def pivot_cases(scope):
    cases, comparisons, end, tol = [], [], 5.0, 1e-8
    for approach, (start, speed) in APPROACHES.items():
        for tagged in (False, True):
            if tagged and approach == "rank_loss_fast":
                continue
            axes = {"approach": approach, **({"company": "welded_tag"} if tagged else {}), "code": STEPPING,
                    "tol": tol}

            def xml(t0, t1, code, tol_, start=start, speed=speed, tagged=tagged):
                system = tagged_loop(start, speed) if tagged else loops.loop_system(1, start, speed)
                return m.project(system, integrator(code, t0, t1, 1e-3, tol_))

            def check(code, tol_, t0, tagged=tagged):
                return parallelogram_check(accuracy(code, tol_), end, t0, tagged)
            more, pairs = variants_of("pivot_approaches", scope, axes, "Loop", xml, end, check, speed, "Crank0")
            cases, comparisons = cases + more, comparisons + pairs
    return cases, comparisons


# (gap tolerance, the code's tolerance setting its step: 1e-8 is 1e-4 s, 1e-6 is 1e-3 s). Left
# to drift, a step opened the isosceles crank by 3.7e-9 m at 0.1 ms and 3.8e-7 m at 1 ms (the
# median over the run; a tenth of the steps by six times more) and Bricard's linkage by 7.6e-8
# and 1.3e-6 m: below the bound by 270 and 13 times, above it (gTol 1e-9) by 3.8 and 13 times,
# far beyond it (gTol 1e-11) by 380 and 1300 times. A projection's share of gTol 1e-11 is the
# rounding of a loop of a metre; of gTol 1e-13 (past_rounding) a hundredth of it at every scale,
# where the projection stops at the rounding of its gaps.
DRIFT_SIDES = {"below": (1e-8, 1e-8), "above": (1e-9, 1e-6), "far_beyond": (1e-11, 1e-6),
               "past_rounding": (1e-13, 1e-6)}


def drift_closure(gTol):
    """What the rule leaves each row of the closure at a step's end: a hundred gap tolerances
    (the step projected where its drift took it past them), to the rounding of the row."""
    return 100 * gTol * (1 + 1e-6) + 1e-14


def with_gap_tolerance(xml, gTol):
    setting = f"<{m.SETTING_ELEMENTS['gTol']}>{m.num(gTol)}</{m.SETTING_ELEMENTS['gTol']}>"
    return xml.replace("</environments>", "</environments>" + setting, 1)


def isosceles_drift_check(gTol, code, tol, t0):
    """The family's invariants; under time stepping the closure held by the rule too."""
    base = iso.isosceles_check(accuracy(code, tol), t0)

    def check(run):
        crank, coupler, slider = (run.series(f"objects/{b}") for b in ("Crank", "Coupler", "Slider"))
        theta = crank["generalized position (0)"]
        beta = theta + coupler["generalized position (0)"]
        x = slider["generalized position (0)"]
        # The joint's rows lie along its coupler's turning axes: a gap within the bound on each
        # of them is within √2 times it in length.
        gap = np.hypot(np.cos(theta) + np.cos(beta) - x, np.sin(theta) + np.sin(beta))
        return base(run) + ([] if code.event_driven else
                            [worst_above(gap, np.sqrt(2) * drift_closure(gTol),
                                         "the joint's drift held to a hundred gap tolerances")])
    return check


def bricard_drift_check(gTol, code, tol, end, t0):
    base = loops.bricard_check(code, tol, t0 + end)

    def check(run):
        gap = run.series("links/Loop")
        closure = np.max(np.abs([gap[f"generalized relative position ({i})"] for i in range(3)]), axis=0)
        return base(run) + ([] if code.event_driven else
                            [worst_above(closure, drift_closure(gTol),
                                         "the joint's drift held to a hundred gap tolerances")])
    return check


def drift_cases(scope):
    cases, comparisons = [], []
    for side, (gTol, tol) in DRIFT_SIDES.items():
        axes = {"loop": "isosceles", "drift": side, "gTol": gTol, "code": STEPPING, "tol": tol}

        def iso_xml(t0, t1, code, tol_, gTol=gTol):
            return m.project(with_gap_tolerance(iso.isosceles_system("Joint"), gTol),
                             integrator(code, t0, t1, 1e-3, tol_))

        def iso_check(code, tol_, t0, gTol=gTol):
            return isosceles_drift_check(gTol, code, tol_, t0)
        more, pairs = variants_of("drift_projection", scope, axes, "Isosceles", iso_xml, iso.END, iso_check, iso.OMEGA0,
                                  "Crank")
        cases, comparisons = cases + more, comparisons + pairs

        end = 5.0
        axes = {"loop": "bricard", "drift": side, "gTol": gTol, "code": STEPPING, "tol": tol}

        def bricard_xml(t0, t1, code, tol_, gTol=gTol):
            return m.project(with_gap_tolerance(loops.bricard_system(), gTol), integrator(code, t0, t1, 1e-3, tol_))

        def bricard_check(code, tol_, t0, gTol=gTol):
            return bricard_drift_check(gTol, code, tol_, end, t0)
        # Bricard's linkage turns from rest: its end state's rate is held to the loops' bound a
        # rad/s. Time stepping gains its energy at first order in the step (0.87 J of 29.43 J at
        # 0.1 ms), which its phase carries: the reference released RAISE rad further on tells
        # how far.
        raised = m.project(with_gap_tolerance(loops.bricard_system(True, loops.RAISE), gTol),
                           integrator(m.CODES[REFERENCE[0]], 0.0, end, 1e-3, REFERENCE[1]))
        more, pairs = variants_of("drift_projection", scope, axes, "Bricard", bricard_xml, end, bricard_check, 1.0,
                                  "Rod0", raised=raised, energy=loops.bricard_energy)
        cases, comparisons = cases + more, comparisons + pairs
    return cases, comparisons
