"""A box of 0.4 x 0.1 x 0.2 m and 1 kg on the plane y = 0, four contacts on one body (its
bottom corners): thrown at 2 m/s along its long side under Coulomb friction (mu 0.2) it slides
and stops after v0 / (mu g) = 1.01937 s and v0^2 / (2 mu g) = 1.01937 m, its normal forces
summing to m g throughout, none pulling. Stacks of such boxes at rest (family "stack")."""
import numpy as np

import sweep_models as m
from sweep_axes import BASE_CODES, accuracy, agreements, code_axes, integrator
from sweep_cases import Case, Check, rows_reach_end, worst_above, worst_difference

G, MU, V0 = m.G, 0.2, 2.0
INERTIA = "[0.00416666666666667,0,0;0,0.0166666666666667,0;0,0,0.0141666666666667]"


def box(name, y, u0, tilt=0.0, z=0.0):
    """The box as a free body, its centre at height y and z along z, moving at u0 along x,
    turned about x."""
    return (f'<RigidBody name="{name}"><plotFeature value="jv:generalizedPosition">1</plotFeature>'
            '<plotFeature value="jv:generalizedVelocity">1</plotFeature>'
            f"<generalizedInitialPosition>[0;{y!r};{z!r};{tilt!r};0;0]</generalizedInitialPosition>"
            f"<generalizedInitialVelocity>[{u0!r};0;0;0;0;0]</generalizedInitialVelocity>"
            '<contours><Cuboid name="Block"><frameOfReference ref="../Frame[C]"/><length>[0.4;0.1;0.2]</length>'
            f"</Cuboid></contours><mass>1</mass><inertiaTensor>{INERTIA}</inertiaTensor>"
            "<stateDependentTranslation><TranslationAlongAxesXYZ/></stateDependentTranslation>"
            "<stateDependentRotation><RotationAboutAxesXYZ/></stateDependentRotation>"
            '<generalizedVelocityOfRotation>"coordinatesOfAngularVelocityWrtFrameForKinematics"'
            "</generalizedVelocityOfRotation></RigidBody>")


def box_check(acc, end):
    stop = V0 / (MU * G)

    def check(run):
        b = run.series("objects/Box")
        t, x, y, v = b["time"], b["generalized position (0)"], b["generalized position (1)"], \
            b["generalized velocity (0)"]
        points = run.contact_points("links/Ground")
        normals = np.array([p["generalized force (0)"] for p in points])
        gaps = np.array([p["generalized relative position (0)"] for p in points])
        away = np.abs(t - stop) > 2e-3
        return [rows_reach_end(t, end),
                worst_above(-gaps.min(axis=0), 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                worst_above(-normals.min(axis=0), 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                worst_difference(normals.sum(axis=0), G, 1e-6 + 1e3 * acc, "a body at rest carries its load"),
                worst_difference(y, 0.05, 1e-8 + acc, "closed form: the box stays on the plane"),
                worst_difference(v[away], np.maximum(V0 - MU * G * t[away], 0), 1e-7 + 100 * acc,
                                 "closed form: slides to its stop at v0 / (mu g)"),
                worst_difference(x[-1], V0 ** 2 / (2 * MU * G), 1e-8 + 10 * acc, "closed form: stops after v0^2 / (2 mu g)")]
    return check


def box_system(settings, u0=V0):
    contact = m.contact("Ground", "../Contour[Ground]", "../Object[Box]/Contour[Block]", mu=MU, spatial=True)
    return m.system("Box", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                    objects=box("Box", 0.05, u0), links=contact, settings=settings)


# The box put down at rest: it stays, its corners carry m g, and the search for events inside a
# step finds nothing to look into (its corners' forces, one of a family of forces the redundant
# corners may take, are the same at every evaluation).
SPENT_SEARCH = "spent its"


def resting_check(acc, end):
    def check(run):
        b = run.series("objects/Box")
        t = b["time"]
        u = np.array([b[f"generalized velocity ({i})"] for i in range(6)])
        normals = np.array([p["generalized force (0)"] for p in run.contact_points("links/Ground")])
        return [rows_reach_end(t, end), worst_above(np.abs(u).max(), 1e-8 + acc, "closed form: the box stays at rest"),
                worst_difference(normals.sum(axis=0), G, 1e-6 + 1e3 * acc, "a body at rest carries its load"),
                Check("no search for a sign change spends its evaluations on a box at rest",
                      run.output.count(SPENT_SEARCH), 0)]
    return check


def box_cases(scope):
    cases = []
    end = 1.5
    for code, tol, plot, t0, settings, axes in code_axes(scope, settings_axes=True):
        cases.append(Case("cuboid", axes, "Box", m.project(box_system(settings), integrator(code, 0, end, plot, tol)),
                          end, box_check(accuracy(code, tol), end)))
    comparisons = agreements("cuboid", cases, [("objects/Box", "generalized position (0)")])
    rest = 0.1
    for code, tol, plot, t0, settings, axes in code_axes(scope, tolerances=(1e-8,)):
        cases.append(Case("cuboid", dict(axes, start="at_rest"), "Box",
                          m.project(box_system(settings, 0.0), integrator(code, 0, rest, plot, tol)), rest,
                          resting_check(accuracy(code, tol), rest)))
    # A second box a metre off along z, still sliding at 5e-4 m/s when the first stops: each
    # stops at its own closed form, whatever the other's events.
    for gdCorr in (None, 1e-3):
        settings = {"gdCorr": gdCorr} if gdCorr else None
        axes = {"code": "DOPRI5", "tol": 1e-8, "plot": 1e-3, "settings": f"gdCorr={gdCorr:g}" if gdCorr else "default",
                "company": "second_box_stopping_after"}
        cases.append(Case("cuboid", axes, "Box", m.project(two_boxes_system(settings),
                                                           integrator(m.CODES["DOPRI5"], 0, end, 1e-3, 1e-8)),
                          end, two_boxes_check(accuracy(m.CODES["DOPRI5"], 1e-8), end), timeout=60))
    return cases, comparisons


LATER = 5e-4  # the second box's speed when the first stops


def two_boxes_system(settings):
    links = (m.contact("Ground", "../Contour[Ground]", "../Object[Box]/Contour[Block]", mu=MU, spatial=True)
             + m.contact("Ground2", "../Contour[Ground]", "../Object[Second]/Contour[Block]", mu=MU, spatial=True))
    objects = box("Box", 0.05, V0) + box("Second", 0.05, V0 + LATER, z=1.0)
    return m.system("Box", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                    objects=objects, links=links, settings=settings)


def two_boxes_check(acc, end):
    def check(run):
        checks = [rows_reach_end(run.series("objects/Box")["time"], end)]
        for name, v0 in (("Box", V0), ("Second", V0 + LATER)):
            b = run.series(f"objects/{name}")
            checks.append(worst_difference(b["generalized position (0)"][-1], v0 ** 2 / (2 * MU * G), 1e-8 + 10 * acc,
                                           f"closed form: {name} stops after v0^2 / (2 mu g)"))
        return checks
    return check


# The box stood on its long side (its 0.2 m edge up) and let go tilted by 0.1 rad about x, its
# lower edge 1e-4 m above the plane: it lands on that edge and rocks from edge to edge, each
# impact (plastic, the friction holding) keeping r = 1 - 3/2 sin^2(alpha) = 0.7 of its turning
# speed (tan alpha = 0.05 / 0.1), the rocks ever shorter until they accumulate: from 1.5 s on it
# rests on that side, its centre 0.1 m up, still, the corners carrying m g, none pulling. Each
# rock ends with an impact that lets a corner pair go; once that pair's hop would rise less than
# half the gap tolerance it stays closed. The settings axis moves that tolerance (gTol 1e-5 and
# 1e-2 end the rocks sooner).
ROCK_TILT, ROCK_END = 0.1, 2.0


def rocking_system(settings, company=False):
    """The rocking block; with company, a box 5 m off thrown at v0 along x on the same plane."""
    contact = m.contact("Ground", "../Contour[Ground]", "../Object[Box]/Contour[Block]", mu=0.8, spatial=True)
    y = 0.1 * np.cos(ROCK_TILT) + 0.05 * np.sin(ROCK_TILT) + 1e-4
    objects = box("Box", float(y), 0.0, float(-np.pi / 2 + ROCK_TILT))
    if company:
        contact += m.contact("FarGround", "../Contour[Ground]", "../Object[Far]/Contour[Block]", mu=MU, spatial=True)
        objects += box("Far", 0.05, V0, z=5.0)
    return m.system("Box", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                    objects=objects, links=contact, settings=settings)


def rocking_check(acc, t0, end, company=False):
    def check(run):
        b = run.series("objects/Box")
        t = b["time"] - t0
        late = t > 1.5
        u = np.array([b[f"generalized velocity ({i})"][late] for i in range(6)])
        points = run.contact_points("links/Ground")
        normals = np.array([p["generalized force (0)"] for p in points])
        gaps = np.array([p["generalized relative position (0)"] for p in points])
        checks = [rows_reach_end(t, end),
                  worst_above(-gaps.min(axis=0), 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                  worst_above(-normals.min(axis=0), 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                  worst_difference(b["generalized position (1)"][late], 0.1, 1e-8 + acc,
                                   "closed form: it comes to rest on its side"),
                  worst_above(np.abs(u).max(), 1e-6 + 100 * acc, "closed form: it comes to rest, still"),
                  worst_difference(normals.sum(axis=0)[late], G, 1e-6 + 1e3 * acc, "at rest the corners carry m g")]
        if company:
            # The far box slides to its own stop whatever the block's impacts and rests do.
            far = run.series("objects/Far")
            tf, v = far["time"] - t0, far["generalized velocity (0)"]
            away = np.abs(tf - V0 / (MU * G)) > 2e-3
            checks.append(worst_difference(v[away], np.maximum(V0 - MU * G * tf[away], 0), 1e-7 + 100 * acc,
                                           "closed form: the far box slides to its stop at v0 / (mu g)"))
        return checks
    return check


def rocking_cases(scope):
    """Every code, tolerance and setting; the base codes started late and with a far box sliding."""
    cases = []
    for code, tol, plot, t0, settings, axes in code_axes(scope, settings_axes=True, start_axes=True):
        cases.append(Case("rocking", axes, "Box",
                          m.project(rocking_system(settings), integrator(code, t0, t0 + ROCK_END, plot, tol)), ROCK_END,
                          rocking_check(accuracy(code, tol), t0, ROCK_END)))
    for code, tol, plot, t0, settings, axes in code_axes(scope, codes=BASE_CODES, tolerances=(1e-8,)):
        cases.append(Case("rocking", {**axes, "company": "far_sliding_box"}, "Box",
                          m.project(rocking_system(settings, company=True), integrator(code, 0, ROCK_END, plot, tol)),
                          ROCK_END, rocking_check(accuracy(code, tol), 0.0, ROCK_END, company=True)))
    return cases, []


# A stack of n such boxes at rest face on face, each on the one below by a contact of its
# cuboids: the contacts carry (n - k) m g, no box moves. The fixed-point iteration converges on
# six (slowly) and not on eight, where the forces with every contact closed and sticking are
# taken; the eight with the top pushed beyond its friction hold neither way and are refused at
# the start, naming the contact.
STACK_HEIGHTS = (6, 8)


def stack_system(n, settings, pushed=False):
    boxes, links = "", ""
    for k in range(n):
        boxes += box(f"Box{k}", 0.05 + 0.1 * k, 0.0)
        below = "../Contour[Ground]" if k == 0 else f"../Object[Box{k - 1}]/Contour[Block]"
        links += m.contact("Ground" if k == 0 else f"Box{k - 1}OnBox{k}", below, f"../Object[Box{k}]/Contour[Block]",
                           mu=MU, spatial=True)
    if pushed:
        links += m.push("Push", f"Box{n - 1}", (1, 0, 0), m.constant(1.2 * MU * G))
    return m.system("Stack", frames=m.frame("F", orientation=m.NORMAL_UP), contours=m.plane("Ground", "F"),
                    objects=boxes, links=links, settings=settings)


def stack_check(n, acc, end):
    def check(run):
        checks = []
        for k in range(n):
            link = "Ground" if k == 0 else f"Box{k - 1}OnBox{k}"
            normals = np.array([p["generalized force (0)"] for p in run.contact_points("links/" + link)])
            load = (n - k) * G
            checks.append(worst_difference(normals.sum(axis=0), load, 1e-6 * load + 1e3 * acc,
                                           f"closed form: {link} carries {n - k} m g"))
            checks.append(worst_above(-normals.min(), 1e-6 + 1e3 * acc, f"no normal force of {link} below zero"))
        t = run.series("objects/Box0")["time"]
        q = np.array([run.series(f"objects/Box{k}")["generalized position (1)"] - (0.05 + 0.1 * k) for k in range(n)])
        return [rows_reach_end(t, end), worst_above(np.abs(q).max(), 1e-8 + acc, "no box moves")] + checks
    return check


def stack_cases(scope):
    cases = []
    end = 0.5
    for code, tol, plot, t0, settings, axes in code_axes(scope, settings_axes=True):
        for n in STACK_HEIGHTS:
            cases.append(Case("stack", dict(axes, boxes=n), "Stack",
                              m.project(stack_system(n, settings), integrator(code, 0, end, plot, tol)), end,
                              stack_check(n, accuracy(code, tol), end)))
        if code.event_driven and not settings:
            cases.append(Case("stack", dict(axes, boxes="8 pushed"), "Stack",
                              m.project(stack_system(8, settings, pushed=True), integrator(code, 0, end, plot, tol)),
                              end, lambda run: [Check("refused at the start", np.inf, 0)],
                              refusal=r"did not converge at the start \(t=0.*closed and sticking meet those of "
                                      r"/Link\[Box6OnBox7\]"))
    return cases, []
