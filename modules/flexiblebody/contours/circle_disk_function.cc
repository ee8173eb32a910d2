#include "modules/flexiblebody/contours/circle_disk_function.h"

#include <cmath>
#include <limits>

#include "kernel/bodies/frame.h"
#include "kernel/contours/circle.h"
#include "modules/flexiblebody/contours/frame_columns.h"
#include "modules/flexiblebody/plates/nurbs_disk.h"

using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using contour_detail::dot;

FuncPairCircleNurbsDisk2s::~FuncPairCircleNurbsDisk2s() = default;

bool FuncPairCircleNurbsDisk2s::onSurface(const Vec2 &zeta) const {
  const talvix::VecV &V = disk->getVVector();
  return V.size() > 0 && zeta(0) >= V(0) && zeta(0) <= V(V.size() - 1) && std::isfinite(zeta(1));
}

void FuncPairCircleNurbsDisk2s::evalBelow(double phi, Below &b) {
  const Vec3 WrB = disk->evalReferencePosition();
  b.AWB = disk->evalReferenceOrientation();
  for (int r = 0; r < 3; ++r) b.ez(r) = b.AWB(r, 2);
  Jorvak::Frame *C = circle->getFrame();
  const Vec3 &WrC = C->evalPosition();
  const SqrMat3 &AWC = C->evalOrientation();
  const double R = circle->getRadius(), c = std::cos(phi), s = std::sin(phi);
  for (int r = 0; r < 3; ++r) {
    b.WrP(r) = WrC(r) + R * (AWC(r, 0) * c + AWC(r, 1) * s);
    b.Wt(r) = R * (-AWC(r, 0) * s + AWC(r, 1) * c);
  }
  const Vec3 d = b.AWB.T() * (b.WrP - WrB);
  const Vec3 cylindrical = disk->cylindricalCoordinates(d);
  b.zeta(0) = cylindrical(0);
  b.zeta(1) = cylindrical(1);
  // The angle of the point in the reference frame's own axes: the derivative of the
  // cylindrical coordinates below acts on vectors in those axes. The contour's angle is
  // material and differs from it by the disk's turn.
  b.spatialAngle = std::atan2(d(1), d(0));
}

Vec3 FuncPairCircleNurbsDisk2s::evalWrD(double phi) {
  Below b;
  evalBelow(phi, b);
  if (!onSurface(b.zeta)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return Vec3({nan, nan, nan});
  }
  return b.WrP - disk->evalPosition(b.zeta);
}

double FuncPairCircleNurbsDisk2s::operator()(const double &phi) {
  Below b;
  evalBelow(phi, b);
  // Off the surface the disk has no tangents: the damped search steps back from there, and
  // a search started there fails.
  if (!onSurface(b.zeta)) return std::numeric_limits<double>::quiet_NaN();
  const double rho = b.zeta(0), c = std::cos(b.spatialAngle), s = std::sin(b.spatialAngle);
  const Vec3 Bt = b.AWB.T() * b.Wt;
  // Rates of radius and angle with φ.
  const double drho = c * Bt(0) + s * Bt(1), dtheta = (-s * Bt(0) + c * Bt(1)) / rho;
  const Vec3 Wu = disk->evalWu(b.zeta), Wv = disk->evalWv(b.zeta);
  Vec3 D;
  for (int r = 0; r < 3; ++r) D(r) = b.Wt(r) - (Wu(r) * drho + Wv(r) * dtheta);
  return dot(b.ez, D);
}

} // namespace JorvakFlexibleBody
