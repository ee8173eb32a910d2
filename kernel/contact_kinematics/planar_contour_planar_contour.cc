/*
 * Computes contact between two planar contours from a pair of curve parameters per contact point.
 * Assigning the contours builds the root function that the inherited search() solves; updateg()
 * then takes the parameters from nextis and fills both contact frames and the gap. updatewb()
 * differentiates the same two root conditions in time to get the parameter rates, using the frames
 * updateg() left in the contact.
 */
#include "kernel/contact_kinematics/planar_contour_planar_contour.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/contour.h"
#include "kernel/numerics/root_finders.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

FuncPairPlanarContourPlanarContour::~FuncPairPlanarContourPlanarContour() = default;

Vec FuncPairPlanarContourPlanarContour::operator()(const Vec &eta) {
  zeta1(0) = eta(0);
  zeta2(0) = eta(1);
  const Vec3 d = contour2->evalPosition(zeta2) - contour1->evalPosition(zeta1);
  Vec r(2, NONINIT);
  // The first residual vanishes when the connecting line is perpendicular to contour 0's tangent,
  // the second when the two tangents are parallel.
  r(0) = dot(contour1->evalWu(zeta1), d);
  r(1) = dot(contour1->evalWn(zeta1), contour2->evalWu(zeta2));
  return r;
}

ContactKinematicsPlanarContourPlanarContour::ContactKinematicsPlanarContourPlanarContour()
    : ContactKinematicsLocalSearch("ContactKinematicsPlanarContourPlanarContour", 2) {}
ContactKinematicsPlanarContourPlanarContour::~ContactKinematicsPlanarContourPlanarContour() = default;

void ContactKinematicsPlanarContourPlanarContour::assignContours(const std::vector<Contour *> &c) {
  contour = c;
  func = std::make_unique<FuncPairPlanarContourPlanarContour>(c[0], c[1]);
  // The base class holds only a raw pointer into func, so it has to be renewed whenever func is
  // rebuilt.
  rootFunction = func.get();
}

void ContactKinematicsPlanarContourPlanarContour::updateg(ContactPoint &contact, int i) {
  for (int k = 0; k < 2; ++k) {
    ContourFrame &F = contact.contourFrame(k);
    Vec2 &z = F.getZeta(false);
    // Entries alternate between the contours: contact point 1 takes nextis(2) for contour 0 and
    // nextis(3) for contour 1.
    z(0) = nextis(2 * i + k);
    const Vec3 n = contour[k]->evalWn(z), u = contour[k]->evalWu(z);
    setColumns(F.getOrientation(false), n, u, cross(n, u));
    F.getPosition(false) = contour[k]->evalPosition(z);
  }
  ContourFrame &Fa = contact.contourFrame(0), &Fb = contact.contourFrame(1);
  double g = 1;
  if (!contour[0]->isZetaOutside(Fa.getZeta(false)) && !contour[1]->isZetaOutside(Fb.getZeta(false))) {
    // The gap is signed along contour 0's normal: with normal (1, 0, 0) and d = (-0.2, 0, 0) it is
    // -0.2. If either parameter is outside its contour, the gap stays 1.
    g = dot(column(Fa.getOrientation(false), 0), Fb.getPosition(false) - Fa.getPosition(false));
    g = gapWithinThickness(contact, g, std::min(contour[0]->getThickness(), contour[1]->getThickness()));
  }
  contact.normalGap() = g;
}

void ContactKinematicsPlanarContourPlanarContour::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  ContourFrame &Fa = contact.contourFrame(0), &Fb = contact.contourFrame(1);
  const Vec2 &za = Fa.getZeta(false), &zb = Fb.getZeta(false);
  const Vec3 &oma = Fa.evalAngularVelocity(), &omb = Fb.evalAngularVelocity(), &va = Fa.evalVelocity(),
             &vb = Fb.evalVelocity();
  const SqrMat3 &Aa = Fa.getOrientation(false), &Ab = Fb.getOrientation(false);
  const Vec3 na = column(Aa, 0), ua = column(Aa, 1), ub = column(Ab, 1);
  const Vec3 d = Fb.getPosition(false) - Fa.getPosition(false);
  const Vec3 sa = contour[0]->evalWs(za), Ua = contour[0]->evalParDer1Wu(za), Na = contour[0]->evalParDer1Wn(za);
  // A holds the derivatives of the two residuals by the parameters, b the negated rates the
  // residuals would have from the rigid motion alone.
  const Vec3 sb = contour[1]->evalWs(zb), Ub = contour[1]->evalParDer1Wu(zb);
  // The rates of both parameters keep the line between the points normal to contour 0 and
  // the tangents parallel.
  const double A00 = dot(Ua, d) - dot(ua, sa), A01 = dot(ua, sb), A10 = dot(Na, ub), A11 = dot(na, Ub);
  const double b0 = -(dot(cross(oma, ua), d) + dot(ua, vb - va)),
               b1 = -(dot(cross(oma, na), ub) + dot(na, cross(omb, ub)));
  const double det = A00 * A11 - A01 * A10;
  if (det == 0) throw std::runtime_error("Exception in slvLU: dgesv exited with info=2");
  // Cramer's rule, which needs the non-zero determinant checked above. For A = (2, 1; 0, 4) and b
  // = (4, 8), det is 8, ea = (16 - 8) / 8 = 1 and eb = 16 / 8 = 2.
  const double ea = (b0 * A11 - A01 * b1) / det, eb = (A00 * b1 - A10 * b0) / det;
  // Contour 0's axes change through its rotation and through the point's travel along the curve.
  // The third axis is cross(na, ua), so its derivative follows from the product rule.
  const Vec3 nd = cross(oma, na) + ea * Na, ud = cross(oma, ua) + ea * Ua;
  const Vec3 dd[3] = {nd, ud, cross(nd, ua) + cross(na, ud)};
  addAccelerationTerms(contact, va + ea * sa, vb + eb * sb, dd);
}

} // namespace Jorvak
