#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_FRAME_COLUMNS_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_FRAME_COLUMNS_H

// Small written-out vector operations of the contact kinematics of this folder (per contact
// point and step: no temporaries beyond the fixed-size results).

#include <cmath>

#include "matrix/matrices.h"

namespace JorvakFlexibleBody {
namespace contour_detail {

// The point (first three entries) of row r of a NURBS evaluation (point, derivatives, … by row).
inline talvix::Vec3 row3(const talvix::MatVx4 &M, int r) {
  talvix::Vec3 v;
  for (int k = 0; k < 3; ++k) v(k) = M(r, k);
  return v;
}

inline double dot(const talvix::Vec3 &a, const talvix::Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }

inline talvix::Vec3 cross(const talvix::Vec3 &a, const talvix::Vec3 &b) {
  talvix::Vec3 c;
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
  return c;
}

// d/dx of a/|a|, given a and its derivative a'.
inline talvix::Vec3 unitRate(const talvix::Vec3 &a, const talvix::Vec3 &ad) {
  const double l2 = dot(a, a), l = std::sqrt(l2);
  const double f = dot(a, ad) / (l2 * l);
  talvix::Vec3 r;
  for (int k = 0; k < 3; ++k) r(k) = ad(k) / l - f * a(k);
  return r;
}

// The rate of the unit normal (s × t)/|s × t| for the rates sd, td of the tangents s, t.
inline talvix::Vec3 normalRate(const talvix::Vec3 &s, const talvix::Vec3 &t, const talvix::Vec3 &sd,
                               const talvix::Vec3 &td) {
  return unitRate(cross(s, t), cross(s, td) + cross(sd, t));
}

// The rate of v = n × u for the rates nd, ud of n and u.
inline talvix::Vec3 crossRate(const talvix::Vec3 &n, const talvix::Vec3 &u, const talvix::Vec3 &nd,
                              const talvix::Vec3 &ud) {
  return cross(nd, u) + cross(n, ud);
}

// A contour's tangents s, t at a point and their rates sd, td (along one parameter, or in
// time at fixed parameters).
struct TangentRates {
  talvix::Vec3 s, t, sd, td;
};

inline talvix::Vec3 unit(const talvix::Vec3 &a) { return (1 / std::sqrt(dot(a, a))) * a; }

// The rates of the normal n = (s × t)/|s × t| and of v = n × u (u = s/|s|) for the rates of
// the tangents; the axes of the contour frame of a spatial surface.
inline talvix::Vec3 normalRate(const TangentRates &r) { return normalRate(r.s, r.t, r.sd, r.td); }
inline talvix::Vec3 binormalRate(const TangentRates &r) {
  return crossRate(unit(cross(r.s, r.t)), unit(r.s), normalRate(r), unitRate(r.s, r.sd));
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
