// A 10-tooth pinion (J 0.02) driven by 3 N·m into mesh with a free 25-tooth wheel (J 0.5),
// module 4 mm, in regularized contact, run by the runner program and read back with h5py: the
// kinetic energy never exceeds the work of the drive (plus the potential energy of an overlap
// the start holds), and once in mesh the wheel turns at -10/25 of the pinion's speed.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "model_text.h"
#include "testsupport/model_run_test.h"
#include "xmlhelper/namespaces.h"

namespace {

const double module = 0.004, stiffness = 1e7;

using contact_kinematics_test::number;

std::string gear(int teeth, double backlash, bool external = true) {
  return "<contours><CylindricalGear name=\"T\"><frameOfReference ref=\"../Frame[C]\"/><numberOfTeeth>" +
         std::to_string(teeth) + "</numberOfTeeth><width>0.02</width><module>" + number(module) +
         "</module><backlash>" + number(backlash) + "</backlash>" +
         (external ? "" : "<externalToothed>0</externalToothed>") + "</CylindricalGear></contours>";
}

// A body turning about the z axis of its placement, at q0, with the gear contour `contour`.
std::string wheel(const std::string &name, const std::string &placement, double q0, const std::string &contour,
                  double J) {
  return "<RigidBody name=\"" + name + "\"><plotFeature value=\"jv:generalizedPosition\">1</plotFeature>" +
         "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature><generalizedInitialPosition>[" + number(q0) +
         "]</generalizedInitialPosition>" + placement + contour +
         "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0," + number(J) +
         "]</inertiaTensor><stateDependentRotation><RotationAboutZAxis/></stateDependentRotation></RigidBody>";
}

// The project of a system with these frames and the objects Pinion and Wheel, each with a
// gear contour T: the pinion driven by 3 N·m about the world z axis, the two gears in
// regularized contact, run by DOPRI5 over 0.3 s.
std::string project(const std::string &frames, const std::string &objects) {
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\"><pv:evaluator>xmlflat</pv:evaluator>" +
         "<DynamicSystemSolver name=\"Gears\" xmlns=\"" + Plexary::jorvakURI + "\" xmlns:jv=\"" + Plexary::jorvakURI +
         "\"><frames>" + frames + "</frames><contours/><groups/><objects>" + objects +
         "</objects><links><KineticExcitation name=\"Drive\"><connect ref1=\"../Frame[I]\" "
         "ref2=\"../Object[Pinion]/Frame[C]\"/><momentDirection>[0;0;1]</momentDirection><momentFunction>"
         "<ConstantFunction><a0>3</a0></ConstantFunction></momentFunction></KineticExcitation>"
         "<Contact name=\"Mesh\"><plotFeature value=\"jv:generalizedRelativePosition\">1</plotFeature>"
         "<connect ref1=\"../Object[Pinion]/Contour[T]\" ref2=\"../Object[Wheel]/Contour[T]\"/><normalForceLaw>"
         "<RegularizedUnilateralConstraint><forceFunction><LinearRegularizedUnilateralConstraint>"
         "<stiffnessCoefficient>" +
         number(stiffness) +
         "</stiffnessCoefficient><dampingCoefficient>4e4</dampingCoefficient>"
         "</LinearRegularizedUnilateralConstraint></forceFunction></RegularizedUnilateralConstraint>"
         "</normalForceLaw></Contact></links><constraints/><observers/><environments/></DynamicSystemSolver>"
         "<DOPRI5Integrator xmlns=\"" +
         Plexary::jorvakURI +
         "\"><startTime>0</startTime><endTime>0.3</endTime><plotStepSize>1e-3</plotStepSize>"
         "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar><relativeToleranceScalar>1e-10"
         "</relativeToleranceScalar></DOPRI5Integrator></JorvakProject>\n";
}

// The pinion at the origin, the wheel at the centre distance (35 m / 2 unless given) along x,
// both at their angle q0 about z.
// The wheel: 25 teeth, or a ring of 40.
std::string model(double pinionAngle, double backlash, double centreDistance = 35 * module / 2, bool ring = false) {
  const std::string centre = "<FixedRelativeFrame name=\"C\"><relativePosition>[" + number(centreDistance) +
                             ";0;0]</relativePosition></FixedRelativeFrame>";
  return project(centre, wheel("Pinion", "", pinionAngle, gear(10, backlash), 0.02) +
                           wheel("Wheel", "<frameOfReference ref=\"../Frame[C]\"/>", 0,
                                 ring ? gear(40, backlash, false) : gear(25, backlash), 0.5));
}

struct Start {
  const char *what;
  double pinionAngle, backlash;
  double gap;          // at the first row
  const char *warning; // part of the run's output; null: the run warns of no penetration
  // The gear pair's own warning at the contact's line; null: none.
  const char *gearWarning = nullptr;
};

void PrintTo(const Start &s, std::ostream *os) { *os << s.what; }

const double cosAlpha = std::cos(20 * M_PI / 180), baseRadius = 5 * module * cosAlpha;

const Start starts[] = {
    // A backlash of 0.2 mm on each wheel, the pinion turned from the centred pose (a quarter
    // pitch back) until its driving flank is 0.1 mm off the wheel's.
    {"JustOutOfMesh", -M_PI / 20 + (0.0002 * cosAlpha - 1e-4) / baseRadius, 0.0002, 1e-4, nullptr},
    // Both at their zero angle: the wheel's tooth overlaps the pinion's by a quarter base pitch,
    // which pushes the wheels apart at once; the run says so at the contact, with the energy
    // ½ c g0² the overlap holds.
    {"BothAtZero", 0, 0, -M_PI * module * cosAlpha / 4,
     "The contact starts penetrated by 0.00295213 (gap -0.00295213 at its point; tolerance 1e-08): its normal force "
     "law stores 43.5754 J there",
     // and the gear pair says that a tooth stands in a tooth, with where tooth 0 stands.
     "the teeth of /Object[Pinion]/Contour[T] and /Object[Wheel]/Contour[T] overlap by 0.00295213"},
};

class GearMeshModel : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Start> {
 protected:
  GearMeshModel() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(GearMeshModel, EnergyWithinTheWorkAndRatioInMesh) {
  const Start &s = GetParam();
  jorvak_test::writeFile("gears.jorvak.xml", model(s.pinionAngle, s.backlash));
  const jorvak_test::RunResult run = runRunner("gears.jorvak.xml");
  ASSERT_EQ(run.status, 0) << run.output;
  if (s.warning) {
    EXPECT_NE(run.output.find(std::string("gears.jorvak.xml:2: ") + s.warning), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(At Jorvak element /Link[Mesh])"), std::string::npos) << run.output;
  } else {
    EXPECT_EQ(run.output.find("starts penetrated"), std::string::npos) << run.output;
  }
  if (s.gearWarning)
    EXPECT_NE(run.output.find(std::string("gears.jorvak.xml:2: ") + s.gearWarning), std::string::npos) << run.output;
  else
    EXPECT_EQ(run.output.find("Contour[T] overlap by"), std::string::npos) << run.output;
  check("g0, c = " + number(s.gap) + ", " + number(stiffness) + R"py(
f = h5py.File("Gears.jvkh5", "r")
p, w, m = f["objects/Pinion/data"], f["objects/Wheel/data"], f["links/Mesh/Mesh_0/data"]
t = col(p, "time")
q1, u1, u2 = col(p, "generalized position (0)"), col(p, "generalized velocity (0)"), col(w, "generalized velocity (0)")
g = col(m, "generalized relative position (0)")
close(g[0], g0, 1e-9, "gap at the start")
kinetic = 0.5 * 0.02 * u1**2 + 0.5 * 0.5 * u2**2
work = 3 * (q1 - q1[0])
overlap = 0.5 * c * min(g0, 0.0)**2
excess = kinetic - work - overlap
assert excess.max() <= 1e-9 * (1 + work.max()), ("kinetic energy beyond the work", excess.max(), t[excess.argmax()])
late = t >= 0.1
ratio = u2[late] / u1[late]
assert np.abs(ratio + 0.4).max() <= 0.4e-6, ("speed ratio in mesh", np.abs(ratio + 0.4).max())
assert g[late].max() < 0, "the driving flanks stay in contact"
)py");
}

INSTANTIATE_TEST_SUITE_P(Gears, GearMeshModel, ::testing::ValuesIn(starts),
                         [](const ::testing::TestParamInfo<Start> &i) { return std::string(i.param.what); });

// The wheel placed 10 mm beyond the farthest centre distance at which the teeth hold the mesh
// (a contact ratio of 1: sqrt((ra0' + ra1' - pb)^2 + (rb0 + rb1)^2), ra' = sqrt(ra^2 - rb^2),
// pb = pi m cos(alpha), 72.19 mm here), its teeth out of reach of the pinion's: the run warns
// at the contact's line with the distance and the range that meshes (from the nominal 70 mm,
// where both flanks shut). 0.1 mm inside that distance it says nothing.
class FarGearMeshModel : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<double> {
 protected:
  FarGearMeshModel() : ModelRunTest(RUNNER_PROGRAM) {}
};

double farthestMeshingDistance() {
  const double reach0 = std::sqrt(std::pow(6 * module, 2) - std::pow(5 * module * cosAlpha, 2));
  const double reach1 = std::sqrt(std::pow(13.5 * module, 2) - std::pow(12.5 * module * cosAlpha, 2));
  return std::hypot(reach0 + reach1 - M_PI * module * cosAlpha, 17.5 * module * cosAlpha);
}

TEST_P(FarGearMeshModel, IsWarnedAtTheContactsLine) {
  const double beyond = GetParam(), d = farthestMeshingDistance() + beyond;
  jorvak_test::writeFile("gears.jorvak.xml", model(0, 0, d));
  const jorvak_test::RunResult run = runRunner("gears.jorvak.xml");
  ASSERT_EQ(run.status, 0) << run.output;
  std::ostringstream distances;
  distances.precision(10);
  distances << "the gears /Object[Pinion]/Contour[T] and /Object[Wheel]/Contour[T] mesh at centre distances from "
               "0.07 m (both flanks shut) to " << farthestMeshingDistance();
  const std::string warning = "gears.jorvak.xml:2: " + distances.str();
  if (beyond > 0) {
    EXPECT_NE(run.output.find(warning), std::string::npos) << warning << "\n" << run.output;
    EXPECT_NE(run.output.find("their teeth do not hold the mesh from one pair to the next, or do not reach"),
              std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(At Jorvak element /Link[Mesh])"), std::string::npos) << run.output;
  } else {
    EXPECT_EQ(run.output.find("mesh at centre distances"), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Gears, FarGearMeshModel, ::testing::Values(0.01, -1e-4),
                         [](const ::testing::TestParamInfo<double> &i) {
                           return std::string(i.param > 0 ? "TenMillimetresBeyond" : "JustInside");
                         });

// The pinion 1 mm nearer the centre of a 40-tooth ring than the distance of a contact ratio of
// 1 (sqrt((pb + ra1' - ra0')^2 + (rb1 - rb0)^2), the ring's tip circle r1 - m, 56.96 mm here)
// is warned at the contact's line with the distance and the range that meshes (out to the
// nominal 60 mm, where both flanks shut); 0.1 mm farther out than that distance nothing is said.
class RingMeshModel : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<double> {
 protected:
  RingMeshModel() : ModelRunTest(RUNNER_PROGRAM) {}
};

double nearestMeshingDistance() {
  const double reach0 = std::sqrt(std::pow(6 * module, 2) - std::pow(5 * module * cosAlpha, 2));
  const double reach1 = std::sqrt(std::pow(19 * module, 2) - std::pow(20 * module * cosAlpha, 2));
  return std::hypot(M_PI * module * cosAlpha + reach1 - reach0, 15 * module * cosAlpha);
}

TEST_P(RingMeshModel, TooNearItsCentreIsWarnedAtTheContactsLine) {
  const double d = nearestMeshingDistance() + GetParam();
  jorvak_test::writeFile("gears.jorvak.xml", model(0, 0, d, true));
  const jorvak_test::RunResult run = runRunner("gears.jorvak.xml");
  std::ostringstream distances;
  distances.precision(10);
  distances << "the gears /Object[Pinion]/Contour[T] and /Object[Wheel]/Contour[T] mesh at centre distances from "
            << nearestMeshingDistance();
  const std::string warning = "gears.jorvak.xml:2: " + distances.str();
  if (GetParam() < 0) {
    EXPECT_NE(run.output.find(warning), std::string::npos) << warning << "\n" << run.output;
    EXPECT_NE(run.output.find(" m (a contact ratio of 1) to 0.06 m (both flanks shut), and their centres are "),
              std::string::npos) << run.output;
    EXPECT_NE(run.output.find("their teeth do not hold the mesh from one pair to the next, or do not reach"),
              std::string::npos) << run.output;
    EXPECT_NE(run.output.find("(At Jorvak element /Link[Mesh])"), std::string::npos) << run.output;
  } else {
    EXPECT_EQ(run.output.find("mesh at centre distances"), std::string::npos) << run.output;
  }
}

INSTANTIATE_TEST_SUITE_P(Gears, RingMeshModel, ::testing::Values(-1e-3, 1e-4),
                         [](const ::testing::TestParamInfo<double> &i) {
                           return std::string(i.param < 0 ? "OneMillimetreNearer" : "JustOutside");
                         });

// A 20-tooth bevel pinion (pitch angle atan 1/2, J 0.02) on the z axis driven by 3 N·m into
// mesh with a free 40-tooth bevel wheel (pitch angle atan 2, J 0.5) on the y axis, the apexes
// of both pitch cones at the origin, module 16 mm and a backlash of 0.4 mm on each: the
// pinion at its centred pose (a half pitch turned) has both flank sides open.
std::string bevelModel(double wheelOffset = 0) {
  const auto bevel = [](int teeth, double pitchAngle) {
    return "<contours><BevelGear name=\"T\"><frameOfReference ref=\"../Frame[C]\"/><numberOfTeeth>" +
           std::to_string(teeth) + "</numberOfTeeth><width>0.05</width><pitchAngle>" + number(pitchAngle) +
           "</pitchAngle><backlash>0.0004</backlash></BevelGear></contours>";
  };
  return project("<FixedRelativeFrame name=\"P\"><relativePosition>[0;0;0.32]</relativePosition>"
                 "</FixedRelativeFrame><FixedRelativeFrame name=\"W\"><relativePosition>[" + number(wheelOffset) +
                 ";0.16;0]</relativePosition>"
                 "<relativeOrientation>[1,0,0;0,0,1;0,-1,0]</relativeOrientation></FixedRelativeFrame>",
                 wheel("Pinion", "<frameOfReference ref=\"../Frame[P]\"/>", M_PI / 20, bevel(20, std::atan(0.5)), 0.02) +
                   wheel("Wheel", "<frameOfReference ref=\"../Frame[W]\"/>", 0, bevel(40, std::atan(2.0)), 0.5));
}

class BevelMeshModel : public jorvak_test::ModelRunTest {
 protected:
  BevelMeshModel() : ModelRunTest(RUNNER_PROGRAM) {}
};

// Driven into mesh and on through many tooth changes: the kinetic energy never exceeds the work
// of the drive, and in mesh the wheel turns at half the pinion's speed. A gap that jumped at a
// tooth change would throw the wheels apart with energy the drive never gave.
TEST_F(BevelMeshModel, EnergyWithinTheWorkAndRatioInMesh) {
  jorvak_test::writeFile("bevel.jorvak.xml", bevelModel());
  const jorvak_test::RunResult run = runRunner("bevel.jorvak.xml");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("starts penetrated"), std::string::npos) << run.output;
  check(R"py(
f = h5py.File("Gears.jvkh5", "r")
p, w, m = f["objects/Pinion/data"], f["objects/Wheel/data"], f["links/Mesh/Mesh_0/data"]
t = col(p, "time")
q1, u1, u2 = col(p, "generalized position (0)"), col(p, "generalized velocity (0)"), col(w, "generalized velocity (0)")
g = col(m, "generalized relative position (0)")
assert g[0] > 0, ("open at the start", g[0])
kinetic = 0.5 * 0.02 * u1**2 + 0.5 * 0.5 * u2**2
work = 3 * (q1 - q1[0])
excess = kinetic - work
assert excess.max() <= 1e-9 * (1 + work.max()), ("kinetic energy beyond the work", excess.max(), t[excess.argmax()])
assert q1[-1] - q1[0] > 2 * 2 * np.pi / 20, ("fewer than two tooth changes", q1[-1] - q1[0])
late = t >= 0.1
ratio = np.abs(u2[late] / u1[late])
assert np.abs(ratio - 0.5).max() <= 1e-3, ("speed ratio in mesh", np.abs(ratio - 0.5).max())
)py");
}

// The wheel moved 1 mm along x: the apexes of the pitch cones lie 1 mm apart, which the run
// warns of at the contact's line.
TEST_F(BevelMeshModel, ApexesApartAreWarnedAtTheContactsLine) {
  jorvak_test::writeFile("bevel.jorvak.xml", bevelModel(1e-3));
  const jorvak_test::RunResult run = runRunner("bevel.jorvak.xml");
  const std::string warning = "bevel.jorvak.xml:2: the bevel gears /Object[Pinion]/Contour[T] and "
                              "/Object[Wheel]/Contour[T] mesh only with the apexes of their pitch cones at one point "
                              "(within 1e-08 m), and the apexes are 0.001";
  EXPECT_NE(run.output.find(warning), std::string::npos) << run.output.substr(0, 4000);
  EXPECT_NE(run.output.find("(At Jorvak element /Link[Mesh])"), std::string::npos) << run.output.substr(0, 4000);
}

} // namespace
