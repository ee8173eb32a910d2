/*
 * Evaluates a linear complementarity problem as a residual or a fixpoint map, and the residual's
 * Jacobian. Both maps share evaluate, which differs only in subtracting x. The Jacobian keeps its
 * upper half from setFunction, where M is copied, and rewrites the lower half for each x, so
 * setFunction must run again after setSystem changes M or the size.
 */
#include "kernel/numerics/lcp_reformulation_functions.h"
#include <algorithm>
#include "matrix/linear_algebra.h"
#include "matrix/matrix_writer.h"

using talvix::SqrMat;
using talvix::Vec;

namespace Jorvak {

LCPReformulationFunction::LCPReformulationFunction(const Vec &q_, const SqrMat &M_, const double &r_)
    : numberOfContacts(q_.size()), q(q_), M(M_), r(r_) {}

LCPReformulationFunction::~LCPReformulationFunction() = default;

// M_ must have as many rows and columns as q_ has entries; r keeps its value.
void LCPReformulationFunction::setSystem(const SqrMat &M_, const Vec &q_) {
  M <<= M_;
  q <<= q_;
  numberOfContacts = q.size();
}

Vec LCPReformulationFunction::gapsOf(const Vec &x) const {
  const int n = numberOfContacts;
  Vec s(q);
  for (int j = 0; j < n; ++j) {
    const double zj = x(n + j);
    if (zj != 0)
      for (int i = 0; i < n; ++i)
        s(i) += M(i, j) * zj;
  }
  return s;
}

void LCPReformulationFunction::debugInput(const Vec &x) {
  if (!msgAct(Debug))
    return;
  const int n = numberOfContacts;
  msg(Debug) << "w is: " << x(talvix::RangeV(0, n - 1)) << std::endl;
  msg(Debug) << "z is: " << x(talvix::RangeV(n, 2 * n - 1)) << std::endl;
  msg(Debug) << "M is: " << M << std::endl;
}

void LCPReformulationFunction::debugProjection(int i, double wi, double zi, double projected) {
  if (!msgAct(Debug))
    return;
  msg(Debug) << "returnVec(" << numberOfContacts + i << ")=" << projected << "- " << zi << std::endl;
  msg(Debug) << "proxCN(lambda(i) - r * gap(i)) = proxCN( " << zi << "-" << r << "*" << wi << std::endl;
}

Vec LCPReformulationFunction::evaluate(const Vec &x, bool residual) {
  debugInput(x);
  const int n = numberOfContacts;
  const Vec s = gapsOf(x);
  Vec R(2 * n, talvix::NONINIT);
  for (int i = 0; i < n; ++i) {
    // For r > 0, p = z holds exactly when w, z >= 0 and w·z = 0. With r = 0.5, (w, z) = (2, 0)
    // gives p = 0 and fits, while (-1, 0) gives p = 0.5 and does not.
    const double w = x(i), z = x(n + i), p = std::max(z - r * w, 0.0);
    R(i) = residual ? s(i) - w : s(i);
    R(n + i) = residual ? p - z : p;
    debugProjection(i, w, z, p);
  }
  if (msgAct(Debug))
    msg(Debug) << "returnVec is: " << R << std::endl;
  return R;
}

Vec LCPNewtonReformulationFunction::operator()(const Vec &x) { return evaluate(x, true); }

Vec LCPFixpointReformulationFunction::operator()(const Vec &x) { return evaluate(x, false); }

void LinearComplementarityJacobianFunction::setFunction(VecFunction *f) {
  lcp = dynamic_cast<LCPNewtonReformulationFunction *>(f);
  if (!lcp)
    throwError("Not implemented");
  function = f;
  const int n = lcp->getq().size();
  J <<= SqrMat(2 * n);
  // The upper rows are the derivative of M·z + q - w, that is [-I, M], and do not depend on x.
  for (int i = 0; i < n; ++i) {
    J(i, i) = -1;
    for (int j = 0; j < n; ++j)
      J(i, n + j) = lcp->getM()(i, j);
  }
}

void LinearComplementarityJacobianFunction::updateJacobian(const Vec &x) {
  const int n = J.rows() / 2;
  const double r = lcp->getRFactor();
  for (int i = 0; i < n; ++i) {
    const double w = x(i), z = x(n + i);
    if (z < r * w) {
      J(n + i, i) = 0;
      J(n + i, n + i) = -1;
    } else if (z > r * w) {
      J(n + i, i) = -r;
      J(n + i, n + i) = 0;
    } else {
      // On the kink the rows of the two branches are averaged: (0, -1) and (-r, 0) give (-r/2,
      // -1/2).
      J(n + i, i) = -r / 2;
      J(n + i, n + i) = -0.5;
    }
  }
}

SqrMat LinearComplementarityJacobianFunction::operator()(const Vec &x) {
  updateJacobian(x);
  return SqrMat(J);
}

}
