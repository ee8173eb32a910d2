"""The axes every family runs along: codes and their tolerances, plot steps, start times and the
settings a user may give. The default run takes each axis one at a time from a base point (the
base codes at 1e-8, plot step 1e-3, from t = 0, default settings); the full run takes their
products."""
import numpy as np

import sweep_models as m

BASE_CODES = ("DOPRI5", "RADAU5", "LSODE", "TimeStepping")
TOLERANCES = (1e-6, 1e-8, 1e-10)
PLOT_STEPS = (1e-3, 1e-2)
START_TIMES = (0.0, 1e6, 1e8)
# Each setting at 1e3 and 1e6 times its default.
SETTING_FACTORS = (1e3, 1e6)


def stepping_step(tol):
    """The fixed step a time-stepping scheme takes for a tolerance: its root (1e-8: 1e-4 s)."""
    return tol ** 0.5


def accuracy(code, tol):
    """The position error a code's solution may carry at a tolerance: for the event-driven codes
    a hundred times the tolerance (a global error of steps each within it), for time stepping
    ten steps of travel at 1 m/s (its events land on its grid)."""
    return 100 * tol if code.event_driven else 10 * stepping_step(tol)


def integrator(code, t0, t1, plot, tol):
    return code.xml(t0, t1, plot, tol, stepping_step(tol))


def code_axes(scope, codes=None, tolerances=TOLERANCES, plot_axes=False, start_axes=False, settings_axes=False):
    """(code, tolerance, plot step, start time, settings, axes) of a family's runs. `codes`
    (names) bounds the codes; scope "default" takes every code at 1e-8 and the base codes
    along the other axes, "full" every code along every axis, "reduced" every event-driven
    code at 1e-8 only and time stepping at 1e-6 where the family takes it."""
    full = scope == "full"
    names = list(codes) if codes else [n for n in m.CODES if n not in m.ON_REQUEST]
    base = [n for n in names if n in BASE_CODES] or names[:1]
    seen = set()

    def point(name, tol, plot=1e-3, t0=0.0, settings=None):
        settings = settings or {}
        key = (name, tol, plot, t0, tuple(sorted(settings.items())))
        if key in seen:
            return None
        seen.add(key)
        axes = {"code": name, "tol": tol, "plot": plot}
        if start_axes:
            axes["t0"] = t0
        if settings_axes:
            axes["settings"] = ",".join(f"{k}={v:g}" for k, v in settings.items()) or "default"
        return m.CODES[name], tol, plot, t0, settings, axes

    points = []
    middle = 1e-8 if 1e-8 in tolerances else tolerances[0]
    if scope == "reduced":
        # Under the sanitizers: each event-driven code once, time stepping at its longest step
        # (points of the default run, so that its known failures are known here).
        for name in names:
            if m.CODES[name].event_driven:
                points.append(point(name, middle))
            elif name in base and TOLERANCES[0] in tolerances:
                points.append(point(name, TOLERANCES[0]))
        return [p for p in points if p is not None]
    for name in names:
        points.append(point(name, middle))
    for name in (names if full else base):
        for tol in tolerances:
            # Time stepping at 1e-10 takes 1e-5 s steps, minutes a run: the full run's.
            if not (full or m.CODES[name].event_driven or tol > TOLERANCES[1]):
                continue
            points.append(point(name, tol))
            if plot_axes:
                for plot in PLOT_STEPS:
                    points.append(point(name, tol, plot))
    event_base = [n for n in (names if full else base) if m.CODES[n].event_driven]
    if start_axes:
        for name in event_base:
            for t0 in START_TIMES:
                points.append(point(name, middle, t0=t0))
    if settings_axes:
        for name in (event_base if full else event_base[:1]):
            for key in m.SETTING_ORDER:
                for factor in SETTING_FACTORS:
                    points.append(point(name, middle, settings={key: m.SETTING_DEFAULTS[key] * factor}))
    return [p for p in points if p is not None]


class EnergyErrors:
    """What a family of conservative motions gives its agreements: `energy(run)`, the energy at a
    run's rows; `bound(case)`, what the case's own check allows its energy to lose or gain; and
    `raised(case)`, the runs (a run, the same started with a little more energy and with half
    that more) that show how far a column moves per joule the energy is off, or None."""

    def __init__(self, energy, bound, raised):
        self.energy, self.bound, self.raised = energy, bound, raised

    def error(self, run):
        """The most the run's energy is off its start."""
        e = self.energy(run)
        return float(np.max(np.abs(e - e[0]))) if len(e) else 0.0


def column_per_joule(base, raised, path, label, energy):
    """How far the column of the raised run moves off the base run's, at most over the rows, per
    joule of the energy it starts with above the base run's; and the base's and raised run's
    energy errors against that raise (the raise, not their errors, must move the column)."""
    sb, sr = base.series(path), raised.series(path)
    moved = np.abs(sr[label] - np.interp(sr["time"], sb["time"], sb[label]))
    raise_ = abs(float(energy.energy(raised)[0] - energy.energy(base)[0]))
    noise = energy.error(base) + energy.error(raised)
    return (float(np.max(moved)) / raise_ if raise_ > 0 else np.inf), (noise / raise_ if raise_ > 0 else np.inf)


def agreements(family, cases, columns, energy=None):
    """Comparisons of a family's runs that must agree: each at 1e-8 with the same at 1e-10
    (within the looser one's accuracy), and each code at 1e-10 with DOPRI5 at 1e-10 (within
    the larger of the two accuracies). `columns`: (series path, column label) compared, at
    the rows of the first run.

    `energy` (EnergyErrors), for a conservative motion of one freedom whose period turns with
    its energy (a loop creeping over its upright position, Bricard's linkage swinging): there a
    code's honest global error is mostly the energy it lost or gained, carried into the phase
    over the run, and no bound in the code's tolerance alone holds it (LSODE keeps its steps'
    error near its tolerance, and on the loop its crank angle at 1e-8 is 3e-5 rad off, within
    its energy error of 1.3e-5 J at 6.2 rad/J, where the bound of its accuracy asked 1e-5 rad).
    The bound adds to the accuracy what the two runs' own energy errors move the column: each
    run's largest energy error, at most what its own check allows, times the column's largest
    shift per joule, measured on the runs `energy.raised` gives (the same code at 1e-10 started
    with a little more energy, and with half that more). The energy is raised at the start, so
    that the shift has the whole run to grow, more than an error gathered along the way. What
    the pair exists
    to find still fails it: a run on another branch or a row off by its interpolation moves the
    column by far more than its energy error can, and a drift that takes the energy past its
    own check's bound adds no more than that bound. A fault that moves the column only as far
    as an energy error within that bound would is left to the energy check. The raise must
    stand a decade above the runs' own energy errors, so that the shift a joule it gives is the
    raise's to a tenth, and half the raise must give the same shift a joule to a tenth: a raised
    run that left the branch or a motion that parts faster than in proportion to its energy
    gives no measure, and fails the pair rather than loosening it."""
    from sweep_cases import Check, Comparison, worst_difference

    def key(case, **changed):
        axes = dict(case.axes, **changed)
        return tuple(sorted((k, str(v)) for k, v in axes.items()))

    by_axes = {key(c): c for c in cases}

    def check_within(bound, compared):
        raised_cases = energy.raised(compared[0]) if energy is not None else None
        allowed = [energy.bound(c) for c in compared] if raised_cases is not None else []

        def check(a, b, base=None, raised=None, half=None):
            checks = []
            for path, label in columns:
                sa, sb = a.series(path), b.series(path)
                other = np.interp(sa["time"], sb["time"], sb[label])
                if base is None:
                    checks.append(worst_difference(other, sa[label], bound, f"agree on {path} {label}"))
                    continue
                per_joule, noise = column_per_joule(base, raised, path, label, energy)
                half_per_joule, half_noise = column_per_joule(base, half, path, label, energy)
                checks.append(Check(f"the runs started with more energy move {path} {label} by their raise, "
                                    "not by the runs' own energy errors", max(noise, half_noise), 0.1))
                checks.append(Check(f"half the raise moves {path} {label} as far a joule",
                                    abs(half_per_joule / per_joule - 1) if per_joule > 0 else np.inf, 0.1))
                errors = sum(min(energy.error(r), limit) for r, limit in zip((a, b), allowed))
                checks.append(worst_difference(other, sa[label], bound + per_joule * errors,
                                               f"agree on {path} {label} within the codes' accuracy and the "
                                               "runs' energy errors"))
            return checks
        return compared + list(raised_cases or ()), check

    comparisons = []
    for c in cases:
        code = m.CODES[c.axes["code"]]
        if c.axes.get("tol") == 1e-8 and key(c, tol=1e-10) in by_axes:
            fine = by_axes[key(c, tol=1e-10)]
            runs, check = check_within(10 * accuracy(code, 1e-8), [c, fine])
            comparisons.append(Comparison(family, dict(c.axes, tol="1e-08 against 1e-10"), runs, check))
        if c.axes.get("tol") == 1e-10 and c.axes["code"] != "DOPRI5" and key(c, code="DOPRI5") in by_axes:
            reference = by_axes[key(c, code="DOPRI5")]
            bound = 10 * max(accuracy(code, 1e-10), accuracy(m.CODES["DOPRI5"], 1e-10))
            runs, check = check_within(bound, [reference, c])
            comparisons.append(Comparison(family, dict(c.axes, code=c.axes["code"] + " against DOPRI5"), runs, check))
    return comparisons


def variant_cases(family, axis, variants, scope, system, model, check, end, columns, codes=lambda variant: None,
                  refusal=lambda variant: None):
    """The cases of a family's variants (each its value on the axis named) under every code at
    1e-8 and the base codes at every tolerance, and the agreements of each variant's runs on
    the columns. model(variant): the system's text; check(variant, accuracy, end): its
    invariants; end(variant): how long it runs; codes(variant): its codes by name (None: all
    but those run on request); refusal(variant): the refusal at its start that holds it."""
    from sweep_cases import Case
    cases, comparisons = [], []
    for variant in variants:
        runs = []
        for code, tol, plot, t0, settings, axes in code_axes(scope, codes(variant)):
            span = end(variant)
            runs.append(Case(family, {axis: variant, **axes}, system,
                             m.project(model(variant), integrator(code, t0, t0 + span, plot, tol)), span,
                             check(variant, accuracy(code, tol), span), refusal=refusal(variant)))
        cases += runs
        if refusal(variant) is None:
            comparisons += agreements(family, runs, columns)
    return cases, comparisons
