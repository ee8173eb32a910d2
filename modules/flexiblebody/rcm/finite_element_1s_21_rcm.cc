/*
 * Evaluates a planar eight-coordinate beam element by mapping its coordinates onto local ones,
 * running the planar_rcm closed forms there and carrying the results back with the transformation
 * Jacobian. The arithmetic runs on raw row-major arrays, with talvix vectors and matrices
 * converted at the edges. computeh leaves its local state in member arrays, and computedhdz builds
 * both tangents from them without reading its own arguments, so the two calls form an ordered
 * pair. Energies and point queries work on stack copies and do not disturb that state, whereas
 * computeM rewrites part of it.
 */
#include "modules/flexiblebody/rcm/finite_element_1s_21_rcm.h"

#include <cmath>
#include <stdexcept>

#include "kernel/numerics/epsroot.h"

using talvix::Mat;
using talvix::SqrMat;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

namespace {

// The size of v is not looked at: it must hold at least eight entries.
void load(const Vec &v, double *a) {
  for (int i = 0; i < 8; ++i) a[i] = v.e(i);
}

void store(const double *a, Vec &v) {
  for (int i = 0; i < 8; ++i) v.e(i) = a[i];
}

void store(const double *a, SqrMat &A) {
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 8; ++k) A.e(i, k) = a[8 * i + k];
}

// y = A·x (transposed: y = Aᵀ·x) with A row-major 8×8.
void multiply(const double *A, const double *x, double *y, bool transposed = false) {
  // y must not overlap x or A, because y[i] is written while later rows still read both.
  for (int i = 0; i < 8; ++i) {
    double v = 0;
    for (int k = 0; k < 8; ++k) v += (transposed ? A[8 * k + i] : A[8 * i + k]) * x[k];
    y[i] = v;
  }
}

// C = A·B, all row-major 8×8.
void product(const double *A, const double *B, double *C) {
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 8; ++k) {
      double v = 0;
      for (int j = 0; j < 8; ++j) v += A[8 * i + j] * B[8 * j + k];
      C[8 * i + k] = v;
    }
}

// C += Aᵀ·B, all row-major 8×8.
void addTransposedProduct(const double *A, const double *B, double *C) {
  // C is accumulated into, so the caller decides the start value: computedhdz passes a filled Hq
  // once and a zeroed B once.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 8; ++k) {
      double v = 0;
      for (int j = 0; j < 8; ++j) v += A[8 * j + i] * B[8 * j + k];
      C[8 * i + k] += v;
    }
}

Vec3 toVec3(const double *a) {
  Vec3 X;
  for (int k = 0; k < 3; ++k) X.e(k) = a[k];
  return X;
}

// qL, J and (with u) qpL = J·u and, when asked, J̇ of element coordinates, on the stack.
struct PointState {
  // qp and Jd start at zero because an empty u skips their computation, and because
  // transformationJacobianDot leaves the constant entries of J̇ unwritten.
  double qL[8], J[64], qp[8] = {}, Jd[64] = {};
  PointState(const Vec &q, const Vec &u, double l0, bool withJdot) {
    double qq[8];
    load(q, qq);
    planar_rcm::localCoordinates(qq, l0, qL);
    planar_rcm::transformationJacobian(qq, l0, J);
    if (u.size() == 0) return;
    double uu[8];
    load(u, uu);
    multiply(J, uu, qp);
    if (withJdot) planar_rcm::transformationJacobianDot(qq, uu, l0, Jd);
  }
};

Mat toMat83(const double *a) {
  Mat R(8, 3);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) R.e(i, k) = a[3 * i + k];
  return R;
}

} // namespace

FiniteElement1s21RCM::FiniteElement1s21RCM(double length, double massPerLength, double axialStiffness,
                                           double bendingStiffness, const Vec &gravity_)
    : c{length, massPerLength, axialStiffness, bendingStiffness, 0, gravity_.size() > 0 ? gravity_.e(0) : 0,
        gravity_.size() > 1 ? gravity_.e(1) : 0},
      gravity(gravity_), M(8), h(8), dhdq(8), dhdu(8), localDamping(8), qLocal(8), qpLocal(8), hLocal(8), MLocal(8),
      transformationJacobian(8), transformationJacobianDot(8), qLast(8), uLast(8) {
  // The raw arrays have no initialisers in the class, so they would hold indeterminate values
  // until the first evaluation.
  for (double *a : {qa, ua, qLa, qpLa, hLa})
    for (int i = 0; i < 8; ++i) a[i] = 0;
  for (double *a : {Ja, Jda, MLa})
    for (int i = 0; i < 64; ++i) a[i] = 0;
}

FiniteElement1s21RCM::~FiniteElement1s21RCM() = default;

void FiniteElement1s21RCM::setCurlRadius(double R) {
  if (std::fabs(R) < Jorvak::epsroot) throw std::runtime_error("CurlRadius must not be 0!\n");
  // The sign of R carries over: R = −2 gives k0 = −0.5.
  c.k0 = 1 / R;
}

void FiniteElement1s21RCM::setMaterialDamping(double d) {
  // The same coefficient is kept twice with opposite signs: computeh and computedhdz use the
  // positive scalar, while localDamping holds the derivative of the damping force by the local
  // velocity. Both must change together.
  axialDamping += d;
  localDamping.e(3, 3) -= d;
}

void FiniteElement1s21RCM::setLehrDamping(double D) {
  // With rhoA = 12, l0 = 1 and EA = 4, m is 1 and omega is √(48/12) = 2, so D = 0.1 adds 2·0.1·2·1
  // = 0.4 to the damping.
  const double m = c.rhoA * c.l0 * c.l0 * c.l0 / 12;
  const double omega = std::sqrt(12 * c.EA / (c.rhoA * c.l0 * c.l0));
  setMaterialDamping(2 * D * omega * m);
}

void FiniteElement1s21RCM::BuildqLocal(const Vec &q, Vec &qLocal_) const {
  double qq[8], r[8];
  load(q, qq);
  planar_rcm::localCoordinates(qq, c.l0, r);
  store(r, qLocal_);
}

void FiniteElement1s21RCM::BuildJacobi(const Vec &q, SqrMat &J) const {
  double qq[8], r[64];
  load(q, qq);
  planar_rcm::transformationJacobian(qq, c.l0, r);
  store(r, J);
}

void FiniteElement1s21RCM::BuildJacobi(const Vec &q, const Vec &u, SqrMat &J, SqrMat &Jp) const {
  BuildJacobi(q, J);
  double qq[8], uu[8], r[64];
  load(q, qq);
  load(u, uu);
  // Entries the closed form does not write must read as zero here, since the copy below takes over
  // nonzero entries alone.
  for (double &x : r) x = 0;
  planar_rcm::transformationJacobianDot(qq, uu, c.l0, r);
  // Only the entries that depend on q: the constant ones stay as the caller zeroed them.
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 8; ++k)
      if (r[8 * i + k] != 0) Jp.e(i, k) = r[8 * i + k];
}

void FiniteElement1s21RCM::computeM(const Vec &q) {
  double qq[8];
  load(q, qq);
  // qLa, Ja and MLa are also inputs of computedhdz. A call at another q between computeh and
  // computedhdz would mix two states, since qa, Jda, qpLa and hLa stay as they were.
  planar_rcm::localCoordinates(qq, c.l0, qLa);
  planar_rcm::transformationJacobian(qq, c.l0, Ja);
  planar_rcm::localMass(qLa, c, MLa);
  double MJ[64];
  product(MLa, Ja, MJ);
  for (int i = 0; i < 8; ++i)
    for (int k = i; k < 8; ++k) {
      // The product is symmetric, so the pairs with k ≥ i suffice; they land in the lower triangle
      // of M.
      double v = 0;
      for (int j = 0; j < 8; ++j) v += Ja[8 * j + i] * MJ[8 * j + k];
      M.e(k, i) = v;
    }
  store(qLa, qLocal);
  store(Ja, transformationJacobian);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k <= i; ++k) MLocal.ej(i, k) = MLa[8 * i + k];
  qLast = q;
}

// Fills the member arrays shared by computeh and computedhdz. Ja has to exist before qpLa = J·u,
// and qLa before the local mass.
void FiniteElement1s21RCM::computeLocalState(const double *q, const double *u) {
  planar_rcm::localCoordinates(q, c.l0, qLa);
  planar_rcm::transformationJacobian(q, c.l0, Ja);
  // Clears the J̇ of the previous call, because the constant entries are not written below.
  for (double &x : Jda) x = 0;
  planar_rcm::transformationJacobianDot(q, u, c.l0, Jda);
  multiply(Ja, u, qpLa);
  planar_rcm::localMass(qLa, c, MLa);
}

void FiniteElement1s21RCM::computeh(const Vec &q, const Vec &u) {
  // The arguments are copied into members because computedhdz differentiates at qa and ua.
  load(q, qa);
  load(u, ua);
  computeLocalState(qa, ua);
  double f[8], w[8], Mw[8];
  planar_rcm::localForces(qLa, qpLa, c, f);
  // Local coordinate 3 is the axial strain. The damping enters before hLa is formed, so the Hq
  // term of computedhdz covers it as well.
  f[3] -= axialDamping * qpLa[3];
  // Local accelerations are J·u̇ + J̇·u. The second part, w, is known without u̇, so its inertia
  // force ML·w moves to the force side.
  multiply(Jda, ua, w);
  multiply(MLa, w, Mw);
  for (int i = 0; i < 8; ++i) hLa[i] = f[i] - Mw[i];
  double hh[8];
  multiply(Ja, hLa, hh, true);
  store(hh, h);
  store(qLa, qLocal);
  store(qpLa, qpLocal);
  store(hLa, hLocal);
  store(Ja, transformationJacobian);
  store(Jda, transformationJacobianDot);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k <= i; ++k) MLocal.ej(i, k) = MLa[8 * i + k];
  qLast = q;
  uLast = u;
}

void FiniteElement1s21RCM::computedhdz(const Vec &, const Vec &) {
  // From the state computeh left: dh/dq = Hq + Jᵀ·((Fq − Mw)·J + (Fv + Dl)·J̇ − ML·Wq), where
  // the J̇ term is the dependence through q̇L = J·u (∂(J·u)/∂q = J̇, J being a gradient);
  // dh/du = Jᵀ·((Fv + Dl)·J − 2·ML·J̇).
  double w[8], Fq[64], Fv[64], Mw[64], Wq[64], Hq[64], A[64], B[64];
  // The same w as in computeh, which keeps it only on its stack.
  multiply(Jda, ua, w);
  planar_rcm::localForceJacobians(qLa, qpLa, w, c, Fq, Fv, Mw);
  // Derivative of the −axialDamping·qpLa[3] term in computeh; index 8·3 + 3 = 27 is the diagonal
  // entry of the strain.
  Fv[8 * 3 + 3] -= axialDamping;
  planar_rcm::jdotuJacobian(qa, ua, c.l0, Wq);
  // Hq is the part that comes from J itself changing with q while the local force hLa is held
  // fixed.
  planar_rcm::localCoordinatesHessian(qa, hLa, c.l0, Hq);
  // A = (Fq − Mw)·J + Fv·J̇ − ML·Wq
  for (int i = 0; i < 64; ++i) Fq[i] -= Mw[i];
  // Fq already has Mw subtracted here, so it stands for the whole position derivative of the local
  // force at fixed w.
  product(Fq, Ja, A);
  product(Fv, Jda, B);
  for (int i = 0; i < 64; ++i) A[i] += B[i];
  product(MLa, Wq, B);
  for (int i = 0; i < 64; ++i) A[i] -= B[i];
  // Adds Jᵀ·A on top of the Hq computed above, which completes dh/dq.
  addTransposedProduct(Ja, A, Hq);
  store(Hq, dhdq);
  // B = Fv·J − 2·ML·J̇
  product(Fv, Ja, A);
  product(MLa, Jda, B);
  // The factor 2 arises because J̇·u depends on u twice, directly and through J̇, and both parts
  // are equal as J is a gradient.
  for (int i = 0; i < 64; ++i) A[i] -= 2 * B[i];
  // B still holds ML·J̇, which addTransposedProduct would otherwise add into the result.
  for (double &x : B) x = 0;
  addTransposedProduct(Ja, A, B);
  store(B, dhdu);
}

double FiniteElement1s21RCM::computeKineticEnergy(const Vec &q, const Vec &u) {
  const PointState p(q, u, c.l0, false);
  return planar_rcm::kineticEnergy(p.qL, p.qp, c);
}

double FiniteElement1s21RCM::computeGravitationalEnergy(const Vec &q) {
  double qq[8], qL[8];
  load(q, qq);
  planar_rcm::localCoordinates(qq, c.l0, qL);
  return planar_rcm::gravitationalEnergy(qL, c);
}

double FiniteElement1s21RCM::computeElasticEnergy(const Vec &q) {
  double qq[8], qL[8];
  load(q, qq);
  planar_rcm::localCoordinates(qq, c.l0, qL);
  return planar_rcm::elasticEnergy(qL, c);
}

double FiniteElement1s21RCM::computePhysicalStrain(const Vec &q) {
  // Only the strain e[0] is returned, so zero rates are enough for the call.
  double qq[8], qL[8], zero[8] = {0, 0, 0, 0, 0, 0, 0, 0}, e[2];
  load(q, qq);
  planar_rcm::localCoordinates(qq, c.l0, qL);
  planar_rcm::meanAxialStrain(qL, zero, c.l0, e);
  return e[0];
}

Vec FiniteElement1s21RCM::computeAdditionalElementData(const Vec &q, const Vec &u) {
  const PointState p(q, u, c.l0, false);
  const double *qL = p.qL, *qp = p.qp;
  double e[2];
  planar_rcm::meanAxialStrain(qL, qp, c.l0, e);
  Vec data(8);
  data.e(0) = e[0];
  data.e(1) = e[1];
  data.e(2) = qL[0];
  data.e(3) = qL[1];
  data.e(4) = qp[0];
  data.e(5) = qp[1];
  data.e(6) = qL[5] + qL[7];
  data.e(7) = qp[5] + qp[7];
  return data;
}

Vec3 FiniteElement1s21RCM::getPosition(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21RCM::getPosition): not implemented!");
}
talvix::SqrMat3 FiniteElement1s21RCM::getOrientation(const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21RCM::getOrientation): not implemented!");
}
Vec3 FiniteElement1s21RCM::getVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21RCM::getVelocity): not implemented!");
}
Vec3 FiniteElement1s21RCM::getAngularVelocity(const Vec &, const Vec &, double) {
  throw std::runtime_error("(FiniteElement1s21RCM::getAngularVelocity): not implemented!");
}

Mat FiniteElement1s21RCM::JGeneralizedInternal(const Vec &q, double s) const {
  const PointState p(q, Vec(), c.l0, false);
  // Negative s selects the left half; the centre s = 0 belongs to the right one.
  double JGI[24];
  (s < 0 ? planar_rcm::pointJacobianLeft : planar_rcm::pointJacobianRight)(p.qL, c.l0, s, JGI);
  return toMat83(JGI);
}

Mat FiniteElement1s21RCM::JGeneralized(const Vec &q, double s) const {
  const PointState p(q, Vec(), c.l0, false);
  double JGI[24], R[24];
  (s < 0 ? planar_rcm::pointJacobianLeft : planar_rcm::pointJacobianRight)(p.qL, c.l0, s, JGI);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) {
      // Chain rule with coordinates as rows: row i sums column i of J against the rows of JGI.
      double v = 0;
      for (int j = 0; j < 8; ++j) v += p.J[8 * j + i] * JGI[3 * j + k];
      R[3 * i + k] = v;
    }
  return toMat83(R);
}

Mat FiniteElement1s21RCM::JpGeneralized(const Vec &q, const Vec &u, double s, double sDot) const {
  const PointState p(q, u, c.l0, true);
  double JGI[24], JGId[24], R[24];
  (s < 0 ? planar_rcm::pointJacobianLeft : planar_rcm::pointJacobianRight)(p.qL, c.l0, s, JGI);
  (s < 0 ? planar_rcm::pointJacobianDotLeft : planar_rcm::pointJacobianDotRight)(p.qL, p.qp, c.l0, s, sDot, JGId);
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 3; ++k) {
      double v = 0;
      // Product rule: the local Jacobian changes with the motion and with sDot, and J changes with
      // u.
      for (int j = 0; j < 8; ++j) v += p.J[8 * j + i] * JGId[3 * j + k] + p.Jd[8 * j + i] * JGI[3 * j + k];
      R[3 * i + k] = v;
    }
  return toMat83(R);
}

// Takes local coordinates directly and so skips the map from q; getPositions performs that map
// first.
Vec3 FiniteElement1s21RCM::evalLocalPositions(const Vec &qLocal_, double s) const {
  double qL[8], r[3];
  load(qLocal_, qL);
  (s < 0 ? planar_rcm::pointLeft : planar_rcm::pointRight)(qL, c.l0, s, r);
  return toVec3(r);
}

Vec3 FiniteElement1s21RCM::getPositions(const Vec &q, double s) const {
  const PointState p(q, Vec(), c.l0, false);
  double r[3];
  (s < 0 ? planar_rcm::pointLeft : planar_rcm::pointRight)(p.qL, c.l0, s, r);
  return toVec3(r);
}

// Both vectors must belong to one state, with qpLocal_ = J·u at the q that gave qLocal_.
Vec3 FiniteElement1s21RCM::evalLocalVelocities(const Vec &qLocal_, const Vec &qpLocal_, double s) const {
  double qL[8], qp[8], v[3];
  load(qLocal_, qL);
  load(qpLocal_, qp);
  (s < 0 ? planar_rcm::pointVelocityLeft : planar_rcm::pointVelocityRight)(qL, qp, c.l0, s, v);
  return toVec3(v);
}

Vec3 FiniteElement1s21RCM::getVelocities(const Vec &q, const Vec &u, double s) const {
  const PointState p(q, u, c.l0, false);
  double v[3];
  (s < 0 ? planar_rcm::pointVelocityLeft : planar_rcm::pointVelocityRight)(p.qL, p.qp, c.l0, s, v);
  return toVec3(v);
}

} // namespace JorvakFlexibleBody
