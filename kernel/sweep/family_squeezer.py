"""Andrews' squeezing mechanism (the model file of the loop tests: seven bodies in a tree of
revolute joints closed at one point by three joints) over 0.3 s, ten times the interval of its
published reference, where the crank turns through some fifteen revolutions. The index forms
of the multistep codes go on to the end and follow DOP853 at 1e-12 within what such a code
loses over the run, at each tolerance, started late and in other units: a corrector that left
the constraint rows unmet by more than the error test allows no longer stops them (LSODI's index
forms stopped between 0.12 and 0.3 s at every tolerance from 1e-5 to 1e-10)."""
import os

import sweep_models as m
from sweep_axes import START_TIMES, integrator
from sweep_cases import Case, Comparison, rows_reach_end, worst_difference
from sweep_scale import at_scales

END = 0.3
ANGLES = ("Beta", "Theta", "Gamma", "Phi", "Delta", "Omega", "Epsilon")
MODEL = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "links", "tests", "fixtures",
                     "andrews_squeezer.jorvak.xml.in")
# (code, form) of the runs: the multistep codes' index forms and, beside them, LSODI's state
# equations and the Radau code's index-2 form.
FORMS = (("LSODI", "DAE2"), ("LSODI", "GGL"), ("LSODI", "ODE"), ("DASPK", "DAE2"), ("RADAU5", "DAE2"))


def squeezer_system():
    """The mechanism of the model file, its namespace the sweep's."""
    with open(MODEL, encoding="utf-8") as f:
        text = f.read()
    start, end = text.index("<DynamicSystemSolver"), text.index("</DynamicSystemSolver>")
    return text[start:end + len("</DynamicSystemSolver>")].replace("@JORVAK_NAMESPACE_URI@", m.URI["jorvak"])


def lost(tol):
    """What a multistep code's angles may lose over the run, relative above 1 rad: its global
    error over fifteen revolutions (LSODI's state equations: 4.4e4 times 1e-6, 1.8e5 times
    1e-10)."""
    return 3e5 * tol


def reaches_end(t0=0.0):
    def check(run):
        return [rows_reach_end(run.series("objects/Beta")["time"], t0 + END)]
    return check


def follows(tol, t0=0.0):
    def check(run, reference):
        checks = []
        for body in ANGLES:
            a, r = run.series(f"objects/{body}"), reference.series(f"objects/{body}")
            label = "generalized position (0)"
            bound = lost(tol) * max(1.0, abs(float(r[label][-1])))
            checks.append(worst_difference(a[label][-1], r[label][-1], bound,
                                           f"follows DOP853 at 1e-12 to the end: {body}"))
        return checks
    return check


def squeezer_cases(scope):
    xml = squeezer_system()
    reference = Case("squeezer", {"code": "DOP853", "tol": 1e-12}, "AndrewsSqueezer",
                     m.project(xml, integrator(m.CODES["DOP853"], 0, END, 1e-3, 1e-12)), END, reaches_end())
    cases, comparisons = [reference], []

    def add(case, tol, t0=0.0):
        cases.append(case)
        comparisons.append(Comparison("squeezer", dict(case.axes, code=case.axes["code"] + " against DOP853"),
                                      [case, reference], follows(tol, t0)))

    for name, form in FORMS:
        code = m.in_form(m.CODES[name], form)
        for tol in (1e-6, 1e-8, 1e-10) if scope != "reduced" else (1e-8,):
            add(Case("squeezer", {"code": name, "form": form, "tol": tol}, "AndrewsSqueezer",
                     m.project(xml, integrator(code, 0, END, 1e-3, tol)), END, reaches_end()), tol)
    if scope != "reduced":
        lsodi_index = [c for c in cases if c.axes.get("code") == "LSODI" and c.axes.get("form") in ("DAE2", "GGL")
                       and c.axes.get("tol") == 1e-8]
        for case in at_scales(lsodi_index):
            add(case, 1e-8)
        # Started at 1e6 s; at 1e8 the time rounds by 7e-9 s, 7e-6 rad of the crank's 1e3 rad/s
        # at every step, and every code's angles part from the reference by more (RADAU5's
        # index-2 form: 1e-4 rad at 1e-8; DASPK's fails its error test).
        t0 = START_TIMES[1]
        for case in lsodi_index:
            code = m.in_form(m.CODES["LSODI"], case.axes["form"])
            add(Case("squeezer", dict(case.axes, t0=t0), "AndrewsSqueezer",
                     m.project(xml, integrator(code, t0, t0 + END, 1e-3, 1e-8)), END, reaches_end(t0)), 1e-8, t0)
    return cases, comparisons
