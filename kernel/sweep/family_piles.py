"""Piles of spheres (radius 0.05 m, 1 kg, moving in x and y and turning about z) at rest in a box, Coulomb friction (mu 0.3)
between the spheres and on the floor y = 0, smooth walls at both ends of the bottom row. In square rows (four columns of five,
each sphere on the one below and beside its neighbours) and in hexagonal rows (seven on the
floor, each row above one fewer, nestled in the hollows of the row below: 28 spheres), every
sphere touches its neighbours, and the contacts are more than the spheres' velocities
(statically indeterminate) yet consistent: no sphere moves, no contact pulls, the floor carries
the whole pile's weight n m g. Started at 0 and at 1e8 s, under every code; a run that does
not end within its bound hangs."""
import numpy as np

import sweep_models as m
from sweep_axes import accuracy, code_axes, integrator
from sweep_cases import Case, rows_reach_end, worst_above, worst_difference

G = m.G
RADIUS = 0.05
MU = 0.3
INERTIA = "[0.001,0,0;0,0.001,0;0,0,0.001]"
END = 0.1
# Bounded well above what a code that holds the pile takes (seconds): beyond it the run hangs.
PILE_TIME_BOUND = 60


def square_centres():
    """Four columns of five, each sphere on the one below."""
    return [(RADIUS * (1 + 2 * i), RADIUS * (1 + 2 * j)) for j in range(5) for i in range(4)], 8 * RADIUS


def hexagonal_centres():
    """Rows of 7, 6, ... 1, each sphere in the hollow of two below."""
    centres = []
    for k in range(7):
        for i in range(7 - k):
            centres.append((RADIUS * (1 + 2 * i + k), RADIUS * (1 + k * np.sqrt(3))))
    return centres, 14 * RADIUS


PILES = {"square": square_centres, "hexagonal": hexagonal_centres}


def sphere(k, centre):
    contour = f'<Sphere name="S"><frameOfReference ref="../Frame[C]"/><radius>{RADIUS!r}</radius></Sphere>'
    return m.point_body(f"S{k}", [float(centre[0]), float(centre[1]), 0.0], [0.0, 0.0, 0.0],
                        translation="TranslationAlongAxesXY", contours=contour, inertia=INERTIA,
                        rotation="<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation>")


def touching(centres, width):
    """The pairs of spheres whose centres lie a diameter apart, the floor's and the walls' spheres."""
    pairs = [(a, b) for a in range(len(centres)) for b in range(a + 1, len(centres))
             if abs(np.hypot(centres[a][0] - centres[b][0], centres[a][1] - centres[b][1]) - 2 * RADIUS) < 1e-9]
    floor = [k for k, c in enumerate(centres) if abs(c[1] - RADIUS) < 1e-9]
    left = [k for k, c in enumerate(centres) if abs(c[0] - RADIUS) < 1e-9]
    right = [k for k, c in enumerate(centres) if abs(c[0] - (width - RADIUS)) < 1e-9]
    return pairs, floor, left, right


def pile_system(pile):
    centres, width = PILES[pile]()
    pairs, floor, left, right = touching(centres, width)
    objects = "".join(sphere(k, c) for k, c in enumerate(centres))
    # A plane's normal is its frame's x axis: up, +x at the left wall, -x at the right.
    frames = (m.frame("F", orientation=m.NORMAL_UP) + m.frame("L")
              + m.frame("R", (float(width), 0, 0), orientation=m.mat([[-1, 0, 0], [0, -1, 0], [0, 0, 1]])))
    contours = m.plane("Floor", "F") + m.plane("Left", "L") + m.plane("Right", "R")
    links = "".join(m.contact(f"P{a}_{b}", f"../Object[S{a}]/Contour[S]", f"../Object[S{b}]/Contour[S]", mu=MU,
                                 spatial=True) for a, b in pairs)
    # The walls are smooth: their forces are horizontal, so that the floor carries the weight.
    for name, members, mu in (("Floor", floor, MU), ("Left", left, None), ("Right", right, None)):
        links += "".join(m.contact(f"{name}{k}", f"../Contour[{name}]", f"../Object[S{k}]/Contour[S]", mu=mu,
                                   spatial=True) for k in members)
    return m.system("Pile", frames=frames, contours=contours, objects=objects, links=links), centres, floor


def pile_check(centres, floor, acc, t0):
    n = len(centres)

    def check(run):
        t = run.series("objects/S0")["time"]
        moved = max(np.abs(run.series(f"objects/S{k}")[f"generalized position ({i})"] - centres[k][i]).max()
                    for k in range(n) for i in (0, 1))
        carried = sum(run.series(f"links/Floor{k}")["generalized force (0)"] for k in floor)
        checks = [rows_reach_end(t, t0 + END), worst_above(moved, 1e-8 + acc, "no sphere moves"),
                  worst_difference(carried, n * G, 1e-6 * n * G + 1e3 * acc, f"the floor carries {n} m g")]
        return checks
    return check


def pile_cases(scope):
    cases = []
    for code, tol, plot, t0, settings, axes in code_axes(scope, start_axes=True, tolerances=(1e-8,)):
        for pile in PILES:
            xml, centres, floor = pile_system(pile)
            cases.append(Case("piles", dict(axes, pile=pile), "Pile", m.project(xml, integrator(code, t0, t0 + END, plot, tol)),
                              END, pile_check(centres, floor, accuracy(code, tol), t0), timeout=PILE_TIME_BOUND))
    return cases, []
