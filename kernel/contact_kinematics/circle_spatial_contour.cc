#include "kernel/contact_kinematics/circle_spatial_contour.h"

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/circle.h"
#include "kernel/numerics/root_finders.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

namespace {

// The rim point of a circle (centre K, axis b, radius r) opposite the in-plane part t of a
// normal n: P = K - r t / |t|; the centre while n is along the axis.
struct RimPoint {
  Vec3 P, t;
  double s;
  RimPoint(const Vec3 &K, const Vec3 &b, double r, const Vec3 &n) {
    t = n - dot(n, b) * b;
    s = norm(t);
    P = s > 1e-8 ? K - (r / s) * t : K;
  }
};

} // namespace

FuncPairSpatialContourCircle::~FuncPairSpatialContourCircle() = default;

Vec FuncPairSpatialContourCircle::operator()(const Vec &zeta) {
  const Vec2 z({zeta(0), zeta(1)});
  Frame &C = *circle->getFrame();
  const RimPoint rim(C.evalPosition(), column(C.evalOrientation(), 2), circle->getRadius(), contour->evalWn(z));
  const Vec3 d = rim.P - contour->evalPosition(z);
  Vec r(2, NONINIT);
  r(0) = dot(contour->evalWu(z), d);
  r(1) = dot(contour->evalWv(z), d);
  return r;
}

ContactKinematicsCircleSpatialContour::ContactKinematicsCircleSpatialContour()
    : ContactKinematicsLocalSearch("ContactKinematicsCircleSpatialContour", 2) {}
ContactKinematicsCircleSpatialContour::~ContactKinematicsCircleSpatialContour() = default;

void ContactKinematicsCircleSpatialContour::assignContours(const std::vector<Contour *> &c) {
  contour = c;
  assignPair(c, icircle, circle, ispatialcontour, spatialcontour);
  func = std::make_unique<FuncPairSpatialContourCircle>(spatialcontour, circle);
  rootFunction = func.get();
}

void ContactKinematicsCircleSpatialContour::updateg(ContactPoint &contact, int i) {
  ContourFrame &C = contact.contourFrame(ispatialcontour), &O = contact.contourFrame(icircle);
  Vec2 &zeta = C.getZeta(false);
  zeta(0) = nextis(2 * i);
  zeta(1) = nextis(2 * i + 1);
  const Vec3 n = spatialcontour->evalWn(zeta), u = spatialcontour->evalWu(zeta);
  setColumns(C.getOrientation(false), n, u, cross(n, u));
  const Vec3 rC = spatialcontour->evalPosition(zeta);
  C.getPosition(false) = rC;
  Frame &K = *circle->getFrame();
  const SqrMat3 &A = K.evalOrientation();
  const Vec3 b = column(A, 2);
  const RimPoint rim(K.evalPosition(), b, circle->getRadius(), n);
  double g = 1;
  if (!spatialcontour->isZetaOutside(zeta)) {
    g = dot(n, rim.P - rC);
    g = gapWithinThickness(contact, g, spatialcontour->getThickness());
  }
  O.getPosition(false) = rC + g * n;
  // The rim point's angle on the circle (its x axis while the normal is along the axis) and
  // the inclination of the normal out of the circle's plane.
  const Vec3 radial = rim.s > 1e-8 ? rim.t * (-1 / rim.s) : column(A, 0);
  const Vec3 radialK = A.T() * radial;
  Vec2 &zO = O.getZeta(false);
  zO(0) = computeAngleOnUnitCircle(radialK);
  zO(1) = std::asin(clampUnit((A.T() * (-n))(2)));
  const Vec3 t = cross(b, radial);
  setColumns(O.getOrientation(false), -n, t, cross(-n, t));
  contact.normalGap() = g;
}

void ContactKinematicsCircleSpatialContour::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  ContourFrame &C = contact.contourFrame(ispatialcontour);
  Frame &K = *circle->getFrame();
  const Vec2 &zeta = C.getZeta(false);
  const Vec3 &omC = C.evalAngularVelocity(), &vC = C.evalVelocity(), &omK = K.evalAngularVelocity(),
             &vK = K.evalVelocity();
  const Vec3 n = column(C.getOrientation(false), 0), u = column(C.getOrientation(false), 1);
  const Vec3 v = spatialcontour->evalWv(zeta), x = C.getPosition(false);
  const Mat3x2 R = spatialcontour->evalWR(zeta), U = spatialcontour->evalWU(zeta), V = spatialcontour->evalWV(zeta),
               N = spatialcontour->evalWN(zeta);
  const Vec3 b = column(K.evalOrientation(), 2), bd = cross(omK, b);
  const double r = circle->getRadius();
  const RimPoint rim(K.evalPosition(), b, r, n);
  const bool atCentre = rim.s <= 1e-8;
  const Vec3 th = atCentre ? Vec3() : rim.t * (1 / rim.s);
  // The rim point moves with the centre and with the unit in-plane normal:
  // P' = vK - (r / s) (I - th th^T) t', t' = n' - (n' . b + n . b') b - (n . b) b', n' = wC x n + N z'.
  // Written as P' = P0 + Pz z' (Pz a 3 x 2 matrix).
  auto project = [&](const Vec3 &a) {
    if (atCentre) return Vec3();
    const Vec3 p = a - dot(n, b) * bd - (dot(a, b) + dot(n, bd)) * b;
    return (p - dot(th, p) * th) * (-r / rim.s);
  };
  auto projectColumn = [&](const Vec3 &a) {
    if (atCentre) return Vec3();
    const Vec3 p = a - dot(a, b) * b;
    return (p - dot(th, p) * th) * (-r / rim.s);
  };
  const Vec3 P0 = vK + project(cross(omC, n));
  const Vec3 N0({N(0, 0), N(1, 0), N(2, 0)}), N1({N(0, 1), N(1, 1), N(2, 1)});
  const Vec3 Pz0 = projectColumn(N0), Pz1 = projectColumn(N1);
  const Vec3 R0({R(0, 0), R(1, 0), R(2, 0)}), R1({R(0, 1), R(1, 1), R(2, 1)});
  const Vec3 d = rim.P - x;
  // For w = u, v: (wC x w + W z') . d + w . (P' - vC - R z') = 0.
  double A[2][2], rhs[2];
  const Vec3 w[2] = {u, v};
  const Mat3x2 *W[2] = {&U, &V};
  for (int k = 0; k < 2; ++k) {
    const Mat3x2 &Wk = *W[k];
    for (int j = 0; j < 2; ++j) {
      const Vec3 Wj({Wk(0, j), Wk(1, j), Wk(2, j)});
      A[k][j] = dot(Wj, d) + dot(w[k], j == 0 ? Pz0 : Pz1) - dot(w[k], j == 0 ? R0 : R1);
    }
    rhs[k] = -(dot(cross(omC, w[k]), d) + dot(w[k], P0 - vC));
  }
  const double det = A[0][0] * A[1][1] - A[0][1] * A[1][0];
  if (det == 0) throw std::runtime_error("Exception in slvLU: dgesv exited with info=2");
  const Vec2 zd({(rhs[0] * A[1][1] - A[0][1] * rhs[1]) / det, (A[0][0] * rhs[1] - A[1][0] * rhs[0]) / det});
  const Vec3 nd = cross(omC, n) + N * zd, ud = cross(omC, u) + U * zd;
  const Vec3 xd = vC + R * zd, Pd = P0 + Pz0 * zd(0) + Pz1 * zd(1);
  const double g = dot(n, d), gd = dot(nd, d) + dot(n, Pd - xd);
  const Vec3 xOd = xd + gd * n + g * nd;
  if (ispatialcontour == 0) {
    const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
    addAccelerationTerms(contact, xd, xOd, dd);
    return;
  }
  // The circle's frame: -n, t = b x radial, -n x t, radial = -th (the centre's x axis on
  // the axis, turning with the circle).
  const Vec3 radial = atCentre ? column(K.evalOrientation(), 0) : -th;
  const Vec3 radiald = atCentre ? cross(omK, radial) : -(project(cross(omC, n) + N * zd) * (-1 / r));
  const Vec3 t = cross(b, radial), td = cross(bd, radial) + cross(b, radiald);
  const Vec3 dd[3] = {-nd, td, cross(-nd, t) + cross(-n, td)};
  addAccelerationTerms(contact, xOd, xd, dd);
}

} // namespace Jorvak
