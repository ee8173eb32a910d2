#include "kernel/contact_kinematics/point_planar_contour.h"

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/point.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

FuncPairPlanarContourPoint::~FuncPairPlanarContourPoint() = default;

double FuncPairPlanarContourPoint::operator()(const double &eta) {
  ++evaluations;
  zeta(0) = eta;
  const Vec3 d = contour->evalPosition(zeta) - point->getFrame()->evalPosition();
  return dot(contour->evalWu(zeta), d);
}

ContactKinematicsPointPlanarContour::ContactKinematicsPointPlanarContour() = default;
ContactKinematicsPointPlanarContour::~ContactKinematicsPointPlanarContour() = default;

void ContactKinematicsPointPlanarContour::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, ipoint, point, iplanarcontour, planarcontour);
  func = std::make_unique<FuncPairPlanarContourPoint>(point, planarcontour);
  newton = std::make_unique<NewtonMethod>(func.get());
}

void ContactKinematicsPointPlanarContour::setInitialGuess(const MatV &zeta0) {
  if (zeta0.rows() == 0) return;
  if (zeta0.rows() != 1 || zeta0.cols() != 1)
    throw std::runtime_error("(ContactKinematicsPointPlanarContour::assignContours): size of zeta0 does not match");
  if (!std::isfinite(zeta0(0, 0)))
    throw std::runtime_error("(ContactKinematicsPointPlanarContour::setInitialGuess): the initial guess of eta is "
                             "not finite");
  curis(0) = zeta0(0, 0);
}

void ContactKinematicsPointPlanarContour::search() {
  newton->setTolerance(tol);
  noContact = false;
  if (iGS || gS) {
    const std::vector<double> candidates =
        searchPossibleContactPoints(func.get(), 0, planarcontour->getEtaNodes(), tol);
    const Vec3 &q = point->getFrame()->evalPosition();
    double best = 1e13;
    bool found = false;
    for (double c : candidates) {
      const double eta = newton->solve(c);
      // A candidate whose search did not converge is no contact point.
      if (newton->getInfo() != 0) continue;
      const double d = norm(q - planarcontour->evalPosition(Vec2({eta, 0})));
      if (d < best) {
        best = d;
        nextis(0) = eta;
        found = true;
      }
    }
    noContact = !found;
    if (iGS) {
      curis(0) = nextis(0);
      iGS = false;
    }
    return;
  }
  if (!std::isfinite(curis(0)))
    throw std::runtime_error("(ContactKinematicsPointPlanarContour:updateg): contact search failed! The start value "
                             "of eta is not finite");
  func->resetNumberOfEvaluations();
  const double eta = newton->solve(curis(0));
  // One evaluation at the start, then two per step (difference quotient and new value).
  newtonSteps = func->getNumberOfEvaluations() / 2;
  if (newton->getInfo() != 0) throw std::runtime_error("(ContactKinematicsPointPlanarContour:updateg): contact search failed!");
  nextis(0) = eta;
}

void ContactKinematicsPointPlanarContour::updateg(ContactPoint &contact, int i) {
  (void)i;
  ContourFrame &C = contact.contourFrame(iplanarcontour), &P = contact.contourFrame(ipoint);
  Vec2 &zeta = C.getZeta(false);
  zeta(0) = nextis(0);
  const Vec3 n = planarcontour->evalWn(zeta), u = planarcontour->evalWu(zeta), w = cross(n, u);
  setColumns(C.getOrientation(false), n, u, w);
  setColumns(P.getOrientation(false), -n, -u, w);
  C.getPosition(false) = planarcontour->evalPosition(zeta);
  P.getPosition(false) = point->getFrame()->evalPosition();
  double g = 1;
  if (!noContact && !planarcontour->isZetaOutside(zeta)) {
    g = dot(n, P.getPosition(false) - C.getPosition(false));
    if (g < -planarcontour->getThickness()) g = 1;
  }
  contact.normalGap() = g;
}

void ContactKinematicsPointPlanarContour::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  ContourFrame &C = contact.contourFrame(iplanarcontour);
  Frame &Q = *point->getFrame();
  const Vec2 &zeta = C.getZeta(false);
  const Vec3 &om = C.evalAngularVelocity(), &vC = C.evalVelocity(), &vP = Q.evalVelocity();
  const Vec3 xC = planarcontour->evalPosition(zeta), q = Q.evalPosition();
  const Vec3 u = planarcontour->evalWu(zeta), n = planarcontour->evalWn(zeta);
  const Vec3 s = planarcontour->evalWs(zeta), U = planarcontour->evalParDer1Wu(zeta),
             N = planarcontour->evalParDer1Wn(zeta);
  // The rate of eta keeps the tangent perpendicular to the line from the curve point to the
  // point: (w x u + U eta') . (xC - q) + u . (vC + s eta' - vP) = 0.
  const double etad = -(dot(cross(om, u), xC - q) + dot(u, vC - vP)) / (dot(U, xC - q) + dot(u, s));
  const Vec3 nd = cross(om, n) + etad * N, ud = cross(om, u) + etad * U;
  const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
  static const double signs[3] = {-1, -1, 1};
  addAccelerationTermsFrom(contact, iplanarcontour, vC + etad * s, vP, dd, signs);
}

void ContactKinematicsPointContourInterpolation::assignContours(const std::vector<Contour *> &c) {
  (void)c;
  throw std::runtime_error("(ContactKinematicsPointContourInterpolation::assignContours): contacts between a point "
                           "and a contour interpolation are not implemented");
}

void ContactKinematicsPointContourInterpolation::updateg(ContactPoint &contact, int i) {
  (void)contact, (void)i;
  throw std::runtime_error("(ContactKinematicsPointContourInterpolation::updateg): Not implemented!");
}

} // namespace Jorvak
