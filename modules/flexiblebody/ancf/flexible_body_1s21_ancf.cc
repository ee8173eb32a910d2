/*
 * Runs a planar beam: setters store the beam's data, the last init stage turns them into equal
 * elements and then sets up the mass matrix. q and u are planar in the frame of reference R, so
 * the vectors and Jacobian columns given to frames are turned by R's orientation T. Contour frames
 * take their Jacobians from the element holding the parameter, while node frames read their own
 * coordinates and clear an update flag when done.
 */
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
    : AncfBeam(name, openStructure_, "FlexibleBody1s21ANCF") {}

FlexibleBody1s21ANCF::~FlexibleBody1s21ANCF() = default;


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

// The elements get both values as constructor arguments in makeElements, so call this before init
// or initInfo creates them.
void FlexibleBody1s21ANCF::setEulerPerspective(bool on, double v0) {
  if (openStructure) throwError("(FlexibleBody1s21ANCF::setEulerPerspective): implemented only for closed structures!");
  eulerPerspective = on;
  axialVelocity = v0;
}


void FlexibleBody1s21ANCF::makeElements(const Vec &g) {
  createElements([&] {
    return new FiniteElement1s21ANCF(length / elementCount, density * crossSectionArea, youngsModulus * crossSectionArea,
                                     youngsModulus * momentOfInertia, g, eulerPerspective, axialVelocity);
  });
}

void FlexibleBody1s21ANCF::initInfo() {
  if (getNumberOfElements() == 0) makeElements(Vec(2));
}

void FlexibleBody1s21ANCF::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == plotting) {
    // Registered ahead of the base class's stage, matching plot(), which pushes these speeds
    // before it calls the base class.
    for (int i = 0; i < layout().size() / 4; ++i) addToPlot("vel_abs node (" + std::to_string(i) + ")");
    FlexibleBody1s::init(stage, config);
  } else if (stage == unknownStage) {
    FlexibleBody1s::init(stage, config);
    // A ring of one element has no neighbour from which a node reads the convective rate.
    if (eulerPerspective && elementCount < 2)
      throwError("(FlexibleBody1s21ANCF::init): the Euler perspective needs a ring of at least two elements, not one.");
    const SqrMat3 &T = R->evalOrientation();
    const Vec3 &grav = dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
    Vec g(2);
    // Tᵀ·grav, reduced to the plane. With T a quarter turn about z and gravity (0, −9.81, 0), g
    // becomes (−9.81, 0).
    for (int i = 0; i < 2; ++i) g(i) = T(0, i) * grav(0) + T(1, i) * grav(1) + T(2, i) * grav(2);
    makeElements(g);
    markInitialised();
    for (int k = 0; k < elementCount; ++k) {
      // The default 0 means that no curl was set; it is held back because a zero radius has no
      // finite curvature.
      if (std::fabs(curlRadius) > Jorvak::epsroot) element(k).setCurlRadius(curlRadius);
      element(k).setMaterialDamping(strainDamping, curvatureDamping);
    }
    initM();
  } else
    FlexibleBody1s::init(stage, config);
}


void FlexibleBody1s21ANCF::plot() {
  if (dataSeries) {
    for (int i = 0; i < layout().size() / 4; ++i) {
      // The material speed relative to R: u = (1, 4), slope (1, 0) and v₀ = 2 give the vector (3,
      // 4) and the plotted value 5.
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


namespace {

Vec3 turned(const SqrMat3 &T, double x, double y, double z = 0) {
  Vec3 v;
  v(0) = x;
  v(1) = y;
  v(2) = z;
  return ancf::turned(T, v);
}

} // namespace


void FlexibleBody1s21ANCF::updateJacobians(Frame1s *frame, int j) {
  double sLocal;
  int k;
  BuildElement(frame->getParameter(), sLocal, k);
  buildElementsIfNeeded();
  const SqrMat3 &T = R->evalOrientation();
  const Mat Je = locatedAt(*this, k, [&] { return element(k).JGeneralized(qElement[k], sLocal); });
  // The body's own coordinates fill the last qSize columns: with 26 columns and qSize 20, off is 6
  // and the first six columns stay zero.
  const int cols = hSize[j], off = cols - qSize;
  Mat3xV JT(cols), JR(cols);
  const auto lay = layout();
  for (int i = 0; i < 8; ++i) {
    // In a ring of one element both ends map to node 0, so contributions are added with += rather
    // than assigned.
    const int c = off + lay.global(k, i);
    for (int r = 0; r < 3; ++r) {
      JT(r, c) += T(r, 0) * Je(i, 0) + T(r, 1) * Je(i, 1);
      JR(r, c) += T(r, 2) * Je(i, 2);
    }
  }
  frame->setJacobianOfTranslation(JT, j);
  frame->setJacobianOfRotation(JR, j);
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

// For the slope (3, 4), len is 5 and A gets the columns (0.6, 0.8) and (−0.8, 0.6), the unit
// tangent and the normal a quarter turn ahead of it.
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
  nodalOrientations[i] = ancf::product(T, A);
  // Cleared last: if slopeLength2 throws, the node stays marked for update.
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
      // b + 5 < qSize holds when a next node is stored. The last node, in a ring too, reads the
      // previous one instead, hence the minimum of two elements. Check with s² on l0 = 2: values 0
      // and 4, slopes 0 and 4 give 6·4/4 − 2·4/2 = 2, its second derivative.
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

// The v₀ terms of updateVelocities depend on q alone, so they add nothing to these derivatives by
// u.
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
    // Derivatives of the tangent angle atan2(y', x') by the slope: (3, 4) gives −4/25 and 3/25,
    // along T's third column.
    JR(r, off + b + 2) = -T(r, 2) * q(b + 3) / len2;
    JR(r, off + b + 3) = T(r, 2) * q(b + 2) / len2;
  }
  updNodalJac[j][i] = false;
}


} // namespace JorvakFlexibleBody
