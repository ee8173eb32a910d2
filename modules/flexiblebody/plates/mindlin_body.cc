/*
 * Models a plate carried by a moving frame, with six reference coordinates (translation and three
 * angles) followed by elastic node coordinates relative to that frame. During init the elements'
 * stiffness and inertia integrals are summed once; afterwards the mass matrix, inertia forces and
 * momentum are rebuilt from these sums without visiting the elements. Two index spaces run side by
 * side: qExt, uExt and matrices of size fullDofs include the clamped ring, whereas q, u, h and M
 * leave it out. A, G and the extended vectors are caches, refreshed on demand through agOutOfDate
 * and extOutOfDate before they are read.
 */
#include "modules/flexiblebody/plates/mindlin_body.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "kernel/bodies/frame.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/utils/rotation.h"
#include "kernel/utils/utils.h"
#include "matrix/linear_algebra.h"
#include "matrix/matrix_writer.h"
#include "modules/flexiblebody/contour_parameter_frames.h"
#include "modules/flexiblebody/not_implemented.h"
#include "modules/flexiblebody/plates/mindlin_element.h"

using namespace talvix;

namespace JorvakFlexibleBody {

namespace {
// Corners of the element between rings i, i+1 and angles j, j+1: inner start, outer start,
// outer end, inner end (the Mindlin element's node order).
int mindlinCorner(int i, int j, int c, int nj) {
  // The modulo closes the ring: with nj = 8, sector j = 7 between rings 0 and 1 has jn = 0 and the
  // corners 7, 15, 8, 0.
  const int jn = (j + 1) % nj;
  switch (c) {
    case 0: return i * nj + j;
    case 1: return (i + 1) * nj + j;
    case 2: return (i + 1) * nj + jn;
    default: return i * nj + jn;
  }
}

Vec3 cross(const Vec3 &a, const Vec3 &b) {
  Vec3 c;
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
  return c;
}

double dot(const Vec3 &a, const Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }

Vec3 times(const SqrMat3 &A, const Vec3 &x) {
  Vec3 y;
  for (int r = 0; r < 3; ++r) y(r) = A(r, 0) * x(0) + A(r, 1) * x(1) + A(r, 2) * x(2);
  return y;
}

// Multiplies by the transpose, which for the rotation A is the inverse: it brings vectors from R's
// components into the moving frame.
Vec3 timesT(const SqrMat3 &A, const Vec3 &x) {
  Vec3 y;
  for (int r = 0; r < 3; ++r) y(r) = A(0, r) * x(0) + A(1, r) * x(1) + A(2, r) * x(2);
  return y;
}

// Cyclic component pairs of the cross product: (k, i, j) = (0, 1, 2), (1, 2, 0), (2, 0, 1).
constexpr int cyc[3][2] = {{1, 2}, {2, 0}, {0, 1}};

// The comparison is exact, so a matrix holding mere round-off counts as filled. That costs time in
// the later products but cannot drop a contribution.
bool isZero(const Mat &N) {
  for (int j = 0; j < N.cols(); ++j)
    for (int i = 0; i < N.rows(); ++i)
      if (N(i, j) != 0) return false;
  return true;
}
} // namespace

FlexibleBody2s13MFRMindlin::FlexibleBody2s13MFRMindlin(const std::string &name) : FlexibleBody2s13(name) {
  // Three translations and three angles. Several methods below write the offset 6 of the elastic
  // coordinates as a literal, so the two have to change together.
  referenceDofs = 6;
}

FlexibleBody2s13MFRMindlin::~FlexibleBody2s13MFRMindlin() = default;

void FlexibleBody2s13MFRMindlin::init(InitStage stage, const Jorvak::InitConfigSet &config) {
  if (stage == preInit) {
    // The order counts: BuildElements reads the grid's node coordinates and numbering, and the
    // elements are constructed with the corners it fills in. The base class gets its turn last,
    // when the elements exist or, in the later stage, the matrices do.
    setUpGrid(mindlinCorner);
    elementCorners.assign(elementCount, Vec(4, INIT, 0.));
    BuildElements();
    for (int e = 0; e < elementCount; ++e)
      addElement(new FiniteElement2s13MFRMindlin(youngsModulus, poissonRatio, density, thicknessCoefficients(0),
                                                 thicknessCoefficients(1), thicknessCoefficients(2),
                                                 elementCorners[e]));
  } else if (stage == unknownStage) {
    initMatrices();
  }
  FlexibleBody2s13::init(stage, config);
}

void FlexibleBody2s13MFRMindlin::BuildElements() {
  for (int e = 0; e < elementCount; ++e) {
    Vec &c = elementCorners[e];
    c(0) = nodePolarCoordinates(getElementNode(e, 0), 0);
    c(1) = nodePolarCoordinates(getElementNode(e, 0), 1);
    c(2) = nodePolarCoordinates(getElementNode(e, 2), 0);
    c(3) = nodePolarCoordinates(getElementNode(e, 2), 1);
    // The sector that closes the ring ends at the node where the ring began: 7π/4 to 0 becomes
    // 7π/4 to 2π. The ≤ also covers a ring of one sector, whose start and end are the same node
    // and whose range becomes a full turn.
    if (c(3) <= c(1)) c(3) += 2 * M_PI;
  }
  updElements = false;
}

// The global matrices are assembled directly in computeStiffnessMatrix and
// computeConstantMassMatrixParts, so these per-element hooks just report that they are not
// implemented.
void FlexibleBody2s13MFRMindlin::GlobalVectorContribution(int, const Vec &, Vec &) {
  notImplemented(*this, "FlexibleBody2s13MFRMindlin::GlobalVectorContribution", "!");
}
void FlexibleBody2s13MFRMindlin::GlobalMatrixContribution(int, const Mat &, Mat &) {
  notImplemented(*this, "FlexibleBody2s13MFRMindlin::GlobalMatrixContribution", "!");
}
void FlexibleBody2s13MFRMindlin::GlobalMatrixContribution(int, const SymMat &, SymMat &) {
  notImplemented(*this, "FlexibleBody2s13MFRMindlin::GlobalMatrixContribution", "!");
}
void FlexibleBody2s13MFRMindlin::updateAccelerations(int) {
  notImplemented(*this, "FlexibleBody2s13MFRMindlin::updateAccelerations");
}
void FlexibleBody2s13MFRMindlin::updateGyroscopicAccelerations(int) {
  notImplemented(*this, "FlexibleBody2s13MFRMindlin::updateGyroscopicAccelerations");
}
void FlexibleBody2s13MFRMindlin::updateAccelerations(Frame2s *) {
  notImplemented(*this, "FlexibleBody2s13MFRMindlin::updateAccelerations");
}
void FlexibleBody2s13MFRMindlin::updateGyroscopicAccelerations(Frame2s *) {
  notImplemented(*this, "FlexibleBody2s13MFRMindlin::updateGyroscopicAccelerations");
}

// A = Rx(α)·Ry(β)·Rz(γ) turns moving-frame components into R's, and G turns the angle rates into
// the angular velocity in moving-frame components, ω = G·θ̇. det G = cos β, so G is singular at β
// = ±π/2. Reading q directly is possible because the reference coordinates come first and are not
// locked.
void FlexibleBody2s13MFRMindlin::updateAG() {
  const double a = q(3), b = q(4), g = q(5);
  const double sa = std::sin(a), ca = std::cos(a), sb = std::sin(b), cb = std::cos(b), sg = std::sin(g),
               cg = std::cos(g);
  A(0, 0) = cb * cg, A(0, 1) = -cb * sg, A(0, 2) = sb;
  A(1, 0) = ca * sg + sa * sb * cg, A(1, 1) = ca * cg - sa * sb * sg, A(1, 2) = -sa * cb;
  A(2, 0) = sa * sg - ca * sb * cg, A(2, 1) = sa * cg + ca * sb * sg, A(2, 2) = ca * cb;
  G(0, 0) = cb * cg, G(0, 1) = sg, G(0, 2) = 0;
  G(1, 0) = -cb * sg, G(1, 1) = cg, G(1, 2) = 0;
  G(2, 0) = sb, G(2, 1) = 0, G(2, 2) = 1;
  agOutOfDate = false;
}

// The negated arguments make Rx·Ry·Rz equal to the A of updateAG; each dA then replaces one factor
// by its derivative. The angle convention is thus written down in both methods and has to stay the
// same in both.
void FlexibleBody2s13MFRMindlin::angleDerivatives(SqrMat3 dA[3], SqrMat3 dG[3]) {
  const double a = q(3), b = q(4), g = q(5);
  const SqrMat3 Rx = Jorvak::BasicRotAKIx(-a), Ry = Jorvak::BasicRotAKIy(-b), Rz = Jorvak::BasicRotAKIz(-g);
  // d/dθ of a basic rotation R(θ) about e is R(θ)·ẽ.
  auto dRot = [](const SqrMat3 &R, int axis) {
    // Relies on a default-constructed SqrMat3 being zero. Axis 0 gives i = 1, j = 2 and so e(2, 1)
    // = 1, e(1, 2) = −1, the matrix form of e_x × (…).
    SqrMat3 e;
    const int i = (axis + 1) % 3, j = (axis + 2) % 3;
    e(j, i) = 1, e(i, j) = -1;
    return R * e;
  };
  dA[0] = dRot(Rx, 0) * Ry * Rz;
  dA[1] = Rx * dRot(Ry, 1) * Rz;
  dA[2] = Rx * Ry * dRot(Rz, 2);
  const double sb = std::sin(b), cb = std::cos(b), sg = std::sin(g), cg = std::cos(g);
  // α does not occur in G, so this derivative vanishes. The third column of G is constant and
  // stays zero in the other two as well.
  dG[0] = SqrMat3();
  dG[1] = SqrMat3();
  dG[1](0, 0) = -sb * cg, dG[1](1, 0) = sb * sg, dG[1](2, 0) = cb;
  dG[2] = SqrMat3();
  dG[2](0, 0) = -cb * sg, dG[2](0, 1) = cg, dG[2](1, 0) = -cb * cg, dG[2](1, 1) = -sg;
}

namespace {
// The point above node k (upper face) in moving-frame coordinates, and its pieces.
struct NodePoint {
  Vec3 Kp;
  double h, c, s;
};
} // namespace

static NodePoint nodePoint(const Mat &polar, double h, const Vec &qExt, int k) {
  // k counts the nodes of the clamped ring too, so the extended vector is required. Example: r =
  // 2, φ = 0, h = 0.1, w = 0.01, a = 0.02, b = 0 give pr = 2.001, pt = 0, pz = 0.06 and Kp =
  // (2.001, 0, 0.06).
  const double r = polar(k, 0), phi = polar(k, 1);
  const int b = 6 + 3 * k;
  const double pr = r + 0.5 * h * qExt(b + 1), pt = -0.5 * h * qExt(b + 2), pz = qExt(b) + 0.5 * h;
  NodePoint n{Vec3(), h, std::cos(phi), std::sin(phi)};
  n.Kp(0) = n.c * pr - n.s * pt;
  n.Kp(1) = n.s * pr + n.c * pt;
  n.Kp(2) = pz;
  return n;
}

// Goes through the chain of frames: Kp in the moving frame, turned by A and shifted by the
// reference translation into R, then placed in the world by R's own pose.
void FlexibleBody2s13MFRMindlin::updatePositions(int k) {
  if (extOutOfDate) updateExt();
  if (agOutOfDate) updateAG();
  const NodePoint n = nodePoint(nodePolarCoordinates, computeThickness(nodePolarCoordinates(k, 0)), qExt, k);
  Vec3 x = times(A, n.Kp);
  for (int i = 0; i < 3; ++i) x(i) += qExt(i);
  nodalPositions[k] = R->evalPosition() + R->evalOrientation() * x;
  updNodalPos[k] = false;
}

void FlexibleBody2s13MFRMindlin::updateVelocities(int k) {
  if (extOutOfDate) updateExt();
  if (agOutOfDate) updateAG();
  const NodePoint n = nodePoint(nodePolarCoordinates, computeThickness(nodePolarCoordinates(k, 0)), qExt, k);
  const int b = 6 + 3 * k;
  // Rates of pr and pt in nodePoint; r, φ and the thickness are constant in time and drop out.
  const double vr = 0.5 * n.h * uExt(b + 1), vt = -0.5 * n.h * uExt(b + 2);
  Vec3 Kv, th, w;
  Kv(0) = n.c * vr - n.s * vt, Kv(1) = n.s * vr + n.c * vt, Kv(2) = uExt(b);
  for (int i = 0; i < 3; ++i) th(i) = uExt(3 + i);
  const Vec3 Om = times(G, th);
  // In a turning frame the velocity is Kv + ω × Kp. It is formed in moving-frame components and
  // turned by A; the reference velocity is added afterwards because it is already in R's
  // components.
  Vec3 v = times(A, Kv + cross(Om, n.Kp));
  for (int i = 0; i < 3; ++i) v(i) += uExt(i);
  // The slope rates turn the node by −ḃ about the radial and ȧ about the tangential direction,
  // resolved here into x and y.
  w(0) = n.c * -uExt(b + 2) - n.s * uExt(b + 1);
  w(1) = n.s * -uExt(b + 2) + n.c * uExt(b + 1);
  w(2) = 0;
  const SqrMat3 &AWR = R->evalOrientation();
  nodalVelocities[k] = AWR * v;
  nodalAngularVelocities[k] = AWR * times(A, Om + w);
  updNodalVel[k] = false;
}

void FlexibleBody2s13MFRMindlin::updateJacobians(int k, int j) {
  if (extOutOfDate) updateExt();
  if (agOutOfDate) updateAG();
  const NodePoint n = nodePoint(nodePolarCoordinates, computeThickness(nodePolarCoordinates(k, 0)), qExt, k);
  SqrMat3 dA[3], dG[3];
  angleDerivatives(dA, dG);
  const SqrMat3 AG = A * G;
  // Columns of the node's own coordinates (w, a, b) in the moving frame, translation and rotation.
  const double half = 0.5 * n.h;
  // Indexed [coordinate][component]. Tn holds the derivatives of nodePoint's Kp and Rn the
  // directions used for w in updateVelocities, so that J·u reproduces the nodal velocities. A
  // change to one of the three has to be carried into the others.
  const double Tn[3][3] = {{0, 0, 1}, {half * n.c, half * n.s, 0}, {half * n.s, -half * n.c, 0}};
  const double Rn[3][3] = {{0, 0, 0}, {-n.s, n.c, 0}, {-n.c, -n.s, 0}};
  const SqrMat3 &AWR = R->evalOrientation();
  Mat3xV &JT = nodalJacobiansOfTranslation[j][k], &JR = nodalJacobiansOfRotation[j][k];
  // A node depends on the six reference coordinates and its own three. The remaining columns must
  // be zero, also when the matrices still hold an earlier result.
  for (int c = 0; c < JT.cols(); ++c)
    for (int r = 0; r < 3; ++r) JT(r, c) = JR(r, c) = 0;
  auto put = [&](int full, const Vec3 &t, const Vec3 &w) {
    const int c = condensedIndex(full);
    if (c < 0) return; // the clamped ring
    const Vec3 Wt = AWR * t, Ww = AWR * w;
    for (int r = 0; r < 3; ++r) JT(r, c) = Wt(r), JR(r, c) = Ww(r);
  };
  // One pass sets a translation, an angle and an own coordinate of the node. Angle i moves the
  // point by ∂A/∂θ_i·Kp, the same as A·(ω × Kp) for a unit rate, and turns it about column i of
  // A·G. For a clamped node the own columns are dropped while the reference columns remain.
  for (int i = 0; i < 3; ++i) {
    Vec3 e, t, w;
    e(i) = 1;
    put(i, e, Vec3());
    for (int r = 0; r < 3; ++r) w(r) = AG(r, i);
    put(3 + i, times(dA[i], n.Kp), w);
    Vec3 tn, rn;
    for (int r = 0; r < 3; ++r) tn(r) = Tn[i][r], rn(r) = Rn[i][r];
    put(6 + 3 * k + i, times(A, tn), times(A, rn));
  }
  updNodalJac[j][k] = false;
}

// At the centre a frame takes the pose of the moving frame with no elastic share. The reference
// part of q is therefore enough, and the extended vectors need no refresh here or in the two frame
// methods that follow.
void FlexibleBody2s13MFRMindlin::updatePositions(Frame2s *frame) {
  if (!atCentre(frame)) throwError("(FlexibleBody2s13MFRMindlin::updatePositions): Parameters must be zero!");
  if (agOutOfDate) updateAG();
  const SqrMat3 &AWR = R->evalOrientation();
  frame->setOrientation(AWR * A);
  Vec3 x;
  for (int i = 0; i < 3; ++i) x(i) = q(i);
  frame->setPosition(R->evalPosition() + AWR * x);
}

void FlexibleBody2s13MFRMindlin::updateVelocities(Frame2s *frame) {
  if (!atCentre(frame)) throwError("(FlexibleBody2s13MFRMindlin::updateVelocities): Parameters must be zero!");
  if (agOutOfDate) updateAG();
  const SqrMat3 &AWR = R->evalOrientation();
  Vec3 v, th;
  for (int i = 0; i < 3; ++i) v(i) = u(i), th(i) = u(3 + i);
  frame->setVelocity(AWR * v);
  frame->setAngularVelocity(AWR * times(A, times(G, th)));
}

void FlexibleBody2s13MFRMindlin::updateJacobians(Frame2s *frame, int j) {
  if (!atCentre(frame)) throwError("(FlexibleBody2s13MFRMindlin::updateJacobians): Parameters must be zero!");
  if (agOutOfDate) updateAG();
  const SqrMat3 &AWR = R->evalOrientation();
  // The angle rates act on the frame through AWR·A·G, as in updateVelocities for a frame, so J·u
  // gives the same angular velocity.
  const SqrMat3 AWRAG = AWR * (A * G);
  Mat3xV &JT = frame->getJacobianOfTranslation(j), &JR = frame->getJacobianOfRotation(j);
  for (int c = 0; c < JT.cols(); ++c)
    for (int r = 0; r < 3; ++r) JT(r, c) = JR(r, c) = 0;
  // The reference columns are never locked.
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) JT(r, c) = AWR(r, c), JR(r, 3 + c) = AWRAG(r, c);
}

// Undoes the moving-frame part of updatePositions in reverse: first the translation is subtracted,
// then Aᵀ turns back. With the translation (1, 0, 0), zero angles and the point (4, 4, 2), d is
// (3, 4, 2), so the radius is 5 and the height 2.
Vec3 FlexibleBody2s13MFRMindlin::cylindricalCoordinates(const Vec3 &WrPoint) {
  if (agOutOfDate) updateAG();
  Vec3 d;
  for (int i = 0; i < 3; ++i) d(i) = WrPoint(i) - q(i);
  d = timesT(A, d);
  Vec3 result;
  result(0) = std::sqrt(d(0) * d(0) + d(1) * d(1));
  result(1) = Jorvak::ArcTan(d(0), d(1));
  result(2) = d(2);
  return result;
}

Vec3 FlexibleBody2s13MFRMindlin::evalPosition() { return R->evalPosition(); }
SqrMat3 FlexibleBody2s13MFRMindlin::evalOrientation() { return R->evalOrientation(); }

// The order is needed: updateM combines the constant parts and, with debug output on, also reads
// condensedStiffness; the elastic block can be copied out of M only after that.
void FlexibleBody2s13MFRMindlin::initMatrices() {
  computeStiffnessMatrix();
  computeConstantMassMatrixParts();
  updateM();
  // The elastic block of the condensed mass matrix does not change with the state.
  const int n = M.size() - referenceDofs;
  SymMat C(n);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) C(i, j) = M(referenceDofs + i, referenceDofs + j);
  // Factored once here and reused by each updateud. This holds as long as no state-dependent term
  // enters the elastic block of fullMassMatrix.
  elasticFactor <<= facLL(C);
  // One column per reference coordinate and a last one for the elastic right-hand side. updateud
  // fills these work arrays without resizing them, so their sizes have to be set here.
  coupling.resize(n, referenceDofs + 1, INIT, 0.);
  schur.resize(referenceDofs, INIT, 0.);
  referenceRhs.resize(referenceDofs, INIT, 0.);
  if (LLM.size() != M.size()) LLM.resize(M.size(), INIT, 0.);
  facLL(M, LLM);
}

// Factors the whole condensed matrix, which updateud avoids through its block elimination.
void FlexibleBody2s13MFRMindlin::updateLLM() {
  const SymMat &Mc = evalM();
  if (LLM.size() != Mc.size()) LLM.resize(Mc.size(), INIT, 0.);
  facLL(Mc, LLM);
}

// Solves M·ud = h + r by eliminating the elastic coordinates, so a call has to factor no more than
// the small matrix S. In scalars: A = 4, B = C = 2, b_r = 3, b_f = 2 give Y = 1, z = 1, S = 4 −
// 2·1 = 2, x_r = (3 − 2·1)/2 = 0.5 and x_f = 1 − 1·0.5 = 0.5.
void FlexibleBody2s13MFRMindlin::updateud() {
  const SymMat &Mc = evalM();
  const Vec &hh = evalh(0);
  const Vec &rr = evalr(0);
  const int p = referenceDofs, n = Mc.size() - p;
  // One solve with the elastic factor for Y = C⁻¹·Bᵀ (B the reference–elastic block) and
  // z = C⁻¹·b_f together; then S = A − B·Y, S·x_r = b_r − B·z and x_f = z − Y·x_r.
  const double *m = Mc.data();
  const int lda = Mc.ldim();
  // Reads the raw storage column by column: offset (p + x) + k·lda is M(p + x, k). As p + x > k,
  // these entries lie below the diagonal.
  for (int k = 0; k < p; ++k)
    for (int x = 0; x < n; ++x) coupling(x, k) = m[(p + x) + k * lda];
  for (int x = 0; x < n; ++x) coupling(x, p) = hh(p + x) + rr(p + x);
  slvLLFacInPlace(elasticFactor, coupling);
  for (int i = 0; i < p; ++i) {
    // By symmetry row i of B is column i of M beneath the reference block, which is contiguous in
    // memory.
    const double *Bi = m + p + i * lda;
    for (int k = 0; k <= i; ++k) {
      double s = Mc(i, k);
      for (int x = 0; x < n; ++x) s -= Bi[x] * coupling(x, k);
      schur(i, k) = s;
    }
    double s = hh(i) + rr(i);
    for (int x = 0; x < n; ++x) s -= Bi[x] * coupling(x, p);
    referenceRhs(i) = s;
  }
  // From here on referenceRhs holds the solution x_r; schur and referenceRhs are refilled by the
  // next call.
  slvLLInPlace(schur, referenceRhs);
  for (int i = 0; i < p; ++i) ud(i) = referenceRhs(i);
  for (int x = 0; x < n; ++x) {
    double s = coupling(x, p);
    for (int k = 0; k < p; ++k) s -= coupling(x, k) * referenceRhs(k);
    ud(p + x) = s;
  }
}

void FlexibleBody2s13MFRMindlin::computeStiffnessMatrix() {
  // The six reference rows and columns stay zero, because a rigid motion of the plate stores no
  // elastic energy.
  SymMat Kf(fullDofs, INIT, 0.);
  for (int e = 0; e < elementCount; ++e) {
    auto *element = static_cast<FiniteElement2s13MFRMindlin *>(discretization[e]);
    element->computeStiffnessMatrix();
    const SymMat &Ke = *element->getK();
    // Maps the element's coordinates to full indices: node 5 with x = 2 is 6 + 3·5 + 2 = 23. The
    // clamped ring is assembled like the rest and taken out at the end by condenseMatrix.
    int map[12];
    for (int c = 0; c < 4; ++c)
      for (int x = 0; x < 3; ++x) map[3 * c + x] = 6 + 3 * getElementNode(e, c) + x;
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j <= i; ++j) {
        // (On a ring of one sector two corners are one node: (i, j) and (j, i) both add.)
        const double times = i != j && map[i] == map[j] ? 2 : 1;
        Kf(map[i], map[j]) += times * Ke(i, j);
      }
    element->releaseK();
  }
  condensedStiffness <<= condenseMatrix(Kf, lockedRange);
}

void FlexibleBody2s13MFRMindlin::computeConstantMassMatrixParts() {
  const int n = nf();
  // Has the full size, clamped ring included; the condensation takes place in updateM. It receives
  // the entries that do not depend on the state: the total mass on the translation diagonal and
  // the elastic block.
  condensedMass <<= SymMat(fullDofs, INIT, 0.);
  double mass = rigidMass;
  for (int e = 0; e < elementCount; ++e) {
    auto *element = static_cast<FiniteElement2s13MFRMindlin *>(discretization[e]);
    // An element's integral is computed, read and released within one pass, so the element
    // integrals do not pile up over the whole plate. Its entry (0, 0) is the element's mass.
    element->computeM_RR();
    mass += (*element->getM_RR())(0, 0);
    element->releaseM_RR();
  }
  for (int i = 0; i < 3; ++i) condensedMass(i, i) = mass;

  // Index within the elastic part, without the six reference coordinates, because N_compl, N_ij
  // and NR_ij have nf columns. In the mass matrix and in qExt the same coordinate is found 6
  // places further on.
  auto elastic = [this](int e, int a) { return 3 * getElementNode(e, a); };
  N_compl = std::make_unique<Mat>(3, n, INIT, 0.);
  for (int e = 0; e < elementCount; ++e) {
    auto *element = static_cast<FiniteElement2s13MFRMindlin *>(discretization[e]);
    element->computeN_compl();
    const Mat &Ne = *element->getN_compl();
    for (int a = 0; a < 4; ++a)
      for (int x = 0; x < 3; ++x)
        for (int r = 0; r < 3; ++r) (*N_compl)(r, elastic(e, a) + x) += Ne(r, 3 * a + x);
    element->releaseN_compl();
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // With S the shape functions and x the undeformed position, the cells are N_ij = ∫ρ·S_iᵀ·S_j
      // and NR_ij = ∫ρ·x_i·S_j. The second moments and the coupling B are later formed from them
      // as polynomials in q_f.
      N_ij[i][j] = std::make_unique<Mat>(n, n, INIT, 0.);
      NR_ij[i][j] = std::make_unique<RowVec>(n, INIT, 0.);
      for (int e = 0; e < elementCount; ++e) {
        auto *element = static_cast<FiniteElement2s13MFRMindlin *>(discretization[e]);
        element->computeN_ij(i, j);
        element->computeNR_ij(i, j);
        const Mat &Ne = *element->getN_ij(i, j);
        const RowVec &NRe = *element->getNR_ij(i, j);
        for (int a = 0; a < 4; ++a) {
          for (int x = 0; x < 3; ++x) (*NR_ij[i][j])(elastic(e, a) + x) += NRe(3 * a + x);
          for (int b = 0; b < 4; ++b)
            for (int x = 0; x < 3; ++x)
              for (int y = 0; y < 3; ++y) (*N_ij[i][j])(elastic(e, a) + x, elastic(e, b) + y) += Ne(3 * a + x, 3 * b + y);
        }
        element->releaseN_ij(i, j);
        element->releaseNR_ij(i, j);
      }
    }
  // The elastic kinetic energy sums over the three directions, hence the three diagonal cells. The
  // lower triangle is enough for a symmetric matrix.
  for (int x = 0; x < n; ++x)
    for (int y = 0; y <= x; ++y)
      condensedMass(6 + x, 6 + y) += (*N_ij[0][0])(x, y) + (*N_ij[1][1])(x, y) + (*N_ij[2][2])(x, y);
  R_compl = std::make_unique<Vec>(3, INIT, 0.);
  R_ij = std::make_unique<SymMat>(3, INIT, 0.);
  for (int e = 0; e < elementCount; ++e) {
    auto *element = static_cast<FiniteElement2s13MFRMindlin *>(discretization[e]);
    element->computeR_compl();
    element->computeR_ij();
    for (int i = 0; i < 3; ++i) {
      (*R_compl)(i) += (*element->getR_compl())(i);
      for (int j = 0; j <= i; ++j) (*R_ij)(i, j) += (*element->getR_ij())(i, j);
    }
    element->releaseR_compl();
    element->releaseR_ij();
  }
  // Has to follow the assembly of the cells and precede the first fullMassMatrix, which skips the
  // products of cells flagged as zero.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) nonZero[i][j] = !isZero(*N_ij[i][j]);
}

namespace {
// The state-dependent pieces of the mass matrix and of the inertia forces.
struct Inertia {
  Vec3 c;              // first mass moment of the deformed plate, moving frame
  SqrMat3 Y;           // ∫ρ·y_i·y_j of the deformed plate (y = x + displacement)
  SqrMat3 J;           // tr(Y)·I − Y
  std::vector<Vec> B;  // three rows of nf: ∫ρ·(y × S)_k
};
} // namespace

// One pass through N, column by column, gives both N·x and xᵀ·N, which differ because N_ij need
// not be symmetric. ox selects a slice of the extended vector. Nx and xN must already have length
// n and are overwritten.
static void products(const Mat &N, const Vec &x, int ox, int n, Vec &Nx, Vec &xN) {
  for (int i = 0; i < n; ++i) Nx(i) = 0, xN(i) = 0;
  for (int j = 0; j < n; ++j) {
    const double xj = x(ox + j);
    double s = 0;
    for (int i = 0; i < n; ++i) {
      const double Nij = N(i, j);
      Nx(i) += Nij * xj;
      s += x(ox + i) * Nij;
    }
    xN(j) = s;
  }
}

SymMat FlexibleBody2s13MFRMindlin::fullMassMatrix() {
  if (extOutOfDate) updateExt();
  if (agOutOfDate) updateAG();
  const int n = nf();
  // Works on a copy of the constant entries and adds the state-dependent blocks to it, so
  // condensedMass itself stays as assembled.
  SymMat Mf(condensedMass);
  // c, Y, J, B at q_f.
  Vec3 c;
  for (int r = 0; r < 3; ++r) {
    c(r) = (*R_compl)(r);
    for (int x = 0; x < n; ++x) c(r) += (*N_compl)(r, x) * qExt(6 + x);
  }
  Vec Nq(n), qN(n);
  SqrMat3 Y;
  std::vector<Vec> qNcell(9, Vec(n, INIT, 0.));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Second moments, quadratic in q_f: R_ij + (NR_ij + NR_ji)·q_f + q_fᵀ·N_ij·q_f. The row
      // q_fᵀ·N_ij is kept for the coupling B further down and stays zero for a skipped cell.
      double y = (*R_ij)(i, j);
      for (int x = 0; x < n; ++x) y += ((*NR_ij[i][j])(x) + (*NR_ij[j][i])(x)) * qExt(6 + x);
      if (nonZero[i][j]) {
        products(*N_ij[i][j], qExt, 6, n, Nq, qN);
        for (int x = 0; x < n; ++x) y += qN(x) * qExt(6 + x), qNcell[3 * i + j](x) = qN(x);
      }
      Y(i, j) = y;
    }
  SqrMat3 J;
  // Inertia tensor from the second moments: Y = diag(1, 1, 0), as for a flat ring, has the trace 2
  // and gives J = diag(1, 1, 2). The rigid body's inertia joins here, while its mass is already in
  // the constant part.
  const double tr = Y(0, 0) + Y(1, 1) + Y(2, 2);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) J(i, j) = (i == j ? tr : 0) - Y(i, j) + rigidInertia(i, j);
  // (T, Θ) = −A·c̃·G, (T, F) = A·N_compl.
  SqrMat3 ct;
  ct(0, 1) = -c(2), ct(0, 2) = c(1), ct(1, 0) = c(2), ct(1, 2) = -c(0), ct(2, 0) = -c(1), ct(2, 1) = c(0);
  const SqrMat3 MTT = A * ct * G;
  const SqrMat3 MRR = G.T() * J * G;
  // The (Θ, Θ) block is added for s ≥ r alone: one stored entry serves both (r, s) and (s, r), and
  // adding it twice would double the off-diagonal terms.
  for (int r = 0; r < 3; ++r) {
    for (int s = 0; s < 3; ++s) {
      Mf(r, 3 + s) += -MTT(r, s);
      if (s >= r) Mf(3 + r, 3 + s) += MRR(r, s);
    }
    for (int x = 0; x < n; ++x) {
      double t = 0;
      for (int s = 0; s < 3; ++s) t += A(r, s) * (*N_compl)(s, x);
      Mf(r, 6 + x) += t;
    }
  }
  // (Θ, F) = Gᵀ·B, B_k = NR_ij − NR_ji + q_fᵀ·(N_ij − N_ji) for (k, i, j) cyclic.
  for (int x = 0; x < n; ++x) {
    Vec3 Bx;
    for (int k = 0; k < 3; ++k) {
      const int i = cyc[k][0], j = cyc[k][1];
      Bx(k) = (*NR_ij[i][j])(x) - (*NR_ij[j][i])(x) + qNcell[3 * i + j](x) - qNcell[3 * j + i](x);
    }
    for (int r = 0; r < 3; ++r) Mf(3 + r, 6 + x) += G(0, r) * Bx(0) + G(1, r) * Bx(1) + G(2, r) * Bx(2);
  }
  return Mf;
}

// The values are copied into M, which is resized just when its size differs. With Debug active the
// files are written at each evaluation.
void FlexibleBody2s13MFRMindlin::updateM() {
  const SymMat Mc = condenseMatrix(fullMassMatrix(), lockedRange);
  if (M.size() != Mc.size()) M.resize(Mc.size(), INIT, 0.);
  for (int j = 0; j < M.size(); ++j)
    for (int i = j; i < M.size(); ++i) M.ej(i, j) = Mc.ej(i, j);
  if (msgAct(Debug)) writeDebugFiles();
}

// Gets Ṁ·u and ∂T/∂q without differentiating the mass matrix: momentum and energy are expressed in
// ω and v0, the reference velocity in moving-frame components, and the chain rule does the rest.
// Names such as dom, dv0 and dJ are rates at fixed u. Both outputs need length fullDofs and
// include the clamped ring.
void FlexibleBody2s13MFRMindlin::inertiaTerms(Vec &Mdotu, Vec &dTdq) {
  if (extOutOfDate) updateExt();
  if (agOutOfDate) updateAG();
  const int n = nf();
  SqrMat3 dA[3], dG[3];
  angleDerivatives(dA, dG);
  Vec3 r0d, th;
  for (int i = 0; i < 3; ++i) r0d(i) = uExt(i), th(i) = uExt(3 + i);
  const Vec3 om = times(G, th), v0 = timesT(A, r0d);
  // At fixed u, ω and v0 still change because the frame turns: their rates are Ġ·θ̇ and Ȧᵀ·ṙ0.
  SqrMat3 dAdt, dGdt;
  for (int k = 0; k < 3; ++k) dAdt += dA[k] * th(k), dGdt += dG[k] * th(k);
  const Vec3 dom = times(dGdt, th), dv0 = timesT(dAdt, r0d);

  Vec3 c, dc, Ncud;
  for (int r = 0; r < 3; ++r) {
    c(r) = (*R_compl)(r);
    for (int x = 0; x < n; ++x) {
      c(r) += (*N_compl)(r, x) * qExt(6 + x);
      Ncud(r) += (*N_compl)(r, x) * uExt(6 + x);
    }
  }
  dc = Ncud;
  // Per cell: N·q_f, q_fᵀ·N, N·u_f, u_fᵀ·N.
  std::vector<Vec> Nq(9, Vec(n, INIT, 0.)), qN(9, Vec(n, INIT, 0.)), Nu(9, Vec(n, INIT, 0.)), uN(9, Vec(n, INIT, 0.));
  SqrMat3 Y, dY;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int ij = 3 * i + j;
      if (nonZero[i][j]) {
        products(*N_ij[i][j], qExt, 6, n, Nq[ij], qN[ij]);
        products(*N_ij[i][j], uExt, 6, n, Nu[ij], uN[ij]);
      }
      double y = (*R_ij)(i, j), dy = 0;
      for (int x = 0; x < n; ++x) {
        const double nr = (*NR_ij[i][j])(x) + (*NR_ij[j][i])(x);
        y += (nr + qN[ij](x)) * qExt(6 + x);
        // Rate of the quadratic form, q_fᵀ·N·u_f + u_fᵀ·N·q_f. Both halves are needed since N_ij
        // need not be symmetric.
        dy += (nr + qN[ij](x)) * uExt(6 + x) + uExt(6 + x) * Nq[ij](x);
      }
      Y(i, j) = y;
      dY(i, j) = dy;
    }
  SqrMat3 J, dJ;
  const double tr = Y(0, 0) + Y(1, 1) + Y(2, 2), dtr = dY(0, 0) + dY(1, 1) + dY(2, 2);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // The rigid inertia is constant in the moving frame and so enters J but not its rate.
      J(i, j) = (i == j ? tr : 0) - Y(i, j) + rigidInertia(i, j);
      dJ(i, j) = (i == j ? dtr : 0) - dY(i, j);
    }
  // B·u_f, δB·u_f and Bᵀ·ω, δBᵀ·ω, with B_k = b_k + q_fᵀ·D_k, D_k = N_ij − N_ji.
  Vec3 Bud, dBud;
  Vec BTom(n, INIT, 0.), BTdom(n, INIT, 0.), dBTom(n, INIT, 0.), gradB(n, INIT, 0.);
  for (int k = 0; k < 3; ++k) {
    const int i = cyc[k][0], j = cyc[k][1], ij = 3 * i + j, ji = 3 * j + i;
    for (int x = 0; x < n; ++x) {
      const double Bkx = (*NR_ij[i][j])(x) - (*NR_ij[j][i])(x) + qN[ij](x) - qN[ji](x);
      const double dBkx = uN[ij](x) - uN[ji](x);
      Bud(k) += Bkx * uExt(6 + x);
      dBud(k) += dBkx * uExt(6 + x);
      BTom(x) += Bkx * om(k);
      BTdom(x) += Bkx * dom(k);
      dBTom(x) += dBkx * om(k);
      // Gradient of ω·B·u_f with respect to q_f: differentiating q_fᵀ·D_k·u_f leaves D_k·u_f,
      // weighted by ω_k.
      gradB(x) += om(k) * (Nu[ij](x) - Nu[ji](x));
    }
  }
  // Linear and angular momentum in moving-frame components, the linear one without its share m·v0.
  // That share drops out of both results: m·ṙ0 is constant at fixed u, and the length of v0 does
  // not depend on the angles.
  const Vec3 av = cross(om, c) + Ncud;
  const Vec3 aw = cross(c, v0) + times(J, om) + Bud;
  const Vec3 dav = cross(dom, c) + cross(om, dc);
  const Vec3 daw = cross(dc, v0) + cross(c, dv0) + times(dJ, om) + times(J, dom) + dBud;

  // Ṁ·u = d/dt of the momentum at fixed u.
  const Vec3 dpT = times(dAdt, av) + times(A, dav);
  const Vec3 dpR = timesT(dGdt, aw) + timesT(G, daw);
  for (int i = 0; i < 3; ++i) Mdotu(i) = dpT(i), Mdotu(3 + i) = dpR(i);
  // The elastic momentum is N_complᵀ·v0 + Bᵀ·ω plus the constant elastic mass times u_f; the last
  // has no rate at fixed u.
  for (int x = 0; x < n; ++x) {
    double s = 0;
    for (int r = 0; r < 3; ++r) s += (*N_compl)(r, x) * dv0(r);
    Mdotu(6 + x) = s + dBTom(x) + BTdom(x);
  }
  // ∂T/∂q: none from the translation; the angles through A (v0) and G (ω); q_f through c, J, B.
  for (int i = 0; i < 3; ++i) dTdq(i) = 0;
  for (int k = 0; k < 3; ++k) dTdq(3 + k) = dot(av, timesT(dA[k], r0d)) + dot(aw, times(dG[k], th));
  // The energy contains v0·(ω × c) = c·(v0 × ω), so this vector is its gradient with respect to c.
  const Vec3 gc = cross(v0, om);
  SqrMat3 W;
  // The plate's ½·ωᵀ·J·ω equals ½·ΣW_ij·Y_ij with W = |ω|²·I − ω·ωᵀ, which leaves just the
  // derivative of Y to form. For ω = (0, 0, 2), W is diag(4, 4, 0), and the loop skips all cells
  // but (0, 0) and (1, 1).
  const double om2 = dot(om, om);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) W(i, j) = (i == j ? om2 : 0) - om(i) * om(j);
  for (int x = 0; x < n; ++x) {
    double s = gradB(x);
    for (int r = 0; r < 3; ++r) s += (*N_compl)(r, x) * gc(r);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        if (W(i, j) == 0) continue;
        const int ij = 3 * i + j;
        s += 0.5 * W(i, j) * ((*NR_ij[i][j])(x) + (*NR_ij[j][i])(x) + Nq[ij](x) + qN[ij](x));
      }
    dTdq(6 + x) = s;
  }
}

void FlexibleBody2s13MFRMindlin::updateh(int j) {
  // The base class computes its share of h first; the inertia forces −Ṁ·u + ∂T/∂q of Lagrange's
  // equations are then added to it.
  FlexibleBody2s13::updateh(j);
  Vec Mdotu(fullDofs, INIT, 0.), dTdq(fullDofs, INIT, 0.);
  inertiaTerms(Mdotu, dTdq);
  // Condensed rows are mapped to full ones by jumping over the locked range, whose end is
  // inclusive. With the coordinates 6 to 29 locked, row 5 stays 5 and row 6 becomes 30; if the
  // locked range comes last, no row is shifted.
  const int first = lockedRange.start(), locked = lockedRange.end() - lockedRange.start() + 1;
  for (int i = 0; i < h[j].size(); ++i) {
    const int full = i < first ? i : i + locked;
    h[j](i) += -Mdotu(full) + dTdq(full);
  }
}

double FlexibleBody2s13MFRMindlin::computeKineticEnergy() {
  // Has to come before uExt is read, because fullMassMatrix refreshes the extended vectors. In the
  // sum an off-diagonal entry stands for two equal ones and so carries no factor ½.
  const SymMat Mf = fullMassMatrix();
  double T = 0;
  for (int j = 0; j < fullDofs; ++j) {
    T += 0.5 * Mf.ej(j, j) * uExt(j) * uExt(j);
    for (int i = j + 1; i < fullDofs; ++i) T += Mf.ej(i, j) * uExt(i) * uExt(j);
  }
  return T;
}

Vec3 FlexibleBody2s13MFRMindlin::computeAngularMomentum() {
  if (extOutOfDate) updateExt();
  if (agOutOfDate) updateAG();
  const int n = nf();
  Vec3 r0, r0d, th;
  for (int i = 0; i < 3; ++i) r0(i) = qExt(i), r0d(i) = uExt(i), th(i) = uExt(3 + i);
  const Vec3 om = times(G, th);
  Vec3 c, Ncud;
  for (int r = 0; r < 3; ++r) {
    c(r) = (*R_compl)(r);
    for (int x = 0; x < n; ++x) c(r) += (*N_compl)(r, x) * qExt(6 + x), Ncud(r) += (*N_compl)(r, x) * uExt(6 + x);
  }
  const SymMat Mf = fullMassMatrix();
  // ∫ρ·y × (ω × y + S·u_f) = (J + J0)·ω + B·u_f, read from the (Θ, Θ) and (Θ, F) blocks: Gᵀ·(…).
  // Their sum is Gᵀ·((J + J0)·ω + B·u_f); G is invertible away from β = ±π/2.
  Vec3 GTl;
  for (int r = 0; r < 3; ++r) {
    double s = 0;
    for (int k = 0; k < 3; ++k) s += Mf(3 + r, 3 + k) * th(k);
    for (int x = 0; x < n; ++x) s += Mf(3 + r, 6 + x) * uExt(6 + x);
    // The (Θ, T) coupling is the moment of the translation, added below in R's frame.
    GTl(r) = s;
  }
  SqrMat3 GinvT;
  {
    // The loop transposes G⁻¹ while copying it; the result removes the factor Gᵀ from GTl.
    const SqrMat Gi = inv(SqrMat(G));
    for (int r = 0; r < 3; ++r)
      for (int s = 0; s < 3; ++s) GinvT(r, s) = Gi(s, r);
  }
  const Vec3 inner = times(GinvT, GTl);
  const double m = condensedMass(0, 0);
  // Expands ∫ρ·(r0 + A·y) × (ṙ0 + A·(ω × y + S·u_f)) about R's origin, in R's components: the
  // total mass at r0, two mixed terms with the first moment, and the moment about the moving
  // frame's origin.
  return m * cross(r0, r0d) + cross(r0, times(A, cross(om, c) + Ncud)) + cross(times(A, c), r0d) + times(A, inner);
}

void FlexibleBody2s13MFRMindlin::writeDebugFiles() {
  const int nr = radialElementCount, nj = azimuthalElementCount;
  const double t = getTime();
  // Direct write: the debug files the body writes when asked, read by hand.
  auto open = [this](std::ofstream &out, const std::string &name, std::ios::openmode mode = std::ios::trunc) {
    // A file that cannot be opened gives a warning and is skipped, whereas the numerical checks
    // further down end with an error.
    out.open(name, std::ios::out | mode);
    if (!out) msg(Warn) << "(FlexibleBody2s13MFRMindlin::updateM): the debug file " << name << " cannot be opened"
                        << std::endl;
    return static_cast<bool>(out);
  };
  std::ostringstream stem;
  stem << nr << "x" << nj;
  {
    std::ostringstream name;
    // The time is part of this name, so different times go to different files as far as their
    // printed digits differ. LastTimeStep.txt and the Mpart and EigVal files are truncated on each
    // call and keep the latest state.
    name << "M" << stem.str() << "t" << t << ".txt";
    std::ofstream out;
    if (open(out, name.str())) out << M << "\n" << eigval(M) << "\n";
  }
  {
    std::ofstream out;
    if (open(out, "LastTimeStep.txt")) out << t << "\n";
  }
  SymMat Mpart(3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) Mpart(i, j) = M(3 + i, 3 + j);
  // The check that follows takes the eigenvalues as ascending, the first as smallest and the last
  // as largest. With a largest value of 5, anything down to −5e-10 passes as round-off.
  const Vec ev = eigval(Mpart);
  {
    std::ofstream out;
    if (open(out, "Mpart" + stem.str() + ".txt")) out << "M_TT\n" << Mpart << "\n" << ev << "\n";
  }
  // An eigenvalue zero in exact arithmetic comes out as round-off of either sign: only one
  // below the largest's round-off is negative.
  if (ev(0) < -1e-10 * std::fabs(ev(ev.size() - 1)))
    throwError("(FlexibleBody2s13MFRMindlin::updateM): the rotational block of the mass matrix is not positive definite");
  const std::string maple = "Invertation" + stem.str();
  if (!MapleOutput(M, "M", maple) || !MapleOutput(condensedStiffness, "K", maple))
    msg(Warn) << "(FlexibleBody2s13MFRMindlin::updateM): the debug file " << maple << " cannot be opened" << std::endl;
  // Natural frequencies √λ/2π of K·x = λ·M·x: a symmetric-definite problem, so that double
  // modes are no failure.
  SqrMat V(M.size());
  Vec lambda(M.size());
  if (eigvec(condensedStiffness, M, V, lambda) != 0)
    throwError("(FlexibleBody2s13MFRMindlin::updateM): the eigenvalue problem of K and M failed");
  Vec f(lambda.size());
  // A free rigid motion has λ = 0, which round-off can make slightly negative; the max keeps the
  // square root from returning NaN. λ = 98696 gives a frequency of about 50.
  for (int i = 0; i < lambda.size(); ++i) f(i) = std::sqrt(std::max(lambda(i), 0.)) / (2 * M_PI);
  // Sorts f in place through its contiguous storage; lambda is written in the order the solver
  // returned.
  std::sort(&f(0), &f(0) + f.size());
  {
    std::ofstream out;
    if (open(out, "EigVal" + stem.str() + ".txt")) out << f << "\n" << lambda << "\n";
  }
}

} // namespace JorvakFlexibleBody
