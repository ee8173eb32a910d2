#ifndef JORVAK_KERNEL_LINKS_TESTS_BOUNCING_BALL_VARIANTS_H
#define JORVAK_KERNEL_LINKS_TESTS_BOUNCING_BALL_VARIANTS_H

// Edits of the shipped bouncing ball (1 kg, a point on the plane y = 0, DOPRI5 at 1e-10 over
// 1.5 s) for the run tests: another code and its settings, a ball at rest on the plane lifted by
// a force along +y.

#include <string>
#include <utility>
#include <vector>

#include "testsupport/model_run_test.h"

namespace bouncing_ball {

using Edits = std::vector<std::pair<std::string, std::string>>;

// The ball's integrator replaced by `code` with `settings` (in place of its tolerances), run to
// `to` with a row every `plotStep`.
inline Edits integratedBy(const std::string &code, const std::string &settings, double to, double plotStep) {
  using jorvak_test::exactText;
  return {{"<DOPRI5Integrator", "<" + code},
          {"</DOPRI5Integrator>", "</" + code + ">"},
          {"<absoluteToleranceScalar>1e-10</absoluteToleranceScalar>", ""},
          {"<relativeToleranceScalar>1e-10</relativeToleranceScalar>", settings},
          {"<endTime>1.5</endTime>", "<endTime>" + exactText(to) + "</endTime>"},
          {"<plotStepSize>0.001</plotStepSize>", "<plotStepSize>" + exactText(plotStep) + "</plotStepSize>"}};
}

// The absolute and relative tolerances of a code, both `tolerance`.
inline std::string tolerances(double tolerance) {
  const std::string t = jorvak_test::exactText(tolerance);
  return "<absoluteToleranceScalar>" + t + "</absoluteToleranceScalar><relativeToleranceScalar>" + t +
         "</relativeToleranceScalar>";
}

// A setting of the system, `element` with `value`, after its environments.
inline std::pair<std::string, std::string> systemSetting(const std::string &element, double value) {
  return {"</environments>",
          "</environments><" + element + ">" + jorvak_test::exactText(value) + "</" + element + ">"};
}

// The ball at rest on the plane from t = 0, lifted by offset + amplitude sin(2πt + phase) N.
inline Edits liftedBy(double offset, double amplitude, double phase) {
  using jorvak_test::exactText;
  return {{"<generalizedInitialPosition>[1]<", "<generalizedInitialPosition>[0]<"},
          {"    <links>\n",
           "    <links>\n<KineticExcitation name=\"Lift\"><connect ref1=\"../Frame[I]\" "
           "ref2=\"../Object[Ball]/Frame[C]\"/><forceDirection>[0;1;0]</forceDirection><forceFunction>"
           "<SinusoidalFunction><amplitude>" + exactText(amplitude) + "</amplitude><frequency>1</frequency>"
           "<phase>" + exactText(phase) + "</phase><offset>" + exactText(offset) + "</offset></SinusoidalFunction>"
           "</forceFunction></KineticExcitation>\n"}};
}

} // namespace bouncing_ball

#endif
