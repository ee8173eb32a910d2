// Rigid body kinematics: relative coordinates from the state, the relative motion from the
// translation and rotation functions, and the motion of the kinematic frame Z.
#include "kernel/bodies/rigid_body.h"

#include <algorithm>

#include "kernel/bodies/function_adaptors.h"
#include "kernel/bodies/relative_kinematics.h"
#include "kernel/constraints/constraint.h"
#include "kernel/functions/kinematic/in_place_forms.h"

using namespace talvix;

namespace Jorvak {

namespace {

using RelativeKinematics::cross;

// y = A·x for a 3 x n matrix and an n-vector.
template <class V>
Vec3 times(const Mat3xV &A, const V &x) {
  Vec3 y;
  for (int k = 0; k < A.cols(); ++k)
    for (int i = 0; i < 3; ++i) y(i) += A(i, k) * x(k);
  return y;
}

Vec3 times(const SqrMat3 &A, const Vec3 &x) {
  Vec3 y(NONINIT);
  for (int i = 0; i < 3; ++i) y(i) = A(i, 0) * x(0) + A(i, 1) * x(1) + A(i, 2) * x(2);
  return y;
}

// B = A·P for a 3 x 3 matrix A and a 3 x n matrix P (B sized alike).
void times(const SqrMat3 &A, const Mat3xV &P, Mat3xV &B) {
  for (int k = 0; k < P.cols(); ++k)
    for (int i = 0; i < 3; ++i) B(i, k) = A(i, 0) * P(0, k) + A(i, 1) * P(1, k) + A(i, 2) * P(2, k);
}

// J += B·S for a 3 x n matrix B and an n x m matrix S (J 3 x m or wider).
void addTimes(const Mat3xV &B, const MatV &S, Mat3xV &J) {
  for (int c = 0; c < S.cols(); ++c)
    for (int k = 0; k < S.rows(); ++k) {
      const double s = S(k, c);
      if (s == 0) continue;
      for (int i = 0; i < 3; ++i) J(i, c) += B(i, k) * s;
    }
}

// J(:, offset + k) += A·P(:, k) for the columns k of the range r. Inlined with zeroColumnsFrom
// into Z's Jacobian update, where the calls outweighed the single column of a chain link.
inline __attribute__((always_inline)) void addRotatedColumns(const SqrMat3 &A, const Mat3xV &P, const RangeV &r,
                                                              int offset, Mat3xV &J) {
  for (int k = r.start(); k < r.start() + r.size(); ++k)
    for (int i = 0; i < 3; ++i) J(i, offset + k) += A(i, 0) * P(0, k) + A(i, 1) * P(1, k) + A(i, 2) * P(2, k);
}

// c = A·P(:, k). Inlined: a tree's twists take one column of each body at every evaluation.
inline __attribute__((always_inline)) void rotateColumn(const SqrMat3 &A, const Mat3xV &P, int k, double c[3]) {
  const double p0 = P(0, k), p1 = P(1, k), p2 = P(2, k);
  c[0] = A(0, 0) * p0 + A(0, 1) * p1 + A(0, 2) * p2;
  c[1] = A(1, 0) * p0 + A(1, 1) * p1 + A(1, 2) * p2;
  c[2] = A(2, 0) * p0 + A(2, 1) * p1 + A(2, 2) * p2;
}

Vec3 rotatedColumn(const SqrMat3 &A, const Mat3xV &P, int k) {
  Vec3 c(NONINIT);
  rotateColumn(A, P, k, c());
  return c;
}

inline __attribute__((always_inline)) void zeroColumnsFrom(Mat3xV &J, int from) {
  const int n = J.cols();
  double *d = J.data();
  if (from == 0) {
    std::fill(d, d + 3 * n, 0.0);
    return;
  }
  if (from == n - 1) {  // a body on the previous one's frame: its own column (no call)
    d[from] = d[n + from] = d[2 * n + from] = 0;
    return;
  }
  for (int i = 0; i < 3; ++i)
    for (int k = from; k < n; ++k) d[i * n + k] = 0;
}

void copyRange(const VecV &from, const RangeV &r, VecV &to) {
  for (int i = 0; i < r.size(); ++i) to(i) = from(r.start() + i);
}

// A body's own state (no constraint) into its relative coordinates and their translational
// part (from 0) and rotational part (from r0; also 0 when the rotation depends on the
// translation's coordinates, which then writes the same values twice): each value read once.
// A single coordinate (a body on a one-axis joint) skips the loops' set-up.
inline __attribute__((always_inline)) void splitState(const talvix::Vec &s, int r0, VecV &all, VecV &t, VecV &r) {
  const double *from = s.begin();
  double *a = all.begin();
  double *pt = t.begin();
  if (all.size() == 1) {
    const double v = a[0] = from[0];
    if (t.size()) pt[0] = v;
    if (r.size()) r.begin()[0] = v;
    return;
  }
  for (int i = 0, n = t.size(); i < n; ++i) a[i] = pt[i] = from[i];
  double *pr = r.begin();
  for (int i = 0, n = r.size(); i < n; ++i) a[r0 + i] = pr[i] = from[r0 + i];
}

} // namespace

void RigidBody::calcSize() {
  const int nqT = fPrPK ? fPrPK->getArg1Size() : 0;
  const int nqR = fAPK ? fAPK->getArg1Size() : 0;
  if (translationDependentRotation) {
    nq = nu = nqT;
    iqT = iqR = iuT = iuR = RangeV(0, nqT - 1);
  } else {
    nq = nu = nqT + nqR;
    iqT = iuT = RangeV(0, nqT - 1);
    iqR = iuR = RangeV(nqT, nqT + nqR - 1);
  }
  updSize = false;
}

void RigidBody::calcqSize() { qSize = constraint ? 0 : nq; }

void RigidBody::calcuSize(int j) { uSize[j] = j == 0 ? (constraint ? 0 : nu) : 6; }

void RigidBody::sethSize(int size, int j) {
  Body::sethSize(size, j);
  Z.sethSize(size, j);
}

void RigidBody::sethInd(int ind, int j) {
  Body::sethInd(ind, j);
  Z.sethInd(ind, j);
}

void RigidBody::updateGeneralizedPositions() {
  if (!constraint)
    splitState(q, iqR.start(), qRel, qTRel, qRRel);
  else {
    if (constraint->getUpdateGeneralizedCoordinates()) constraint->updateGeneralizedCoordinates();
    copyRange(qRel, iqT, qTRel);
    copyRange(qRel, iqR, qRRel);
  }
  updq = false;
}

void RigidBody::updateGeneralizedVelocities() {
  if (!constraint)
    splitState(u, iuR.start(), uRel, uTRel, uRRel);
  else {
    if (constraint->getUpdateGeneralizedCoordinates()) constraint->updateGeneralizedCoordinates();
    copyRange(uRel, iuT, uTRel);
    copyRange(uRel, iuR, uRRel);
  }
  updu = false;
}

void RigidBody::updateDerivativeOfGeneralizedPositions() {
  const VecV &uT = evaluTRel();
  const VecV &uR = evaluRRel();
  for (int i = 0; i < uT.size(); ++i) qdTRel(i) = uT(i);
  if (fTR) {
    const MatV &TR_ = evalTR();
    for (int i = 0; i < qdRRel.size(); ++i) {
      double s = 0;
      for (int k = 0; k < uR.size(); ++k) s += TR_(i, k) * uR(k);
      qdRRel(i) = s;
    }
  } else
    for (int i = 0; i < uR.size(); ++i) qdRRel(i) = uR(i);
  for (int i = 0; i < iqT.size(); ++i) qdRel(iqT.start() + i) = qdTRel(i);
  for (int i = 0; i < iqR.size(); ++i) qdRel(iqR.start() + i) = qdRRel(i);
  updqd = false;
}

void RigidBody::updateGeneralizedAccelerations() {
  if (!constraint) {
    const Vec &v = evalud();
    for (int i = 0; i < nu; ++i) udRel(i) = v(i);
  } else {
    const Vec &a = evaludall();
    const MatV &J = evalJRel(0);
    const VecV &jj = evaljRel();
    for (int i = 0; i < nu; ++i) {
      double s = jj(i);
      for (int k = 0; k < J.cols(); ++k) s += J(i, k) * a(k);
      udRel(i) = s;
    }
  }
  updud = false;
}

void RigidBody::updateqd() {
  if (constraint) return;
  if (!fTR) {  // qd is u, part for part
    const double *from = u.begin();
    double *to = qd.begin();
    if (nu == 1)
      to[0] = from[0];
    else
      for (int i = 0; i < nu; ++i) to[i] = from[i];
    return;
  }
  const VecV &uT = evaluTRel();
  const VecV &uR = evaluRRel();
  for (int i = 0; i < iqT.size(); ++i) qd(iqT.start() + i) = uT(i);
  if (fTR) {
    const MatV &TR_ = evalTR();
    for (int i = 0; i < iqR.size(); ++i) {
      double s = 0;
      for (int k = 0; k < uR.size(); ++k) s += TR_(i, k) * uR(k);
      qd(iqR.start() + i) = s;
    }
  } else
    for (int i = 0; i < iqR.size(); ++i) qd(iqR.start() + i) = uR(i);
}

void RigidBody::updateT() {
  if (!fTR || constraint) return;
  const MatV &TR_ = evalTR();
  for (int i = 0; i < iqR.size(); ++i)
    for (int k = 0; k < iuR.size(); ++k) T(iqR.start() + i, iuR.start() + k) = TR_(i, k);
}

const MatV &RigidBody::evalTR() {
  if (updTR) {
    try {
      if (inPlaceTR)
        inPlaceTR->valueInPlace(evalqRRel(), TR);
      else
        TR = (*fTR)(evalqRRel());
    } catch (const JorvakError &e) {
      rethrowAtSingularRotation(e);
    }
    refuseAnglesPastTheirSingularPosition();
    updTR = false;
  }
  return TR;
}

// The time is read only for functions that take it.
void RigidBody::updatePositions() {
  if (fPrPK) PrPK = stateT ? (*stateT)(evalqTRel()) : (*fPrPK)(evalqTRel(), getTime());
  if (fAPK) APK = stateR ? (*stateR)(evalqRRel()) : (*fAPK)(evalqRRel(), getTime());
  // Without a translation PrPK and WrPK stay zero.
  if (fPrPK) WrPK = times(R->evalOrientation(), PrPK);
  updPos = false;
}

void RigidBody::updatePositions(Frame *frame) {
  if (updPos) updatePositions();
  const Vec3 &WrOR = R->evalPosition();
  const SqrMat3 &AWR = R->evalOrientation();
  Vec3 &r = frame->getPosition(false);
  SqrMat3 &A = frame->getOrientation(false);
  for (int i = 0; i < 3; ++i) r(i) = WrOR(i) + WrPK(i);
  if (APK(0, 2) == 0 && APK(1, 2) == 0 && APK(2, 0) == 0 && APK(2, 1) == 0 && APK(2, 2) == 1) {
    // A turn about the third axis: R's third axis stays, the products with the zeros are
    // left out (only the sign of a zero can differ from the full product). Read into locals
    // first: Z's storage is neither R's nor the body's, so no overlap needs checking.
    const double c00 = APK(0, 0), c01 = APK(0, 1), c10 = APK(1, 0), c11 = APK(1, 1);
    double a[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = AWR(i, j);
    for (int i = 0; i < 3; ++i) {
      A(i, 0) = a[i][0] * c00 + a[i][1] * c10;
      A(i, 1) = a[i][0] * c01 + a[i][1] * c11;
      A(i, 2) = a[i][2];
    }
    return;
  }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) A(i, j) = AWR(i, 0) * APK(0, j) + AWR(i, 1) * APK(1, j) + AWR(i, 2) * APK(2, j);
}

void RigidBody::updateVelocities() {
  if (fPrPK) {
    Vec3 v = times(evalPJTT(), evaluTRel());
    const Vec3 &h = evalPjhT();
    for (int i = 0; i < 3; ++i) v(i) += h(i);
    WvPKrel = times(R->evalOrientation(), v);
  }
  if (fAPK) {
    Vec3 w = times(evalPJRR(), evaluRRel());
    const Vec3 &h = evalPjhR();
    for (int i = 0; i < 3; ++i) w(i) += h(i);
    WomPK = times(frameForJacobianOfRotation->evalOrientation(), w);
  }
  updVel = false;
}

void RigidBody::updateVelocities(Frame *frame) {
  if (updVel) updateVelocities();
  const Vec3 &omR = R->evalAngularVelocity();
  const Vec3 &vR = R->evalVelocity();
  const Vec3 rot = cross(omR, evalGlobalRelativePosition());
  frame->setAngularVelocity(omR + WomPK);
  frame->setVelocity(vR + WvPKrel + rot);
}

void RigidBody::updateAngularVelocity(Frame *frame) {
  if (updVel) updateVelocities();
  frame->setAngularVelocity(R->evalAngularVelocity() + WomPK);
}

void RigidBody::updateJacobians() {
  if (fPrPK) {
    const VecV &qT = evalqTRel();
    if (!constJT) {
      if (inPlaceT)
        inPlaceT->parDerInPlace(qT, PJTT);
      else
        PJTT = stateT ? stateT->parDer(qT) : fPrPK->parDer1(qT, getTime());
      for (int k = 0; k < iuT.size(); ++k)
        for (int i = 0; i < 3; ++i) PJT[0](i, iuT.start() + k) = PJTT(i, k);
    }
    if (!constjT) PjhT = fPrPK->parDer2(qT, getTime());
  }
  if (fAPK) {
    const VecV &qR = evalqRRel();
    if (!constJR) {
      try {
        if (inPlaceR)
          inPlaceR->parDerInPlace(qR, PJRR);
        else
          PJRR = stateR ? stateR->parDer(qR) : fAPK->parDer1(qR, getTime());
      } catch (const JorvakError &e) {
        rethrowAtSingularRotation(e);
      }
      for (int k = 0; k < iuR.size(); ++k)
        for (int i = 0; i < 3; ++i) PJR[0](i, iuR.start() + k) = PJRR(i, k);
    }
    if (!constjR) PjhR = fAPK->parDer2(qR, getTime());
  }
  updPJ = false;
}

void RigidBody::updateJacobians(Frame *frame, int j) {
  if (j == 0)
    updateJacobians0(frame);
  else if (j == 1)
    updateJacobians1(frame);
  else
    updateJacobians2(frame);
}

void RigidBody::updateJacobians0(Frame *frame) {
  Mat3xV &JP = frame->getJacobianOfTranslation(0, false);
  Mat3xV &JR = frame->getJacobianOfRotation(0, false);
  if (JP.cols() != hSize[0]) JP.resize(hSize[0]);
  if (JR.cols() != hSize[0]) JR.resize(hSize[0]);
  // On a fixed relative frame (the previous link's, say) the two offsets are carried in one
  // loop from the frame it reads, without forming R's own Jacobians.
  int nR = 0;
  if (!(fixedR && fixedR == R && fixedR->jacobiansOfAttachedPoint(evalGlobalRelativePosition(), JP, JR, nR))) {
    RelativeKinematics::jacobians(*R, evalGlobalRelativePosition(), 0, JP, JR);
    nR = R->evalJacobianOfRotation(0).cols();
  }
  // The columns that R's Jacobians do not reach start at zero.
  zeroColumnsFrom(JP, nR);
  zeroColumnsFrom(JR, nR);
  if (updPJ) updateJacobians();
  if (constraint) {
    const MatV &J = evalJRel(0);
    times(R->evalOrientation(), PJT[0], AWRPJT);
    times(frameForJacobianOfRotation->evalOrientation(), PJR[0], AWFPJR);
    addTimes(AWRPJT, J, JP);
    addTimes(AWFPJR, J, JR);
    return;
  }
  // Without a constraint J is the unit matrix at the body's own columns, the last nu, and
  // PJT[0] and PJR[0] are zero outside the columns of the translation and of the rotation.
  const int offset = hSize[0] - nu;
  if (fPrPK) addRotatedColumns(R->evalOrientation(), PJT[0], iuT, offset, JP);
  if (fAPK) addRotatedColumns(frameForJacobianOfRotation->evalOrientation(), PJR[0], iuR, offset, JR);
}

void RigidBody::updateJacobians1(Frame *) {}

void RigidBody::updateJacobians2(Frame *frame) {
  Mat3xV &JP = frame->getJacobianOfTranslation(2, false);
  Mat3xV &JR = frame->getJacobianOfRotation(2, false);
  if (updateByReference) {
    const int n = R->evalJacobianOfRotation(2).cols();
    if (JP.cols() != n) JP.resize(n);
    if (JR.cols() != n) JR.resize(n);
    RelativeKinematics::jacobians(*R, evalGlobalRelativePosition(), 2, JP, JR);
  } else {
    if (updPJ) updateJacobians();
    if (JP.cols() != nu) JP.resize(nu);
    if (JR.cols() != nu) JR.resize(nu);
    times(R->evalOrientation(), PJT[0], JP);
    times(frameForJacobianOfRotation->evalOrientation(), PJR[0], JR);
  }
  // The body's frames follow with their own updates; they get storage of this width.
  for (Frame *f : this->frame) {
    f->getJacobianOfTranslation(2, false).resize(JP.cols());
    f->getJacobianOfRotation(2, false).resize(JP.cols());
  }
}

namespace {

// (f.parDer1DirDer1(qd) + f.parDer1DirDer2(1))·u + f.parDer2DirDer1(qd) + f.parDer2DirDer2(1);
// for a function of the state alone (state, f's wrapped function) only the first term is not
// zero, and its in-place form (if any) writes parDer1DirDer1 into dJ.
template <class F, class S>
Vec3 gyroscopicTerm(F &f, S *state, InPlaceJacobians *inPlace, Mat3xV &dJ, const VecV &q, const VecV &qd,
                    const VecV &u, double t) {
  if (state && inPlace) {
    inPlace->parDerDirDerInPlace(qd, q, dJ);
    return times(dJ, u);
  }
  if (state) return times(state->parDerDirDer(qd, q), u);
  const Vec3 a = f.parDer2DirDer2(1, q, t);
  const Vec3 b = f.parDer2DirDer1(qd, q, t);
  const Mat3xV c = f.parDer1DirDer2(1, q, t);
  Mat3xV d = f.parDer1DirDer1(qd, q, t);
  for (int k = 0; k < d.cols(); ++k)
    for (int i = 0; i < 3; ++i) d(i, k) += c(i, k);
  Vec3 e = times(d, u);
  for (int i = 0; i < 3; ++i) e(i) += b(i) + a(i);
  return e;
}

} // namespace

void RigidBody::updateGyroscopicAccelerations() {
  if (fPrPK && !(constJT && constjT))
    PjbT = gyroscopicTerm(*fPrPK, stateT, inPlaceT, dPJTT, evalqTRel(), evalqdTRel(), evaluTRel(), getTime());
  if (fAPK && !(constJR && constjR))
    PjbR = gyroscopicTerm(*fAPK, stateR, inPlaceR, dPJRR, evalqRRel(), evalqdRRel(), evaluRRel(), getTime());
  updPjb = false;
}

void RigidBody::updateGyroscopicAccelerations(Frame *frame) {
  const Vec3 &WrPK_ = evalGlobalRelativePosition();
  const Vec3 &vrel = evalGlobalRelativeVelocity();
  const Vec3 &omrel = evalGlobalRelativeAngularVelocity();
  // Without a constraint jRel is zero and not asked for.
  const VecV *jj = constraint ? &evaljRel() : nullptr;
  if (updPJ) updateJacobians();
  const Vec3 &PjbT_ = evalPjbT();
  const Vec3 &PjbR_ = evalPjbR();
  const Vec3 &omR = R->evalAngularVelocity();
  const Vec3 &jPR = R->evalGyroscopicAccelerationOfTranslation();
  const Vec3 &jRR = R->evalGyroscopicAccelerationOfRotation();
  // Without a constraint jRel is zero.
  Vec3 tT = PjbT_, tR = PjbR_;
  if (constraint) {
    tT = times(PJT[0], *jj);
    tR = times(PJR[0], *jj);
    for (int i = 0; i < 3; ++i) {
      tT(i) += PjbT_(i);
      tR(i) += PjbR_(i);
    }
  }
  // jP = ((jPR + jRR x r) + Ar·tT) + omR x (2·vrel + omR x r), jR = (jRR + Af·tR) + omR x omrel,
  // component by component into the frame.
  const double w[3] = {omR(0), omR(1), omR(2)};
  const double jr[3] = {jRR(0), jRR(1), jRR(2)};
  if (!fPrPK && !constraint) {
    // No relative translation: r, vrel and tT are zero, and jP is R's (the terms left out
    // are zeros); tR is zero too where PjbR is not computed.
    const bool rotationTerm = fAPK && !(constJR && constjR);
    const SqrMat3 *Af = rotationTerm ? &frameForJacobianOfRotation->evalOrientation() : nullptr;
    Vec3 jR(NONINIT);
    for (int i = 0; i < 3; ++i) {
      const int a = (i + 1) % 3, b = (i + 2) % 3;
      const double aR = Af ? (*Af)(i, 0) * tR(0) + (*Af)(i, 1) * tR(1) + (*Af)(i, 2) * tR(2) : 0.0;
      jR(i) = (jr[i] + aR) + (w[a] * omrel(b) - w[b] * omrel(a));
    }
    frame->setGyroscopicAccelerationOfTranslation(jPR);
    frame->setGyroscopicAccelerationOfRotation(jR);
    return;
  }
  const SqrMat3 &Ar = R->evalOrientation();
  const SqrMat3 &Af = frameForJacobianOfRotation->evalOrientation();
  const double r[3] = {WrPK_(0), WrPK_(1), WrPK_(2)};
  const double c[3] = {w[1] * r[2] - w[2] * r[1], w[2] * r[0] - w[0] * r[2], w[0] * r[1] - w[1] * r[0]};
  const double inner[3] = {vrel(0) * 2.0 + c[0], vrel(1) * 2.0 + c[1], vrel(2) * 2.0 + c[2]};
  Vec3 jP(NONINIT), jR(NONINIT);
  for (int i = 0; i < 3; ++i) {
    const int a = (i + 1) % 3, b = (i + 2) % 3;
    const double aT = Ar(i, 0) * tT(0) + Ar(i, 1) * tT(1) + Ar(i, 2) * tT(2);
    const double aR = Af(i, 0) * tR(0) + Af(i, 1) * tR(1) + Af(i, 2) * tR(2);
    jP(i) = ((jPR(i) + (jr[a] * r[b] - jr[b] * r[a])) + aT) + (w[a] * inner[b] - w[b] * inner[a]);
    jR(i) = (jr[i] + aR) + (w[a] * omrel(b) - w[b] * omrel(a));
  }
  frame->setGyroscopicAccelerationOfTranslation(jP);
  frame->setGyroscopicAccelerationOfRotation(jR);
}

void RigidBody::updateAccelerations(Frame *frame) {
  const Vec3 &jP = frame->evalGyroscopicAccelerationOfTranslation();
  const Vec3 &jR = frame->evalGyroscopicAccelerationOfRotation();
  const Vec &a = evaludall();
  if (treeRecursion) return accelerationsFromReference(frame, jP, jR, a);
  const Mat3xV &JP = frame->evalJacobianOfTranslation(0);
  const Mat3xV &JR = frame->evalJacobianOfRotation(0);
  Vec3 aP = times(JP, a), aR = times(JR, a);
  for (int i = 0; i < 3; ++i) {
    aP(i) += jP(i);
    aR(i) += jR(i);
  }
  frame->setAcceleration(aP);
  frame->setAngularAcceleration(aR);
}

// Z's Jacobians are R's carried by WrPK and the body's own columns, so J(Z)·u̇ is R's
// acceleration less its gyroscopic part, carried the same way, and the own columns times the
// body's own u̇: Z's Jacobians are not formed.
void RigidBody::accelerationsFromReference(Frame *frame, const Vec3 &jP, const Vec3 &jR, const Vec &a) {
  const Vec3 &r = evalGlobalRelativePosition();
  const Vec3 &aR = R->evalAcceleration();
  const Vec3 &psiR = R->evalAngularAcceleration();
  const Vec3 &jPR = R->evalGyroscopicAccelerationOfTranslation();
  const Vec3 &jRR = R->evalGyroscopicAccelerationOfRotation();
  Vec3 w = psiR - jRR;
  Vec3 v = (aR - jPR) + cross(w, r);
  if (updPJ) updateJacobians();
  const int offset = hSize[0] - nu;
  if (fPrPK)
    for (int k = iuT.start(); k < iuT.start() + iuT.size(); ++k)
      v += rotatedColumn(R->evalOrientation(), PJT[0], k) * a(offset + k);
  if (fAPK)
    for (int k = iuR.start(); k < iuR.start() + iuR.size(); ++k)
      w += rotatedColumn(frameForJacobianOfRotation->evalOrientation(), PJR[0], k) * a(offset + k);
  frame->setAcceleration(v + jP);
  frame->setAngularAcceleration(w + jR);
}

// Called for each column at every evaluation of a tree: straight into w and v, no temporaries.
void RigidBody::twistOfOwnVelocityAtC(int k, double w[3], double v[3]) {
  if (updPJ) updateJacobians();
  w[0] = w[1] = w[2] = 0;
  if (fAPK && k >= iuR.start() && k < iuR.start() + iuR.size())
    rotateColumn(frameForJacobianOfRotation->evalOrientation(), PJR[0], k, w);
  double vZ[3] = {0, 0, 0};
  if (fPrPK && k >= iuT.start() && k < iuT.start() + iuT.size()) rotateColumn(R->evalOrientation(), PJT[0], k, vZ);
  const Vec3 &rC = C->evalPosition(), &rZ = Z.evalPosition();
  const double r[3] = {rC(0) - rZ(0), rC(1) - rZ(1), rC(2) - rZ(2)};
  v[0] = vZ[0] + (w[1] * r[2] - w[2] * r[1]);
  v[1] = vZ[1] + (w[2] * r[0] - w[0] * r[2]);
  v[2] = vZ[2] + (w[0] * r[1] - w[1] * r[0]);
}

void RigidBody::resetUpToDate() {
  Body::resetUpToDate();
  Z.resetUpToDate();
  updPjb = updGJ = updWTS = updTR = true;
}

void RigidBody::resetPositionsUpToDate() {
  Body::resetPositionsUpToDate();
  Z.resetPositionsUpToDate();
}

void RigidBody::resetVelocitiesUpToDate() {
  Body::resetVelocitiesUpToDate();
  Z.resetVelocitiesUpToDate();
}

void RigidBody::resetJacobiansUpToDate() {
  Body::resetJacobiansUpToDate();
  Z.resetJacobiansUpToDate();
}

void RigidBody::resetGyroscopicAccelerationsUpToDate() {
  Body::resetGyroscopicAccelerationsUpToDate();
  Z.resetGyroscopicAccelerationsUpToDate();
}

KinematicFrame::KinematicFrame(const std::string &name, RigidBody *body_) : Frame(name), body(body_) {
  jacobiansOfMotionAtInit = false;
}

// The body's own computations, called without a look-up: Z is always the body's.
void KinematicFrame::updatePositions() {
  body->RigidBody::updatePositions(this);
  updPos = false;
}

void KinematicFrame::updateVelocities() {
  body->RigidBody::updateVelocities(this);
  updVel = false;
}

void KinematicFrame::updateAngularVelocity() {
  body->updateAngularVelocity(this);
  updOm = false;
}

void KinematicFrame::updateAccelerations() {
  body->RigidBody::updateAccelerations(this);
  updAcc = false;
}

void KinematicFrame::updateJacobians(int j) {
  body->RigidBody::updateJacobians(this, j);
  updJac[j] = false;
}

void KinematicFrame::updateGyroscopicAccelerations() {
  body->RigidBody::updateGyroscopicAccelerations(this);
  updGA = false;
}

void RigidBody::setFrameForKinematics(Frame *frame) { K = dynamic_cast<FixedRelativeFrame *>(frame); }

} // namespace Jorvak
