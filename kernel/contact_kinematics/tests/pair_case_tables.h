#ifndef JORVAK_CONTACT_KINEMATICS_TESTS_PAIR_CASE_TABLES_H
#define JORVAK_CONTACT_KINEMATICS_TESTS_PAIR_CASE_TABLES_H

#include <vector>

#include "kernel/contact_kinematics/tests/pair_cases.h"

namespace jorvak_test {

// Configurations with known gaps, contact points and normals (closed forms, or NumPy).
std::vector<PairCase> geometryCases();
// Configurations in contact (gap 0) with both bodies moving and turning.
std::vector<PairCase> motionCases();
// Configurations where a direction is undefined (centres that coincide, a point on an axis,
// a circle parallel to a plane ...): finite frames and the gap the class defines there.
std::vector<PairCase> degenerateCases();
// Configurations whose rates of the contact parameters are not defined (a circle in a curve
// of its own radius ...): the acceleration terms are a clear error.
std::vector<PairCase> singularRateCases();
// Circle-frustum configurations that have no single contact point (named by the message).
std::vector<PairCase> circleFrustumFailures();

} // namespace jorvak_test

#endif
