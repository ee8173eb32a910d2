/*
 * Judges the iterates of a nonlinear solver and picks its step length. Calling a criterion
 * computes its measures, appends them to criteriaResults and turns them into a verdict, while
 * isBetter holds a trial against the last entry and appends nothing. StandardDampingFunction
 * chooses its step through isBetter, so the criterion's function must be set before a solve
 * starts.
 */
#include "kernel/numerics/criteria_functions.h"
#include <cmath>
#include <limits>

using talvix::RangeV;
using talvix::Vec;

namespace Jorvak {

namespace {

// The infinity norm over [start, end] of v; not a number when an element is (BLAS's idamax
// may pass over one).
double maxNorm(const Vec &v, int start, int end) {
  double r = 0;
  for (int i = start; i <= end; ++i) {
    const double a = std::fabs(v(i));
    // Needs its own test, because a > r is false for such a value and would skip it. An empty
    // range gives 0.
    if (std::isnan(a))
      return std::numeric_limits<double>::quiet_NaN();
    if (a > r)
      r = a;
  }
  return r;
}
double maxNorm(const Vec &v) { return maxNorm(v, 0, v.size() - 1); }

Vec valueAt(VecFunction *f, const Vec &x, const Vec &fVal) { return fVal.size() ? Vec(fVal) : (*f)(x); }

}

CriteriaFunction::~CriteriaFunction() = default;
DampingFunction::~DampingFunction() = default;

int GlobalCriteriaFunction::operator()(const Vec &x) {
  const double v = computeResults(x, Vec());
  criteriaResults.push_back(v);
  if (tolerance > v)
    return 0;
  // The first measure has no predecessor and cannot count as diverging. Later, 3 after 2 gives -1,
  // while 2 after 2 gives 1.
  if (criteriaResults.size() == 1)
    return 1;
  return v > criteriaResults[criteriaResults.size() - 2] ? -1 : 1;
}

bool GlobalCriteriaFunction::isBetter(const Vec &x, const Vec &fVal) {
  if (criteriaResults.empty())
    return true;
  return criteriaResults.back() > maxNorm(valueAt(function, x, fVal));
}

double GlobalResidualCriteriaFunction::computeResults(const Vec &x, const Vec &fVal) {
  return maxNorm(valueAt(function, x, fVal));
}

double GlobalShiftCriteriaFunction::computeResults(const Vec &x, const Vec &fVal) {
  if (lastPoint.size() == 0) {
    lastPoint <<= x;
    return 1e30;
  }
  Vec Fx = valueAt(function, x, fVal);
  Vec Fl = (*function)(lastPoint);
  double r = 0;
  for (int i = 0; i < Fx.size(); ++i) {
    const double d = std::fabs(Fx(i) - (i < Fl.size() ? Fl(i) : 0.0));
    // std::max(r, d) would keep r and hide the value, so the loop ends with it as the result.
    if (std::isnan(d)) {
      r = d;
      break;
    }
    r = std::max(r, d);
  }
  lastPoint <<= x;
  return r;
}

int LocalCriteriaFunction::operator()(const Vec &x) {
  criteriaResults.push_back(computeResults(x, Vec()));
  const std::vector<double> &r = criteriaResults.back();
  std::size_t i = 0;
  // r[i] belongs to the i-th map entry, so computeResults must fill its vector in the map's order.
  for (auto it = tolerances.begin(); it != tolerances.end(); ++it, ++i) {
    if (r[i] > it->second)
      return 1;
    if (std::isnan(r[i]))
      return -1;
  }
  return 0;
}

bool LocalCriteriaFunction::isBetter(const Vec &x, const Vec &fVal) {
  if (criteriaResults.empty())
    return true;
  const std::vector<double> r = computeResults(x, fVal);
  const std::vector<double> &last = criteriaResults.back();
  std::size_t i = 0;
  // With a tolerance of 0.1, a rise from 0.5 to 0.6 rejects the trial, but one from 0.05 to 0.08
  // does not.
  for (auto it = tolerances.begin(); it != tolerances.end(); ++it, ++i)
    if (r[i] > last[i] && r[i] > it->second)
      return false;
  return true;
}

std::vector<double> LocalResidualCriteriaFunction::computeResults(const Vec &x, const Vec &fVal) {
  const Vec F = valueAt(function, x, fVal);
  std::vector<double> r;
  r.reserve(tolerances.size());
  for (const auto &t : tolerances)
    r.push_back(maxNorm(F, t.first.start(), t.first.end()));
  return r;
}

std::vector<double> LocalShiftCriteriaFunction::computeResults(const Vec &x, const Vec &) {
  std::vector<double> r;
  r.reserve(tolerances.size());
  if (lastPoint.size() == 0) {
    lastPoint <<= x;
    r.assign(tolerances.size(), 1e30);
    return r;
  }
  const Vec Fx = (*function)(x);
  const Vec Fl = (*function)(lastPoint);
  const Vec d = Fx - Fl;
  for (const auto &t : tolerances)
    r.push_back(maxNorm(d, t.first.start(), t.first.end()));
  lastPoint <<= x;
  return r;
}

double StandardDampingFunction::operator()(const Vec &x, const Vec &dx) {
  if (maxDampingSteps == 0)
    return 1.0;
  double alpha = 1;
  // With 3 steps and a factor of 0.5 the trials are x - dx, x - 0.5·dx and x - 0.25·dx.
  for (unsigned int k = 0; k < maxDampingSteps; ++k) {
    if (criteria->isBetter(x - alpha * dx, Vec()))
      return alpha;
    alpha *= dampingFactor;
  }
  return 1.0;
}

}
