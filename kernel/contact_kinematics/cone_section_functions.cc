/*
 * Evaluates the root function whose zeros are the section points nearest to or farthest from a
 * circle's centre, and its derivative for Newton steps. A root x goes through evalWrD to a point
 * and through operator[] to a signed gap. Function and Jacobian hold separate copies of a, b, c1,
 * c2 and Wd_SC, and no constructor takes the three vectors, so both objects need the same values
 * before they are evaluated.
 */
#include "kernel/contact_kinematics/cone_section_functions.h"

#include <cmath>

#include "kernel/contact_kinematics/wb_terms.h"

using namespace talvix;

namespace Jorvak {

using ContactKinematicsDetail::dot;
using ContactKinematicsDetail::norm;

FuncPairConeSectionCircle::~FuncPairConeSectionCircle() = default;

double FuncPairConeSectionCircle::operator[](const double &x) {
  const double d = norm(evalWrD(x));
  // With R = 3 and d = 2 the gap is 1 for a section inside the circle and -1 otherwise.
  return sectionInside ? R - d : d - R;
}

FuncPairEllipseCircle::~FuncPairEllipseCircle() = default;

double FuncPairEllipseCircle::operator()(const double &x) {
  return (a * a - b * b) * std::sin(2 * x) + 2 * a * dot(c1, Wd_SC) * std::sin(x) -
         2 * b * dot(c2, Wd_SC) * std::cos(x);
}

Vec3 FuncPairEllipseCircle::evalWrD(const double &x) { return Wd_SC + a * std::cos(x) * c1 + b * std::sin(x) * c2; }

FuncPairHyperbolaCircle::~FuncPairHyperbolaCircle() = default;

double FuncPairHyperbolaCircle::operator()(const double &x) {
  return -(a * a + b * b) * std::sinh(2 * x) - 2 * a * dot(c1, Wd_SC) * std::sinh(x) -
         2 * b * dot(c2, Wd_SC) * std::cosh(x);
}

Vec3 FuncPairHyperbolaCircle::evalWrD(const double &x) {
  return Wd_SC + a * std::cosh(x) * c1 + b * std::sinh(x) * c2;
}

JacobianPairConeSectionCircle::~JacobianPairConeSectionCircle() = default;
JacobianPairEllipseCircle::~JacobianPairEllipseCircle() = default;

double JacobianPairEllipseCircle::operator()(const double &x) {
  // Negative at a nearest point, positive at a farthest: with Wd_SC = 0, a = 2, b = 1 it is 6 at x
  // = 0 (distance 2) and -6 at x = pi/2 (distance 1).
  return 2 * ((a * a - b * b) * std::cos(2 * x) + a * dot(c1, Wd_SC) * std::cos(x) + b * dot(c2, Wd_SC) * std::sin(x));
}

JacobianPairHyperbolaCircle::~JacobianPairHyperbolaCircle() = default;

double JacobianPairHyperbolaCircle::operator()(const double &x) {
  return -2 * ((a * a + b * b) * std::cosh(2 * x) + a * dot(c1, Wd_SC) * std::cosh(x) +
               b * dot(c2, Wd_SC) * std::sinh(x));
}

FuncPairParabolaCircle::~FuncPairParabolaCircle() = default;

double FuncPairParabolaCircle::operator()(const double &x) {
  return -2 * (2 * a * a * x * x * x + (2 * a * dot(c1, Wd_SC) + b * b) * x + b * dot(c2, Wd_SC));
}

Vec3 FuncPairParabolaCircle::evalWrD(const double &x) { return Wd_SC + a * x * x * c1 + b * x * c2; }

JacobianPairParabolaCircle::~JacobianPairParabolaCircle() = default;

double JacobianPairParabolaCircle::operator()(const double &x) {
  return -2 * (6 * a * a * x * x + 2 * a * dot(c1, Wd_SC) + b * b);
}

} // namespace Jorvak
