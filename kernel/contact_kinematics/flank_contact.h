#ifndef JORVAK_CONTACT_KINEMATICS_FLANK_CONTACT_H
#define JORVAK_CONTACT_KINEMATICS_FLANK_CONTACT_H

// Private to the library: the flank of a frustum against a sphere or a circle.

#include <cmath>
#include <stdexcept>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/contact_kinematics/wb_terms.h"
#include "kernel/numerics/epsroot.h"
#include "kernel/utils/utils.h"

namespace Jorvak {
namespace ContactKinematicsDetail {

using talvix::SqrMat3;
using talvix::Vec3;

// The flank of a frustum (frame R, axis R's y axis, radii r0 at the base and r1 at the top,
// height h) against a sphere or circle of radius r about the origin of frame C: frame
// columns (n, t, b) with n towards the centre, the foot xF of the centre on the flank line
// (extended by r beyond base and top), the gap; and their rates. A centre on the axis is
// no contact.
struct FlankContact {
  Vec3 n, t, b, xF, nd, td, bd, xFd;
  double g, gd;
  bool inContact;
  // The frames (frame iflank on the flank, frame iother at xF + g n) and the gap; the gap 1
  // without contact (ContactPoint::writeApart: a step from a wall's reach out past the
  // frustum's end is looked into for the wall met before the end).
  void write(ContactPoint &contact, int iflank, int iother) const {
    if (!inContact) {
      contact.writeApart();
      return;
    }
    ContourFrame &ff = contact.contourFrame(iflank), &fo = contact.contourFrame(iother);
    setColumns(ff.getOrientation(false), n, t, b);
    setColumns(fo.getOrientation(false), -n, -t, b);
    ff.getPosition(false) = xF;
    fo.getPosition(false) = xF + g * n;
    contact.normalGap() = g;
  }
  void addTerms(ContactPoint &contact, int iflank) const {
    if (!inContact) return;
    static const double signs[3] = {-1, -1, 1};
    const Vec3 dd[3] = {nd, td, bd};
    addAccelerationTermsFrom(contact, iflank, xFd, xFd + gd * n + g * nd, dd, signs);
  }
  FlankContact(Frame &R, const talvix::Vec2 &radii, double h, Frame &C, double r, bool rates) {
    // Without height the flank has no direction.
    if (std::fabs(h) < epsroot) throw std::runtime_error("Frustum with height = 0!");
    const SqrMat3 &A = R.evalOrientation();
    const Vec3 a = column(A, 1);
    const Vec3 d = C.evalPosition() - R.evalPosition();
    const double l = dot(a, d);
    const Vec3 dp = d - l * a;
    const double rho = norm(dp);
    const double r0 = radii(0), r1 = radii(1);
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

} // namespace ContactKinematicsDetail
} // namespace Jorvak

#endif
