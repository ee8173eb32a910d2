/*
 * Finds roots and fixed points of caller-supplied functions by iteration and leaves the outcome in
 * info. The vector Newton solver has the most interlocking steps: each pass forms a Jacobian,
 * derives from it how far rounding of the unknowns moves the residual, solves for a step, damps
 * it, then tests convergence, NaN and stagnation in that order. Its norms history is shared
 * between these tests and the limit exit, so a norm has to be pushed before they run. The free
 * functions at the end supply its linear solves and the projections.
 */
#include "kernel/numerics/root_finders.h"
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

using talvix::SqrMat;
using talvix::Vec;

namespace Jorvak {

// This is 2^-26, the square root of macheps (2^-52), and epsrootInv is its exact inverse 2^26.
const double epsroot = 1.4901161193847656e-08;
const double epsrootInv = 67108864;

namespace {

constexpr double macheps = 2.220446049250313e-16;

// The maximum norm; not a number when an element is (BLAS's idamax may pass over one).
double maxNorm(const Vec &v) {
  for (int i = 0; i < v.size(); ++i)
    if (std::isnan(v(i)))
      return std::numeric_limits<double>::quiet_NaN();
  return talvix::nrmInf(v);
}

}

// ---- Regula falsi ---------------------------------------------------------------------------

double RegulaFalsi::solve(double a, double b) {
  iter = 0;
  if (itmax < 0) {
    info = -1;
    return 0;
  }
  for (;;) {
    double fa = (*func)(a), fb = (*func)(b);
    // Equal signs do not end the pass here; the secant's zero then falls outside the bracket and
    // the test below returns it. With f = 1 and 3 on [0, 1], c = 0 - 1·1/2 = -0.5.
    if (fa * fb > 0)
      info = -2;
    double c = a - (b - a) * fa / (fb - fa);
    if (c < a || c > b)
      return c;
    double fc = (*func)(c);
    // Keeps the half whose ends differ in sign, so the root stays enclosed for the next pass.
    if (fa * fc < 0)
      b = c;
    else
      a = c;
    if (std::fabs(fc) < tol) {
      info = 0;
      return c;
    }
    // The limit is tested after a pass, so itmax = 0 still makes one.
    if (++iter > itmax) {
      info = -1;
      return c;
    }
  }
}

// ---- Scalar Newton --------------------------------------------------------------------------

double NewtonMethod::solve(const double &x0) {
  iter = 0;
  double x = x0, fx = (*func)(x);
  // The evaluation at the start counts as the first iteration: a start that already converged
  // reports 1, and at most itmax steps follow.
  iter = 1;
  double nrm = std::fabs(fx);
  if (itmax <= 0) {
    info = -1;
    return 0;
  }
  if (nrm <= tol) {
    info = 0;
    return x0;
  }
  const int dampingSteps = std::max(kmax, 1);
  for (;;) {
    double J = jac ? (*jac)(x) : ((*func)(x + epsroot) - fx) / epsroot;
    // The bound is on the square, so a slope below about 3.2e-8 in magnitude counts as vanishing.
    if (!(J * J > 1e-15)) { // also a derivative that is not a number
      info = -1;
      return 0;
    }
    double dx = fx / J, xold = x, nrmNew = nrm, alpha = 1;
    // Halves the step until the residual shrinks. When no trial is better, x and fx stay at the
    // last and shortest one, and the iteration goes on from there.
    for (int k = 0; k < dampingSteps; ++k) {
      x = xold - alpha * dx;
      fx = (*func)(x);
      nrmNew = std::fabs(fx);
      if (nrmNew < nrm)
        break;
      alpha /= 2;
    }
    if (nrmNew <= tol) {
      info = 0;
      return x;
    }
    nrm = nrmNew;
    if (++iter > itmax) {
      info = -1;
      return 0;
    }
  }
}

// ---- Multidimensional Newton ----------------------------------------------------------------

bool MultiDimNewtonMethod::converged(const Vec &fx) const {
  // Tolerances of another length than the residual are ignored in favour of tol, which reads the
  // newest norm.
  if (componentTol.size() != fx.size()) return norms.back() <= tol;
  // Before the first Jacobian the rounding vector is empty, so the start is judged by the
  // tolerances alone. The negated comparison below makes a NaN component fail.
  const bool rounding = roundingOfUnknowns.size() == fx.size();
  for (int i = 0; i < fx.size(); ++i)
    if (!(std::fabs(fx(i)) <= std::max(componentTol(i), rounding ? roundingOfUnknowns(i) : 0.0))) return false;
  return true;
}

// Sums absolute values because the roundings of several unknowns can add up even where their terms
// cancel. A row (1e6, -1e6) at x = (1, 1) gives 2e6·macheps, about 4.4e-10.
void MultiDimNewtonMethod::noteRoundingOfUnknowns(const SqrMat &J, const Vec &x) {
  const int m = x.size();
  if (roundingOfUnknowns.size() != m) roundingOfUnknowns.resize(m, talvix::NONINIT);
  const bool sized = unknownSizes.size() == m, held = unknownMagnitudes.size() == m;
  for (int r = 0; r < m; ++r) {
    double change = 0;
    for (int i = 0; i < m; ++i)
      change += std::fabs(J(r, i)) *
                std::max({std::fabs(x(i)), sized ? unknownSizes(i) : 0.0, held ? unknownMagnitudes(i) : 0.0});
    roundingOfUnknowns(r) = macheps * change;
  }
}

double MultiDimNewtonMethod::normBeyondRounding(const Vec &fx) const {
  if (componentTol.size() != fx.size() || roundingOfUnknowns.size() != fx.size()) return maxNorm(fx);
  double norm = 0;
  for (int i = 0; i < fx.size(); ++i) {
    const double f = std::fabs(fx(i));
    if (!(f <= roundingOfUnknowns(i))) norm = std::max(norm, f);
    // std::max keeps its first argument when the second is NaN, so a NaN has to be returned
    // explicitly or the norm would hide it.
    if (std::isnan(f)) return f;
  }
  return norm;
}

// Needs two entries in norms; solve calls it only after pushing the norm of a step.
bool MultiDimNewtonMethod::stagnant() const {
  const double before = norms[norms.size() - 2], now = norms.back();
  return std::fabs(before - now) < macheps * (componentTol.size() > 0 ? stagnationScale : 1.0);
}

Vec MultiDimNewtonMethod::solve(const Vec &x0) {
  std::function<Vec(const SqrMat &, const Vec &)> linearSolver;
  if (linAlg == 0)
    linearSolver = fslvLU;
  else if (linAlg == 1)
    linearSolver = fslvLS;

  iter = 0;
  Vec x(x0);
  const int m = x.size();
  Vec fx = (*func)(x);
  norms.clear();
  // Drops the rounding left by an earlier solve, which would otherwise loosen the convergence test
  // of this start.
  roundingOfUnknowns.resize(0);
  norms.push_back(maxNorm(fx));

  // Holds x by reference and so returns the iterate current at the call. Norms 4, 2, 2 give -3,
  // since equality is no decrease; a lone start norm gives 1.
  auto limitExit = [this, &x]() {
    info = 1;
    for (std::size_t k = 1; k < norms.size(); ++k)
      if (norms[k] >= norms[k - 1] || std::isnan(norms[k])) {
        info = -3;
        break;
      }
    return x;
  };

  if (itmax < 0)
    return limitExit();
  if (converged(fx)) {
    info = 0;
    return x;
  }
  for (;;) {
    SqrMat J;
    if (jac)
      J <<= (*jac)(x);
    else {
      J <<= SqrMat(m);
      for (int i = 0; i < m; ++i) {
        const double xi = x(i);
        // The increment grows until it survives rounding at the magnitude of x(i); a
        // component that is not finite never gets one and leaves the column not a number. An
        // unknown that rounds at a magnitude given steps by a share of that too: a step of its
        // own size would move what it makes by about that quantity's rounding.
        const double least = epsroot * std::max(unknownSizes.size() == m ? unknownSizes(i) : 1.0,
                                                unknownMagnitudes.size() == m ? unknownMagnitudes(i) : 0.0);
        // Starts at half because the loop doubles before its first trial. At x(i) = 1e10 with the
        // default step, delta goes from 2^-26 up to 2^-19.
        double delta = least / 2, xp;
        do {
          delta *= 2;
          xp = xi + delta;
        } while (!(std::fabs(xp - xi) >= least) && std::isfinite(delta));
        x(i) = xp;
        Vec column = ((*func)(x) - fx) / delta;
        for (int r = 0; r < m; ++r)
          J(r, i) = column(r);
        // Restores the saved value rather than subtracting delta, which could leave a rounding
        // error in x for the next columns.
        x(i) = xi;
      }
    }
    // Measures the current norm again with the new rounding, so that the trials below are compared
    // with a norm taken the same way. The rounding must be noted first.
    if (componentTol.size() == m) {
      noteRoundingOfUnknowns(J, x);
      norms.back() = normBeyondRounding(fx);
    }
    Vec dx = linearSolver(J, fx);

    Vec xold(x);
    double nrmNew = 1, alpha = 1;
    // With the default 50 trials the last one uses 2^-49 of the step; it is kept even if no trial
    // lowered the norm.
    for (int k = 0; k < kmax; ++k) {
      x = xold - alpha * dx;
      fx = (*func)(x);
      nrmNew = normBeyondRounding(fx);
      if (nrmNew < norms.back())
        break;
      alpha /= 2;
    }
    norms.push_back(nrmNew);
    if (converged(fx)) {
      info = 0;
      return x;
    }
    if (std::isnan(nrmNew)) {
      info = -1;
      return xold;
    }
    if (stagnant()) {
      info = -2;
      return x;
    }
    if (++iter > itmax)
      return limitExit();
  }
}

// ---- Fixed-point iteration ------------------------------------------------------------------

Vec MultiDimFixPointIteration::solve(const Vec &x0) {
  Vec x(x0);
  iter = 0;
  norms.clear();
  if (itmax < 0) {
    info = 1;
    return x;
  }
  for (;;) {
    Vec xprev(x);
    Vec fx = (*func)(x);
    // Checked before x is overwritten, since the step norm subtracts the two vectors.
    if (fx.size() != x.size())
      throw std::runtime_error("(MultiDimFixPointIteration::solve): the function returned " +
                               std::to_string(fx.size()) + " elements, expected " + std::to_string(x.size()) + ".");
    x = fx;
    norms.push_back(maxNorm(x - xprev));
    if (norms.back() < tol) {
      info = 0;
      return x;
    }
    // Two successive steps of equal length count as stagnation: F(x) = x + 1 gives steps 1 and 1
    // and stops after the second pass.
    if (norms.size() >= 2 && std::fabs(norms[norms.size() - 2] - norms.back()) < macheps) {
      info = 1;
      return x;
    }
    ++iter;
    // itmax is a double here; written this way, a NaN limit ends the loop after one pass.
    if (!(itmax >= iter))
      break;
  }
  info = 1;
  for (std::size_t k = 1; k < norms.size(); ++k)
    if (norms[k] >= norms[k - 1]) {
      info = -1;
      break;
    }
  return x;
}

// ---- Linear solvers and projections ---------------------------------------------------------

Vec fslvLU(const SqrMat &A, const Vec &b) { return talvix::slvLU(A, b); }

Vec fslvLS(const SqrMat &A, const Vec &b) { return talvix::slvLS(A, b, -1); }

double proxCN(double a, double b) { return b > a ? b : a; }

double proxCT2D(double x, double r) {
  if (std::fabs(x) <= r)
    return x;
  return x >= 0 ? r : -r;
}

// A vector outside the disc keeps its direction: (3, 4) with r = 2 has length 5 and becomes (1.2,
// 1.6).
Vec proxCT3D(const Vec &x, double r) {
  double n = talvix::nrm2(x);
  if (n <= r)
    return Vec(x);
  return Vec(x * (r / n));
}

}
