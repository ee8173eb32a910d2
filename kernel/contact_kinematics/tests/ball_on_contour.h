#ifndef KERNEL_CONTACT_KINEMATICS_TESTS_BALL_ON_CONTOUR_H
#define KERNEL_CONTACT_KINEMATICS_TESTS_BALL_ON_CONTOUR_H

// The shipped bouncing ball run on an open planar contour in place of its ground, under each
// code with the settings its closed forms are checked at.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model_text.h"
#include "testsupport/model_run_test.h"
#include "xmlhelper/namespaces.h"

namespace contact_kinematics_test {

struct Code {
  const char *name;
  const char *settings;
  double tol; // of positions against the closed forms
};
inline void PrintTo(const Code &c, std::ostream *os) { *os << c.name; }

inline const char *const eventDriven = "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>"
                                       "<relativeToleranceScalar>1e-10</relativeToleranceScalar>";

inline const Code codes[] = {
    {"DOPRI5Integrator", eventDriven, 1e-6},
    {"RADAU5Integrator", eventDriven, 1e-6},
    {"LSODEIntegrator", eventDriven, 1e-6},
    {"TimeSteppingIntegrator",
     "<stepSize>1e-5</stepSize><toleranceForPositionConstraints>1e-9</toleranceForPositionConstraints>", 5e-5},
};

// The edits that make the ball free in the plane of the contour, at (x, y) moving at (vx, 0).
inline std::vector<std::pair<std::string, std::string>> freeInThePlane(double x, double y, double vx) {
  return {{"<generalizedInitialPosition>[1]</generalizedInitialPosition>",
           "<generalizedInitialPosition>[" + number(x) + ";" + number(y) +
               "]</generalizedInitialPosition><generalizedInitialVelocity>[" + number(vx) +
               ";0]</generalizedInitialVelocity>"},
          {"<TranslationAlongYAxis/>", "<TranslationAlongAxesXY/>"}};
}

class BallOnContourRuns : public jorvak_test::ModelRunTest {
 protected:
  BallOnContourRuns() : ModelRunTest(RUNNER_PROGRAM) {}
  // The ball (Newton's impact law of the given restitution) run on the open planar contour of
  // the given nodes and contour function in place of its ground, under the code, with the
  // further edits.
  jorvak_test::RunResult ballOnto(const std::string &nodes, const std::string &function, const Code &code,
                                  double restitution,
                                  std::vector<std::pair<std::string, std::string>> edits = {}) const {
    return ballOn("<PlanarContour name=\"Ground\"><nodes>" + nodes + "</nodes><contourFunction>" + function +
                      "</contourFunction><open>1</open></PlanarContour>",
                  code, restitution, std::move(edits));
  }
  // The same on the given contour (named Ground, on the world frame).
  jorvak_test::RunResult ballOn(const std::string &contour, const Code &code, double restitution,
                                std::vector<std::pair<std::string, std::string>> edits = {}) const {
    const std::string ground = "<Plane name=\"Ground\">\n        <frameOfReference ref=\"../Frame[F]\"/>\n      </Plane>";
    const std::string integrator = "<DOPRI5Integrator xmlns=\"" + std::string(Plexary::jorvakURI) + "\">";
    const std::string block = "<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>\n"
                              "    <relativeToleranceScalar>1e-10</relativeToleranceScalar>\n  </DOPRI5Integrator>";
    std::string text;
    edits.insert(edits.begin(),
                 {{ground, contour},
                  {"<restitutionCoefficient>0.5</restitutionCoefficient>",
                   "<restitutionCoefficient>" + number(restitution) + "</restitutionCoefficient>"},
                  {integrator, "<" + std::string(code.name) + " xmlns=\"" + Plexary::jorvakURI + "\">"},
                  {block, std::string(code.settings) + "</" + code.name + ">"}});
    return runEdited(JORVAK_EXAMPLE_MODELS "/bouncing_ball.jorvak.xml", edits, text);
  }
};

} // namespace contact_kinematics_test

#endif
