// A geared drive with backlash whose load torque reverses, run by the runner program and read
// back with h5py: a 20-tooth pinion turned at 1 rad/s drives a 40-tooth wheel (module 4 mm,
// 0.25 mm backlash on each gear: 0.5 mm of play on the pitch circle) through a set-valued
// tooth contact with restitution 0; the wheel (J 0.05) carries the torque 2 sin 2πt N·m about
// its axis. While a flank is shut the wheel turns at the ratio (-0.5 rad/s), and the tooth
// force is the one that holds the torque, |2 sin 2πt| / rb1 (rb1 the wheel's base radius). At
// each reversal of the torque (t = 0.5, 1 and 1.5 s of the 1.8 s run) that force reaches zero and the flank opens;
// the wheel crosses the play in flight, J ψ'' = 2 sin 2πt, and closes on the other flank with
// an impact. Under every code, whatever step it may take.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "model_text.h"
#include "testsupport/event_code_rows.h"
#include "testsupport/model_run_test.h"
#include "testsupport/tooth_contact_text.h"
#include "xmlhelper/namespaces.h"

namespace {

using contact_kinematics_test::number;

const double module = 0.004, backlash = 0.25e-3, inertia = 0.05;
// The play of the wheel's angle between its flanks: the pitch-circle play over its pitch radius.
const double play = 2 * backlash / (20 * module);

std::string gear(int teeth, double toothBacklash = backlash) {
  return "<contours><CylindricalGear name=\"T\"><frameOfReference ref=\"../Frame[C]\"/><numberOfTeeth>" +
         std::to_string(teeth) + "</numberOfTeeth><width>0.02</width><module>" + number(module) +
         "</module><backlash>" + number(toothBacklash) + "</backlash></CylindricalGear></contours>";
}

// The wheel's load torque 2 sin 2πt N·m.
const char *const reversingLoad = "<SinusoidalFunction><amplitude>2</amplitude><frequency>1</frequency><phase>0</phase>"
                                  "<offset>0</offset></SinusoidalFunction>";

struct Code {
  jorvak_test::CodeSettings code;
  double tolerance;      // on the wheel's angle, relative to the play
  double forceTolerance; // on the tooth force, relative to its peak
};

void PrintTo(const Code &c, std::ostream *os) { *os << c.code.what; }

// The pinion at the origin turned at 1 rad/s from its zero angle; the wheel at the centre
// distance along x, half a pitch turned into mesh and half the play back, so that the
// pinion's driving flank is shut at the start; `load` the wheel's torque function.
std::string project(const jorvak_test::CodeSettings &code, double toothBacklash = backlash,
                    const std::string &load = reversingLoad, const char *endTime = "1.8") {
  const double wheelPlay = 2 * toothBacklash / (20 * module);
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\"><pv:evaluator>xmlflat</pv:evaluator>" +
         "<DynamicSystemSolver name=\"Drive\" xmlns=\"" + Plexary::jorvakURI + "\" xmlns:jv=\"" + Plexary::jorvakURI +
         "\"><frames><FixedRelativeFrame name=\"A\"><relativePosition>[" + number(30 * module) +
         ";0;0]</relativePosition></FixedRelativeFrame></frames><contours/><groups/><objects>"
         "<RigidBody name=\"Pinion\">" + gear(20, toothBacklash) +
         "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0,1]</inertiaTensor><timeDependentRotation>"
         "<CompositeFunction><innerFunction><LinearFunction><a1>1</a1></LinearFunction></innerFunction>"
         "<outerFunction><RotationAboutZAxis/></outerFunction></CompositeFunction></timeDependentRotation>"
         "</RigidBody><RigidBody name=\"Wheel\"><plotFeature value=\"jv:generalizedPosition\">1</plotFeature>"
         "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature><generalizedInitialPosition>[" +
         number(M_PI / 40 + wheelPlay / 2) +
         "]</generalizedInitialPosition><generalizedInitialVelocity>[-0.5]</generalizedInitialVelocity>"
         "<frameOfReference ref=\"../Frame[A]\"/>" + gear(40, toothBacklash) +
         "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0," + number(inertia) +
         "]</inertiaTensor><stateDependentRotation><RotationAboutZAxis/></stateDependentRotation></RigidBody>"
         "</objects><links><KineticExcitation name=\"Load\"><connect ref1=\"../Frame[I]\" "
         "ref2=\"../Object[Wheel]/Frame[C]\"/><momentDirection>[0;0;1]</momentDirection><momentFunction>" +
         load + "</momentFunction></KineticExcitation>" + jorvak_test::rigidToothContact("Pinion", "Wheel", false) +
         jorvak_test::systemEndAndIntegrator(code.name, endTime, code.settings);
}

class GearedDrive : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Code> {
 protected:
  GearedDrive() : ModelRunTest(RUNNER_PROGRAM) {}
};

// The flights, from each reversal tr: ψ = ∓ (1 / (J π)) (s - sin(2π s) / (2π)), s = t - tr, until
// |ψ| reaches the play (the impact, s = τ). The wheel's angle is q0 - t/2 plus ψ measured from
// the flank it left.
TEST_P(GearedDrive, LetsGoOfEachFlankWhereItsToothForceWouldPull) {
  const Code &c = GetParam();
  jorvak_test::writeFile("drive.jorvak.xml", project(c.code));
  const jorvak_test::RunResult run = runRunner("drive.jorvak.xml");
  ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  const bool events = c.code.name != "TimeSteppingIntegrator";
  jorvak_test::writeFile("output.txt", run.output);
  check("J, play, q0, rb, tol, forceTol, events = " + number(inertia) + ", " + number(play) + ", " +
        number(M_PI / 40 + play / 2) + ", " + number(40 * module / 2 * std::cos(20 * M_PI / 180)) + ", " +
        number(c.tolerance) + ", " + number(c.forceTolerance) + ", " + (events ? "True" : "False") + "\noutput = " +
        "open(\"output.txt\").read()\n" + R"py(
from scipy.optimize import brentq
f = h5py.File("Drive.jvkh5", "r")
w, m = f["objects/Wheel/data"], f["links/Teeth/Teeth_0/data"]
t, q = col(w, "time"), col(w, "generalized position (0)")
la = col(m, "generalized force (0)")
assert t[-1] > 1.8 - 1e-9, ("the run ended early", t[-1])
flight = lambda s: (s - np.sin(2 * np.pi * s) / (2 * np.pi)) / (J * np.pi)
tau = brentq(lambda s: flight(s) - play, 1e-6, 0.5)
reversals = [0.5, 1.0, 1.5]
# psi: the wheel's angle from the pinion's driving flank (0 there, -play on the other flank).
def psi(s):
    out = np.zeros_like(s)
    for k, tr in enumerate(reversals):
        start, sign = (0.0, -1) if k % 2 == 0 else (-play, 1)
        inside, after = (s > tr) & (s < tr + tau), s >= tr + tau
        out[inside] = start + sign * flight(s[inside] - tr)
        out[after] = start + sign * play
    return out
close(q, q0 - 0.5 * t + psi(t), tol * play, "the wheel's angle")
peak = 2 / rb
assert la.min() >= -1e-9 * peak, ("a tooth pulled", la.min(), t[la.argmin()])
# Rows clear of the flights and of the steps that hold an impact (time stepping writes its
# percussion over the step as the force there), after the first (whose force time stepping
# does not take from its step).
flying = np.zeros_like(t, dtype=bool)
shut = t > 2e-3
for tr in reversals:
    flying |= (t > tr) & (t < tr + tau)
    shut &= (t < tr) | (t > tr + tau + 2e-3)
close(la[shut], 2 * np.abs(np.sin(2 * np.pi * t[shut])) / rb, forceTol * peak, "the tooth force while shut")
close(la[flying], 0, forceTol * peak, "no tooth force in flight")
if events:
    # A shift where each flank lets go (its force reaching zero) and where each flight ends (the
    # impact), and none elsewhere: the times are written with six digits (within 1e-5 s below
    # 2 s); a reversal missed or found a step late lies a step (1e-3 s or more) away.
    import re
    shifts = np.array([float(x) for x in re.findall(r"System shift at t = ([-0-9.e+]+)\.", output)])
    expected = np.sort(reversals + [tr + tau for tr in reversals])
    late = shifts[shifts > 1e-9]
    assert len(late) == len(expected) and np.abs(late - expected).max() < 1e-5, ("shifts", late, expected)
)py");
}

// The event codes: the angle within 1e-6 of the play (6.25e-9 rad), which also puts each
// reversal within about 3e-8 s (40 ms into a flight the wheel leaves its flank at 0.2 rad/s)
// and each impact within about 1e-8 s; a flank let go of at the position correction gap
// (2e-8 m, 2.7e-7 rad of the wheel) would show. The force to the solver's accuracy.
std::vector<Code> codes() {
  using jorvak_test::tightAndUpTo;
  std::vector<Code> rows;
  for (const char *code : {"DOPRI5", "DOP853", "RADAU5", "LSODE"})
    jorvak_test::addCodeRows(rows, tightAndUpTo(code, code + std::string("Integrator"), {"2"}), 1e-6, 1e-9);
  for (const char *code : {"LSODA", "SEULEX"})
    jorvak_test::addCodeRows(rows, tightAndUpTo(code, code + std::string("Integrator")), 1e-6, 1e-9);
  // Looser than the gap tolerance (1e-8 m): the first steps after a flank lets go at rest must
  // not read the code's interpolation error of the gap as a touch. The angle to the code's
  // accuracy.
  const char *const loose = "<absoluteToleranceScalar>1e-6</absoluteToleranceScalar>"
                            "<relativeToleranceScalar>1e-6</relativeToleranceScalar>";
  for (const char *code : {"RADAU5", "RADAU"})
    rows.push_back({{code + std::string(" at 1e-6"), code + std::string("Integrator"), loose}, 1e-4, 1e-9});
  // A code whose first step after an event may span the next reversal and the one after it (the
  // wheel runs at constant speed while a flank is shut: nothing in the state bounds the step),
  // and one whose index form's own forces stray over a long step: the tooth force of each row is
  // the one its state holds.
  rows.push_back({{"RKSuite at 1e-8", "RKSuiteIntegrator", "<relativeToleranceScalar>1e-8</relativeToleranceScalar>"},
                  1e-4,
                  1e-9});
  rows.push_back({{"LSODI at 1e-8", "LSODIIntegrator", "<absoluteToleranceScalar>1e-8</absoluteToleranceScalar>"
                                                       "<relativeToleranceScalar>1e-8</relativeToleranceScalar>"},
                  1e-4,
                  1e-9});
  // First order in the step: the force within some steps' change of it (0.0167 N a step).
  rows.push_back({{"TimeStepping", "TimeSteppingIntegrator",
                   "<stepSize>1e-4</stepSize><toleranceForPositionConstraints>1e-9</toleranceForPositionConstraints>"},
                  1e-3,
                  5e-3});
  return rows;
}

// Without backlash both flanks are shut at the start; a steady load torque of either sign
// presses on one of them. The first row's tooth force is the one that holds the load, 2 / rb1,
// as the first solve finds it: not that of the flank the load would pull on, let go of.
struct Steady {
  double torque;
  const char *code;
};
void PrintTo(const Steady &c, std::ostream *os) { *os << c.torque << " N m under " << c.code; }

class DriveWithoutBacklash : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Steady> {
 protected:
  DriveWithoutBacklash() : ModelRunTest(RUNNER_PROGRAM) {}
  // Runs the drive under the case's code with `settings` to `endTime`; the check script then
  // starts with the base radius rb, the wheel's rows w, the times t and the tooth forces la.
  void runSteadyLoad(const std::string &settings, const char *endTime) {
    const Steady &c = GetParam();
    const std::string load = "<ConstantFunction><a0>" + number(c.torque) + "</a0></ConstantFunction>";
    jorvak_test::writeFile("drive.jorvak.xml", project({c.code, c.code, settings}, 0.0, load, endTime));
    const jorvak_test::RunResult run = runRunner("drive.jorvak.xml");
    ASSERT_EQ(run.status, 0) << run.output.substr(0, 4000);
  }
  std::string rows() const {
    return "rb = " + number(40 * module / 2 * std::cos(20 * M_PI / 180)) + R"py(
f = h5py.File("Drive.jvkh5", "r")
w, m = f["objects/Wheel/data"], f["links/Teeth/Teeth_0/data"]
t, la = col(w, "time"), col(m, "generalized force (0)")
)py";
  }
};

TEST_P(DriveWithoutBacklash, FirstRowHoldsTheLoadOnTheFlankItPresses) {
  ASSERT_NO_FATAL_FAILURE(runSteadyLoad(jorvak_test::tightTolerances, "0.01"));
  check(rows() + R"py(
close(col(w, "generalized velocity (0)"), -0.5, 1e-9, "the wheel at the ratio")
close(la[:1], 2 / rb, 1e-9 * 2 / rb, "the first row's tooth force")
close(la, 2 / rb, 1e-9 * 2 / rb, "the tooth force")
)py");
}

INSTANTIATE_TEST_SUITE_P(Gears, DriveWithoutBacklash,
                         ::testing::Values(Steady{2, "DOPRI5Integrator"}, Steady{-2, "DOPRI5Integrator"},
                                           Steady{2, "RADAU5Integrator"}, Steady{-2, "RADAU5Integrator"},
                                           Steady{2, "LSODEIntegrator"}, Steady{-2, "LSODEIntegrator"}),
                         [](const ::testing::TestParamInfo<Steady> &i) { return "case" + std::to_string(i.index); });

// The same drive under the fixed-step schemes, a step to each row: they decide the flank at the
// step's positions. Where the first step's positions shut both flanks exactly, the flank the
// contact holds may be the one the load lifts; at the next step's positions that flank is open
// and the one the load presses is shut, and the contact takes it there. No step leaves the
// teeth open while they pass into each other: from the third row on every row's tooth force is
// the one that holds the load, and the impulses of the first steps hold it over them.
class FixedStepDriveWithoutBacklash : public DriveWithoutBacklash {};

TEST_P(FixedStepDriveWithoutBacklash, EachStepHoldsTheLoadOnTheFlankItPresses) {
  ASSERT_NO_FATAL_FAILURE(runSteadyLoad("<stepSize>1e-3</stepSize>", "0.02"));
  check(rows() + R"py(
assert len(t) == 21, t
close(col(w, "generalized velocity (0)")[3:], -0.5, 1e-9, "the wheel at the ratio")
close(la[3:], 2 / rb, 1e-6 * 2 / rb, "each row's tooth force")
close(np.mean(la[1:3]), 2 / rb, 1e-6 * 2 / rb, "the first steps' impulses over them")
)py");
}

INSTANTIATE_TEST_SUITE_P(Gears, FixedStepDriveWithoutBacklash,
                         ::testing::Values(Steady{2, "TimeSteppingIntegrator"}, Steady{-2, "TimeSteppingIntegrator"},
                                           Steady{2, "ThetaTimeSteppingIntegrator"},
                                           Steady{-2, "ThetaTimeSteppingIntegrator"}),
                         [](const ::testing::TestParamInfo<Steady> &i) { return "case" + std::to_string(i.index); });

INSTANTIATE_TEST_SUITE_P(Gears, GearedDrive, ::testing::ValuesIn(codes()),
                         [](const ::testing::TestParamInfo<Code> &i) { return "case" + std::to_string(i.index); });

} // namespace
