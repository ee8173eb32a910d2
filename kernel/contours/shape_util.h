#ifndef JORVAK_CONTOURS_SHAPE_UTIL_H
#define JORVAK_CONTOURS_SHAPE_UTIL_H

// Frame arithmetic the shapes share. Private to the library.

#include "kernel/bodies/frame.h"

namespace Jorvak {
namespace shape_util {

// Column c of R's orientation: one of R's axes in world coordinates (R brought up to date).
inline talvix::Vec3 axis(Frame &R, int c) {
  const talvix::SqrMat3 &A = R.evalOrientation();
  return talvix::Vec3({A(0, c), A(1, c), A(2, c)});
}

// A world point in the coordinates of R: AWRᵀ (W − WrOR), with R's pose as it stands.
inline talvix::Vec3 inFrame(const Frame &R, const talvix::Vec3 &W) {
  const talvix::Vec3 &o = R.getPosition();
  const talvix::SqrMat3 &A = R.getOrientation();
  talvix::Vec3 K;
  for (int i = 0; i < 3; ++i) K(i) = A(0, i) * (W(0) - o(0)) + A(1, i) * (W(1) - o(1)) + A(2, i) * (W(2) - o(2));
  return K;
}

// The same with R brought up to date first.
inline talvix::Vec3 inFrameNow(Frame &R, const talvix::Vec3 &W) {
  R.evalPosition();
  return inFrame(R, W);
}

// AWR K and WrOR + AWR K, R brought up to date: what the rigid contour computes, written out
// for the shapes whose evaluations are per-step hot paths.
inline talvix::Vec3 toWorld(Frame &R, const talvix::Vec3 &K) {
  const talvix::SqrMat3 &A = R.evalOrientation();
  talvix::Vec3 W(talvix::NONINIT);
  for (int i = 0; i < 3; ++i) W(i) = A(i, 0) * K(0) + A(i, 1) * K(1) + A(i, 2) * K(2);
  return W;
}
inline talvix::Vec3 positionInWorld(Frame &R, const talvix::Vec3 &K) {
  const talvix::Vec3 W = toWorld(R, K);
  const talvix::Vec3 &o = R.evalPosition();
  return talvix::Vec3({o(0) + W(0), o(1) + W(1), o(2) + W(2)});
}

} // namespace shape_util
} // namespace Jorvak

#endif
