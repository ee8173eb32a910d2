#include "modules/flexiblebody/ancf/flexible_body_1s21_ancf.h"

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

FlexibleBody1s21ANCF::FlexibleBody1s21ANCF(const std::string &name, bool openStructure_)
    : FlexibleBody1s(name, openStructure_) {}

FlexibleBody1s21ANCF::~FlexibleBody1s21ANCF() = default;

void FlexibleBody1s21ANCF::setNumberElements(int N) {
  if (N < 1) throwError("(FlexibleBody1s21ANCF::setNumberElements): the beam needs at least one element, not " +
                        std::to_string(N) + ".");
  elementCount = N;
  qSize = layout().size();
  uSize[0] = uSize[1] = qSize;
  q0 <<= Vec(qSize);
  u0 <<= Vec(qSize);
  updSize = true;
}

void FlexibleBody1s21ANCF::calcSize() {
  nq = nu = layout().size();
  numberOfNodes = nq / 4;
  updSize = false;
}
void FlexibleBody1s21ANCF::calcqSize() { qSize = layout().size(); }
void FlexibleBody1s21ANCF::calcuSize(int j) { uSize[j] = layout().size(); }

void FlexibleBody1s21ANCF::setCurlRadius(double rc) {
  curlRadius = rc;
  if (initialised)
    for (int k = 0; k < getNumberOfElements(); ++k) element(k).setCurlRadius(rc);
}

void FlexibleBody1s21ANCF::setMaterialDamping(double strain, double curvature) {
  strainDamping = strain;
  curvatureDamping = curvature;
  if (initialised)
    for (int k = 0; k < getNumberOfElements(); ++k) element(k).setMaterialDamping(strain, curvature);
}

void FlexibleBody1s21ANCF::setEulerPerspective(bool on, double v0) {
  if (openStructure) throwError("(FlexibleBody1s21ANCF::setEulerPerspective): implemented only for closed structures!");
  eulerPerspective = on;
  axialVelocity = v0;
}

void FlexibleBody1s21ANCF::initRelaxed(double alpha) {
  if (initialised) return;
  if (elementCount == 0) throwError("(FlexibleBody1s21ANCF::initRelaxed): Set number of finite elements!");
  Vec q(q0.size());
  const int N = elementCount;
  if (openStructure) {
    for (int i = 0; i <= N; ++i) {
      q(4 * i) = length / N * i * std::cos(alpha);
      q(4 * i + 1) = length / N * i * std::sin(alpha);
      q(4 * i + 2) = std::cos(alpha);
      q(4 * i + 3) = std::sin(alpha);
    }
  } else {
    const double twoPi = 6.283185307179586, R = length / twoPi;
    for (int i = 0; i < N; ++i) {
      const double phi = twoPi * i / N;
      q(4 * i) = R * std::cos(phi);
      q(4 * i + 1) = R * std::sin(phi);
      q(4 * i + 2) = -std::sin(phi);
      q(4 * i + 3) = std::cos(phi);
    }
  }
  setq0(q);
  setu0(Vec(q.size()));
}

void FlexibleBody1s21ANCF::createElements(const Vec &g) {
  elementLength = length / elementCount;
  for (int k = 0; k < elementCount; ++k) {
    qElement.emplace_back(8);
    uElement.emplace_back(8);
    addElement(new FiniteElement1s21ANCF(elementLength, density * crossSectionArea, youngsModulus * crossSectionArea,
                                         youngsModulus * momentOfInertia, g, eulerPerspective, axialVelocity));
  }
}

void FlexibleBody1s21ANCF::initInfo() {
  if (getNumberOfElements() == 0) createElements(Vec(2));
}

void FlexibleBody1s21ANCF::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting) {
    for (int i = 0; i < layout().size() / 4; ++i) addToPlot("vel_abs node (" + std::to_string(i) + ")");
    FlexibleBody1s::init(stage, config);
  } else if (stage == unknownStage) {
    FlexibleBody1s::init(stage, config);
    if (elementCount == 0) throwError("(FlexibleBody1s21ANCF::init): Set number of finite elements!");
    // A ring of one element has no neighbour from which a node reads the convective rate.
    if (eulerPerspective && elementCount < 2)
      throwError("(FlexibleBody1s21ANCF::init): the Euler perspective needs a ring of at least two elements, not one.");
    // Constant: the kernel neither clears nor refactors it at each evaluation.
    nonConstantMassMatrix = false;
    if (openStructure) setHalfBandwidth(7);
    initialised = true;
    const SqrMat3 &T = R->evalOrientation();
    const Vec3 &grav = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
    Vec g(2);
    for (int i = 0; i < 2; ++i) g(i) = T(0, i) * grav(0) + T(1, i) * grav(1) + T(2, i) * grav(2);
    discretization.clear();
    qElement.clear();
    uElement.clear();
    createElements(g);
    for (int k = 0; k < elementCount; ++k) {
      if (std::fabs(curlRadius) > Jorvak::epsroot) element(k).setCurlRadius(curlRadius);
      element(k).setMaterialDamping(strainDamping, curvatureDamping);
    }
    initM();
  } else
    FlexibleBody1s::init(stage, config);
}

void FlexibleBody1s21ANCF::initM() {
  for (int i = 0; i < M.size(); ++i)
    for (int k = 0; k <= i; ++k) M.ej(i, k) = 0;
  for (int k = 0; k < getNumberOfElements(); ++k) {
    element(k).initM();
    GlobalMatrixContribution(k, element(k).getM(), M);
  }
  // The whole matrix, coupling blocks included, factored once.
  FlexibleBody::updateLLM();
}

void FlexibleBody1s21ANCF::updateh(int j) {
  locatedAt(*this, "computing the forces", [&] {
    try {
      FlexibleBody::updateh(j);
    } catch (const DegenerateGeometry &e) {
      // The first element whose chord has no direction.
      for (int k = 0; k < getNumberOfElements(); ++k) {
        const Vec &q = qElement[k];
        if (!(std::hypot(q(4) - q(0), q(5) - q(1)) > 0)) ancf::throwLocated(*this, elementName(k), e.what());
      }
      throw;
    }
  });
}

void FlexibleBody1s21ANCF::plot() {
  if (dataSeries) {
    for (int i = 0; i < layout().size() / 4; ++i) {
      double vx = u(4 * i), vy = u(4 * i + 1);
      if (eulerPerspective) {
        vx += axialVelocity * q(4 * i + 2);
        vy += axialVelocity * q(4 * i + 3);
      }
      plotVector.push_back(std::sqrt(vx * vx + vy * vy));
    }
  }
  FlexibleBody1s::plot();
}

void FlexibleBody1s21ANCF::BuildElement(double s, double &sLocal, int &k) {
  if (openStructure && s <= -elementLength)
    throwError("(FlexibleBody1s21ANCF::BuildElement): the contour parameter " + std::to_string(s) +
               " lies before the beam's first element (it must exceed " + std::to_string(-elementLength) + ").");
  layout().locate(s, length, elementLength, sLocal, k);
}

void FlexibleBody1s21ANCF::BuildElements() {
  const auto lay = layout();
  for (int k = 0; k < getNumberOfElements(); ++k) {
    lay.gather(k, q, qElement[k]);
    lay.gather(k, u, uElement[k]);
  }
  updElements = false;
}

void FlexibleBody1s21ANCF::GlobalVectorContribution(int n, const Vec &local, Vec &global) {
  layout().addVector(n, local, global, qSize);
}
void FlexibleBody1s21ANCF::GlobalMatrixContribution(int n, const Mat &local, Mat &global) {
  layout().addMatrix(n, local, global, qSize);
}
void FlexibleBody1s21ANCF::GlobalMatrixContribution(int n, const SymMat &local, SymMat &global) {
  layout().addMatrix(n, local, global, qSize);
}

namespace {

Vec3 turned(const SqrMat3 &T, double x, double y, double z = 0) {
  Vec3 v;
  for (int i = 0; i < 3; ++i) v(i) = T(i, 0) * x + T(i, 1) * y + T(i, 2) * z;
  return v;
}

SqrMat3 product(const SqrMat3 &A, const SqrMat3 &B) {
  SqrMat3 P;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) P(r, c) = A(r, 0) * B(0, c) + A(r, 1) * B(1, c) + A(r, 2) * B(2, c);
  return P;
}

} // namespace

void FlexibleBody1s21ANCF::updatePositions(Frame1s *frame) {
  double sLocal;
  int k;
  BuildElement(frame->getParameter(), sLocal, k);
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const Vec3 r = element(k).getPosition(qElement[k], sLocal);
  const SqrMat3 A = locatedAt(*this, elementName(k), [&] { return element(k).getOrientation(qElement[k], sLocal); });
  frame->setPosition(R->evalPosition() + turned(T, r(0), r(1)));
  frame->setOrientation(product(T, A));
}

void FlexibleBody1s21ANCF::updateVelocities(Frame1s *frame) {
  double sLocal;
  int k;
  BuildElement(frame->getParameter(), sLocal, k);
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const Vec3 v = element(k).getVelocity(qElement[k], uElement[k], sLocal);
  const Vec3 om =
      locatedAt(*this, elementName(k), [&] { return element(k).getAngularVelocity(qElement[k], uElement[k], sLocal); });
  frame->setVelocity(turned(T, v(0), v(1)));
  frame->setAngularVelocity(turned(T, 0, 0, om(2)));
}

void FlexibleBody1s21ANCF::updateJacobians(Frame1s *frame, int j) {
  double sLocal;
  int k;
  BuildElement(frame->getParameter(), sLocal, k);
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const Mat Je = locatedAt(*this, elementName(k), [&] { return element(k).JGeneralized(qElement[k], sLocal); });
  const int cols = hSize[j], off = cols - qSize;
  Mat3xV JT(cols), JR(cols);
  const auto lay = layout();
  for (int i = 0; i < 8; ++i) {
    const int c = off + lay.global(k, i);
    for (int r = 0; r < 3; ++r) {
      JT(r, c) += T(r, 0) * Je(i, 0) + T(r, 1) * Je(i, 1);
      JR(r, c) += T(r, 2) * Je(i, 2);
    }
  }
  frame->setJacobianOfTranslation(JT, j);
  frame->setJacobianOfRotation(JR, j);
}

void FlexibleBody1s21ANCF::updateAccelerations(Frame1s *) {
  throwError("(FlexibleBody1s21ANCF::updateAccelerations): Not implemented.");
}
void FlexibleBody1s21ANCF::updateGyroscopicAccelerations(Frame1s *) {
  throwError("(FlexibleBody1s21ANCF::updateGyroscopicAccelerations): Not implemented.");
}

int FlexibleBody1s21ANCF::nodeBase(int i) const {
  const int nodes = layout().size() / 4;
  if (i < 0 || i >= nodes)
    throwError("(FlexibleBody1s21ANCF): node index " + std::to_string(i) + " is not a node of the beam (0 … " +
               std::to_string(nodes - 1) + ").");
  return 4 * i;
}

namespace {

// |t|² of the slope (x', y'), or an error naming the node.
template <class Body>
double slopeLength2(const Body &body, const Vec &q, int b, int i) {
  const double l2 = q(b + 2) * q(b + 2) + q(b + 3) * q(b + 3);
  if (!(l2 > 0) || !std::isfinite(l2))
    ancf::throwLocated(body, nodeName(i), "The slope of the node has no direction (|r'| = " +
                                              std::to_string(std::sqrt(l2)) + ")");
  return l2;
}

} // namespace

void FlexibleBody1s21ANCF::updatePositions(int i) {
  const int b = nodeBase(i);
  const double len = std::sqrt(slopeLength2(*this, q, b, i));
  const SqrMat3 &T = R->evalOrientation();
  nodalPositions[i] = R->evalPosition() + turned(T, q(b), q(b + 1));
  nodalDisplacements[i] = turned(T, q(b) - q0(b), q(b + 1) - q0(b + 1));
  SqrMat3 A;
  A(0, 0) = A(1, 1) = q(b + 2) / len;
  A(1, 0) = q(b + 3) / len;
  A(0, 1) = -q(b + 3) / len;
  A(2, 2) = 1;
  nodalOrientations[i] = product(T, A);
  updNodalPos[i] = false;
}

void FlexibleBody1s21ANCF::updateVelocities(int i) {
  const int b = nodeBase(i);
  const double len2 = slopeLength2(*this, q, b, i);
  double vx = u(b), vy = u(b + 1), tx = u(b + 2), ty = u(b + 3);
  if (eulerPerspective) {
    const double v0 = axialVelocity, l0 = elementLength;
    vx += v0 * q(b + 2);
    vy += v0 * q(b + 3);
    // r'' at the node: the start of the element to the next node, or the end of the one
    // from the previous node.
    for (int c = 0; c < 2; ++c) {
      double r2;
      if (b + 5 < qSize)
        r2 = 6 * (q(b + 4 + c) - q(b + c)) / (l0 * l0) - 2 * (2 * q(b + 2 + c) + q(b + 6 + c)) / l0;
      else
        r2 = 6 * (q(b - 4 + c) - q(b + c)) / (l0 * l0) + 2 * (2 * q(b + 2 + c) + q(b - 2 + c)) / l0;
      (c == 0 ? tx : ty) += v0 * r2;
    }
  }
  const SqrMat3 &T = R->evalOrientation();
  nodalVelocities[i] = turned(T, vx, vy);
  // The rate of the tangent angle.
  nodalAngularVelocities[i] = turned(T, 0, 0, (q(b + 2) * ty - q(b + 3) * tx) / len2);
  updNodalVel[i] = false;
}

void FlexibleBody1s21ANCF::updateJacobians(int i, int j) {
  const int b = nodeBase(i);
  const double len2 = slopeLength2(*this, q, b, i);
  const SqrMat3 &T = R->evalOrientation();
  Mat3xV &JT = nodalJacobiansOfTranslation[j][i], &JR = nodalJacobiansOfRotation[j][i];
  for (int c = 0; c < JT.cols(); ++c)
    for (int r = 0; r < 3; ++r) JT(r, c) = JR(r, c) = 0;
  const int off = JT.cols() - qSize;
  for (int r = 0; r < 3; ++r) {
    JT(r, off + b) = T(r, 0);
    JT(r, off + b + 1) = T(r, 1);
    JR(r, off + b + 2) = -T(r, 2) * q(b + 3) / len2;
    JR(r, off + b + 3) = T(r, 2) * q(b + 2) / len2;
  }
  updNodalJac[j][i] = false;
}

void FlexibleBody1s21ANCF::updateAccelerations(int) {
  throwError("(FlexibleBody1s21ANCF::updateAccelerations): Not implemented.");
}
void FlexibleBody1s21ANCF::updateGyroscopicAccelerations(int) {
  throwError("(FlexibleBody1s21ANCF::updateGyroscopicAccelerations): Not implemented.");
}

} // namespace JorvakFlexibleBody
