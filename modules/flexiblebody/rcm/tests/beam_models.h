#ifndef JORVAK_FLEXIBLEBODY_RCM_TESTS_BEAM_MODELS_H
#define JORVAK_FLEXIBLEBODY_RCM_TESTS_BEAM_MODELS_H

// Beams in redundant coordinates built in code for the tests, the run program and the
// benchmarks, and the linear algebra their checks need (generalized eigenvalues).

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "matrix/linear_algebra.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/rcm/flexible_body_1s_21_rcm.h"

namespace rcm_test {

// The planar beam with the body's internals the checks read.
class PlanarBeam : public JorvakFlexibleBody::FlexibleBody1s21RCM {
 public:
  using FlexibleBody1s21RCM::FlexibleBody1s21RCM;
  const std::vector<std::string> &columns() const { return plotColumns; }
  const talvix::Vec &elementCoordinates(int k) {
    buildElementsIfNeeded();
    return qElement[k];
  }
  const talvix::Vec &elementVelocities(int k) {
    buildElementsIfNeeded();
    return uElement[k];
  }
  const talvix::Mat &forceJacobianOfPositions() const { return dhdq; }
  const talvix::SqrMat &forceJacobianOfVelocities() const { return dhdu; }
};

struct PlanarSection {
  double L{1}, E{1}, A{1}, I{1}, rho{1};
};

// n elements of the section, relaxed at angle 0 (open) or on a circle (ring).
inline PlanarBeam *planarBeam(const std::string &name, bool open, int n, const PlanarSection &s) {
  auto *b = new PlanarBeam(name, open);
  b->setNumberElements(n);
  b->setLength(s.L);
  b->setYoungsModulus(s.E);
  b->setCrossSectionArea(s.A);
  b->setMomentOfInertia(s.I);
  b->setDensity(s.rho);
  b->initRelaxed(0);
  return b;
}

inline void setGravity(Jorvak::DynamicSystemSolver &sys, double gx, double gy, double gz = 0) {
  talvix::Vec3 g;
  g(0) = gx;
  g(1) = gy;
  g(2) = gz;
  sys.getJorvakEnvironment()->setAccelerationOfGravity(g);
}

// The ascending eigenvalues λ of K·x = λ·M·x (M positive definite), by M = L·Lᵀ.
inline std::vector<double> generalizedEigenvalues(const talvix::SqrMat &K, const talvix::SymMat &M) {
  const int n = M.rows();
  const talvix::SymMat L = talvix::facLL(M);
  // X = L⁻¹·K, then C = X·L⁻ᵀ = L⁻¹·(L⁻¹·K)ᵀ (K symmetric).
  talvix::SqrMat X(n);
  for (int c = 0; c < n; ++c)
    for (int i = 0; i < n; ++i) {
      double v = K(i, c);
      for (int k = 0; k < i; ++k) v -= L(i, k) * X(k, c);
      X(i, c) = v / L(i, i);
    }
  talvix::SymMat C(n);
  talvix::SqrMat Y(n);
  for (int c = 0; c < n; ++c)
    for (int i = 0; i < n; ++i) {
      double v = X(c, i);
      for (int k = 0; k < i; ++k) v -= L(i, k) * Y(k, c);
      Y(i, c) = v / L(i, i);
    }
  for (int i = 0; i < n; ++i)
    for (int k = 0; k <= i; ++k) C(i, k) = 0.5 * (Y(i, k) + Y(k, i));
  const talvix::Vec w = talvix::eigval(C);
  return std::vector<double>(w.begin(), w.end());
}

} // namespace rcm_test

#endif
