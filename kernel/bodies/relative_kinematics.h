// frame.h first, outside the guard: it ends by including fixed_relative_frame.h, which
// needs this header's contents, so they are read there when this header comes first.
#include "kernel/bodies/frame.h"

#ifndef JORVAK_BODIES_RELATIVE_KINEMATICS_H
#define JORVAK_BODIES_RELATIVE_KINEMATICS_H

// The motion of a point P rigidly attached to a frame of reference R at the world offset
// WrRP: what fixed and floating relative frames and floating contour frames share, and
// the base of the floating ones. Every quantity of R is read through its eval accessors.
// Nothing here allocates.

#include <string>

#include "kernel/export.h"
#include "kernel/core/system_membership.h"
#include "matrix/matrices.h"

namespace Jorvak {
namespace RelativeKinematics {

inline void cross(const talvix::Vec3 &a, const talvix::Vec3 &b, talvix::Vec3 &c) {
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
}

inline talvix::Vec3 cross(const talvix::Vec3 &a, const talvix::Vec3 &b) {
  talvix::Vec3 c(talvix::NONINIT);
  cross(a, b, c);
  return c;
}

// vP = vR + omegaR x WrRP, omegaP = omegaR.
inline void velocities(Frame &R, const talvix::Vec3 &WrRP, talvix::Vec3 &WvP, talvix::Vec3 &WomegaP) {
  const talvix::Vec3 &om = R.evalAngularVelocity();
  WomegaP = om;
  WvP = R.evalVelocity() + cross(om, WrRP);
}

// a = (psiR x WrRP + aR) + omegaR x (omegaR x WrRP), psi = psiR.
inline void accelerations(Frame &R, const talvix::Vec3 &WrRP, talvix::Vec3 &WaP, talvix::Vec3 &WpsiP) {
  const talvix::Vec3 &psi = R.evalAngularAcceleration();
  const talvix::Vec3 &om = R.evalAngularVelocity();
  WpsiP = psi;
  WaP = (cross(psi, WrRP) + R.evalAcceleration()) + cross(om, cross(om, WrRP));
}

// jP = (jR(R) x WrRP + jP(R)) + omegaR x (omegaR x WrRP), jR = jR(R).
inline void gyroscopicAccelerations(Frame &R, const talvix::Vec3 &WrRP, talvix::Vec3 &WjP, talvix::Vec3 &WjR) {
  const talvix::Vec3 &jR = R.evalGyroscopicAccelerationOfRotation();
  const talvix::Vec3 &om = R.evalAngularVelocity();
  WjR = jR;
  WjP = (cross(jR, WrRP) + R.evalGyroscopicAccelerationOfTranslation()) + cross(om, cross(om, WrRP));
}

// JP = JP(R) - tilde(WrRP) JR(R), column by column JP(R) + JR(R) x WrRP, for the columns
// both have.
inline void jacobianOfTranslation(Frame &R, const talvix::Vec3 &WrRP, int j, talvix::Mat3xV &WJP) {
  const talvix::Mat3xV &JPR = R.evalJacobianOfTranslation(j);
  const talvix::Mat3xV &JRR = R.evalJacobianOfRotation(j);
  const int n = WJP.cols() < JRR.cols() ? WJP.cols() : JRR.cols();
  if (n == 0) return;
  // Rows of 3 x n matrices stored by rows.
  const int ldR = JRR.cols(), ldP = JPR.cols(), ld = WJP.cols();
  const double *w0 = JRR.data(), *w1 = w0 + ldR, *w2 = w1 + ldR;
  const double *p0 = JPR.data(), *p1 = p0 + ldP, *p2 = p1 + ldP;
  const double x = WrRP(0), y = WrRP(1), z = WrRP(2);
  double *q0 = WJP.data(), *q1 = q0 + ld, *q2 = q1 + ld;
  if (x == 0 && y == 0 && z == 0) {  // P at R's origin: R's Jacobian of translation
    for (int k = 0; k < n; ++k) {
      q0[k] = p0[k];
      q1[k] = p1[k];
      q2[k] = p2[k];
    }
    return;
  }
  for (int k = 0; k < n; ++k) {
    q0[k] = p0[k] + (w1[k] * z - w2[k] * y);
    q1[k] = p1[k] + (w2[k] * x - w0[k] * z);
    q2[k] = p2[k] + (w0[k] * y - w1[k] * x);
  }
}

// The Jacobians of a point Q at WrPQ from a frame P, itself at WrRP from R (so JR(P) = JR(R)),
// straight from R's Jacobians over their first n columns: P's own are not formed. The sums
// are those of P's update followed by Q's (a zero offset adds nothing), so the bits agree.
template <bool firstOffset, bool secondOffset>
inline void jacobiansOverTwoOffsets(const talvix::Mat3xV &JPR, const talvix::Mat3xV &JRR, const talvix::Vec3 &WrRP,
                                    const talvix::Vec3 &WrPQ, int n, talvix::Mat3xV &WJP, talvix::Mat3xV &WJR) {
  const int ldR = JRR.cols(), ldP = JPR.cols(), ld = WJP.cols(), ldW = WJR.cols();
  const double *w0 = JRR.data(), *w1 = w0 + ldR, *w2 = w1 + ldR;
  const double *p0 = JPR.data(), *p1 = p0 + ldP, *p2 = p1 + ldP;
  const double x = WrRP(0), y = WrRP(1), z = WrRP(2), xx = WrPQ(0), yy = WrPQ(1), zz = WrPQ(2);
  double *q0 = WJP.data(), *q1 = q0 + ld, *q2 = q1 + ld;
  double *r0 = WJR.data(), *r1 = r0 + ldW, *r2 = r1 + ldW;
  for (int k = 0; k < n; ++k) {
    const double a0 = w0[k], a1 = w1[k], a2 = w2[k];
    double s0 = p0[k], s1 = p1[k], s2 = p2[k];
    if (firstOffset) {
      s0 = s0 + (a1 * z - a2 * y);
      s1 = s1 + (a2 * x - a0 * z);
      s2 = s2 + (a0 * y - a1 * x);
    }
    if (secondOffset) {
      s0 = s0 + (a1 * zz - a2 * yy);
      s1 = s1 + (a2 * xx - a0 * zz);
      s2 = s2 + (a0 * yy - a1 * xx);
    }
    q0[k] = s0;
    q1[k] = s1;
    q2[k] = s2;
    r0[k] = a0;
    r1[k] = a1;
    r2[k] = a2;
  }
}

inline void jacobiansOverTwoOffsets(const talvix::Mat3xV &JPR, const talvix::Mat3xV &JRR, const talvix::Vec3 &WrRP,
                                    const talvix::Vec3 &WrPQ, int n, talvix::Mat3xV &WJP, talvix::Mat3xV &WJR) {
  const bool first = !(WrRP(0) == 0 && WrRP(1) == 0 && WrRP(2) == 0);
  const bool second = !(WrPQ(0) == 0 && WrPQ(1) == 0 && WrPQ(2) == 0);
  if (first && second)
    jacobiansOverTwoOffsets<true, true>(JPR, JRR, WrRP, WrPQ, n, WJP, WJR);
  else if (first)
    jacobiansOverTwoOffsets<true, false>(JPR, JRR, WrRP, WrPQ, n, WJP, WJR);
  else if (second)
    jacobiansOverTwoOffsets<false, true>(JPR, JRR, WrRP, WrPQ, n, WJP, WJR);
  else
    jacobiansOverTwoOffsets<false, false>(JPR, JRR, WrRP, WrPQ, n, WJP, WJR);
}

// JR = JR(R) and JP as above. Only the columns both matrices have are written.
inline void jacobians(Frame &R, const talvix::Vec3 &WrRP, int j, talvix::Mat3xV &WJP, talvix::Mat3xV &WJR) {
  const talvix::Mat3xV &JRR = R.evalJacobianOfRotation(j);
  const int nR = WJR.cols() < JRR.cols() ? WJR.cols() : JRR.cols();
  if (nR > 0) {
    const int ldR = JRR.cols(), ldW = WJR.cols();
    const double *w0 = JRR.data(), *w1 = w0 + ldR, *w2 = w1 + ldR;
    for (int k = 0; k < nR; ++k) {
      double *r = WJR.data() + k;
      r[0] = w0[k];
      r[ldW] = w1[k];
      r[2 * ldW] = w2[k];
    }
  }
  jacobianOfTranslation(R, WrRP, j, WJP);
}

} // namespace RelativeKinematics

// Raises frame's error when A is no rotation (rotationProblem of kernel/core/admissible.h):
// the check of a relative orientation set in code, as its reader makes it.
JORVAK_EXPORT void refuseNonRotation(const Element &frame, const talvix::SqrMat3 &A);
// The same for a relative position that is not finite.
JORVAK_EXPORT void refuseNonFinitePosition(const Element &frame, const talvix::Vec3 &r);

// A frame placed by its parent at every position update that moves with its frame of
// reference R as a point rigidly attached to it: the pose members and accessors and the
// updates the floating relative frame and the floating relative contour frame share.
// FrameBase is Frame or one of its subclasses; kind names the class in the errors.
template <class FrameBase>
class JORVAK_EXPORT FloatingRelativeMotion : public FrameBase {
 public:
  FloatingRelativeMotion(const char *kind_, const std::string &name, const talvix::Vec3 &RrRP_,
                         const talvix::SqrMat3 &ARP_, Frame *refFrame)
      : FrameBase(name), R(refFrame), RrRP(RrRP_), ARP(ARP_), kind(kind_) {
    refuseNonFinitePosition(*this, RrRP);
    refuseNonRotation(*this, ARP);
  }

  using Frame::updateAccelerations;
  using Frame::updateGyroscopicAccelerations;
  using Frame::updateJacobians;
  using Frame::updatePositions;
  using Frame::updateVelocities;
  // The parent places the frame; WrRP follows from R's position.
  void updatePositions() override {
    if (this->parent) this->parent->updatePositions(this);
    const talvix::Vec3 &WrOR = reference().evalPosition();
    for (int i = 0; i < 3; ++i) WrRP(i) = this->WrOP(i) - WrOR(i);
    this->updPos = false;
  }
  void updateVelocities() override {
    RelativeKinematics::velocities(reference(), evalGlobalRelativePosition(), this->WvP, this->WomegaP);
    this->updVel = false;
  }
  // Leaves the flag set: every evaluation recomputes, the pose moves with the parent.
  void updateAccelerations() override {
    RelativeKinematics::accelerations(reference(), evalGlobalRelativePosition(), this->WaP, this->WpsiP);
  }
  void updateJacobians(int j = 0) override {
    RelativeKinematics::jacobians(reference(), evalGlobalRelativePosition(), j, this->WJP[j], this->WJR[j]);
    this->updJac[j] = false;
  }
  void updateGyroscopicAccelerations() override {
    RelativeKinematics::gyroscopicAccelerations(reference(), evalGlobalRelativePosition(), this->WjP, this->WjR);
    this->updGA = false;
  }

  // A frame of this system only (refused naming both systems; checked again at the
  // initialisation, where a frame given one before it was added is checked).
  void setFrameOfReference(Frame *frame) {
    refuseOtherSystemsWhereGiven(*this, {{frame, "frame"}});
    R = frame;
  }
  Frame *getFrameOfReference() const { return R; }
  void setRelativePosition(const talvix::Vec3 &r) {
    refuseNonFinitePosition(*this, r);
    RrRP = r;
  }
  void setRelativeOrientation(const talvix::SqrMat3 &A) {
    refuseNonRotation(*this, A);
    ARP = A;
  }
  const talvix::Vec3 &getRelativePosition() const { return RrRP; }
  const talvix::SqrMat3 &getRelativeOrientation() const { return ARP; }
  const talvix::Vec3 &evalGlobalRelativePosition() {
    if (this->updPos) updatePositions();
    return WrRP;
  }

 protected:
  // R, or a located error: every update needs it.
  Frame &reference() const {
    if (!R)
      this->throwError(std::string("(") + kind + "::update): frame \"" + this->name + "\" has no frame of reference");
    return *R;
  }
  Frame *R{nullptr};
  talvix::Vec3 RrRP;
  talvix::Vec3 WrRP;
  talvix::SqrMat3 ARP;

 private:
  const char *kind;
};

} // namespace Jorvak

#endif
