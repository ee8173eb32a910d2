#include "modules/flexiblebody/ancf/flexible_body_1s33_ancf.h"

#include <cmath>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/ancf/located_errors.h"

using talvix::Mat;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using ancf::elementName;
using ancf::locatedAt;
using ancf::nodeName;

FlexibleBody1s33ANCF::FlexibleBody1s33ANCF(const std::string &name, bool openStructure_)
    : FlexibleBody1s(name, openStructure_) {}

FlexibleBody1s33ANCF::~FlexibleBody1s33ANCF() = default;

void FlexibleBody1s33ANCF::setNumberElements(int N) {
  if (N < 1) throwError("(FlexibleBody1s33ANCF::setNumberElements): the beam needs at least one element, not " +
                        std::to_string(N) + ".");
  elementCount = N;
  qSize = layout().size();
  uSize[0] = uSize[1] = qSize;
  q0 <<= Vec(qSize);
  u0 <<= Vec(qSize);
  updSize = true;
}

void FlexibleBody1s33ANCF::calcSize() {
  nq = nu = layout().size();
  numberOfNodes = nq / 6;
  updSize = false;
}
void FlexibleBody1s33ANCF::calcqSize() { qSize = layout().size(); }
void FlexibleBody1s33ANCF::calcuSize(int j) { uSize[j] = layout().size(); }

void FlexibleBody1s33ANCF::setCurlRadius(double R1, double R2) {
  curlRadius1 = R1;
  curlRadius2 = R2;
  if (initialised)
    for (int k = 0; k < getNumberOfElements(); ++k) element(k).setCurlRadius(R1, R2);
}

void FlexibleBody1s33ANCF::initRelaxed(double alpha) {
  if (initialised) return;
  if (elementCount == 0) throwError("(FlexibleBody1s33ANCF::initRelaxed): Set number of finite elements!");
  Vec q(q0.size());
  const int N = elementCount;
  if (openStructure) {
    for (int i = 0; i <= N; ++i) {
      q(6 * i) = length / N * i * std::cos(alpha);
      q(6 * i + 1) = length / N * i * std::sin(alpha);
      q(6 * i + 3) = std::cos(alpha);
      q(6 * i + 4) = std::sin(alpha);
    }
  } else {
    const double twoPi = 6.283185307179586, R = length / twoPi;
    for (int i = 0; i < N; ++i) {
      const double phi = twoPi * i / N;
      q(6 * i) = R * std::cos(phi);
      q(6 * i + 1) = R * std::sin(phi);
      q(6 * i + 3) = -std::sin(phi);
      q(6 * i + 4) = std::cos(phi);
    }
  }
  setq0(q);
  setu0(Vec(q.size()));
}

void FlexibleBody1s33ANCF::createElements(const Vec &g) {
  elementLength = length / elementCount;
  for (int k = 0; k < elementCount; ++k) {
    qElement.emplace_back(12);
    uElement.emplace_back(12);
    addElement(new FiniteElement1s33ANCF(elementLength, density, youngsModulus, shearModulus, crossSectionArea,
                                         momentOfInertia[0], momentOfInertia[1], momentOfInertia[2], g));
  }
}

void FlexibleBody1s33ANCF::initInfo() {
  if (getNumberOfElements() == 0) createElements(Vec(3));
}

void FlexibleBody1s33ANCF::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  FlexibleBody1s::init(stage, config);
  if (stage != unknownStage) return;
  if (elementCount == 0) throwError("(FlexibleBody1s33ANCF::init): Set number of finite elements!");
  // Constant: the kernel neither clears nor refactors it at each evaluation.
  nonConstantMassMatrix = false;
  if (openStructure) setHalfBandwidth(11);
  initialised = true;
  const SqrMat3 &T = R->evalOrientation();
  const Vec3 &grav = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  Vec g(3);
  for (int i = 0; i < 3; ++i) g(i) = T(0, i) * grav(0) + T(1, i) * grav(1) + T(2, i) * grav(2);
  discretization.clear();
  qElement.clear();
  uElement.clear();
  createElements(g);
  if (std::fabs(curlRadius1) > Jorvak::epsroot || std::fabs(curlRadius2) > Jorvak::epsroot)
    for (int k = 0; k < elementCount; ++k) element(k).setCurlRadius(curlRadius1, curlRadius2);
  initM();
}

void FlexibleBody1s33ANCF::initM() {
  for (int i = 0; i < M.size(); ++i)
    for (int k = 0; k <= i; ++k) M.ej(i, k) = 0;
  for (int k = 0; k < getNumberOfElements(); ++k) {
    element(k).initM();
    GlobalMatrixContribution(k, element(k).getM(), M);
  }
  // The whole matrix, coupling blocks included, factored once.
  FlexibleBody::updateLLM();
}

void FlexibleBody1s33ANCF::updateh(int j) {
  locatedAt(*this, "computing the forces", [&] {
    try {
      FlexibleBody::updateh(j);
    } catch (const DegenerateGeometry &e) {
      // The first element whose chord is vertical or of zero length.
      for (int k = 0; k < getNumberOfElements(); ++k) {
        const Vec &q = qElement[k];
        if (!(std::hypot(q(6) - q(0), q(7) - q(1)) > 0)) ancf::throwLocated(*this, elementName(k), e.what());
      }
      throw;
    }
  });
}

void FlexibleBody1s33ANCF::BuildElement(double s, double &sLocal, int &k) {
  if (openStructure && s <= -elementLength)
    throwError("(FlexibleBody1s33ANCF::BuildElement): the contour parameter " + std::to_string(s) +
               " lies before the beam's first element (it must exceed " + std::to_string(-elementLength) + ").");
  layout().locate(s, length, elementLength, sLocal, k);
}

void FlexibleBody1s33ANCF::BuildElements() {
  const auto lay = layout();
  for (int k = 0; k < getNumberOfElements(); ++k) {
    lay.gather(k, q, qElement[k]);
    lay.gather(k, u, uElement[k]);
  }
  updElements = false;
}

void FlexibleBody1s33ANCF::GlobalVectorContribution(int n, const Vec &local, Vec &global) {
  layout().addVector(n, local, global, qSize);
}
void FlexibleBody1s33ANCF::GlobalMatrixContribution(int n, const Mat &local, Mat &global) {
  layout().addMatrix(n, local, global, qSize);
}
void FlexibleBody1s33ANCF::GlobalMatrixContribution(int n, const SymMat &local, SymMat &global) {
  layout().addMatrix(n, local, global, qSize);
}

namespace {

Vec3 turned(const SqrMat3 &T, const Vec3 &x) {
  Vec3 v;
  for (int i = 0; i < 3; ++i) v(i) = T(i, 0) * x(0) + T(i, 1) * x(1) + T(i, 2) * x(2);
  return v;
}

SqrMat3 product(const SqrMat3 &A, const SqrMat3 &B) {
  SqrMat3 P;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) P(r, c) = A(r, 0) * B(0, c) + A(r, 1) * B(1, c) + A(r, 2) * B(2, c);
  return P;
}

} // namespace

void FlexibleBody1s33ANCF::updatePositions(Frame1s *frame) {
  double sLocal;
  int k;
  BuildElement(frame->getParameter(), sLocal, k);
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const Vec3 r = element(k).getPosition(qElement[k], sLocal);
  const SqrMat3 A = locatedAt(*this, elementName(k), [&] { return element(k).getOrientation(qElement[k], sLocal); });
  frame->setPosition(R->evalPosition() + turned(T, r));
  frame->setOrientation(product(T, A));
}

void FlexibleBody1s33ANCF::updateVelocities(Frame1s *frame) {
  double sLocal;
  int k;
  BuildElement(frame->getParameter(), sLocal, k);
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const Vec3 v = element(k).getVelocity(qElement[k], uElement[k], sLocal);
  const Vec3 om =
      locatedAt(*this, elementName(k), [&] { return element(k).getAngularVelocity(qElement[k], uElement[k], sLocal); });
  frame->setVelocity(turned(T, v));
  frame->setAngularVelocity(turned(T, om));
}

void FlexibleBody1s33ANCF::updateJacobians(Frame1s *frame, int j) {
  double sLocal;
  int k;
  BuildElement(frame->getParameter(), sLocal, k);
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const Mat Je = locatedAt(*this, elementName(k), [&] { return element(k).JGeneralized(qElement[k], sLocal); });
  const int cols = hSize[j], off = cols - qSize;
  Mat3xV JT(cols), JR(cols);
  const auto lay = layout();
  for (int i = 0; i < 12; ++i) {
    const int c = off + lay.global(k, i);
    for (int r = 0; r < 3; ++r)
      for (int m = 0; m < 3; ++m) {
        JT(r, c) += T(r, m) * Je(i, m);
        JR(r, c) += T(r, m) * Je(i, 3 + m);
      }
  }
  frame->setJacobianOfTranslation(JT, j);
  frame->setJacobianOfRotation(JR, j);
}

void FlexibleBody1s33ANCF::updateAccelerations(Frame1s *) {
  throwError("(FlexibleBody1s33ANCF::updateAccelerations): Not implemented.");
}
// Not computed: a zero here would be taken for the real value.
void FlexibleBody1s33ANCF::updateGyroscopicAccelerations(Frame1s *) {
  throwError("(FlexibleBody1s33ANCF::updateGyroscopicAccelerations): Not implemented.");
}

int FlexibleBody1s33ANCF::nodeBase(int i) const {
  const int nodes = layout().size() / 6;
  if (i < 0 || i >= nodes)
    throwError("(FlexibleBody1s33ANCF): node index " + std::to_string(i) + " is not a node of the beam (0 … " +
               std::to_string(nodes - 1) + ").");
  return 6 * i;
}

void FlexibleBody1s33ANCF::updatePositions(int i) {
  const int b = nodeBase(i);
  const double X = q(b + 3), Y = q(b + 4), Z = q(b + 5);
  const double p = std::sqrt(X * X + Y * Y), len = std::sqrt(X * X + Y * Y + Z * Z);
  if (!(p > 0) || !std::isfinite(len))
    ancf::throwLocated(*this, nodeName(i),
                       std::string("The slope of the node is ") + (len > 0 ? "vertical" : "zero") +
                           ", its frame is undefined");
  const SqrMat3 &T = R->evalOrientation();
  Vec3 r, d;
  for (int c = 0; c < 3; ++c) {
    r(c) = q(b + c);
    d(c) = q(b + c) - q0(b + c);
  }
  nodalPositions[i] = R->evalPosition() + turned(T, r);
  nodalDisplacements[i] = turned(T, d);
  SqrMat3 A;
  const double t[3] = {X / len, Y / len, Z / len}, n[3] = {-Y / p, X / p, 0};
  for (int c = 0; c < 3; ++c) {
    A(c, 0) = t[c];
    A(c, 1) = n[c];
  }
  A(0, 2) = t[1] * n[2] - t[2] * n[1];
  A(1, 2) = t[2] * n[0] - t[0] * n[2];
  A(2, 2) = t[0] * n[1] - t[1] * n[0];
  nodalOrientations[i] = product(T, A);
  updNodalPos[i] = false;
}

void FlexibleBody1s33ANCF::updateVelocities(int i) {
  const int b = nodeBase(i);
  Vec3 v;
  for (int c = 0; c < 3; ++c) v(c) = u(b + c);
  nodalVelocities[i] = turned(R->evalOrientation(), v);
  nodalAngularVelocities[i] = Vec3();
  updNodalVel[i] = false;
}

void FlexibleBody1s33ANCF::updateJacobians(int i, int j) {
  const int b = nodeBase(i);
  const SqrMat3 &T = R->evalOrientation();
  Mat3xV &JT = nodalJacobiansOfTranslation[j][i], &JR = nodalJacobiansOfRotation[j][i];
  for (int c = 0; c < JT.cols(); ++c)
    for (int r = 0; r < 3; ++r) JT(r, c) = JR(r, c) = 0;
  const int off = JT.cols() - qSize;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) JT(r, off + b + c) = T(r, c);
  updNodalJac[j][i] = false;
}

void FlexibleBody1s33ANCF::updateAccelerations(int) {
  throwError("(FlexibleBody1s33ANCF::updateAccelerations): Not implemented.");
}
void FlexibleBody1s33ANCF::updateGyroscopicAccelerations(int) {
  throwError("(FlexibleBody1s33ANCF::updateGyroscopicAccelerations): Not implemented.");
}

} // namespace JorvakFlexibleBody
