/*
 * Contact geometry between a point and a surface of revolution, reduced to a two-dimensional
 * problem. assignContours derives the profile's constants once from the plane contour, and both
 * updates read them, so it has to run first. In each update ProfileAxes turns the point's offset
 * from the plane's origin into height and radius, ProfileContact finds contact point, normal and
 * gap there, and the result is rotated back to the world frame. updateg writes the frames and the
 * gap; updatewb builds the same profile again with velocities and takes nothing from updateg.
 */
#include "kernel/contact_kinematics/point_plane_with_frustum.h"

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/contours/frustum.h"
#include "kernel/contours/point.h"
#include "kernel/utils/utils.h"
#include "matrix/matrix_writer.h"

using namespace talvix;

namespace Jorvak {

using namespace ContactKinematicsDetail;

// Both rounding centres lie one radius from the flat face and from the flank they join. With rB =
// 2, rT = 1, h = 1 and rounding 0.1 the angle is 45 degrees and shift 0.414, so MT = (0.9, 0.959),
// MP = (0.1, 2.041) and the radii separating the cases are 0.959, 1.029, 1.971 and 2.041. With h =
// -1 the radii are the same, since s and alpha change sign together.
void ContactKinematicsPointPlaneWithFrustum::assignContours(const std::vector<Contour *> &c) {
  assignPair(c, ipoint, point, iplane, plane);
  const double rB = plane->getFrustumRadiusOnPlane(), rT = plane->getFrustumRadiusOnTop(),
               h = plane->getFrustumHeight();
  const double rho = plane->getRoundingRadius(), s = sign(h);
  // Has to precede the slope k, which divides by h.
  if (h == 0)
    throw std::runtime_error(
        "(ContactKinematicsPointPlaneWithFrustum::assignContours): a frustum of height 0 has no "
        "profile");
  rRounding = rho;
  hFrustum = h;
  ET = Vec3({h, rT, 0});
  EP = Vec3({0, rB, 0});
  const double alpha = std::atan(h / (rB - rT));
  // (1 / cos(alpha) - 1) / tan(alpha), finite also for a cylinder (alpha = 90 degrees).
  const double shift = std::tan(alpha / 2);
  MT = Vec3({h - s * rho, rT - s * rho * shift, 0});
  MP = Vec3({s * rho, rB + s * rho * shift, 0});
  rTop = MT(1);
  rPlane = MP(1);
  // The arc meets the flank where the flank's normal through the centre cuts it, rho * sin(alpha)
  // radially from the centre.
  rFrustumTop = rTop + s * rho * std::sin(alpha);
  rFrustumPlane = rPlane - s * rho * std::sin(alpha);
  const double k = (rB - rT) / h;
  // Dividing by s keeps the normal's height component positive when rB > rT for either sign of h:
  // k = 1 gives (0.71, 0.71) on a bump, k = -1 gives (0.71, -0.71), towards the axis, in a recess.
  nFrustum = Vec3({k, 1, 0}) * (1 / (s * std::sqrt(k * k + 1)));
  tFrustum = Vec3({nFrustum(1), -nFrustum(0), 0});
  if (msgAct(Debug))
    msg(Debug) << "ET=" << ET.T() << "\nEP=" << EP.T() << "\nMT=" << MT.T() << "\nMP=" << MP.T()
               << "\nnFrustum=" << nFrustum.T() << "\ntFrustum=" << tFrustum.T() << "\nrTop=" << rTop
               << "\nrPlane=" << rPlane << "\nrFrustumTop=" << rFrustumTop << "\nrFrustumPlane=" << rFrustumPlane
               << std::endl;
}

namespace {

// The contact in profile coordinates (height, radius) for a point at q, with the rates for
// the point moving at qd: contact point P, normal n, gap g.
struct ProfileContact {
  double P[2], n[2], Pd[2]{0, 0}, nd[2]{0, 0}, g;
  ProfileContact(const double q[2], const double qd[2], double h, double rho, const Vec3 &MT, const Vec3 &MP,
                 const Vec3 &ET, const Vec3 &EP, const Vec3 &nF, const Vec3 &tF, double rTop, double rFrustumTop,
                 double rFrustumPlane, double rPlane) {
    const double s = h > 0 ? 1 : -1;
    const double delta = q[1];
    auto flat = [&](double height) {
      P[0] = height, P[1] = q[1], n[0] = 1, n[1] = 0, g = q[0] - height;
      Pd[1] = qd[1];
    };
    // A rounding about M: the foot of the perpendicular; convex (normal away from M) for
    // orientation +1, concave for -1.
    auto rounding = [&](const Vec3 &M, double convex) {
      // With M = (0.9, 0.959) and rho = 0.1, a point offset by (0.12, 0.05) has L = 0.13 and,
      // convex, gap 0.03. On a concave arc the point is on the centre's side, so an offset of
      // length 0.05 gives gap 0.05 and a normal pointing back to M.
      const double e0 = q[0] - M(0), e1 = q[1] - M(1), L = std::sqrt(e0 * e0 + e1 * e1);
      const double u0 = e0 / L, u1 = e1 / L, eu = u0 * qd[0] + u1 * qd[1];
      // The rate of a unit vector: the part of the velocity across u, divided by the distance.
      const double ud0 = (qd[0] - u0 * eu) / L, ud1 = (qd[1] - u1 * eu) / L;
      P[0] = M(0) + rho * u0, P[1] = M(1) + rho * u1;
      Pd[0] = rho * ud0, Pd[1] = rho * ud1;
      n[0] = convex * u0, n[1] = convex * u1;
      nd[0] = convex * ud0, nd[1] = convex * ud1;
      g = convex * (L - rho);
    };
    // The tests rely on the limits ascending from rTop to rPlane. A radius equal to a limit falls
    // to the next case outwards.
    if (delta < rTop)
      flat(h);
    else if (delta < rFrustumTop)
      rounding(MT, s);
    else if (delta < rFrustumPlane) {
      // ET and EP both lie on the flank's line, so either gives the same foot and gap. The normal
      // is constant here, so nd stays zero.
      const Vec3 &E = h < 0 ? EP : ET;
      const double a = (q[0] - E(0)) * tF(0) + (q[1] - E(1)) * tF(1), ad = qd[0] * tF(0) + qd[1] * tF(1);
      P[0] = E(0) + a * tF(0), P[1] = E(1) + a * tF(1);
      Pd[0] = ad * tF(0), Pd[1] = ad * tF(1);
      n[0] = nF(0), n[1] = nF(1);
      g = (q[0] - E(0)) * nF(0) + (q[1] - E(1)) * nF(1);
    } else if (delta < rPlane)
      rounding(MP, -s);
    else
      flat(0);
  }
};

// The profile's axes in the plane's frame: height ex, radial e, third b = ex x e.
struct ProfileAxes {
  Vec3 p, pd, e, ed, b, bd;
  double q[2], qd[2];
  ProfileAxes(const SqrMat3 &A, const Vec3 &d, const Vec3 &dd) {
    p = A.T() * d;
    pd = A.T() * dd;
    const double delta = std::sqrt(p(1) * p(1) + p(2) * p(2));
    q[0] = p(0), qd[0] = pd(0);
    if (delta >= 1e-9) {
      e = Vec3({0, p(1) / delta, p(2) / delta});
      q[1] = delta;
      qd[1] = e(1) * pd(1) + e(2) * pd(2);
      // Only the velocity across e turns it. For p = (0, 3, 4) and pd = (0, 0, 5), e = (0, 0.6,
      // 0.8), the radial rate is 4 and ed = (0, -0.48, 0.36), perpendicular to e.
      ed = Vec3({0, (pd(1) - e(1) * qd[1]) / delta, (pd(2) - e(2) * qd[1]) / delta});
    } else {
      // On the axis: the plane frame's y axis.
      e = Vec3({0, 1, 0});
      // The radial direction is undefined this close to the axis and dividing by delta would blow
      // up, so a fixed direction is used and the radial rate is set to zero.
      q[1] = delta;
      qd[1] = 0;
    }
    b = Vec3({0, -e(2), e(1)});
    bd = Vec3({0, -ed(2), ed(1)});
  }
  // A profile vector (height, radius) in the plane's frame, and its rate.
  Vec3 of(const double x[2]) const { return x[0] * Vec3({1, 0, 0}) + x[1] * e; }
  // Product rule: the radial axis itself turns as the point moves round the axis, hence the term
  // with ed.
  Vec3 rateOf(const double x[2], const double xd[2]) const { return xd[0] * Vec3({1, 0, 0}) + xd[1] * e + x[1] * ed; }
};

} // namespace

void ContactKinematicsPointPlaneWithFrustum::updateg(ContactPoint &contact, int i) {
  (void)i;
  Frame &L = *plane->getFrame();
  const SqrMat3 &A = L.evalOrientation();
  const Vec3 &rL = L.evalPosition(), &rP = point->getFrame()->evalPosition();
  // Only positions, normal and gap are read from the profile here, so zero rates are enough.
  const ProfileAxes ax(A, rP - rL, Vec3());
  const double zero[2] = {0, 0};
  const ProfileContact c(ax.q, zero, hFrustum, rRounding, MT, MP, ET, EP, nFrustum, tFrustum, rTop, rFrustumTop,
                         rFrustumPlane, rPlane);
  const double t[2] = {c.n[1], -c.n[0]};
  const Vec3 Wn = A * ax.of(c.n), Wt = A * ax.of(t), Wb = A * ax.b;
  if (msgAct(Debug)) {
    // The case of the profile the point is over, as the contact is selected.
    const double delta = ax.q[1];
    // Repeats the case limits of ProfileContact for the output; the two have to be changed
    // together.
    const int k = delta < rTop ? 1 : delta < rFrustumTop ? 2 : delta < rFrustumPlane ? 3 : delta < rPlane ? 4 : 5;
    SqrMat3 AKW(NONINIT);
    const Vec3 rows[3] = {column(A, 0), A * ax.e, Wb};
    for (int r = 0; r < 3; ++r)
      for (int j = 0; j < 3; ++j) AKW(r, j) = rows[r](j);
    msg(Debug) << "\n\n\n\n" << std::endl
               << "WrOPoint=" << rP.T() << std::endl
               << "WrOPlane=" << rL.T() << std::endl
               << "WnContour=" << column(A, 0).T() << std::endl
               << "WrPlanePoint=" << (rP - rL).T() << std::endl
               << "d=" << delta << std::endl
               << "AKW=" << AKW << std::endl
               << "KrOPoint=" << Vec3({ax.q[0], ax.q[1], 0}).T() << std::endl
               << "Fall " << k << std::endl
               << "Kn=" << Vec3({c.n[0], c.n[1], 0}).T() << std::endl
               << "Kt=" << Vec3({t[0], t[1], 0}).T() << std::endl
               << "Kb=" << Vec3({0, 0, 1}).T() << std::endl
               << "g=" << c.g << std::endl
               << "KrCP=" << Vec3({c.P[0], c.P[1], 0}).T() << std::endl
               << "Wn=" << Wn.T() << std::endl
               << "Wt=" << Wt.T() << std::endl
               << "Wb=" << Wb.T() << std::endl
               << "WrCP=" << (rL + A * ax.of(c.P)).T() << std::endl
               << "========================" << std::endl;
  }
  ContourFrame &FL = contact.contourFrame(iplane), &FP = contact.contourFrame(ipoint);
  // In the profile n x t = -b, so the third column is -Wb to keep the frame right-handed. The
  // point's frame reverses n and t and keeps -b, which is right-handed again with the opposite
  // normal.
  setColumns(FL.getOrientation(false), Wn, Wt, -Wb);
  setColumns(FP.getOrientation(false), -Wn, -Wt, -Wb);
  FL.getPosition(false) = rL + A * ax.of(c.P);
  FP.getPosition(false) = rP;
  contact.normalGap() = c.g;
}

void ContactKinematicsPointPlaneWithFrustum::updatewb(ContactPoint &contact, int i) {
  (void)i;
  if (!wantsAccelerationTerms(contact)) return;
  Frame &L = *plane->getFrame(), &Pf = *point->getFrame();
  const SqrMat3 &A = L.evalOrientation();
  const Vec3 &om = L.evalAngularVelocity(), &vP = Pf.evalVelocity();
  const Vec3 d = Pf.evalPosition() - L.evalPosition();
  // The last argument is the point's velocity as seen from the turning plane: without the
  // cross(om, d) term the plane's own rotation would count as motion along the profile.
  const ProfileAxes ax(A, d, vP - L.evalVelocity() - cross(om, d));
  const ProfileContact c(ax.q, ax.qd, hFrustum, rRounding, MT, MP, ET, EP, nFrustum, tFrustum, rTop, rFrustumTop,
                         rFrustumPlane, rPlane);
  const double t[2] = {c.n[1], -c.n[0]}, td[2] = {c.nd[1], -c.nd[0]};
  // Columns of the plane's frame (n, t, -b) turning with the plane and moving in it.
  const Vec3 dd[3] = {cross(om, A * ax.of(c.n)) + A * ax.rateOf(c.n, c.nd),
                      cross(om, A * ax.of(t)) + A * ax.rateOf(t, td), -(cross(om, A * ax.b) + A * ax.bd)};
  const Vec3 xL = A * ax.of(c.P);
  // The velocity of the contact point as it wanders over the surface, not of the material there:
  // the rateOf term adds its motion relative to the plane.
  const Vec3 xLd = L.evalVelocity() + cross(om, xL) + A * ax.rateOf(c.P, c.Pd);
  // The point frame's columns relative to the plane frame's, as updateg sets them: n and t
  // reversed, -b shared.
  static const double signs[3] = {-1, -1, 1};
  addAccelerationTermsFrom(contact, iplane, xLd, vP, dd, signs);
}

} // namespace Jorvak
