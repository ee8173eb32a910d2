#ifndef JORVAK_BODIES_RELATIVE_KINEMATICS_H
#define JORVAK_BODIES_RELATIVE_KINEMATICS_H

// The motion of a point P rigidly attached to a frame of reference R at the world offset
// WrRP: what fixed and floating relative frames and floating contour frames share. Every
// quantity of R is read through its eval accessors. Nothing here allocates.

#include "kernel/bodies/frame.h"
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

// JR = JR(R); JP = JP(R) - tilde(WrRP) JR(R), column by column JP(R) + JR(R) x WrRP. Only
// the columns both matrices have are written.
inline void jacobians(Frame &R, const talvix::Vec3 &WrRP, int j, talvix::Mat3xV &WJP, talvix::Mat3xV &WJR) {
  const talvix::Mat3xV &JPR = R.evalJacobianOfTranslation(j);
  const talvix::Mat3xV &JRR = R.evalJacobianOfRotation(j);
  const int n = WJP.cols() < JRR.cols() ? WJP.cols() : JRR.cols();
  const int nR = WJR.cols() < JRR.cols() ? WJR.cols() : JRR.cols();
  for (int k = 0; k < nR; ++k)
    for (int i = 0; i < 3; ++i) WJR(i, k) = JRR(i, k);
  for (int k = 0; k < n; ++k) {
    const double w0 = JRR(0, k), w1 = JRR(1, k), w2 = JRR(2, k);
    WJP(0, k) = JPR(0, k) + (w1 * WrRP(2) - w2 * WrRP(1));
    WJP(1, k) = JPR(1, k) + (w2 * WrRP(0) - w0 * WrRP(2));
    WJP(2, k) = JPR(2, k) + (w0 * WrRP(1) - w1 * WrRP(0));
  }
}

} // namespace RelativeKinematics
} // namespace Jorvak

#endif
