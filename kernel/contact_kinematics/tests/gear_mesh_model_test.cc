// A 10-tooth pinion (J 0.02) driven by 3 N·m into mesh with a free 25-tooth wheel (J 0.5),
// module 4 mm, in regularized contact, run by the runner program and read back with h5py: the
// kinetic energy never exceeds the work of the drive (plus the potential energy of an overlap
// the start holds), and once in mesh the wheel turns at -10/25 of the pinion's speed.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>

#include "testsupport/model_run_test.h"
#include "xmlhelper/namespaces.h"

namespace {

const double module = 0.004, stiffness = 1e7;

std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

std::string gear(int teeth, double backlash) {
  return "<contours><CylindricalGear name=\"T\"><frameOfReference ref=\"../Frame[C]\"/><numberOfTeeth>" +
         std::to_string(teeth) + "</numberOfTeeth><width>0.02</width><module>" + number(module) +
         "</module><backlash>" + number(backlash) + "</backlash></CylindricalGear></contours>";
}

std::string wheel(const std::string &name, const std::string &placement, double q0, int teeth, double J,
                  double backlash) {
  return "<RigidBody name=\"" + name + "\"><plotFeature value=\"jv:generalizedPosition\">1</plotFeature>" +
         "<plotFeature value=\"jv:generalizedVelocity\">1</plotFeature><generalizedInitialPosition>[" + number(q0) +
         "]</generalizedInitialPosition>" + placement + gear(teeth, backlash) +
         "<mass>1</mass><inertiaTensor>[1,0,0;0,1,0;0,0," + number(J) +
         "]</inertiaTensor><stateDependentRotation><RotationAboutZAxis/></stateDependentRotation></RigidBody>";
}

// The pinion at the origin, the wheel at the center distance 35 m / 2 along x, both at their
// angle q0 about z; the pinion driven by 3 N·m.
std::string model(double pinionAngle, double backlash) {
  const std::string centre = "<FixedRelativeFrame name=\"C\"><relativePosition>[" + number(35 * module / 2) +
                             ";0;0]</relativePosition></FixedRelativeFrame>";
  return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<JorvakProject xmlns=\"") + Plexary::jorvakXMLURI +
         "\" xmlns:pv=\"" + Plexary::plexaryURI + "\"><pv:evaluator>xmlflat</pv:evaluator>" +
         "<DynamicSystemSolver name=\"Gears\" xmlns=\"" + Plexary::jorvakURI + "\" xmlns:jv=\"" + Plexary::jorvakURI +
         "\"><frames>" + centre + "</frames><contours/><groups/><objects>" +
         wheel("Pinion", "", pinionAngle, 10, 0.02, backlash) +
         wheel("Wheel", "<frameOfReference ref=\"../Frame[C]\"/>", 0, 25, 0.5, backlash) +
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

struct Start {
  const char *what;
  double pinionAngle, backlash;
  double gap; // at the first row
};

void PrintTo(const Start &s, std::ostream *os) { *os << s.what; }

const double cosAlpha = std::cos(20 * M_PI / 180), baseRadius = 5 * module * cosAlpha;

const Start starts[] = {
    // A backlash of 0.2 mm on each wheel, the pinion turned from the centred pose (a quarter
    // pitch back) until its driving flank is 0.1 mm off the wheel's.
    {"JustOutOfMesh", -M_PI / 20 + (0.0002 * cosAlpha - 1e-4) / baseRadius, 0.0002, 1e-4},
    // Both at their zero angle: the wheel's tooth overlaps the pinion's by a quarter base pitch,
    // which pushes the wheels apart at once.
    {"BothAtZero", 0, 0, -M_PI * module * cosAlpha / 4},
};

class GearMeshModel : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<Start> {
 protected:
  GearMeshModel() : ModelRunTest(RUNNER_PROGRAM) {}
};

TEST_P(GearMeshModel, EnergyWithinTheWorkAndRatioInMesh) {
  const Start &s = GetParam();
  jorvak_test::writeFile("gears.jorvak.xml", model(s.pinionAngle, s.backlash));
  runModel("gears.jorvak.xml");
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

} // namespace
