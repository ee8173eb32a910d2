#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_CIRCLE_DISK_FUNCTION_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_CIRCLE_DISK_FUNCTION_H

// The root function of a rigid circle on the NURBS surface of an annular disk, in the circle
// angle φ. The circle point P(φ) is compared with the surface point below it (same radius and
// material angle in the plate's reference frame); the value is the axial component of the
// rate of P − S with φ, the surface's partial derivatives taken as the contour's unit
// tangents. On a flat disk it vanishes where the circle is highest or lowest along the axis.
// Nothing is kept between calls: every call evaluates the disk's current surface. For a
// circle point whose radius lies outside the surface's knot range (the plate's axis among
// them) both operations give not-a-number: the surface is not evaluated there.

#include "kernel/core/function.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"

namespace Jorvak {
class Circle;
}

namespace JorvakFlexibleBody {

class NurbsDisk2s;

class JORVAK_FLEXIBLEBODY_EXPORT FuncPairCircleNurbsDisk2s : public Jorvak::Function<double(double)> {
 public:
  // Neither object is owned; both must outlive the function.
  FuncPairCircleNurbsDisk2s(NurbsDisk2s *disk, Jorvak::Circle *circle) : disk(disk), circle(circle) {}
  ~FuncPairCircleNurbsDisk2s() override;

  double operator()(const double &phi) override;
  // From the surface point below the circle point at phi to that circle point.
  talvix::Vec3 evalWrD(double phi);

 private:
  // The circle point, its tangent (d/dφ) and the contour parameters below it.
  struct Below {
    talvix::Vec3 WrP, Wt, ez;
    talvix::SqrMat3 AWB;
    talvix::Vec2 zeta;
    double spatialAngle;
  };
  void evalBelow(double phi, Below &b);
  bool onSurface(const talvix::Vec2 &zeta) const;

  NurbsDisk2s *disk;
  Jorvak::Circle *circle;
};

} // namespace JorvakFlexibleBody

#endif
