"""Point masses moving along x, each on a linear spring to the world (and some coupled by a
spring to the next), whose states hold entries of very different sizes, under the implicit
Euler scheme: its Newton iteration holds each entry to a share of its own scale, an entry near
zero to a share of the largest. The scheme's own solution of a linear motion is a closed form,
z_n = (I - h A)^-n z_0 of z' = A z, and each body's end state must meet it to a share of that
body's own amplitude, whatever the others' sizes: entries at 1e-3, 1e-4 and 1e-5 of the largest
(on both sides of the share and one beyond), lengths of millimetres beside kilometres, a body at
rest beside a moving one, a body at rest between two stiff springs whose forces cancel, a light
body on a stiff spring to a heavy one; in other units of mass and length and from t = 1e6. The
same end state under DOPRI5 at 1e-12 is the motion's, from which the scheme strays by its own
first-order error only. No step may stop unconverged: the motions are smooth."""
import numpy as np

import sweep_models as m
from sweep_axes import stepping_step
from sweep_cases import Case, Check, Comparison, rows_reach_end

OMEGA = 2 * np.pi  # each spring to the world at 1 Hz of its body


class Body:
    """A point mass on x: its mass (kg), start offset from its rest and speed (m, m/s), where it
    rests (m), its spring to the world as a share of the 1 Hz one, and the pull (N over its 1 Hz
    stiffness times 1 m) of two springs stretched by 1 m each way that hold it at its rest."""

    def __init__(self, mass=1.0, offset=0.0, speed=0.0, rest=0.0, to_world=1.0, pull=0.0):
        self.mass, self.offset, self.speed, self.rest = mass, offset, speed, rest
        self.to_world, self.pull = to_world, pull


def variant_table():
    """name: (bodies, couplings (i, j, stiffness over the lighter's 1 Hz one))."""
    return {
        # Entries at about 1e-3, 1e-4 and 1e-5 of the largest: above, at and below the share
        # below which an entry counts as near zero.
        "spread": ([Body(offset=1.0), Body(offset=1e-3), Body(offset=1e-4), Body(offset=1e-5)], ()),
        # Millimetres beside kilometres.
        "mm_against_km": ([Body(offset=1e3), Body(offset=1e-3)], ()),
        # A body at rest (exactly, at its spring's rest) beside a moving one.
        "at_rest_beside": ([Body(offset=1.0), Body()], ()),
        # A body moving slowly beside a fast one: its speed 1e-5 of the other's.
        "slow_beside_fast": ([Body(speed=1.0), Body(speed=1e-5)], ()),
        # A body at rest at 1.3 m between two springs whose forces (1e6 and 1e9 of its 1 Hz
        # stiffness times 1 m) cancel there, beside a moving one: its rate is a few round-offs
        # of those forces (1.3 - 0.3 and 1.3 - 2.3 are not opposites in floating point), far
        # above a share of the largest entry, and no state it can hold comes nearer.
        "pretensioned_at_rest": ([Body(offset=1.0), Body(rest=1.3, to_world=0.0, pull=1e6)], ()),
        "hard_pretensioned_at_rest": ([Body(offset=1.0), Body(rest=1.3, to_world=0.0, pull=1e9)], ()),
        # A light body (1e-6 of the other's mass) on a spring of 10 Hz of its own to a heavy one,
        # which drives it.
        "light_on_heavy": ([Body(offset=1.0), Body(mass=1e-6, offset=1.0, to_world=0.0)], ((0, 1, 100.0),)),
    }


VARIANTS = variant_table()
# (name, mass factor, length factor) of the model's own units.
UNITS = (("base", 1.0, 1.0), ("mass*1e-3", 1e-3, 1.0), ("mass*1e3", 1e3, 1.0), ("length*1e-3", 1.0, 1e-3),
         ("length*1e3", 1.0, 1e3))


def stiffness_matrix(variant):
    """K (N/m) about the bodies' rests and M (kg) of the variant in its base units."""
    bodies, couplings = VARIANTS[variant]
    n = len(bodies)
    K = np.zeros((n, n))
    for i, b in enumerate(bodies):
        K[i, i] += (b.to_world + b.pull) * b.mass * OMEGA ** 2
    for i, j, share in couplings:
        k = share * min(bodies[i].mass, bodies[j].mass) * OMEGA ** 2
        K[i, i] += k
        K[j, j] += k
        K[i, j] -= k
        K[j, i] -= k
    return K, np.diag([b.mass for b in bodies])


def spring(name, ref1, ref2, stiffness, unloaded=0.0):
    return (f'<DirectionalSpringDamper name="{name}"><connect ref1="{ref1}" ref2="{ref2}"/>'
            '<frameOfReference>"firstFrame"</frameOfReference><forceDirection>[1;0;0]</forceDirection>'
            f"<forceFunction><LinearSpringDamperForce><stiffnessCoefficient>{m.num(stiffness)}</stiffnessCoefficient>"
            "<dampingCoefficient>0.0</dampingCoefficient></LinearSpringDamperForce></forceFunction>"
            f"<unloadedLength>{m.num(unloaded)}</unloadedLength></DirectionalSpringDamper>")


def oscillators_system(variant, mass_unit, length_unit):
    bodies, couplings = VARIANTS[variant]
    objects = links = ""
    for i, b in enumerate(bodies):
        mass = b.mass * mass_unit
        objects += m.point_body(f"B{i}", [(b.rest + b.offset) * length_unit], [b.speed * length_unit],
                                translation="TranslationAlongXAxis", mass=mass, contours="",
                                inertia=m.mat(np.eye(3) * 0.01 * mass * length_unit ** 2))
        if b.to_world:
            links += spring(f"S{i}", "../Frame[I]", f"../Object[B{i}]/Frame[C]", b.to_world * mass * OMEGA ** 2,
                            b.rest * length_unit)
        if b.pull:
            stiff = b.pull * mass * OMEGA ** 2 / 2
            for side, stretch in (("Left", -1.0), ("Right", 1.0)):
                links += spring(f"{side}{i}", "../Frame[I]", f"../Object[B{i}]/Frame[C]", stiff,
                                (b.rest + stretch) * length_unit)
    for i, j, share in couplings:
        k = share * min(bodies[i].mass, bodies[j].mass) * mass_unit * OMEGA ** 2
        links += spring(f"C{i}{j}", f"../Object[B{i}]/Frame[C]", f"../Object[B{j}]/Frame[C]", k,
                        (bodies[j].rest - bodies[i].rest) * length_unit)
    return m.system("Oscillators", objects=objects, links=links)


def scheme_solution(variant, h, steps):
    """The implicit Euler scheme's own end offsets from the rests and velocities, in the base
    units: z_(n+1) = z_n + h A z_(n+1) of z' = A z."""
    bodies, _ = VARIANTS[variant]
    K, M = stiffness_matrix(variant)
    n = len(bodies)
    A = np.block([[np.zeros((n, n)), np.eye(n)], [-np.linalg.solve(M, K), np.zeros((n, n))]])
    step = np.linalg.inv(np.eye(2 * n) - h * A)
    z = np.array([b.offset for b in bodies] + [b.speed for b in bodies], dtype=float)
    for _ in range(steps):
        z = step @ z
    return z[:n], z[n:]


def own_scales(variant):
    """Each body's own amplitude, of its offset and of its speed over 1 Hz; a body at rest is
    measured against the unit of the family, 1 m."""
    bodies, _ = VARIANTS[variant]
    scale = np.array([max(abs(b.offset), abs(b.speed) / OMEGA) for b in bodies])
    return np.where(scale > 0, scale, 1.0)


# Each body's end state against the scheme's own solution, as a share of its own amplitude: the
# iteration holds each entry to 1e-10 of its scale a step, a near-zero one to 1e-10 of the
# share of the largest, and the 1e4 steps' errors add up to far less than 1e-6 of the motion.
SCHEME_SHARE = 1e-6


def end_state(run, i, length):
    b = run.series(f"objects/B{i}")
    return b["time"], b["generalized position (0)"][-1] / length, b["generalized velocity (0)"][-1] / length


def scheme_check(variant, length, h, end, t0):
    bodies, _ = VARIANTS[variant]
    q_ref, u_ref = scheme_solution(variant, h, int(round(end / h)))
    scale = own_scales(variant)

    def check(run):
        checks = []
        for i, b in enumerate(bodies):
            t, q, u = end_state(run, i, length)
            checks.append(Check(f"B{i}'s end position the scheme's own, in its own amplitude",
                                abs(q - b.rest - q_ref[i]) / scale[i], SCHEME_SHARE))
            checks.append(Check(f"B{i}'s end velocity the scheme's own, in its own amplitude times 1 Hz",
                                abs(u - u_ref[i]) / (OMEGA * scale[i]), SCHEME_SHARE))
        return [rows_reach_end(t - t0, end)] + checks
    return check


def reference_check(end, t0):
    def check(run):
        return [rows_reach_end(run.series("objects/B0")["time"] - t0, end)]
    return check


def compare_reference(variant, length, h, end):
    """The scheme against DOPRI5 at 1e-12: each body's end state within the scheme's first-order
    error over the run, 2 w^2 h T of its own amplitude at the fastest mode's w."""
    bodies, _ = VARIANTS[variant]
    K, M = stiffness_matrix(variant)
    fastest = np.sqrt(np.max(np.abs(np.linalg.eigvals(np.linalg.solve(M, K)))))
    bound = 2 * fastest ** 2 * h * end
    scale = own_scales(variant)

    def check(reference, euler):
        checks = []
        for i in range(len(bodies)):
            _, qa, ua = end_state(reference, i, length)
            _, qb, ub = end_state(euler, i, length)
            checks.append(Check(f"B{i}'s end position the motion's within the scheme's error",
                                abs(qb - qa) / scale[i], bound))
            checks.append(Check(f"B{i}'s end velocity the motion's within the scheme's error",
                                abs(ub - ua) / (fastest * scale[i]), bound))
        return checks
    return check


def euler_cases(scope):
    """Each variant in each unit from 0 (in the base units from 1e6 too), under the implicit
    Euler scheme at the step of 1e-8, in its full and its reduced form (under --reduced the full
    form only), and under DOPRI5 at 1e-12 as the reference."""
    cases, comparisons = [], []
    end, tol = 1.0, 1e-8
    h = stepping_step(tol)
    euler = m.CODES["ImplicitEuler"]
    forms = [("full", euler), ("reduced", m.Code(euler.element, False, "<reducedForm>1</reducedForm>"))]
    if scope == "reduced":
        forms = forms[:1]
    for variant in VARIANTS:
        for unit, mass_unit, length_unit in UNITS:
            for t0 in ((0.0, 1e6) if unit == "base" else (0.0,)):
                axes = {"motion": variant, "units": unit, "t0": t0}
                system = oscillators_system(variant, mass_unit, length_unit)
                reference = Case("euler_scales", dict(axes, code="DOPRI5", tol=1e-12), "Oscillators",
                                 m.project(system, m.CODES["DOPRI5"].xml(t0, t0 + end, 1e-2, 1e-12 * min(length_unit, 1))),
                                 end, reference_check(end, t0))
                cases.append(reference)
                for form, code in forms:
                    case = Case("euler_scales", dict(axes, code="ImplicitEuler", form=form, step=h), "Oscillators",
                                m.project(system, code.xml(t0, t0 + end, 1e-2, tol, h)), end,
                                scheme_check(variant, length_unit, h, end, t0))
                    cases.append(case)
                    comparisons.append(Comparison("euler_scales", dict(axes, code=f"ImplicitEuler {form} against DOPRI5"),
                                                  [reference, case], compare_reference(variant, length_unit, h, end)))
    return cases, comparisons
