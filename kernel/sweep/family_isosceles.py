"""The isosceles slider crank: a crank and a coupler of one length (1 m, 1 kg, thin), the crank
about the origin, the coupler hung on its tip, a slider (1 kg) on the x axis held on the
coupler's tip, no gravity; from 0.3 rad at 2 rad/s. Where the crank stands upright the slider is
at x = 0, under the crank's pivot, and the mechanism may go on either way: the slider through
x = 0 (the coupler mirrors the crank, x = 2 cos θ) or the coupler folding onto the crank (the
slider resting at 0). The slider moves there at −2θ' on the first branch and not at all on the
second, so its velocity tells the branch: it goes on. On it the kinetic energy is
I(θ)·θ'²/2 with I(θ) = 2/3 + 6 sin²θ, and the crank turns on through every passage (at π/2,
3π/2, ...). The loop is closed by a joint of two forces (form "Joint"), or its coupler's angle
and slider's place are solved from the crank's by a joint constraint (form "JointConstraint",
the two bodies without states of their own)."""
import re

import numpy as np

import sweep_models as m
from family_loops import rod
from sweep_axes import BASE_CODES, START_TIMES, accuracy, agreements, code_axes, integrator
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above, worst_difference
from sweep_scale import SCALES, Scaled

THETA0, OMEGA0, END = 0.3, 2.0, 4.0


def inertia(theta):
    return 2 / 3 + 6 * np.sin(theta) ** 2


def end_angle():
    """The crank's angle at END on the branch that goes on (Simpson's rule for the time to an
    angle, bisection for the angle)."""
    energy = inertia(THETA0) * OMEGA0 ** 2 / 2

    def time_to(theta, points=20001):
        grid = np.linspace(THETA0, theta, points)
        f = np.sqrt(inertia(grid) / (2 * energy))
        return (grid[1] - grid[0]) / 3 * (f[0] + f[-1] + 4 * f[1:-1:2].sum() + 2 * f[2:-1:2].sum())
    lo, hi = THETA0, THETA0 + END * OMEGA0 * 2
    for _ in range(80):
        mid = (lo + hi) / 2
        lo, hi = (mid, hi) if time_to(mid) < END else (lo, mid)
    return (lo + hi) / 2


def isosceles_system(form):
    psi0, x0 = -2 * THETA0, 2 * np.cos(THETA0)
    slider = ('<RigidBody name="Slider"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
              '<plotFeature value="jv:generalizedVelocity">1</plotFeature>'
              + ("" if form == "JointConstraint" else
                 f"<generalizedInitialPosition>{m.vec([x0])}</generalizedInitialPosition>"
                 f"<generalizedInitialVelocity>{m.vec([-2 * np.sin(THETA0) * OMEGA0])}</generalizedInitialVelocity>")
              + "<frames/><mass>1</mass><inertiaTensor>[0.01,0,0;0,0.01,0;0,0,0.01]</inertiaTensor>"
              "<stateDependentTranslation><TranslationAlongXAxis/></stateDependentTranslation></RigidBody>")
    coupler = rod("Coupler", 1, psi0, -2 * OMEGA0, "../Object[Crank]/Frame[B]")
    if form == "JointConstraint":
        coupler = coupler.replace(f"<generalizedInitialPosition>{m.vec([psi0])}</generalizedInitialPosition>", "")
        coupler = coupler.replace(f"<generalizedInitialVelocity>{m.vec([-2 * OMEGA0])}</generalizedInitialVelocity>", "")
    objects = rod("Crank", 1, THETA0, OMEGA0) + coupler + slider
    links, constraints = "", ""
    if form == "Joint":
        links = ('<Joint name="Loop"><connect ref1="../Object[Coupler]/Frame[B]" ref2="../Object[Slider]/Frame[C]"/>'
                 "<forceDirection>[1,0;0,1;0,0]</forceDirection><forceLaw><BilateralConstraint/></forceLaw></Joint>")
    else:
        constraints = ('<JointConstraint name="Loop"><dependentRigidBodyOnFirstSide ref="../Object[Coupler]"/>'
                       '<dependentRigidBodyOnSecondSide ref="../Object[Slider]"/>'
                       '<independentRigidBody ref="../Object[Crank]"/>'
                       '<connect ref1="../Object[Coupler]/Frame[B]" ref2="../Object[Slider]/Frame[C]"/>'
                       f"<forceDirection>[1,0;0,1;0,0]</forceDirection><initialGuess>{m.vec([psi0, x0])}</initialGuess>"
                       "</JointConstraint>")
    xml = m.system("Isosceles", objects=objects, links=links)
    return xml.replace("<constraints/>", f"<constraints>{constraints}</constraints>").replace(
        f"[0;{m.num(-m.G)};0]", "[0;0;0]")


def passage_energy_change(t, theta, energy, near=5.5e-3, beside=10.5e-3):
    """The largest change of the energy, in parts of it, at the rows within `near` of a passage
    (the crank upright, θ = π/2 + kπ) from the median of the rows between `near` and `beside`
    from it on both sides: a row there is the solution's as the steps' ends about it are,
    whatever drift the run gathered before (0 where no passage has rows on both sides)."""
    turn = np.floor((theta - np.pi / 2) / np.pi)
    worst = 0.0
    for k in np.nonzero(np.diff(turn))[0]:
        distance = np.abs(t - t[k + 1])
        rows_beside = energy[(distance > near) & (distance < beside)]
        if rows_beside.size == 0:
            continue
        reference = np.median(rows_beside)
        worst = max(worst, float(np.max(np.abs(energy[distance < near] - reference)) / reference))
    return worst


def isosceles_check(acc, t0=0.0, about_passages=False):
    """The rows' invariants; about_passages (an event-driven code): the rows about each passage
    keep the energy of the rows beside them within the code's accuracy, in parts of it."""
    def check(run):
        crank, coupler, slider = (run.series(f"objects/{b}") for b in ("Crank", "Coupler", "Slider"))
        t = crank["time"] - t0
        theta, omega = crank["generalized position (0)"], crank["generalized velocity (0)"]
        beta = theta + coupler["generalized position (0)"]
        x = slider["generalized position (0)"]
        closure = np.hypot(np.cos(theta) + np.cos(beta) - x, np.sin(theta) + np.sin(beta))
        energy = inertia(theta) * omega ** 2 / 2
        passage = ([Check("the rows about each passage keep the energy of the rows beside it",
                          passage_energy_change(t, theta, energy), acc)] if about_passages else [])
        return [rows_reach_end(t, END),
                worst_above(closure, 1e-8 + acc, "constraints closed"),
                worst_above(np.abs(x - 2 * np.cos(theta)), 1e-8 + 10 * acc,
                            "stays on its branch: the slider goes on through x = 0 (x = 2 cos θ)"),
                worst_above(-omega, 0, "the crank turns on through every passage"),
                Check("no energy gained where no work is done", energy_gain(energy), 1e-8 + 100 * acc),
                Check("no energy lost where nothing dissipates", float(np.max(energy[0] - energy)), 1e-8 + 100 * acc),
                worst_difference(theta[-1], end_angle(), 1e-6 + 1000 * acc,
                                 "closed form: the crank's angle at the end")] + passage
    return check


def index_forms_along_scale_and_start(name, forms):
    """The Joint form under a code's index forms at 1e-8 in the scale axis's units and started
    late: whether such a form goes on through x = 0 or stops there reads angles and ratios of
    its own step, whatever the model's units and the time."""
    cases = []
    for index_form in forms:
        code, tol = m.in_form(m.CODES[name], index_form), 1e-8
        axes = {"loop": "Joint", "code": name, "form": index_form, "tol": tol}
        base = m.project(isosceles_system("Joint"), integrator(code, 0, END, 1e-3, tol))
        for scale_name, mass, length in SCALES:
            case = Case("isosceles_crank", dict(axes, scale=scale_name), "Isosceles", "", END,
                        isosceles_check(accuracy(code, tol), about_passages=True))
            case.scale = Scaled(base, mass, length)
            case.xml = case.scale.xml
            cases.append(case)
        for t0 in START_TIMES[1:]:
            cases.append(Case("isosceles_crank", dict(axes, t0=t0), "Isosceles",
                              m.project(isosceles_system("Joint"), integrator(code, t0, t0 + END, 1e-3, tol)), END,
                              isosceles_check(accuracy(code, tol), t0, True)))
    return cases


def implicit_euler_along_steps_scale_and_start():
    """The joint constraint's form under implicit Euler at other steps, in the scale axis's units
    and started late: near the dead centre its rates jump among neighbouring crank angles, and
    where its Newton iteration creeps there the step ends within those jumps, read against the
    second differences of its own residual whatever the units, the step and the time."""
    code, cases = m.CODES["ImplicitEuler"], []
    axes = {"loop": "JointConstraint", "code": "ImplicitEuler"}
    for tol in (1e-6, 1e-10):
        cases.append(Case("isosceles_crank", dict(axes, tol=tol), "Isosceles",
                          m.project(isosceles_system("JointConstraint"), integrator(code, 0, END, 1e-3, tol)), END,
                          isosceles_check(accuracy(code, tol))))
    base = m.project(isosceles_system("JointConstraint"), integrator(code, 0, END, 1e-3, 1e-8))
    # The closure's initial guess holds the coupler's angle and the slider's place: only the
    # second is a length.
    guess = re.search(r"<initialGuess>\[([^;]*);([^\]]*)\]</initialGuess>", base)
    for scale_name, mass, length in SCALES:
        case = Case("isosceles_crank", dict(axes, tol=1e-8, scale=scale_name), "Isosceles", "", END,
                    isosceles_check(accuracy(code, 1e-8)))
        case.scale = Scaled(base.replace(guess.group(), ""), mass, length)
        scaled_guess = f"<initialGuess>[{guess.group(1)};{m.num(float(guess.group(2)) * length)}]</initialGuess>"
        case.xml = case.scale.xml.replace("</forceDirection>", "</forceDirection>" + scaled_guess, 1)
        cases.append(case)
    for t0 in START_TIMES[1:]:
        cases.append(Case("isosceles_crank", dict(axes, tol=1e-8, t0=t0), "Isosceles",
                          m.project(isosceles_system("JointConstraint"), integrator(code, t0, t0 + END, 1e-3, 1e-8)),
                          END, isosceles_check(accuracy(code, 1e-8), t0)))
    return cases


def isosceles_cases(scope):
    """Both forms under every code at 1e-8 and the base codes at each tolerance, in each index
    form a code offers at 1e-8, and the base codes started late (where a step is a few round-offs
    of the time, a rule that switches within one finds no step that crosses it)."""
    cases = []
    for form in ("Joint", "JointConstraint"):
        for code, tol, plot, t0, settings, axes in code_axes(scope):
            cases.append(Case("isosceles_crank", {"loop": form, **axes}, "Isosceles",
                              m.project(isosceles_system(form), integrator(code, 0, END, plot, tol)), END,
                              isosceles_check(accuracy(code, tol), about_passages=code.event_driven)))
        for name, forms in m.INDEX_FORMS.items():
            for index_form in forms:
                code, tol = m.in_form(m.CODES[name], index_form), 1e-8
                cases.append(Case("isosceles_crank",
                                  {"loop": form, "code": name, "form": index_form, "tol": tol}, "Isosceles",
                                  m.project(isosceles_system(form), integrator(code, 0, END, 1e-3, tol)), END,
                                  isosceles_check(accuracy(code, tol), about_passages=True)))
        for name in BASE_CODES if scope != "reduced" else ():
            code, tol = m.CODES[name], 1e-8
            if not code.event_driven:
                continue
            for t0 in START_TIMES[1:]:
                cases.append(Case("isosceles_crank", {"loop": form, "code": name, "tol": tol, "t0": t0}, "Isosceles",
                                  m.project(isosceles_system(form), integrator(code, t0, t0 + END, 1e-3, tol)), END,
                                  isosceles_check(accuracy(code, tol), t0, True)))
    if scope != "reduced":
        cases += index_forms_along_scale_and_start("LSODI", ("DAE2", "GGL"))
        cases += implicit_euler_along_steps_scale_and_start()
    return cases, agreements("isosceles_crank", [c for c in cases if "form" not in c.axes and "t0" not in c.axes],
                             [("objects/Crank", "generalized position (0)")])
