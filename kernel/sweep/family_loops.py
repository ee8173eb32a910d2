"""Closed loops of rods (1 m, 1 kg, thin): n + 1 parallel cranks about pivots 1 m apart on the
x axis, a coupler of n m hung on the first crank's tip and joined to the tip of each other
crank by a planar joint (two forces). One joint (n = 1, a parallelogram) closes the loop; each
further one is a redundant loop, one of its two rows dependent on the others. Started upright
with the first tip at 1 m/s along x, the cranks fall through the horizontal, where the loop is
singular (all rods on one line); started hanging, they swing below it. Whatever the code, the
cranks turn alike (the parallelogram's branch), the coupler stays level, the energy is kept
and the joints stay closed."""
import numpy as np

import sweep_models as m
from sweep_axes import BASE_CODES, EnergyErrors, accuracy, agreements, code_axes, integrator, stepping_step
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above, worst_difference

G = m.G
ROD_INERTIA = "[0.000833333333333333,0,0;0,0.0833333333333333,0;0,0,0.0833333333333333]"


def rod(name, length, q0, u0, reference=None, frames=""):
    """A rod along its x axis turning about z at its end A; its tip is frame B."""
    ref = f'<frameOfReference ref="{reference}"/>' if reference else ""
    inertia = ROD_INERTIA if length == 1 else m.mat([[0.001, 0, 0], [0, length ** 2 / 12, 0], [0, 0, length ** 2 / 12]])
    return (f'<RigidBody name="{name}"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
            '<plotFeature value="jv:generalizedVelocity">1</plotFeature>'
            f"<generalizedInitialPosition>{m.vec([q0])}</generalizedInitialPosition>"
            f"<generalizedInitialVelocity>{m.vec([u0])}</generalizedInitialVelocity>{ref}<frames>"
            f"{m.frame('A', (-length / 2, 0, 0))}{m.frame('B', (length / 2, 0, 0))}{frames}</frames>"
            '<frameForKinematics ref="Frame[A]"/><mass>1</mass>'
            f"<inertiaTensor>{inertia}</inertiaTensor>"
            "<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation></RigidBody>")


def loop_joint(k, ref1):
    """Joint "Loop<k>" of two forces (x, y) holding ref1 on the tip of crank k."""
    return (f'<Joint name="Loop{k}"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
            f'<connect ref1="{ref1}" ref2="../Object[Crank{k}]/Frame[B]"/>'
            "<forceDirection>[1,0;0,1;0,0]</forceDirection><forceLaw><BilateralConstraint/></forceLaw></Joint>")


def cranks_energy(n, rows):
    """Kinetic and potential energy of the thin cranks 0 … n of 1 m and 1 kg about their pivots."""
    energy = 0.0
    for k in range(n + 1):
        th, om = rows[f"Crank{k}"]
        energy = energy + om ** 2 / 6 + G * np.sin(th) / 2
    return energy


def loop_system(n, start, speed=1.0, company=None):
    """`start` "upright" (cranks at pi/2, the first tip at +1 m/s) or "hanging" (at -pi/2,
    the same speed); `speed` a factor on that speed. With company "ball_on_coupler" a ball of
    1 g sliding along y on the coupler's centre, at rest on a plane 4 m below the coupler (a
    closed contact in the block of the loop's dependent rows)."""
    theta = np.pi / 2 if start == "upright" else -np.pi / 2
    omega = (-1.0 if start == "upright" else 1.0) * speed
    frames = "".join(m.frame(f"P{k}", (k, 0, 0)) for k in range(1, n + 1))
    # The coupler's points above crank k, k m from its end A.
    coupler_points = "".join(m.frame(f"K{k}", (k - n / 2, 0, 0)) for k in range(1, n + 1))
    objects = rod("Crank0", 1, theta, omega)
    objects += rod("Coupler", n, -theta, -omega, "../Object[Crank0]/Frame[B]", coupler_points)
    links, contours = "", ""
    if company == "ball_on_coupler":
        frames += m.frame("F", (0, np.sin(theta) - 4, 0), orientation=m.NORMAL_UP)
        contours = m.plane("Ground", "F")
        objects += m.point_body("Ball", [-4.0], [0.0], mass=BALL_MASS, reference="../Object[Coupler]/Frame[C]")
        links += m.contact("Rest", "../Contour[Ground]", "../Object[Ball]/Contour[P]", restitution=0.0)
    for k in range(1, n + 1):
        objects += rod(f"Crank{k}", 1, theta, omega, f"../Frame[P{k}]")
        links += loop_joint(k, f"../Object[Coupler]/Frame[K{k}]")
    return m.system("Loop", frames=frames, contours=contours, objects=objects, links=links)


def loop_energy(n, rows):
    """Kinetic and potential energy of the cranks and the coupler from their angles."""
    energy = cranks_energy(n, rows)
    th0, om0 = rows["Crank0"]
    rel, rel_om = rows["Coupler"]
    phi, phi_om = th0 + rel, om0 + rel_om
    vx = -om0 * np.sin(th0) - phi_om * n / 2 * np.sin(phi)
    vy = om0 * np.cos(th0) + phi_om * n / 2 * np.cos(phi)
    return energy + (vx ** 2 + vy ** 2) / 2 + n ** 2 / 24 * phi_om ** 2 + G * (np.sin(th0) + n / 2 * np.sin(phi))


def loop_rows(run, bodies, n):
    """Each body's angle and rate, the time, and the gap of each of the n loop joints."""
    rows = {}
    for body in bodies:
        s = run.series(f"objects/{body}")
        rows[body] = (s["generalized position (0)"], s["generalized velocity (0)"])
    t = run.series("objects/Crank0")["time"]
    gaps = [np.hypot(*[run.series(f"links/Loop{k}")[f"generalized relative position ({i})"] for i in (0, 1)])
            for k in range(1, n + 1)]
    return rows, t, gaps


def energy_bound(acc):
    """What a loop's run may lose or gain of its energy: a hundred times the code's accuracy."""
    return 1e-8 + 100 * acc


def loop_bodies(n):
    return ["Crank0", "Coupler"] + [f"Crank{k}" for k in range(1, n + 1)]


def loop_run_energy(n):
    return lambda run: loop_energy(n, loop_rows(run, loop_bodies(n), n)[0])


def loop_check(n, acc, end, company=None):
    """With the ball on the coupler its energy counts with the rods', and it stays on its plane,
    as on the four-bar's coupler."""
    def check(run):
        rows, t, gaps = loop_rows(run, loop_bodies(n), n)
        th0 = rows["Crank0"][0]
        e = loop_energy(n, rows)
        ball = []
        if company == "ball_on_coupler":
            e = e + ball_on_coupler_energy(run, rows, "Coupler", n / 2)
            gap = run.series("links/Rest")["generalized relative position (0)"]
            ball = [worst_above(np.abs(gap), m.SETTING_DEFAULTS["gTol"] + acc, "the ball stays on its plane")]
        checks = [rows_reach_end(t, end),
                  worst_above(np.max(gaps, axis=0), 1e-8 + acc, "constraints closed"),
                  Check("no energy gained where no work is done", energy_gain(e), energy_bound(acc)),
                  Check("no energy lost where nothing dissipates", float(np.max(e[0] - e)), energy_bound(acc))]
        for k in range(1, n + 1):
            checks.append(worst_above(np.abs(rows[f"Crank{k}"][0] - th0), 1e-8 + 10 * acc,
                                      f"stays on its branch: crank {k} turns as crank 0"))
        checks.append(worst_above(np.abs(th0 + rows["Coupler"][0]), 1e-8 + 10 * acc,
                                  "stays on its branch: the coupler stays level"))
        return checks + ball
    return check


def loop_cases(scope):
    cases = []
    for n, start in ((1, "upright"), (2, "hanging"), (2, "upright"), (4, "upright")):
        main = (n, start) in ((1, "upright"), (2, "hanging"))
        end = 5.0
        points = code_axes(scope) if main or scope == "full" else \
            code_axes(scope, codes=("DOPRI5", "RADAU5", "LSODE", "TimeStepping"), tolerances=(1e-8,))
        for code, tol, plot, t0, settings, axes in points:
            cases.append(Case("loops", {"joints": n, "start": start, **axes}, "Loop",
                              m.project(loop_system(n, start), integrator(code, 0, end, plot, tol)), end,
                              loop_check(n, accuracy(code, tol), end)))
    # Each index form a code offers, on the parallelogram and the redundant loop, at 1e-8.
    for n, start in ((1, "upright"), (2, "hanging")):
        for name, forms in m.INDEX_FORMS.items():
            for form in forms:
                code, tol, end = m.in_form(m.CODES[name], form), 1e-8, 5.0
                cases.append(Case("loops", {"joints": n, "start": start, "code": name, "form": form, "tol": tol},
                                  "Loop", m.project(loop_system(n, start), integrator(code, 0, end, 1e-3, tol)), end,
                                  loop_check(n, accuracy(code, tol), end)))
    # A ball on the coupler of the redundant loops: its closed contact joins the block of the
    # loop's dependent rows, under the stepping schemes (whose iterations meet that row's drift)
    # and the codes of smooth motion.
    ball_cases = []
    for n in (2, 4):
        for code, tol, plot, t0, settings, axes in code_axes(scope, codes=BALL_ON_COUPLER_LOOP_CODES,
                                                             tolerances=(1e-8,)):
            ball_cases.append(Case("loops", {"joints": n, "start": "upright", "company": "ball_on_coupler", **axes},
                                   "Loop", m.project(loop_system(n, "upright", company="ball_on_coupler"),
                                                     integrator(code, 0, 5.0, plot, tol)), 5.0,
                                   loop_check(n, accuracy(code, tol), 5.0, "ball_on_coupler"), timeout=300))
    compared, end = [c for c in cases if "form" not in c.axes], 5.0
    cases += ball_cases + ball_on_redundant_loop_at_scales(ball_cases) + redundant_loop_stepping_at_scales(cases)

    def raised(c, share):
        n, start, speed = c.axes["joints"], c.axes["start"], 1 + RAISE * share
        return Case("loops", {"joints": n, "start": start, "speed": speed, **axes_of(c)}, "Loop",
                    m.project(loop_system(n, start, speed), integrator(m.CODES["DOPRI5"], 0, end, 1e-3, 1e-10)),
                    end, loop_check(n, accuracy(m.CODES["DOPRI5"], 1e-10), end))
    extra, comparisons = energy_agreements("loops", compared, ("joints", "start"),
                                           [("objects/Crank0", "generalized position (0)")],
                                           lambda variant: loop_run_energy(variant[0]), raised)
    # The one-step explicit codes past the axes' tolerances on the parallelogram: the force its
    # passages hold across their window keeps the energy to the tolerance at every flat position.
    for name in ("DOPRI5", "DOP853"):
        for tol in (1e-12, 1e-13):
            code = m.CODES[name]
            cases.append(Case("loops", {"joints": 1, "start": "upright", "code": name, "tol": tol, "plot": 1e-3}, "Loop",
                              m.project(loop_system(1, "upright"), integrator(code, 0, end, 1e-3, tol)), end,
                              loop_check(1, accuracy(code, tol), end)))
    return cases + extra, comparisons


BALL_ON_COUPLER_LOOP_CODES = ("HETS2", "TimeSteppingSSC", "TimeStepping", "DOPRI5", "RADAU5", "LSODE")


def ball_on_redundant_loop_at_scales(cases):
    """HETS2's run of the ball on the coupler of two joints along the scale axis too (DOPRI5's
    are the family's base cases): the loop's dependent row is told by a rank in its rows' own
    scale, beside the light ball's, which no unit of the model may move."""
    from sweep_scale import at_scales
    return at_scales([c for c in cases if c.axes["joints"] == 2 and c.axes.get("code") == "HETS2"])


def redundant_loop_stepping_at_scales(cases):
    """Time stepping's runs of the redundant loops of joints alone from upright along the scale
    axis: their block is told held by its rank in its rows' own scale (or by more rows than its
    bodies have velocities), its impulses added energy judged against its own, neither in the
    model's units."""
    from sweep_scale import at_scales
    return at_scales([c for c in cases if c.axes.get("code") == "TimeStepping" and c.axes["joints"] in (2, 4)
                      and c.axes["start"] == "upright" and "company" not in c.axes and c.axes.get("tol") == 1e-8])


# The runs started with a little more energy than their variant's, for the agreements: the
# cranks 1 + RAISE times as fast, the first joint of Bricard's linkage released RAISE rad further
# on (at rest, a speed would shift its phase first), and each with half that. The energy rises
# by about 2e-5 of the loop's kinetic energy and 5e-5 J of Bricard's: far above the energy error
# of DOPRI5 at 1e-10 (2e-8 and 3e-7 J) and still where the column moves in proportion (1e-6 and
# 1e-5 of each give the same shift a joule).
RAISE = 1e-5


def axes_of(case):
    return {k: case.axes[k] for k in ("code", "tol", "plot")}


def energy_agreements(family, compared, variant_axes, columns, energy_of, raised):
    """The agreements of the compared cases, each variant's (its values on `variant_axes`) held
    to the codes' accuracy and its runs' energy errors (EnergyErrors) where its DOPRI5 run at
    1e-10 is compared: `raised(case, share)` makes of that run one started with that share of
    the family's raise of energy, `energy_of(variant)` reads a run's energy. The runs started
    raised, to run beside the cases."""
    def variant(case):
        return tuple(case.axes[k] for k in variant_axes)

    def own_bound(case):
        return energy_bound(accuracy(m.CODES[case.axes["code"]], case.axes["tol"]))

    pairs = {}
    for c in compared:
        if (c.axes["code"], c.axes["tol"], c.axes["plot"]) == ("DOPRI5", 1e-10, 1e-3) and \
                set(c.axes) == set(variant_axes) | {"code", "tol", "plot"}:
            pairs[variant(c)] = (c, raised(c, 1.0), raised(c, 0.5))
    comparisons = []
    for v in dict.fromkeys(variant(c) for c in compared):
        energy = EnergyErrors(energy_of(v), own_bound, lambda c, pair=pairs[v]: pair) if v in pairs else None
        comparisons += agreements(family, [c for c in compared if variant(c) == v], columns, energy)
    return [r for runs in pairs.values() for r in runs[1:]], comparisons


# --- the orthogonal Bricard linkage: five rods (1 m, 1 kg) along edges of the unit cube from
# the origin, x, y, z, -x, -y, each turning about the axis normal to it and to the one before,
# the loop closed at (0, 0, 1) by a joint of three forces and two moments (free about x): one
# of its five rows depends on the others. Released at rest under gravity -y. The rods' square
# section of 0.1 m and the end angle of the first joint at 5 s, -0.230215 rad, are the IFToMM
# benchmark's (group A, Bricard's mechanism). Closed by four rows (the moment about z alone, the
# dependent row left out), the motion is the same; but these four rows lose rank where the second
# rod has turned by -pi/2, which the motion passes twice a period.

BRICARD = [  # (rod's direction, axis of its joint)
    ((1, 0, 0), "Y"), ((0, 1, 0), "Z"), ((0, 0, 1), "X"), ((-1, 0, 0), "Y"), ((0, -1, 0), "Z")]


def bricard_system(dependent_row=True, start=0.0):
    """`start`: the first joint's angle it is released at (the others follow from the closure)."""
    objects, observers = "", ""
    for k, (d, axis) in enumerate(BRICARD):
        half = [c / 2 for c in d]
        inertia = [[(0.02 / 12 if d[i] else 1.01 / 12) if i == j else 0 for j in range(3)] for i in range(3)]
        reference = "../Frame[O]" if k == 0 else f"../Object[Rod{k - 1}]/Frame[B]"
        objects += (f'<RigidBody name="Rod{k}"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
                    '<plotFeature value="jv:generalizedVelocity">1</plotFeature>'
                    + (f"<generalizedInitialPosition>{m.vec([start])}</generalizedInitialPosition>"
                       if k == 0 and start else "") + f'<frameOfReference ref="{reference}"/>'
                    f"<frames>{m.frame('A', [-h for h in half])}{m.frame('B', half)}</frames>"
                    f'<frameForKinematics ref="Frame[A]"/><mass>1</mass><inertiaTensor>{m.mat(inertia)}</inertiaTensor>'
                    f"<stateDependentRotation><RotationAbout{axis}Axis/></stateDependentRotation></RigidBody>")
        observers += (f'<RigidBodyObserver name="Energy{k}"><plotFeature value="jv:energy">1</plotFeature>'
                      f'<rigidBody ref="../Object[Rod{k}]"/></RigidBodyObserver>')
    links = ('<Joint name="Loop"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
             '<connect ref1="../Frame[E]" ref2="../Object[Rod4]/Frame[B]"/>'
             "<forceDirection>[1,0,0;0,1,0;0,0,1]</forceDirection><forceLaw><BilateralConstraint/></forceLaw>"
             f"<momentDirection>{'[0,0;1,0;0,1]' if dependent_row else '[0;0;1]'}</momentDirection>"
             "<momentLaw><BilateralConstraint/></momentLaw>"
             "<disableAngleWarning>1</disableAngleWarning></Joint>")
    return m.system("Bricard", frames=m.frame("O") + m.frame("E", (0, 0, 1)), objects=objects, links=links,
                    observers=observers)


BRICARD_END_ANGLE = -0.230215
BRICARD_ENERGY = 29.43
# A time-stepping scheme that takes the smooth forces at the velocities of its step's start
# gains this linkage's energy at first order in the step, its closure held or not: held (to
# 1e-6 m) 0.086, 0.87 and 4.6 J at steps of 0.01, 0.1 and 1 ms; left to drift 0.066,
# 0.67 and 3.5 J, while the loop opened to 4.6e-4, 4.7e-3 and 2.7e-2 m. That is about 300 times
# the step of its energy per second, gained where the rods swing fastest, each about an axis
# the rods before it turn; theta time stepping, implicit in the velocities, changes it by 0.02 J
# either way at 0.1 ms. A loop's bound (energy_bound, 1000 J/s times the step) is of loops
# turning in one plane, which gain 0.01 J at 0.1 ms; the bound here is twice this linkage's rate.
BRICARD_STEPPING_ENERGY_RATE = 600.0


def bricard_energy_bound(code, tol):
    """What a run may gain or lose of the linkage's energy: as a loop's (energy_bound), or the
    first-order error of a time-stepping scheme's step on it."""
    if code.event_driven:
        return energy_bound(accuracy(code, tol))
    return 1e-8 + BRICARD_STEPPING_ENERGY_RATE * stepping_step(tol) * BRICARD_ENERGY


def bricard_energy(run):
    return sum(run.series(f"observers/Energy{k}")["kinetic energy"] +
               run.series(f"observers/Energy{k}")["potential energy"] for k in range(5))


def bricard_check(code, tol, end, end_angle=True):
    """The energy kept and the loop closed; under an event-driven code (time stepping is of
    first order, its end angle a step's error away) the first joint's angle at the end the
    benchmark's, within its six digits and the code's error grown over 5 s, unless end_angle
    is false (a run released elsewhere)."""
    acc, energy_allowed = accuracy(code, tol), bricard_energy_bound(code, tol)
    event_driven = code.event_driven and end_angle

    def check(run):
        rod0 = run.series("objects/Rod0")
        t = rod0["time"]
        energy = bricard_energy(run)
        # Every row of the closing joint, its moments' angles with its forces' gaps: a closure
        # of four rows that lost rank in passing opens about its moment while its point holds.
        gap = run.series("links/Loop")
        closure = np.max(np.abs([v for label, v in gap.items() if label.startswith("generalized relative position")]),
                         axis=0)
        return [rows_reach_end(t, end),
                worst_above(closure, 1e-8 + acc, "constraints closed"),
                Check("no energy gained where no work is done", energy_gain(energy), energy_allowed),
                Check("no energy lost where nothing dissipates", float(np.max(energy[0] - energy)), energy_allowed)] + \
            ([worst_difference(rod0["generalized position (0)"][-1], BRICARD_END_ANGLE, 1e-6 + 200 * acc,
                               "closed form: the benchmark's end angle of the first joint")] if event_driven else [])
    return check


def bricard_cases(scope):
    """The base codes at every tolerance (every code in the full run), 5 s each; a run that
    holds takes a second or two, one that drifts or hangs is stopped after 40 s."""
    cases, end = [], 5.0
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=None if scope == "full" else BASE_CODES):
        cases.append(Case("bricard", axes, "Bricard", m.project(bricard_system(), integrator(code, 0, end, plot, tol)),
                          end, bricard_check(code, tol, end), timeout=40))
    # The closure without its dependent row, under the base codes at each tolerance.
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=BASE_CODES):
        cases.append(Case("bricard", {"closing_rows": 4, **axes}, "Bricard",
                          m.project(bricard_system(False), integrator(code, 0, end, plot, tol)), end,
                          bricard_check(code, tol, end), timeout=40))
    compared = list(cases)

    def raised(c, share):
        """Released further on: a start of its own, held to the closure and the energy alone."""
        rows, start = c.axes.get("closing_rows", 5), RAISE * share
        axes = {"closing_rows": rows} if rows == 4 else {}
        return Case("bricard", {**axes, "released_at": start, **axes_of(c)}, "Bricard",
                    m.project(bricard_system(rows == 5, start), integrator(m.CODES["DOPRI5"], 0, end, 1e-3, 1e-10)),
                    end, bricard_check(m.CODES["DOPRI5"], 1e-10, end, end_angle=False), timeout=40)
    raised_cases, comparisons = [], []
    for closing in ((), ("closing_rows",)):
        variant = [c for c in compared if ("closing_rows" in c.axes) == bool(closing)]
        extra, pairs = energy_agreements("bricard", variant, closing, [("objects/Rod0", "generalized position (0)")],
                                         lambda v: bricard_energy, raised)
        raised_cases, comparisons = raised_cases + extra, comparisons + pairs
    # The four rows under RADAU5 past the axes' tolerances: its steps, short there, put solves
    # within the passage's window, where the energy and the angle hold only if the direction
    # that vanishes keeps the smooth motion's force.
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=("RADAU5",), tolerances=(1e-11, 1e-12, 1e-13)):
        cases.append(Case("bricard", {"closing_rows": 4, **axes}, "Bricard",
                          m.project(bricard_system(False), integrator(code, 0, end, plot, tol)), end,
                          bricard_check(code, tol, end), timeout=40))
    return cases + raised_cases, comparisons


# --- a slider crank against a stop at its stroke's end: a crank (0.1 m) turns a rod (0.3 m)
# whose other end drives a piston along x, all 1 kg, no gravity, from -1 rad at 46.75 rad/s.
# The piston's stroke ends at x = 0.4 m, where it rests for an instant at the outer dead centre,
# its acceleration taking it back. A unilateral stop (restitution 0.5) placed there, or within
# half the gap tolerance short of it, is only grazed: the crank turns on and keeps its energy.
# Placed beyond, it is never touched. Placed farther short, the piston hits it at each outer
# dead centre and the crank turns back: Newton's law reverses the piston's velocity times the
# restitution, and with one freedom the crank's speed so, so that the energy falls by its square
# (a quarter at 0.5). The restitution fades out for approaches slower than 0.01 m/s, that is
# for stops closer than about 8e-8 m to the stroke's end at this speed (past_gTol, 4e-8 m short,
# is struck at 7.1 mm/s, past_fade, 1e-7 m short, at 11 mm/s), struck about 1e-3 rad from the
# dead centre, where the stop's row nearly depends on the joints'.

CRANK, ROD, OMEGA0, PHI0 = 0.1, 0.3, 46.75, -1.0
STOPS = {"end": 0.0, "beyond": -1e-6, "within_gTol": 2.5e-9, "past_gTol": 4e-8, "past_fade": 1e-7, "short": 1e-3}


def slider_crank_start():
    """The rod's and the piston's positions and velocities where the crank is at PHI0 turning at
    OMEGA0 (the loop closed)."""
    s, c = np.sin(PHI0), np.cos(PHI0)
    root = np.sqrt(ROD ** 2 - (CRANK * s) ** 2)
    x = CRANK * c + root
    xd = -CRANK * s * OMEGA0 - CRANK ** 2 * s * c * OMEGA0 / root
    beta = np.arctan2(-CRANK * s, x - CRANK * c)
    betad = -CRANK * c * OMEGA0 / (ROD * np.cos(beta))
    pin, pind = (CRANK * c, CRANK * s), (-CRANK * s * OMEGA0, CRANK * c * OMEGA0)
    rod = ([(pin[0] + x) / 2, pin[1] / 2, beta], [(pind[0] + xd) / 2, pind[1] / 2, betad])
    return rod, ([x], [xd])


def stroke_shortfall(phi):
    """How far short of its stroke's end (0.4 m) the piston is at the crank angle phi, written
    without the cancellation of 0.4 - x near the dead centre."""
    s = np.sin(phi)
    return 2 * CRANK * np.sin(phi / 2) ** 2 + (CRANK * s) ** 2 / (ROD + np.sqrt(ROD ** 2 - (CRANK * s) ** 2))


def piston_rate(phi):
    """dx/dphi of the piston."""
    s, c = np.sin(phi), np.cos(phi)
    return -CRANK * s - CRANK ** 2 * s * c / np.sqrt(ROD ** 2 - (CRANK * s) ** 2)


def crank_inertia(phi):
    """The mechanism's inertia about the crank angle: its kinetic energy is I(phi) phi'^2 / 2."""
    s, c = np.sin(phi), np.cos(phi)
    xd = piston_rate(phi)
    betad = -CRANK * c / np.sqrt(ROD ** 2 - (CRANK * s) ** 2)
    return 0.01 + ((-CRANK * s + xd) / 2) ** 2 + (CRANK * c / 2) ** 2 + 0.01 * betad ** 2 + xd ** 2


def impact_angle(short_by):
    """The crank angle in (0, pi) where the piston meets a stop short_by short of its stroke's end."""
    lo, hi = 0.0, np.pi
    for _ in range(200):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if stroke_shortfall(mid) < short_by else (lo, mid)
    return lo


def energy_kept_by_impact(short_by, energy, restitution=0.5, limit=0.01):
    """T+/T- of Newton's impact law (its restitution faded below the limit velocity) where the
    mechanism meets the stop with the kinetic energy `energy`."""
    phi = impact_angle(short_by)
    approach = abs(piston_rate(phi)) * np.sqrt(2 * energy / crank_inertia(phi))
    if approach >= limit:
        e = restitution
    elif approach > 0.1 * limit:
        e = restitution * (1 + np.cos(np.pi * (approach - limit) / (0.9 * limit))) / 2
    else:
        e = 0.0
    return e ** 2


def crank_travel_time(phi0, phi1, energy, points=20001):
    """The time the crank takes from phi0 to phi1 with the kinetic energy kept (Simpson's rule)."""
    grid = np.linspace(phi0, phi1, points)
    f = np.sqrt(crank_inertia(grid) / (2 * energy))
    return abs(grid[1] - grid[0]) / 3 * (f[0] + f[-1] + 4 * f[1:-1:2].sum() + 2 * f[2:-1:2].sum())


def body(name, q0, u0, translation, rotation, frames="", contours=""):
    return (f'<RigidBody name="{name}"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
            '<plotFeature value="jv:generalizedVelocity">1</plotFeature>'
            f"<generalizedInitialPosition>{m.vec(q0)}</generalizedInitialPosition>"
            f"<generalizedInitialVelocity>{m.vec(u0)}</generalizedInitialVelocity><frames>{frames}</frames>"
            f"<contours>{contours}</contours><mass>1</mass><inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>"
            + (f"<stateDependentTranslation><{translation}/></stateDependentTranslation>" if translation else "")
            + (f"<stateDependentRotation><{rotation}/></stateDependentRotation>" if rotation else "") + "</RigidBody>")


def pin_joint(name, ref1, ref2):
    return (f'<Joint name="{name}"><connect ref1="{ref1}" ref2="{ref2}"/><forceDirection>[1,0;0,1;0,0]'
            "</forceDirection><forceLaw><BilateralConstraint/></forceLaw></Joint>")


def slider_crank_system(short_by):
    (rq, ru), (pq, pu) = slider_crank_start()
    objects = body("Crank", [PHI0], [OMEGA0], None, "RotationAboutZAxis", m.frame("Pin", (CRANK, 0, 0)))
    objects += body("Rod", rq, ru, "TranslationAlongAxesXY", "RotationAboutZAxis",
                    m.frame("A", (-ROD / 2, 0, 0)) + m.frame("B", (ROD / 2, 0, 0)))
    objects += body("Piston", pq, pu, "TranslationAlongXAxis", None,
                    contours='<Point name="Face"><frameOfReference ref="../Frame[C]"/></Point>')
    links = pin_joint("Pin", "../Object[Crank]/Frame[Pin]", "../Object[Rod]/Frame[A]")
    links += pin_joint("Wrist", "../Object[Rod]/Frame[B]", "../Object[Piston]/Frame[C]")
    links += m.contact("Stop", "../Contour[Stop]", "../Object[Piston]/Contour[Face]", restitution=0.5)
    frames = m.frame("Stop", (CRANK + ROD - short_by, 0, 0), "[-1,0,0;0,-1,0;0,0,1]")
    return m.system("SliderCrank", frames=frames, contours=m.plane("Stop", "Stop"), objects=objects,
                    links=links).replace(f"[0;{m.num(-m.G)};0]", "[0;0;0]")


def slider_crank_check(short_by, acc, end):
    impacts = short_by > m.SETTING_DEFAULTS["gTol"] / 2

    def check(run):
        crank, rod, piston = (run.series(f"objects/{b}") for b in ("Crank", "Rod", "Piston"))
        t, w = crank["time"], crank["generalized velocity (0)"]
        vx, vy, wr = (rod[f"generalized velocity ({i})"] for i in range(3))
        energy = 0.5 * (0.01 * w ** 2 + vx ** 2 + vy ** 2 + 0.01 * wr ** 2 + piston["generalized velocity (0)"] ** 2)
        x = piston["generalized position (0)"]
        checks = [rows_reach_end(t, end),
                  worst_above(x - (CRANK + ROD - short_by), m.SETTING_DEFAULTS["gTol"] + acc,
                              "the piston does not pass its stop")]
        if not impacts:
            checks += [worst_above(np.abs(energy / energy[0] - 1), 1e-8 + 100 * acc,
                                   "the energy is kept where the stop is only grazed or never touched"),
                       worst_above(-w, 0, "the crank turns on through its dead centres")]
        else:
            checks += impact_checks(short_by, acc, end, t, w, energy, fade_limit(run))
        return checks
    return check


def fade_limit(run):
    """The speed below which Newton's law fades its restitution, in the family's units. The law
    holds it as 0.01 of the model's own units of speed, a number of the law that no input sets,
    taken down with a contact's velocity tolerance tighter than the default: a mechanism a
    hundred times larger in the same units is struck faster than its fade where the family's
    base fades."""
    length = run.scale.length if run.scale is not None else 1.0
    velocity_tolerance = m.SETTING_DEFAULTS["gdTol"] * length
    return 0.01 * min(velocity_tolerance / m.SETTING_DEFAULTS["gdTol"], 1.0) / length


def impact_checks(short_by, acc, end, t, w, energy, limit):
    """Each impact (where the crank's speed turns between two rows) keeps the share of the
    energy that Newton's law gives at the stop's place, known to the gap tolerance and the
    code's own error of the place, about its tolerance (acc / 100): a faded restitution turns
    steeply with the place. Between impacts the energy is kept, and each impact comes when the
    crank reaches the stop, from the start or from the impact before with the energy the run
    kept (to ten steps of time stepping: its impacts land on its grid)."""
    turns = np.concatenate([[0], np.cumsum(np.sign(w[1:]) != np.sign(w[:-1]))])
    rows = np.nonzero(np.diff(turns))[0]
    place = m.SETTING_DEFAULTS["gTol"] + acc / 100
    phi = impact_angle(short_by)
    shares, lateness, due, start, level = [], [], [], PHI0, energy[0]
    for k in range(len(rows) + 1):
        # Forward from the start to the stop before the dead centre at 0, then back and forth
        # between it and the stop after the dead centre at -2 pi, nearly once round each way.
        target = -phi if k % 2 == 0 else -2 * np.pi + phi
        due.append((due[-1] if due else 0) + crank_travel_time(start, target, level))
        if k == len(rows):
            break
        i = rows[k]
        low = energy_kept_by_impact(max(short_by - place, 0), energy[i], limit=limit)
        high = energy_kept_by_impact(short_by + place, energy[i], limit=limit)
        share = energy[i + 1] / energy[i]
        shares.append(max(low - share, share - high, 0))
        lateness.append(max(t[i] - due[-1], due[-1] - t[i + 1], 0))
        start, level = target, energy[i + 1]
    expected = sum(1 for d in due if d < end)
    missed = abs(len(rows) - expected)
    # An impact due within a plot step of the end may fall either side of it.
    if missed == 1 and any(abs(d - end) < 1e-3 for d in due):
        missed = 0
    between = np.abs(energy / energy[np.concatenate([[0], rows + 1])[turns]] - 1)
    return [worst_above(shares, 1e-8 + 100 * acc, "each impact keeps the energy's share of Newton's law at the stop"),
            worst_above(between, 1e-8 + 100 * acc, "the energy is kept between impacts"),
            worst_above(lateness, 1e-6 + acc, "each impact comes where the crank reaches the stop"),
            Check("the piston hits its stop at each outer dead centre it reaches by the end", missed, 0)]


def closing_loop(code):
    """Time stepping keeps the loop closed by its drift projection, to well within the stop's gap
    tolerance: a loop drifting open by more reaches the stop's place early and fast (an impact).
    (The other fixed-step schemes have no such setting.)"""
    if code.element not in ("TimeSteppingIntegrator", "ThetaTimeSteppingIntegrator"):
        return code
    return m.Code(code.element, False, "<toleranceForPositionConstraints>1e-9</toleranceForPositionConstraints>")


# Time stepping strikes the stop placed past_fade near the dead centre, where the stop's row
# nearly depends on the joints': the linear solution of that impact would add 4.6 times the
# mechanism's kinetic energy and is refused (the impact solver says it did not converge). The
# same run at masses 1e-8 and 1e4 of the model's moves as the model does: the refusal reads
# that energy against the mechanism's own, at every mass; against an energy in the model's
# units the light one took those impulses and ran on with four times its energy.
ENERGY_BOUND_SCALES = (("mass*1e-8", 1e-8), ("mass*1e4", 1e4))


def energy_bound_at_mass_scales(cases):
    import copy
    from sweep_cases import Comparison
    from sweep_scale import Scaled
    base = [c for c in cases if c.axes.get("stop") == "past_fade" and c.axes.get("code") == "TimeStepping"
            and c.axes.get("tol") == 1e-8 and c.axes.get("plot") == 1e-3 and len(c.axes) == 4]
    scaled, comparisons = [], []
    for case in base:
        for name, mass in ENERGY_BOUND_SCALES:
            other = copy.copy(case)
            other.axes = dict(case.axes, scale=name)
            scale = Scaled(case.xml, mass, 1.0)
            other.xml, other.scale = scale.xml, scale

            def agree(a, b):
                wa, wb = a.series("objects/Crank"), b.series("objects/Crank")
                label = "generalized velocity (0)"
                return [worst_difference(np.interp(wa["time"], wb["time"], wb[label]), wa[label], 1e-6 * OMEGA0,
                                         "the crank's speed as at the model's own masses")]
            scaled.append(other)
            comparisons.append(Comparison("slider_crank", dict(case.axes, scale=f"{name} against the model's"),
                                          [case, other], agree))
    return scaled, comparisons


def slider_crank_cases(scope):
    """Each placing of the stop under every code at 1e-8 and the base codes at each tolerance."""
    cases, end = [], 0.3
    for name, short_by in STOPS.items():
        for code, tol, plot, t0, settings, axes in code_axes(scope):
            code = closing_loop(code)
            cases.append(Case("slider_crank", {"stop": name, **axes}, "SliderCrank",
                              m.project(slider_crank_system(short_by), integrator(code, 0, end, plot, tol)), end,
                              slider_crank_check(short_by, accuracy(code, tol), end)))
    scaled, comparisons = energy_bound_at_mass_scales(cases)
    return cases + scaled + half_explicit_at_scales(cases), comparisons


def half_explicit_at_scales(cases):
    """Each placing of the stop under HETS2 and the step-size controlled time stepping along the
    scale axis: HETS2's stages decide the contact on the gaps and relative velocities of its own
    steps, and the step-size controlled scheme projects the loop's drifted closure against the
    joint's gap tolerance, neither of which a unit of the model may move."""
    from sweep_scale import at_scales
    return at_scales([c for c in cases if c.axes.get("code") in ("HETS2", "TimeSteppingSSC") and c.axes.get("tol") == 1e-8
                      and c.axes.get("plot") == 1e-3 and len(c.axes) == 4])


# --- the N-four-bar mechanism (the IFToMM benchmark, group A): N four-bar linkages in a row,
# every rod 1 m and 1 kg, thin; crank k upright on the pivot (k, 0, 0), coupler k hung level on
# the tip of crank k - 1 and joined to the tip of crank k by a planar joint (two forces); the
# tips at +1 m/s along x. No row is redundant, but at each horizontal passage all rods lie on
# one line and the joints lose rank. On the parallelogram's branch every crank turns as crank
# 0, each coupler stays level, the energy is kept and the joints stay closed.

def four_bar_system(n, tilt=0.0, company=None):
    """With a `tilt` every crank starts that angle (rad) past upright, every coupler level. With
    company "resting_ball" a ball of 1 kg at rest on the plane y = 0 beside them (a closed
    contact of its own); "ball_on_coupler" a ball of 1 g sliding along y on the first coupler's
    centre, at rest on the plane y = -3 (a closed contact coupled to the loop)."""
    frames = "".join(m.frame(f"P{k}", (k, 0, 0)) for k in range(n + 1))
    objects, links, contours = "", "", ""
    if company == "resting_ball":
        import family_point_plane
        frames += family_point_plane.GROUND_FRAME
        contours = family_point_plane.GROUND
        objects += m.point_body("Ball", [0.0], [0.0], contours=None)
    elif company == "ball_on_coupler":
        frames += m.frame("F", (0, -3, 0), orientation=m.NORMAL_UP)
        contours = m.plane("Ground", "F")
        objects += m.point_body("Ball", [-4.0], [0.0], mass=1e-3, reference="../Object[Coupler1]/Frame[C]")
    if company:
        links += m.contact("Rest", "../Contour[Ground]", "../Object[Ball]/Contour[P]", restitution=0.0)
    for k in range(n + 1):
        objects += rod(f"Crank{k}", 1, np.pi / 2 + tilt, -1.0, f"../Frame[P{k}]")
    for k in range(1, n + 1):
        objects += rod(f"Coupler{k}", 1, -np.pi / 2 - tilt, 1.0, f"../Object[Crank{k - 1}]/Frame[B]")
        links += loop_joint(k, f"../Object[Coupler{k}]/Frame[B]")
    return m.system("FourBars", frames=frames, contours=contours, objects=objects, links=links)


def four_bar_energy(n, rows):
    """The cranks' and couplers' kinetic and potential energy from their angles."""
    energy = cranks_energy(n, rows)
    for k in range(1, n + 1):
        th, om = rows[f"Crank{k - 1}"]
        rel, rel_om = rows[f"Coupler{k}"]
        phi, phi_om = th + rel, om + rel_om
        vx = -om * np.sin(th) - phi_om / 2 * np.sin(phi)
        vy = om * np.cos(th) + phi_om / 2 * np.cos(phi)
        energy = energy + (vx ** 2 + vy ** 2) / 2 + phi_om ** 2 / 24 + G * (np.sin(th) + np.sin(phi) / 2)
    return energy


BALL_MASS = 1e-3


def ball_on_coupler_energy(run, rows, coupler="Coupler1", half=0.5):
    """The kinetic and potential energy of the ball sliding along the y axis of the coupler
    hung on crank 0 (`half` its half length), q along it from the coupler's centre."""
    q, u = (run.series("objects/Ball")[f"generalized {c} (0)"] for c in ("position", "velocity"))
    th, om = rows["Crank0"]
    rel, rel_om = rows[coupler]
    phi, phi_om = th + rel, om + rel_om
    vx = -om * np.sin(th) - phi_om * half * np.sin(phi) - u * np.sin(phi) - q * phi_om * np.cos(phi)
    vy = om * np.cos(th) + phi_om * half * np.cos(phi) + u * np.cos(phi) - q * phi_om * np.sin(phi)
    height = np.sin(th) + half * np.sin(phi) + q * np.cos(phi)
    return BALL_MASS * ((vx ** 2 + vy ** 2) / 2 + G * height)


def four_bar_check(n, acc, end, company=None):
    """With the ball on the coupler its energy counts with the rods', and it stays on its plane:
    pressed by its weight along the coupler's y axis, which stays upright on the branch, it
    neither lifts nor sinks."""
    def check(run):
        names = [f"Crank{k}" for k in range(n + 1)] + [f"Coupler{k}" for k in range(1, n + 1)]
        rows, t, gaps = loop_rows(run, names, n)
        th0 = rows["Crank0"][0]
        e = four_bar_energy(n, rows)
        ball = []
        if company == "ball_on_coupler":
            e = e + ball_on_coupler_energy(run, rows)
            gap = run.series("links/Rest")["generalized relative position (0)"]
            ball = [worst_above(np.abs(gap), m.SETTING_DEFAULTS["gTol"] + acc, "the ball stays on its plane")]
        # The energy's error grows with the bodies that carry it: the bound is the loops' per
        # five rods.
        energy_bound = (1e-8 + 100 * acc) * (2 * n + 1) / 5
        turns = np.max([np.abs(rows[f"Crank{k}"][0] - th0) for k in range(1, n + 1)], axis=0)
        level = np.max([np.abs(rows[f"Crank{k - 1}"][0] + rows[f"Coupler{k}"][0]) for k in range(1, n + 1)], axis=0)
        return [rows_reach_end(t, end),
                worst_above(np.max(gaps, axis=0), 1e-8 + acc, "constraints closed"),
                Check("no energy gained where no work is done", energy_gain(e), energy_bound),
                Check("no energy lost where nothing dissipates", float(np.max(e[0] - e)), energy_bound),
                worst_above(turns, 1e-8 + 10 * acc, "stays on its branch: every crank turns as crank 0"),
                worst_above(level, 1e-8 + 10 * acc, "stays on its branch: every coupler stays level")] + ball
    return check


def four_bar_cases(scope):
    """N = 2 under every code at 1e-8 and the base codes at each tolerance; N = 40 under the
    base codes at 1e-8; 5 s each (six horizontal passages)."""
    cases, end = [], 5.0
    for n in (2, 40):
        points = code_axes(scope) if n == 2 or scope == "full" else \
            code_axes(scope, codes=("DOPRI5", "RADAU5", "LSODE", "TimeStepping"), tolerances=(1e-8,))
        for code, tol, plot, t0, settings, axes in points:
            # Forty four-bars under time stepping take some 36 s alone, past 60 s on a loaded machine.
            cases.append(Case("four_bar", {"n": n, **axes}, "FourBars",
                              m.project(four_bar_system(n), integrator(code, 0, end, plot, tol)), end,
                              four_bar_check(n, accuracy(code, tol), end), timeout=60 if n == 2 else 180))
    comparisons = agreements("four_bar", [c for c in cases if c.axes["n"] == 2],
                             [("objects/Crank0", "generalized position (0)")])
    # The stepping schemes from a start a last bit past upright: their impulses near a flat
    # position are off along the direction that vanishes there by what their solves leave, and
    # which way a passage goes must be the velocity's, never the last bits' of the start; so
    # too beside a ball at rest, whose contact is solved by the iteration, and with a ball on a
    # coupler, whose contact joins the loop's block.
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=TILTED_START_CODES, tolerances=(1e-8,)):
        for company in (None, "resting_ball", "ball_on_coupler"):
            cases.append(Case("four_bar", {"n": 2, "start": "tilted", **({"company": company} if company else {}),
                                           **axes}, "FourBars",
                              m.project(four_bar_system(2, TILT, company), integrator(code, 0, end, plot, tol)), end,
                              four_bar_check(2, accuracy(code, tol), end, company), timeout=60))
    # The ball on the coupler under the base codes of smooth motion, from upright and tilted:
    # there the direct solve of the loop's block takes the contact's row with the joints'.
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=BALL_ON_COUPLER_CODES, tolerances=(1e-8,)):
        for start, tilt in ((None, 0.0), ("tilted", TILT)):
            cases.append(Case("four_bar", {"n": 2, **({"start": start} if start else {}), "company": "ball_on_coupler",
                                           **axes}, "FourBars",
                              m.project(four_bar_system(2, tilt, "ball_on_coupler"), integrator(code, 0, end, plot, tol)),
                              end, four_bar_check(2, accuracy(code, tol), end, "ball_on_coupler"), timeout=60))
    return cases + ball_on_coupler_at_scales(cases), comparisons


def ball_on_coupler_at_scales(cases):
    """RADAU5's runs of the ball on the coupler along the scale axis too (DOPRI5's are the
    family's base cases): the light ball's row and the loop's are told apart in ratios of their
    own, which no unit of the model may move."""
    from sweep_scale import at_scales
    return at_scales([c for c in cases if c.axes.get("company") == "ball_on_coupler" and c.axes.get("code") == "RADAU5"])


TILT = 1e-9
TILTED_START_CODES = ("TimeStepping", "ThetaTimeStepping", "HETS2", "TimeSteppingSSC")
BALL_ON_COUPLER_CODES = ("DOPRI5", "RADAU5", "LSODE")
