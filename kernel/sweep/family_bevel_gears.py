"""A pair of straight bevel gears at right angles (module 16 mm, pressure angle 20 degrees, no
backlash), their pitch cones' apexes on one point: a 20-tooth pinion turned about z at 1 rad/s,
a 40-tooth wheel about x under a load torque of 2 N m, started half a pitch turned into mesh at
the ratio's speed:
- it turns at -0.5 rad/s, the tooth force the one that holds the torque at the wheel's pitch
  circle along the pressure angle, 2 / (rp cos 20 degrees) (within 2 %: the contact's lever about
  the wheel's axis changes along the line of action as a pair of teeth leaves the mesh), no tooth
  sunk into the other;
- started unturned, a tooth of each stands in the other's: refused at the contact's line."""
import numpy as np

import sweep_models as m
from family_gears import load, teeth
from sweep_axes import variant_cases
from sweep_cases import Check, rows_reach_end, worst_above, worst_difference

MODULE, ALPHA, TORQUE = 0.016, np.radians(20), 2.0
PINION_TEETH, WHEEL_TEETH = 20, 40
PITCH_ANGLE = np.arctan(PINION_TEETH / WHEEL_TEETH)
PINION_PITCH, WHEEL_PITCH = MODULE * PINION_TEETH / 2, MODULE * WHEEL_TEETH / 2
# The wheel's axis (its z) along x, its x axis up along z, towards the mesh.
ACROSS = "[0,0,1;0,-1,0;1,0,0]"
SPEED = -PINION_TEETH / WHEEL_TEETH


def bevel(teeth_, pitch_angle):
    return (f'<BevelGear name="T"><frameOfReference ref="../Frame[C]"/><numberOfTeeth>{teeth_}</numberOfTeeth>'
            f"<width>0.04</width><pitchAngle>{m.num(pitch_angle)}</pitchAngle><module>{m.num(MODULE)}</module>"
            "</BevelGear>")


def bevel_system(start):
    """The pitch circles of both on the point (rp1, 0, rp2), each gear's apex at the origin."""
    pinion = ('<RigidBody name="Pinion"><frameOfReference ref="../Frame[P]"/><contours>'
              + bevel(PINION_TEETH, PITCH_ANGLE) + "</contours><mass>1</mass>"
              "<inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor><timeDependentRotation><CompositeFunction>"
              f"<innerFunction>{m.linear(1.0)}</innerFunction><outerFunction><RotationAboutZAxis/></outerFunction>"
              "</CompositeFunction></timeDependentRotation></RigidBody>")
    turned = np.pi / WHEEL_TEETH if start == "in_mesh" else 0.0
    wheel = m.point_body("Wheel", [turned], [SPEED], translation=None, reference="../Frame[A]",
                         contours=bevel(WHEEL_TEETH, np.pi / 2 - PITCH_ANGLE),
                         inertia=m.mat([[1, 0, 0], [0, 1, 0], [0, 0, 0.05]]),
                         rotation="<stateDependentRotation><RotationAboutZAxis/></stateDependentRotation>")
    frames = (m.frame("P", (0, 0, PINION_PITCH / np.tan(PITCH_ANGLE))) +
              m.frame("A", (WHEEL_PITCH * np.tan(PITCH_ANGLE), 0, 0), ACROSS))
    return m.system("Bevel", frames=frames, objects=pinion + wheel,
                    links=teeth("Wheel") + load("Wheel", m.constant(TORQUE), True))


def bevel_check(start, acc, end):
    if start == "unturned":
        return lambda run: [Check("refused at the start: a tooth in the other's", np.inf, 0)]
    force = TORQUE / (WHEEL_PITCH * np.cos(ALPHA))

    def check(run):
        w, points = run.series("objects/Wheel"), run.contact_points("links/Teeth")
        t, speed = w["time"], w["generalized velocity (0)"]
        # Where two pairs of teeth mesh at once they share the load.
        gap = np.min([p["generalized relative position (0)"] for p in points], axis=0)
        f = np.sum([p["generalized force (0)"] for p in points], axis=0)
        return [rows_reach_end(t, end),
                worst_difference(speed, SPEED, 1e-6 + 1e2 * acc, "turns at the ratio"),
                worst_difference(f[t > 2e-3], force, 2e-2 * force + 1e3 * acc, "the tooth force holds the load"),
                worst_above(-gap, m.SETTING_DEFAULTS["gTol"] + acc, "no penetration beyond the contact's tolerance")]
    return check


def bevel_cases(scope):
    """Each start under every code at 1e-8 and the base codes at every tolerance."""
    return variant_cases("bevel_gears", "start", ("in_mesh", "unturned"), scope, "Bevel", bevel_system, bevel_check,
                         lambda start: 1.0, [("objects/Wheel", "generalized velocity (0)")],
                         refusal=lambda start: r"starts [0-9.e-]+ m deep inside its contour" if start == "unturned" else None)
