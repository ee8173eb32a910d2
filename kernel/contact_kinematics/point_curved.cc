/*
 * Computes gap, contact frames and acceleration terms for a point against a sphere, circle,
 * cylinder or frustum flank, without iteration. In each class assignContours sorts out which
 * contour is the point, updateg builds the curved contour's frame from the point's offset and
 * writes it, and updatewb derives the same columns again together with their rates. Since updatewb
 * starts from the bodies' current positions and velocities, it has to see the same state as the
 * updateg before it. Degenerate offsets are handled alike in both, or the rates would belong to
 * another frame.
 */
#include "kernel/contact_kinematics/point_curved.h"

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/cylinder_contact.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/frustum.h"
#include "kernel/contours/point.h"
#include "kernel/contours/sphere.h"
#include "kernel/numerics/epsroot.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

// One of the two contours has to be a Point: if the first is not, the second is cast without a
// check. With two points the first one is taken. The callers cast the returned contour down to
// their own type, also unchecked.
RigidContour *ContactKinematicsPointCurved::assignPoint(const std::vector<Contour *> &contour_, int &iother) {
  if (contour_[0] && (point = dynamic_cast<Point *>(contour_[0]))) {
    ipoint = 0;
    iother = 1;
  } else {
    ipoint = 1;
    iother = 0;
    point = static_cast<Point *>(contour_[1]);
  }
  return static_cast<RigidContour *>(contour_[iother]);
}

// Turning n and t around while keeping b leaves the point's frame with the same handedness as the
// curved one.
void ContactKinematicsPointCurved::writeFrames(ContactPoint &contact, int icurved, const Vec3 &n, const Vec3 &t,
                                               const Vec3 &b, const Vec3 &x) {
  ContourFrame &fc = contact.contourFrame(icurved), &fp = contact.contourFrame(ipoint);
  setColumns(fc.getOrientation(false), n, t, b);
  setColumns(fp.getOrientation(false), -n, -t, b);
  fc.getPosition(false) = x;
  fp.getPosition(false) = point->getFrame()->evalPosition();
}

// The signs repeat the column signs of writeFrames (-n, -t, b) and must change along with them.
// The point's own velocity serves as that of its contact point.
void ContactKinematicsPointCurved::addTerms(ContactPoint &contact, int icurved, const Vec3 &xd, const Vec3 dd[3]) {
  static const double signs[3] = {-1, -1, 1};
  addAccelerationTermsFrom(contact, icurved, xd, point->getFrame()->evalVelocity(), dd, signs);
}

// Sphere ----------------------------------------------------------------------------------

void ContactKinematicsPointSphere::assignContours(const std::vector<Contour *> &contour_) {
  sphere = static_cast<Sphere *>(assignPoint(contour_, isphere));
}

void ContactKinematicsPointSphere::updateg(ContactPoint &contact, int i) {
  (void)i;
  Frame &S = *sphere->getFrame();
  const Vec3 &rS = S.evalPosition();
  const SqrMat3 &AS = S.evalOrientation();
  const Vec3 d = point->getFrame()->evalPosition() - rS;
  const double l = norm(d);
  // At the centre every direction is normal: take the sphere's x axis.
  const Vec3 n = l >= epsroot ? d * (1 / l) : column(AS, 0);
  Vec2 &zS = contact.contourFrame(isphere).getZeta(false);
  // The angles have to be known before evalWu, which takes the tangent from them. They are
  // measured in the sphere's own frame.
  zS = computeAnglesOnUnitSphere(AS.T() * n);
  const Vec3 u = sphere->evalWu(zS);
  writeFrames(contact, isphere, n, u, cross(n, u), rS + sphere->getRadius() * n);
  contact.contourFrame(ipoint).getZeta(false) =
      computeAnglesOnUnitSphere(point->getFrame()->evalOrientation().T() * (-n));
  // For d = (0, 3, 4) and radius 4.5, l is 5 and the gap 0.5.
  contact.normalGap() = dot(n, d) - sphere->getRadius();
}

void ContactKinematicsPointSphere::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  FrameMotion S(*sphere->getFrame());
  Frame &P = *point->getFrame();
  const Vec3 d = P.evalPosition() - S.r;
  const double l = norm(d);
  Vec3 n, nd;
  if (l >= epsroot) {
    n = d * (1 / l);
    nd = unitRate(n, l, P.evalVelocity() - S.v);
  } else {
    n = column(S.A, 0);
    // The fallback normal is fixed to the sphere, so it turns with the sphere's angular velocity.
    nd = cross(S.om, n);
  }
  Vec2 zeta;
  Vec3 u, ud;
  sphereTangent(S.A, S.om, n, nd, zeta, u, ud);
  // The third column is n x u, so its rate follows from the product rule.
  const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
  // The contact point is the centre plus the radius times n, and the radius is constant.
  addTerms(contact, isphere, S.v + sphere->getRadius() * nd, dd);
}

// Circle ----------------------------------------------------------------------------------

void ContactKinematicsPointCircle::assignContours(const std::vector<Contour *> &contour_) {
  circle = static_cast<Circle *>(assignPoint(contour_, icircle));
}

namespace {

// The circle's frame columns (n, t, w) for a point at the offset d from the centre, and
// their rates for d moving at dd (rates only when wanted).
struct CircleFrame {
  Vec3 n, t, w, nd, td, wd;
  double l;
  // For the circle's frame at the identity and d = (3, 0, 4), l is 5, n = (0.6, 0, 0.8), t = (0,
  // 1, 0) and w = (-0.8, 0, 0.6). n keeps its part along the circle's axis, and t stays in the
  // circle's plane. Without dd the rates are not computed and must not be read.
  CircleFrame(const SqrMat3 &A, const Vec3 &om, const Vec3 &d, const Vec3 *dd) {
    l = norm(d);
    const bool atCentre = l < epsroot;
    n = atCentre ? column(A, 0) : d * (1 / l);
    const Vec3 b = column(A, 2);
    const Vec3 c = cross(b, n);
    // The sine of the angle between n and the circle's axis, which vanishes when the point is over
    // the centre.
    const double lc = norm(c);
    // Over the axis every tangent of the circle's plane fits: take the frame's y axis.
    t = lc >= epsroot ? c * (1 / lc) : column(A, 1);
    w = cross(n, t);
    if (!dd) return;
    nd = atCentre ? cross(om, n) : unitRate(n, l, *dd);
    // t is the normalised b x n, so its rate needs both the turning of b and that of n. The
    // fallback tangent just turns with the circle.
    td = lc >= epsroot ? unitRate(t, lc, cross(cross(om, b), n) + cross(b, nd)) : cross(om, t);
    wd = cross(nd, t) + cross(n, td);
  }
};

} // namespace

void ContactKinematicsPointCircle::updateg(ContactPoint &contact, int i) {
  (void)i;
  Frame &C = *circle->getFrame();
  const Vec3 &rC = C.evalPosition();
  const SqrMat3 &AC = C.evalOrientation();
  const Vec3 d = point->getFrame()->evalPosition() - rC;
  CircleFrame f(AC, Vec3(), d, nullptr);
  const double side = circle->getSolid() ? 1 : -1;
  // Flipping n and t together leaves f.w right for both cases. The contact point keeps the
  // unflipped normal, since it lies on the same side of the centre for a solid circle and a ring.
  writeFrames(contact, icircle, side * f.n, side * f.t, f.w, rC + circle->getRadius() * f.n);
  contact.contourFrame(icircle).getZeta(false)(0) = azimuth(AC.T() * f.n);
  // At distance 1.5 from the centre of a circle of radius 2, a solid circle gives -0.5 and a ring
  // gives 0.5.
  contact.normalGap() = side * (dot(f.n, d) - circle->getRadius());
}

void ContactKinematicsPointCircle::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  FrameMotion C(*circle->getFrame());
  Frame &P = *point->getFrame();
  const Vec3 dd = P.evalVelocity() - C.v;
  CircleFrame f(C.A, C.om, P.evalPosition() - C.r, &dd);
  const double side = circle->getSolid() ? 1 : -1;
  // Same signs as the columns in updateg; a mismatch would pair the rates with another frame.
  const Vec3 rates[3] = {side * f.nd, side * f.td, f.wd};
  addTerms(contact, icircle, C.v + circle->getRadius() * f.nd, rates);
}

// Cylinder --------------------------------------------------------------------------------

void ContactKinematicsPointCylinder::assignContours(const std::vector<Contour *> &contour_) {
  cylinder = static_cast<Cylinder *>(assignPoint(contour_, icylinder));
}

// updateg and updatewb build the same CylinderContact and differ only in its last argument, so the
// other arguments have to be kept equal in both.
void ContactKinematicsPointCylinder::updateg(ContactPoint &contact, int i) {
  (void)i;
  CylinderContact(*cylinder, *point->getFrame(), 0, false)
      .write(contact, icylinder, ipoint, cylinder->getFrame()->evalOrientation());
}

void ContactKinematicsPointCylinder::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  // This addTerms belongs to CylinderContact and is not the one inherited from
  // ContactKinematicsPointCurved.
  CylinderContact(*cylinder, *point->getFrame(), 0, true).addTerms(contact, icylinder);
}

// Frustum ---------------------------------------------------------------------------------

void ContactKinematicsPointFrustum::assignContours(const std::vector<Contour *> &contour_) {
  frustum = static_cast<Frustum *>(assignPoint(contour_, ifrustum));
}

namespace {

// The flank frame of a frustum (axis y) for a point at the offset d: normal n, flank
// direction t (base to top), w = n x t and the gap; false outside the flank's band.
struct FlankFrame {
  Vec3 n, t, w, nd, td, wd;
  double g, gd;
  bool inContact;
  FlankFrame(const Frustum &F, const SqrMat3 &A, const Vec3 &d, const Vec3 &om, const Vec3 *dd) : o(A, 1, d, om, dd) {
    const double h = F.getHeight();
    // The slope below divides by the height, so a flat frustum is refused with an exception.
    if (std::fabs(h) < epsroot) throw std::runtime_error("Frustum with height = 0!");
    const double r0 = F.getRadii()(0), r1 = F.getRadii()(1);
    // The flank's radius at the point's height, interpolated linearly: radii 1 and 2 over a height
    // of 4 give 1.5 halfway up. The band of 0.05 is measured radially, here from 1.45 to 1.55, so
    // a point deeper inside counts as apart too.
    const double rl = r0 + o.h * (r1 - r0) / h;
    inContact = 0 <= o.h && o.h <= h && rl - 0.05 <= o.rho && o.rho <= rl + 0.05;
    // The columns and the gap are not computed in this case, so callers have to test inContact
    // before using them.
    if (!inContact) return;
    const double phi = std::atan((r1 - r0) / h), c = std::cos(phi), s = std::sin(phi);
    // For contact from inside, sigma reverses the normal and the gap together, so the foot of the
    // point stays the same.
    const double sigma = F.getOutCont() ? 1 : -1;
    n = sigma * (c * o.e - s * o.a);
    // The cosine turns the radial distance into the distance along the normal. With radii
    // differing by 3 over a height of 4, c is 0.8, and a radial distance of 0.04 gives a gap of
    // 0.032.
    g = sigma * (o.rho - rl) * c;
    t = c * o.a + s * o.e;
    w = cross(n, t);
    if (!dd) return;
    nd = sigma * (c * o.ed - s * o.ad);
    // The radii and the height are constant, so only the point's movement along and away from the
    // axis changes the gap.
    gd = sigma * (o.rhod - o.hd * (r1 - r0) / h) * c;
    td = c * o.ad + s * o.ed;
    wd = cross(nd, t) + cross(n, td);
  }
  AxialOffset o;
};

} // namespace

void ContactKinematicsPointFrustum::updateg(ContactPoint &contact, int i) {
  (void)i;
  Frame &F = *frustum->getFrame();
  const Vec3 &rP = point->getFrame()->evalPosition();
  FlankFrame f(*frustum, F.evalOrientation(), rP - F.evalPosition(), Vec3(), nullptr);
  if (!f.inContact) {
    contact.writeApart();
    return;
  }
  // Going back from the point by the gap along the normal gives the foot on the flank.
  writeFrames(contact, ifrustum, f.n, f.t, f.w, rP - f.g * f.n);
  contact.normalGap() = f.g;
}

void ContactKinematicsPointFrustum::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  FrameMotion F(*frustum->getFrame());
  Frame &P = *point->getFrame();
  const Vec3 &vP = P.evalVelocity();
  const Vec3 dd = vP - F.v;
  FlankFrame f(*frustum, F.A, P.evalPosition() - F.r, F.om, &dd);
  // The band is tested again for the current offset; outside it there are no rates to add.
  if (!f.inContact) return;
  const Vec3 rates[3] = {f.nd, f.td, f.wd};
  // Derivative of the foot rP - g n: the point's velocity, less the change of the gap and the
  // turning of the normal.
  addTerms(contact, ifrustum, vP - f.gd * f.n - f.g * f.nd, rates);
}

} // namespace Jorvak
