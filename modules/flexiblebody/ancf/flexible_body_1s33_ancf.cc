/*
 * Builds a spatial beam of equal elements in the last init stage from the data the setters stored,
 * then supplies the motion of frames on it. Contour frames take their Jacobians from the element
 * that holds the parameter, while node frames read their six coordinates straight from q and u.
 * Both are turned from the frame of reference R by its orientation T.
 */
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
    : AncfBeam(name, openStructure_, "FlexibleBody1s33ANCF") {}

FlexibleBody1s33ANCF::~FlexibleBody1s33ANCF() = default;


void FlexibleBody1s33ANCF::setCurlRadius(double R1, double R2) {
  curlRadius1 = R1;
  curlRadius2 = R2;
  if (initialised)
    for (int k = 0; k < getNumberOfElements(); ++k) element(k).setCurlRadius(R1, R2);
}


void FlexibleBody1s33ANCF::makeElements(const Vec &g) {
  createElements([&] {
    return new FiniteElement1s33ANCF(length / elementCount, density, youngsModulus, shearModulus, crossSectionArea,
                                     momentOfInertia[0], momentOfInertia[1], momentOfInertia[2], g);
  });
}

void FlexibleBody1s33ANCF::initInfo() {
  if (getNumberOfElements() == 0) makeElements(Vec(3));
}

void FlexibleBody1s33ANCF::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  FlexibleBody1s::init(stage, config);
  if (stage != unknownStage) return;
  const SqrMat3 &T = R->evalOrientation();
  const Vec3 &grav = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  Vec g(3);
  // Tᵀ·grav: computeh works in the body's frame, so gravity is turned into it here, with the
  // orientation R has at this stage.
  for (int i = 0; i < 3; ++i) g(i) = T(0, i) * grav(0) + T(1, i) * grav(1) + T(2, i) * grav(2);
  makeElements(g);
  markInitialised();
  // One radius above epsroot is enough for the call; the element ignores a smaller partner, so (0,
  // 4) leaves wr1 alone and sets wr2 to 0.25.
  if (std::fabs(curlRadius1) > Jorvak::epsroot || std::fabs(curlRadius2) > Jorvak::epsroot)
    for (int k = 0; k < elementCount; ++k) element(k).setCurlRadius(curlRadius1, curlRadius2);
  initM();
}


using ancf::turned;

void FlexibleBody1s33ANCF::updateJacobians(Frame1s *frame, int j) {
  double sLocal;
  int k;
  BuildElement(frame->getParameter(), sLocal, k);
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const Mat Je = locatedAt(*this, k, [&] { return element(k).JGeneralized(qElement[k], sLocal); });
  const int cols = hSize[j], off = cols - qSize;
  Mat3xV JT(cols), JR(cols);
  const auto lay = layout();
  // Each row of Je holds two vectors in R's frame, translation in columns 0 to 2 and rotation in 3
  // to 5, and T turns both. The += lets the two ends of a one-element ring share node 0.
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

void FlexibleBody1s33ANCF::updatePositions(int i) {
  const int b = nodeBase(i);
  const double X = q(b + 3), Y = q(b + 4), Z = q(b + 5);
  // The same frame as in the element's frameAt, so node and contour frames agree at the nodes; a
  // change belongs in both places.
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
  // The third column is t × n: the slope (3, 0, 4) has n = (0, 1, 0) and gives (−0.8, 0, 0.6).
  A(0, 2) = t[1] * n[2] - t[2] * n[1];
  A(1, 2) = t[2] * n[0] - t[0] * n[2];
  A(2, 2) = t[0] * n[1] - t[1] * n[0];
  nodalOrientations[i] = ancf::product(T, A);
  updNodalPos[i] = false;
}

void FlexibleBody1s33ANCF::updateVelocities(int i) {
  const int b = nodeBase(i);
  Vec3 v;
  for (int c = 0; c < 3; ++c) v(c) = u(b + c);
  nodalVelocities[i] = turned(R->evalOrientation(), v);
  // Node frames carry no rotation rate, and the rotational node Jacobian is left at zero to match;
  // the two must change together.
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
  // Node 2 has b = 12: with off = 0, columns 12 to 14 receive T and the slope columns 15 to 17
  // stay zero.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) JT(r, off + b + c) = T(r, c);
  updNodalJac[j][i] = false;
}


} // namespace JorvakFlexibleBody
