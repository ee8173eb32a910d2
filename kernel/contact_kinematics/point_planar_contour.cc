#include "kernel/contact_kinematics/point_planar_contour.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/point.h"
#include "kernel/numerics/epsroot.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

namespace {

// How far within a side of a kink at c its one-sided values are taken.
double kinkOffset(double c) { return 1e-9 * (1 + std::fabs(c)); }

} // namespace

void CurveKinks::find(Contour &curve, bool own) {
  kinks.clear();
  auto *rigid = own ? dynamic_cast<RigidContour *>(&curve) : nullptr;
  const auto tangent = [&](const Vec2 &z) { return rigid ? rigid->evalKu(z) : curve.evalWu(z); };
  const auto normal = [&](const Vec2 &z) { return rigid ? rigid->evalKn(z) : curve.evalWn(z); };
  const std::vector<double> &nodes = curve.getEtaNodes();
  try {
    for (std::size_t k = 1; k + 1 < nodes.size(); ++k) {
      const double c = nodes[k], h = kinkOffset(c);
      const Vec2 below({c - h, 0}), above({c + h, 0});
      const Vec3 u0 = tangent(below), u1 = tangent(above);
      // A turn of the tangent by more than about 1e-6 rad over the offset is a kink.
      if (norm(cross(u0, u1)) < 1e-6 && dot(u0, u1) > 0) continue;
      kinks.push_back({c, dot(u1, normal(below)) > 0});
    }
  } catch (const std::exception &) {
    // Not evaluable yet: found at the first search.
    kinks.clear();
    return;
  }
  found = true;
}

bool CurveKinks::anyConcave() const {
  return std::any_of(kinks.begin(), kinks.end(), [](const Kink &k) { return k.concave; });
}

double CurveKinks::nearestConcave(Contour &curve, const Vec3 &q) const {
  double nearest = std::numeric_limits<double>::quiet_NaN(), best = std::numeric_limits<double>::infinity();
  for (const Kink &k : kinks) {
    if (!k.concave) continue;
    const double d = norm(q - curve.evalPosition(Vec2({k.eta, 0})));
    if (d < best) {
      best = d;
      nearest = k.eta;
    }
  }
  return nearest;
}

double CurveKinks::sideStart(double corner, int side) { return corner + (side == 0 ? -1 : 1) * 1e-6 * (1 + std::fabs(corner)); }

FuncPairPlanarContourPoint::~FuncPairPlanarContourPoint() = default;

double FuncPairPlanarContourPoint::operator()(const double &eta) {
  ++evaluations;
  zeta(0) = eta;
  d = position(eta) - point->getFrame()->evalPosition();
  u = wu(eta);
  return dot(u, d);
}

double FuncPairPlanarContourPoint::derivative(double eta) {
  if (evaluations == 0 || eta != zeta(0)) (*this)(eta);
  return dot(parDer1Wu(eta), d) + dot(u, ws(eta));
}

void FuncPairPlanarContourPoint::setSide(double c, double outward) {
  sideCorner = c;
  sideOutward = outward;
  evaluations = 0;
}

bool FuncPairPlanarContourPoint::seesLine(double eta) const {
  return sideOutward != 0 && sideOutward * (eta - sideCorner) > -kinkOffset(sideCorner);
}

Vec2 FuncPairPlanarContourPoint::sideEnd() const {
  return Vec2({sideCorner - sideOutward * kinkOffset(sideCorner), 0});
}

Vec3 FuncPairPlanarContourPoint::position(double eta) {
  if (!onLine(eta)) return contour->evalPosition(Vec2({eta, 0}));
  return contour->evalPosition(Vec2({sideCorner, 0})) + (eta - sideCorner) * contour->evalWs(sideEnd());
}

Vec3 FuncPairPlanarContourPoint::wu(double eta) { return contour->evalWu(onLine(eta) ? sideEnd() : Vec2({eta, 0})); }
Vec3 FuncPairPlanarContourPoint::wn(double eta) { return contour->evalWn(onLine(eta) ? sideEnd() : Vec2({eta, 0})); }
Vec3 FuncPairPlanarContourPoint::ws(double eta) { return contour->evalWs(onLine(eta) ? sideEnd() : Vec2({eta, 0})); }
Vec3 FuncPairPlanarContourPoint::parDer1Wu(double eta) {
  return onLine(eta) ? Vec3() : contour->evalParDer1Wu(Vec2({eta, 0}));
}
Vec3 FuncPairPlanarContourPoint::parDer1Wn(double eta) {
  return onLine(eta) ? Vec3() : contour->evalParDer1Wn(Vec2({eta, 0}));
}

FuncPairPlanarContourPointDerivative::~FuncPairPlanarContourPointDerivative() = default;

double FuncPairPlanarContourPointDerivative::operator()(const double &eta) { return f->derivative(eta); }

ContactKinematicsPointCurve::~ContactKinematicsPointCurve() = default;

ContactKinematicsPointPlanarContour::ContactKinematicsPointPlanarContour()
    : ContactKinematicsPointCurve("ContactKinematicsPointPlanarContour", false) {}
ContactKinematicsPointPlanarContour::~ContactKinematicsPointPlanarContour() = default;

ContactKinematicsPointExtrusion::ContactKinematicsPointExtrusion()
    : ContactKinematicsPointCurve("ContactKinematicsPointExtrusion", true) {}
ContactKinematicsPointExtrusion::~ContactKinematicsPointExtrusion() = default;

void ContactKinematicsPointCurve::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, ipoint, point, icurve, curve);
  func = std::make_unique<FuncPairPlanarContourPoint>(point, curve);
  jac = std::make_unique<FuncPairPlanarContourPointDerivative>(func.get());
  newton = std::make_unique<NewtonMethod>(func.get(), jac.get());
  // A rigid curve's kinks are known from its own frame before the run: one with a concave
  // corner takes a contact point for each flank unless the model says how many.
  if (dynamic_cast<RigidContour *>(curve) && !swept) {
    kinks.find(*curve, true);
    if (!maxNumContactsGiven && flanksServedWith(2)) maxNumContacts = 2;
  }
}

void ContactKinematicsPointExtrusion::assignContours(const std::vector<Contour *> &c) {
  // The generic acceleration terms read both contours from the base.
  contour = c;
  ContactKinematicsPointCurve::assignContours(c);
}

void ContactKinematicsPointExtrusion::updatewb(ContactPoint &contact, int i) {
  if (ipoint == 0 && wantsAccelerationTerms(contact)) {
    const Vec3 nK = point->getFrame()->evalOrientation().T() * column(contact.contourFrame(0).getOrientation(false), 0);
    if (std::fabs(nK(0)) < epsroot && std::fabs(nK(1)) < epsroot)
      throw std::runtime_error(
          "(ContactKinematicsPointExtrusion::updatewb): the normal is along the third axis of the point's frame, "
          "where the angles of the point's normal are singular (make the point the second contour, or turn its "
          "frame)");
  }
  ContactKinematics::updatewb(contact, i);
}

void ContactKinematicsPointCurve::setInitialGuess(const MatV &zeta0) {
  if (zeta0.rows() == 0) return;
  if (zeta0.rows() < 1 || zeta0.rows() > isSize || zeta0.cols() != 1)
    throw std::runtime_error(std::string("(") + name + "::assignContours): size of zeta0 does not match");
  if (!std::isfinite(zeta0(0, 0)))
    throw std::runtime_error(std::string("(") + name +
                             "::setInitialGuess): the initial guess of eta is not finite");
  for (int k = 0; k < zeta0.rows(); ++k) curis(k) = zeta0(k, 0);
}

void ContactKinematicsPointCurve::search() {
  if (!swept && !kinks.known()) kinks.find(*curve, false);
  const double start = curis(slot);
  const bool smooth = located && !corner && !atEnd;
  searchSlot();
  if (held && smooth) holdAtPassedEdge(start);
}

void ContactKinematicsPointCurve::updateg(const ContactPointList &contacts) {
  if (!swept && !kinks.known()) kinks.find(*curve, false);
  if (!flanksServed()) {
    held = maxNumContacts > 0 && contacts.at(0).isClosedConstraint();
    ContactKinematics::updateg(contacts);
    return;
  }
  chooseFlankCorner(contacts);
  for (int i = 0; i < 2; ++i) {
    enterSide(i);
    held = contacts.at(i).isClosedConstraint();
    search();
    leaveSide(i);
    updateg(contacts.at(i), i);
  }
  for (int i = 2; i < maxNumContacts; ++i) contacts.at(i).normalGap() = 1;
}

bool ContactKinematicsPointCurve::flanksServedWith(int n) const { return !swept && n >= 2 && kinks.anyConcave(); }

void ContactKinematicsPointCurve::chooseFlankCorner(const ContactPointList &contacts) {
  const bool keep = std::isfinite(flankCorner) && (contacts.at(0).isClosedConstraint() || contacts.at(1).isClosedConstraint());
  if (keep) return;
  const double nearest = kinks.nearestConcave(*curve, point->getFrame()->evalPosition());
  if (nearest == flankCorner) return;
  flankCorner = nearest;
  // Each side's search starts just within its side, and searches the whole curve as the
  // side sees it where that fails.
  for (int i = 0; i < 2; ++i) {
    flank[i] = Track();
    curis(i) = CurveKinks::sideStart(flankCorner, i);
  }
}

void ContactKinematicsPointCurve::enterSide(int i) {
  const Track &t = flank[i];
  noContact = t.noContact;
  located = t.located;
  corner = t.corner;
  atEnd = t.atEnd;
  cornerBracket[0] = t.cornerBracket[0];
  cornerBracket[1] = t.cornerBracket[1];
  endParameter = t.endParameter;
  endOutward = t.endOutward;
  edgeFrom = t.edgeFrom;
  cornerAt = t.cornerAt;
  slot = i;
  func->setSide(flankCorner, i == 0 ? 1 : -1);
}

void ContactKinematicsPointCurve::leaveSide(int i) {
  Track &t = flank[i];
  t.noContact = noContact;
  t.located = located;
  t.corner = corner;
  t.atEnd = atEnd;
  t.cornerBracket[0] = cornerBracket[0];
  t.cornerBracket[1] = cornerBracket[1];
  t.endParameter = endParameter;
  t.endOutward = endOutward;
  t.edgeFrom = edgeFrom;
  t.cornerAt = cornerAt;
  slot = 0;
  func->setSide(0, 0);
}

bool ContactKinematicsPointCurve::convexCorner() {
  return dot(func->wu(cornerBracket[1]), func->wn(cornerBracket[0])) < 0;
}

void ContactKinematicsPointCurve::holdAtPassedEdge(double start) {
  if (corner || atEnd || noContact) return;
  const double eta = nextis(slot), lo = std::min(start, eta), hi = std::max(start, eta);
  double nearest = std::numeric_limits<double>::quiet_NaN();
  for (const CurveKinks::Kink &k : kinks.all()) {
    if (k.concave || k.eta <= lo || k.eta >= hi || func->seesLine(k.eta)) continue;
    if (!std::isfinite(nearest) || std::fabs(k.eta - start) < std::fabs(nearest - start)) nearest = k.eta;
  }
  if (!std::isfinite(nearest)) return;
  const double h = kinkOffset(nearest);
  cornerBracket[0] = nearest - h;
  cornerBracket[1] = nearest + h;
  corner = true;
  edgeFrom = start > nearest ? 1 : -1;
  nextis(slot) = cornerAt = nearest;
}

void ContactKinematicsPointCurve::searchSlot() {
  newton->setTolerance(tol);
  func->resetNumberOfEvaluations();
  noContact = false;
  if (iGS || gS) {
    searchWholeCurve();
    if (iGS) {
      curis(slot) = nextis(slot);
      iGS = false;
    }
    located = true;
    return;
  }
  if (!std::isfinite(curis(slot)))
    throw std::runtime_error(std::string("(") + name +
                             ":updateg): contact search failed! The start value of eta is not finite");
  // The contact point stays at a corner while the root function still steps from below zero
  // to above it across the corner (the corner is the nearest point there).
  if (corner) {
    bool stays;
    if (convexCorner()) {
      // Beyond the normal lines through the corner itself of the stretch below it (along +u)
      // and of the one above it (along -u): the corner is the nearest point. A closed point
      // stays while it is past the corner along the stretch it came from.
      const Vec3 d = point->getFrame()->evalPosition() - func->position(cornerAt);
      const double below = dot(func->wu(cornerBracket[0]), d), above = -dot(func->wu(cornerBracket[1]), d);
      stays = (below > 0 && above > 0) || (held && (edgeFrom > 0 ? above : below) > 0);
    } else
      stays = (*func)(cornerBracket[0]) < 0 && (*func)(cornerBracket[1]) > 0;
    if (stays) {
      nextis(slot) = cornerAt;
      return;
    }
    corner = false;
  }
  // The contact point stays at an end while the point lies past it.
  if (atEnd) {
    if (pastEnd(endParameter, endOutward)) {
      nextis(slot) = endParameter;
      return;
    }
    atEnd = false;
  }
  func->resetNumberOfEvaluations();
  const double start = curis(slot);
  const Vec3 &q = point->getFrame()->evalPosition();
  const double startDistance = located ? norm(q - func->position(start)) : 0;
  // A Newton step may leave the range of an open contour, where its function may not be
  // defined: a failure of the local search like any other, the whole curve is searched then.
  std::string stepFailure;
  double eta = start;
  bool converged = false;
  try {
    eta = newton->solve(start);
    converged = newton->getInfo() == 0;
  } catch (const std::exception &e) {
    stepFailure = e.what();
  }
  // One evaluation at the start, then one per step (the derivative is taken where the
  // function was evaluated).
  newtonSteps = func->getNumberOfEvaluations() - 1;
  nextis(slot) = eta;
  // A root beyond an end of an open curve, or a step that left its range: the point lies past
  // the end (the contact point is the end, its rounded edge), or the search goes on. A root
  // beyond the end by no more than the search resolves, of a point that is not past the end's
  // normal line, is the end (a point on that line finds its root a rounding beyond the end as
  // often as within it: a ball resting on a beam's tip, the beam's slope turning it past the end
  // and back).
  const bool outside = converged && curve->isZetaOutside(Vec2({eta, 0}));
  double e, outward;
  if ((outside || !stepFailure.empty()) && nearestOpenEnd(outside ? eta : start, e, outward)) {
    if (pastEnd(e, outward)) {
      nextis(slot) = endParameter = e;
      endOutward = outward;
      atEnd = located = true;
      return;
    }
    if (outside && norm(func->position(eta) - func->position(e)) <= tol) nextis(slot) = eta = e;
  }
  if (converged) {
    // The contact point moves on from the last one: the nearest curve point near it is no
    // farther from the point than the curve point at the last parameter is. A root farther
    // than that is another solution of the root function (the far side of a cam, a bulge
    // beyond a valley) that the Newton steps jumped to: the whole curve is searched instead.
    if (located && eta != start && norm(q - func->position(eta)) > startDistance + tol) {
      searchWholeCurve();
      if (!noContact) return;
      noContact = false;
      nextis(slot) = eta;
    }
    // The first point found is where the search starts from until a state is accepted: the
    // guess it started from is no contact point, and a convex edge between the two is none
    // the point has passed.
    if (!located) curis(slot) = nextis(slot);
    located = true;
    return;
  }
  // The first search starts from the given start value (eta 0 by default), which may lie far
  // from the contact point (a polar contour, a closed curve): it is searched over the whole
  // curve once before the search is given up.
  if (!located) {
    searchWholeCurve();
    if (!noContact) {
      curis(slot) = nextis(slot);
      located = true;
      return;
    }
    noContact = false;
    throw std::runtime_error(std::string("(") + name +
                             ":updateg): contact search failed! Neither from the start value of eta nor over the "
                             "whole contour; an initialGuess of eta near the contact point may help.");
  }
  // The point left the smooth stretch it was following (it reached a corner of the curve,
  // where the tangent jumps and the root function steps over zero without a root): the whole
  // curve, its corners included, is searched before the search is given up.
  searchWholeCurve();
  if (!noContact) return;
  noContact = false;
  throw std::runtime_error(std::string("(") + name + ":updateg): contact search failed!" +
                           (stepFailure.empty() ? "" : " A Newton step failed: " + stepFailure));
}

bool ContactKinematicsPointCurve::nearestOpenEnd(double eta, double &e, double &outward) {
  if (swept) return false;
  const std::vector<double> &nodes = curve->getEtaNodes();
  if (nodes.empty()) return false;
  const double a = nodes.front(), b = nodes.back();
  if (!(b > a) || !curve->isZetaOutside(Vec2({b + (b - a), 0}))) return false;
  const bool upper = eta > 0.5 * (a + b);
  e = upper ? b : a;
  outward = upper ? 1 : -1;
  return true;
}

bool ContactKinematicsPointCurve::pastEnd(double e, double outward) {
  const Vec2 z({e, 0});
  return outward * dot(curve->evalWu(z), point->getFrame()->evalPosition() - curve->evalPosition(z)) > 0;
}

double ContactKinematicsPointCurve::roundingRadius(int i) const {
  const bool sides = flanksServed() && std::isfinite(flankCorner);
  if (sides && (i < 0 || i >= 2)) return 0;
  const bool onEnd = sides ? flank[i].atEnd : atEnd;
  return onEnd && curve ? curve->getThickness() / 2 : 0;
}

Vec3 ContactKinematicsPointCurve::edgeCentre(double e) {
  const Vec2 z({e, 0});
  return curve->evalPosition(z) - (curve->getThickness() / 2) * curve->evalWn(z);
}

bool ContactKinematicsPointCurve::cornerIn(double a, double b) {
  double fa = (*func)(a), fb = (*func)(b);
  if (!(fa < 0 && fb > 0)) return false;
  // Bisection down to neighbouring doubles: a smooth root shows as a value within the
  // tolerance on the way, a corner keeps both ends' values away from zero.
  for (int k = 0; k < 2100; ++k) {
    const double m = 0.5 * (a + b);
    if (!(m > a && m < b)) break;
    const double fm = (*func)(m);
    if (std::fabs(fm) < tol) return false;
    (fm < 0 ? a : b) = m;
  }
  cornerBracket[0] = a;
  cornerBracket[1] = b;
  return true;
}

bool ContactKinematicsPointCurve::rootInBracketOf(double c, double &eta) {
  const std::vector<double> &nodes = curve->getEtaNodes();
  for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
    if ((nodes[k] + nodes[k + 1]) * 0.5 != c) continue;
    RegulaFalsi bracketed(func.get());
    bracketed.setTolerance(tol);
    // A corner steps over zero without a root: its bracket is not worked on at length.
    bracketed.setMaximumNumberOfIterations(200);
    try {
      eta = bracketed.solve(nodes[k], nodes[k + 1]);
    } catch (const std::exception &) {
      return false;
    }
    return bracketed.getInfo() == 0;
  }
  return false;
}

void ContactKinematicsPointCurve::searchWholeCurve() {
  const std::vector<double> candidates = searchPossibleContactPoints(func.get(), 0, curve->getEtaNodes(), tol);
  const Vec3 &q = point->getFrame()->evalPosition();
  double best = 1e13;
  bool found = false;
  for (double c : candidates) {
    double eta = c;
    bool converged = false;
    try {
      eta = newton->solve(c);
      converged = newton->getInfo() == 0;
    } catch (const std::exception &) {
      // stepped out of the range of an open contour's function
    }
    // From the middle of a sign change Newton may step out of the range (a root near an open
    // end) or fail to converge; the root within the bracket is found without leaving it. A
    // candidate that is neither is no contact point.
    if (!converged && !rootInBracketOf(c, eta)) continue;
    const double d = norm(q - func->position(eta));
    if (d < best) {
      best = d;
      nextis(slot) = eta;
      found = true;
    }
  }
  corner = atEnd = false;
  // Corners of a planar curve: node intervals across which the root function steps from below
  // zero to above it, with the corner nearer than any smooth root.
  const std::vector<double> &nodes = curve->getEtaNodes();
  if (!swept)
    for (std::size_t k = 0; k + 1 < nodes.size(); ++k) {
      const double keep[2] = {cornerBracket[0], cornerBracket[1]};
      if (!cornerIn(nodes[k], nodes[k + 1])) continue;
      const double d = norm(q - func->position(cornerBracket[0]));
      if (d < best) {
        best = d;
        nextis(slot) = cornerAt = cornerBracket[0];
        found = corner = true;
      } else {
        cornerBracket[0] = keep[0];
        cornerBracket[1] = keep[1];
      }
    }
  // The rounded edges at the ends of an open planar curve (nearestOpenEnd says whether there
  // are ends), for a point past an end.
  double e, outward;
  if (!nodes.empty() && nearestOpenEnd(nodes.front(), e, outward))
    for (const double side : {-1.0, 1.0}) {
      e = side < 0 ? nodes.front() : nodes.back();
      if (!pastEnd(e, side)) continue;
      const double d = std::fabs(norm(q - edgeCentre(e)) - curve->getThickness() / 2);
      if (d < best) {
        best = d;
        nextis(slot) = endParameter = e;
        endOutward = side;
        found = atEnd = true;
        corner = false;
      }
    }
  noContact = !found;
}

void ContactKinematicsPointCurve::updateg(ContactPoint &contact, int i) {
  if (!flanksServed() || !std::isfinite(flankCorner)) {
    updateSlot(contact);
    return;
  }
  if (i >= 2) {
    contact.normalGap() = 1;
    return;
  }
  enterSide(i);
  updateSlot(contact);
  leaveSide(i);
}

void ContactKinematicsPointCurve::updateSlot(ContactPoint &contact) {
  ContourFrame &C = contact.contourFrame(icurve), &P = contact.contourFrame(ipoint);
  Vec2 &zeta = C.getZeta(false);
  zeta(0) = nextis(slot);
  const Vec3 &q = point->getFrame()->evalPosition();
  // The curve at xi = 0, where the search has just evaluated it, as a rule.
  const Vec2 onCurve({zeta(0), swept ? 0 : zeta(1)});
  const bool known = func->evaluatedAt(zeta(0));
  Vec3 n = func->wn(onCurve(0)), u = known ? func->getTangent() : func->wu(onCurve(0));
  const Vec3 r = known ? q + func->getLine() : func->position(onCurve(0));
  const bool knife = corner && convexCorner();
  if (corner && !knife) {
    // At a corner the frame takes the mean of the one-sided normals and tangents (the
    // bisector, a subgradient of the distance).
    n = n + func->wn(cornerBracket[1]);
    u = u + func->wu(cornerBracket[1]);
    n = n * (1 / norm(n));
    u = u * (1 / norm(u));
  }
  const Vec3 w = swept ? curve->evalWv(onCurve) : cross(n, u);
  setColumns(C.getOrientation(false), n, u, w);
  P.getPosition(false) = q;
  if (swept) {
    // The foot of the point on the sweep line through the curve point: xi counts from the
    // curve at xi = 0, so that it does not depend on the xi of the last evaluation.
    zeta(1) = dot(w, q - r);
    C.getPosition(false) = r + zeta(1) * w;
    // The point's own normal and tangents at the angles of its normal, as the generic
    // acceleration terms need them.
    Vec2 &zP = P.getZeta(false);
    zP = computeAnglesOnUnitSphere(point->getFrame()->evalOrientation().T() * (-n));
    setColumns(P.getOrientation(false), -n, point->evalWu(zP), point->evalWv(zP));
  } else {
    C.getPosition(false) = r;
    setColumns(P.getOrientation(false), -n, -u, w);
  }
  if (atEnd || knife) {
    // The rounded edge: its normal towards the point, the distance to it; the contact point
    // is the end of the curve, or the convex corner (an edge of radius 0).
    const double radius = atEnd ? curve->getThickness() / 2 : 0;
    const Vec3 d = q - (r - radius * n);
    const double L = norm(d);
    const Vec3 m = L > 0 ? d * (1 / L) : n;
    setColumns(C.getOrientation(false), m, cross(w, m), w);
    setColumns(P.getOrientation(false), -m, -cross(w, m), w);
    if (atEnd) {
      // Past the end the side is where the point is against the curve's line there, as beside a
      // segment: one that falls past the end and comes back below the curve comes from behind.
      contact.recordFront(!(dot(n, q - r) < -curve->getThickness()));
      contact.normalGap() = L - radius;
    } else
      contact.normalGap() = gapWithinThickness(contact, L - radius, curve->getThickness());
    return;
  }
  double g = 1;
  if (!noContact && !curve->isZetaOutside(zeta)) {
    g = dot(n, q - C.getPosition(false));
    g = gapWithinThickness(contact, g, curve->getThickness());
  }
  contact.normalGap() = g;
}

void ContactKinematicsPointPlanarContour::updatewb(ContactPoint &contact, int i) {
  if (!wantsAccelerationTerms(contact)) return;
  if (!flanksServed() || !std::isfinite(flankCorner)) {
    slotwb(contact);
    return;
  }
  if (i >= 2) return;
  enterSide(i);
  slotwb(contact);
  leaveSide(i);
}

void ContactKinematicsPointPlanarContour::slotwb(ContactPoint &contact) {
  // The frames as updateg wrote them for this state: C at the curve point with (n, u, n x u).
  ContourFrame &C = contact.contourFrame(iplanarcontour);
  Frame &Q = *point->getFrame();
  const Vec2 &zeta = C.getZeta(false);
  const Vec3 &om = C.evalAngularVelocity(), &vC = C.evalVelocity(), &vP = Q.evalVelocity();
  const Vec3 &xC = C.getPosition(false), &q = Q.evalPosition();
  const SqrMat3 &AC = C.getOrientation(false);
  const Vec3 n = column(AC, 0), u = column(AC, 1);
  static const double signs[3] = {-1, -1, 1};
  if (atEnd || (corner && convexCorner())) {
    // The frame turns with the normal of the rounded edge, m = (q - c) / |q - c|, about the
    // centre c = xC - radius nE, which moves with the end xC and its normal nE (a convex
    // corner: radius 0).
    const Vec3 w = column(AC, 2), wd = cross(om, w);
    const Vec3 nE = func->wn(zeta(0)), uE = func->wu(zeta(0));
    const Vec3 nEd = cross(planarcontour->evalParWuPart(zeta), w) + cross(uE, wd);
    const double radius = atEnd ? planarcontour->getThickness() / 2 : 0;
    const Vec3 d = q - (xC - radius * nE);
    const double L = norm(d);
    const Vec3 md = L > 0 ? unitRate(n, L, vP - (vC - radius * nEd)) : nEd;
    const Vec3 dd[3] = {md, cross(wd, n) + cross(w, md), wd};
    addAccelerationTermsFrom(contact, iplanarcontour, vC, vP, dd, signs);
    return;
  }
  const Vec3 s = func->ws(zeta(0)), U = func->parDer1Wu(zeta(0)), N = func->parDer1Wn(zeta(0));
  // The rate of eta keeps the tangent perpendicular to the line from the curve point to the
  // point: (w x u + U eta') . (xC - q) + u . (vC + s eta' - vP) = 0.
  // A corner is a fixed point of the curve: its parameter does not move.
  const double etad =
      corner ? 0 : parameterRate(-(dot(cross(om, u), xC - q) + dot(u, vC - vP)), dot(U, xC - q) + dot(u, s));
  const Vec3 nd = cross(om, n) + etad * N, ud = cross(om, u) + etad * U;
  const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
  addAccelerationTermsFrom(contact, iplanarcontour, vC + etad * s, vP, dd, signs);
}

FuncPairPointContourInterpolation::~FuncPairPointContourInterpolation() = default;

Vec2 FuncPairPointContourInterpolation::operator()(const Vec2 &zeta) {
  (void)zeta;
  throw std::runtime_error("Check the codel here which does not compile but was not used till now!!!");
}

Vec3 FuncPairPointContourInterpolation::evalWrD(const Vec2 &zeta) {
  return contour->evalPosition(zeta) - point->getFrame()->evalPosition();
}

ContactKinematicsPointContourInterpolation::ContactKinematicsPointContourInterpolation() = default;
ContactKinematicsPointContourInterpolation::~ContactKinematicsPointContourInterpolation() = default;

void ContactKinematicsPointContourInterpolation::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, ipoint, point, icontourinterpolation, contourinterpolation);
  func = std::make_unique<FuncPairPointContourInterpolation>(point, contourinterpolation);
  throw std::runtime_error(
      "(ContactKinematicsPointContourInterpolation::assignContours): contacts between a point "
      "and a contour interpolation are not implemented");
}

void ContactKinematicsPointContourInterpolation::updateg(ContactPoint &contact, int i) {
  (void)contact, (void)i;
  throw std::runtime_error("(ContactKinematicsPointContourInterpolation::updateg): Not implemented!");
}

} // namespace Jorvak
