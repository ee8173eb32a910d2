/*
 * Computes gaps, contact points and contact orientations between a rigid circle and a flexible
 * band. On assignment the band's eta nodes yield one sub-kinematics per node and one per
 * neighbouring pair, and each of them works out the roles of circle and band for itself. An update
 * then hands contact i to sub-kinematics i, which fills the contact's two contour frames and its
 * normal gap, or marks the contact as apart. Contours must therefore be assigned before the first
 * update.
 */
#include "modules/flexiblebody/contours/circle_band_contacts.h"

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "kernel/contact_kinematics/circle_planar_contour.h"
#include "kernel/contours/circle.h"
#include "kernel/numerics/root_finders.h"

using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using contour_detail::cross;
using contour_detail::dot;
using contour_detail::setColumns;

namespace {

// The gap of a band contact point, open outside the band and beyond its thickness.
double bandGap(Jorvak::Contour &band, const Jorvak::ContourFrame &Fb, const Vec3 &nb, const Vec3 &Pc) {
  if (band.isZetaOutside(Fb.getZeta(false))) return 1;
  const double g = dot(nb, Pc - Fb.getPosition(false));
  // With a thickness of 0.01, a g of -0.005 is kept as penetration, while -0.02 is reported as 1.
  // A NaN would pass the thickness comparison, hence the separate finiteness test.
  return g < -band.getThickness() || !std::isfinite(g) ? 1 : g;
}

} // namespace

CircleBandRoles::~CircleBandRoles() = default;
ContactKinematicsCircleNode::~ContactKinematicsCircleNode() = default;
ContactKinematicsCircleNodeInterpolation::~ContactKinematicsCircleNodeInterpolation() = default;
ContactKinematicsCircleFlexibleBand::~ContactKinematicsCircleFlexibleBand() = default;

void CircleBandRoles::assignContours(const std::vector<Jorvak::Contour *> &c) {
  if (c.size() != 2) throw std::runtime_error("(ContactKinematicsCircleFlexibleBand::assignContours): two contours needed");
  // With two circles the first takes the circle role and the second becomes the band, whose type
  // is not tested.
  if (auto *first = dynamic_cast<Jorvak::Circle *>(c[0])) {
    icircle = 0;
    circle = first;
  } else {
    icircle = 1;
    circle = dynamic_cast<Jorvak::Circle *>(c[1]);
  }
  if (!circle) throw std::runtime_error("(ContactKinematicsCircleFlexibleBand::assignContours): neither contour is a circle");
  icontour = 1 - icircle;
  band = c[icontour];
}

void ContactKinematicsCircleNode::updateg(Jorvak::ContactPoint &contact, int) {
  Jorvak::ContourFrame &Fb = contact.contourFrame(icontour), &Fc = contact.contourFrame(icircle);
  const Vec3 &C = circle->getFrame()->evalPosition();
  const SqrMat3 &A = circle->getFrame()->evalOrientation();
  Vec3 b;
  for (int r = 0; r < 3; ++r) b(r) = A(r, 2);
  Fb.setEta(node);
  const Vec3 P = band->evalPosition(Fb.getZeta(false));
  Fb.setPosition(P);
  const Vec3 d = P - C;
  const double l = std::sqrt(dot(d, d));
  // At the centre every direction is the nearest: no normal, no contact.
  if (!(l > 0) || !std::isfinite(l)) {
    contact.writeApart();
    return;
  }
  const Vec3 n = (1 / l) * d, t = cross(b, n);
  setColumns(Fc.getOrientation(false), n, t, b);
  // Both n and t change sign, so the band's normal opposes the circle's while the handedness stays
  // the same.
  setColumns(Fb.getOrientation(false), -1.0 * n, -1.0 * t, b);
  Fc.setPosition(C + circle->getRadius() * n);
  const double xi = dot(b, d);
  Fb.setXi(xi);
  Fb.setPosition(P + xi * b);
  // For a node with xi = 0 the gap is the centre distance less the radius: l = 1.2 and a radius of
  // 1 give 0.2, l = 0.9 gives -0.1.
  contact.normalGap() = bandGap(*band, Fb, -1.0 * n, Fc.getPosition(false));
}

ContactKinematicsCircleNodeInterpolation::ContactKinematicsCircleNodeInterpolation(const std::vector<double> &nodes_)
    : nodes(nodes_) {}

void ContactKinematicsCircleNodeInterpolation::assignContours(const std::vector<Jorvak::Contour *> &c) {
  CircleBandRoles::assignContours(c);
  // The root function is built from both contours, so the base call has to settle the roles first.
  func = std::make_unique<Jorvak::FuncPairPlanarContourCircle>(band, circle);
}

void ContactKinematicsCircleNodeInterpolation::updateg(Jorvak::ContactPoint &contact, int) {
  // Marks that no root was found; zero could not serve, since it may be a valid eta.
  constexpr double none = -1e13;
  double s = none;
  Jorvak::RegulaFalsi solver(func.get());
  for (size_t k = 0; k + 1 < nodes.size(); ++k) {
    const double a = nodes[k], e = nodes[k + 1], fa = (*func)(a), fe = (*func)(e);
    // A strict sign change brackets a root for the solver. Otherwise an end whose value is within
    // epsroot is itself taken as the root, and if both ends are, their midpoint: 0.2 and 0.4 give
    // 0.3.
    if (fa * fe < 0)
      s = solver.solve(a, e);
    else if (std::fabs(fa) < Jorvak::epsroot)
      s = std::fabs(fe) < Jorvak::epsroot ? (a + e) / 2 : a;
    else if (std::fabs(fe) < Jorvak::epsroot)
      s = e;
  }
  // No touching point in the segment: open, not the gap of an earlier state.
  if (!(s > none)) {
    contact.writeApart();
    return;
  }
  Jorvak::ContourFrame &Fb = contact.contourFrame(icontour), &Fc = contact.contourFrame(icircle);
  const Vec3 &C = circle->getFrame()->evalPosition();
  const SqrMat3 &A = circle->getFrame()->evalOrientation();
  Vec3 b;
  for (int r = 0; r < 3; ++r) b(r) = A(r, 2);
  Fb.setEta(s);
  const Vec2 &zeta = Fb.getZeta(false);
  const Vec3 nb = band->evalWn(zeta), ub = band->evalWu(zeta), vb = band->evalWv(zeta);
  setColumns(Fb.getOrientation(false), nb, ub, vb);
  const Vec3 nc = -1.0 * nb;
  setColumns(Fc.getOrientation(false), nc, cross(b, nc), b);
  const Vec3 P = band->evalPosition(zeta);
  Fc.setPosition(C + circle->getRadius() * nc);
  const double xi = dot(vb, C - P);
  // Must precede the gap evaluation, which tests the frame's whole zeta against the band's bounds.
  Fb.setXi(xi);
  Fb.setPosition(P + xi * vb);
  contact.normalGap() = bandGap(*band, Fb, nb, Fc.getPosition(false));
}

void ContactKinematicsCircleFlexibleBand::assignContours(const std::vector<Jorvak::Contour *> &c) {
  CircleBandRoles::assignContours(c);
  // The generic acceleration terms read both contours from the base's list.
  contour = c;
  nodes = band->getEtaNodes();
  const int N = static_cast<int>(nodes.size());
  // Five nodes give 2 * 5 - 1 = 9 contacts: five at nodes and four on segments.
  maxNumContacts = 2 * contactPointsPerNode * N - 1;
  msg(Info) << maxNumContacts << std::endl;
  msg(Info) << contactPointsPerNode << std::endl;
  msg(Info) << N << std::endl;
  // Assigning again rebuilds the list instead of appending to it, which keeps its indices matched
  // to the contacts.
  sub.clear();
  for (int i = 0; i < N; ++i) {
    sub.push_back(std::make_unique<ContactKinematicsCircleNode>(nodes[i]));
    sub.back()->assignContours(c);
  }
  // The bound equals N - 1, so nodes[j + 1] stays in range: for N = 5, j runs from 0 to 3.
  for (int j = 0; j < maxNumContacts - N; ++j) {
    sub.push_back(std::make_unique<ContactKinematicsCircleNodeInterpolation>(std::vector<double>{nodes[j], nodes[j + 1]}));
    sub.back()->assignContours(c);
  }
}

void ContactKinematicsCircleFlexibleBand::updateg(const Jorvak::ContactPointList &contacts) {
  // Stops at the shorter of the two lists, so neither is indexed past its end.
  for (int i = 0; i < static_cast<int>(sub.size()) && i < contacts.size(); ++i) sub[i]->updateg(contacts.at(i), 0);
}

} // namespace JorvakFlexibleBody
