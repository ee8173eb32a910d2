#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_FFR_CONTOUR_FRAMES_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_FFR_CONTOUR_FRAMES_H

// The kinematics of a contour frame on a floating-frame body, shared by its NURBS contours:
// the contour point lies at r from K's origin (world axes) and moves relative to K with v_rel
// (the deformation's velocity, world axes). Allocates nothing once the frame's Jacobian has
// its width.

#include <string>

#include "kernel/bodies/frame.h"
#include "modules/flexiblebody/contours/frame_columns.h"

namespace JorvakFlexibleBody {
namespace contour_detail {

// v = v_K + ω_K × r + v_rel.
inline void setFrameVelocity(Jorvak::Frame &F, Jorvak::Frame &K, const talvix::Vec3 &r, const talvix::Vec3 &vRel) {
  F.setVelocity(K.evalVelocity() + cross(K.evalAngularVelocity(), r) + vRel);
}

// j = j_K + ψ_K × r + ω_K × (ω_K × r) + 2·ω_K × v_rel.
inline void setFrameGyroscopicAcceleration(Jorvak::Frame &F, Jorvak::Frame &K, const talvix::Vec3 &r,
                                           const talvix::Vec3 &vRel) {
  const talvix::Vec3 &om = K.evalAngularVelocity();
  F.setGyroscopicAccelerationOfTranslation(cross(K.evalGyroscopicAccelerationOfRotation(), r) +
                                           K.evalGyroscopicAccelerationOfTranslation() + cross(om, cross(om, r)) +
                                           2 * cross(om, vRel));
}

// Empty when the frame's Jacobian of set j can take the elastic columns (its width that of K
// and at least ne); otherwise what is wrong.
inline std::string jacobianWidthProblem(Jorvak::Frame &F, Jorvak::Frame &K, int j, int ne) {
  const int h = F.gethSize(j), w = K.evalJacobianOfTranslation(j).cols();
  if (h == w && h >= ne) return "";
  return "frame \"" + F.getName() + "\" has the Jacobian width " + std::to_string(h) +
         "; it needs that of the body's frame K, " + std::to_string(w) + ", and at least its " + std::to_string(ne) +
         " modes.";
}

// J = J_K,T − r̃·J_K,R, plus A_K·mode(k) (the point's shape vector of mode k, in K) in column
// h − ne + k. The width is checked by jacobianWidthProblem.
template <class Mode>
void setFrameJacobian(Jorvak::Frame &F, Jorvak::Frame &K, int j, const talvix::Vec3 &r, int ne, Mode mode) {
  const int h = F.gethSize(j);
  const talvix::Mat3xV &JR = K.evalJacobianOfRotation(j), &JT = K.evalJacobianOfTranslation(j);
  talvix::Mat3xV &J = F.getJacobianOfTranslation(j, false);
  if (J.cols() != h) J.resize(h, talvix::NONINIT);
  for (int c = 0; c < h; ++c) {
    const double a = JR(0, c), b = JR(1, c), d = JR(2, c);
    J(0, c) = JT(0, c) - (r(1) * d - r(2) * b);
    J(1, c) = JT(1, c) - (r(2) * a - r(0) * d);
    J(2, c) = JT(2, c) - (r(0) * b - r(1) * a);
  }
  const talvix::SqrMat3 &A = K.evalOrientation();
  for (int k = 0; k < ne; ++k) {
    const talvix::Vec3 x = A * mode(k);
    for (int c = 0; c < 3; ++c) J(c, h - ne + k) += x(c);
  }
}

} // namespace contour_detail
} // namespace JorvakFlexibleBody

#endif
