#ifndef JORVAK_CONTACT_KINEMATICS_POINT_POLYNOMIAL_FRUSTUM_H
#define JORVAK_CONTACT_KINEMATICS_POINT_POLYNOMIAL_FRUSTUM_H

// A point inside a polynomial frustum (a body of revolution about its frame's x axis with
// the radius R(x), 0 <= x <= h): the point is projected onto the surface along the normal in
// its meridian plane (a root of p0 - x - R'(x) (R(x) - r) by a damped Newton method), the
// gap is the signed distance along that normal. A point outside, or a projection that does
// not converge, is no contact (gap 1).

#include <memory>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/core/function.h"
#include "kernel/numerics/criteria_functions.h"
#include "kernel/numerics/multi_dimensional_newton_method.h"

namespace Jorvak {

class Point;
class PolynomialFrustum;

// The residual of the projection, p0 - (x + R'(x) (R(x) - r)), r the distance of the
// reference point from the axis.
class JORVAK_EXPORT projectPointAlongNormal : public Function<talvix::Vec(talvix::Vec)> {
 public:
  explicit projectPointAlongNormal(PolynomialFrustum *frustum) : frustum(frustum) {}
  ~projectPointAlongNormal() override;
  // The point in the frustum's frame and the angle of its meridian plane.
  void setUpSystemParamters(const talvix::Vec3 &referencePoint, const double &phi);
  talvix::Vec operator()(const talvix::Vec &x) override;

 private:
  PolynomialFrustum *frustum;
  talvix::Vec3 referencePoint;
  double phi{0};
};

class JORVAK_EXPORT projectPointAlongNormalJacobian : public NewtonJacobianFunction {
 public:
  explicit projectPointAlongNormalJacobian(PolynomialFrustum *frustum) : frustum(frustum) {}
  ~projectPointAlongNormalJacobian() override;
  void setUpSystemParamters(const talvix::Vec3 &referencePoint, const double &phi);
  talvix::SqrMat operator()(const talvix::Vec &x) override;

 private:
  PolynomialFrustum *frustum;
  talvix::Vec3 referencePoint;
  double phi{0};
};

// The distance of a point (p0, p1, p2) in the frustum's frame from the axis, as the root
// function takes it from the angle phi of its meridian plane.
JORVAK_EXPORT double distanceFromAxis(const talvix::Vec3 &p, double phi);

class JORVAK_EXPORT ContactKinematicsPointPolynomialFrustum : public ContactKinematics {
 public:
  ContactKinematicsPointPolynomialFrustum();
  ~ContactKinematicsPointPolynomialFrustum() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int ipoint{-1}, ifrustum{-1};
  Point *point{nullptr};
  PolynomialFrustum *frustum{nullptr};
  double signh{1};
  std::unique_ptr<projectPointAlongNormal> funcProjectAlongNormal;
  MultiDimensionalNewtonMethod newtonProjectAlongNormal;
  std::unique_ptr<projectPointAlongNormalJacobian> jacobianProjectAlongNormal;
  GlobalResidualCriteriaFunction criteriaProjectAlongNormal{1e-10};
  StandardDampingFunction dampingProjectAlongNormal{10, 0.5};
  // The axial coordinate of the last projection.
  double x{0};
};

} // namespace Jorvak

#endif
