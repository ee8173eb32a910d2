/*
 * Builds three stiff test problems and the CVODE runs they are measured with. Each accessor builds
 * its problem on first use, integrates it once at tight tolerance through cvode and keeps the end
 * point in reference. Later calls return the same mutable object, so a change made by one caller
 * is seen by the others. calibrateCvode then repeats runCvode and relativeError against that
 * stored end point.
 */
#include "bench/rk/stiff_problems.h"

#include <algorithm>
#include <cmath>

#include "kernel/integrators/published/rk/tests/rk_problems.h"
#include "testsupport/cvode_reference.h"

namespace rk_bench {
namespace {

// HIRES: the eight-component "high irradiance responses" kinetics of plant physiology.
void hiresRhs(double, const double* y, double* f, void*) {
  f[0] = -1.71 * y[0] + 0.43 * y[1] + 8.32 * y[2] + 0.0007;
  f[1] = 1.71 * y[0] - 8.75 * y[1];
  f[2] = -10.03 * y[2] + 0.43 * y[3] + 0.035 * y[4];
  f[3] = 8.32 * y[1] + 1.71 * y[2] - 1.12 * y[3];
  f[4] = -1.745 * y[4] + 0.43 * y[5] + 0.43 * y[6];
  f[5] = -280.0 * y[5] * y[7] + 0.69 * y[3] + 1.71 * y[4] - 0.43 * y[5] + 0.69 * y[6];
  f[6] = 280.0 * y[5] * y[7] - 1.81 * y[6];
  // Needs f[6] already set; the two rates cancel, so y[6] + y[7] stays constant.
  f[7] = -f[6];
}

void hiresJacobian(double, const double* y, double* jac, int ld, void*) {
  // Only the nonzero entries are assigned below, so the rest must be cleared first. Storage is by
  // columns with stride ld, so entry (5, 7) lies at 5 + 7 * ld.
  for (int j = 0; j < 8; ++j)
    for (int i = 0; i < 8; ++i) jac[i + j * ld] = 0.0;
  auto at = [&](int i, int j) -> double& { return jac[i + j * ld]; };
  at(0, 0) = -1.71, at(0, 1) = 0.43, at(0, 2) = 8.32;
  at(1, 0) = 1.71, at(1, 1) = -8.75;
  at(2, 2) = -10.03, at(2, 3) = 0.43, at(2, 4) = 0.035;
  at(3, 1) = 8.32, at(3, 2) = 1.71, at(3, 3) = -1.12;
  at(4, 4) = -1.745, at(4, 5) = 0.43, at(4, 6) = 0.43;
  at(5, 3) = 0.69, at(5, 4) = 1.71, at(5, 5) = -0.43 - 280.0 * y[7], at(5, 6) = 0.69;
  at(5, 7) = -280.0 * y[5];
  at(6, 5) = 280.0 * y[7], at(6, 6) = -1.81, at(6, 7) = 280.0 * y[5];
  // Row 7 is row 6 negated, as in the right-hand side; a change to one must be made in both.
  at(7, 5) = -280.0 * y[7], at(7, 6) = 1.81, at(7, 7) = -280.0 * y[5];
}

std::vector<double> cvode(StiffProblem& p, double rtol, double atol) {
  jorvak_test::CvodeOptions o;
  o.rtol = rtol;
  o.atol = {atol};
  o.jac = p.plainJac;
  o.stopAtOutputs = true;
  return jorvak_test::cvodeSolution(p.plainF, &p.rdata, p.y0, 0.0, p.xend, o);
}

// Takes the problem with an empty reference; the fields that cvode reads must already be filled.
StiffProblem withReference(StiffProblem q, double atolReference) {
  q.reference = cvode(q, 1e-12, atolReference);
  return q;
}

}  // namespace

StiffProblem& vanDerPol() {
  // The initializer is positional, so it must follow the field order of StiffProblem.
  static StiffProblem p = withReference({rk_test::vanDerPol,
                                         rk_test::vanDerPolJacobian,
                                         jorvak_test::vanDerPol,
                                         jorvak_test::vanDerPolJacobian,
                                         {2.0, -0.66},
                                         2.0,
                                         {1.0, 1.0},
                                         1e-6,
                                         {}},
                                        1e-12);
  return p;
}

StiffProblem& robertson() {
  static StiffProblem p = withReference({rk_test::robertson,
                                         rk_test::robertsonJacobian,
                                         jorvak_test::robertson,
                                         jorvak_test::robertsonJacobian,
                                         {1.0, 0.0, 0.0},
                                         4e10,
                                         {1e-4, 1e-8, 1e-4},
                                         0.0,
                                         {}},
                                        1e-22);
  return p;
}

StiffProblem& hires() {
  static StiffProblem p = withReference({rk_test::rhs<hiresRhs>,
                                         rk_test::jacobian<hiresJacobian>,
                                         hiresRhs,
                                         hiresJacobian,
                                         {1.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0057},
                                         321.8122,
                                         std::vector<double>(8, 1e-4),
                                         0.0,
                                         {}},
                                        1e-16);
  return p;
}

std::vector<double> runCvode(StiffProblem& p, double tol) {
  // One scalar tolerance serves all components, so the strictest shape entry decides: Robertson at
  // tol 1e-6 gets 1e-6 * 1e-8 = 1e-14.
  const double shape = *std::min_element(p.atolShape.begin(), p.atolShape.end());
  return cvode(p, tol, tol * shape);
}

// ref needs at least as many entries as y, none of them zero.
double relativeError(const std::vector<double>& y, const std::vector<double>& ref) {
  double e = 0.0;
  for (std::size_t i = 0; i < y.size(); ++i)
    e = std::max(e, std::fabs(y[i] - ref[i]) / std::fabs(ref[i]));
  return e;
}

double calibrateCvode(StiffProblem& p, double target) {
  // Goes from loose to tight, so the first hit is the loosest rung: k = 0 gives 1e-3, k = 8 gives
  // 1e-4, k = 88 gives 1e-14. Each rung costs a full integration.
  for (int k = 0; k <= 88; ++k) {
    const double tol = std::pow(10.0, -3.0 - k / 8.0);
    if (relativeError(runCvode(p, tol), p.reference) <= target) return tol;
  }
  // Returned when no rung reached the target, so this value does not imply that the error was met.
  return 1e-14;
}

}  // namespace rk_bench
