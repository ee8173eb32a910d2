// A box standing on its end face, its orientation given by Cardan angles whose second angle
// starts a hair short of 90 degrees: the angles reach their singular position as it settles.
// Whether its velocities are the angles' derivatives (the mass matrix loses its inverse) or
// angular velocities (the angles' rates lose theirs), under each code the run stops once at
// the body's line, naming the angles and what to choose, instead of blaming its mass or
// leaving the rotation function's bare refusal.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace {

using Edits = std::vector<std::pair<std::string, std::string>>;

const std::string model = EXAMPLE_MODEL_DIR "/rigid_corners_drop.jorvak.xml";

std::string number(double x) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", x);
  return text;
}

// The box of the corner drop turned onto its end face x = 0.2 (its four corners there), at
// rest, without gravity's help needed to reach the position: it starts 1e-3 rad short of it.
Edits standingOnItsEnd(const char *velocities, const char *code) {
  const double beta = std::acos(-1.0) / 2 - 1e-3, height = 0.2 * std::sin(beta) + 0.05 * std::cos(beta);
  Edits e = {{"[0.2;0.1;-0.05]", "[0.2;0.1;0.05]"},
             {"[-0.2;0.1;-0.05]", "[0.2;0.1;-0.05]"},
             {"[0.2;-0.1;-0.05]", "[0.2;-0.1;0.05]"},
             {"[-0.2;-0.1;-0.05]", "[0.2;-0.1;-0.05]"},
             {"[0.1;-0.05;0.3;0.25;-0.15;0.4]", "[0;0;" + number(height) + ";0;" + number(beta) + ";0]"},
             {"[0.3;0;0;1.5;-2;0.8]", "[0;0;0;0;0;0]"},
             {"\"coordinatesOfAngularVelocityWrtFrameForKinematics\"", std::string("\"") + velocities + "\""},
             {"<rootFindingAccuracy>1e-15</rootFindingAccuracy>", ""},
             {"<absoluteToleranceScalar>1e-10<", "<absoluteToleranceScalar>1e-8<"},
             {"<relativeToleranceScalar>1e-10<", "<relativeToleranceScalar>1e-8<"}};
  e.push_back({"<DOPRI5Integrator", std::string("<") + code});
  e.push_back({"</DOPRI5Integrator>", std::string("</") + code + ">"});
  return e;
}

struct SingularCase {
  const char *what;
  const char *velocities; // generalizedVelocityOfRotation
  const char *code;
};
void PrintTo(const SingularCase &c, std::ostream *os) { *os << c.what; }

class SingularRotation : public jorvak_test::ModelRunTest, public ::testing::WithParamInterface<SingularCase> {
 protected:
  SingularRotation() : ModelRunTest(RUNNER_PROGRAM) {}
};

size_t count(const std::string &text, const std::string &part) {
  size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_P(SingularRotation, IsNamedOnceAtTheBodysLine) {
  const SingularCase &c = GetParam();
  std::string text;
  const jorvak_test::RunResult r = runEdited(model, standingOnItsEnd(c.velocities, c.code), text);
  ASSERT_TRUE(r.exited()) << r.output;
  EXPECT_EQ(r.status, 1) << r.output;
  const std::string where =
      "rigid_corners_drop.jorvak.xml:" + std::to_string(jorvak_test::lineOf(text, "<RigidBody name=\"Box\">")) + ": ";
  EXPECT_EQ(count(r.output, where + "The body's rotation angles reach their singular position at t = "), 1) << r.output;
  for (const char *part : {"the second angle of its RotationAboutAxesXYZ (Cardan angles) is 1.57", "RotationAboutAxesZXZ",
                           "another stateDependentRotation", "(At Jorvak element /Object[Box])"})
    EXPECT_NE(r.output.find(part), std::string::npos) << part << ": " << r.output;
  for (const char *misleading : {"a mass or an inertia", "high number of iterations", "STIFF"})
    EXPECT_EQ(r.output.find(misleading), std::string::npos) << misleading << ": " << r.output;
}

const SingularCase cases[] = {
    {"angle_derivatives_DOPRI5", "derivativeOfGeneralizedPositionOfRotation", "DOPRI5Integrator"},
    {"angle_derivatives_RADAU5", "derivativeOfGeneralizedPositionOfRotation", "RADAU5Integrator"},
    {"angle_derivatives_LSODE", "derivativeOfGeneralizedPositionOfRotation", "LSODEIntegrator"},
    {"angle_derivatives_DOP853", "derivativeOfGeneralizedPositionOfRotation", "DOP853Integrator"},
    {"angular_velocities_DOPRI5", "coordinatesOfAngularVelocityWrtFrameForKinematics", "DOPRI5Integrator"},
    {"angular_velocities_DOP853", "coordinatesOfAngularVelocityWrtFrameForKinematics", "DOP853Integrator"},
    {"angular_velocities_in_the_reference_RADAU5", "coordinatesOfAngularVelocityWrtFrameOfReference",
     "RADAU5Integrator"},
};
INSTANTIATE_TEST_SUITE_P(StandingBox, SingularRotation, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<SingularCase> &i) { return std::string(i.param.what); });

} // namespace
