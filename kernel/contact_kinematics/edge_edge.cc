#include "kernel/contact_kinematics/edge_edge.h"

#include <algorithm>
#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/compound_contour.h"
#include "kernel/numerics/epsroot.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

namespace {

enum class EdgeCase { apart, crossing, facing };

// The common perpendicular of two edges (frames R0, R1: column 1 the direction, column 0
// the reference direction) and, for crossing edges, its ends and their rates.
struct EdgePair {
  Vec3 n, u0, x0, x1, nd, u0d, x0d, x1d;
  double g0;
  EdgeCase kind{EdgeCase::apart};
  EdgePair(Edge &e0, Edge &e1, bool rates) {
    Frame &R0 = *e0.getFrame(), &R1 = *e1.getFrame();
    const SqrMat3 &A0 = R0.evalOrientation(), &A1 = R1.evalOrientation();
    u0 = column(A0, 1);
    const Vec3 u1 = column(A1, 1);
    const Vec3 d = R1.evalPosition() - R0.evalPosition();
    const Vec3 c = cross(u0, u1);
    const double lc = norm(c);
    if (lc < epsroot) return; // parallel: no common perpendicular
    n = c * (1 / lc);
    g0 = dot(n, d);
    const double sigma = g0 < 0 ? -1 : 1;
    n = sigma * n;
    g0 = sigma * g0;
    // The feet of the perpendicular on both edges' lines: beyond an edge's end the edges
    // neither face nor cross each other, whatever their lines do.
    const double cc = dot(u0, u1), a = dot(u0, d), b = dot(u1, d), den = 1 - cc * cc;
    const double s0 = (a - cc * b) / den, s1 = cc * s0 - b;
    if (std::fabs(s1) > e1.getLength() / 2 || std::fabs(s0) > e0.getLength() / 2) return;
    // Facing: each edge's reference direction points at the other. An edge whose reference
    // direction is perpendicular to the common normal (within epsroot, as the rounding of
    // two bodies turned by the same angle leaves it) turns its side to the other: it faces
    // nothing, and a later crossing of the lines is none of its own.
    const double nx0 = dot(n, column(A0, 0)), nx1 = dot(n, column(A1, 0));
    if (nx0 > epsroot && nx1 < -epsroot) {
      kind = EdgeCase::facing;
      return;
    }
    if (!(nx0 <= 0 && nx1 >= 0)) return;
    kind = EdgeCase::crossing;
    x0 = R0.evalPosition() + s0 * u0;
    x1 = R1.evalPosition() + s1 * u1;
    if (!rates) return;
    const Vec3 &om0 = R0.evalAngularVelocity(), &om1 = R1.evalAngularVelocity();
    u0d = cross(om0, u0);
    const Vec3 u1d = cross(om1, u1);
    const Vec3 dd = R1.evalVelocity() - R0.evalVelocity();
    nd = sigma * unitRate(sigma * n, lc, cross(u0d, u1) + cross(u0, u1d));
    const double ccd = dot(u0d, u1) + dot(u0, u1d), ad = dot(u0d, d) + dot(u0, dd), bd = dot(u1d, d) + dot(u1, dd);
    const double s0d = ((ad - ccd * b - cc * bd) * den + (a - cc * b) * 2 * cc * ccd) / (den * den);
    const double s1d = ccd * s0 + cc * s0d - bd;
    x0d = R0.evalVelocity() + s0d * u0 + s0 * u0d;
    x1d = R1.evalVelocity() + s1d * u1 + s1 * u1d;
  }
};

} // namespace

void ContactKinematicsEdgeEdge::assignContours(const std::vector<Contour *> &c) {
  iedge0 = 0;
  iedge1 = 1;
  edge0 = static_cast<Edge *>(c[0]);
  edge1 = static_cast<Edge *>(c[1]);
}

void ContactKinematicsEdgeEdge::updateg(ContactPoint &contact, int i) {
  (void)i;
  EdgePair e(*edge0, *edge1, false);
  if (e.kind != EdgeCase::crossing) {
    contact.recordFront(e.kind == EdgeCase::facing);
    if (e.kind == EdgeCase::facing)
      contact.normalGap() = e.g0;
    else
      contact.writeApart();
    return;
  }
  // Crossed deeper than the thickness: a contact only where the edges faced each other at the
  // last accepted state (they crossed within the step), else edges of the far sides of the
  // bodies whose lines cross.
  if (gapWithinThickness(contact, -e.g0, std::max(edge0->getThickness(), edge1->getThickness())) == 1) {
    contact.writeApart();
    return;
  }
  ContourFrame &F0 = contact.contourFrame(iedge0), &F1 = contact.contourFrame(iedge1);
  F0.getPosition(false) = e.x0;
  F1.getPosition(false) = e.x1;
  const Vec3 w = cross(e.n, e.u0);
  setColumns(F0.getOrientation(false), -e.n, e.u0, w);
  setColumns(F1.getOrientation(false), e.n, -e.u0, w);
  contact.normalGap() = -e.g0;
}

void ContactKinematicsEdgeEdge::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  EdgePair e(*edge0, *edge1, true);
  // Facing edges have no contact points: nothing to add.
  if (e.kind != EdgeCase::crossing) return;
  const Vec3 dd[3] = {-e.nd, e.u0d, cross(e.nd, e.u0) + cross(e.n, e.u0d)};
  addAccelerationTerms(contact, e.x0d, e.x1d, dd);
}

} // namespace Jorvak
