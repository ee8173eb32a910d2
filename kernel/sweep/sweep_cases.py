"""A case of the sweep (one model run by the runner, the invariants its rows must hold) and a
comparison (two or more cases whose rows must agree), with what a run left: its status, its
output and its plot series by column label."""
import os
import re

import numpy as np

# Messages of a run that gave up part-way: a failure of the case even where the status is 0.
GAVE_UP = re.compile(r"cannot handle|shifted 1000 times|1000 shifts|step size (became )?too small|"
                     r"no convergence|did not converge|failed with idid|istate -|is singular|not finite",
                     re.IGNORECASE)


# The refusal of a scheme without events of a set-valued link that starts open or slipping,
# which it could never close or let stick: a sound end of the case, said at the link's line.
NO_EVENTS = re.compile(r"finds no events, so this set-valued link keeps the state it starts in")


class Check:
    """One invariant on one case: the worst value over the rows against its bound."""

    def __init__(self, invariant, worst, bound):
        self.invariant, self.worst, self.bound = invariant, float(worst), float(bound)

    @property
    def holds(self):
        return np.isfinite(self.worst) and self.worst <= self.bound


def worst_above(values, bound, invariant):
    """The largest of the values (0 for none) against the bound."""
    values = np.asarray(values, dtype=float)
    return Check(invariant, np.max(values) if values.size else 0.0, bound)


def worst_difference(a, b, bound, invariant):
    a, b = np.asarray(a, dtype=float), np.asarray(b, dtype=float)
    if b.ndim and a.shape != b.shape:
        return Check(invariant, np.inf, bound)
    return worst_above(np.abs(a - b), bound, invariant)


def energy_gain(energy):
    """The most the energy rises over any span of rows."""
    energy = np.asarray(energy, dtype=float)
    return float(np.max(energy - np.minimum.accumulate(energy))) if energy.size else 0.0


class Run:
    """What the runner left in a case's directory."""

    def __init__(self, directory, system, status, output, timed_out=False, scale=None):
        self.directory, self.system, self.status, self.output = directory, system, status, output
        self.timed_out, self.scale = timed_out, scale
        self.seconds = 0.0
        self._file = None

    def series(self, path):
        """The columns of the plot series at path ("objects/Ball") by their labels."""
        import h5py
        if self._file is None:
            self._file = h5py.File(os.path.join(self.directory, self.system + ".jvkh5"), "r")
        group = self._file[path]
        if "data" not in group:  # a link's contact points each have a group of their own
            group = group[sorted(group.keys())[0]]
        data = group["data"]
        labels = [x.decode() if isinstance(x, bytes) else x for x in data.attrs["Column Label"]]
        rows = data[:]
        columns = {label: rows[:, i] for i, label in enumerate(labels)}
        if self.scale is not None:  # a model of the scale axis read in its family's units
            columns = {label: column / self.scale.unscale(path, label) for label, column in columns.items()}
        return columns

    def contact_points(self, path):
        """The series of each contact point of a contact at path ("links/Ground"), in order."""
        self.series(path)  # opens the file
        group = self._file[path]
        return [self.series(f"{path}/{name}") for name in sorted(group.keys())] if "data" not in group \
            else [self.series(path)]

    def close(self):
        if self._file is not None:
            self._file.close()
            self._file = None


class Case:
    """A model of a family at one point of its axes. `check(run)` gives the invariants of its
    rows; `refusal` (a regular expression) is the start-of-run refusal that counts as held."""

    def __init__(self, family, axes, system, xml, end, check, refusal=None, timeout=120):
        self.family, self.axes, self.system, self.xml = family, dict(axes), system, xml
        self.end, self.check, self.refusal, self.timeout = end, check, refusal, timeout
        self.run = None
        self.scale = None  # how its rows are read back, for a model of the scale axis

    @property
    def id(self):
        return self.family + " " + " ".join(f"{k}={v}" for k, v in self.axes.items())

    def verdicts(self):
        """The checks of the run: its end first, then the invariants."""
        run = self.run
        if run.timed_out:
            return [Check("run ends within " + str(self.timeout) + " s", np.inf, 0)]
        if run.status != 0:
            refused = (self.refusal and re.search(self.refusal, run.output)) or NO_EVENTS.search(run.output)
            if refused and re.search(r"\.xml:\d+", run.output):
                return [Check("refused at its line before the run", 0, 0)]
            return [Check("run ends without an error: " + last_message(run.output), np.inf, 0)]
        gave_up = GAVE_UP.search(run.output)
        if gave_up:
            return [Check("run never gives up: " + line_of(run.output, gave_up.start()), np.inf, 0)]
        try:
            checks = self.check(run)
        except Exception as e:  # a series missing or short: the run's rows cannot be read
            return [Check(f"rows readable: {type(e).__name__} {e}", np.inf, 0)]
        finally:
            run.close()
        return checks


class Comparison:
    """Cases whose rows must agree (two tolerances, two codes, a far body, a late start)."""

    def __init__(self, family, axes, cases, check):
        self.family, self.axes, self.cases, self.check = family, dict(axes), cases, check

    @property
    def id(self):
        return self.family + " " + " ".join(f"{k}={v}" for k, v in self.axes.items())

    def verdicts(self):
        for c in self.cases:
            if c.run.status != 0 or c.run.timed_out:
                return [Check("compared runs end with status 0", np.inf, 0)]
        try:
            return self.check(*[c.run for c in self.cases])
        except Exception as e:
            return [Check(f"rows readable: {type(e).__name__} {e}", np.inf, 0)]
        finally:
            for c in self.cases:
                c.run.close()


def line_of(text, position):
    start = text.rfind("\n", 0, position) + 1
    end = text.find("\n", position)
    return text[start:end if end >= 0 else len(text)].strip()[:160]


def last_message(text):
    lines = [l.strip() for l in text.splitlines() if l.strip() and not l.startswith(("Info:", "(At "))]
    return (lines[-1] if lines else "no output")[:160]


def rows_reach_end(t, end):
    """The run plotted up to its end time (a run that stopped early holds nothing after)."""
    return Check("rows reach the end time", end - t[-1] if len(t) else np.inf, 1e-9 + 1e-15 * abs(end))
