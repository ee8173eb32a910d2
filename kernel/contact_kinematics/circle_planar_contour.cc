#include "kernel/contact_kinematics/circle_planar_contour.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/circle.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

FuncPairPlanarContourCircle::FuncPairPlanarContourCircle(Contour *contour, Circle *circle)
    : FuncPairPlanarContourPoint(circle, contour) {}
FuncPairPlanarContourCircle::~FuncPairPlanarContourCircle() = default;

ContactKinematicsCircleCurve::~ContactKinematicsCircleCurve() = default;

ContactKinematicsCirclePlanarContour::ContactKinematicsCirclePlanarContour()
    : ContactKinematicsCircleCurve("ContactKinematicsCirclePlanarContour", "setInitialGuess", false) {}
ContactKinematicsCirclePlanarContour::~ContactKinematicsCirclePlanarContour() = default;

ContactKinematicsCircleExtrusion::ContactKinematicsCircleExtrusion()
    : ContactKinematicsCircleCurve("ContactKinematicsCircleExtrusion", "assignContours", true) {}
ContactKinematicsCircleExtrusion::~ContactKinematicsCircleExtrusion() = default;

void ContactKinematicsCircleCurve::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, icircle, circle, icurve, curve);
  func = std::make_unique<FuncPairPlanarContourCircle>(curve, circle);
  jac = std::make_unique<FuncPairPlanarContourPointDerivative>(func.get());
  newton = std::make_unique<NewtonMethod>(func.get(), jac.get());
  if (dynamic_cast<RigidContour *>(curve) && !swept) {
    kinks.find(*curve, true);
    if (!maxNumContactsGiven && kinks.anyConcave()) maxNumContacts = 2;
  }
}

void ContactKinematicsCircleCurve::setInitialGuess(const MatV &zeta0) {
  if (zeta0.rows() == 0) return;
  const int n = searched();
  // The flanks of a concave corner find their contact points without guesses.
  if ((flanks() ? zeta0.rows() > n : zeta0.rows() != n) || zeta0.cols() != 1)
    throw std::runtime_error(std::string("(") + name + "::" + sizeOperation + "): size of zeta0 does not match");
  for (int i = 0; i < zeta0.rows(); ++i)
    if (!std::isfinite(zeta0(i, 0)))
      throw std::runtime_error(std::string("(") + name + "::setInitialGuess): the initial guess of eta is not finite");
  for (int i = 0; i < zeta0.rows(); ++i) curis(i) = zeta0(i, 0);
}

void ContactKinematicsCircleCurve::updateg(const ContactPointList &contacts) {
  if (!swept && !kinks.known()) kinks.find(*curve, false);
  if (flanks() && !(std::isfinite(flankCorner) && (contacts.at(0).isClosedConstraint() || contacts.at(1).isClosedConstraint()))) {
    const double nearest = kinks.nearestConcave(*curve, circle->getFrame()->evalPosition());
    if (nearest != flankCorner) {
      flankCorner = nearest;
      for (int i = 0; i < 2; ++i) curis(i) = CurveKinks::sideStart(flankCorner, i);
    }
  }
  ContactKinematics::updateg(contacts);
}

void ContactKinematicsCircleCurve::enterSide(int i) {
  if (flanks() && std::isfinite(flankCorner)) func->setSide(flankCorner, i == 0 ? 1 : -1);
}

void ContactKinematicsCircleCurve::leaveSide() { func->setSide(0, 0); }

bool ContactKinematicsCircleCurve::searchSide(int i) {
  const Vec3 &centre = circle->getFrame()->evalPosition();
  double best = std::numeric_limits<double>::infinity();
  for (double c : searchPossibleContactPoints(func.get(), 0, curve->getEtaNodes(), tol)) {
    double eta;
    try {
      eta = newton->solve(c);
    } catch (const std::exception &) {
      continue;
    }
    if (newton->getInfo() != 0) continue;
    const double d = norm(centre - func->position(eta));
    if (d < best) {
      best = d;
      nextis(i) = eta;
    }
  }
  return std::isfinite(best);
}

void ContactKinematicsCircleCurve::search() {
  newton->setTolerance(tol);
  if (flanks() && std::isfinite(flankCorner)) {
    // Each flank's contact point from its last eta, else over the curve as its side sees it (a
    // side's function is defined beyond the corner, where a step may lead).
    for (int i = 0; i < 2; ++i) {
      enterSide(i);
      bool found = false;
      try {
        nextis(i) = newton->solve(curis(i));
        found = newton->getInfo() == 0;
      } catch (const std::exception &) {
      }
      if (!found) found = searchSide(i);
      leaveSide();
      if (!found) throw std::runtime_error(std::string("(") + name + ":updateg): contact search failed!");
    }
    located = true;
    return;
  }
  for (int i = 0; i < searched(); ++i) {
    if (!std::isfinite(curis(i)))
      throw std::runtime_error(std::string("(") + name +
                               ":updateg): contact search failed! The start value of eta is not finite");
    func->resetNumberOfEvaluations();
    nextis(i) = newton->solve(curis(i));
    const bool converged = newton->getInfo() == 0;
    // A root off the contour may be the far side of the curve's function (a polar contour's
    // opposite point, which Newton reaches from a start far from the contact point), while the
    // contour itself faces the circle: the whole curve is searched for its own points.
    if (converged && outsideContour(nextis(i))) {
      if (searchWholeCurve()) break;
      continue;
    }
    if (!converged) {
      // The first search starts from the given start value (eta 0 by default), which may lie
      // far from the contact points (a polar contour): the whole curve is searched once.
      if (!located && searchWholeCurve()) break;
      throw std::runtime_error(std::string("(") + name + ":updateg): contact search failed!" +
                               (located ? "" : " Neither from the start value of eta nor over the whole contour; an "
                                               "initialGuess of eta near the contact point may help."));
    }
  }
  located = true;
}

bool ContactKinematicsCircleCurve::searchWholeCurve() {
  const Vec3 &centre = circle->getFrame()->evalPosition();
  std::vector<std::pair<double, double>> roots; // (distance from the centre, eta)
  for (double c : searchPossibleContactPoints(func.get(), 0, curve->getEtaNodes(), tol)) {
    const double eta = newton->solve(c);
    if (newton->getInfo() != 0 || outsideContour(eta)) continue;
    roots.emplace_back(norm(centre - curve->evalPosition(Vec2({eta, 0}))), eta);
  }
  if (static_cast<int>(roots.size()) < searched()) return false;
  // The curve points nearest the circle's centre are the contact points.
  std::sort(roots.begin(), roots.end());
  for (int i = 0; i < searched(); ++i) curis(i) = nextis(i) = roots[i].second;
  return true;
}

bool ContactKinematicsCircleCurve::outsideContour(double eta) {
  return !swept && curve->isZetaOutside(Vec2({eta, 0}));
}

void ContactKinematicsCircleCurve::updateg(ContactPoint &contact, int i) {
  if (flanks() && i >= 2) {
    contact.normalGap() = 1;
    return;
  }
  enterSide(i);
  ContourFrame &Fp = contact.contourFrame(icurve), &Fc = contact.contourFrame(icircle);
  Vec2 &zeta = Fp.getZeta(false);
  zeta(0) = nextis(swept ? 0 : i);
  // An extrusion is asked on its curve (xi = 0); xi follows below.
  const Vec3 n = func->wn(zeta(0)), u = func->wu(zeta(0)), w = cross(n, u);
  setColumns(Fp.getOrientation(false), n, u, w);
  const SqrMat3 &AC = circle->getFrame()->evalOrientation();
  AxisFrame(-n, column(AC, 2), -u).write(Fc.getOrientation(false));
  const Vec3 r = func->position(zeta(0));
  Fc.getPosition(false) = circle->getFrame()->evalPosition() - circle->getRadius() * n;
  if (swept) {
    // The foot of the circle's contact point on the sweep line through the curve point.
    zeta(1) = dot(w, Fc.getPosition(false) - r);
    Fp.getPosition(false) = r + zeta(1) * w;
  } else
    Fp.getPosition(false) = r;
  double g = 1;
  if (!curve->isZetaOutside(zeta)) {
    g = dot(n, Fc.getPosition(false) - Fp.getPosition(false));
    g = gapWithinThickness(contact, g, curve->getThickness());
  }
  contact.normalGap() = g;
  leaveSide();
}

void ContactKinematicsCircleCurve::updatewb(ContactPoint &contact, int i) {
  if (!wantsAccelerationTerms(contact) || (flanks() && i >= 2)) return;
  enterSide(i);
  slotwb(contact);
  leaveSide();
}

void ContactKinematicsCircleCurve::slotwb(ContactPoint &contact) {
  ContourFrame &Fp = contact.contourFrame(icurve);
  Frame &C = *circle->getFrame();
  const Vec2 &zeta = Fp.getZeta(false);
  const Vec3 &om = Fp.evalAngularVelocity(), &vP = Fp.evalVelocity(), &vc = C.evalVelocity(),
             &omC = C.evalAngularVelocity();
  const Vec3 &xP = Fp.getPosition(false), &c = C.evalPosition();
  const SqrMat3 &AP = Fp.getOrientation(false);
  const Vec3 n = column(AP, 0), u = column(AP, 1);
  const Vec3 s = func->ws(zeta(0)), U = func->parDer1Wu(zeta(0)), N = func->parDer1Wn(zeta(0));
  // The rate of eta keeps the tangent perpendicular to the line from the centre:
  // (w x u + U eta') . (xP - c) + u . (vP + s eta' - vc) = 0 (the sweep is normal to u).
  const double etad = parameterRate(-(dot(cross(om, u), xP - c) + dot(u, vP - vc)), dot(U, xP - c) + dot(u, s));
  const Vec3 nd = cross(om, n) + etad * N, ud = cross(om, u) + etad * U;
  const Vec3 xCd = vc - circle->getRadius() * nd;
  Vec3 xPd = vP + etad * s;
  if (swept) {
    // The rate of xi keeps the curve's contact point at the foot of the circle's:
    // w' . (xC - xP) + w . (xC' - xP' - t xi') = 0, t the sweep tangent.
    const Vec3 w = column(AP, 2), wd = cross(nd, u) + cross(n, ud), t = curve->evalWt(zeta);
    const Vec3 &xC = contact.contourFrame(icircle).getPosition(false);
    const double xid = parameterRate(dot(wd, xC - xP) + dot(w, xCd - xPd), dot(w, t));
    xPd += xid * t;
  }
  if (icurve == 0) {
    const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
    addAccelerationTerms(contact, xPd, xCd, dd);
    return;
  }
  const Vec3 b = column(C.evalOrientation(), 2);
  const AxisFrame f(-n, -nd, b, cross(omC, b), -u, -ud);
  const Vec3 dd[3] = {f.nd, f.td, f.wd};
  addAccelerationTerms(contact, xCd, xPd, dd);
}

} // namespace Jorvak
