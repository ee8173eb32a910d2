/*
 * Finds roots by Newton steps and fixed points by repeated substitution, with the Jacobian,
 * damping and stopping rule supplied as borrowed objects. Each solve() first hands its function to
 * these helpers, then lets the criterion's status steer the loop: 1 goes on, other values end it.
 * The function and the criterion must be set before a solve, and for Newton also the Jacobian;
 * only damping is optional.
 */
#include "kernel/numerics/multi_dimensional_newton_method.h"
#include <cmath>
#include <functional>
#include <stdexcept>
#include "kernel/core/admissible.h"
#include "kernel/numerics/epsroot.h"
#include "matrix/linear_algebra.h"

using talvix::SqrMat;
using talvix::Vec;

namespace Jorvak {

NewtonJacobianFunction::~NewtonJacobianFunction() = default;
MultiDimensionalNewtonMethod::~MultiDimensionalNewtonMethod() = default;
MultiDimensionalFixpointSolver::~MultiDimensionalFixpointSolver() = default;

// Costs n + 1 function evaluations: one at x and one for each shifted component. Each component is
// put back before the next is shifted, so column i reflects a change in x(i) alone.
SqrMat NumericalNewtonJacobianFunction::operator()(const Vec &x) {
  const int n = x.size();
  SqrMat J(n);
  Vec xt(x);
  const Vec f0 = (*function)(xt);
  for (int i = 0; i < n; ++i) {
    const double xi = xt(i);
    // Starts at half because the loop doubles before it tests; the first increment tried is
    // epsroot itself, which is what x(i) = 0 ends up with.
    double delta = epsroot / 2;
    // A component that is not finite (or so large that no finite increment survives) ends
    // the doubling; its column is then not a number.
    do
      delta *= 2;
    while (!(std::fabs((xi + delta) - xi) >= epsroot) && std::isfinite(xi + delta));
    xt(i) = xi + delta;
    const Vec f1 = (*function)(xt);
    xt(i) = xi;
    for (int r = 0; r < f1.size() && r < n; ++r)
      J(r, i) = (f1(r) - f0(r)) / delta;
  }
  return J;
}

Vec fslvLUMDNW(const SqrMat &A, const Vec &b, int &info) { return talvix::slvLU(A, b, info); }

Vec fslvLSMDNW(const SqrMat &A, const Vec &b, int &) { return talvix::slvLS(A, b, -1); }

void MultiDimensionalNewtonMethod::setJacobianUpdateFreq(int k) {
  // The value is the divisor in iter % jacobianUpdateFreq, so zero must not get through.
  const std::string problem = settingIntegerAtLeast("the Jacobian update frequency", k, 1);
  if (!problem.empty())
    throw std::invalid_argument("(MultiDimensionalNewtonMethod::setJacobianUpdateFreq): " + problem + ".");
  jacobianUpdateFreq = k;
}

Vec MultiDimensionalNewtonMethod::solve(const Vec &x0) {
  iter = 0;
  info = 1;
  std::function<Vec(const SqrMat &, const Vec &, int &)> linearSolver;
  if (linearAlgebra == 0)
    linearSolver = fslvLUMDNW;
  else if (linearAlgebra == 1)
    linearSolver = fslvLSMDNW;

  criteria->clear();
  criteria->setFunction(function);
  // The start is judged first: if it already satisfies the criterion, it is returned with zero
  // iterations and no Jacobian is evaluated.
  info = (*criteria)(x0);
  if (info == 0)
    return Vec(x0);
  if (damping) {
    damping->setFunction(function);
    damping->setCriteriaFunction(criteria);
  }
  jacobian->setFunction(function);

  Vec x(x0);
  Vec f = (*function)(x);
  SqrMat J = (*jacobian)(x);
  Vec dx;
  // One Newton step from x; false when the Newton matrix is singular (x stays).
  auto step = [&]() {
    // Must begin at 0, because the least squares solver leaves it untouched; status -2 can
    // therefore arise only with LU.
    int lapackInfo = 0;
    dx <<= linearSolver(J, f, lapackInfo);
    if (lapackInfo != 0) {
      info = -2;
      return false;
    }
    const double alpha = damping ? (*damping)(x, dx) : 1.0;
    // The system solved is J·dx = f, without a minus sign, hence the subtraction. For f = x² - 4
    // at x = 3, dx = 5/6 and the full step leads to about 2.167.
    x -= alpha * dx;
    return true;
  };
  if (!step())
    return x;
  // The step above counts as the first, so a limit of 300 allows 300 steps in total, and the last
  // one is judged after the loop.
  iter = 1;
  while (iter < itmax) {
    info = (*criteria)(x);
    // Adding dx takes back the last step, which for an undamped step (alpha = 1) returns the
    // iterate before the divergence.
    if (info == -1)
      return Vec(x + dx);
    if (info != 1)
      return x;
    f <<= (*function)(x);
    // With a frequency of 3 the Jacobian is renewed at iterations 3, 6 and so on; the steps
    // between reuse the older matrix with a fresh f.
    if (iter % jacobianUpdateFreq == 0)
      J <<= (*jacobian)(x);
    if (!step())
      return x;
    ++iter;
  }
  info = (*criteria)(x);
  return x;
}

// Replaces x by f(x) until the criterion decides. The start itself is not tested, and iter counts
// only undecided rounds: convergence on the third evaluation leaves it at 2.
Vec MultiDimensionalFixpointSolver::solve(const Vec &x0) {
  Vec x(x0);
  info = 1;
  criteria->setFunction(function);
  criteria->clear();
  iter = 0;
  while (itmax > iter) {
    const Vec g = (*function)(x);
    for (int i = 0; i < x.size() && i < g.size(); ++i)
      x(i) = g(i);
    info = (*criteria)(x);
    if (info == 1) {
      ++iter;
      continue;
    }
    if (info == -1) {
      if (auto *l = dynamic_cast<LocalShiftCriteriaFunction *>(criteria))
        return l->getLastPoint();
      if (auto *s = dynamic_cast<GlobalShiftCriteriaFunction *>(criteria))
        return s->getLastPoint();
    }
    return x;
  }
  return x;
}

}
