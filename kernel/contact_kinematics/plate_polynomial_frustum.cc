/*
 * Finds the contact between a plate and a polynomial frustum and, where wanted, the acceleration
 * terms of its contact points. assignContours wires the edge solver to its root function and
 * criterion and builds the plate grid, so it has to run before updateg. updateg rejects distant
 * pairs, runs the searches and leaves its outcome in found, zeta and plateContactPoint. updatewb
 * reads these three, so it must follow an updateg made for the same positions. x1, xi and ilast
 * survive from call to call as starting values, so the course of a search can depend on the
 * previous one.
 */
#include "kernel/contact_kinematics/plate_polynomial_frustum.h"

#include <cmath>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/polynomial_frustum_rates.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/polynomial_frustum.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/numerics/root_finders.h"
#include "kernel/utils/utils.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

// Edge root function and its criterion --------------------------------------------------

edgePolyFrustum::~edgePolyFrustum() = default;

// A and dir are vectors of free size that start empty, hence the resize on first use. Both have to
// be in the frustum's frame, because operator() reads component 0 as the axial coordinate.
void edgePolyFrustum::setAdir(const Vec3 &A_, const Vec3 &dir_) {
  if (A.size() != 3) A.resize(3);
  if (dir.size() != 3) dir.resize(3);
  for (int k = 0; k < 3; ++k) {
    A(k) = A_(k);
    dir(k) = dir_(k);
  }
}

// The outward normal at axial coordinate x and angle phi is (-R', cos phi, sin phi) / sqrt(1 +
// R'²), and f is its product with dir. With constant radius, A = (1, 3, -2) and dir = (0, 0, 4), t
// = 0.5 gives the point (1, 3, 0), phi = 0 and f = 0: the edge is closest to the axis there.
Vec edgePolyFrustum::operator()(const Vec &t) {
  const double P0 = A(0) + t(0) * dir(0), P1 = A(1) + t(0) * dir(1), P2 = A(2) + t(0) * dir(2);
  const double phi = ArcTan(P1, P2), Rd = frustum->evalValueD1(P0);
  Vec f(1, NONINIT);
  f(0) = (std::cos(phi) * dir(1) + std::sin(phi) * dir(2) - Rd * dir(0)) / std::sqrt(1 + Rd * Rd);
  return f;
}

edgePolyFrustumCriteria::~edgePolyFrustumCriteria() = default;

// Multiplying by the height's sign lets one test serve frustums that extend to either side of 0.
// With height -2 and an axial coordinate of -0.5, X is 0.5 and lies within 0 to 2. The negated
// comparison also turns away a NaN parameter.
bool edgePolyFrustumCriteria::inBounds(const double &t) const {
  if (!(t >= 0 && t <= 1)) return false;
  const double s = sign(frustumHeight), X = s * (ax + t * dx);
  return 0 <= X && X <= s * frustumHeight;
}

// The residual is recorded before the bounds test, so an iterate that left the edge also enters
// criteriaResults, and isBetter compares against that last entry.
int edgePolyFrustumCriteria::operator()(const Vec &x) {
  const double r = nrmInf((*function)(x));
  criteriaResults.push_back(r);
  if (!inBounds(x(0))) return -1;
  return r < tolerance ? 0 : 1;
}

// An out-of-bounds iterate is never better, however small its residual. An empty fVal makes the
// function be evaluated here, and with no recorded result any iterate in bounds counts as better.
bool edgePolyFrustumCriteria::isBetter(const Vec &x, const Vec &fVal) {
  if (!inBounds(x(0))) return false;
  const double r = nrmInf(fVal.size() > 0 ? fVal : (*function)(x));
  return criteriaResults.empty() || r < criteriaResults.back();
}

// The pair --------------------------------------------------------------------------------

ContactKinematicsPlatePolynomialFrustum::ContactKinematicsPlatePolynomialFrustum() { xi(0) = 0.5; }
ContactKinematicsPlatePolynomialFrustum::~ContactKinematicsPlatePolynomialFrustum() = default;

// Can be called again for other contours: the root function is rebuilt for the new frustum, and
// the solver, which is handed a plain pointer to it, must then be given the new one. Both starting
// values go back to the middle, x1 to half the height and xi to half an edge.
void ContactKinematicsPlatePolynomialFrustum::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, iplate, plate, ifrustum, frustum);
  const double h = frustum->getHeight();
  x1 = x2 = h / 2;
  wireProjection();
  funcEdge = std::make_unique<edgePolyFrustum>(frustum);
  xi(0) = 0.5;
  // Undamped: a damped step would hide that an iterate left the edge.
  newtonEdge.setFunction(funcEdge.get());
  newtonEdge.setJacobianFunction(&jacobianEdge);
  newtonEdge.setCriteriaFunction(&criteriaEdge);
  criteriaEdge.setFrustumHeight(h);
  updateGrid();
}

// The points are in plate coordinates and span the parallelogram from A towards B and D, borders
// included: size 5 gives the fractions 0, 0.25, 0.5, 0.75 and 1. They are not refreshed by
// updateg. Without a plate the grid stays empty, so the sizes may be set before assignContours.
void ContactKinematicsPlatePolynomialFrustum::updateGrid() {
  gridPoints.clear();
  if (!plate) return;
  const Vec3 &A = plate->getA(), &B = plate->getB(), &D = plate->getD();
  for (int i = 0; i < gridSizeY; ++i) {
    std::vector<Vec3> row;
    for (int j = 0; j < gridSizeZ; ++j)
      row.push_back(A + (double(i) / (gridSizeY - 1)) * (B - A) + (double(j) / (gridSizeZ - 1)) * (D - A));
    gridPoints.push_back(row);
  }
}

namespace {
// A size of 1 would make updateGrid divide by zero, since it divides by the size less one.
int atLeastTwo(int n, const char *direction) {
  if (n >= 2) return n;
  talvix::Atom::msgStatic(talvix::Atom::Warn) << "Grid Size \"" << n << "\" to small in " << direction
                                              << " direction. Setting to 2" << std::endl;
  return 2;
}
} // namespace

void ContactKinematicsPlatePolynomialFrustum::setGridSizeY(int n) {
  gridSizeY = atLeastTwo(n, "Y");
  updateGrid();
}

void ContactKinematicsPlatePolynomialFrustum::setGridSizeZ(int n) {
  gridSizeZ = atLeastTwo(n, "Z");
  updateGrid();
}

// For a normal along m, cos phi = -R' m1 / m0 and sin phi = -R' m2 / m0; scaling by R gives the
// point. It lies on the surface only if x already meets the slope condition, and m0 must not be
// zero. With R' = 0.75 and m = (-0.6, 0.8, 0), a is 1.25 R and the point is (x, R, 0). With m0 =
// 0.6 it moves to the opposite side, (x, -R, 0).
Vec3 ContactKinematicsPlatePolynomialFrustum::computeContourPointFrustum(const double &x, const Vec3 &m) const {
  const double a = -frustum->evalValue(x) * frustum->evalValueD1(x) / m(0);
  return Vec3({x, a * m(1), a * m(2)});
}

Vec3 ContactKinematicsPlatePolynomialFrustum::computeContourPoint(const double &x, const Vec3 &m) {
  Frame &F = *frustum->getFrame();
  return F.evalPosition() + F.evalOrientation() * computeContourPointFrustum(x, m);
}

bool ContactKinematicsPlatePolynomialFrustum::checkPossibleContactPoint(const double &x, const Vec3 &m) {
  return plate->PointInPlate(computeContourPoint(x, m));
}

// Signed distance of a world point from the plate's plane, positive on the side its normal (the x
// column) points to. The plate's borders play no part.
double ContactKinematicsPlatePolynomialFrustum::distance2Plate(const Vec3 &r) {
  Frame &P = *plate->getFrame();
  return dot(r - P.evalPosition(), column(P.evalOrientation(), 0));
}

// Where signh is -1 both tangents flip, which leaves the handedness of the frame unchanged.
void ContactKinematicsPlatePolynomialFrustum::setFrustumOrienationKinematics(const double &x, const double &phi,
                                                                            ContactPoint &contact) {
  const Vec2 z({x, phi});
  setColumns(contact.contourFrame(ifrustum).getOrientation(false), frustum->evalWn(z), signh * frustum->evalWu(z),
             signh * frustum->evalWv(z));
}

// Measured square to the axis, not along the surface normal: radius 2 at q(0) and a point 1.5 from
// the axis give 0.5. Outside the axial range the polynomial is not evaluated and the result is 0,
// which the callers' w > 0 test drops.
double ContactKinematicsPlatePolynomialFrustum::penetration(const Vec3 &q) const {
  if (!(signh * q(0) >= 0 && signh * q(0) <= signh * frustum->getHeight())) return 0;
  return frustum->evalValue(q(0)) - std::sqrt(q(1) * q(1) + q(2) * q(2));
}

// Goes from plate coordinates through the world frame into the frustum's frame.
Vec3 ContactKinematicsPlatePolynomialFrustum::inFrustum(const Vec3 &K) {
  Frame &F = *frustum->getFrame(), &P = *plate->getFrame();
  return F.evalOrientation().T() * (P.evalPosition() + P.evalOrientation() * K - F.evalPosition());
}

void ContactKinematicsPlatePolynomialFrustum::updateg(ContactPoint &contact, int i) {
  (void)i;
  // Reset first, so that on every path without a contact updatewb finds nothing to add.
  found = Found::none;
  Frame &P = *plate->getFrame();
  const Vec3 nP = column(P.evalOrientation(), 0);
  const Vec3 E = frustum->getEnclosingSphereCenter();
  // b is the signed distance of the sphere's centre from the plate's plane, which cuts the sphere
  // in a circle around E - b nP. A radius of 5 and b = 3 give a circle of radius 4. The test b <=
  // rhoE is negated so that a NaN ends as apart too.
  const double rhoE = frustum->getEnclosingSphereRadius(), b = dot(E - P.evalPosition(), nP);
  // Behind the plate's plane (b < -rhoE) only the circle's centre can pass the test.
  if (!(b <= rhoE) || !plate->Intersect_Circle(b >= -rhoE ? std::sqrt(rhoE * rhoE - b * b) : 0, E - b * nP)) {
    contact.writeApart();
    return;
  }
  if (cpLocationInPlate(contact)) {
    // Forgetting the last edge makes the next edge search begin at edge 0 from its middle instead
    // of from an outdated solution.
    ilast = -1;
    found = Found::face;
  } else if (gridContact(contact)) {
    ilast = -1;
    found = Found::projection;
  } else if (edgeContact(contact))
    found = Found::projection;
  else
    contact.writeApart();
}

// Solves R'(x)² against the plate's normal, then checks the axial range and the plate's borders
// before anything is written to the contact. The gap may be positive, so a success here also
// covers a frustum hovering over the plate.
bool ContactKinematicsPlatePolynomialFrustum::cpLocationInPlate(ContactPoint &contact) {
  Frame &F = *frustum->getFrame();
  const Vec3 nP = column(plate->getFrame()->evalOrientation(), 0);
  const Vec3 nF = F.evalOrientation().T() * nP;
  // Squared length of the normal's part across the axis, hence the comparison with epsroot squared
  // below.
  const double across = nF(1) * nF(1) + nF(2) * nF(2);
  // The plate's normal along the axis (no slope gives it) or across it (no point carries it).
  if (!(across > epsroot * epsroot) || !(std::fabs(nF(0)) > epsroot)) return false;
  // The surface normal is proportional to (-R', cos phi, sin phi), so R'² equals nF0² / across.
  // For nF = (0.6, 0.8, 0) that is 0.36 / 0.64 = 0.5625, a slope of 0.75 either way.
  ContactPolyfun slope(signh * nF(0) * nF(0) / across, frustum);
  NewtonMethod newton(&slope);
  newton.setMaximumNumberOfIterations(200);
  newton.setMaximumDampingSteps(200);
  newton.setTolerance(1e-10);
  // Starts from the previous call's x1. The result is stored even when it is rejected below, so
  // the next search starts from it.
  x1 = newton.solve(x1);
  const bool converged = newton.getInfo() == 0 && std::isfinite(x1);
  if (!std::isfinite(x1)) x1 = frustum->getHeight() / 2; // a usable start for the next search
  if (!converged || !(signh * x1 >= 0 && signh * x1 <= signh * frustum->getHeight()) ||
      !checkPossibleContactPoint(x1, nF))
    return false;
  const Vec3 KP = computeContourPointFrustum(x1, nF);
  ContourFrame &Ff = contact.contourFrame(ifrustum), &Fp = contact.contourFrame(iplate);
  Ff.getPosition(false) = computeContourPoint(x1, nF);
  const double g = distance2Plate(Ff.getPosition(false));
  // The angle comes from the point itself and not from nF, because the factor between the two can
  // be negative and would turn the angle by half a circle.
  const double phi = ArcTan(KP(1), KP(2));
  zeta = Vec2({x1, phi});
  setFrustumOrienationKinematics(x1, phi, contact);
  // The foot on the plate's plane: going back by g along the normal removes the distance.
  Fp.getPosition(false) = Ff.getPosition(false) - g * nP;
  const SqrMat3 &AF = Ff.getOrientation(false);
  setColumns(Fp.getOrientation(false), -column(AF, 0), -column(AF, 1), column(AF, 2));
  plateContactPoint = F.evalOrientation().T() * (Fp.getPosition(false) - F.evalPosition());
  contact.normalGap() = g;
  return true;
}

// Takes the mean of the plate points inside the frustum, weighted by penetration, as the plate's
// contact point. Penetrations of 0.1 and 0.3 put it three quarters of the way to the deeper one.
// With no point inside, W stays 0 and the division is never reached.
bool ContactKinematicsPlatePolynomialFrustum::gridContact(ContactPoint &contact) {
  Vec3 S;
  double W = 0;
  for (auto &row : gridPoints)
    for (auto &Q : row) {
      const Vec3 q = inFrustum(Q);
      const double w = penetration(q);
      if (w > 0) {
        S += w * q;
        W += w;
      }
    }
  if (!(W > 0)) return false;
  return projectedContact(contact, (1 / W) * S);
}

// Leaves the transformed corners in cornerPoints, which edgeContact fills again for itself, so
// neither needs the other to have run.
bool ContactKinematicsPlatePolynomialFrustum::cornerContact(ContactPoint &contact) {
  const Vec3 *corner[4] = {&plate->getA(), &plate->getB(), &plate->getC(), &plate->getD()};
  Vec3 S;
  double W = 0;
  for (int k = 0; k < 4; ++k) {
    cornerPoints[k] = inFrustum(*corner[k]);
    const double w = penetration(cornerPoints[k]);
    if (w > 0) {
      S += w * cornerPoints[k];
      W += w;
    }
  }
  if (!(W > 0)) return false;
  return projectedContact(contact, (1 / W) * S);
}

bool ContactKinematicsPlatePolynomialFrustum::projectedContact(ContactPoint &contact, const Vec3 &rC) {
  double x;
  // An unconverged projection is no surface point.
  if (!projectAlongNormal(rC, x)) return false;
  // The surface normal at an angle lies in the plane through the axis at that angle, so the foot
  // has the same angle as rC and only x had to be searched.
  zeta = Vec2({x, ArcTan(rC(1), rC(2))});
  const Vec3 KrPS = frustum->evalKrPS(zeta), Kn = frustum->evalKn(zeta);
  const double g = dot(Kn, rC - KrPS);
  // A gap that is zero, positive or NaN is stored but no frames are. The false return lets updateg
  // go on to the edge search, and from there to writeApart if that fails as well.
  if (!(g < 0)) {
    contact.normalGap() = g;
    return false;
  }
  writeProjected(contact, KrPS, rC, g);
  return true;
}

// Relies on zeta being set to the foot's coordinates beforehand. The plate's frame takes its
// normal from the frustum's surface, not from the plate, whose normal can point elsewhere at a
// grid or edge contact.
void ContactKinematicsPlatePolynomialFrustum::writeProjected(ContactPoint &contact, const Vec3 &KrPS, const Vec3 &rC,
                                                           double g) {
  Frame &F = *frustum->getFrame();
  ContourFrame &Ff = contact.contourFrame(ifrustum), &Fp = contact.contourFrame(iplate);
  Ff.getPosition(false) = F.evalPosition() + F.evalOrientation() * KrPS;
  setFrustumOrienationKinematics(zeta(0), zeta(1), contact);
  Fp.getPosition(false) = F.evalPosition() + F.evalOrientation() * rC;
  const SqrMat3 &AF = Ff.getOrientation(false);
  setColumns(Fp.getOrientation(false), -column(AF, 0), -column(AF, 1), column(AF, 2));
  plateContactPoint = rC;
  contact.normalGap() = g;
}

// Takes the first edge with a negative gap, which need not be the deepest of the four. The modulo
// closes the outline, with edge 3 running from D back to A. After a contact on edge 2 the order is
// 2, 3, 0, 1, so a lasting contact is found at once.
bool ContactKinematicsPlatePolynomialFrustum::edgeContact(ContactPoint &contact) {
  const Vec3 *corner[4] = {&plate->getA(), &plate->getB(), &plate->getC(), &plate->getD()};
  for (int k = 0; k < 4; ++k) cornerPoints[k] = inFrustum(*corner[k]);
  for (int i = 0; i < 4; ++i) {
    const int s = ilast == -1 ? i : (ilast + i) % 4, e = (s + 1) % 4;
    // The first pass at the last contact edge resumes from its solution.
    if (!(i == 0 && ilast != -1) || !std::isfinite(xi(0))) xi(0) = 0.5;
    const Vec3 dir = cornerPoints[e] - cornerPoints[s];
    // The root function and the criterion must describe the same edge before solve runs: the
    // criterion works out the axial coordinate from its own copies of start and direction.
    funcEdge->setAdir(cornerPoints[s], dir);
    criteriaEdge.setStartingXCoordinate(cornerPoints[s](0));
    criteriaEdge.setdirectionXCoordinate(dir(0));
    xi = newtonEdge.solve(xi);
    // A nonzero info skips the edge.
    if (newtonEdge.getInfo() != 0 || !std::isfinite(xi(0))) continue;
    const Vec3 Pt = cornerPoints[s] + xi(0) * dir;
    zeta = Vec2({Pt(0), ArcTan(Pt(1), Pt(2))});
    const Vec3 KrPS = frustum->evalKrPS(zeta), Kn = frustum->evalKn(zeta);
    const double g = dot(Kn, Pt - KrPS);
    if (g < 0) {
      writeProjected(contact, KrPS, Pt, g);
      ilast = s;
      return true;
    }
  }
  return false;
}

// Acceleration terms ------------------------------------------------------------------------
//
// Face contact: the surface point follows the plate's normal. With m = nF the plate's normal
// in the frustum's frame, R'(x)² = signh m0² / (m1² + m2²) fixes x and the point
// (x, -R R' m1 / m0, -R R' m2 / m0) fixes the angle; both move as m turns relative to the
// frustum. The plate's contact point is the foot of the frustum's on the plate's plane.
// Grid and edge contacts: the foot of the normal from the plate's contact point, taken as a
// material point of the plate at that instant.

void ContactKinematicsPlatePolynomialFrustum::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (found == Found::none || !wantsAccelerationTerms(contact)) return;
  Frame &F = *frustum->getFrame(), &P = *plate->getFrame();
  const SqrMat3 &AF = F.evalOrientation();
  const Vec3 rPoint = F.evalPosition() + AF * plateContactPoint;
  // Velocity of the plate's material point that is at rPoint now: the plate's own velocity plus
  // the share of its rotation.
  const Vec3 vPoint = P.evalVelocity() + cross(P.evalAngularVelocity(), rPoint - P.evalPosition());
  if (found == Found::projection) {
    const FrustumSurfaceRates r = projectionRates(*frustum, rPoint, vPoint, zeta(0), signh);
    addAccelerationTermsFrom(contact, ifrustum, r.XF, vPoint, r.dd, frustumSigns);
    return;
  }
  const Vec3 nP = column(P.evalOrientation(), 0);
  // m turns only with the plate's rotation relative to the frustum. The divisions by m(0) and q
  // below rest on cpLocationInPlate having refused a normal along or across the axis.
  const Vec3 m = AF.T() * nP, md = AF.T() * cross(P.evalAngularVelocity() - F.evalAngularVelocity(), nP);
  const double x = zeta(0), R = frustum->evalValue(x), Rd = frustum->evalValueD1(x), Rdd = frustum->evalValueD2(x);
  const double q = m(1) * m(1) + m(2) * m(2), qd = 2 * (m(1) * md(1) + m(2) * md(2));
  // R'² = signh m0² / q.
  const double rhsd = signh * (2 * m(0) * md(0) * q - m(0) * m(0) * qd) / (q * q);
  // A frustum of constant slope holds the face contact along a line: x stays.
  const double xd = std::fabs(Rd * Rdd) > epsroot ? rhsd / (2 * Rd * Rdd) : 0;
  // K1 = a m1, K2 = a m2 with a = -R R' / m0: the angle is that of (a m1, a m2).
  const double a = -R * Rd / m(0);
  // Product and quotient rule on a = -R R' / m0, with R and R' changing through xd.
  const double ad = -(Rd * Rd + R * Rdd) * xd / m(0) + R * Rd * md(0) / (m(0) * m(0));
  const double K1 = a * m(1), K2 = a * m(2), K1d = ad * m(1) + a * md(1), K2d = ad * m(2) + a * md(2);
  // Rate of the angle of (K1, K2). For the point (2, 0) moving at (0, 1) it is 2 / 4 = 0.5.
  const double phid = (K1 * K2d - K2 * K1d) / (K1 * K1 + K2 * K2);
  const FrustumSurfaceRates r(*frustum, x, zeta(1), xd, phid, signh);
  // The plate's point is the foot of the frustum's point on the plate's plane: it slides.
  const Vec3 rFace = contact.contourFrame(ifrustum).getPosition(false), nPd = cross(P.evalAngularVelocity(), nP);
  const double g = dot(rFace - P.evalPosition(), nP);
  // The gap changes through the relative velocity along the normal and through the turning of the
  // normal itself.
  const double gd = dot(r.XF - P.evalVelocity(), nP) + dot(rFace - P.evalPosition(), nPd);
  addAccelerationTermsFrom(contact, ifrustum, r.XF, r.XF - gd * nP - g * nPd, r.dd, frustumSigns);
}

} // namespace Jorvak
