#include "kernel/contact_kinematics/point_spatial_contour.h"

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/point.h"
#include "kernel/contours/sphere.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

FuncPairSpatialContourPoint::~FuncPairSpatialContourPoint() = default;

Vec FuncPairSpatialContourPoint::operator()(const Vec &zeta) {
  const Vec2 z({zeta(0), zeta(1)});
  const Vec3 d = contour->evalPosition(z) - point->getFrame()->evalPosition();
  Vec r(2, NONINIT);
  r(0) = dot(contour->evalWu(z), d);
  r(1) = dot(contour->evalWv(z), d);
  return r;
}

ContactKinematicsCentreSpatialContour::~ContactKinematicsCentreSpatialContour() = default;

void ContactKinematicsCentreSpatialContour::assign(const std::vector<Contour *> &c, RigidContour *centre_, int icentre_,
                                                   double radius_) {
  centre = centre_;
  icentre = icentre_;
  ispatialcontour = 1 - icentre_;
  spatialcontour = c[ispatialcontour];
  radius = radius_;
  func = std::make_unique<FuncPairSpatialContourPoint>(centre, spatialcontour);
}

void ContactKinematicsPointSpatialContour::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, ipoint, point, ispatialcontour, spatialcontour);
  assign(c, point, ipoint, 0);
}

void ContactKinematicsSphereSpatialContour::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, isphere, sphere, ispatialcontour, spatialcontour);
  // The generic acceleration terms need both contours; the closed form here does not.
  contour = c;
  assign(c, sphere, isphere, sphere->getRadius());
}

void ContactKinematicsCentreSpatialContour::setInitialGuess(const MatV &zeta0) {
  if (zeta0.rows() == 0) return;
  if (zeta0.rows() != 1 || zeta0.cols() != 2)
    throw std::runtime_error("(ContactKinematicsPointSpatialContour::assignContours): size of zeta0 does not match");
  if (!std::isfinite(zeta0(0, 0)) || !std::isfinite(zeta0(0, 1)))
    throw std::runtime_error(
        "(ContactKinematicsCentreSpatialContour::setInitialGuess): the initial guess of (eta, xi) "
        "is not finite");
  curis(0) = zeta0(0, 0);
  curis(1) = zeta0(0, 1);
}

void ContactKinematicsCentreSpatialContour::search() {
  MultiDimNewtonMethod newton(func.get());
  newton.setTolerance(tol);
  noContact = false;
  if (iGS || gS) {
    Vec zeta(2);
    const Vec3 &q = centre->getFrame()->evalPosition();
    double best = 1e13;
    bool found = false;
    for (double c0 : searchPossibleContactPoints(func.get(), 0, zeta, spatialcontour->getEtaNodes(), tol)) {
      zeta(0) = c0;
      for (double c1 : searchPossibleContactPoints(func.get(), 1, zeta, spatialcontour->getXiNodes(), tol)) {
        zeta(1) = c1;
        const Vec s = newton.solve(zeta);
        // An unconverged solve is no contact point.
        if (newton.getInfo() != 0) continue;
        const double d = norm(q - spatialcontour->evalPosition(Vec2({s(0), s(1)})));
        if (d < best) {
          best = d;
          nextis(0) = s(0);
          nextis(1) = s(1);
          found = true;
        }
      }
    }
    noContact = !found;
    if (iGS) {
      curis(0) = nextis(0);
      curis(1) = nextis(1);
      iGS = false;
    }
    return;
  }
  if (!std::isfinite(curis(0)) || !std::isfinite(curis(1)))
    throw std::runtime_error(std::string("(") + name +
                             ":updateg): contact search failed! The start values are not finite");
  Vec start(2);
  start(0) = curis(0);
  start(1) = curis(1);
  const Vec s = newton.solve(start);
  if (newton.getInfo() != 0) throw std::runtime_error(std::string("(") + name + ":updateg): contact search failed!");
  nextis(0) = s(0);
  nextis(1) = s(1);
}

void ContactKinematicsCentreSpatialContour::updateg(ContactPoint &contact, int i) {
  (void)i;
  ContourFrame &C = contact.contourFrame(ispatialcontour), &P = contact.contourFrame(icentre);
  Vec2 &zeta = C.getZeta(false);
  zeta(0) = nextis(0);
  zeta(1) = nextis(1);
  const Vec3 n = spatialcontour->evalWn(zeta), u = spatialcontour->evalWu(zeta), w = cross(n, u);
  setColumns(C.getOrientation(false), n, u, w);
  setColumns(P.getOrientation(false), -n, -u, w);
  P.getZeta(false) = computeAnglesOnUnitSphere(centre->getFrame()->getOrientation(false).T() * (-n));
  C.getPosition(false) = spatialcontour->evalPosition(zeta);
  P.getPosition(false) = centre->getFrame()->evalPosition() - radius * n;
  double g = 1;
  if (!noContact && !spatialcontour->isZetaOutside(zeta)) {
    g = dot(n, P.getPosition(false) - C.getPosition(false));
    if (g < -spatialcontour->getThickness()) g = 1;
  }
  contact.normalGap() = g;
}

void ContactKinematicsCentreSpatialContour::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  ContourFrame &C = contact.contourFrame(ispatialcontour);
  Frame &Q = *centre->getFrame();
  const Vec2 &zeta = C.getZeta(false);
  const Vec3 &om = C.evalAngularVelocity(), &vC = C.evalVelocity(), &vP = Q.evalVelocity();
  const Vec3 d = spatialcontour->evalPosition(zeta) - Q.evalPosition();
  const Vec3 n = spatialcontour->evalWn(zeta), u = spatialcontour->evalWu(zeta), v = spatialcontour->evalWv(zeta);
  const Mat3x2 R = spatialcontour->evalWR(zeta), U = spatialcontour->evalWU(zeta), V = spatialcontour->evalWV(zeta),
               N = spatialcontour->evalWN(zeta);
  // The rates of (eta, xi) keep both tangents perpendicular to d:
  // (w x t + T zeta') . d + t . (vC + R zeta' - vP) = 0 for t = u, v.
  double A[2][2], b[2];
  for (int j = 0; j < 2; ++j) {
    A[0][j] = U(0, j) * d(0) + U(1, j) * d(1) + U(2, j) * d(2) + u(0) * R(0, j) + u(1) * R(1, j) + u(2) * R(2, j);
    A[1][j] = V(0, j) * d(0) + V(1, j) * d(1) + V(2, j) * d(2) + v(0) * R(0, j) + v(1) * R(1, j) + v(2) * R(2, j);
  }
  b[0] = -(dot(cross(om, u), d) + dot(u, vC - vP));
  b[1] = -(dot(cross(om, v), d) + dot(v, vC - vP));
  const double det = A[0][0] * A[1][1] - A[0][1] * A[1][0];
  if (det == 0) throw std::runtime_error("Exception in slvLU: dgesv exited with info=2");
  const double z0 = (b[0] * A[1][1] - A[0][1] * b[1]) / det, z1 = (A[0][0] * b[1] - A[1][0] * b[0]) / det;
  const Vec3 nd = cross(om, n) + N * Vec2({z0, z1}), ud = cross(om, u) + U * Vec2({z0, z1});
  const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
  static const double signs[3] = {-1, -1, 1};
  addAccelerationTermsFrom(contact, ispatialcontour, vC + R * Vec2({z0, z1}), vP - radius * nd, dd, signs);
}

} // namespace Jorvak
