/*
 * Computes the gap, contact points and contact frames of a circle against a line, a segment,
 * another circle, a plane or a planar frustum, straight from the two bodies' frames. The geometry
 * sits in short-lived helper structs: updateg builds one without rates and writes its values to
 * the contact point, while updatewb builds it again with rates and passes the velocities on to the
 * shared acceleration terms. The contact classes keep no geometry between the two calls.
 * assignContours has to run before either, because it sets the contour pointers and remembers
 * which contour index belongs to which shape.
 */
#include "kernel/contact_kinematics/circle_contacts.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/flank_contact.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/circle.h"
#include "kernel/contours/frustum.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/numerics/epsroot.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

namespace {

// A circle on a line (normal n of the line's frame L): the circle's frame, both contact
// points, the gap, and their rates.
struct CircleOnLine {
  AxisFrame fc;
  // Points on the circle and on the line, then their velocities; the velocities are set only when
  // the rates are asked for.
  Vec3 xC, xL, xCd, xLd;
  double g;
  CircleOnLine(const FrameMotion &C, const FrameMotion &L, double r, bool rates)
      : fc(rates ? AxisFrame(-column(L.A, 0), -cross(L.om, column(L.A, 0)), column(C.A, 2), cross(C.om, column(C.A, 2)),
                             column(C.A, 1), cross(C.om, column(C.A, 1)))
                 : AxisFrame(-column(L.A, 0), column(C.A, 2), column(C.A, 1))) {
    const Vec3 n = column(L.A, 0);
    // The gap is the centre's height over the line less the radius. A centre 0.5 above the line
    // with r = 0.3 gives g = 0.2; xC then lies at height 0.2 and xL, moved back by g along n, at
    // height 0. A negative g means penetration, and the same formulas hold.
    g = dot(n, C.r - L.r) - r;
    xC = C.r - r * n;
    xL = xC - g * n;
    if (!rates) return;
    const Vec3 nd = cross(L.om, n);
    const double gd = dot(nd, C.r - L.r) + dot(n, C.v - L.v);
    xCd = C.v - r * nd;
    // Derivative of xC - g * n by the product rule. The contact point slides along the line, so
    // this is not the velocity of a material point of the line.
    xLd = xCd - gd * n - g * nd;
  }
};

// A circle against the end point E of a segment (frame L): m from the centre to E.
struct CircleOnEnd {
  // Both frames follow the direction m, so they are built in the constructor's body once m is
  // known; the zero vectors in its initialiser list are only placeholders.
  AxisFrame fc, fl;
  Vec3 xC, xCd, E, Ed;
  double g;
  // Hands back the distance l as well as the unit direction, because the caller needs l again to
  // decide whether the direction's rate can be formed by division.
  static Vec3 direction(const FrameMotion &C, const FrameMotion &L, const Vec3 &E, double &l) {
    const Vec3 d = E - C.r;
    l = norm(d);
    // Centre on the end point: the direction towards the segment's line.
    return l >= epsroot ? d * (1 / l) : -column(L.A, 0);
  }
  CircleOnEnd(const FrameMotion &C, const FrameMotion &L, double r, double s, bool rates)
      : fc(Vec3(), Vec3(), Vec3()), fl(Vec3(), Vec3(), Vec3()) {
    const Vec3 t = column(L.A, 1);
    E = L.r + s * t;
    double l;
    const Vec3 m = direction(C, L, E, l);
    // Equals l - r. With the centre 0.5 from the end point and r = 0.3 the gap is 0.2; with the
    // centre on the end point it is about -r, whatever direction was substituted.
    g = dot(m, E - C.r) - r;
    xC = C.r + r * m;
    if (!rates) {
      fc = AxisFrame(m, column(C.A, 2), column(C.A, 1));
      fl = AxisFrame(-m, column(L.A, 2), column(L.A, 1));
      return;
    }
    Ed = L.v + s * cross(L.om, t);
    // The rate must belong to the same choice of m as in direction(): on the end point m is the
    // line's negative normal, which turns with the segment, and dividing by l would fail.
    const Vec3 md = l >= epsroot ? unitRate(m, l, Ed - C.v) : -cross(L.om, column(L.A, 0));
    fc = AxisFrame(m, md, column(C.A, 2), cross(C.om, column(C.A, 2)), column(C.A, 1), cross(C.om, column(C.A, 1)));
    fl = AxisFrame(-m, -md, column(L.A, 2), cross(L.om, column(L.A, 2)), column(L.A, 1), cross(L.om, column(L.A, 1)));
    xCd = C.v + r * md;
  }
};

// Contour 0 supplies both the first velocity and the frame whose rates enter. If that is the
// circle, its contact frame follows the line's normal and its rates are given one by one; if it is
// the line, the frame is fixed to the body and the angular velocity omL is enough.
void addLineTerms(ContactPoint &contact, int icircle, const CircleOnLine &c, const Vec3 &omL) {
  if (icircle == 0) {
    const Vec3 dd[3] = {c.fc.nd, c.fc.td, c.fc.wd};
    addAccelerationTerms(contact, c.xCd, c.xLd, dd);
  } else
    addAccelerationTermsRotating(contact, c.xLd, c.xCd, omL);
}

// The line's contact frame is simply its body orientation, whereas the circle's is built around
// the opposite normal, so the two normals face each other.
void writeLine(ContactPoint &contact, int icircle, int iline, const CircleOnLine &c, const SqrMat3 &AL) {
  ContourFrame &fc = contact.contourFrame(icircle), &fl = contact.contourFrame(iline);
  fl.getOrientation(false) = AL;
  c.fc.write(fc.getOrientation(false));
  fc.getPosition(false) = c.xC;
  fl.getPosition(false) = c.xL;
  contact.normalGap() = c.g;
}

} // namespace

// Line ------------------------------------------------------------------------------------

void ContactKinematicsCircleLine::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, icircle, circle, iline, line);
}

void ContactKinematicsCircleLine::updateg(ContactPoint &contact, int i) {
  (void)i;
  FrameMotion C(*circle->getFrame()), L(*line->getFrame());
  writeLine(contact, icircle, iline, CircleOnLine(C, L, circle->getRadius(), false), L.A);
}

void ContactKinematicsCircleLine::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  FrameMotion C(*circle->getFrame()), L(*line->getFrame());
  addLineTerms(contact, icircle, CircleOnLine(C, L, circle->getRadius(), true), L.om);
}

// Line segment ----------------------------------------------------------------------------

void ContactKinematicsCircleLineSegment::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, icircle, circle, ilinesegment, linesegment);
}

namespace {

// The signed position of the end the centre lies beyond, or 0 in the interior.
double endBeyond(const FrameMotion &C, const FrameMotion &L, double length) {
  // T runs from 0 at one end to length at the other. For length 2 and a centre projected to 1.3
  // from the middle, T = 2.3 exceeds 2 and the result is 1. A centre exactly level with an end
  // counts as interior. As long as the length is positive neither end lies at 0, which frees 0 to
  // mean the interior.
  const double T = dot(column(L.A, 1), C.r - L.r) + length / 2;
  if (T < 0) return -length / 2;
  if (T > length) return length / 2;
  return 0;
}

} // namespace

void ContactKinematicsCircleLineSegment::updateg(ContactPoint &contact, int i) {
  (void)i;
  FrameMotion C(*circle->getFrame()), L(*linesegment->getFrame());
  // updatewb repeats this decision from the same frames, so both must use endBeyond for the gap
  // and its acceleration terms to describe the same kind of contact.
  const double s = endBeyond(C, L, linesegment->getLength());
  if (s == 0) {
    writeLine(contact, icircle, ilinesegment, CircleOnLine(C, L, circle->getRadius(), false), L.A);
    return;
  }
  CircleOnEnd e(C, L, circle->getRadius(), s, false);
  ContourFrame &fc = contact.contourFrame(icircle), &fl = contact.contourFrame(ilinesegment);
  fl.getPosition(false) = e.E;
  e.fc.write(fc.getOrientation(false));
  e.fl.write(fl.getOrientation(false));
  fc.getPosition(false) = e.xC;
  contact.normalGap() = e.g;
}

void ContactKinematicsCircleLineSegment::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  FrameMotion C(*circle->getFrame()), L(*linesegment->getFrame());
  const double s = endBeyond(C, L, linesegment->getLength());
  if (s == 0) {
    addLineTerms(contact, icircle, CircleOnLine(C, L, circle->getRadius(), true), L.om);
    return;
  }
  // At an end the contact point on the segment is the end point, a material point.
  CircleOnEnd e(C, L, circle->getRadius(), s, true);
  // The frame rates have to be those of contour 0, so the choice follows the order in which the
  // contours were assigned, as does the order of the two velocities below.
  const AxisFrame &f0 = icircle == 0 ? e.fc : e.fl;
  const Vec3 dd[3] = {f0.nd, f0.td, f0.wd};
  if (icircle == 0)
    addAccelerationTerms(contact, e.xCd, e.Ed, dd);
  else
    addAccelerationTerms(contact, e.Ed, e.xCd, dd);
}

// Circle ----------------------------------------------------------------------------------

void ContactKinematicsCircleCircle::assignContours(const std::vector<Contour *> &c) {
  // The solid flag decides (the sign follows it once the circle is initialised).
  if (static_cast<Circle *>(c[0])->getSolid()) {
    circle0 = static_cast<Circle *>(c[0]);
    circle1 = static_cast<Circle *>(c[1]);
    icircle0 = 0;
    icircle1 = 1;
  } else {
    circle0 = static_cast<Circle *>(c[1]);
    circle1 = static_cast<Circle *>(c[0]);
    icircle0 = 1;
    icircle1 = 0;
  }
  r0 = circle0->getRadius();
  // A hollow circle carries its radius as a negative number. updateg and updatewb read the contact
  // side back from this sign, so it must survive any change here.
  r1 = circle1->getRadius() * (circle1->getSolid() ? 1 : -1);
}

namespace {

struct TwoCircles {
  AxisFrame f0, f1;
  Vec3 x0, x1, x0d, x1d;
  double g;
  TwoCircles(const FrameMotion &C0, const FrameMotion &C1, double r0, double r1, double s1, bool rates)
      : f0(Vec3(), Vec3(), Vec3()), f1(Vec3(), Vec3(), Vec3()) {
    const Vec3 d = C0.r - C1.r;
    const double l = norm(d);
    const bool concentric = l < epsroot;
    // n points from circle 1 to circle 0 for outside contact and the other way for inside contact.
    // With coinciding centres there is no such direction, and dividing by l must be avoided.
    const Vec3 n = concentric ? column(C1.A, 0) : (s1 / l) * d;
    g = dot(n, d) - r0 - r1;
    x0 = C0.r - r0 * n;
    x1 = C1.r + r1 * n;
    const Vec3 b0 = column(C0.A, 2), b1 = s1 * column(C1.A, 2);
    if (!rates) {
      f0 = AxisFrame(-n, b0, column(C0.A, 1));
      f1 = AxisFrame(n, b1, column(C1.A, 1));
      return;
    }
    // s1 * n undoes the sign and gives the plain unit vector of d, which is what unitRate needs;
    // the outer s1 puts the sign back. The substitute normal is fixed to circle 1 and turns with
    // it.
    const Vec3 nd = concentric ? cross(C1.om, n) : s1 * unitRate(s1 * n, l, C0.v - C1.v);
    f0 = AxisFrame(-n, -nd, b0, cross(C0.om, b0), column(C0.A, 1), cross(C0.om, column(C0.A, 1)));
    f1 = AxisFrame(n, nd, b1, cross(C1.om, b1), column(C1.A, 1), cross(C1.om, column(C1.A, 1)));
    x0d = C0.v - r0 * nd;
    x1d = C1.v + r1 * nd;
  }
};

} // namespace

void ContactKinematicsCircleCircle::updateg(ContactPoint &contact, int i) {
  (void)i;
  FrameMotion C0(*circle0->getFrame()), C1(*circle1->getFrame());
  TwoCircles c(C0, C1, r0, r1, r1 < 0 ? -1 : 1, false);
  ContourFrame &F0 = contact.contourFrame(icircle0), &F1 = contact.contourFrame(icircle1);
  c.f0.write(F0.getOrientation(false));
  c.f1.write(F1.getOrientation(false));
  F0.getPosition(false) = c.x0;
  F1.getPosition(false) = c.x1;
  contact.normalGap() = c.g;
}

void ContactKinematicsCircleCircle::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  FrameMotion C0(*circle0->getFrame()), C1(*circle1->getFrame());
  TwoCircles c(C0, C1, r0, r1, r1 < 0 ? -1 : 1, true);
  const AxisFrame &f = icircle0 == 0 ? c.f0 : c.f1;
  const Vec3 dd[3] = {f.nd, f.td, f.wd};
  if (icircle0 == 0)
    addAccelerationTerms(contact, c.x0d, c.x1d, dd);
  else
    addAccelerationTerms(contact, c.x1d, c.x0d, dd);
}

// Plane -----------------------------------------------------------------------------------

void ContactKinematicsCirclePlane::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, icircle, circle, iplane, plane);
}

namespace {

// Finds the circle's lowest point P over the plane. w is the part of the plane's normal n that
// lies in the circle's plane, so going against it descends fastest, and its length rho is the sine
// of the tilt. With radius 0.5, a tilt of 30 degrees and the centre at height 1, the gap is 1 -
// 0.5 * 0.5 = 0.75.
struct CircleOverPlane {
  Vec3 n, d, P, col1, col2, nd, dd, Pd, col1d, col2d, xPd;
  double g, gd{0};
  Vec2 zeta;
  CircleOverPlane(const FrameMotion &C, const FrameMotion &L, double r, bool rates) {
    n = column(L.A, 0);
    const Vec3 b = column(C.A, 2);
    const double beta = dot(n, b);
    const Vec3 w = n - beta * b;
    const double rho = norm(w);
    const bool flat = rho <= 1e-8;
    // A circle parallel to the plane: every point is nearest; take the one on its x axis.
    d = flat ? column(C.A, 0) : w * (-1 / rho);
    P = C.r + r * d;
    // In the parallel case the centre's height stands for the whole circle, and gd below makes the
    // same distinction so that the rate matches the gap.
    g = flat ? dot(n, C.r - L.r) : dot(n, P - L.r);
    const Vec3 dK = C.A.T() * d;
    zeta(0) = std::atan2(dK(1), dK(0));
    // atan2 yields angles from -pi to pi; the shift moves negative ones up, so that P's angle on
    // the circle is counted from 0 to 2 pi.
    if (zeta(0) < 0) zeta(0) += 2 * M_PI;
    // Rounding can push the product of two unit vectors slightly past 1, where asin has no value,
    // hence the clamp.
    zeta(1) = std::asin(clampUnit(-dot(b, n)));
    col1 = cross(b, d);
    col2 = cross(-n, col1);
    if (!rates) return;
    nd = cross(L.om, n);
    const Vec3 bd = cross(C.om, b);
    if (flat)
      dd = cross(C.om, d);
    else {
      // Product rule on n - beta * b, the bracket being the rate of beta. Both bodies contribute:
      // nd comes from the plane's rotation and bd from the circle's.
      const Vec3 wd = nd - (dot(nd, b) + dot(n, bd)) * b - beta * bd;
      dd = -unitRate(w * (1 / rho), rho, wd);
    }
    Pd = C.v + r * dd;
    gd = dot(nd, (flat ? C.r : P) - L.r) + dot(n, (flat ? C.v : Pd) - L.v);
    col1d = cross(bd, d) + cross(b, dd);
    col2d = cross(-nd, col1) + cross(-n, col1d);
    xPd = Pd - gd * n - g * nd;
  }
};

} // namespace

void ContactKinematicsCirclePlane::updateg(ContactPoint &contact, int i) {
  (void)i;
  FrameMotion C(*circle->getFrame()), L(*plane->getFrame());
  CircleOverPlane c(C, L, circle->getRadius(), false);
  ContourFrame &fc = contact.contourFrame(icircle), &fp = contact.contourFrame(iplane);
  fp.getOrientation(false) = L.A;
  setColumns(fc.getOrientation(false), -c.n, c.col1, c.col2);
  fc.getZeta(false) = c.zeta;
  fc.getPosition(false) = c.P;
  fp.getPosition(false) = c.P - c.g * c.n;
  contact.normalGap() = c.g;
}

void ContactKinematicsCirclePlane::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  FrameMotion C(*circle->getFrame()), L(*plane->getFrame());
  CircleOverPlane c(C, L, circle->getRadius(), true);
  // With the plane as contour 0 its frame is fixed to the body, so its angular velocity replaces
  // the three column rates used below.
  if (iplane == 0) {
    addAccelerationTermsRotating(contact, c.xPd, c.Pd, L.om);
    return;
  }
  // Rates of the columns updateg writes for the circle, in the same order and with the same sign
  // on the normal.
  const Vec3 dd[3] = {-c.nd, c.col1d, c.col2d};
  addAccelerationTerms(contact, c.Pd, c.xPd, dd);
}

// Planar frustum -------------------------------------------------------------------------

void ContactKinematicsCirclePlanarFrustum::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, icircle, circle, ifrustum, frustum);
}

void ContactKinematicsCirclePlanarFrustum::updateg(ContactPoint &contact, int i) {
  (void)i;
  // FlankContact does the geometry here; the last argument asks for rates, which updateg leaves
  // out and updatewb requests.
  FlankContact(*frustum->getFrame(), frustum->getRadii(), frustum->getHeight(), *circle->getFrame(),
               circle->getRadius(), false)
      .write(contact, ifrustum, icircle);
}

void ContactKinematicsCirclePlanarFrustum::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  FlankContact(*frustum->getFrame(), frustum->getRadii(), frustum->getHeight(), *circle->getFrame(),
               circle->getRadius(), true)
      .addTerms(contact, ifrustum);
}

} // namespace Jorvak
