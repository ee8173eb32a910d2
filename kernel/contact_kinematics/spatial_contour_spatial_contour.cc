/*
 * Turns the four contour parameters of a contact point into its two contact frames and its gap,
 * and supplies the equations that those parameters solve. assignContours builds the residual
 * function and hands it to the base through rootFunction, so it has to come first; updateg then
 * reads the parameters from nextis and solves nothing itself.
 */
#include "kernel/contact_kinematics/spatial_contour_spatial_contour.h"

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

FuncPairSpatialContourSpatialContour::~FuncPairSpatialContourSpatialContour() = default;

Vec FuncPairSpatialContourSpatialContour::operator()(const Vec &x) {
  const Vec2 zA({x(iZeta1.start()), x(iZeta1.end())}), zB({x(iZeta2.start()), x(iZeta2.end())});
  const Vec3 uA = contour1->evalWu(zA), vA = contour1->evalWv(zA), nA = contour1->evalWn(zA);
  const Vec3 uB = contour2->evalWu(zB), vB = contour2->evalWv(zB);
  const Vec3 d = contour2->evalPosition(zB) - contour1->evalPosition(zA);
  Vec r(4, NONINIT);
  // The first two vanish when d has no part in contour1's tangent plane, the last two when the
  // tangent planes are parallel.
  r(0) = dot(uA, d);
  r(1) = dot(vA, d);
  r(2) = dot(nA, uB);
  r(3) = dot(nA, vB);
  return r;
}

ContactKinematicsSpatialContourSpatialContour::ContactKinematicsSpatialContourSpatialContour()
    : ContactKinematicsLocalSearch("ContactKinematicsSpatialContourSpatialContour", 4) {}
ContactKinematicsSpatialContourSpatialContour::~ContactKinematicsSpatialContourSpatialContour() = default;

void ContactKinematicsSpatialContourSpatialContour::assignContours(const std::vector<Contour *> &c) {
  contour = c;
  func = std::make_unique<FuncPairSpatialContourSpatialContour>(c[0], c[1]);
  // A plain pointer to what func owns, so both must be replaced together.
  rootFunction = func.get();
}

void ContactKinematicsSpatialContourSpatialContour::updateg(ContactPoint &contact, int i) {
  for (int k = 0; k < 2; ++k) {
    ContourFrame &F = contact.contourFrame(k);
    Vec2 &z = F.getZeta(false);
    // Point i has four consecutive entries, two per contour: i = 1, k = 1 reads 6 and 7.
    z(0) = nextis(4 * i + 2 * k);
    z(1) = nextis(4 * i + 2 * k + 1);
    const Vec3 n = contour[k]->evalWn(z), u = contour[k]->evalWu(z);
    setColumns(F.getOrientation(false), n, u, cross(n, u));
    F.getPosition(false) = contour[k]->evalPosition(z);
  }
  ContourFrame &F0 = contact.contourFrame(0), &F1 = contact.contourFrame(1);
  // Stays 1, an open gap, if either point lies outside its contour; the frames above are written
  // all the same.
  double g = 1;
  if (!contour[0]->isZetaOutside(F0.getZeta(false)) && !contour[1]->isZetaOutside(F1.getZeta(false))) {
    g = dot(column(F0.getOrientation(false), 0), F1.getPosition(false) - F0.getPosition(false));
    g = gapWithinThickness(contact, g, std::min(contour[0]->getThickness(), contour[1]->getThickness()));
  }
  contact.normalGap() = g;
}

} // namespace Jorvak
