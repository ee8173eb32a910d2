#ifndef JORVAK_CONTACT_KINEMATICS_WB_TERMS_H
#define JORVAK_CONTACT_KINEMATICS_WB_TERMS_H

// What the closed-form pair classes share (private to the library): small vector
// arithmetic on fixed vectors and the one formula of the acceleration terms.
//
// With d_k the columns of the orientation of contour frame 0, the relative velocities are
// gd_k = d_k . (v1 - v0), v_i the velocity of the material point of contour i at its
// contact point x_i. Their time derivative is
//   d_k . (a1 - a0) + d'_k . (v1 - v0) + d_k . (w1 x (x1' - v1) - w0 x (x0' - v0)),
// a_i the material accelerations (Jacobians times accelerations plus the frames' own
// gyroscopic terms). The last two terms are what a pair class adds to wb. Each pair class
// gives the rates of its contact points x_i' and of frame 0's columns d'_k; the formula is
// then the same whichever contour comes first.

#include <cmath>
#include <stdexcept>
#include <vector>

#include "kernel/bodies/frame.h"

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/numerics/epsroot.h"
#include "matrix/matrices.h"

namespace Jorvak {
namespace ContactKinematicsDetail {

inline double dot(const talvix::Vec3 &a, const talvix::Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }

inline talvix::Vec3 cross(const talvix::Vec3 &a, const talvix::Vec3 &b) {
  talvix::Vec3 c(talvix::NONINIT);
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
  return c;
}

inline double norm(const talvix::Vec3 &a) { return std::sqrt(dot(a, a)); }

inline talvix::Vec3 column(const talvix::SqrMat3 &A, int j) {
  talvix::Vec3 c(talvix::NONINIT);
  c(0) = A(0, j);
  c(1) = A(1, j);
  c(2) = A(2, j);
  return c;
}

inline void setColumn(talvix::SqrMat3 &A, int j, const talvix::Vec3 &c) {
  A(0, j) = c(0);
  A(1, j) = c(1);
  A(2, j) = c(2);
}

inline void setColumns(talvix::SqrMat3 &A, const talvix::Vec3 &n, const talvix::Vec3 &t, const talvix::Vec3 &b) {
  setColumn(A, 0, n);
  setColumn(A, 1, t);
  setColumn(A, 2, b);
}

// Which contour of the pair is the shape First (a dynamic type test on contour 0; the other
// contour is taken as Other without a test).
template <class First, class Other>
void assignPair(const std::vector<Contour *> &c, int &ifirst, First *&first, int &iother, Other *&other) {
  if (c[0] && (first = dynamic_cast<First *>(c[0]))) {
    ifirst = 0;
    iother = 1;
  } else {
    ifirst = 1;
    iother = 0;
    first = static_cast<First *>(c[1]);
  }
  other = static_cast<Other *>(c[iother]);
}

// Position, orientation, velocity and angular velocity of a contour's frame.
struct FrameMotion {
  explicit FrameMotion(Frame &R)
      : r(R.evalPosition()), A(R.evalOrientation()), v(R.evalVelocity()), om(R.evalAngularVelocity()) {}
  const talvix::Vec3 &r;
  const talvix::SqrMat3 &A;
  const talvix::Vec3 &v, &om;
};

// The angle in [0, 2 pi) of the x-y components of a direction given in a contour's frame.
inline double azimuth(const talvix::Vec3 &nK) {
  const double a = std::atan2(nK(1), nK(0));
  return a < 0 ? a + 2 * M_PI : a;
}

// Clamped to [-1, 1], so that rounding never takes acos/asin out of their domain.
inline double clampUnit(double x) { return x > 1 ? 1 : (x < -1 ? -1 : x); }

// The time derivative of orthonormal(n) for a unit n moving at the rate nd (zero where
// orthonormal takes its fixed value).
talvix::Vec3 orthonormalRate(const talvix::Vec3 &n, const talvix::Vec3 &nd);

// Adds the acceleration terms of the contact point (see above) from the rates of the two
// contact points and of frame 0's columns (dd[0] normal, dd[1], dd[2] tangents).
void addAccelerationTerms(ContactPoint &contact, const talvix::Vec3 &x0d, const talvix::Vec3 &x1d,
                          const talvix::Vec3 dd[3]);

// The same when frame 0's columns turn with the angular velocity om.
void addAccelerationTermsRotating(ContactPoint &contact, const talvix::Vec3 &x0d, const talvix::Vec3 &x1d,
                                  const talvix::Vec3 &om);

// The same when frame a's columns change at the rates dd and frame (1 - a)'s columns are
// frame a's times the signs s; xad and xbd are the rates of the contact points on the
// contours of frame a and of the other frame.
void addAccelerationTermsFrom(ContactPoint &contact, int a, const talvix::Vec3 &xad, const talvix::Vec3 &xbd,
                              const talvix::Vec3 dd[3], const double s[3]);

// Rate of a unit direction m = d / |d| for a moving d.
inline talvix::Vec3 unitRate(const talvix::Vec3 &m, double length, const talvix::Vec3 &dd) {
  return (dd - dot(m, dd) * m) * (1 / length);
}

// The first tangent of a sphere (orientation A, angular velocity om) at the point of
// outward normal m, as the sphere's parameters give it, and its rate for m moving at md.
void sphereTangent(const talvix::SqrMat3 &A, const talvix::Vec3 &om, const talvix::Vec3 &m, const talvix::Vec3 &md,
                   talvix::Vec2 &zeta, talvix::Vec3 &u, talvix::Vec3 &ud);

// A frame with normal m (rate md) whose second tangent is the unit part of z (rate zd)
// perpendicular to m: columns m, t = unit(z x m), m x t; where z is along m, the tangent
// falls back to tf (rate tfd).
struct AxisFrame {
  talvix::Vec3 n, t, w, nd, td, wd;
  AxisFrame(const talvix::Vec3 &m, const talvix::Vec3 &z, const talvix::Vec3 &tf);
  // With the rates of the columns.
  AxisFrame(const talvix::Vec3 &m, const talvix::Vec3 &md, const talvix::Vec3 &z, const talvix::Vec3 &zd,
            const talvix::Vec3 &tf, const talvix::Vec3 &tfd);
  void write(talvix::SqrMat3 &A) const { setColumns(A, n, t, w); }
};

// num / den, the rate of a contact parameter; a vanishing den makes the system of the rates
// singular, reported as the LU solver reports a singular system.
inline double parameterRate(double num, double den) {
  if (den == 0) throw std::runtime_error("Exception in slvLU: dgesv exited with info=2");
  return num / den;
}

// The offset of a point from an axis a through r: axial coordinate h, radial offset dp
// of length rho, radial unit vector e (the frame's x axis on the axis); with rates for a
// point moving at v relative to the axis's origin velocity (om the axis's angular velocity).
struct AxialOffset {
  talvix::Vec3 a, dp, e, ad, dpd, ed;
  double h, rho, hd{0}, rhod{0};
  AxialOffset(const talvix::SqrMat3 &A, int axis, const talvix::Vec3 &d, const talvix::Vec3 &om,
              const talvix::Vec3 *dd) {
    a = column(A, axis);
    h = dot(a, d);
    dp = d - h * a;
    rho = norm(dp);
    const bool onAxis = rho < epsroot;
    e = onAxis ? column(A, axis == 0 ? 1 : 0) : dp * (1 / rho);
    if (!dd) return;
    ad = cross(om, a);
    hd = dot(ad, d) + dot(a, *dd);
    dpd = *dd - hd * a - h * ad;
    rhod = dot(e, dpd);
    ed = onAxis ? cross(om, e) : unitRate(e, rho, dpd);
  }
};

// Whether the point adds anything at all (a normal entry or sticking friction).
bool wantsAccelerationTerms(const ContactPoint &contact);

} // namespace ContactKinematicsDetail
} // namespace Jorvak

#endif
