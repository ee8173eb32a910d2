#ifndef JORVAK_FLEXIBLEBODY_TESTS_TEST_BODIES_H
#define JORVAK_FLEXIBLEBODY_TESTS_TEST_BODIES_H

// Small flexible bodies for the module's tests and benchmarks: a spring–mass element of one
// coordinate and a chain body of such elements, each element its own coordinate and node.

#include <cmath>
#include <string>
#include <vector>

#include "kernel/utils/rotation.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/flexible_body.h"

namespace flexiblebody_test {

// One coordinate x: mass m + c·x² (c = 0: a constant mass), spring force −k·x.
class SpringMassElement : public JorvakFlexibleBody::DiscretizationInterface {
 public:
  SpringMassElement(double m_, double k_, double c_ = 0) : m(m_), k(k_), c(c_), M(1), h(1), dhdq(1), dhdu(1) {}
  const talvix::SymMat &getM() const override { return M; }
  const talvix::Vec &geth() const override { return h; }
  const talvix::SqrMat &getdhdq() const override { return dhdq; }
  const talvix::SqrMat &getdhdu() const override { return dhdu; }
  int getqSize() const override { return 1; }
  int getuSize() const override { return 1; }
  void computeM(const talvix::Vec &q) override { M(0, 0) = m + c * q(0) * q(0); }
  void computeh(const talvix::Vec &q, const talvix::Vec &) override {
    ++hComputations;
    h(0) = -k * q(0);
  }
  void computedhdz(const talvix::Vec &, const talvix::Vec &) override {
    dhdq(0, 0) = -k;
    dhdu(0, 0) = 0;
  }
  double computeKineticEnergy(const talvix::Vec &q, const talvix::Vec &u) override {
    return 0.5 * (m + c * q(0) * q(0)) * u(0) * u(0);
  }
  double computeGravitationalEnergy(const talvix::Vec &) override { return 0; }
  double computeElasticEnergy(const talvix::Vec &q) override { return 0.5 * k * q(0) * q(0); }
  // The same M and h over contiguous arrays, parameters (m, k, c).
  const JorvakFlexibleBody::ElementKernel *flatKernel() const override {
    static const JorvakFlexibleBody::ElementKernel kernel{
        3,
        [](int count, const double *p, const double *q, double *M) {
          const double *m = p, *c = p + 2 * count;
          for (int e = 0; e < count; ++e) M[e] = m[e] + c[e] * q[e] * q[e];
        },
        [](int count, const double *p, const double *q, const double *, double *h) {
          const double *k = p + count;
          for (int e = 0; e < count; ++e) h[e] = -k[e] * q[e];
        }};
    return &kernel;
  }
  void flatParameters(double *p) const override {
    p[0] = m;
    p[1] = k;
    p[2] = c;
  }

  double m, k, c;
  int hComputations{0};

 private:
  talvix::SymMat M;
  talvix::Vec h;
  talvix::SqrMat dhdq, dhdu;
};

// n spring–mass elements side by side: element i has the coordinate q(i) and the node i at
// (i + q(i), 0, 0), turned about z by 0.1·i, moving along x with velocity u(i) and angular
// velocity (0, 0, i). Counts its node updates.
class ChainBody : public JorvakFlexibleBody::FlexibleBody {
 public:
  ChainBody(const std::string &name, int n_, double m, double k, double c = 0) : FlexibleBody(name), n(n_) {
    for (int i = 0; i < n; ++i) addElement(new SpringMassElement(m, k, c));
    qElement.assign(n, talvix::Vec(1));
    uElement.assign(n, talvix::Vec(1));
  }
  bool assemblesElementsOnly() const override { return true; }
  void calcSize() override {
    nq = nu = numberOfNodes = n;
    updSize = false;
  }
  void calcqSize() override { qSize = n; }
  void calcuSize(int j) override { uSize[j] = n; }
  void BuildElements() override {
    ++builds;
    for (int i = 0; i < n; ++i) {
      qElement[i](0) = q(i);
      uElement[i](0) = u(i);
    }
    updElements = false;
  }
  void GlobalVectorContribution(int i, const talvix::Vec &loc, talvix::Vec &glo) override {
    glo(glo.size() - n + i) += loc(0);
  }
  void GlobalMatrixContribution(int i, const talvix::Mat &loc, talvix::Mat &glo) override {
    glo(glo.rows() - n + i, glo.cols() - n + i) += loc(0, 0);
  }
  void GlobalMatrixContribution(int i, const talvix::SymMat &loc, talvix::SymMat &glo) override {
    glo(glo.rows() - n + i, glo.rows() - n + i) += loc(0, 0);
  }
  void updatePositions(int i) override {
    ++positionUpdates;
    nodalPositions[i] = talvix::Vec3();
    nodalPositions[i](0) = i + q(i);
    nodalDisplacements[i] = talvix::Vec3();
    nodalDisplacements[i](0) = q(i);
    nodalOrientations[i] = Jorvak::BasicRotAKIz(-0.1 * i);  // AKI is the transpose of the turn
    updNodalPos[i] = false;
  }
  void updateVelocities(int i) override {
    nodalVelocities[i] = talvix::Vec3();
    nodalVelocities[i](0) = u(i);
    nodalAngularVelocities[i] = talvix::Vec3();
    nodalAngularVelocities[i](2) = i;
    updNodalVel[i] = false;
  }
  void updateAccelerations(int i) override {
    ++accelerationUpdates;
    nodalAccelerations[i] = talvix::Vec3();
    nodalAccelerations[i](0) = evalud()(i);
    nodalAngularAccelerations[i] = talvix::Vec3();
    updNodalAcc[i] = false;
  }
  void updateJacobians(int i, int j) override {
    auto &JT = nodalJacobiansOfTranslation[j][i];
    for (int c = 0; c < JT.cols(); ++c)
      for (int r = 0; r < 3; ++r) JT(r, c) = 0;
    JT(0, JT.cols() - n + i) = 1;
    auto &JR = nodalJacobiansOfRotation[j][i];
    for (int c = 0; c < JR.cols(); ++c)
      for (int r = 0; r < 3; ++r) JR(r, c) = 0;
    updNodalJac[j][i] = false;
  }
  void updateGyroscopicAccelerations(int i) override {
    nodalGyroscopicAccelerationsOfTranslation[i] = talvix::Vec3();
    nodalGyroscopicAccelerationsOfRotation[i] = talvix::Vec3();
    updNodalGA[i] = false;
  }
  SpringMassElement &element(int i) { return *static_cast<SpringMassElement *>(discretization[i]); }
  const std::vector<int> &map() const { return nodeMap; }
  const talvix::Mat &forceJacobianOfPositions() const { return dhdq; }
  const talvix::SqrMat &forceJacobianOfVelocities() const { return dhdu; }

  int n;
  int builds{0}, positionUpdates{0}, accelerationUpdates{0};
};

// A chain body whose neighbours are coupled by the mass-matrix entry c: a tridiagonal
// mass matrix (half-bandwidth 1). As a ring the last element is coupled to the first too.
class CoupledChainBody : public ChainBody {
 public:
  CoupledChainBody(const std::string &name, int n_, double m, double k, double c_, bool ring_ = false)
      : ChainBody(name, n_, m, k), c(c_), ring(ring_) {}
  bool assemblesElementsOnly() const override { return false; }
  void updateM() override {
    ChainBody::updateM();
    const int off = M.size() - n;
    for (int i = 1; i < n; ++i) M(off + i, off + i - 1) += c;
    if (ring) M(off + n - 1, off) += c;
  }
  const talvix::SymMat &factor() const { return LLM; }
  double c;
  bool ring;
};

} // namespace flexiblebody_test

#endif
