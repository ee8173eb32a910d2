/*
 * Implements the default steps of a contact pair and the geometry helpers for pairs. The list form
 * of updateg runs search() once and then fills each point; updatewb reads the frames and
 * parameters left there, so updateg has to run first. The generic updatewb solves for the rates of
 * the contour parameters, while a pair that has its own rates passes them to addAccelerationTerms
 * or one of its wrappers. Both routes add to wb in the same row order: the normal if its law is
 * set-valued, then one or two directions of sticking friction.
 */
#include "kernel/contact_kinematics/contact_kinematics.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/contour.h"
#include "kernel/core/function.h"
#include "kernel/numerics/epsroot.h"

using namespace talvix;

namespace Jorvak {

// A negative g counts as penetration only for a point that came from the front. With a record the
// recorded side decides, however deep g is; without one the thickness does: for 0.1, g = -0.05 is
// returned as it is, while g = -0.2 lies behind the contour and gives the open gap 1. The record
// is read before recordFront changes it.
double gapWithinThickness(ContactPoint &contact, double g, double thickness) {
  const bool inFront =
      !(g < 0) || (contact.hasFrontRecord() ? contact.cameFromFront() : !(g < -thickness));
  contact.recordFront(inFront);
  if (inFront) return g;
  contact.markBehind(g);
  return 1;
}

using namespace ContactKinematicsDetail;

ContactPoint::~ContactPoint() = default;
ContactPointList::~ContactPointList() = default;

ContactKinematics::ContactKinematics(int maxNumContacts_) : maxNumContacts(maxNumContacts_) {}

ContactKinematics::~ContactKinematics() = default;

void ContactKinematics::assignContours(const std::vector<Contour *> &contour_) { contour = contour_; }

void ContactKinematics::assignContours(Contour *contour0, Contour *contour1) {
  assignContours(std::vector<Contour *>{contour0, contour1});
}

void ContactKinematics::updateInternalStateRef(Vec &curisParent, Vec &nextisParent) {
  // The range includes its end: isInd = 4 and isSize = 2 select the parent's elements 4 and 5.
  curis.ref(curisParent, RangeV(isInd, isInd + isSize - 1));
  nextis.ref(nextisParent, RangeV(isInd, isInd + isSize - 1));
}

void ContactKinematics::updateg(const ContactPointList &contacts) {
  // Must precede the loop: a point's updateg may pick its share of the internal state by index, as
  // the circle against a surface does with nextis(2 i) and nextis(2 i + 1).
  search();
  for (int i = 0; i < maxNumContacts; ++i) updateg(contacts.at(i), i);
}

void ContactKinematics::updateg(ContactPoint &contact, int i) { (void)contact, (void)i; }

void ContactKinematics::updatewb(const ContactPointList &contacts) {
  for (int i = 0; i < maxNumContacts; ++i) updatewb(contacts.at(i), i);
}

namespace {

// Gaussian elimination with partial pivoting on a 4 x 4 system, in place; a zero pivot is
// reported with the LAPACK convention (1-based index of the pivot).
int solve4(double A[4][4], double r[4]) {
  for (int k = 0; k < 4; ++k) {
    int p = k;
    for (int i = k + 1; i < 4; ++i)
      if (std::fabs(A[i][k]) > std::fabs(A[p][k])) p = i;
    // The largest entry left in the column is zero, so the system is singular; A and r may already
    // be partly overwritten.
    if (A[p][k] == 0) return k + 1;
    if (p != k) {
      for (int j = 0; j < 4; ++j) std::swap(A[k][j], A[p][j]);
      std::swap(r[k], r[p]);
    }
    for (int i = k + 1; i < 4; ++i) {
      const double f = A[i][k] / A[k][k];
      for (int j = k; j < 4; ++j) A[i][j] -= f * A[k][j];
      r[i] -= f * r[k];
    }
  }
  for (int k = 3; k >= 0; --k) {
    // Each r[j] with j > k is already a solved unknown, so r ends up holding the solution.
    double s = r[k];
    for (int j = k + 1; j < 4; ++j) s -= A[k][j] * r[j];
    r[k] = s / A[k][k];
  }
  return 0;
}

double dotCol(const Vec3 &a, const Mat3x2 &M, int j) { return a(0) * M(0, j) + a(1) * M(1, j) + a(2) * M(2, j); }

Vec3 times(const Mat3x2 &M, double z0, double z1) {
  Vec3 v(NONINIT);
  for (int i = 0; i < 3; ++i) v(i) = M(i, 0) * z0 + M(i, 1) * z1;
  return v;
}

} // namespace

// The unknowns are the parameter rates, zeta0' in r[0..1] and zeta1' in r[2..3]. They follow from
// differentiating four conditions: the line between the contact points stays perpendicular to t0
// and b0, and t1 and b1 stay perpendicular to n0.
void ContactKinematics::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (contour.size() != 2 || !contour[0] || !contour[1])
    throw std::runtime_error(
        "(ContactKinematics::updatewb): the generic acceleration terms need both contours of "
        "the pair, but " +
        std::to_string(contour.size()) + " are assigned");
  ContourFrame &f0 = contact.contourFrame(0), &f1 = contact.contourFrame(1);
  const SqrMat3 &A0 = f0.evalOrientation();
  const SqrMat3 &A1 = f1.evalOrientation();
  const Vec3 n0 = column(A0, 0), t0 = column(A0, 1), b0 = column(A0, 2);
  const Vec3 t1 = column(A1, 1), b1 = column(A1, 2);
  const Vec3 dv = f1.evalVelocity() - f0.evalVelocity();
  const Vec2 zeta0 = f0.getZeta(true), zeta1 = f1.getZeta(true);
  Contour &c0 = *contour[0], &c1 = *contour[1];

  const Mat3x2 R1 = c1.evalWR(zeta1), U1 = c1.evalWU(zeta1), V1 = c1.evalWV(zeta1), Z1 = c1.evalParWvCParZeta(zeta1);
  const Vec3 Pu1 = c1.evalParWuPart(zeta1), Pv1 = c1.evalParWvPart(zeta1);
  const Mat3x2 R0 = c0.evalWR(zeta0), U0 = c0.evalWU(zeta0), V0 = c0.evalWV(zeta0), N0 = c0.evalWN(zeta0),
               Z0 = c0.evalParWvCParZeta(zeta0);
  const Vec3 Pu0 = c0.evalParWuPart(zeta0), Pv0 = c0.evalParWvPart(zeta0), Pn0 = c0.evalParWnPart(zeta0);

  // Rows 0 and 1 are the rates of t0 . (x1 - x0) and b0 . (x1 - x0): with a gap the rates of
  // the tangents count as well (nothing at a closed contact, where x1 = x0).
  const Vec3 x10 = f1.getPosition(false) - f0.getPosition(false);
  double A[4][4], r[4];
  for (int j = 0; j < 2; ++j) {
    A[0][j] = -dotCol(t0, R0, j) + dotCol(x10, U0, j);
    A[0][2 + j] = dotCol(t0, R1, j);
    A[1][j] = -dotCol(b0, R0, j) + dotCol(x10, V0, j);
    A[1][2 + j] = dotCol(b0, R1, j);
    A[2][j] = dotCol(t1, N0, j);
    A[2][2 + j] = dotCol(n0, U1, j);
    A[3][j] = dotCol(b1, N0, j);
    A[3][2 + j] = dotCol(n0, V1, j);
  }
  r[0] = -dot(t0, dv) - dot(Pu0, x10);
  r[1] = -dot(b0, dv) - dot(Pv0, x10);
  r[2] = -dot(t1, Pn0) - dot(n0, Pu1);
  r[3] = -dot(b1, Pn0) - dot(n0, Pv1);
  // Singular when the contours don't fix the point: two planes have constant normals and tangents,
  // so rows 2 and 3 are zero and info is 3.
  if (int info = solve4(A, r))
    throw std::runtime_error("Exception in slvLU: dgesv exited with info=" + std::to_string(info));

  // The change of dv due to the contact points travelling over their contours at the rates just
  // found.
  const Vec3 d = times(Z1, r[2], r[3]) - times(Z0, r[0], r[1]);
  Vec &wb = contact.accelerationTerms();
  const bool normal = contact.isNormalForceLawSetValued();
  if (normal) wb(0) += dot(times(N0, r[0], r[1]) + Pn0, dv) + dot(n0, d);
  if (contact.isTangentialForceLawSetValued() && contact.isSticking()) {
    // Friction rows move up when there is no normal row: with two directions they are wb(1) and
    // wb(2) after a normal row, else wb(0) and wb(1).
    const int k = normal ? 1 : 0;
    wb(k) += dot(times(U0, r[0], r[1]) + Pu0, dv) + dot(t0, d);
    if (contact.getFrictionDirections() > 1) wb(k + 1) += dot(times(V0, r[0], r[1]) + Pv0, dv) + dot(b0, d);
  }
}

// Each interval gives at most one start value: its midpoint on a sign change, else an end where
// the function is within tol of zero. A node on a root can come from both neighbouring intervals:
// values -1, 0, 1 at nodes 0, 1, 2 give the candidate 1 twice.
std::vector<double> ContactKinematics::searchPossibleContactPoints(Function<double(double)> *func, double eta,
                                                                   const std::vector<double> &nodes, double tol) {
  std::vector<double> candidates;
  for (size_t k = 0; k + 1 < nodes.size(); ++k) {
    eta = nodes[k];
    const double f1 = (*func)(eta);
    eta = nodes[k + 1];
    const double f2 = (*func)(eta);
    if (f1 * f2 < 0)
      candidates.push_back((nodes[k] + nodes[k + 1]) * 0.5);
    else if (std::fabs(f1) < tol)
      candidates.push_back(nodes[k]);
    else if (std::fabs(f2) < tol)
      candidates.push_back(nodes[k + 1]);
  }
  return candidates;
}

// Varies only x(i) and tests only component i of the result; the other parameters stay as passed.
// On return x(i) holds the last node visited, not its former value.
std::vector<double> ContactKinematics::searchPossibleContactPoints(Function<Vec(Vec)> *func, int i, Vec &x,
                                                                   const std::vector<double> &nodes, double tol) {
  std::vector<double> candidates;
  for (size_t k = 0; k + 1 < nodes.size(); ++k) {
    x(i) = nodes[k];
    const double f1 = (*func)(x)(i);
    x(i) = nodes[k + 1];
    const double f2 = (*func)(x)(i);
    if (f1 * f2 < 0)
      candidates.push_back((nodes[k] + nodes[k + 1]) * 0.5);
    else if (std::fabs(f1) < tol)
      candidates.push_back(nodes[k]);
    else if (std::fabs(f2) < tol)
      candidates.push_back(nodes[k + 1]);
  }
  return candidates;
}

// acos covers only the upper half circle, so a negative r(1) mirrors the angle: (0, -1) gives pi/2
// and then 3 pi/2. r(2) is ignored.
double computeAngleOnUnitCircle(const Vec3 &r) {
  const double a = std::acos(clampUnit(r(0)));
  return r(1) >= 0 ? a : 2 * M_PI - a;
}

Vec2 computeAnglesOnUnitSphere(const Vec3 &r) {
  Vec2 zeta(NONINIT);
  // r(0) is the cosine of the azimuth only after division by rho: (0, 0.6, 0.8) gives the angles
  // pi/2 and asin 0.8.
  const double rho = std::sqrt(r(0) * r(0) + r(1) * r(1));
  // Along the third axis every azimuth describes the same direction: take 0.
  const double c = rho > 0 ? clampUnit(r(0) / rho) : 1.0;
  const double a = std::acos(c);
  zeta(0) = r(1) >= 0 ? a : 2 * M_PI - a;
  zeta(1) = std::asin(clampUnit(r(2)));
  return zeta;
}

// Turns the part of v in the first two axes by a quarter turn and scales it to length 1: (3, 4, 0)
// gives (-0.8, 0.6, 0). Where that part vanishes, the first axis is perpendicular to v and serves
// instead.
Vec3 orthonormal(const Vec3 &v) {
  Vec3 t(NONINIT);
  if (std::fabs(v(0)) < epsroot && std::fabs(v(1)) < epsroot) {
    t(0) = 1;
    t(1) = 0;
    t(2) = 0;
    return t;
  }
  const double l = std::sqrt(v(1) * v(1) + v(0) * v(0));
  t(0) = -v(1) / l;
  t(1) = v(0) / l;
  t(2) = 0;
  return t;
}

namespace ContactKinematicsDetail {

// Quotient rule on orthonormal(n). The threshold must match the one there: below it the tangent is
// a constant, so its rate is zero.
Vec3 orthonormalRate(const Vec3 &n, const Vec3 &nd) {
  Vec3 td;
  if (std::fabs(n(0)) < epsroot && std::fabs(n(1)) < epsroot) return td;
  const double l2 = n(0) * n(0) + n(1) * n(1), l = std::sqrt(l2);
  const double ld = (n(0) * nd(0) + n(1) * nd(1)) / l;
  td(0) = (-nd(1) * l + n(1) * ld) / l2;
  td(1) = (nd(0) * l - n(0) * ld) / l2;
  return td;
}

// Same conditions under which addAccelerationTerms writes a row, so a pair can skip its rate
// computation when this is false.
bool wantsAccelerationTerms(const ContactPoint &contact) {
  return contact.isNormalForceLawSetValued() || (contact.isTangentialForceLawSetValued() && contact.isSticking());
}

void addAccelerationTerms(ContactPoint &contact, const Vec3 &x0d, const Vec3 &x1d, const Vec3 dd[3]) {
  ContourFrame &f0 = contact.contourFrame(0), &f1 = contact.contourFrame(1);
  const Vec3 &v0 = f0.evalVelocity(), &v1 = f1.evalVelocity();
  const Vec3 &om0 = f0.evalAngularVelocity(), &om1 = f1.evalAngularVelocity();
  const Vec3 dv = v1 - v0;
  // A contact point moves over its body at x1d - v1, which changes the body velocity found there
  // by om1 times that: om1 = (0, 0, 2) and a drift of (1, 0, 0) give (0, 2, 0). A point fixed to
  // its body adds nothing.
  const Vec3 rel = cross(om1, x1d - v1) - cross(om0, x0d - v0);
  const SqrMat3 &A0 = f0.getOrientation(false);
  Vec &wb = contact.accelerationTerms();
  const bool normal = contact.isNormalForceLawSetValued();
  if (normal) wb(0) += dot(dd[0], dv) + dot(column(A0, 0), rel);
  if (contact.isTangentialForceLawSetValued() && contact.isSticking()) {
    const int k = normal ? 1 : 0;
    wb(k) += dot(dd[1], dv) + dot(column(A0, 1), rel);
    if (contact.getFrictionDirections() > 1) wb(k + 1) += dot(dd[2], dv) + dot(column(A0, 2), rel);
  }
}

void addAccelerationTermsRotating(ContactPoint &contact, const Vec3 &x0d, const Vec3 &x1d, const Vec3 &om) {
  const SqrMat3 &A0 = contact.contourFrame(0).getOrientation(false);
  const Vec3 dd[3] = {cross(om, column(A0, 0)), cross(om, column(A0, 1)), cross(om, column(A0, 2))};
  addAccelerationTerms(contact, x0d, x1d, dd);
}

// For rates derived on contour a. With a = 1 the point velocities swap places and s turns the
// rates into those of contour 0's axes, for example s[0] = -1 where the two normals are opposite.
void addAccelerationTermsFrom(ContactPoint &contact, int a, const Vec3 &xad, const Vec3 &xbd, const Vec3 dd[3],
                              const double s[3]) {
  if (a == 0) {
    addAccelerationTerms(contact, xad, xbd, dd);
    return;
  }
  const Vec3 d0[3] = {s[0] * dd[0], s[1] * dd[1], s[2] * dd[2]};
  addAccelerationTerms(contact, xbd, xad, d0);
}

// t is perpendicular to both the axis z and m; with z along m the cross product vanishes and the
// caller's tf, which has to be perpendicular to m, takes over.
AxisFrame::AxisFrame(const Vec3 &m, const Vec3 &z, const Vec3 &tf) : n(m) {
  const Vec3 c = cross(z, m);
  const double l = norm(c);
  t = l >= epsroot ? c * (1 / l) : tf;
  w = cross(n, t);
}

AxisFrame::AxisFrame(const Vec3 &m, const Vec3 &md, const Vec3 &z, const Vec3 &zd, const Vec3 &tf, const Vec3 &tfd)
    : n(m), nd(md) {
  const Vec3 c = cross(z, m);
  const double l = norm(c);
  // Same threshold as in the constructor without rates, so t and td describe the same choice of
  // tangent.
  if (l >= epsroot) {
    t = c * (1 / l);
    td = unitRate(t, l, cross(zd, m) + cross(z, md));
  } else {
    t = tf;
    td = tfd;
  }
  w = cross(n, t);
  wd = cross(nd, t) + cross(n, td);
}

// u is the unit direction of growing azimuth on the sphere. With m along the sphere's third axis
// the azimuth is 0 and u is the second column of A.
void sphereTangent(const SqrMat3 &A, const Vec3 &om, const Vec3 &m, const Vec3 &md, Vec2 &zeta, Vec3 &u, Vec3 &ud) {
  const Vec3 mK = A.T() * m;
  zeta = computeAnglesOnUnitSphere(mK);
  const double s = std::sin(zeta(0)), c = std::cos(zeta(0));
  for (int r = 0; r < 3; ++r) u(r) = -s * A(r, 0) + c * A(r, 1);
  // In the sphere's frame the tangent follows mK, which moves at A^T (md - om x m).
  const Vec3 uK = orthonormalRate(mK, A.T() * (md - cross(om, m)));
  // If m turns with the sphere, uK is zero and only om x u remains.
  ud = cross(om, u) + A * uK;
}

} // namespace ContactKinematicsDetail

} // namespace Jorvak
