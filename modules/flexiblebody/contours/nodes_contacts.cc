/*
 * Computes the contact between the nodes of a node set and one rigid contour, a plane or a
 * cylinder. assignContours settles which contour is which, updateg writes both contact frames and
 * the gap for node i, and updatewb reads those frames back to add the acceleration terms, with the
 * surface's derivatives supplied by surfaceDerivatives. For a given contact, updateg therefore has
 * to run before updatewb.
 */
#include "modules/flexiblebody/contours/nodes_contacts.h"

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/sphere.h"
#include "modules/flexiblebody/contours/nodes_contour.h"

using talvix::Mat3x2;
using talvix::SqrMat3;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using contour_detail::cross;
using contour_detail::dot;
using contour_detail::setColumns;

namespace {

Vec3 column(const SqrMat3 &A, int j) {
  Vec3 c;
  for (int r = 0; r < 3; ++r) c(r) = A(r, j);
  return c;
}

Vec3 column(const Mat3x2 &A, int j) {
  Vec3 c;
  for (int r = 0; r < 3; ++r) c(r) = A(r, j);
  return c;
}

} // namespace

ContactKinematicsNodesRigid::~ContactKinematicsNodesRigid() = default;
ContactKinematicsNodesPlane::~ContactKinematicsNodesPlane() = default;
ContactKinematicsNodesCylinder::~ContactKinematicsNodesCylinder() = default;

void ContactKinematicsNodesRigid::assignContours(const std::vector<Jorvak::Contour *> &c) {
  if (c.size() != 2) throw std::runtime_error("(ContactKinematicsNodesRigid::assignContours): two contours needed");
  // The two may come in either order. If both are node sets, the first plays the node side and the
  // second the rigid one.
  if (auto *first = dynamic_cast<NodesContour *>(c[0])) {
    icontour = 0;
    irigid = 1;
    nodes = first;
  } else {
    icontour = 1;
    irigid = 0;
    nodes = dynamic_cast<NodesContour *>(c[1]);
  }
  if (!nodes) throw std::runtime_error("(ContactKinematicsNodesRigid::assignContours): neither contour is a node set");
  rigid = c[irigid];
  maxNumContacts = static_cast<int>(nodes->getNodes().size());
}

void ContactKinematicsNodesPlane::updateg(Jorvak::ContactPoint &contact, int i) {
  Jorvak::ContourFrame &Fn = contact.contourFrame(icontour), &Fp = contact.contourFrame(irigid);
  auto *plane = static_cast<Jorvak::Plane *>(rigid);
  const Vec3 &C = plane->getFrame()->evalPosition();
  const SqrMat3 &A = plane->getFrame()->evalOrientation();
  Fp.setOrientation(A);
  const Vec3 n = column(A, 0);
  // Reversing two columns turns the normal round yet keeps the frame right-handed, since (-n) ×
  // (-u) = n × u.
  setColumns(Fn.getOrientation(false), -1.0 * n, -1.0 * column(A, 1), column(A, 2));
  const Vec3 &P = nodes->evalPosition(i);
  // Signed distance along the normal, negative behind the plane. With C = 0, n = (1, 0, 0) and P =
  // (0.2, 3, 4), g is 0.2 and the foot point (0, 3, 4).
  const double g = dot(n, P - C);
  Fn.setPosition(P);
  Fp.setPosition(P - g * n);
  contact.normalGap() = g;
}

void ContactKinematicsNodesCylinder::updateg(Jorvak::ContactPoint &contact, int i) {
  Jorvak::ContourFrame &Fn = contact.contourFrame(icontour), &Fz = contact.contourFrame(irigid);
  auto *cylinder = static_cast<Jorvak::Cylinder *>(rigid);
  const Vec3 &C = cylinder->getFrame()->evalPosition();
  const SqrMat3 &A = cylinder->getFrame()->evalOrientation();
  const Vec3 a = column(A, 2);
  const Vec3 &P = nodes->evalPosition(i);
  const Vec3 d = P - C;
  const double h = dot(a, d);
  // The part of d across the axis. For C = 0, a = (0, 0, 1), radius 1 and P = (3, 4, 2): h = 2,
  // rho = (3, 4, 0), l = 5, n = (0.6, 0.8, 0), the surface point is (0.6, 0.8, 2) and the gap 5 -
  // 1 = 4.
  const Vec3 rho = d - h * a;
  const double l = std::sqrt(dot(rho, rho));
  Fn.setPosition(P);
  // On the axis every direction is the nearest: no normal, no contact.
  if (!(l > 0) || !std::isfinite(l)) {
    Fz.setPosition(P);
    contact.writeApart();
    return;
  }
  const Vec3 n = (1 / l) * rho, t = cross(a, n);
  Vec3 nK;
  // Turns n into the cylinder's own frame (Aᵀ n), so eta is measured on the body and not in space.
  // surfaceDerivatives later reads eta and xi back as zeta.
  for (int k = 0; k < 3; ++k) nK(k) = A(0, k) * n(0) + A(1, k) * n(1) + A(2, k) * n(2);
  Fz.setEta(Jorvak::computeAngleOnUnitCircle(nK));
  Fz.setXi(h);
  setColumns(Fz.getOrientation(false), n, t, a);
  setColumns(Fn.getOrientation(false), -1.0 * n, -1.0 * t, a);
  Fz.setPosition(C + h * a + cylinder->getRadius() * n);
  contact.normalGap() = l - cylinder->getRadius();
}

void ContactKinematicsNodesPlane::surfaceDerivatives(const Jorvak::ContourFrame &Fp, Mat3x2 &WR, Mat3x2 D[3]) {
  // A plane's axes are the same at every point, so the D matrices vanish and WR holds the two
  // in-plane axes. In updatewb this makes det 1, z0 = u·dv and z1 = v·dv.
  const SqrMat3 &A = Fp.getOrientation(false);
  for (int r = 0; r < 3; ++r) {
    WR(r, 0) = A(r, 1);
    WR(r, 1) = A(r, 2);
    for (int k = 0; k < 3; ++k) D[k](r, 0) = D[k](r, 1) = 0;
  }
}

void ContactKinematicsNodesCylinder::surfaceDerivatives(const Jorvak::ContourFrame &Fz, Mat3x2 &WR, Mat3x2 D[3]) {
  const talvix::Vec2 &zeta = Fz.getZeta(false);
  WR = rigid->evalWR(zeta);
  D[0] = rigid->evalWN(zeta);
  D[1] = rigid->evalWU(zeta);
  D[2] = rigid->evalWV(zeta);
}

void ContactKinematicsNodesRigid::updatewb(Jorvak::ContactPoint &contact, int) {
  const bool normal = contact.isNormalForceLawSetValued();
  const bool tangential = contact.isTangentialForceLawSetValued() && contact.isSticking();
  if (!normal && !tangential) return;
  Jorvak::ContourFrame &Fn = contact.contourFrame(icontour), &Fr = contact.contourFrame(irigid);
  const SqrMat3 &A = Fr.getOrientation(false);
  const Vec3 dv = Fn.evalVelocity() - Fr.evalVelocity();
  const Vec3 om = Fr.evalAngularVelocity();
  Mat3x2 WR, D[3];
  surfaceDerivatives(Fr, WR, D);
  const Vec3 u = column(A, 1), v = column(A, 2), W0 = column(WR, 0), W1 = column(WR, 1);
  // M ζ' = b with M = −[u v]ᵀ W_R, b = −[u v]ᵀ Δv: the rate of the rigid contact parameters.
  const double m00 = -dot(u, W0), m01 = -dot(u, W1), m10 = -dot(v, W0), m11 = -dot(v, W1);
  const double b0 = -dot(u, dv), b1 = -dot(v, dv), det = m00 * m11 - m01 * m10;
  if (det == 0 || !std::isfinite(det))
    throw std::runtime_error("(ContactKinematicsNodesRigid::updatewb): the surface's parameter derivatives are singular");
  const double z0 = (b0 * m11 - m01 * b1) / det, z1 = (m00 * b1 - m10 * b0) / det;
  const Vec3 omW0 = cross(om, W0), omW1 = cross(om, W1), omDv = cross(om, dv);
  // The columns of Dd give the turn of d as the contact point moves over the surface. The body's
  // rotation enters with a minus sign because (om × d)·dv = -d·(om × dv).
  auto term = [&](const Vec3 &d, const Mat3x2 &Dd) {
    return z0 * (dot(column(Dd, 0), dv) - dot(d, omW0)) + z1 * (dot(column(Dd, 1), dv) - dot(d, omW1)) -
           dot(d, omDv);
  };
  talvix::Vec &wb = contact.accelerationTerms();
  if (normal) wb(0) += term(column(A, 0), D[0]);
  if (tangential) {
    // Tangential rows follow the normal one if there is one: with two friction directions they are
    // rows 1 and 2, or rows 0 and 1 when the normal law is not set-valued.
    const int k = normal ? 1 : 0;
    wb(k) += term(u, D[1]);
    if (contact.getFrictionDirections() > 1) wb(k + 1) += term(v, D[2]);
  }
}

} // namespace JorvakFlexibleBody
