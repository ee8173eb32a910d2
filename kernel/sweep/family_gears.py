"""Gears and a rack (module 4 mm, pressure angle 20 degrees, 0.25 mm backlash on each: 0.5 mm of
play on the pitch line), a 20-tooth pinion turned at 1 rad/s from its zero angle, its driving
flank shut at the start (restitution 0):
- a 40-tooth wheel with a load torque of 2 N m about its axis: it turns at the ratio, -0.5 rad/s,
  the tooth force the one that holds the torque, 2 / rb (rb the wheel's base radius);
- the same wheel under 2 sin(2 pi t) N m: the flank opens where the torque reverses, the wheel
  crosses the play in flight and shuts the other flank; away from the reversals it turns at the
  ratio and the tooth force is |2 sin(2 pi t)| / rb;
- a rack along x under a load of 10 N against the pinion: it moves at r = 0.04 m/s, the tooth
  force 10 / cos(20 degrees); started at rest 2 mm farther off (within the meshing range) it is
  caught by a flank and then does the same (an involute's rack speed is r omega at any
  distance); 5 mm farther off (a contact ratio below 1) the set-valued law would carry a held
  flank past its tooth's tip, and the start is refused at the contact's line, naming the range;
- a 60-tooth ring (an internal gear) about the pinion at the nominal distance, started at rest
  with a load torque of -2 N m: it turns at a third of the pinion's speed, the tooth force 2 /
  rb of the ring; turned half a pitch, a tooth of each stands in the other's at the start,
  which is refused at the contact's line.
The tooth contact's gap is plotted: no penetration beyond its tolerance."""
import re

import numpy as np

import sweep_models as m
from family_contours import variant_axes
from sweep_axes import accuracy, agreements, code_axes, integrator
from sweep_cases import Case, Check, rows_reach_end, worst_above, worst_difference

MODULE, BACKLASH, ALPHA = 0.004, 0.25e-3, np.radians(20)
WHEEL_INERTIA, TORQUE, RACK_LOAD = 0.05, 2.0, 10.0
PINION_RADIUS = 20 * MODULE / 2
WHEEL_BASE_RADIUS = 40 * MODULE / 2 * np.cos(ALPHA)


def gear(teeth):
    return (f'<CylindricalGear name="T"><frameOfReference ref="../Frame[C]"/><numberOfTeeth>{teeth}</numberOfTeeth>'
            f"<width>0.02</width><module>{MODULE!r}</module><backlash>{BACKLASH!r}</backlash></CylindricalGear>")


PINION = ('<RigidBody name="Pinion"><contours>' + gear(20) + "</contours><mass>1</mass>"
          "<inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor><timeDependentRotation><CompositeFunction>"
          f"<innerFunction>{m.linear(1.0)}</innerFunction><outerFunction><RotationAboutZAxis/></outerFunction>"
          "</CompositeFunction></timeDependentRotation></RigidBody>")


def load(body, function, moment):
    kind = "moment" if moment else "force"
    direction = "[0;0;1]" if moment else "[1;0;0]"
    return (f'<KineticExcitation name="Load"><connect ref1="../Frame[I]" ref2="../Object[{body}]/Frame[C]"/>'
            f"<{kind}Direction>{direction}</{kind}Direction><{kind}Function>{function}</{kind}Function>"
            "</KineticExcitation>")


def teeth(other):
    return m.contact("Teeth", "../Object[Pinion]/Contour[T]", f"../Object[{other}]/Contour[T]")


def wheel_system(torque):
    """The wheel at the centre distance along x, half a pitch turned into mesh and half the play
    back, so that the pinion's driving flank is shut."""
    play = 2 * BACKLASH / (20 * MODULE)
    wheel = m.point_body("Wheel", [np.pi / 40 + play / 2], [-0.5], translation=None, reference="../Frame[A]",
                         contours=gear(40), inertia=m.mat([[1, 0, 0], [0, 1, 0], [0, 0, WHEEL_INERTIA]]),
                         rotation="<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation>")
    return m.system("Drive", frames=m.frame("A", (30 * MODULE, 0, 0)), objects=PINION + wheel,
                    links=teeth("Wheel") + load("Wheel", torque, True))


def rack_system(farther=0.0):
    """The rack's reference line on the pinion's pitch circle below it, a tooth space under the
    pinion's tooth 0, moved back by the backlash onto the driving flank; farther off, at rest."""
    rack = (f'<Rack name="T"><frameOfReference ref="../Frame[C]"/><numberOfTeeth>30</numberOfTeeth>'
            f"<height>0.02</height><width>0.02</width><module>{MODULE!r}</module><backlash>{BACKLASH!r}</backlash>"
            "</Rack>")
    body = m.point_body("Rack", [0.0], [0.0 if farther else PINION_RADIUS], translation="TranslationAlongXAxis",
                        reference="../Frame[A]", contours=rack)
    return m.system("Drive", frames=m.frame("A", (-np.pi * MODULE / 2 - BACKLASH, -PINION_RADIUS - farther, 0)),
                    objects=PINION + body, links=teeth("Rack") + load("Rack", m.constant(-RACK_LOAD), False))


def ring_system(turned):
    ring = (f'<CylindricalGear name="T"><frameOfReference ref="../Frame[C]"/><numberOfTeeth>60</numberOfTeeth>'
            f"<width>0.02</width><module>{MODULE!r}</module><backlash>{BACKLASH!r}</backlash>"
            "<externalToothed>0</externalToothed></CylindricalGear>")
    body = m.point_body("Ring", [np.pi / 60 if turned else 0.0], [0.0], translation=None, reference="../Frame[A]",
                        contours=ring, inertia=m.mat([[1, 0, 0], [0, 1, 0], [0, 0, WHEEL_INERTIA]]),
                        rotation="<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation>")
    return m.system("Drive", frames=m.frame("A", (40 * MODULE / 2, 0, 0)), objects=PINION + body,
                    links=teeth("Ring") + load("Ring", m.constant(-TORQUE), True))


# Beyond a contact ratio of 1 the set-valued law would carry a held flank past its tooth's tip
# (it cannot let go of it with no other pair in reach): refused at the contact's line.
SHORT_OF_A_PITCH = (r"the gear \S+ and the rack \S+ mesh with the gear's centre at distances from .*"
                    r"the teeth do not hold the mesh from one pair to the next.*A set-valued normal force law holds a "
                    r"flank pair until its force lets go")


def mesh_check(mesh, acc, end):
    def check(run):
        c = run.series("links/Teeth")
        gap, f = c["generalized relative position (0)"], c["generalized force (0)"]
        if mesh == "rack_apart":
            return [Check("refused at its line before the run: a contact ratio below 1", np.inf, 0)]
        if mesh.startswith("rack"):
            b = run.series("objects/Rack")
            speed, force = PINION_RADIUS, np.full_like(gap, RACK_LOAD / np.cos(ALPHA))
        elif mesh == "ring":
            b = run.series("objects/Ring")
            speed, force = 1 / 3, np.full_like(gap, TORQUE / (60 * MODULE / 2 * np.cos(ALPHA)))
        else:
            b = run.series("objects/Wheel")
            speed = -0.5
            torque = TORQUE * (np.sin(2 * np.pi * b["time"]) if mesh == "reversing" else np.ones_like(b["time"]))
            force = np.abs(torque) / WHEEL_BASE_RADIUS
        t, v = b["time"], b["generalized velocity (0)"]
        # Reversing: the flank opens at each zero of the torque and shuts again within 0.06 s.
        # Started at rest: a flank is shut within 0.05 s.
        shut = np.mod(t, 0.5) > 0.1 if mesh == "reversing" else t > 0.05 if mesh in ("ring", "rack_within") else \
            np.ones_like(t, dtype=bool)
        return [rows_reach_end(t, end),
                worst_above(-gap, 1e-8 + acc, "no penetration beyond the contact's tolerance"),
                worst_above(-f, 1e-6 + 1e3 * acc, "no unilateral normal force below zero"),
                worst_difference(v[shut], speed, 1e-7 + 100 * acc, "closed form: turns at the ratio while the flank is shut"),
                worst_difference(f[shut], force[shut], 1e-6 + 1e3 * acc,
                                 "closed form: the tooth force holds the load while the flank is shut")]
    return check


def gear_cases(scope):
    cases = []
    meshes = {"steady": (wheel_system(m.constant(TORQUE)), 1.0),
              "reversing": (wheel_system(m.sinusoidal(TORQUE, 1.0)), 1.8), "rack": (rack_system(), 1.0),
              "rack_within": (rack_system(0.5 * MODULE), 1.0), "rack_apart": (rack_system(1.25 * MODULE), 1.0),
              "ring": (ring_system(False), 1.0)}
    for mesh, (model, end) in meshes.items():
        # The reversing load under every code too: each takes the flank's opening its own way.
        points = code_axes(scope, tolerances=(1e-8,)) if mesh == "reversing" and scope != "full" else \
            variant_axes(scope, mesh == "steady")
        for code, tol, plot, t0, settings, axes in points:
            cases.append(Case("gears", {"mesh": mesh, **axes}, "Drive",
                              m.project(model, integrator(code, 0, end, plot, tol)), end,
                              mesh_check(mesh, accuracy(code, tol), end),
                              refusal=SHORT_OF_A_PITCH if mesh == "rack_apart" else None))
    code = m.CODES["DOPRI5"]
    cases.append(Case("gears", {"mesh": "ring_tooth_on_tooth", "code": code.name}, "Drive",
                      m.project(ring_system(True), integrator(code, 0, 1.0, 1e-3, 1e-8)), 1.0,
                      lambda run: [Check("refused at its line before the run: a tooth in a tooth", np.inf, 0)],
                      refusal=r"overlap by [0-9.e-]+ m at the start: a tooth stands in a tooth of the other gear.*"
                              r"A set-valued normal force law holds the teeth at the depth they start with"))
    return cases, agreements("gears", cases, [("links/Teeth", "generalized force (0)")])
