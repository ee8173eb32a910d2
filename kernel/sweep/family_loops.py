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
from sweep_axes import accuracy, agreements, code_axes, integrator
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above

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
