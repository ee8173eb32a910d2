/*
 * Finds a tyre's lowest point over a road and writes the gap, the contact axes and the two contact
 * points. Both searches build ContactAxes from the wheel axis and a road normal, let lowestPoint
 * place T for the section's kind and shift it when the gap is negative. onPlane does this once;
 * onSpatialContour first iterates on the road parameters, through the residual of the shape object
 * it has just filled. That shape data, the elliptic flag and the iteration count stay in the
 * search object, so it serves one search at a time.
 */
#include "kernel/links/tyre_contact_search.h"

#include <algorithm>
#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/tyre.h"
#include "kernel/numerics/epsroot.h"

using namespace talvix;

namespace Jorvak {

namespace {

double dot(const Vec3 &a, const Vec3 &b) { return a(0) * b(0) + a(1) * b(1) + a(2) * b(2); }


// b + s·d
Vec3 along(const Vec3 &b, double s, const Vec3 &d) {
  Vec3 r(NONINIT);
  for (int i = 0; i < 3; ++i) r(i) = b(i) + s * d(i);
  return r;
}

// The frame of a contact between a wheel of axis a and a road of normal n: the contact axes,
// the part w of n in the wheel plane and its unit vector. False when a lies along n.
struct ContactAxes {
  SqrMat3 AC{NONINIT};
  Vec3 wHat{NONINIT};
  double wNorm{0}, sinGamma{0};
  // Expects a and n of unit length: |a x n| and |w| are then both the cosine of the camber, and ty
  // needs no normalising. The negated tests below also reject values that are not a number.
  bool set(const Vec3 &a, const Vec3 &n) {
    const Vec3 t = crossProduct(a, n);
    const double tn = std::sqrt(dot(t, t));
    sinGamma = dot(a, n);
    const Vec3 w = along(n, -sinGamma, a);
    wNorm = std::sqrt(dot(w, w));
    // Below this the wheel lies flat on the road: no rolling direction.
    if (!(tn > 1e-12) || !(wNorm > 1e-12)) return false;
    Vec3 tx(NONINIT);
    for (int i = 0; i < 3; ++i) tx(i) = t(i) / tn;
    const Vec3 ty = crossProduct(n, tx);
    for (int i = 0; i < 3; ++i) {
      AC(i, 0) = tx(i);
      AC(i, 1) = ty(i);
      AC(i, 2) = n(i);
      wHat(i) = w(i) / wNorm;
    }
    return true;
  }
};

// The tyre's lowest point T towards the road and the direction along which P1 moves onto the
// road in penetration (P1 = T - min(0, g)·shift, g = n·(T - Q)).
void lowestPoint(const TyreSection &s, const Vec3 &rR, const ContactAxes &c, Vec3 &T, Vec3 &shift) {
  const double n[3] = {c.AC(0, 2), c.AC(1, 2), c.AC(2, 2)};
  switch (s.kind) {
    case TyreSection::thinDisc:
      // Along the wheel plane: n·w^ = |w|, so the shift w^/|w| reaches the road.
      for (int i = 0; i < 3; ++i) {
        T(i) = rR(i) - s.r0 * c.wHat(i);
        // As n·shift = 1, the correction closes the gap exactly: with |w| = 0.8 and g = -0.04 the
        // point moves 0.05 in the wheel plane and 0.04 along n.
        shift(i) = c.wHat(i) / c.wNorm;
      }
      return;
    case TyreSection::circular:
      for (int i = 0; i < 3; ++i) {
        T(i) = rR(i) - (s.r0 - s.p0) * c.wHat(i) - s.p0 * n[i];
        shift(i) = n[i];
      }
      return;
    case TyreSection::elliptical: {
      const double gamma = std::asin(c.sinGamma), ae = s.p0, be = s.p1;
      // phi is the ellipse parameter at which the tangent is parallel to the road. With ae = be it
      // equals gamma and u2 becomes -(r0 - p0)·cos(gamma) - p0, as for the circular section; at
      // gamma = 0, u1 = 0 and u2 = -r0.
      const double phi = std::atan(std::tan(gamma) * ae / be);
      const double cg = std::cos(gamma), sg = std::sin(gamma);
      const double lateral = -ae * std::sin(phi), radial = be * (1 - std::cos(phi)) - s.r0;
      const double u1 = cg * lateral - sg * radial, u2 = sg * lateral + cg * radial;
      for (int i = 0; i < 3; ++i) {
        T(i) = rR(i) + c.AC(i, 1) * u1 + c.AC(i, 2) * u2;
        shift(i) = n[i];
      }
      return;
    }
  }
}

// The tyre's lowest point T for the road point Q and the gap n·(T - Q).
double gapTo(const TyreSection &s, Frame &R, const ContactAxes &c, const Vec3 &Q, Vec3 &T, Vec3 &shift) {
  lowestPoint(s, R.evalPosition(), c, T, shift);
  double g = 0;
  for (int i = 0; i < 3; ++i) g += c.AC(i, 2) * (T(i) - Q(i));
  return g;
}

double maxNorm(const Vec2 &v) { return std::max(std::fabs(v(0)), std::fabs(v(1))); }

// Both entries vanish when T lies on the road normal through Q. The tangents are not normalised
// here, so the solver's tolerance scales with their length.
Vec2 tangentialResidual(Contour &road, const Vec2 &zeta, const Vec3 &T) {
  const Vec3 Q = road.evalPosition(zeta);
  const Vec3 u = road.evalWu(zeta), v = road.evalWv(zeta);
  Vec3 d(NONINIT);
  for (int i = 0; i < 3; ++i) d(i) = T(i) - Q(i);
  Vec2 F(NONINIT);
  F(0) = dot(u, d);
  F(1) = dot(v, d);
  return F;
}

Vec toVec(const Vec2 &v) {
  Vec r(2, NONINIT);
  r(0) = v(0);
  r(1) = v(1);
  return r;
}

Vec2 toVec2(const Vec &v) {
  Vec2 r(NONINIT);
  r(0) = v(0);
  r(1) = v(1);
  return r;
}

// Marks a road point without contact axes, which makes the solver shorten its step or stop. Both
// entries are set because maxNorm can pass over one in the second place only.
const Vec2 notANumber2() {
  Vec2 r(NONINIT);
  r(0) = r(1) = std::nan("");
  return r;
}

} // namespace

FuncPairSpatialContourCircularShape::~FuncPairSpatialContourCircularShape() = default;
FuncPairSpatialContourEllipticalShape::~FuncPairSpatialContourEllipticalShape() = default;

Vec FuncPairSpatialContourCircularShape::operator()(const Vec &zeta) { return toVec(residual(toVec2(zeta))); }

Vec2 FuncPairSpatialContourCircularShape::residual(const Vec2 &zeta) {
  Frame &R = *tyre->getFrameOfReference();
  ContactAxes c;
  if (!c.set(R.evalOrientation().col(1), road->evalWn(zeta))) return notANumber2();
  // The crown centre can replace the lowest point: they differ by rho along n, which is
  // perpendicular to the tangents and adds nothing to the residual.
  const Vec3 C = along(R.evalPosition(), -(r0 - rho), c.wHat);
  return tangentialResidual(*road, zeta, C);
}

Vec FuncPairSpatialContourEllipticalShape::operator()(const Vec &zeta) { return toVec(residual(toVec2(zeta))); }

Vec2 FuncPairSpatialContourEllipticalShape::residual(const Vec2 &zeta) {
  Frame &R = *tyre->getFrameOfReference();
  ContactAxes c;
  if (!c.set(R.evalOrientation().col(1), road->evalWn(zeta))) return notANumber2();
  TyreSection s;
  s.kind = TyreSection::elliptical;
  s.r0 = r0;
  s.p0 = ae;
  s.p1 = be;
  Vec3 T(NONINIT), shift(NONINIT);
  lowestPoint(s, R.evalPosition(), c, T, shift);
  return tangentialResidual(*road, zeta, T);
}

TyreContactSearch::Status TyreContactSearch::onPlane(Tyre &tyre, const TyreSection &s, const Vec3 &O, const Vec3 &n,
                                                     TyreContactPoint &p) {
  iter = 0;
  Frame &R = *tyre.getFrameOfReference();
  ContactAxes c;
  if (!c.set(R.evalOrientation().col(1), n)) return axisAlongNormal;
  Vec3 T(NONINIT), shift(NONINIT);
  const double g = gapTo(s, R, c, O, T, shift);
  p.g = g;
  p.AC = c.AC;
  // With g = 0.02, P1 stays at T and P0 lies 0.02 from it against n; with g = -0.02, P1 is shifted
  // onto the plane and P0 equals it.
  p.WrOP1 = along(T, -std::min(0., g), shift);
  p.WrOP0 = along(p.WrOP1, -std::max(0., g), n);
  return found;
}

Vec2 TyreContactSearch::residual(const Vec2 &zeta) {
  return elliptic ? ellipse.residual(zeta) : circle.residual(zeta);
}

TyreContactSearch::Status TyreContactSearch::onSpatialContour(Contour &road, Tyre &tyre, const TyreSection &s,
                                                              const Vec2 &zeta0, double tolerance,
                                                              TyreContactPoint &p) {
  elliptic = s.kind == TyreSection::elliptical;
  if (elliptic)
    ellipse.set(s.r0, s.p0, s.p1, &road, &tyre);
  else
    circle.set(s.r0, s.kind == TyreSection::circular ? s.p0 : 0, &road, &tyre);

  // Damped Newton steps with a forward-difference Jacobian of the 2 x 2 system.
  const int itmax = 50, kmax = 50;
  Vec2 z = zeta0;
  Vec2 F = residual(z);
  double nrm = maxNorm(F);
  iter = 0;
  // The negation lets a residual that is not a number into the loop, where the finite test stops
  // it, instead of passing it as converged.
  while (!(nrm <= tolerance)) {
    if (iter >= itmax || !std::isfinite(nrm)) {
      p.zeta = z;
      return notConverged;
    }
    double J[2][2];
    for (int i = 0; i < 2; ++i) {
      const double zi = z(i);
      double delta = epsroot / 2, zp;
      // Doubles the increment from epsroot until it survives rounding: at zi = 2^30 doubles are
      // 2^-22 apart, so adding 2^-26 would leave zp = zi. The finite test on delta ends the loop
      // when zi is not finite.
      do {
        delta *= 2;
        zp = zi + delta;
      } while (!(std::fabs(zp - zi) >= epsroot) && std::isfinite(delta));
      z(i) = zp;
      const Vec2 Fi = residual(z);
      z(i) = zi;
      J[0][i] = (Fi(0) - F(0)) / delta;
      J[1][i] = (Fi(1) - F(1)) / delta;
    }
    const double det = J[0][0] * J[1][1] - J[0][1] * J[1][0];
    if (!(std::fabs(det) > 0) || !std::isfinite(det)) {
      p.zeta = z;
      return notConverged;
    }
    // Solves J·dx = F by Cramer's rule: J = diag(2, 4) and F = (2, 4) give dx = (1, 1), which is
    // then subtracted.
    const double dx0 = (J[1][1] * F(0) - J[0][1] * F(1)) / det, dx1 = (J[0][0] * F(1) - J[1][0] * F(0)) / det;
    Vec2 zn(NONINIT), Fn(NONINIT);
    double alpha = 1, nrmNew = nrm;
    // Halves the step until the norm drops strictly; a trial that is not a number fails the
    // comparison and is halved too.
    for (int k = 0; k < kmax; ++k, alpha /= 2) {
      zn(0) = z(0) - alpha * dx0;
      zn(1) = z(1) - alpha * dx1;
      Fn = residual(zn);
      nrmNew = maxNorm(Fn);
      if (nrmNew < nrm) break;
    }
    ++iter;
    if (!(nrmNew < nrm)) {
      // No step along the Newton direction lowers the residual: stagnation.
      p.zeta = zn;
      return notConverged;
    }
    z = zn;
    F = Fn;
    nrm = nrmNew;
  }

  const Vec3 n = road.evalWn(z);
  ContactAxes c;
  Frame &R = *tyre.getFrameOfReference();
  if (!c.set(R.evalOrientation().col(1), n)) {
    p.zeta = z;
    return axisAlongNormal;
  }
  const Vec3 Q = road.evalPosition(z);
  Vec3 T(NONINIT), shift(NONINIT);
  const double g = gapTo(s, R, c, Q, T, shift);
  p.zeta = z;
  p.AC = c.AC;
  p.WrOP0 = Q;
  // Too deep counts as no contact: with a thickness of 0.1, g = -0.12 is reported as 1, while g =
  // -0.05 is kept and P1 is shifted onto the tangent plane at Q.
  if (road.isZetaOutside(z) || g < -road.getThickness()) {
    p.g = 1;
    p.WrOP1 = T;
  } else {
    p.g = g;
    p.WrOP1 = along(T, -std::min(0., g), shift);
  }
  return found;
}

} // namespace Jorvak
