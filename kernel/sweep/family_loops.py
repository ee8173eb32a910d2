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
from sweep_axes import BASE_CODES, accuracy, agreements, code_axes, integrator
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


def loop_system(n, start):
    """`start` "upright" (cranks at pi/2, the first tip at +1 m/s) or "hanging" (at -pi/2,
    the same speed)."""
    theta = np.pi / 2 if start == "upright" else -np.pi / 2
    omega = -1.0 if start == "upright" else 1.0
    frames = "".join(m.frame(f"P{k}", (k, 0, 0)) for k in range(1, n + 1))
    # The coupler's points above crank k, k m from its end A.
    coupler_points = "".join(m.frame(f"K{k}", (k - n / 2, 0, 0)) for k in range(1, n + 1))
    objects = rod("Crank0", 1, theta, omega)
    objects += rod("Coupler", n, -theta, -omega, "../Object[Crank0]/Frame[B]", coupler_points)
    links = ""
    for k in range(1, n + 1):
        objects += rod(f"Crank{k}", 1, theta, omega, f"../Frame[P{k}]")
        links += (f'<Joint name="Loop{k}"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
                  f'<connect ref1="../Object[Coupler]/Frame[K{k}]" ref2="../Object[Crank{k}]/Frame[B]"/>'
                  "<forceDirection>[1,0;0,1;0,0]</forceDirection><forceLaw><BilateralConstraint/></forceLaw></Joint>")
    return m.system("Loop", frames=frames, objects=objects, links=links)


def loop_energy(n, rows):
    """Kinetic and potential energy of the cranks and the coupler from their angles."""
    energy = 0.0
    for k in range(n + 1):
        th, om = rows[f"Crank{k}"]
        energy = energy + om ** 2 / 6 + G * np.sin(th) / 2
    th0, om0 = rows["Crank0"]
    rel, rel_om = rows["Coupler"]
    phi, phi_om = th0 + rel, om0 + rel_om
    vx = -om0 * np.sin(th0) - phi_om * n / 2 * np.sin(phi)
    vy = om0 * np.cos(th0) + phi_om * n / 2 * np.cos(phi)
    return energy + (vx ** 2 + vy ** 2) / 2 + n ** 2 / 24 * phi_om ** 2 + G * (np.sin(th0) + n / 2 * np.sin(phi))


def loop_check(n, acc, end):
    def check(run):
        rows = {}
        for body in ["Crank0", "Coupler"] + [f"Crank{k}" for k in range(1, n + 1)]:
            s = run.series(f"objects/{body}")
            rows[body] = (s["generalized position (0)"], s["generalized velocity (0)"])
        t = run.series("objects/Crank0")["time"]
        th0 = rows["Crank0"][0]
        gaps = [np.hypot(*[run.series(f"links/Loop{k}")[f"generalized relative position ({i})"] for i in (0, 1)])
                for k in range(1, n + 1)]
        e = loop_energy(n, rows)
        checks = [rows_reach_end(t, end),
                  worst_above(np.max(gaps, axis=0), 1e-8 + acc, "constraints closed"),
                  Check("no energy gained where no work is done", energy_gain(e), 1e-8 + 100 * acc),
                  Check("no energy lost where nothing dissipates", float(np.max(e[0] - e)), 1e-8 + 100 * acc)]
        for k in range(1, n + 1):
            checks.append(worst_above(np.abs(rows[f"Crank{k}"][0] - th0), 1e-8 + 10 * acc,
                                      f"stays on its branch: crank {k} turns as crank 0"))
        checks.append(worst_above(np.abs(th0 + rows["Coupler"][0]), 1e-8 + 10 * acc,
                                  "stays on its branch: the coupler stays level"))
        return checks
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
    return cases, agreements("loops", [c for c in cases if "form" not in c.axes],
                             [("objects/Crank0", "generalized position (0)")])


# --- the orthogonal Bricard linkage: five rods (1 m, 1 kg) along edges of the unit cube from
# the origin, x, y, z, -x, -y, each turning about the axis normal to it and to the one before,
# the loop closed at (0, 0, 1) by a joint of three forces and two moments (free about x): one
# of its five rows depends on the others. Released at rest under gravity -y. The rods' square
# section of 0.1 m and the end angle of the first joint at 5 s, -0.230215 rad, are the IFToMM
# benchmark's (group A, Bricard's mechanism).

BRICARD = [  # (rod's direction, axis of its joint)
    ((1, 0, 0), "Y"), ((0, 1, 0), "Z"), ((0, 0, 1), "X"), ((-1, 0, 0), "Y"), ((0, -1, 0), "Z")]


def bricard_system():
    objects, observers = "", ""
    for k, (d, axis) in enumerate(BRICARD):
        half = [c / 2 for c in d]
        inertia = [[(0.02 / 12 if d[i] else 1.01 / 12) if i == j else 0 for j in range(3)] for i in range(3)]
        reference = "../Frame[O]" if k == 0 else f"../Object[Rod{k - 1}]/Frame[B]"
        objects += (f'<RigidBody name="Rod{k}"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
                    f'<plotFeature value="jv:generalizedVelocity">1</plotFeature><frameOfReference ref="{reference}"/>'
                    f"<frames>{m.frame('A', [-h for h in half])}{m.frame('B', half)}</frames>"
                    f'<frameForKinematics ref="Frame[A]"/><mass>1</mass><inertiaTensor>{m.mat(inertia)}</inertiaTensor>'
                    f"<stateDependentRotation><RotationAbout{axis}Axis/></stateDependentRotation></RigidBody>")
        observers += (f'<RigidBodyObserver name="Energy{k}"><plotFeature value="jv:energy">1</plotFeature>'
                      f'<rigidBody ref="../Object[Rod{k}]"/></RigidBodyObserver>')
    links = ('<Joint name="Loop"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
             '<connect ref1="../Frame[E]" ref2="../Object[Rod4]/Frame[B]"/>'
             "<forceDirection>[1,0,0;0,1,0;0,0,1]</forceDirection><forceLaw><BilateralConstraint/></forceLaw>"
             "<momentDirection>[0,0;1,0;0,1]</momentDirection><momentLaw><BilateralConstraint/></momentLaw>"
             "<disableAngleWarning>1</disableAngleWarning></Joint>")
    return m.system("Bricard", frames=m.frame("O") + m.frame("E", (0, 0, 1)), objects=objects, links=links,
                    observers=observers)


BRICARD_END_ANGLE = -0.230215


def bricard_check(acc, end, event_driven):
    """The energy kept and the loop closed; under an event-driven code (time stepping is of
    first order, its end angle a step's error away) the first joint's angle at the end the
    benchmark's, within its six digits and the code's error grown over 5 s."""
    def check(run):
        rod0 = run.series("objects/Rod0")
        t = rod0["time"]
        energy = sum(run.series(f"observers/Energy{k}")["kinetic energy"] +
                     run.series(f"observers/Energy{k}")["potential energy"] for k in range(5))
        gap = run.series("links/Loop")
        closure = np.max(np.abs([gap[f"generalized relative position ({i})"] for i in range(3)]), axis=0)
        return [rows_reach_end(t, end),
                worst_above(closure, 1e-8 + acc, "constraints closed"),
                Check("no energy gained where no work is done", energy_gain(energy), 1e-8 + 100 * acc),
                Check("no energy lost where nothing dissipates", float(np.max(energy[0] - energy)), 1e-8 + 100 * acc)] + \
            ([worst_difference(rod0["generalized position (0)"][-1], BRICARD_END_ANGLE, 1e-6 + 200 * acc,
                               "closed form: the benchmark's end angle of the first joint")] if event_driven else [])
    return check


def bricard_cases(scope):
    """The base codes at every tolerance (every code in the full run), 5 s each; a run that
    holds takes a second or two, one that drifts or hangs is stopped after 40 s."""
    cases, end = [], 5.0
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=None if scope == "full" else BASE_CODES):
        cases.append(Case("bricard", axes, "Bricard", m.project(bricard_system(), integrator(code, 0, end, plot, tol)),
                          end, bricard_check(accuracy(code, tol), end, code.event_driven), timeout=40))
    return cases, agreements("bricard", cases, [("objects/Rod0", "generalized position (0)")])
