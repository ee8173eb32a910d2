#ifndef JORVAK_FLEXIBLEBODY_RCM_TESTS_BEAM_MODELS_H
#define JORVAK_FLEXIBLEBODY_RCM_TESTS_BEAM_MODELS_H

// Beams in redundant coordinates built in code for the tests, the run program and the
// benchmarks, and the linear algebra their checks need (generalized eigenvalues).

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "matrix/linear_algebra.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/rcm/flexible_body_1s_21_rcm.h"
#include "modules/flexiblebody/rcm/flexible_body_1s_33_rcm.h"
#include "testsupport/kernel_test_objects.h"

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
  // The kernel's dense mass matrix path instead of the band (after the initialisation).
  void useDenseMassMatrix() {
    halfBandwidth = -1;
    borderRows = 0;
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

// A slender spatial beam of n elements (E 1e6, G 4e5, ρ 1000, A 1e-4, I (1e-9, 1e-9, 2e-9))
// along x from 0 to 1 (open) or on a circle of circumference 1 in the x-y plane (ring), added
// to sys (which owns it), initialised, the state from q0.
inline JorvakFlexibleBody::FlexibleBody1s33RCM *slenderSpatialBeam(Jorvak::DynamicSystemSolver &sys, bool open, int n) {
  auto *b = new JorvakFlexibleBody::FlexibleBody1s33RCM("B", open);
  b->setNumberElements(n);
  b->setLength(1);
  b->setYoungsModulus(1e6);
  b->setShearModulus(4e5);
  b->setDensity(1000);
  b->setCrossSectionArea(1e-4);
  talvix::Vec3 I;
  I(0) = I(1) = 1e-9;
  I(2) = 2e-9;
  b->setMomentOfInertia(I);
  talvix::Vec q(b->getqSize());
  const double R = 1 / (2 * M_PI);
  for (int k = 0; k < n + (open ? 1 : 0); ++k) {
    const double phi = 2 * M_PI * k / n;
    q(10 * k) = open ? k * 1.0 / n : R * std::cos(phi);
    q(10 * k + 1) = open ? 0 : R * std::sin(phi);
    q(10 * k + 5) = open ? 0 : phi + M_PI / 2;
  }
  b->setq0(q);
  sys.addObject(b);
  sys.initialize();
  sys.initz();
  sys.resetUpToDate();
  return b;
}

// The largest change of kinetic plus potential energy of body over the rows sys recorded
// (the first row the reference); E0 gets the first row's energy.
template <class Body> double energyDrift(jorvak_test::EventSystem &sys, Body &body, double &E0) {
  double drift = 0;
  for (size_t r = 0; r < sys.rows.size(); ++r) {
    const std::vector<double> &z = sys.rows[r].z;
    for (size_t i = 0; i < z.size(); ++i) sys.getState()(static_cast<int>(i)) = z[i];
    sys.resetUpToDate();
    const double E = body.computeKineticEnergy() + body.computePotentialEnergy();
    if (r == 0) E0 = E;
    drift = std::max(drift, std::fabs(E - E0));
  }
  return drift;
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
