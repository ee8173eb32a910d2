/*
 * Computes gaps, contact frames and acceleration terms for a point or a sphere against the curved
 * surface of a body of revolution. Both pairs work in the frustum's frame, where symmetry leaves
 * one unknown, the axial coordinate x of the normal's foot; the angle follows from the point
 * itself. updateg solves for x and keeps it as a member. updatewb differentiates the same foot
 * condition through projectionRates, so it relies on updateg having run at the current positions.
 */
#include "kernel/contact_kinematics/polynomial_frustum_contacts.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/polynomial_frustum_rates.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/point.h"
#include "kernel/contours/polynomial_frustum.h"
#include "kernel/contours/sphere.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/utils/utils.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

double distanceFromAxis(const Vec3 &p, double phi) {
  const double c = std::cos(phi);
  // With phi the point's own meridian angle both quotients equal the distance; the branch avoids
  // dividing by a cosine near zero. For p = (0, 0, 2) and phi = pi/2 the sine branch gives 2 / 1 =
  // 2.
  return std::fabs(c) < 0.01 ? p(2) / std::sin(phi) : p(1) / c;
}

projectPointAlongNormal::~projectPointAlongNormal() = default;

Vec projectPointAlongNormal::operator()(const Vec &x) {
  const double r = distanceFromAxis(referencePoint, phi);
  Vec f(1, NONINIT);
  f(0) = referencePoint(0) - (x(0) + frustum->evalValueD1(x(0)) * (frustum->evalValue(x(0)) - r));
  return f;
}

projectPointAlongNormalJacobian::~projectPointAlongNormalJacobian() = default;

SqrMat projectPointAlongNormalJacobian::operator()(const Vec &x) {
  const double r = distanceFromAxis(referencePoint, phi);
  const double R = frustum->evalValue(x(0)), Rd = frustum->evalValueD1(x(0)), Rdd = frustum->evalValueD2(x(0));
  SqrMat J(1, NONINIT);
  // The residual's derivative by x, with r constant during the solve. On a cylinder R' = R'' = 0
  // leaves -1, so an undamped Newton step lands directly on x = p0.
  J(0, 0) = -Rd * Rd - R * Rdd + r * Rdd - 1;
  return J;
}

PolynomialFrustumProjectionPair::~PolynomialFrustumProjectionPair() = default;

void PolynomialFrustumProjectionPair::wireProjection() {
  signh = sign(frustum->getHeight());
  funcProjectAlongNormal = std::make_unique<projectPointAlongNormal>(frustum);
  jacobianProjectAlongNormal = std::make_unique<projectPointAlongNormalJacobian>(frustum);
  newtonProjectAlongNormal.setFunction(funcProjectAlongNormal.get());
  newtonProjectAlongNormal.setJacobianFunction(jacobianProjectAlongNormal.get());
  newtonProjectAlongNormal.setCriteriaFunction(&criteriaProjectAlongNormal);
  newtonProjectAlongNormal.setDampingFunction(&dampingProjectAlongNormal);
}

bool PolynomialFrustumProjectionPair::projectAlongNormal(const Vec3 &p, double &x) {
  const double phi = ArcTan(p(1), p(2));
  // Residual and Jacobian each hold their own copy of the reference point, so both must be set
  // before the solve.
  funcProjectAlongNormal->setUpSystemParamters(p, phi);
  jacobianProjectAlongNormal->setUpSystemParamters(p, phi);
  Vec x0(1, NONINIT);
  x0(0) = p(0);
  const Vec xs = newtonProjectAlongNormal.solve(x0);
  // x is written only on success; after a failed solve the caller keeps its previous value.
  if (newtonProjectAlongNormal.getInfo() != 0 || !std::isfinite(xs(0))) return false;
  x = xs(0);
  return true;
}

ContactKinematicsPointPolynomialFrustum::ContactKinematicsPointPolynomialFrustum() = default;
ContactKinematicsPointPolynomialFrustum::~ContactKinematicsPointPolynomialFrustum() = default;

void ContactKinematicsPointPolynomialFrustum::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, ipoint, point, ifrustum, frustum);
  wireProjection();
}

void ContactKinematicsPointPolynomialFrustum::updateg(ContactPoint &contact, int i) {
  (void)i;
  Frame &F = *frustum->getFrame();
  const SqrMat3 &A = F.evalOrientation();
  const Vec3 &rF0 = F.evalPosition();
  const Vec3 rF = A.T() * (point->getFrame()->evalPosition() - rF0);
  // The factor signh lets the range test below serve both axis directions: with h = -2 and an
  // axial coordinate of -1 it reads 0 <= 1 <= 2.
  const double rho = std::sqrt(rF(1) * rF(1) + rF(2) * rF(2)), h = frustum->getHeight();
  // Inside the volume at the point's own axial coordinate (a NaN fails every test).
  if (!(signh * rF(0) >= 0 && signh * rF(0) <= signh * h && frustum->evalValue(rF(0)) >= rho)) {
    contact.writeApart();
    return;
  }
  const double phi = ArcTan(rF(1), rF(2));
  // An unconverged projection is no contact point.
  if (!projectAlongNormal(rF, x)) {
    contact.writeApart();
    return;
  }
  const Vec2 zeta({x, phi});
  const Vec3 KrPS = frustum->evalKrPS(zeta), Kn = frustum->evalKn(zeta);
  const double g = dot(Kn, rF - KrPS);
  // Frames are written for penetration only; otherwise the gap is still passed on, but the contour
  // frames stay as they were.
  if (g < 0) {
    ContourFrame &Ff = contact.contourFrame(ifrustum), &Fp = contact.contourFrame(ipoint);
    // Flipping u and v together preserves handedness for a negative height. The point's frame
    // reverses n and u but keeps v, since (-n) x (-u) = n x u.
    const Vec3 n = frustum->evalWn(zeta), u = signh * frustum->evalWu(zeta), v = signh * frustum->evalWv(zeta);
    Ff.getPosition(false) = rF0 + A * KrPS;
    setColumns(Ff.getOrientation(false), n, u, v);
    Fp.getPosition(false) = rF0 + A * rF;
    setColumns(Fp.getOrientation(false), -n, -u, v);
  }
  contact.normalGap() = g;
}

namespace ContactKinematicsDetail {

// Turns the rates of the frustum's n, u, v into those of the opposite axes -n, -u, v; must match
// the columns written in both updateg methods.
const double frustumSigns[3] = {-1, -1, 1};

// In world coordinates, dd receives the rates of n, u and v, and XF the velocity of the foot,
// including its sliding over the surface. sgn scales u and v only and must be the factor updateg
// gave them.
FrustumSurfaceRates::FrustumSurfaceRates(PolynomialFrustum &frustum, double x, double phi, double xd, double phid,
                                         double sgn) {
  Frame &F = *frustum.getFrame();
  const SqrMat3 &A = F.evalOrientation();
  const Vec3 &om = F.evalAngularVelocity();
  const double c = std::cos(phi), s = std::sin(phi);
  const double R = frustum.evalValue(x), Rd = frustum.evalValueD1(x), Rdd = frustum.evalValueD2(x);
  // w scales the normal and the meridian tangent to unit length; wx is its derivative by x, which
  // vanishes where R' or R'' is zero.
  const double w = 1 / std::sqrt(1 + Rd * Rd), wx = -Rd * Rdd * w * w * w;
  // Rates in the frustum's frame: by x and by phi.
  const Vec3 Kd = Vec3({1, Rd * c, Rd * s}) * xd + Vec3({0, -R * s, R * c}) * phid;
  const Vec3 nKd = (wx * Vec3({-Rd, c, s}) + w * Vec3({-Rdd, 0, 0})) * xd + w * Vec3({0, -s, c}) * phid;
  const Vec3 uKd =
      (wx * Vec3({1, Rd * c, Rd * s}) + w * Vec3({0, Rdd * c, Rdd * s})) * xd + w * Vec3({0, -Rd * s, Rd * c}) * phid;
  const Vec3 vKd = Vec3({0, c, s}) * phid;
  const Vec3 K({x, R * c, R * s});
  const Vec3 nK = w * Vec3({-Rd, c, s}), uK = w * Vec3({1, Rd * c, Rd * s}), vK({0, s, -c});
  dd[0] = cross(om, A * nK) + A * nKd;
  dd[1] = sgn * (cross(om, A * uK) + A * uKd);
  dd[2] = sgn * (cross(om, A * vK) + A * vKd);
  XF = F.evalVelocity() + cross(om, A * K) + A * Kd;
}

FrustumSurfaceRates projectionRates(PolynomialFrustum &frustum, const Vec3 &rP, const Vec3 &vP, double x, double sgn) {
  Frame &F = *frustum.getFrame();
  const SqrMat3 &A = F.evalOrientation();
  const Vec3 &om = F.evalAngularVelocity();
  const Vec3 dW = rP - F.evalPosition();
  // Removing the frustum's translation and rotation leaves the velocity seen in its frame: a point
  // carried along with the frustum gives pd = 0.
  const Vec3 p = A.T() * dW, pd = A.T() * (vP - F.evalVelocity() - cross(om, dW));
  const double rho2 = p(1) * p(1) + p(2) * p(2), rho = std::sqrt(rho2);
  // On the axis every meridian plane holds the point: its angle turns with the frustum.
  const double phid = rho >= epsroot ? (p(1) * pd(2) - p(2) * pd(1)) / rho2 : 0;
  const double rhod = rho >= epsroot ? (p(1) * pd(1) + p(2) * pd(2)) / rho : 0;
  // Differentiating the foot condition in time gives x' (1 + R'^2 + R'' (R - rho)) = p0' + R'
  // rho'. With R' = 1, R'' = 0, p0' = 0 and rho' = 2, x' = 2 / 2 = 1.
  const double R = frustum.evalValue(x), Rd = frustum.evalValueD1(x), Rdd = frustum.evalValueD2(x);
  // The foot stays where the normal passes through the point: p0 - x - R' (R - rho) = 0.
  const double xd = (pd(0) + Rd * rhod) / (1 + Rd * Rd + Rdd * (R - rho));
  return FrustumSurfaceRates(frustum, x, ArcTan(p(1), p(2)), xd, phid, sgn);
}

} // namespace ContactKinematicsDetail

void ContactKinematicsPointPolynomialFrustum::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  Frame &P = *point->getFrame();
  const FrustumSurfaceRates r = projectionRates(*frustum, P.evalPosition(), P.evalVelocity(), x, signh);
  addAccelerationTermsFrom(contact, ifrustum, r.XF, P.evalVelocity(), r.dd, frustumSigns);
}

// Sphere ----------------------------------------------------------------------------------

PolyFurstumSphereContact::~PolyFurstumSphereContact() = default;

Vec PolyFurstumSphereContact::operator()(const Vec &x) {
  Vec f(1, NONINIT);
  f(0) = (x(0) - sphereCenter(0)) + (frustum->evalValue(x(0)) - rS) * frustum->evalValueD1(x(0));
  return f;
}

PolyFurstumSphereContactJacobian::~PolyFurstumSphereContactJacobian() = default;

SqrMat PolyFurstumSphereContactJacobian::operator()(const Vec &x) {
  const double R = frustum->evalValue(x(0)), Rd = frustum->evalValueD1(x(0)), Rdd = frustum->evalValueD2(x(0));
  SqrMat J(1, NONINIT);
  // The point pair's Jacobian with the sign reversed, like the residual, so the Newton step is the
  // same.
  J(0, 0) = 1 + Rd * Rd + (R - rS) * Rdd;
  return J;
}

ContactKinematicsSpherePolynomialFrustum::ContactKinematicsSpherePolynomialFrustum() = default;
ContactKinematicsSpherePolynomialFrustum::~ContactKinematicsSpherePolynomialFrustum() = default;

void ContactKinematicsSpherePolynomialFrustum::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, isphere, sphere, ifrustum, frustum);
  func = std::make_unique<PolyFurstumSphereContact>(frustum);
  jacobian = std::make_unique<PolyFurstumSphereContactJacobian>(frustum);
  newton.setJacobianFunction(jacobian.get());
  newton.setFunction(func.get());
  newton.setCriteriaFunction(&criteria);
  newton.setDampingFunction(&damping);
  x(0) = frustum->getHeight() / 2;
}

void ContactKinematicsSpherePolynomialFrustum::updateg(ContactPoint &contact, int i) {
  (void)i;
  Frame &F = *frustum->getFrame(), &S = *sphere->getFrame();
  const SqrMat3 &A = F.evalOrientation();
  const Vec3 &rF = F.evalPosition(), &rS = S.evalPosition();
  const Vec3 c = A.T() * (rS - rF);
  const double r = sphere->getRadius();
  // Skips the solve when the enclosing spheres do not meet. The negated comparison also sends a
  // NaN distance to the apart case.
  if (!(frustum->getEnclosingSphereRadius() + r >= norm(A.T() * (frustum->getEnclosingSphereCenter() - rF) - c))) {
    contact.writeApart();
    return;
  }
  func->setCenter(c);
  jacobian->setCenter(c);
  // A non-finite start (a failed earlier solve) restarts from the middle.
  if (!std::isfinite(x(0))) x(0) = frustum->getHeight() / 2;
  // The result is kept even if it is rejected below; when finite, it is the next call's start.
  x = newton.solve(x);
  if (newton.getInfo() != 0 || !(x(0) > 0 && x(0) < frustum->getHeight())) {
    contact.writeApart();
    return;
  }
  const Vec2 zeta({x(0), ArcTan(c(1), c(2))});
  ContourFrame &Ff = contact.contourFrame(ifrustum), &Fs = contact.contourFrame(isphere);
  const Vec3 n = frustum->evalWn(zeta), u = frustum->evalWu(zeta), v = frustum->evalWv(zeta);
  setColumns(Ff.getOrientation(false), n, u, v);
  setColumns(Fs.getOrientation(false), -n, -u, v);
  Ff.getPosition(false) = frustum->evalPosition(zeta);
  Fs.getPosition(false) = rS - r * n;
  // Equals the centre's signed distance from the surface along n, minus r. For a cylinder of
  // radius 2 and a sphere of radius 1, a centre 3.5 from the axis gives 0.5, and one at 2.75 gives
  // -0.25.
  contact.normalGap() = dot(Fs.getPosition(false) - Ff.getPosition(false), n);
}

void ContactKinematicsSpherePolynomialFrustum::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  Frame &S = *sphere->getFrame();
  // The factor 1 matches updateg, which here uses u and v without a sign.
  const FrustumSurfaceRates rates = projectionRates(*frustum, S.evalPosition(), S.evalVelocity(), x(0), 1);
  // The sphere's contact point is its centre minus r n, so its velocity is the centre's minus r
  // times the rate of n, dd[0].
  addAccelerationTermsFrom(contact, ifrustum, rates.XF, S.evalVelocity() - sphere->getRadius() * rates.dd[0], rates.dd,
                           frustumSigns);
}

} // namespace Jorvak
