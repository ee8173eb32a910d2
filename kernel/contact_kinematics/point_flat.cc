/*
 * Computes the gap, foot point, contact frames and acceleration terms for a point against a flat
 * contour. assignContours must run first, because it stores the point, the flat contour and their
 * indices. updateg then writes the orientations before the positions, which read the normal back
 * from the contact, and updatewb works from the frames left there. Plane and line contacts are
 * written unconditionally, while segment and plate test extent and thickness and otherwise mark
 * the contact as apart.
 */
#include "kernel/contact_kinematics/point_flat.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

// Accepts the pair in either order, so a point in second place gives ipoint = 1 and iflat = 0.
// Only the first contour's type is tested; the other casts are unchecked, so the caller must pass
// one Point and the flat type it casts to afterwards.
void ContactKinematicsPointFlat::assignPointAndFlat(const std::vector<Contour *> &contour_, int &iflat,
                                                    RigidContour *&flat) {
  if ((point = dynamic_cast<Point *>(contour_[0]))) {
    ipoint = 0;
    iflat = 1;
  } else {
    ipoint = 1;
    iflat = 0;
    point = static_cast<Point *>(contour_[1]);
  }
  flat = static_cast<RigidContour *>(contour_[iflat]);
  // Kept for updatewb, which is shared by the derived classes and cannot see their own index
  // members.
  iflatIndex = iflat;
}

double ContactKinematicsPointFlat::writeOrientations(ContactPoint &contact, int iflat, RigidContour *flat) {
  const SqrMat3 &A = flat->getFrame()->evalOrientation();
  ContourFrame &ff = contact.contourFrame(iflat), &fp = contact.contourFrame(ipoint);
  ff.getOrientation(false) = A;
  SqrMat3 &Ap = fp.getOrientation(false);
  // Reversing two columns, not one, keeps the point's frame right-handed while its normal opposes
  // the flat one.
  for (int r = 0; r < 3; ++r) {
    Ap(r, 0) = -A(r, 0);
    Ap(r, 1) = -A(r, 1);
    Ap(r, 2) = A(r, 2);
  }
  return dot(column(A, 0), point->getFrame()->evalPosition() - flat->getFrame()->evalPosition());
}

// Needs writeOrientations to have run on the same contact, since the normal is read from its flat
// frame.
void ContactKinematicsPointFlat::writePositions(ContactPoint &contact, int iflat, double g) {
  const Vec3 &rP = point->getFrame()->evalPosition();
  const SqrMat3 &A = contact.contourFrame(iflat).getOrientation(false);
  contact.contourFrame(ipoint).getPosition(false) = rP;
  Vec3 &foot = contact.contourFrame(iflat).getPosition(false);
  // With the normal along x, g = 0.2 and the point at (0.2, 3, 0), the foot is (0, 3, 0).
  for (int r = 0; r < 3; ++r) foot(r) = rP(r) - g * A(r, 0);
  contact.normalGap() = g;
}

void ContactKinematicsPointFlat::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  ContourFrame &ff = contact.contourFrame(iflatIndex), &fp = contact.contourFrame(ipoint);
  const Vec3 n = column(ff.getOrientation(false), 0);
  const Vec3 &om = ff.evalAngularVelocity();
  const Vec3 &vp = fp.evalVelocity(), &vf = ff.evalVelocity();
  const double g = dot(n, fp.getPosition(false) - ff.getPosition(false));
  // The foot slides with the tangential part of the relative velocity and swings with the
  // turning normal.
  const Vec3 delta = vp - vf;
  // The time derivative of foot = r_P - g n. With no rotation, vf = 0, n along x and vp = (1, 2,
  // 0), the foot moves at (0, 2, 0).
  const Vec3 footRate = vf + (delta - dot(n, delta) * n) - g * cross(om, n);
  if (ipoint == 0)
    addAccelerationTermsRotating(contact, vp, footRate, om);
  else
    addAccelerationTermsRotating(contact, footRate, vp, om);
}

void ContactKinematicsPointPlane::assignContours(const std::vector<Contour *> &contour_) {
  RigidContour *flat = nullptr;
  assignPointAndFlat(contour_, iplane, flat);
  plane = static_cast<Plane *>(flat);
}

void ContactKinematicsPointPlane::updateg(ContactPoint &contact, int i) {
  (void)i;
  // The inner call is evaluated first, so the normal is in place when the positions are written.
  writePositions(contact, iplane, writeOrientations(contact, iplane, plane));
}

void ContactKinematicsPointLine::assignContours(const std::vector<Contour *> &contour_) {
  RigidContour *flat = nullptr;
  assignPointAndFlat(contour_, iline, flat);
  line = static_cast<Line *>(flat);
}

void ContactKinematicsPointLine::updateg(ContactPoint &contact, int i) {
  (void)i;
  // An offset along the third axis does not enter the gap; the foot simply keeps it.
  writePositions(contact, iline, writeOrientations(contact, iline, line));
}

void ContactKinematicsPointLineSegment::assignContours(const std::vector<Contour *> &contour_) {
  RigidContour *flat = nullptr;
  assignPointAndFlat(contour_, ilinesegment, flat);
  linesegment = static_cast<LineSegment *>(flat);
}

void ContactKinematicsPointLineSegment::updateg(ContactPoint &contact, int i) {
  (void)i;
  // Runs before the range test, so the orientations are refreshed even when the contact ends up
  // apart.
  const double g = writeOrientations(contact, ilinesegment, linesegment);
  const SqrMat3 &A = linesegment->getFrame()->evalOrientation();
  const double s = dot(column(A, 1), point->getFrame()->evalPosition() - linesegment->getFrame()->evalPosition());
  // A length of 2 admits s from -1 to 1; a NaN in s or g fails the test and goes to the else
  // branch.
  if (std::fabs(s) <= 0.5 * linesegment->getLength() && !std::isnan(g)) {
    // An unchanged return value means the depth is accepted; a different one means no contact.
    if (gapWithinThickness(contact, g, linesegment->getThickness()) == g)
      writePositions(contact, ilinesegment, g);
    else
      contact.writeApart();
  } else {
    // Beside the segment: the side is where the point is.
    contact.recordFront(!(g < -linesegment->getThickness()));
    contact.writeApart();
  }
}

void ContactKinematicsPointPlate::assignContours(const std::vector<Contour *> &contour_) {
  RigidContour *flat = nullptr;
  assignPointAndFlat(contour_, iplate, flat);
  plate = static_cast<Plate *>(flat);
}

void ContactKinematicsPointPlate::updateg(ContactPoint &contact, int i) {
  (void)i;
  const SqrMat3 &A = plate->getFrame()->evalOrientation();
  const Vec3 d = point->getFrame()->evalPosition() - plate->getFrame()->evalPosition();
  const double x = dot(column(A, 0), d), y = dot(column(A, 1), d), z = dot(column(A, 2), d);
  // On the border counts as above it also where rounding or a drift within the contact's gap
  // tolerance puts the point a hair beyond: the corners of two equal boxes stacked flush lie
  // on the borders of each other's faces.
  const double border = 0.5 * (1 + 1e-12), margin = contact.closingGap();
  // With a side length of 2 and a margin of 0.001 the limit is about 1.001.
  const bool above = std::fabs(y) <= border * plate->getYLength() + margin &&
                     std::fabs(z) <= border * plate->getZLength() + margin;
  if (above && !std::isnan(x) && gapWithinThickness(contact, x, plate->getThickness()) == x) {
    // The returned gap equals x and is dropped.
    writeOrientations(contact, iplate, plate);
    writePositions(contact, iplate, x);
  } else {
    // Beside the plate: the side is where the point is.
    if (!above) contact.recordFront(!(x < -plate->getThickness()));
    // Also reached from above the plate when x is too deep or NaN; no side is recorded then.
    contact.writeApart();
  }
}

} // namespace Jorvak
