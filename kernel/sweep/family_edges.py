"""Two straight edges of 1 m crossed at right angles: the ground's along z, facing up, and a bar's
along x, facing down, the bar moving along y only, dropped from 0.5 m (restitution 0). Crossing
at the middle of the ground's edge and 0.4 m along it, the bar rests on it, carrying its weight;
0.6 m along it (past its end) the edges never face each other and the bar falls past."""
import numpy as np

import sweep_models as m
from family_contours import variant_axes
from sweep_axes import accuracy, agreements, integrator
from sweep_cases import Case, Check, energy_gain, rows_reach_end, worst_above, worst_difference

G = m.G
H = 0.5
# Frames of the edges: an edge lies along its frame's y axis and faces along its x axis.
GROUND_EDGE = "[0,0,1;1,0,0;0,1,0]"  # along z, facing +y
BAR_EDGE = "[0,1,0;-1,0,0;0,0,1]"  # along x, facing -y


def edge_system(along):
    bar = m.point_body("Bar", [H], [0.0], reference="../Frame[A]", frames=m.frame("K", orientation=BAR_EDGE),
                       contours='<Edge name="P"><frameOfReference ref="../Frame[K]"/></Edge>')
    contact = m.contact("Impact", "../Contour[Ground]", "../Object[Bar]/Contour[P]")
    return m.system("Edges", frames=m.frame("E", orientation=GROUND_EDGE) + m.frame("A", (0, 0, along)),
                    contours='<Edge name="Ground"><frameOfReference ref="../Frame[E]"/></Edge>', objects=bar,
                    links=contact)


def edge_check(meets, acc, end):
    T = np.sqrt(2 * H / G)

    def check(run):
        b, c = run.series("objects/Bar"), run.series("links/Impact")
        t, y, v, f = b["time"], b["generalized position (0)"], b["generalized velocity (0)"], c["generalized force (0)"]
        checks = [rows_reach_end(t, end), worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                  Check("no energy gained where no work is done", energy_gain(G * y + v ** 2 / 2), 1e-8 + 10 * acc)]
        if not meets:
            return checks + [worst_difference(y, H - G / 2 * t ** 2, 1e-8 + 10 * acc,
                                              "closed form: falls past the edge's end"),
                             worst_above(np.abs(f), 1e-6 + 1e3 * acc, "falls past the edge's end: no force")]
        fall, resting = t < T - 1e-3, t > T + 0.05
        return checks + [worst_above(-y, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                         worst_difference(y[fall], H - G / 2 * t[fall] ** 2, 10 * acc, "closed form: the free fall"),
                         worst_difference(y[resting], 0.0, 1e-8 + 10 * acc, "closed form: at rest on the edge"),
                         worst_difference(f[resting], G, 1e-6 + 1e3 * acc, "a body at rest carries its load")]
    return check


def edge_cases(scope):
    cases = []
    for along in (0.0, 0.4, 0.6):
        end = 1.0 if along < 0.5 else 0.6
        for code, tol, plot, t0, settings, axes in variant_axes(scope, along == 0.0):
            cases.append(Case("edges", {"along": along, **axes}, "Edges",
                              m.project(edge_system(along), integrator(code, 0, end, plot, tol)), end,
                              edge_check(along < 0.5, accuracy(code, tol), end)))
    return cases, agreements("edges", cases, [("objects/Bar", "generalized position (0)")])
