/*
 * Computes contact frames, gaps and acceleration terms for a sphere paired with a plane, plate,
 * sphere, cylinder or frustum, without iteration. assignContours must run first, since it sets the
 * contour pointers and indices that the other methods use. updateg writes its result into the
 * contact point, while updatewb starts again from the bodies' frames and velocities and returns
 * early when no acceleration terms are wanted. Plane and plate share the flat-contour helpers;
 * cylinder and frustum leave the geometry to CylinderContact and FlankContact.
 */
#include "kernel/contact_kinematics/sphere_contacts.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/cylinder_contact.h"
#include "kernel/contact_kinematics/flank_contact.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/frustum.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/sphere.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/utils/utils.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

namespace {

// Sphere on a flat contour of frame L: both frames, the positions and the gap.
double writeSphereOnFlat(ContactPoint &contact, Sphere &sphere, Frame &L, int isphere, int iflat) {
  Frame &S = *sphere.getFrame();
  const SqrMat3 &AL = L.evalOrientation();
  ContourFrame &fl = contact.contourFrame(iflat), &fs = contact.contourFrame(isphere);
  fl.getOrientation(false) = AL;
  const Vec3 n = column(AL, 0);
  Vec2 &z = fs.getZeta(false);
  // The transposed orientation takes the direction towards the flat into the sphere's own
  // coordinates, in which its surface angles are measured.
  z = computeAnglesOnUnitSphere(S.evalOrientation().T() * (-n));
  const Vec3 u = sphere.evalWu(z);
  setColumns(fs.getOrientation(false), -n, u, cross(-n, u));
  const Vec3 &rS = S.evalPosition();
  const double r = sphere.getRadius();
  // Height of the centre over the flat less the radius: a centre 0.3 above with radius 0.25 gives
  // 0.05, and a negative value means overlap.
  const double g = dot(n, rS - L.evalPosition()) - r;
  return g;
}

// Reads the normal back from the flat's contact frame, so writeSphereOnFlat must have filled that
// orientation first. Being separate, it lets the plate reject a contact once the gap is known.
void writeSphereOnFlatPositions(ContactPoint &contact, Sphere &sphere, int isphere, int iflat, double g) {
  const Vec3 n = column(contact.contourFrame(iflat).getOrientation(false), 0);
  Vec3 &xS = contact.contourFrame(isphere).getPosition(false);
  xS = sphere.getFrame()->evalPosition() - sphere.getRadius() * n;
  // Stepping back by g along n puts this point exactly on the flat, whose normal distance from the
  // sphere's point is then g.
  contact.contourFrame(iflat).getPosition(false) = xS - g * n;
  contact.normalGap() = g;
}

// The acceleration terms of a sphere on a flat contour of frame L (normal L's x axis).
void addSphereOnFlatTerms(ContactPoint &contact, Sphere &sphere, Frame &L, int isphere) {
  Frame &S = *sphere.getFrame();
  const Vec3 &rS = S.evalPosition(), &vS = S.evalVelocity(), &omS = S.evalAngularVelocity();
  const Vec3 &omL = L.evalAngularVelocity();
  const Vec3 n = column(L.evalOrientation(), 0), nd = cross(omL, n);
  const double r = sphere.getRadius();
  const Vec3 dLS = rS - L.evalPosition();
  const double g = dot(n, dLS) - r, gd = dot(nd, dLS) + dot(n, vS - L.evalVelocity());
  // Velocities of the contact points as they travel over the surfaces, not of the material points
  // there: the time derivatives of rS - r n and of xS - g n, hence the terms in gd and nd.
  const Vec3 xSd = vS - r * nd;
  const Vec3 xLd = xSd - gd * n - g * nd;
  // Contour 0 supplies the contact frame. When that is the flat, the frame turns rigidly with L
  // and omL describes its rates; otherwise the sphere's frame follows the moving contact point and
  // needs the column rates below.
  if (isphere == 1) {
    addAccelerationTermsRotating(contact, xLd, xSd, omL);
    return;
  }
  Vec2 z;
  Vec3 u, ud;
  sphereTangent(S.evalOrientation(), omS, -n, -nd, z, u, ud);
  // Rates of the columns -n, u and -n x u, the last by the product rule.
  const Vec3 dd[3] = {-nd, ud, cross(-nd, u) + cross(-n, ud)};
  addAccelerationTerms(contact, xSd, xLd, dd);
}

} // namespace

// Plane -----------------------------------------------------------------------------------

void ContactKinematicsSpherePlane::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, isphere, sphere, iplane, plane);
}

void ContactKinematicsSpherePlane::updateg(ContactPoint &contact, int i) {
  (void)i;
  const double g = writeSphereOnFlat(contact, *sphere, *plane->getFrame(), isphere, iplane);
  writeSphereOnFlatPositions(contact, *sphere, isphere, iplane, g);
}

void ContactKinematicsSpherePlane::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (wantsAccelerationTerms(contact)) addSphereOnFlatTerms(contact, *sphere, *plane->getFrame(), isphere);
}

// Plate -----------------------------------------------------------------------------------

void ContactKinematicsSpherePlate::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, isphere, sphere, iplate, plate);
  // Keeps the inherited members on the same contour as iplate and plate, so base class code that
  // uses them stays valid.
  iplane = iplate;
  plane = plate;
}

bool ContactKinematicsSpherePlate::onPlate() const {
  Frame &L = *plate->getFrame();
  const Vec3 q = L.evalOrientation().T() * (sphere->getFrame()->evalPosition() - L.evalPosition());
  const double r = sphere->getRadius();
  // Only the two in-plane coordinates count here; the height q(0) is ignored. With a y length of 2
  // and a radius of 0.1, a centre passes up to 1.1 from the middle.
  return std::fabs(q(1)) <= plate->getYLength() / 2 + r && std::fabs(q(2)) <= plate->getZLength() / 2 + r;
}

void ContactKinematicsSpherePlate::updateg(ContactPoint &contact, int i) {
  (void)i;
  if (!onPlate()) {
    contact.writeApart();
    return;
  }
  // g plus the radius is the centre's height over the plate, so the test below admits heights from
  // zero up: with radius 0.1, g = -0.15 means a centre 0.05 behind, which is written as apart. The
  // positions wait for that test.
  const double g = writeSphereOnFlat(contact, *sphere, *plate->getFrame(), isphere, iplate);
  // A centre behind the plate is no contact.
  if (g >= -sphere->getRadius())
    writeSphereOnFlatPositions(contact, *sphere, isphere, iplate, g);
  else
    contact.writeApart();
}

void ContactKinematicsSpherePlate::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (wantsAccelerationTerms(contact) && onPlate()) addSphereOnFlatTerms(contact, *sphere, *plate->getFrame(), isphere);
}

// Sphere ----------------------------------------------------------------------------------

void ContactKinematicsSphereSphere::assignContours(const std::vector<Contour *> &c) {
  isphere0 = 0;
  isphere1 = 1;
  // The casts are unchecked, so both contours must be spheres.
  sphere0 = static_cast<Sphere *>(c[0]);
  sphere1 = static_cast<Sphere *>(c[1]);
}

namespace {

// The frame of sphere 0 (n towards sphere 1, t, n x t) with its rates.
struct CentreLine {
  // The rates nd, td and wd are set only when the constructor is called with rates true.
  Vec3 n, t, w, nd, td, wd;
  double l;
  CentreLine(Frame &S0, Frame &S1, bool rates) {
    const Vec3 d = S1.evalPosition() - S0.evalPosition();
    l = norm(d);
    // Guards the division by l as well as the choice of normal.
    const bool coincident = l < epsroot;
    // Coincident centres: every direction is normal; take sphere 0's x axis.
    n = coincident ? column(S0.evalOrientation(), 0) : d * (1 / l);
    t = orthonormal(n);
    w = cross(n, t);
    if (!rates) return;
    // A normal borrowed from sphere 0 turns with that body. Otherwise only relative motion across
    // the line turns it: centres 2 apart with a crossing speed of 1 give a rate of 0.5.
    nd = coincident ? cross(S0.evalAngularVelocity(), n) : unitRate(n, l, S1.evalVelocity() - S0.evalVelocity());
    td = orthonormalRate(n, nd);
    wd = cross(nd, t) + cross(n, td);
  }
};

} // namespace

void ContactKinematicsSphereSphere::updateg(ContactPoint &contact, int i) {
  (void)i;
  Frame &S0 = *sphere0->getFrame(), &S1 = *sphere1->getFrame();
  CentreLine c(S0, S1, false);
  const double r0 = sphere0->getRadius(), r1 = sphere1->getRadius();
  ContourFrame &f0 = contact.contourFrame(isphere0), &f1 = contact.contourFrame(isphere1);
  setColumns(f0.getOrientation(false), c.n, c.t, c.w);
  // Negating two columns turns the normal round and keeps the frame right-handed, as (-n) x (-t) =
  // n x t.
  setColumns(f1.getOrientation(false), -c.n, -c.t, c.w);
  f0.getPosition(false) = S0.evalPosition() + r0 * c.n;
  f1.getPosition(false) = S1.evalPosition() - r1 * c.n;
  // Radii 1 and 2 with centres 2.5 apart give -0.5, an overlap.
  contact.normalGap() = c.l - r0 - r1;
}

void ContactKinematicsSphereSphere::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  Frame &S0 = *sphere0->getFrame(), &S1 = *sphere1->getFrame();
  CentreLine c(S0, S1, true);
  const Vec3 dd[3] = {c.nd, c.td, c.wd};
  // The derivatives of the two positions written by updateg, with contour 0's point first.
  addAccelerationTerms(contact, S0.evalVelocity() + sphere0->getRadius() * c.nd,
                       S1.evalVelocity() - sphere1->getRadius() * c.nd, dd);
}

// Cylinder --------------------------------------------------------------------------------

void ContactKinematicsSphereCylinder::assignContours(const std::vector<Contour *> &c) {
  // The pair may come in either order; whatever is not a sphere at index 0 is taken to be the
  // cylinder.
  isphere = dynamic_cast<Sphere *>(c[0]) ? 0 : 1;
  icylinder = 1 - isphere;
  sphere = static_cast<Sphere *>(c[isphere]);
  cylinder = static_cast<Cylinder *>(c[icylinder]);
}

void ContactKinematicsSphereCylinder::updateg(ContactPoint &contact, int i) {
  (void)i;
  // The last constructor argument asks for rates, which the gap does not need; updatewb builds its
  // own object with true.
  CylinderContact(*cylinder, *sphere->getFrame(), sphere->getRadius(), false)
      .write(contact, icylinder, isphere, cylinder->getFrame()->evalOrientation());
}

void ContactKinematicsSphereCylinder::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  CylinderContact(*cylinder, *sphere->getFrame(), sphere->getRadius(), true).addTerms(contact, icylinder);
}

// Frustum ---------------------------------------------------------------------------------

void ContactKinematicsSphereFrustum::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, isphere, sphere, ifrustum, frustum);
}

void ContactKinematicsSphereFrustum::updateg(ContactPoint &contact, int i) {
  (void)i;
  FlankContact f(*frustum->getFrame(), frustum->getRadii(), frustum->getHeight(), *sphere->getFrame(),
                 sphere->getRadius(), false);
  f.write(contact, ifrustum, isphere);
}

void ContactKinematicsSphereFrustum::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  // Built afresh with rates from the current frames, as updateg keeps no FlankContact for later
  // use.
  FlankContact f(*frustum->getFrame(), frustum->getRadii(), frustum->getHeight(), *sphere->getFrame(),
                 sphere->getRadius(), true);
  f.addTerms(contact, ifrustum);
}

} // namespace Jorvak
