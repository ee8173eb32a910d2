#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_FRAME_COLUMNS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_FRAME_COLUMNS_H

// Small written-out vector operations of the contact kinematics of this folder (per contact
// point and step: no temporaries beyond the fixed-size results).

#include "matrix/matrices.h"

namespace JorvakFlexibleBody {
namespace contour_detail {

inline double dot(const talvix::Vec3 &a, const talvix::Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }

inline talvix::Vec3 cross(const talvix::Vec3 &a, const talvix::Vec3 &b) {
  talvix::Vec3 c;
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
  return c;
}

// The columns of a frame's orientation.
inline void setColumns(talvix::SqrMat3 &A, const talvix::Vec3 &a, const talvix::Vec3 &b, const talvix::Vec3 &c) {
  for (int r = 0; r < 3; ++r) {
    A(r, 0) = a(r);
    A(r, 1) = b(r);
    A(r, 2) = c(r);
  }
}

} // namespace contour_detail
} // namespace JorvakFlexibleBody

#endif
