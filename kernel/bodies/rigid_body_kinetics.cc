// Rigid body kinetics: mass matrix, force vectors, the inertia tensor in world coordinates
// and in the frame C, the constant mass matrix, and the dependence on a constraint.
#include "kernel/bodies/rigid_body.h"

#include <cstring>
#include <stdexcept>

#include "kernel/bodies/relative_kinematics.h"
#include "kernel/constraints/constraint.h"
#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/environment.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/joint.h"

using namespace talvix;

namespace Jorvak {

namespace {

using RelativeKinematics::cross;

// Row by row from the stored lower triangle, each row's sum in column order.
inline Vec3 times(const SymMat3 &A, const Vec3 &x) {
  const double *a = A.data(), x0 = x(0), x1 = x(1), x2 = x(2);
  Vec3 y(NONINIT);
  y(0) = a[0] * x0 + a[3] * x1 + a[6] * x2;
  y(1) = a[3] * x0 + a[4] * x1 + a[7] * x2;
  y(2) = a[6] * x0 + a[7] * x1 + a[8] * x2;
  return y;
}

// tilde(r)ᵀ·tilde(r) = |r|²·E − r·rᵀ.
SymMat3 tildeTtilde(const Vec3 &r) {
  SymMat3 S;
  const double rr = r(0) * r(0) + r(1) * r(1) + r(2) * r(2);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) S(i, j) = (i == j ? rr : 0) - r(i) * r(j);
  return S;
}

typedef double Pair __attribute__((vector_size(2 * sizeof(double))));

inline __attribute__((always_inline)) Pair pairAt(const double *p) {
  Pair v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// M += m·JPᵀ·JP + JRᵀ·Θ·JR over the lower triangle (JP, JR 3 x n stored by rows, M n x n
// stored by columns with leading dimension ld). N > 0 fixes n at compile time (the blocks
// of three columns of a free body), so that the loops unroll. Paired: two neighbouring rows
// of a column in one vector of two lanes, an odd last row alone (each lane the same sum in
// the same order, so the bits are the scalar ones), without a vector loop's set-up.
template <int N, bool Paired = false>
inline __attribute__((always_inline)) void addMassLoops(double *__restrict M, int ld, double m,
                                                        const double *__restrict JP, const double *__restrict JR,
                                                        int ldJ, const SymMat3 &Theta, int nRun) {
  const int n = N > 0 ? N : nRun;
  double T[3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = 0; b < 3; ++b) T[a][b] = Theta(a, b);
  const double *P0 = JP, *P1 = JP + ldJ, *P2 = JP + 2 * ldJ, *R0 = JR, *R1 = JR + ldJ, *R2 = JR + 2 * ldJ;
  for (int j = 0; j < n; ++j) {
    const double t0 = T[0][0] * R0[j] + T[0][1] * R1[j] + T[0][2] * R2[j];
    const double t1 = T[1][0] * R0[j] + T[1][1] * R1[j] + T[1][2] * R2[j];
    const double t2 = T[2][0] * R0[j] + T[2][1] * R1[j] + T[2][2] * R2[j];
    const double p0 = m * P0[j], p1 = m * P1[j], p2 = m * P2[j];
    double *Mj = M + j * ld;
    int i = j;
    if (Paired)
      for (; i + 2 <= n; i += 2) {
        const Pair s = p0 * pairAt(P0 + i) + p1 * pairAt(P1 + i) + p2 * pairAt(P2 + i) + pairAt(R0 + i) * t0 +
                       pairAt(R1 + i) * t1 + pairAt(R2 + i) * t2;
        const Pair r = pairAt(Mj + i) + s;
        std::memcpy(Mj + i, &r, sizeof r);
      }
    for (; i < n; ++i)
      Mj[i] += p0 * P0[i] + p1 * P1[i] + p2 * P2[i] + R0[i] * t0 + R1[i] * t1 + R2[i] * t2;
  }
}

// Up to this order the columns are too short for vector loops to pay for their set-up
// (measured on the pendulum chain): plain loops.
constexpr int shortOrder = 16;

template <int N = 0>
void addMass(double *M, int ld, double m, const double *JP, const double *JR, int ldJ, const SymMat3 &Theta,
             int nRun) {
  addMassLoops<N>(M, ld, m, JP, JR, ldJ, Theta, nRun);
}

__attribute__((optimize("no-tree-vectorize"))) void addMassShort(double *M, int ld, double m, const double *JP,
                                                                 const double *JR, int ldJ, const SymMat3 &Theta,
                                                                 int n) {
  addMassLoops<0, true>(M, ld, m, JP, JR, ldJ, Theta, n);
}

template <class SM>
void addMass(SM &M, double m, const Mat3xV &JP, const Mat3xV &JR, const SymMat3 &Theta, int n) {
  if (n > shortOrder)
    addMass(M.data(), M.ldim(), m, JP.data(), JR.data(), JP.ldim(), Theta, n);
  else if (n > 0)
    addMassShort(M.data(), M.ldim(), m, JP.data(), JR.data(), JP.ldim(), Theta, n);
}

// h += JPᵀ·F + JRᵀ·M. h is the system's vector, never a frame's Jacobian: restrict spares
// the run-time overlap checks, which outweigh the sums at the few columns of a chain link.
void addForces(Vec &h, const Mat3xV &JP, const Mat3xV &JR, const Vec3 &F, const Vec3 &Mom, int n) {
  const int ldP = JP.ldim(), ldR = JR.ldim();
  const double *__restrict P0 = JP.data(), *__restrict P1 = P0 + ldP, *__restrict P2 = P1 + ldP;
  const double *__restrict R0 = JR.data(), *__restrict R1 = R0 + ldR, *__restrict R2 = R1 + ldR;
  const double f0 = F(0), f1 = F(1), f2 = F(2), m0 = Mom(0), m1 = Mom(1), m2 = Mom(2);
  double *__restrict y = h();
  for (int k = 0; k < n; ++k)
    y[k] += P0[k] * f0 + P1[k] * f1 + P2[k] * f2 + R0[k] * m0 + R1[k] * m1 + R2[k] * m2;
}

} // namespace

void RigidBody::setMass(double m_) {
  m = m_;
  if (dynamicSystemSolver) dynamicSystemSolver->massParametersChanged();
}

void RigidBody::setInertiaTensor(const SymMat3 &I) {
  SThetaS = I;
  if (dynamicSystemSolver) dynamicSystemSolver->massParametersChanged();
}

void RigidBody::setFrameForInertiaTensor(Frame *frame) {
  frameForInertiaTensor = dynamic_cast<FixedRelativeFrame *>(frame);
}

void RigidBody::updateInertiaTensor() {
  const SqrMat3 &A = C->evalOrientation();
  if (SThetaS(1, 0) == 0 && SThetaS(2, 0) == 0 && SThetaS(2, 1) == 0) {
    // Principal axes: the products with the zeros off the diagonal are left out.
    // Written out: the triangle's loop of varying length costs more than its products here.
    const double d0 = SThetaS(0, 0), d1 = SThetaS(1, 1), d2 = SThetaS(2, 2);
    const double A00 = A(0, 0), A01 = A(0, 1), A02 = A(0, 2), A10 = A(1, 0), A11 = A(1, 1), A12 = A(1, 2),
                 A20 = A(2, 0), A21 = A(2, 1), A22 = A(2, 2);
    const double a00 = A00 * d0, a01 = A01 * d1, a02 = A02 * d2, a10 = A10 * d0, a11 = A11 * d1, a12 = A12 * d2,
                 a20 = A20 * d0, a21 = A21 * d1, a22 = A22 * d2;
    double *W = WThetaS.data();  // rows, the lower triangle
    W[0] = a00 * A00 + a01 * A01 + a02 * A02;
    W[3] = a10 * A00 + a11 * A01 + a12 * A02;
    W[4] = a10 * A10 + a11 * A11 + a12 * A12;
    W[6] = a20 * A00 + a21 * A01 + a22 * A02;
    W[7] = a20 * A10 + a21 * A11 + a22 * A12;
    W[8] = a20 * A20 + a21 * A21 + a22 * A22;
    updWTS = false;
    return;
  }
  double AS[3][3];
  for (int i = 0; i < 3; ++i)
    for (int b = 0; b < 3; ++b) AS[i][b] = A(i, 0) * SThetaS(0, b) + A(i, 1) * SThetaS(1, b) + A(i, 2) * SThetaS(2, b);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) WThetaS(i, j) = AS[i][0] * A(j, 0) + AS[i][1] * A(j, 1) + AS[i][2] * A(j, 2);
  updWTS = false;
}

void RigidBody::updateM() {
  const Mat3xV &JP = C->evalJacobianOfTranslation(0);
  const Mat3xV &JR = C->evalJacobianOfRotation(0);
  if (!blockDiagonalMass) {
    addMass(M, m, JP, JR, evalGlobalInertiaTensor(), hSize[0]);
    return;
  }
  // Outside the blocks the sums are zero: the lower triangle of the block of the columns r.
  const SymMat3 &Theta = evalGlobalInertiaTensor();
  for (const RangeV &r : {iuT, iuR}) {
    const int s = r.start();
    double *Ms = M.data() + s * M.ldim() + s;
    if (r.size() == 3)
      addMass<3>(Ms, M.ldim(), m, JP.data() + s, JR.data() + s, JP.ldim(), Theta, 3);
    else
      addMass(Ms, M.ldim(), m, JP.data() + s, JR.data() + s, JP.ldim(), Theta, r.size());
  }
}

void RigidBody::updateLLM() {
  if (!blockDiagonalMass) {
    Object::updateLLM();
    return;
  }
  const SymMat &MM = evalM();
  for (int j = 0; j < nu; ++j)
    for (int i = j; i < nu; ++i) LLM.ej(i, j) = MM.ej(i, j);
  try {
    factorizeLLBlock(LLM, iuT.start(), iuT.size());
    factorizeLLBlock(LLM, iuR.start(), iuR.size());
  } catch (const std::runtime_error &e) {
    throwMassMatrixNotPositiveDefinite(e);
  }
}

// The translation moves C along the columns iuT only and the rotation turns it along iuR
// only when C is the frame for kinematics (no offset couples them), no constraint mixes the
// columns, and the frame of reference is one of the system's own (no columns of its own).
void RigidBody::findMassBlocks() {
  blockDiagonalMass = nonConstantMassMatrix && fPrPK && fAPK && !translationDependentRotation && !constraint &&
                      K == C && hSize[0] == nu && R && R->getParent() == parent &&
                      dynamic_cast<DynamicSystemSolver *>(parent) && iuT.size() > 0 && iuR.size() > 0;
}

void RigidBody::forcesAtC(Vec3 &F, Vec3 &Mom) {
  // The environment lives as long as the system: its gravity is looked up once.
  if (!gravity) gravity = &dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  const Vec3 &om = C->evalAngularVelocity();
  const SymMat3 &Theta = evalGlobalInertiaTensor();
  Mom = cross(times(Theta, om), om) - times(Theta, C->evalGyroscopicAccelerationOfRotation());
  F = *gravity * m - C->evalGyroscopicAccelerationOfTranslation() * m;
}

void RigidBody::updateh(int j) {
  if (j == 0) {
    Vec3 FC(NONINIT), MC(NONINIT);
    forcesAtC(FC, MC);
    addForces(h[0], C->evalJacobianOfTranslation(0), C->evalJacobianOfRotation(0), FC, MC, hSize[0]);
    return;
  }
  if (!gravity) gravity = &dynamicSystemSolver->getJorvakEnvironment()->getAccelerationOfGravity();
  const Vec3 Fg = *gravity * m;
  // The full inertia and gravity forces at Z's origin, with Z's accelerations.
  const Vec3 &a = Z.evalAcceleration();
  const Vec3 &psi = Z.evalAngularAcceleration();
  C->evalPosition();
  const Vec3 &om = Z.evalAngularVelocity();
  const Vec3 &r = C->evalGlobalRelativePosition();
  SymMat3 ThetaZ = tildeTtilde(r);
  const SymMat3 &WT = evalGlobalInertiaTensor();
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k <= i; ++k) ThetaZ(i, k) = WT(i, k) + m * ThetaZ(i, k);
  const Vec3 Mg = cross(r, Fg);
  const Vec3 Mom = Mg - (cross(r, a) * m + times(ThetaZ, psi) + cross(om, times(ThetaZ, om)));
  const Mat3xV &JP = Z.evalJacobianOfTranslation(j);
  const Mat3xV &JR = Z.evalJacobianOfRotation(j);
  const Vec3 F = Fg - (a + cross(psi, r) + cross(om, cross(om, r))) * m;
  addForces(h[j], JP, JR, F, Mom, hSize[j]);
}

// The tensor given about another frame I of the body, in I's axes, becomes the tensor
// about C's origin in C's axes.
void RigidBody::convertInertiaTensor() {
  if (!frameForInertiaTensor || frameForInertiaTensor == C) return;
  const Vec3 &WrOC = C->evalPosition();
  const SqrMat3 &AWC = C->evalOrientation();
  const Vec3 &WrOI = frameForInertiaTensor->evalPosition();
  const SqrMat3 &AWI = frameForInertiaTensor->evalOrientation();
  Vec3 r;
  SqrMat3 A;
  for (int i = 0; i < 3; ++i) {
    for (int a = 0; a < 3; ++a) r(i) += AWC(a, i) * (WrOI(a) - WrOC(a));
    for (int j = 0; j < 3; ++j)
      for (int a = 0; a < 3; ++a) A(i, j) += AWC(a, i) * AWI(a, j);
  }
  const SymMat3 S = tildeTtilde(r);
  SymMat3 T;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j <= i; ++j) {
      double s = 0;
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) s += A(i, a) * SThetaS(a, b) * A(j, b);
      T(i, j) = s - m * S(i, j);
    }
  SThetaS = T;
}

// A body of the system solver itself, moved by constant Jacobians from K = C, has a mass
// matrix of constant value: computed and factorised once.
void RigidBody::setUpConstantMassMatrix() {
  if (!dynamic_cast<DynamicSystemSolver *>(parent) || K != C) return;
  if (fPrPK && !constJT) return;
  if (fAPK && (!constJR || generalizedVelocityOfRotation == coordinatesOfAngularVelocityWrtFrameOfReference)) return;
  nonConstantMassMatrix = false;
  for (int j = 0; j < nu; ++j)
    for (int i = j; i < nu; ++i) M(i, j) = 0;
  addMass(M, m, PJT[0], PJR[0], SThetaS, nu);
  copyLowerTriangle(LLM, M);
  try {
    factorizeLL(LLM);
  } catch (const std::runtime_error &e) {
    throwMassMatrixNotPositiveDefinite(e);
  }
}

void RigidBody::addDependency(Constraint *constraint_) {
  if (constraint_) Element::addDependency(constraint_);
  constraint = constraint_;
}

void RigidBody::setqRel(const VecV &q_) {
  for (int i = 0; i < qRel.size(); ++i) qRel(i) = q_(i);
  for (int i = 0; i < iqT.size(); ++i) qTRel(i) = qRel(iqT.start() + i);
  for (int i = 0; i < iqR.size(); ++i) qRRel(i) = qRel(iqR.start() + i);
  updq = false;
  updTR = true;
}

void RigidBody::setuRel(const VecV &u_) {
  for (int i = 0; i < uRel.size(); ++i) uRel(i) = u_(i);
  for (int i = 0; i < iuT.size(); ++i) uTRel(i) = uRel(iuT.start() + i);
  for (int i = 0; i < iuR.size(); ++i) uRRel(i) = uRel(iuR.start() + i);
  updu = false;
}

void RigidBody::setJRel(const MatV &J) {
  for (int i = 0; i < JRel[0].rows(); ++i)
    for (int k = 0; k < JRel[0].cols(); ++k) JRel[0](i, k) = J(i, k);
  updGJ = false;
}

void RigidBody::setjRel(const VecV &j) {
  for (int i = 0; i < jRel.size(); ++i) jRel(i) = j(i);
  updGJ = false;
}

void RigidBody::updateGeneralizedJacobians(int j) {
  if (constraint && constraint->getUpdateGeneralizedJacobians()) constraint->updateGeneralizedJacobians(j);
  updGJ = false;
}

void RigidBody::setUpInverseKinetics() {
  auto *system = dynamic_cast<DynamicSystem *>(parent);
  if (!system)
    throwError("The body is not part of a system: no inverse-kinetics joint can be created.");
  const Element *owner = R ? R->getParent() : nullptr;
  joint = new InverseKineticsJoint("Joint_" + (owner ? owner->getName() : std::string()) + "_" + name);
  system->addInverseKineticsLink(joint);
  const Mat3xV identity(3, EYE);
  joint->setForceDirection(identity);
  joint->setMomentDirection(identity);
  joint->setForceLaw(new BilateralConstraint);
  joint->setMomentLaw(new BilateralConstraint);
  joint->connect(R, &Z);
  joint->setBody(this);
  joint->setPlotFeature(generalizedRelativePosition, false);
  joint->setPlotFeature(generalizedRelativeVelocity, false);
}

} // namespace Jorvak
