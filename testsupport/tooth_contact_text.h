#ifndef TESTSUPPORT_TOOTH_CONTACT_TEXT_H
#define TESTSUPPORT_TOOTH_CONTACT_TEXT_H

// The model text of gear run tests: a rigid tooth contact (set-valued, restitution 0) between
// two gear contours, and the end of the system with the integrator that runs it.

#include <string>

#include "xmlhelper/namespaces.h"

namespace jorvak_test {

// The contact "Teeth" between the contours T of the objects `first` and `second`, plotting its
// gap, its force and, where `gapRate` is set, the gap's rate.
inline std::string rigidToothContact(const std::string &first, const std::string &second, bool gapRate) {
  return std::string("<Contact name=\"Teeth\"><plotFeature value=\"jv:generalizedRelativePosition\">1</plotFeature>") +
         (gapRate ? "<plotFeature value=\"jv:generalizedRelativeVelocity\">1</plotFeature>" : "") +
         "<plotFeature value=\"jv:generalizedForce\">1</plotFeature><connect ref1=\"../Object[" + first +
         "]/Contour[T]\" ref2=\"../Object[" + second + "]/Contour[T]\"/>"
         "<normalForceLaw><UnilateralConstraint/></normalForceLaw><normalImpactLaw><UnilateralNewtonImpact>"
         "<restitutionCoefficient>0</restitutionCoefficient></UnilateralNewtonImpact></normalImpactLaw></Contact>";
}

// What follows the last link: the system's end and the integrator `name` from 0 to `endTime`
// with rows every millisecond and its `settings`, closing the project.
inline std::string systemEndAndIntegrator(const std::string &name, const std::string &endTime,
                                          const std::string &settings) {
  return "</links><constraints/><observers/><environments/></DynamicSystemSolver><" + name + " xmlns=\"" +
         Plexary::jorvakURI + "\"><startTime>0</startTime><endTime>" + endTime +
         "</endTime><plotStepSize>1e-3</plotStepSize>" + settings + "</" + name + "></JorvakProject>\n";
}

} // namespace jorvak_test

#endif
