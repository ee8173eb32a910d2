#ifndef JORVAK_CONTACT_KINEMATICS_CYLINDER_CONTACT_H
#define JORVAK_CONTACT_KINEMATICS_CYLINDER_CONTACT_H

// Private to the library: a centre (a point, or the centre of a sphere of radius r) against
// a cylinder, solid or hollow, about the z axis of its frame.

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/sphere.h"

namespace Jorvak {
namespace ContactKinematicsDetail {

// The foot of the centre on the cylinder's surface (xC), the cylinder's frame there (columns
// n towards the centre's side, t = a x n, the axis a) and the gap of the sphere about the
// centre; with rates: their rates. Frames are written with the cylinder's frame at xC and
// the other at the sphere's point next to it (the centre for a point, r = 0). A centre on the
// axis takes the cylinder's x axis as its direction.
struct CylinderContact {
 private:
  talvix::Vec3 dd; // the centre's velocity relative to the cylinder's origin (before o, which reads it)

 public:
  AxialOffset o;
  double side, g;
  talvix::Vec3 n, t, xC, xO;
  talvix::Vec3 rates[3], xCd, xOd;

  CylinderContact(Cylinder &cylinder, Frame &centre, double r, bool withRates)
      : CylinderContact(cylinder, FrameMotion(*cylinder.getFrame()), centre, r, withRates) {}

  // Frame icylinder at xC, frame iother at xO, the cylinder's parameters (azimuth, height).
  void write(ContactPoint &contact, int icylinder, int iother, const talvix::SqrMat3 &AC) const {
    ContourFrame &fc = contact.contourFrame(icylinder), &fo = contact.contourFrame(iother);
    setColumns(fc.getOrientation(false), n, t, o.a);
    setColumns(fo.getOrientation(false), -n, -t, o.a);
    fc.getPosition(false) = xC;
    fo.getPosition(false) = xO;
    talvix::Vec2 &z = fc.getZeta(false);
    z(0) = azimuth(AC.T() * o.e);
    z(1) = o.h;
    contact.normalGap() = g;
  }
  // The acceleration terms of the frames written.
  void addTerms(ContactPoint &contact, int icylinder) const {
    static const double signs[3] = {-1, -1, 1};
    addAccelerationTermsFrom(contact, icylinder, xCd, xOd, rates, signs);
  }

 private:
  CylinderContact(Cylinder &cylinder, const FrameMotion &C, Frame &centre, double r, bool withRates)
      : o(C.A, 2, centre.evalPosition() - C.r, C.om, withRates ? &(dd = centre.evalVelocity() - C.v) : nullptr) {
    side = cylinder.getSolid() ? 1 : -1;
    const double R = cylinder.getRadius();
    n = side * o.e;
    t = side * cross(o.a, o.e);
    xC = C.r + o.h * o.a + R * o.e;
    xO = centre.evalPosition() - r * n;
    g = side * (dot(o.e, o.dp) - R) - r;
    if (!withRates) return;
    rates[0] = side * o.ed;
    rates[1] = side * (cross(o.ad, o.e) + cross(o.a, o.ed));
    rates[2] = o.ad;
    xCd = C.v + o.hd * o.a + o.h * o.ad + R * o.ed;
    xOd = centre.evalVelocity() - r * rates[0];
  }
};

} // namespace ContactKinematicsDetail
} // namespace Jorvak

#endif
