#include "kernel/contact_kinematics/point_spatial_contour.h"

#include <algorithm>
#include <cmath>
#include <vector>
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

FuncPairSpatialContourSphere::FuncPairSpatialContourSphere(Contour *contour, Sphere *sphere)
    : FuncPairSpatialContourPoint(sphere, contour) {}
FuncPairSpatialContourSphere::~FuncPairSpatialContourSphere() = default;

namespace {

// What the point and the sphere pair share: the centre (the point, or the sphere's centre at
// the radius from its contact point) against the surface.
struct CentreOnSurface {
  ContactPoint &contact;
  int icentre, isurface;
  RigidContour &centre;
  double radius;
  Contour &surface;
  // The sphere's frame takes the sphere's own tangents at its contact point; the point's
  // takes the surface's tangents, reversed as far as the frame stays right-handed.
  bool sphereTangents;

  // Frames and gap at the surface parameters zeta; open: no contact was found.
  void update(double eta, double xi, bool open) {
    ContourFrame &C = contact.contourFrame(isurface), &P = contact.contourFrame(icentre);
    Vec2 &zeta = C.getZeta(false);
    zeta(0) = eta;
    zeta(1) = xi;
    const Vec3 n = surface.evalWn(zeta), u = surface.evalWu(zeta), w = cross(n, u);
    setColumns(C.getOrientation(false), n, u, w);
    Frame &Q = *centre.getFrame();
    Vec2 &zP = P.getZeta(false);
    zP = computeAnglesOnUnitSphere(Q.evalOrientation().T() * (-n));
    if (sphereTangents) {
      const Vec3 t = centre.evalWu(zP);
      setColumns(P.getOrientation(false), -n, t, cross(-n, t));
    } else
      setColumns(P.getOrientation(false), -n, -u, w);
    C.getPosition(false) = surface.evalPosition(zeta);
    P.getPosition(false) = Q.evalPosition() - radius * n;
    double g = 1;
    if (!open && !surface.isZetaOutside(zeta)) {
      g = dot(n, P.getPosition(false) - C.getPosition(false));
      g = gapWithinThickness(contact, g, surface.getThickness());
    } else if (!open && contact.hasFrontRecord() && contact.cameFromFront())
      markDepthAtBorder(zeta);
    contact.normalGap() = g;
  }

  // A point come from the front whose foot left an open surface's range is apart; below the
  // surface's tangent plane at the nearest parameters within the range (one that went through
  // the surface and on past its border within a step) its depth there is its stop value, so
  // that the passage through the surface is not hidden behind the gap 1 at the step's inside
  // points.
  void markDepthAtBorder(const Vec2 &zeta) {
    const std::vector<double> &etas = surface.getEtaNodes(), &xis = surface.getXiNodes();
    if (etas.empty() || xis.empty()) return;
    const Vec2 z({std::clamp(zeta(0), etas.front(), etas.back()), std::clamp(zeta(1), xis.front(), xis.back())});
    if (surface.isZetaOutside(z)) return;
    const double g = dot(surface.evalWn(z), centre.getFrame()->evalPosition() - radius * surface.evalWn(z) -
                                                surface.evalPosition(z));
    if (g < 0) contact.markBehind(g);
  }

  void accelerationTerms() {
    if (!wantsAccelerationTerms(contact)) return;
    ContourFrame &C = contact.contourFrame(isurface);
    Frame &Q = *centre.getFrame();
    const Vec2 &zeta = C.getZeta(false);
    const Vec3 &om = C.evalAngularVelocity(), &vC = C.evalVelocity(), &vP = Q.evalVelocity();
    const Vec3 d = surface.evalPosition(zeta) - Q.evalPosition();
    const Vec3 n = surface.evalWn(zeta), u = surface.evalWu(zeta), v = surface.evalWv(zeta);
    const Mat3x2 R = surface.evalWR(zeta), U = surface.evalWU(zeta), V = surface.evalWV(zeta), N = surface.evalWN(zeta);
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
    const Vec2 zd({(b[0] * A[1][1] - A[0][1] * b[1]) / det, (A[0][0] * b[1] - A[1][0] * b[0]) / det});
    const Vec3 nd = cross(om, n) + N * zd, ud = cross(om, u) + U * zd;
    const Vec3 xCd = vC + R * zd, xPd = vP - radius * nd;
    if (sphereTangents && icentre == 0) {
      // The sphere's frame first: its tangent follows the angles of its normal.
      Vec2 z;
      Vec3 t, td;
      sphereTangent(Q.evalOrientation(), Q.evalAngularVelocity(), -n, -nd, z, t, td);
      const Vec3 dd[3] = {-nd, td, cross(-nd, t) + cross(-n, td)};
      addAccelerationTerms(contact, xPd, xCd, dd);
      return;
    }
    const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
    static const double signs[3] = {-1, -1, 1};
    addAccelerationTermsFrom(contact, isurface, xCd, xPd, dd, signs);
  }
};

} // namespace

ContactKinematicsPointSpatialContour::ContactKinematicsPointSpatialContour() = default;
ContactKinematicsPointSpatialContour::~ContactKinematicsPointSpatialContour() = default;

void ContactKinematicsPointSpatialContour::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, ipoint, point, ispatialcontour, spatialcontour);
  func = std::make_unique<FuncPairSpatialContourPoint>(point, spatialcontour);
}

void ContactKinematicsPointSpatialContour::setInitialGuess(const MatV &zeta0) {
  if (zeta0.rows() == 0) return;
  if (zeta0.rows() != 1 || zeta0.cols() != 2)
    throw std::runtime_error("(ContactKinematicsPointSpatialContour::assignContours): size of zeta0 does not match");
  if (!std::isfinite(zeta0(0, 0)) || !std::isfinite(zeta0(0, 1)))
    throw std::runtime_error(
        "(ContactKinematicsPointSpatialContour::setInitialGuess): the initial guess of (eta, xi) is not finite");
  curis(0) = zeta0(0, 0);
  curis(1) = zeta0(0, 1);
}

void ContactKinematicsPointSpatialContour::search() {
  MultiDimNewtonMethod newton(func.get());
  newton.setTolerance(tol);
  noContact = false;
  if (iGS || gS) {
    Vec zeta(2);
    const Vec3 &q = point->getFrame()->evalPosition();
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
    throw std::runtime_error(
        "(ContactKinematicsPointSpatialContour:updateg): contact search failed! The start values are not finite");
  Vec start(2);
  start(0) = curis(0);
  start(1) = curis(1);
  const Vec s = newton.solve(start);
  nextis(0) = s(0);
  nextis(1) = s(1);
  if (newton.getInfo() != 0)
    throw std::runtime_error("(ContactKinematicsPointSpatialContour:updateg): contact search failed!");
}

void ContactKinematicsPointSpatialContour::updateg(ContactPoint &contact, int i) {
  (void)i;
  CentreOnSurface{contact, ipoint, ispatialcontour, *point, 0, *spatialcontour, false}.update(nextis(0), nextis(1),
                                                                                               noContact);
}

void ContactKinematicsPointSpatialContour::updatewb(ContactPoint &contact, int i) {
  (void)i;
  CentreOnSurface{contact, ipoint, ispatialcontour, *point, 0, *spatialcontour, false}.accelerationTerms();
}

ContactKinematicsSphereSpatialContour::ContactKinematicsSphereSpatialContour()
    : ContactKinematicsLocalSearch("ContactKinematicsSphereSpatialContour", 2) {}
ContactKinematicsSphereSpatialContour::~ContactKinematicsSphereSpatialContour() = default;

void ContactKinematicsSphereSpatialContour::assignContours(const std::vector<Contour *> &c) {
  contour = c;
  assignPair(c, isphere, sphere, ispatialcontour, spatialcontour);
  func = std::make_unique<FuncPairSpatialContourSphere>(spatialcontour, sphere);
  rootFunction = func.get();
}

void ContactKinematicsSphereSpatialContour::updateg(ContactPoint &contact, int i) {
  CentreOnSurface{contact, isphere, ispatialcontour, *sphere, sphere->getRadius(), *spatialcontour, true}.update(
      nextis(2 * i), nextis(2 * i + 1), false);
}

void ContactKinematicsSphereSpatialContour::updatewb(ContactPoint &contact, int i) {
  (void)i;
  CentreOnSurface{contact, isphere, ispatialcontour, *sphere, sphere->getRadius(), *spatialcontour, true}
      .accelerationTerms();
}

} // namespace Jorvak
