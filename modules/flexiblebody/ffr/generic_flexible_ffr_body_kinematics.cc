// Floating-frame-of-reference body kinematics: the split of the state, the relative motion
// of K from the translation and rotation functions, frame K, the maps KJ and the nodes.
#include "modules/flexiblebody/ffr/generic_flexible_ffr_body.h"

#include "kernel/bodies/relative_kinematics.h"
#include "kernel/functions/kinematic/in_place_forms.h"
#include "kernel/functions/kinematic/rotation_about_axes_xyz.h"
#include "modules/flexiblebody/ffr/small_products.h"

using namespace std;
using namespace talvix;

namespace JorvakFlexibleBody {

namespace {

using namespace SmallProducts;

// Copies r.size() entries of from, beginning at r.start(), to the front of to. The target must
// already have at least that many entries, as nothing is resized here. A range starting at 3 with
// size 2 fills to(0) and to(1) from from(3) and from(4); an empty range copies nothing.
void copyRange(const Vec &from, const RangeV &r, VecV &to) {
  for (int i = 0; i < r.size(); ++i) to(i) = from(r.start() + i);
}

} // namespace

// Keeps the positions twice, whole in qRel and split into three parts, so the two must be
// refreshed together. Clearing updq last marks both as current.
void GenericFlexibleFfrBody::updateGeneralizedPositions() {
  for (int i = 0; i < nq; ++i) qRel(i) = q(i);
  copyRange(q, iqT, qTRel);
  copyRange(q, iqR, qRRel);
  copyRange(q, iqE, qERel);
  updq = false;
}

void GenericFlexibleFfrBody::updateGeneralizedVelocities() {
  for (int i = 0; i < nu; ++i) uRel(i) = u(i);
  copyRange(u, iuT, uTRel);
  copyRange(u, iuR, uRRel);
  copyRange(u, iuE, uERel);
  updu = false;
}

// Only the elastic part is split off; the acceleration of K is formed from its Jacobians and the
// complete acceleration vector instead, see updateAccelerations(frame).
void GenericFlexibleFfrBody::updateGeneralizedAccelerations() {
  const Vec &a = evalud();
  for (int i = 0; i < nu; ++i) udRel(i) = a(i);
  copyRange(a, iuE, udERel);
  updud = false;
}

// Translation and elastic velocities are the position derivatives themselves. The rotation part
// goes through TR when fTR is set and is copied one to one otherwise. The parts are then placed
// into qdRel through the position ranges iqT, iqR and iqE, not the velocity ranges, since the
// layouts can differ.
void GenericFlexibleFfrBody::updateDerivativeOfGeneralizedPositions() {
  if (updu) updateGeneralizedVelocities();
  for (int i = 0; i < uTRel.size(); ++i) qdTRel(i) = uTRel(i);
  if (fTR) {
    if (updq) updateGeneralizedPositions();
    evaluateTR();
    for (int i = 0; i < qdRRel.size(); ++i) {
      double s = 0;
      for (int k = 0; k < uRRel.size(); ++k) s += TR(i, k) * uRRel(k);
      qdRRel(i) = s;
    }
  } else
    for (int i = 0; i < uRRel.size(); ++i) qdRRel(i) = uRRel(i);
  for (int i = 0; i < ne; ++i) qdERel(i) = uERel(i);
  for (int i = 0; i < iqT.size(); ++i) qdRel(iqT.start() + i) = qdTRel(i);
  for (int i = 0; i < iqR.size(); ++i) qdRel(iqR.start() + i) = qdRRel(i);
  for (int i = 0; i < iqE.size(); ++i) qdRel(iqE.start() + i) = qdERel(i);
  updqd = false;
}

// Reads qRRel as it stands without testing updq, so a caller must refresh the generalized
// positions first, as both callers here do.
void GenericFlexibleFfrBody::evaluateTR() {
  if (inPlaceTR)
    inPlaceTR->valueInPlace(qRRel, TR);
  else
    TR = (*fTR)(qRRel);
}

void GenericFlexibleFfrBody::updateqd() {
  const VecV &v = evalDerivativeOfGeneralizedPosition();
  for (int i = 0; i < nq; ++i) qd(i) = v(i);
}

// Writes only the rotation block of T. The other entries keep the values they already have, and
// without fTR the whole matrix is left as it is.
void GenericFlexibleFfrBody::updateT() {
  if (!fTR) return;
  if (updq) updateGeneralizedPositions();
  evaluateTR();
  for (int i = 0; i < iqR.size(); ++i)
    for (int k = 0; k < iuR.size(); ++k) T(iqR.start() + i, iuR.start() + k) = TR(i, k);
}

// PrPK is in the axes of R, WrPK is the same vector in world axes. A missing function leaves its
// member unchanged, so without fAPK the orientation APK stays the identity it was initialised
// with.
void GenericFlexibleFfrBody::updatePositions() {
  if (updq) updateGeneralizedPositions();
  if (fPrPK) PrPK = (*fPrPK)(qTRel, getTime());
  if (fAPK) APK = (*fAPK)(qRRel, getTime());
  WrPK = times(R->evalOrientation(), PrPK);
  updPos = false;
}

void GenericFlexibleFfrBody::updateJacobians() {
  if (updq) updateGeneralizedPositions();
  if (fPrPK) {
    // A Jacobian flagged constant is not evaluated again, so PJTT and PJT[0] must already hold it.
    // The two differ in layout: PJTT has one column per translation velocity, PJT[0] is indexed by
    // the position within the body's own velocities.
    if (!constJT) {
      if (inPlaceT)
        inPlaceT->parDerInPlace(qTRel, PJTT);
      else
        PJTT = fPrPK->parDer1(qTRel, getTime());
      for (int k = 0; k < iuT.size(); ++k)
        for (int i = 0; i < 3; ++i) PJT[0](i, iuT.start() + k) = PJTT(i, k);
    }
    // The partial derivative with respect to time: the velocity K has relative to R even when the
    // translation coordinates are at rest.
    if (!constjT) PjhT = fPrPK->parDer2(qTRel, getTime());
  }
  if (fAPK) {
    if (!constJR) {
      if (inPlaceR)
        inPlaceR->parDerInPlace(qRRel, PJRR);
      else
        PJRR = fAPK->parDer1(qRRel, getTime());
      // With iuR starting at 3, column 1 of PJRR lands in column 4 of PJR[0].
      for (int k = 0; k < iuR.size(); ++k)
        for (int i = 0; i < 3; ++i) PJR[0](i, iuR.start() + k) = PJRR(i, k);
    }
    if (!constjR) PjhR = fAPK->parDer2(qRRel, getTime());
  }
  updPJ = false;
}

// Each relative velocity is Jacobian times velocities plus the explicit time part. The translation
// is turned to world axes with R, the rotation with frameForJacobianOfRotation, because the
// angular velocity may be given in other axes than those of R.
void GenericFlexibleFfrBody::updateVelocities() {
  if (updPJ) updateJacobians();
  if (updu) updateGeneralizedVelocities();
  if (fPrPK) {
    Vec3 v = times(PJTT, uTRel);
    for (int i = 0; i < 3; ++i) v(i) += PjhT(i);
    WvPKrel = times(R->evalOrientation(), v);
  }
  if (fAPK) {
    Vec3 w = times(PJRR, uRRel);
    for (int i = 0; i < 3; ++i) w(i) += PjhR(i);
    WomPK = times(frameForJacobianOfRotation->evalOrientation(), w);
  }
  updVel = false;
}

namespace {

// (D₁D₁(qd) + D₁D₂(1))·u + D₂D₁(qd) + D₂D₂(1) of a function of (q, t).
template <class F>
Vec3 gyroscopicTerm(F &f, const VecV &q, const VecV &qd, const VecV &u, double t) {
  // d becomes the total time derivative of the Jacobian. For the scalar case f = t·q, D₁D₁ is 0
  // and D₁D₂ is 1, so d·u gives u; D₂D₁ adds q̇ and D₂D₂ adds 0. With u = q̇ the sum is 2q̇, which
  // is what remains of the second derivative of t·q without t·q̈.
  Mat3xV d = f.parDer1DirDer1(qd, q, t);
  const Mat3xV c = f.parDer1DirDer2(1, q, t);
  for (int k = 0; k < d.cols(); ++k)
    for (int i = 0; i < 3; ++i) d(i, k) += c(i, k);
  Vec3 r = times(d, u);
  const Vec3 b = f.parDer2DirDer1(qd, q, t);
  const Vec3 a = f.parDer2DirDer2(1, q, t);
  for (int i = 0; i < 3; ++i) r(i) += b(i) + a(i);
  return r;
}

} // namespace

void GenericFlexibleFfrBody::updateGyroscopicAccelerations() {
  if (updqd) updateDerivativeOfGeneralizedPositions();
  // A function of the state alone with an in-place form: only (D₁D₁(q̇))·u, into dPJ.
  if (fPrPK && !(constJT && constjT)) {
    if (inPlaceT) {
      inPlaceT->parDerDirDerInPlace(qdTRel, qTRel, dPJTT);
      PjbT = times(dPJTT, uTRel);
    } else
      PjbT = gyroscopicTerm(*fPrPK, qTRel, qdTRel, uTRel, getTime());
  }
  if (fAPK && !(constJR && constjR)) {
    if (inPlaceR) {
      inPlaceR->parDerDirDerInPlace(qdRRel, qRRel, dPJRR);
      PjbR = times(dPJRR, uRRel);
    } else
      PjbR = gyroscopicTerm(*fAPK, qRRel, qdRRel, uRRel, getTime());
  }
  updPjb = false;
}

void GenericFlexibleFfrBody::updatePositions(Jorvak::Frame *frame) {
  if (updPos) updatePositions();
  const Vec3 &WrOR = R->evalPosition();
  const SqrMat3 &AWR = R->evalOrientation();
  // r and A refer to the frame's own storage, so the loop writes the results straight into it; the
  // orientation is the product AWR·APK.
  Vec3 &r = frame->getPosition(false);
  SqrMat3 &A = frame->getOrientation(false);
  for (int i = 0; i < 3; ++i) {
    r(i) = WrOR(i) + WrPK(i);
    for (int j = 0; j < 3; ++j) A(i, j) = AWR(i, 0) * APK(0, j) + AWR(i, 1) * APK(1, j) + AWR(i, 2) * APK(2, j);
  }
}

void GenericFlexibleFfrBody::updateVelocities(Jorvak::Frame *frame) {
  if (updVel) updateVelocities();
  // WrPK is needed for the lever term omR × WrPK, and updateVelocities() does not refresh it.
  if (updPos) updatePositions();
  const Vec3 &omR = R->evalAngularVelocity();
  frame->setAngularVelocity(omR + WomPK);
  frame->setVelocity(R->evalVelocity() + WvPKrel + cross(omR, WrPK));
}

void GenericFlexibleFfrBody::updateGyroscopicAccelerations(Jorvak::Frame *frame) {
  if (updVel) updateVelocities();
  if (updPos) updatePositions();
  if (updPjb) updateGyroscopicAccelerations();
  const Vec3 &omR = R->evalAngularVelocity();
  const Vec3 &jPR = R->evalGyroscopicAccelerationOfTranslation();
  const Vec3 &jRR = R->evalGyroscopicAccelerationOfRotation();
  const Vec3 a = times(R->evalOrientation(), PjbT);
  // Centripetal and Coriolis parts share one outer product: omR × (omR × WrPK + 2·WvPKrel). With
  // omR = (0,0,2), WrPK = (1,0,0) and WvPKrel = (0,3,0), twice is (0,8,0) and the result is
  // (-16,0,0): -4 centripetal and -12 Coriolis.
  Vec3 twice = cross(omR, WrPK);
  for (int i = 0; i < 3; ++i) twice(i) += 2 * WvPKrel(i);
  frame->setGyroscopicAccelerationOfTranslation(jPR + cross(jRR, WrPK) + a + cross(omR, twice));
  // The term omR × WomPK holds whether the relative angular velocity is given in the axes of R or
  // of K: using K's full angular velocity would only add WomPK × WomPK, which is zero.
  frame->setGyroscopicAccelerationOfRotation(jRR + times(frameForJacobianOfRotation->evalOrientation(), PjbR) +
                                             cross(omR, WomPK));
}

// Acceleration is J·a plus the gyroscopic part, with a covering all columns of the index 0
// Jacobians. aK and psiK are copies, so the stored gyroscopic accelerations are not changed by the
// summation.
void GenericFlexibleFfrBody::updateAccelerations(Jorvak::Frame *frame) {
  const Vec &a = evaludall();
  const Mat3xV &JP = frame->evalJacobianOfTranslation(0);
  const Mat3xV &JR = frame->evalJacobianOfRotation(0);
  Vec3 aK = frame->evalGyroscopicAccelerationOfTranslation();
  Vec3 psiK = frame->evalGyroscopicAccelerationOfRotation();
  for (int k = 0; k < JP.cols(); ++k)
    for (int i = 0; i < 3; ++i) {
      aK(i) += JP(i, k) * a(k);
      psiK(i) += JR(i, k) * a(k);
    }
  frame->setAcceleration(aK);
  frame->setAngularAcceleration(psiK);
}

void GenericFlexibleFfrBody::updateJacobians(Jorvak::Frame *frame, int j) {
  if (j == 0) updateJacobians0(frame);
  else updateJacobians1(frame);
}

void GenericFlexibleFfrBody::updateJacobians0(Jorvak::Frame *frame) {
  Mat3xV &JP = frame->getJacobianOfTranslation(0, false);
  Mat3xV &JR = frame->getJacobianOfRotation(0, false);
  // The columns are cleared because the body's own contributions below are added with +=; values
  // from the previous evaluation would otherwise accumulate.
  for (int k = 0; k < JP.cols(); ++k)
    for (int i = 0; i < 3; ++i) JP(i, k) = JR(i, k) = 0;
  if (updPos) updatePositions();
  Jorvak::RelativeKinematics::jacobians(*R, WrPK, 0, JP, JR);
  if (updPJ) updateJacobians();
  // The body's own velocities take the last uSize[0] columns. With hSize[0] = 14, uSize[0] = 8 and
  // iuR starting at 3, the first rotation column is 6 + 3 = 9.
  const int offset = hSize[0] - uSize[0];
  const SqrMat3 &AWR = R->evalOrientation();
  const SqrMat3 &AWF = frameForJacobianOfRotation->evalOrientation();
  for (int k = 0; k < iuT.size(); ++k) {
    const int c = iuT.start() + k;
    for (int i = 0; i < 3; ++i)
      JP(i, offset + c) += AWR(i, 0) * PJT[0](0, c) + AWR(i, 1) * PJT[0](1, c) + AWR(i, 2) * PJT[0](2, c);
  }
  for (int k = 0; k < iuR.size(); ++k) {
    const int c = iuR.start() + k;
    for (int i = 0; i < 3; ++i)
      JR(i, offset + c) += AWF(i, 0) * PJR[0](0, c) + AWF(i, 1) * PJR[0](1, c) + AWF(i, 2) * PJR[0](2, c);
  }
}

// The Jacobians of index 1 are constant (K's velocity and angular velocity, then the
// elastic velocities): set once at initialisation.
void GenericFlexibleFfrBody::updateJacobians1(Jorvak::Frame *) {}

// Turns K's Jacobians and gyroscopic accelerations from world axes into K's axes by multiplying
// with the transpose of AWK, hence the index order AWK(0, i). Only the first six rows of KJ[0] and
// entries of Kj are written; the elastic rows are not touched.
void GenericFlexibleFfrBody::updateKJ0() {
  const Mat3xV &JP = K->evalJacobianOfTranslation(0);
  const Mat3xV &JR = K->evalJacobianOfRotation(0);
  const SqrMat3 &AWK = K->evalOrientation();
  for (int k = 0; k < hSize[0]; ++k)
    for (int i = 0; i < 3; ++i) {
      KJ[0](i, k) = AWK(0, i) * JP(0, k) + AWK(1, i) * JP(1, k) + AWK(2, i) * JP(2, k);
      KJ[0](3 + i, k) = AWK(0, i) * JR(0, k) + AWK(1, i) * JR(1, k) + AWK(2, i) * JR(2, k);
    }
  const Vec3 jP = transposedTimes(AWK, K->evalGyroscopicAccelerationOfTranslation());
  const Vec3 jR = transposedTimes(AWK, K->evalGyroscopicAccelerationOfRotation());
  for (int i = 0; i < 3; ++i) {
    Kj(i) = jP(i);
    Kj(3 + i) = jR(i);
  }
  updKJ[0] = false;
}

// The same projection for index 1. Kj is not written here, it is refreshed with KJ[0] alone.
void GenericFlexibleFfrBody::updateKJ1() {
  const Mat3xV &JP = K->evalJacobianOfTranslation(1);
  const Mat3xV &JR = K->evalJacobianOfRotation(1);
  const SqrMat3 &AWK = K->evalOrientation();
  for (int k = 0; k < hSize[1]; ++k)
    for (int i = 0; i < 3; ++i) {
      KJ[1](i, k) = AWK(0, i) * JP(0, k) + AWK(1, i) * JP(1, k) + AWK(2, i) * JP(2, k);
      KJ[1](3 + i, k) = AWK(0, i) * JR(0, k) + AWK(1, i) * JR(1, k) + AWK(2, i) * JR(2, k);
    }
  updKJ[1] = false;
}

// The shape functions of rotation give three small angles, whose rotation is applied after the
// node's undeformed orientation: AWP = AWK·ARP·Ai. With qE = 0 the angles vanish, Ai is the
// identity and the node sits at its undeformed place on K.
void GenericFlexibleFfrBody::updatePositions(int i) {
  const VecV &qE = evalElasticCoordinates();
  const Vec3 angles = times(nodalShapeMatrixOfRotationArray[i], qE);
  RotMat3 Ai(NONINIT);
  Jorvak::kinematic::AnglesXYZ::rotation(Ai, sin(angles(0)), cos(angles(0)), sin(angles(1)), cos(angles(1)),
                                         sin(angles(2)), cos(angles(2)));
  const SqrMat3 &AWK = K->evalOrientation();
  const SqrMat3 &ARP = nodalRelativeOrientationArray[i];
  SqrMat3 AKP;
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) AKP(a, b) = ARP(a, 0) * Ai(0, b) + ARP(a, 1) * Ai(1, b) + ARP(a, 2) * Ai(2, b);
  SqrMat3 &AWP = nodalOrientations[i];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) AWP(a, b) = AWK(a, 0) * AKP(0, b) + AWK(a, 1) * AKP(1, b) + AWK(a, 2) * AKP(2, b);
  nodalDisplacements[i] = times(nodalShapeMatrixOfTranslationArray[i], qE);
  Vec3 KrKP = nodalRelativePositionArray[i];
  for (int a = 0; a < 3; ++a) KrKP(a) += nodalDisplacements[i](a);
  // Kept without K's origin, because the velocities, accelerations and Jacobians of the node use
  // it as the lever arm from K.
  nodalWorldRelativePosition[i] = times(AWK, KrKP);
  const Vec3 &WrOK = K->evalPosition();
  for (int a = 0; a < 3; ++a) nodalPositions[i](a) = WrOK(a) + nodalWorldRelativePosition[i](a);
  updNodalPos[i] = false;
}

void GenericFlexibleFfrBody::updateVelocities(int i) {
  if (updu) updateGeneralizedVelocities();
  const SqrMat3 &AWK = K->evalOrientation();
  nodalWorldRelativeAngularVelocity[i] = times(AWK, times(nodalShapeMatrixOfRotationArray[i], uERel));
  nodalWorldRelativeVelocity[i] = times(AWK, times(nodalShapeMatrixOfTranslationArray[i], uERel));
  const Vec3 &omK = K->evalAngularVelocity();
  nodalAngularVelocities[i] = nodalWorldRelativeAngularVelocity[i] + omK;
  // Going through evalGlobalRelativePosition also brings nodalWorldRelativePosition up to date.
  // The acceleration methods read that array directly and rely on this call.
  nodalVelocities[i] = cross(omK, evalGlobalRelativePosition(i)) + K->evalVelocity() + nodalWorldRelativeVelocity[i];
  updNodalVel[i] = false;
}

void GenericFlexibleFfrBody::updateAccelerations(int i) {
  if (updNodalVel[i]) updateVelocities(i);
  if (updud) updateGeneralizedAccelerations();
  const VecV &udE = udERel;
  const SqrMat3 &AWK = K->evalOrientation();
  const Vec3 &omK = K->evalAngularVelocity();
  const Vec3 &psiK = K->evalAngularAcceleration();
  const Vec3 &r = nodalWorldRelativePosition[i];
  const Vec3 &om = nodalWorldRelativeAngularVelocity[i];
  const Vec3 &v = nodalWorldRelativeVelocity[i];
  nodalAngularAccelerations[i] =
      psiK + cross(omK, om) + times(AWK, times(nodalShapeMatrixOfRotationArray[i], udE));
  // In order: the acceleration of K, the angular acceleration term, the centripetal term, the
  // Coriolis term with its factor 2, and the elastic acceleration turned from K's axes to world
  // axes.
  nodalAccelerations[i] = K->evalAcceleration() + cross(psiK, r) + cross(omK, cross(omK, r)) + cross(omK, v) * 2.0 +
                          times(AWK, times(nodalShapeMatrixOfTranslationArray[i], udE));
  updNodalAcc[i] = false;
}

// The part of the nodal acceleration that does not depend on the accelerations: jRK stands in
// place of psiK and the term with the elastic accelerations drops out.
void GenericFlexibleFfrBody::updateGyroscopicAccelerations(int i) {
  if (updNodalVel[i]) updateVelocities(i);
  const Vec3 &omK = K->evalAngularVelocity();
  const Vec3 &jRK = K->evalGyroscopicAccelerationOfRotation();
  const Vec3 &r = nodalWorldRelativePosition[i];
  nodalGyroscopicAccelerationsOfRotation[i] = jRK + cross(omK, nodalWorldRelativeAngularVelocity[i]);
  nodalGyroscopicAccelerationsOfTranslation[i] = K->evalGyroscopicAccelerationOfTranslation() + cross(jRK, r) +
                                                 cross(omK, cross(omK, r)) +
                                                 cross(omK, nodalWorldRelativeVelocity[i]) * 2.0;
  updNodalGA[i] = false;
}

void GenericFlexibleFfrBody::updateJacobians(int i, int j) {
  const Mat3xV &JPK = K->evalJacobianOfTranslation(j);
  const Mat3xV &JRK = K->evalJacobianOfRotation(j);
  const SqrMat3 &AWK = K->evalOrientation();
  const Vec3 &r = evalGlobalRelativePosition(i);
  Mat3xV &JP = nodalJacobiansOfTranslation[j][i];
  Mat3xV &JR = nodalJacobiansOfRotation[j][i];
  // Plain assignment overwrites every column with the rigid motion of K, so no clearing is needed.
  // A column JRK = (0,0,1) with r = (2,0,0) adds (0,2,0) to JP.
  for (int k = 0; k < hSize[j]; ++k) {
    JR(0, k) = JRK(0, k);
    JR(1, k) = JRK(1, k);
    JR(2, k) = JRK(2, k);
    // JP = JPK − r̃·JRK = JPK + JRK × r, column by column.
    JP(0, k) = JPK(0, k) + (JRK(1, k) * r(2) - JRK(2, k) * r(1));
    JP(1, k) = JPK(1, k) + (JRK(2, k) * r(0) - JRK(0, k) * r(2));
    JP(2, k) = JPK(2, k) + (JRK(0, k) * r(1) - JRK(1, k) * r(0));
  }
  const Mat3xV &Phi = nodalShapeMatrixOfTranslationArray[i];
  const Mat3xV &Psi = nodalShapeMatrixOfRotationArray[i];
  // The geometric stiffness data is optional, for the body as a whole and for a single node. Where
  // a node has it, three matrices are read, one per direction a.
  const bool force = !nodalGeometricStiffnessMatrixDueToForceArray.empty() &&
                     !nodalGeometricStiffnessMatrixDueToForceArray[i].empty();
  const bool moment = !nodalGeometricStiffnessMatrixDueToMomentArray.empty() &&
                      !nodalGeometricStiffnessMatrixDueToMomentArray[i].empty();
  const VecV &qE = (force || moment) ? evalElasticCoordinates() : qERel;
  // The elastic velocities are the last ne columns: with hSize[j] = 14 and ne = 2 they are columns
  // 12 and 13.
  const int offset = hSize[j] - ne;
  for (int c = 0; c < ne; ++c) {
    Vec3 phi, psi;
    for (int a = 0; a < 3; ++a) {
      phi(a) = Phi(a, c);
      psi(a) = Psi(a, c);
      if (force) {
        const SqrMatV &G = nodalGeometricStiffnessMatrixDueToForceArray[i][a];
        // Row c of the matrix times qE corrects the shape function of mode c for the present
        // deformation. A row (4, 2) with qE = (0.1, 0.5) adds 0.4 + 1.0 = 1.4.
        for (int k = 0; k < ne; ++k) phi(a) += G(c, k) * qE(k);
      }
      if (moment) {
        const SqrMatV &G = nodalGeometricStiffnessMatrixDueToMomentArray[i][a];
        for (int k = 0; k < ne; ++k) psi(a) += G(c, k) * qE(k);
      }
    }
    const Vec3 wphi = times(AWK, phi), wpsi = times(AWK, psi);
    for (int a = 0; a < 3; ++a) {
      // Added rather than assigned, since these columns already hold the contribution of K from
      // the first loop.
      JP(a, offset + c) += wphi(a);
      JR(a, offset + c) += wpsi(a);
    }
  }
  // Only the flag of this index j and this node is cleared; the other Jacobian index is evaluated
  // separately.
  updNodalJac[j][i] = false;
}

} // namespace JorvakFlexibleBody
