"""The rules that decide for a redundant loop's held rows, for the closure of a loop at the
rounding of its gaps and for ODEX's rows inside a step, each on both sides of its threshold and
one case beyond, some along the scale axis. Each case holds the invariants of its model's family
(the loops family's energy, closure and branch; the isosceles crank's closed form).

worn_rows: an index form holds a redundant loop's dependent rows at zero force and chooses them
anew where their share in the loop's dependency (in the null space of G in its rows' own scale)
falls below ConstraintRank::wornRowShare (a quarter) of what the rows chosen anew would have.
Two joints of the parallel cranks depend along the cranks: the row held at the hanging start (the
first joint's y) keeps a share |cot θ| of the best at a crank angle θ from hanging, a quarter at
76°. Swinging to 70° it keeps 0.36 (never chosen anew), to 80° and 85° it would keep 0.18 and
0.09: the rows are chosen anew each swing, at 0.21 and 0.19 to 0.22, just past the bound
(WORN_SWINGS). The orthogonal Bricard linkage closed by five rows turns its dependency as it
moves, but its held row keeps at least 1/√3 of the best share all along.

tied_rows: rows whose shares stand within dependentRowTieShare (1e-6) of each other are the same
to the rounding, and the later is left out. Parallel cranks on both sides of the one that holds
the coupler, at 1 m and 1 + δ m from it, depend by their joints' rows along the cranks with
shares apart by δ: tied in exact arithmetic (the later row held), within the tie at 1e-8 (the
later), past it at 1e-5 and far past it at 1e-2 (the larger, the earlier row).

gap_rounding: a position projection stops at the rounding of its gaps, 8 round-offs of the
chain's largest position, where that lies above its target, 1e-4 of the gap tolerance (never
above 1e-12 m). The isosceles slider crank (its chain twice its crank) in millimetres and in
kilometres, its gap tolerance set so that the target is ten times, a tenth and a thousandth of
that rounding (ROUNDING_SIDES); in kilometres the target's bound of 1e-12 m keeps it below the
rounding (0.3 of it) on the first side too.

odex_rows: ODEX takes again a step whose rows of the plot grid its own estimate puts beyond its
tolerance, up to the ten times the code itself accepts. Two four-bars at tolerances whose
largest estimate at the rows is 1.06 (steps on both sides, one retaken), 2.5, 5.9 and 9.8 (beyond
the axes' tolerances, next to the code's own bound) (ODEX_SIDES)."""
import numpy as np

import family_isosceles as iso
import family_loops as loops
import family_stepping_thresholds as thresholds
import sweep_models as m
from sweep_axes import accuracy, integrator
from sweep_cases import Case
from sweep_scale import Scaled, at_scales

TOL = 1e-8
# The codes of an index form that look at their held rows at each accepted step.
INDEX_CODES = (("RADAU5", "DAE2"), ("LSODI", "DAE2"), ("DASPK", "DAE2"))
END = 5.0


def index_form(name, form):
    return m.in_form(m.CODES[name], form)


def along_scales_under(cases, name, scope):
    """The cases of one code along the scale axis (none under --reduced)."""
    return at_scales([c for c in cases if c.axes["code"] == name]) if scope != "reduced" else []


# --- worn_rows

# The speed factor of the hanging start (1 m/s at the tips) that swings the two joints' cranks
# to 70°, 80° and 85°: the energy 2.5 g (1 - cos A) of three cranks and a coupler per ω².
WORN_SWINGS = {"above_share": 4.017, "past_share": 4.50, "far_past_share": 4.732}


def worn_cases(scope):
    cases = []
    for name, form in INDEX_CODES:
        code = index_form(name, form)
        for side, speed in WORN_SWINGS.items():
            cases.append(Case("worn_rows", {"loop": "parallel_cranks", "share": side, "code": name, "form": form,
                                            "tol": TOL}, "Loop",
                              m.project(loops.loop_system(2, "hanging", speed), integrator(code, 0, END, 1e-3, TOL)),
                              END, loops.loop_check(2, accuracy(code, TOL), END), timeout=120))
        cases.append(Case("worn_rows", {"loop": "bricard", "share": "at_least_1/sqrt3", "code": name, "form": form,
                                        "tol": TOL}, "Bricard",
                          m.project(loops.bricard_system(), integrator(code, 0, END, 1e-3, TOL)), END,
                          loops.bricard_check(code, TOL, END), timeout=120))
    return cases + along_scales_under(cases, "RADAU5", scope), []


# --- tied_rows

TIE_SIDES = {"tied": 0.0, "within_tie": 1e-8, "past_tie": 1e-5, "far_past_tie": 1e-2}


def cranks_on_both_sides(delta):
    """The loops family's two joints, the first crank moved to 1 m before the one that holds the
    coupler and the second to 1 + delta m after it (each joint's point on the coupler with it):
    the same parallelogram's motion, energy and branch."""
    xml = loops.loop_system(2, "hanging")
    moves = ((("P1", (1, 0, 0)), (-1, 0, 0)), (("P2", (2, 0, 0)), (1 + delta, 0, 0)),
             (("K1", (0.0, 0, 0)), (-2, 0, 0)), (("K2", (1.0, 0, 0)), (delta, 0, 0)))
    for (name, where), to in moves:
        before = m.frame(name, where)
        assert before in xml, name
        xml = xml.replace(before, m.frame(name, to), 1)
    return xml


def tied_cases(scope):
    cases = []
    for name, form in INDEX_CODES:
        code = index_form(name, form)
        for side, delta in TIE_SIDES.items():
            cases.append(Case("tied_rows", {"loop": "cranks_on_both_sides", "shares": side, "code": name,
                                            "form": form, "tol": TOL}, "Loop",
                              m.project(cranks_on_both_sides(delta), integrator(code, 0, END, 1e-3, TOL)), END,
                              loops.loop_check(2, accuracy(code, TOL), END), timeout=120))
    return cases + along_scales_under(cases, "RADAU5", scope), []


# --- gap_rounding

# The isosceles crank's gaps round to 8 eps of its chain's largest position, twice the crank.
ROUNDING = 8 * np.finfo(float).eps * 2
PROJECTION_SHARE = 1e-4
ROUNDING_SIDES = {"above_rounding": 10.0, "below_rounding": 0.1, "far_below_rounding": 1e-3}
LENGTHS = {"mm": 1e-3, "km": 1e3}
ROUNDING_CODES = ("DOPRI5", "RADAU5", "LSODE", "TimeStepping")


def rounding_cases(scope):
    cases = []
    for side, ratio in ROUNDING_SIDES.items():
        gTol = ratio * ROUNDING / PROJECTION_SHARE
        for name in ROUNDING_CODES:
            code = m.CODES[name]
            tol = TOL if code.event_driven else 1e-6
            base = m.project(thresholds.with_gap_tolerance(iso.isosceles_system("Joint"), gTol),
                             integrator(code, 0, iso.END, 1e-3, tol))
            for unit, length in LENGTHS.items():
                # The gap tolerance as a setting (of the base model, rescaled with it): the
                # family's own scale axis is its lengths.
                case = Case("gap_rounding", {"loop": "isosceles", "target": side, "length": unit, "code": name,
                                             "tol": tol, "settings": f"gTol={gTol:.3g}"}, "Isosceles", "", iso.END,
                            thresholds.isosceles_drift_check(gTol, code, tol, 0.0), timeout=120)
                case.scale = Scaled(base, 1.0, length)
                case.xml = case.scale.xml
                cases.append(case)
    return cases, []


# --- odex_rows

ODEX_SIDES = {"at_tolerance": 1e-6, "past_tolerance": 1e-8, "far_past_tolerance": 1e-11, "next_to_code_bound": 1e-13}


def odex_cases(scope):
    cases, code = [], m.CODES["ODEX"]
    for side, tol in ODEX_SIDES.items():
        cases.append(Case("odex_rows", {"loop": "two_four_bars", "estimate": side, "code": "ODEX", "tol": tol},
                          "FourBars", m.project(loops.four_bar_system(2), integrator(code, 0, END, 1e-3, tol)), END,
                          loops.four_bar_check(2, accuracy(code, tol), END), timeout=120))
    scaled = at_scales([c for c in cases if c.axes["tol"] == 1e-11]) if scope != "reduced" else []
    return cases + scaled, []
