#include "kernel/contact_kinematics/sphere_contacts.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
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
  z = computeAnglesOnUnitSphere(S.evalOrientation().T() * (-n));
  const Vec3 u = sphere.evalWu(z);
  setColumns(fs.getOrientation(false), -n, u, cross(-n, u));
  const Vec3 &rS = S.evalPosition();
  const double r = sphere.getRadius();
  const double g = dot(n, rS - L.evalPosition()) - r;
  return g;
}

void writeSphereOnFlatPositions(ContactPoint &contact, Sphere &sphere, int isphere, int iflat, double g) {
  const Vec3 n = column(contact.contourFrame(iflat).getOrientation(false), 0);
  Vec3 &xS = contact.contourFrame(isphere).getPosition(false);
  xS = sphere.getFrame()->evalPosition() - sphere.getRadius() * n;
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
  const Vec3 xSd = vS - r * nd;
  const Vec3 xLd = xSd - gd * n - g * nd;
  if (isphere == 1) {
    addAccelerationTermsRotating(contact, xLd, xSd, omL);
    return;
  }
  Vec2 z;
  Vec3 u, ud;
  sphereTangent(S.evalOrientation(), omS, -n, -nd, z, u, ud);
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
  iplane = iplate;
  plane = plate;
}

bool ContactKinematicsSpherePlate::onPlate() const {
  Frame &L = *plate->getFrame();
  const Vec3 q = L.evalOrientation().T() * (sphere->getFrame()->evalPosition() - L.evalPosition());
  const double r = sphere->getRadius();
  return std::fabs(q(1)) <= plate->getYLength() / 2 + r && std::fabs(q(2)) <= plate->getZLength() / 2 + r;
}

void ContactKinematicsSpherePlate::updateg(ContactPoint &contact, int i) {
  (void)i;
  if (!onPlate()) {
    contact.normalGap() = 1;
    return;
  }
  const double g = writeSphereOnFlat(contact, *sphere, *plate->getFrame(), isphere, iplate);
  // A centre behind the plate is no contact.
  if (g >= -sphere->getRadius())
    writeSphereOnFlatPositions(contact, *sphere, isphere, iplate, g);
  else
    contact.normalGap() = 1;
}

void ContactKinematicsSpherePlate::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (wantsAccelerationTerms(contact) && onPlate()) addSphereOnFlatTerms(contact, *sphere, *plate->getFrame(), isphere);
}

// Sphere ----------------------------------------------------------------------------------

void ContactKinematicsSphereSphere::assignContours(const std::vector<Contour *> &c) {
  isphere0 = 0;
  isphere1 = 1;
  sphere0 = static_cast<Sphere *>(c[0]);
  sphere1 = static_cast<Sphere *>(c[1]);
}

namespace {

// The frame of sphere 0 (n towards sphere 1, t, n x t) with its rates.
struct CentreLine {
  Vec3 n, t, w, nd, td, wd;
  double l;
  CentreLine(Frame &S0, Frame &S1, bool rates) {
    const Vec3 d = S1.evalPosition() - S0.evalPosition();
    l = norm(d);
    const bool coincident = l < epsroot;
    // Coincident centres: every direction is normal; take sphere 0's x axis.
    n = coincident ? column(S0.evalOrientation(), 0) : d * (1 / l);
    t = orthonormal(n);
    w = cross(n, t);
    if (!rates) return;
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
  setColumns(f1.getOrientation(false), -c.n, -c.t, c.w);
  f0.getPosition(false) = S0.evalPosition() + r0 * c.n;
  f1.getPosition(false) = S1.evalPosition() - r1 * c.n;
  contact.normalGap() = c.l - r0 - r1;
}

void ContactKinematicsSphereSphere::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  Frame &S0 = *sphere0->getFrame(), &S1 = *sphere1->getFrame();
  CentreLine c(S0, S1, true);
  const Vec3 dd[3] = {c.nd, c.td, c.wd};
  addAccelerationTerms(contact, S0.evalVelocity() + sphere0->getRadius() * c.nd,
                       S1.evalVelocity() - sphere1->getRadius() * c.nd, dd);
}

// Frustum ---------------------------------------------------------------------------------

void ContactKinematicsSphereFrustum::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, isphere, sphere, ifrustum, frustum);
}

namespace {

// The frustum's flank frame for a sphere: frame columns (n, t, b) with n towards the
// centre, the foot xF of the centre on the flank line, the gap; and their rates.
struct SphereFlank {
  Vec3 n, t, b, xF, nd, td, bd, xFd;
  double g, gd;
  bool inContact;
  SphereFlank(Frustum &F, Sphere &S, bool rates) {
    Frame &R = *F.getFrame(), &C = *S.getFrame();
    const SqrMat3 &A = R.evalOrientation();
    const Vec3 a = column(A, 1);
    const Vec3 d = C.evalPosition() - R.evalPosition();
    const double l = dot(a, d);
    const Vec3 dp = d - l * a;
    const double rho = norm(dp);
    const double r = S.getRadius(), h = F.getHeight(), r0 = F.getRadii()(0), r1 = F.getRadii()(1);
    inContact = -r <= l && l <= r + h && rho >= epsroot;
    if (!inContact) return;
    const Vec3 e = dp * (1 / rho);
    b = cross(e, a);
    const double rl = l * (r1 - r0) / h + r0;
    const double phi = std::atan((r0 - r1) / h), psi = M_PI / 2 - std::fabs(phi);
    g = std::fabs(rl - rho) * std::sin(psi) - r;
    Vec3 ad, ed, dpd;
    double ld = 0, rhod = 0, rld = 0;
    if (rates) {
      const Vec3 &om = R.evalAngularVelocity();
      const Vec3 dd = C.evalVelocity() - R.evalVelocity();
      ad = cross(om, a);
      ld = dot(ad, d) + dot(a, dd);
      dpd = dd - ld * a - l * ad;
      rhod = dot(e, dpd);
      ed = unitRate(e, rho, dpd);
      rld = ld * (r1 - r0) / h;
      gd = sign(rl - rho) * (rld - rhod) * std::sin(psi);
      bd = cross(ed, a) + cross(e, ad);
    }
    if (std::fabs(phi) < epsroot) {
      const double sigma = rho - r0 <= 0 ? -1 : 1;
      n = sigma * e;
      t = sigma * a;
      xF = R.evalPosition() + r0 * e + l * a;
      if (rates) {
        nd = sigma * ed;
        td = sigma * ad;
        xFd = R.evalVelocity() + r0 * ed + ld * a + l * ad;
      }
      return;
    }
    const double beta = rho - rl > -1e-5 ? M_PI / 2 : -M_PI / 2, sigma = beta > 0 ? 1 : -1;
    const double gamma = (beta - psi) * sign(phi), cg = std::cos(gamma), sg = std::sin(gamma);
    n = cg * e + sg * a;
    t = -sg * e + cg * a;
    const double lambda = sigma * (l / std::sin(psi) + (rl - rho) * sign(phi) * std::cos(psi));
    xF = R.evalPosition() + r0 * e + lambda * t;
    if (rates) {
      nd = cg * ed + sg * ad;
      td = -sg * ed + cg * ad;
      const double lambdad = sigma * (ld / std::sin(psi) + (rld - rhod) * sign(phi) * std::cos(psi));
      xFd = R.evalVelocity() + r0 * ed + lambdad * t + lambda * td;
    }
  }
};

} // namespace

void ContactKinematicsSphereFrustum::updateg(ContactPoint &contact, int i) {
  (void)i;
  SphereFlank f(*frustum, *sphere, false);
  if (!f.inContact) {
    contact.normalGap() = 1;
    return;
  }
  ContourFrame &ff = contact.contourFrame(ifrustum), &fs = contact.contourFrame(isphere);
  setColumns(ff.getOrientation(false), f.n, f.t, f.b);
  setColumns(fs.getOrientation(false), -f.n, -f.t, f.b);
  ff.getPosition(false) = f.xF;
  fs.getPosition(false) = f.xF + f.g * f.n;
  contact.normalGap() = f.g;
}

void ContactKinematicsSphereFrustum::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  SphereFlank f(*frustum, *sphere, true);
  if (!f.inContact) return;
  static const double signs[3] = {-1, -1, 1};
  const Vec3 dd[3] = {f.nd, f.td, f.bd};
  addAccelerationTermsFrom(contact, ifrustum, f.xFd, f.xFd + f.gd * f.n + f.g * f.nd, dd, signs);
}

} // namespace Jorvak
