"""A clutch: an annular disk (radii 0.1 and 0.2 m, 0.02 m wide, 1 kg, 0.02 kg m^2 about its axis)
spinning at 10 rad/s about the vertical, dropped 0.09 m onto a fixed disk of the same size on the
same axis (restitution 0, Coulomb friction mu on the faces). It lands at sqrt(2 h / g); the
landing's friction impulse mu m v takes mu m v rEff / I of its spin (rEff = 2/3 (ro^3 - ri^3) /
(ro^2 - ri^2), the annulus's friction radius), and then the friction moment mu m g rEff slows it
to a stop. Without friction it spins on. At rest on the disk it carries its weight."""
import numpy as np

import sweep_models as m
from family_contours import variant_axes
from sweep_axes import accuracy, agreements, integrator
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above, worst_difference

G = m.G
RO, RI, WIDTH, INERTIA, SPIN, GAP = 0.2, 0.1, 0.02, 0.02, 10.0, 0.09
R_EFF = 2 / 3 * (RO ** 3 - RI ** 3) / (RO ** 2 - RI ** 2)
AXIS_UP = "[0,1,0;0,0,1;1,0,0]"  # the disks' z axis along the world's y


def disk(name, frame):
    return (f'<Disk name="{name}"><frameOfReference ref="../Frame[{frame}]"/><outerRadius>{RO!r}</outerRadius>'
            f"<width>{WIDTH!r}</width><innerRadius>{RI!r}</innerRadius></Disk>")


def clutch_system(mu):
    body = m.point_body("Disk", [GAP + WIDTH, 0.0], [0.0, SPIN], frames=m.frame("K", orientation=AXIS_UP),
                        contours=disk("D", "K"), inertia=m.mat([[0.01, 0, 0], [0, INERTIA, 0], [0, 0, 0.01]]),
                        rotation="<stateDependentRotation><RotationAboutYAxis/></stateDependentRotation>")
    contact = ('<DiskContact name="Clutch"><plotFeature value="jv:generalizedRelativePosition">1</plotFeature>'
               '<plotFeature value="jv:generalizedForce">1</plotFeature>'
               '<connect ref1="../Contour[Ground]" ref2="../Object[Disk]/Contour[D]"/>'
               "<normalForceLaw><UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact>"
               "<restitutionCoefficient>0</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw>"
               f"<tangentialForceLaw><PlanarCoulombFriction><frictionCoefficient>{mu!r}</frictionCoefficient>"
               "</PlanarCoulombFriction></tangentialForceLaw></DiskContact>")
    return m.system("Clutch", frames=m.frame("D0", orientation=AXIS_UP), contours=disk("Ground", "D0"),
                    objects=body, links=contact)


def spin(t, mu):
    """The closed-form spin: SPIN until the landing, then less the impulse's share, slowing to 0."""
    T = np.sqrt(2 * GAP / G)
    after = SPIN - mu * np.sqrt(2 * G * GAP) * R_EFF / INERTIA
    return np.where(t < T, SPIN, np.maximum(after - mu * G * R_EFF / INERTIA * (t - T), 0.0))


def clutch_check(mu, acc, end):
    T = np.sqrt(2 * GAP / G)

    def check(run):
        b, c = run.series("objects/Disk"), run.series("links/Clutch")
        t, y, v, w = (b["time"], b["generalized position (0)"], b["generalized velocity (0)"],
                      b["generalized velocity (1)"])
        g, f, friction = c["generalized relative position (0)"], c["generalized force (0)"], c["generalized force (1)"]
        energy = G * y + v ** 2 / 2 + INERTIA * w ** 2 / 2
        resting = t > T + 0.05
        # The spin's kinks (landing, stop) are events: a row may sit on either side of one.
        rows = (np.abs(t - T) > 2e-3) & (np.abs(spin(t, mu)) > 1e-3 + 1e3 * acc) | (t > end - 0.1)
        return [rows_reach_end(t, end),
                worst_above(-g, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                Check("no energy gained where no work is done", energy_gain(energy), 1e-8 + 10 * acc),
                worst_above(np.abs(friction) - mu * np.maximum(f, 0), 1e-6 + 1e3 * acc,
                            "friction within its cone"),
                worst_difference(f[resting], G, 1e-6 + 1e3 * acc, "a body at rest carries its load"),
                worst_difference(w[rows], spin(t[rows], mu), 1e-6 + 1e3 * acc,
                                 "closed form: the landing's impulse and the friction moment slow the spin")]
    return check


def disk_cases(scope):
    cases = []
    end = 1.0
    for mu in (0.3, 0.0):
        for code, tol, plot, t0, settings, axes in variant_axes(scope, mu > 0):
            cases.append(Case("disks", {"mu": mu, **axes}, "Clutch",
                              m.project(clutch_system(mu), integrator(code, 0, end, plot, tol)), end,
                              clutch_check(mu, accuracy(code, tol), end)))
    return cases, agreements("disks", cases, [("objects/Disk", "generalized position (0)"),
                                               ("objects/Disk", "generalized velocity (1)")])
