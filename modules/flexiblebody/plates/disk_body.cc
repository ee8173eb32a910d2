/*
 * Models a flexible disk meshed by rings and sectors into four-node elements. The full coordinates
 * are the reference dofs followed by three per node: the axial deflection w and two tilts a and b.
 * Initialisation creates the elements, assembles constant mass and stiffness matrices and removes
 * the locked dofs. Later evaluations work on the expanded vectors qExt and uExt in the coordinates
 * of frame R and turn the results by R's orientation. These vectors and the element data are
 * refreshed lazily, so each reader must first pass through a check of extOutOfDate or updElements.
 */
#include "modules/flexiblebody/plates/disk_body.h"

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/utils/utils.h"
#include "matrix/linear_algebra.h"
#include "modules/flexiblebody/contour_parameter_frames.h"
#include "modules/flexiblebody/not_implemented.h"
#include "modules/flexiblebody/plates/disk_element.h"

using namespace talvix;

namespace JorvakFlexibleBody {

namespace {
// Corners of the element between rings i, i+1 and angles j, j+1: inner start, inner end,
// outer start, outer end (the element's node order).
int diskCorner(int i, int j, int c, int nj) {
  // The modulo closes the ring. With nj = 8, the element i = 1, j = 7 has jn = 0 and the corners
  // 15, 8, 23, 16.
  const int jn = (j + 1) % nj;
  switch (c) {
    case 0: return i * nj + j;
    case 1: return i * nj + jn;
    case 2: return (i + 1) * nj + j;
    default: return (i + 1) * nj + jn;
  }
}
} // namespace

FlexibleBody2s13Disk::FlexibleBody2s13Disk(const std::string &name) : FlexibleBody2s13(name) {
  // The two reference dofs are the shift along R's z axis, q(0), and the turn about it, q(1).
  referenceDofs = 2;
  nonConstantMassMatrix = false;
}

FlexibleBody2s13Disk::~FlexibleBody2s13Disk() = default;

void FlexibleBody2s13Disk::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    setUpGrid(diskCorner);
    for (int e = 0; e < elementCount; ++e) {
      // Each of the lists below grows by one entry per element, so one index e addresses them all.
      // Creating only this element type here is what permits the static_casts of discretization[e]
      // further down.
      auto *element = new FiniteElement2s13Disk(youngsModulus, poissonRatio, density);
      addElement(element);
      qElement.emplace_back(element->getqSize(), INIT, 0.);
      uElement.emplace_back(element->getuSize(), INIT, 0.);
      elementCorners.emplace_back(4, INIT, 0.);
    }
  } else if (stage == unknownStage) {
    initMatrices();
  }
  FlexibleBody2s13::init(stage, config);
}

void FlexibleBody2s13Disk::BuildElements() {
  const int p = referenceDofs;
  if (extOutOfDate) updateExt();
  for (int e = 0; e < elementCount; ++e) {
    Vec &c = elementCorners[e];
    // Corners 0 (inner start) and 3 (outer end) lie diagonally opposite, so together they give
    // both radii and both angles.
    c(0) = nodePolarCoordinates(getElementNode(e, 0), 0);
    c(1) = nodePolarCoordinates(getElementNode(e, 0), 1);
    c(2) = nodePolarCoordinates(getElementNode(e, 3), 0);
    c(3) = nodePolarCoordinates(getElementNode(e, 3), 1);
    // The sector that closes the ring ends at angle 0: with 8 sectors it starts at 7π/4 and its
    // end becomes 2π. Equality counts too, because a single sector starts and ends at the same
    // node.
    if (c(3) <= c(1)) c(3) += 2 * M_PI;
    for (int i = 0; i < p; ++i) qElement[e](i) = qExt(i), uElement[e](i) = uExt(i);
    for (int n = 0; n < 4; ++n) {
      // The triple of a node starts after the reference dofs: node 5 with p = 2 starts at 17.
      const int g = p + 3 * getElementNode(e, n);
      for (int x = 0; x < 3; ++x) qElement[e](p + 3 * n + x) = qExt(g + x), uElement[e](p + 3 * n + x) = uExt(g + x);
    }
  }
  updElements = false;
}

// Assembly is done in initMatrices with its own index map, so these per-element hooks refuse.
void FlexibleBody2s13Disk::GlobalVectorContribution(int, const Vec &, Vec &) {
  notImplemented(*this, "FlexibleBody2s13Disk::GlobalVectorContribution", "!");
}
void FlexibleBody2s13Disk::GlobalMatrixContribution(int, const Mat &, Mat &) {
  notImplemented(*this, "FlexibleBody2s13Disk::GlobalMatrixContribution", "!");
}
void FlexibleBody2s13Disk::GlobalMatrixContribution(int, const SymMat &, SymMat &) {
  notImplemented(*this, "FlexibleBody2s13Disk::GlobalMatrixContribution", "!");
}

// Gives the point half a thickness above node k in R's coordinates, to first order in the tilts.
// Velocities and Jacobians below are derivatives of this expression, so a change here has to be
// repeated in both.
Vec3 FlexibleBody2s13Disk::nodePointInR(int k) {
  if (extOutOfDate) updateExt();
  const int p = referenceDofs;
  const double r = nodePolarCoordinates(k, 0), phi = nodePolarCoordinates(k, 1), h = computeThickness(r);
  const double alpha = qExt(1);
  // Tilt a turns about the tangential direction and moves the raised point outwards; tilt b turns
  // about the radial one and moves it against the tangential direction, hence the minus sign. With
  // h = 0.02 and a = 0.1 the radial shift is 0.001.
  const double radial = r + 0.5 * h * qExt(p + 1 + 3 * k), tangential = -0.5 * h * qExt(p + 2 + 3 * k);
  const double theta = phi + alpha;
  Vec3 x;
  x(0) = radial * std::cos(theta) - tangential * std::sin(theta);
  x(1) = radial * std::sin(theta) + tangential * std::cos(theta);
  x(2) = qExt(0) + qExt(p + 3 * k) + 0.5 * h;
  return x;
}

void FlexibleBody2s13Disk::updatePositions(int k) {
  nodalPositions[k] = R->evalPosition() + R->evalOrientation() * nodePointInR(k);
  updNodalPos[k] = false;
}

void FlexibleBody2s13Disk::updateVelocities(int k) {
  const int p = referenceDofs;
  // Must come before the reads of qExt and uExt below, because nodePointInR is what refreshes
  // them.
  const Vec3 x = nodePointInR(k);
  const double r = nodePolarCoordinates(k, 0), h = computeThickness(r);
  const double theta = nodePolarCoordinates(k, 1) + qExt(1);
  const double ct = std::cos(theta), st = std::sin(theta);
  const double om = uExt(1), ad = uExt(p + 1 + 3 * k), bd = uExt(p + 2 + 3 * k);
  Vec3 v, w;
  // ρ̇·e_r + τ̇·e_φ with ρ̇ = h/2·ȧ and τ̇ = −h/2·ḃ, plus the turn of the whole point.
  v(0) = -x(1) * om + 0.5 * h * (ad * ct + bd * st);
  v(1) = x(0) * om + 0.5 * h * (ad * st - bd * ct);
  v(2) = uExt(0) + uExt(p + 3 * k);
  // The tilt rates act about e_φ = (−sin θ, cos θ) and e_r = (cos θ, sin θ), the turn about z. At
  // θ = 0 this gives w = (bd, ad, om).
  w(0) = -st * ad + ct * bd;
  w(1) = ct * ad + st * bd;
  w(2) = om;
  const SqrMat3 &AWR = R->evalOrientation();
  nodalVelocities[k] = AWR * v;
  nodalAngularVelocities[k] = AWR * w;
  updNodalVel[k] = false;
}

// A node frame on this body can therefore deliver velocities and Jacobians, but asking it for
// accelerations ends in this error.
void FlexibleBody2s13Disk::updateAccelerations(int) {
  notImplemented(*this, "FlexibleBody2s13Disk::updateAccelerations");
}
void FlexibleBody2s13Disk::updateGyroscopicAccelerations(int) {
  notImplemented(*this, "FlexibleBody2s13Disk::updateGyroscopicAccelerations");
}
void FlexibleBody2s13Disk::updateAccelerations(Frame2s *) {
  notImplemented(*this, "FlexibleBody2s13Disk::updateAccelerations");
}
void FlexibleBody2s13Disk::updateGyroscopicAccelerations(Frame2s *) {
  notImplemented(*this, "FlexibleBody2s13Disk::updateGyroscopicAccelerations");
}

void FlexibleBody2s13Disk::updateJacobians(int k, int j) {
  const int p = referenceDofs;
  // Also refreshes qExt, which the angle below reads.
  const Vec3 x = nodePointInR(k);
  const double h = computeThickness(nodePolarCoordinates(k, 0));
  const double theta = nodePolarCoordinates(k, 1) + qExt(1);
  const double ct = std::cos(theta), st = std::sin(theta);
  // ∂(point)/∂(full coordinates) and the rotation rows, in R's coordinates: columns q(0),
  // α, w_k, a_k, b_k.
  const int cols[5] = {0, 1, p + 3 * k, p + 3 * k + 1, p + 3 * k + 2};
  const double T[5][3] = {{0, 0, 1}, {-x(1), x(0), 0}, {0, 0, 1}, {0.5 * h * ct, 0.5 * h * st, 0},
                          {0.5 * h * st, -0.5 * h * ct, 0}};
  const double Rt[5][3] = {{0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {-st, ct, 0}, {ct, st, 0}};
  const SqrMat3 &AWR = R->evalOrientation();
  Mat3xV &JT = nodalJacobiansOfTranslation[j][k], &JR = nodalJacobiansOfRotation[j][k];
  // At most five columns receive entries, and those are added, so all columns are cleared first.
  for (int c = 0; c < JT.cols(); ++c)
    for (int r = 0; r < 3; ++r) JT(r, c) = JR(r, c) = 0;
  for (int n = 0; n < 5; ++n) {
    const int g = cols[n];
    // Translates from the full numbering to the one without locked dofs; a negative result means
    // that the dof has no column.
    const int c = condensedIndex(g);
    if (c < 0) continue; // the clamped ring
    for (int r = 0; r < 3; ++r) {
      double t = 0, w = 0;
      for (int s = 0; s < 3; ++s) t += AWR(r, s) * T[n][s], w += AWR(r, s) * Rt[n][s];
      JT(r, c) += t;
      JR(r, c) += w;
    }
  }
  updNodalJac[j][k] = false;
}

void FlexibleBody2s13Disk::updatePositions(Frame2s *frame) {
  if (!atCentre(frame)) throwError("(FlexibleBody2s13Disk::updatePositions): Parameters must be zero!");
  frame->setOrientation(evalOrientation());
  frame->setPosition(evalPosition());
}

void FlexibleBody2s13Disk::updateVelocities(Frame2s *frame) {
  if (!atCentre(frame)) throwError("(FlexibleBody2s13Disk::updateVelocities): Parameters must be zero!");
  const SqrMat3 &AWR = R->evalOrientation();
  if (referenceDofs == 2) {
    Vec3 ez;
    for (int r = 0; r < 3; ++r) ez(r) = AWR(r, 2);
    // With two dofs both motions follow R's z axis, the third column of AWR, so no other column is
    // needed.
    frame->setVelocity(ez * u(0));
    frame->setAngularVelocity(ez * u(1));
  } else if (referenceDofs == 6) {
    // G maps the three rotational rates and A turns the result into R, so both matrices must be
    // current before the product.
    if (agOutOfDate) updateAG();
    Vec3 v, om;
    for (int r = 0; r < 3; ++r) v(r) = u(r), om(r) = u(3 + r);
    frame->setVelocity(AWR * v);
    frame->setAngularVelocity(AWR * (A * (G * om)));
  } else {
    throwError("(FlexibleBody2s13Disk::updateVelocities): Unknown number of reference dofs!");
  }
}

void FlexibleBody2s13Disk::updateJacobians(Frame2s *frame, int j) {
  Mat Jlocal(fullDofs, 4, INIT, 0.);
  if (atCentre(frame)) {
    // At the centre only the reference dofs act: q(0) drives column 0, the axial translation, and
    // q(1) column 3, the rotation about z. Columns 1 and 2 are the rotations about R's x and y
    // axes.
    Jlocal(0, 0) = 1;
    Jlocal(1, 3) = 1;
  } else {
    const Vec2 &s = frame->getParameters();
    // Called before activeElement is read, since the element has to belong to the parameters s.
    BuildElement(s);
    if (updElements) BuildElements();
    const int e = activeElement;
    const Mat Jg = static_cast<FiniteElement2s13Disk *>(discretization[e])->JGeneralized(elementCorners[e], s);
    const int p = referenceDofs;
    for (int i = 0; i < p; ++i)
      for (int c = 0; c < 4; ++c) Jlocal(i, c) = Jg(i, c);
    // Scatters the element's rows to the full numbering: if corner 2 is node 23, local rows 8 to
    // 10 go to rows 71 to 73.
    for (int n = 0; n < 4; ++n)
      for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c) Jlocal(p + 3 * getElementNode(e, n) + x, c) = Jg(p + 3 * n + x, c);
  }
  // lockedRange refers to the full numbering, so the rows can be removed only after scattering.
  // The remaining rows become the columns of the frame's Jacobians.
  const Mat J = condenseMatrixRows(Jlocal, lockedRange);
  const SqrMat3 &AWR = R->evalOrientation();
  Mat3xV &JT = frame->getJacobianOfTranslation(j), &JR = frame->getJacobianOfRotation(j);
  for (int c = 0; c < J.rows(); ++c)
    for (int r = 0; r < 3; ++r) {
      JT(r, c) = AWR(r, 2) * J(c, 0);
      JR(r, c) = AWR(r, 0) * J(c, 1) + AWR(r, 1) * J(c, 2) + AWR(r, 2) * J(c, 3);
    }
}

Vec3 FlexibleBody2s13Disk::cylindricalCoordinates(const Vec3 &WrPoint) {
  const double x = WrPoint(0), y = WrPoint(1), z = WrPoint(2), a = q(1);
  Vec3 result;
  result(0) = std::sqrt(x * x + y * y);
  // Turns the point back by the disk's rotation, so the angle is counted from a line fixed to the
  // disk. For a = π/2 the point (0, 1) has the components (1, 0).
  result(1) = Jorvak::ArcTan(x * std::cos(a) + y * std::sin(a), -x * std::sin(a) + y * std::cos(a));
  result(2) = z - q(0);
  return result;
}

Vec3 FlexibleBody2s13Disk::evalPosition() {
  const Vec3 &WrOR = R->evalPosition();
  const SqrMat3 &AWR = R->evalOrientation();
  if (referenceDofs == 2) {
    Vec3 p = WrOR;
    // Adds q(0) along R's z axis; the six-dof branch below instead takes q(0) to q(2) as a
    // displacement in R.
    for (int r = 0; r < 3; ++r) p(r) += AWR(r, 2) * q(0);
    return p;
  }
  if (referenceDofs == 6) {
    Vec3 x;
    for (int r = 0; r < 3; ++r) x(r) = q(r);
    return WrOR + AWR * x;
  }
  throwError("(FlexibleBody2s13Disk::updateKinematicsForFrame): Unknown number of reference dofs!");
}

SqrMat3 FlexibleBody2s13Disk::evalOrientation() {
  if (agOutOfDate) updateAG();
  return R->evalOrientation() * A;
}

void FlexibleBody2s13Disk::initMatrices() {
  // Fills elementCorners, from which the loop takes the radii, angles and thicknesses.
  BuildElements();
  const int Rd = referenceDofs, P = nodeDofs;
  SymMat Mg(fullDofs, INIT, 0.), Kg(fullDofs, INIT, 0.);
  for (int e = 0; e < elementCount; ++e) {
    const Vec &c = elementCorners[e];
    const double dOuter = computeThickness(c(2)), dInner = computeThickness(c(0));
    auto *element = static_cast<FiniteElement2s13Disk *>(discretization[e]);
    element->computeConstantSystemMatrices(c, dInner, dOuter);
    const SymMat &Me = element->getM(), &Ke = element->getK();
    // Local index → global index.
    int map[14];
    for (int i = 0; i < Rd; ++i) map[i] = i;
    // If corner 1 is node 8, local indices 5 to 7 map to 26 to 28.
    for (int n = 0; n < 4; ++n)
      for (int x = 0; x < P; ++x) map[Rd + P * n + x] = Rd + P * getElementNode(e, n) + x;
    for (int i = 0; i < 14; ++i)
      for (int j = 0; j <= i; ++j) {
        // Both triangles of a closing element land in the one stored entry of the global pair.
        // (On a ring of one sector two corners are one node: (i, j) and (j, i) both add.)
        const double times = i != j && map[i] == map[j] ? 2 : 1;
        Mg(map[i], map[j]) += times * Me(i, j);
        Kg(map[i], map[j]) += times * Ke(i, j);
      }
  }
  condensedMass <<= condenseMatrix(Mg, lockedRange);
  condensedStiffness <<= condenseMatrix(Kg, lockedRange);
  // The rigid part loads only the axial shift and the turn. Indices 0 and 1 are valid after
  // condensing only while the reference dofs are kept and stay in front.
  condensedMass(0, 0) += rigidMass;
  condensedMass(1, 1) += rigidInertia(2, 2);
  M.resize(condensedMass.size(), INIT, 0.);
  for (int j = 0; j < M.size(); ++j)
    for (int i = j; i < M.size(); ++i) M.ej(i, j) = condensedMass.ej(i, j);
  // Factorised last, so that the factor includes the rigid part. The Cholesky form needs a
  // positive definite matrix.
  LLM <<= facLL(condensedMass);
}

} // namespace JorvakFlexibleBody
