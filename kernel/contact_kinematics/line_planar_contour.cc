/*
 * Locates the points where a line meets a planar contour, then derives the gap, both contact
 * frames and the acceleration terms from them. The contours have to be assigned first, because
 * that step builds the root function the search solves. The search starts from curis and leaves
 * one eta per contact point in nextis. updateg() turns each eta into poses and a gap stored in the
 * contact, and updatewb() reads the parameter and pose back from there, so it relies on updateg()
 * having run.
 */
#include "kernel/contact_kinematics/line_planar_contour.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/point.h"
#include "kernel/numerics/root_finders.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

FuncPairPlanarContourLine::~FuncPairPlanarContourLine() = default;

// Writes eta into the member zeta, so a call changes the object. The line's orientation is
// evaluated at each call, so the root follows the line as it turns.
double FuncPairPlanarContourLine::operator()(const double &eta) {
  zeta(0) = eta;
  return dot(contour->evalWu(zeta), column(line->getFrame()->evalOrientation(), 0));
}

ContactKinematicsLinePlanarContour::ContactKinematicsLinePlanarContour() = default;
ContactKinematicsLinePlanarContour::~ContactKinematicsLinePlanarContour() = default;

void ContactKinematicsLinePlanarContour::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, iline, line, iplanarcontour, planarcontour);
  func = std::make_unique<FuncPairPlanarContourLine>(planarcontour, line);
}

void ContactKinematicsLinePlanarContour::setInitialGuess(const MatV &zeta0) {
  // An empty guess keeps the start values already in curis. The size and finiteness checks come
  // before the first write, so a rejected guess changes nothing.
  if (zeta0.rows() == 0) return;
  if (zeta0.rows() != maxNumContacts || zeta0.cols() != 1)
    throw std::runtime_error("(ContactKinematicsLinePlanarContour::setInitialGuess): size of zeta0 does not match");
  for (int i = 0; i < maxNumContacts; ++i)
    if (!std::isfinite(zeta0(i, 0)))
      throw std::runtime_error(
          "(ContactKinematicsLinePlanarContour::setInitialGuess): the initial guess of eta is not "
          "finite");
  for (int i = 0; i < maxNumContacts; ++i) curis(i) = zeta0(i, 0);
}

void ContactKinematicsLinePlanarContour::search() {
  NewtonMethod newton(func.get());
  newton.setTolerance(tol);
  for (int i = 0; i < maxNumContacts; ++i) {
    if (!std::isfinite(curis(i)))
      throw std::runtime_error(
          "(ContactKinematicsLinePlanarContour:updateg): contact search failed! The start value "
          "of eta is not finite");
    nextis(i) = newton.solve(curis(i));
    // The result is already in nextis here but counts only if getInfo() is 0. A successful
    // whole-contour search fills the entries of all contact points, hence the break.
    if (newton.getInfo() != 0) {
      // The first search starts from the given start value (eta 0 by default), which may lie
      // far from the contact points (a cam's profile): the whole contour is searched once.
      if (!located && searchWholeContour(newton)) break;
      throw std::runtime_error(std::string("(ContactKinematicsLinePlanarContour:updateg): contact search failed!") +
                               (located ? "" : " Neither from the start value of eta nor over the whole contour; an "
                                               "initialGuess of eta near the contact point may help."));
    }
  }
  located = true;
}

bool ContactKinematicsLinePlanarContour::searchWholeContour(NewtonMethod &newton) {
  Frame &L = *line->getFrame();
  const Vec3 m = column(L.evalOrientation(), 0);
  std::vector<std::pair<double, double>> roots; // (gap, eta)
  for (double c : searchPossibleContactPoints(func.get(), 0, planarcontour->getEtaNodes(), tol)) {
    const double eta = newton.solve(c);
    if (newton.getInfo() != 0) continue;
    // The gap is the first element of the pair so that sorting orders the roots by it.
    roots.emplace_back(dot(m, planarcontour->evalPosition(Vec2({eta, 0})) - L.evalPosition()), eta);
  }
  if (static_cast<int>(roots.size()) < maxNumContacts) return false;
  // The points nearest the line (deepest first) are the contact points.
  std::sort(roots.begin(), roots.end());
  // With two contact points and gaps 0.3, -0.1 and 0.2, the etas belonging to -0.1 and 0.2 are
  // taken. Writing curis too moves the start values onto the points found.
  for (int i = 0; i < maxNumContacts; ++i) curis(i) = nextis(i) = roots[i].second;
  return true;
}

void ContactKinematicsLinePlanarContour::updateg(ContactPoint &contact, int i) {
  ContourFrame &Fp = contact.contourFrame(iplanarcontour), &Fl = contact.contourFrame(iline);
  Vec2 &zeta = Fp.getZeta(false);
  zeta(0) = nextis(i);
  Frame &L = *line->getFrame();
  const SqrMat3 &AL = L.evalOrientation();
  Fl.getOrientation(false) = AL;
  const Vec3 n = planarcontour->evalWn(zeta), u = planarcontour->evalWu(zeta);
  setColumns(Fp.getOrientation(false), n, u, cross(n, u));
  Fp.getPosition(false) = planarcontour->evalPosition(zeta);
  const Vec3 m = column(AL, 0);
  // A point outside the contour's parameter range keeps this gap of 1, whatever its real distance
  // from the line.
  double g = 1;
  if (!planarcontour->isZetaOutside(zeta)) {
    g = dot(m, Fp.getPosition(false) - L.evalPosition());
    g = gapWithinThickness(contact, g, planarcontour->getThickness());
  }
  // Going back from the contour point by g along the line's normal gives the line's point, so the
  // two points always differ by exactly g * m.
  Fl.getPosition(false) = Fp.getPosition(false) - g * m;
  contact.normalGap() = g;
}

void ContactKinematicsLinePlanarContour::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  ContourFrame &Fp = contact.contourFrame(iplanarcontour);
  Frame &L = *line->getFrame();
  const Vec2 &zeta = Fp.getZeta(false);
  const Vec3 m = column(L.evalOrientation(), 0);
  const Vec3 &omL = L.evalAngularVelocity(), &omC = Fp.evalAngularVelocity(), &vC = Fp.evalVelocity();
  const Vec3 md = cross(omL, m);
  const Vec3 n = column(Fp.getOrientation(false), 0), u = column(Fp.getOrientation(false), 1);
  const Vec3 s = planarcontour->evalWs(zeta), U = planarcontour->evalParDer1Wu(zeta),
             N = planarcontour->evalParDer1Wn(zeta);
  // The rate of eta keeps the tangent perpendicular to the normal:
  // (wC x u + U eta') . m + u . (wL x m) = 0.
  const double etad = parameterRate(-(dot(cross(omC, u), m) + dot(u, md)), dot(U, m));
  const Vec3 xC = Fp.getPosition(false), xCd = vC + etad * s;
  const double g = dot(m, xC - L.evalPosition()), gd = dot(md, xC - L.evalPosition()) + dot(m, xCd - L.evalVelocity());
  // Product rule applied to xC - g * m, the line's point as updateg() places it: both the gap and
  // the normal vary in time.
  const Vec3 xLd = xCd - gd * m - g * md;
  // The axis derivatives handed on are those of contour 0. The line's axes turn with omL alone,
  // whereas the contour's axes also turn as eta moves along the curve, which needs the explicit
  // derivatives below.
  if (iline == 0) {
    addAccelerationTermsRotating(contact, xLd, xCd, omL);
    return;
  }
  const Vec3 nd = cross(omC, n) + etad * N, ud = cross(omC, u) + etad * U;
  const Vec3 dd[3] = {nd, ud, cross(nd, u) + cross(n, ud)};
  addAccelerationTerms(contact, xCd, xLd, dd);
}

} // namespace Jorvak
