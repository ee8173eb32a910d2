#include "kernel/contact_kinematics/plane_spatial_contour.h"

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/plane.h"
#include "kernel/numerics/root_finders.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

FuncPairSpatialContourPlane::~FuncPairSpatialContourPlane() = default;

Vec FuncPairSpatialContourPlane::operator()(const Vec &zeta) {
  const Vec2 z({zeta(0), zeta(1)});
  const Vec3 m = column(plane->getFrame()->evalOrientation(), 0);
  Vec r(2, NONINIT);
  r(0) = dot(contour->evalWu(z), m);
  r(1) = dot(contour->evalWv(z), m);
  return r;
}

ContactKinematicsPlaneSpatialContour::ContactKinematicsPlaneSpatialContour()
    : ContactKinematicsLocalSearch("ContactKinematicsPlaneSpatialContour", 2, "assignContours") {}
ContactKinematicsPlaneSpatialContour::~ContactKinematicsPlaneSpatialContour() = default;

void ContactKinematicsPlaneSpatialContour::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, iplane, plane, ispatialcontour, spatialcontour);
  func = std::make_unique<FuncPairSpatialContourPlane>(spatialcontour, plane);
  rootFunction = func.get();
}

void ContactKinematicsPlaneSpatialContour::updateg(ContactPoint &contact, int i) {
  ContourFrame &C = contact.contourFrame(ispatialcontour), &O = contact.contourFrame(iplane);
  Vec2 &zeta = C.getZeta(false);
  zeta(0) = nextis(2 * i);
  zeta(1) = nextis(2 * i + 1);
  Frame &L = *plane->getFrame();
  const SqrMat3 &AL = L.evalOrientation();
  const Vec3 m = column(AL, 0);
  O.getOrientation(false) = AL;
  const Vec3 n = spatialcontour->evalWn(zeta), u = spatialcontour->evalWu(zeta);
  setColumns(C.getOrientation(false), n, u, cross(n, u));
  C.getPosition(false) = spatialcontour->evalPosition(zeta);
  double g = 1;
  if (!spatialcontour->isZetaOutside(zeta)) {
    g = dot(m, C.getPosition(false) - L.evalPosition());
    g = gapWithinThickness(contact, g, spatialcontour->getThickness());
  }
  O.getPosition(false) = C.getPosition(false) - g * m;
  contact.normalGap() = g;
}

namespace {

// A surface straight along a direction (a cylinder, a trough) that lies on the plane along it
// touches the plane along a line: the rate of its contact point along that line is free, A is
// singular (of rank 1, or 0 where the surface is flat at the point), and the point moving with
// neither contour along the line is taken: the rates of least norm, A⁺ b, where A⁺ = Aᵀ / |A|²
// for a matrix of rank 1.
Vec2 leastNormRates(const double (&A)[2][2], double b0, double b1) {
  const double norm2 = A[0][0] * A[0][0] + A[0][1] * A[0][1] + A[1][0] * A[1][0] + A[1][1] * A[1][1];
  if (norm2 == 0) return Vec2();
  return Vec2({(A[0][0] * b0 + A[1][0] * b1) / norm2, (A[0][1] * b0 + A[1][1] * b1) / norm2});
}

}

void ContactKinematicsPlaneSpatialContour::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  ContourFrame &C = contact.contourFrame(ispatialcontour);
  Frame &L = *plane->getFrame();
  const Vec2 &zeta = C.getZeta(false);
  const Vec3 m = column(L.evalOrientation(), 0);
  const Vec3 &omL = L.evalAngularVelocity(), &omC = C.evalAngularVelocity(), &vC = C.evalVelocity();
  const Vec3 md = cross(omL, m);
  const Vec3 n = column(C.getOrientation(false), 0), u = column(C.getOrientation(false), 1);
  const Vec3 v = spatialcontour->evalWv(zeta);
  const Mat3x2 R = spatialcontour->evalWR(zeta), U = spatialcontour->evalWU(zeta), V = spatialcontour->evalWV(zeta),
               N = spatialcontour->evalWN(zeta);
  // The rates of the surface parameters keep both tangents perpendicular to the normal:
  // (wC x t + T zeta') . m + t . (wL x m) = 0 for t = u, v.
  double A[2][2];
  for (int j = 0; j < 2; ++j) {
    A[0][j] = U(0, j) * m(0) + U(1, j) * m(1) + U(2, j) * m(2);
    A[1][j] = V(0, j) * m(0) + V(1, j) * m(1) + V(2, j) * m(2);
  }
  const double b0 = -(dot(cross(omC, u), m) + dot(u, md)), b1 = -(dot(cross(omC, v), m) + dot(v, md));
  const double det = A[0][0] * A[1][1] - A[0][1] * A[1][0];
  const Vec2 zd = det != 0 ? Vec2({(b0 * A[1][1] - A[0][1] * b1) / det, (A[0][0] * b1 - A[1][0] * b0) / det})
                           : leastNormRates(A, b0, b1);
  const Vec3 xC = C.getPosition(false), xCd = vC + R * zd;
  const double g = dot(m, xC - L.evalPosition()), gd = dot(md, xC - L.evalPosition()) + dot(m, xCd - L.evalVelocity());
  const Vec3 xOd = xCd - gd * m - g * md;
  if (iplane == 0) {
    addAccelerationTermsRotating(contact, xOd, xCd, omL);
    return;
  }
  const Vec3 nd = cross(omC, n) + N * zd, ud = cross(omC, u) + U * zd;
  const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
  addAccelerationTerms(contact, xCd, xOd, dd);
}

} // namespace Jorvak
