#ifndef JORVAK_CONTACT_KINEMATICS_POLYNOMIAL_FRUSTUM_CONTACTS_H
#define JORVAK_CONTACT_KINEMATICS_POLYNOMIAL_FRUSTUM_CONTACTS_H

// Contacts with a polynomial frustum.
//
// A point inside a polynomial frustum (a body of revolution about its frame's x axis with
// the radius R(x), 0 <= x <= h): the point is projected onto the surface along the normal in
// its meridian plane (a root of p0 - x - R'(x) (R(x) - r) by a damped Newton method), the
// gap is the signed distance along that normal. A point outside, or a projection that does
// not converge, is no contact (gap 1).

#include <cmath>
#include <memory>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/core/function.h"
#include "kernel/numerics/criteria_functions.h"
#include "kernel/numerics/multi_dimensional_newton_method.h"

namespace Jorvak {

class Point;
class Sphere;
class PolynomialFrustum;

// The point that the projections of this file take to the frustum's surface: in the
// frustum's frame, with the angle of its meridian plane (or, for a sphere's centre, its
// distance from the axis).
class JORVAK_EXPORT MeridianReference {
 public:
  void setUpSystemParamters(const talvix::Vec3 &referencePoint_, const double &phi_) {
    referencePoint = referencePoint_;
    phi = phi_;
  }
  void setCenter(const talvix::Vec3 &c) {
    sphereCenter = c;
    rS = std::sqrt(c(1) * c(1) + c(2) * c(2));
  }

 protected:
  talvix::Vec3 referencePoint;
  double phi{0};
  talvix::Vec3 sphereCenter;
  double rS{0};
};

// The residual of the projection, p0 - (x + R'(x) (R(x) - r)), r the distance of the
// reference point from the axis.
class JORVAK_EXPORT projectPointAlongNormal : public Function<talvix::Vec(talvix::Vec)>, public MeridianReference {
 public:
  explicit projectPointAlongNormal(PolynomialFrustum *frustum) : frustum(frustum) {}
  ~projectPointAlongNormal() override;
  talvix::Vec operator()(const talvix::Vec &x) override;

 private:
  PolynomialFrustum *frustum;
};

class JORVAK_EXPORT projectPointAlongNormalJacobian : public NewtonJacobianFunction, public MeridianReference {
 public:
  explicit projectPointAlongNormalJacobian(PolynomialFrustum *frustum) : frustum(frustum) {}
  ~projectPointAlongNormalJacobian() override;
  talvix::SqrMat operator()(const talvix::Vec &x) override;

 private:
  PolynomialFrustum *frustum;
};

// The distance of a point (p0, p1, p2) in the frustum's frame from the axis, as the root
// function takes it from the angle phi of its meridian plane.
JORVAK_EXPORT double distanceFromAxis(const talvix::Vec3 &p, double phi);

// What the pairs that project points onto the surface of a polynomial frustum share: the
// frustum, the sign of its height and the damped Newton projection along the normal.
class JORVAK_EXPORT PolynomialFrustumProjectionPair : public ContactKinematics {
 public:
  ~PolynomialFrustumProjectionPair() override;

 protected:
  // The frustum (already in `frustum`) gets its projection.
  void wireProjection();
  // The axial coordinate x of the foot of the normal from p (frustum frame) in p's meridian
  // plane, searched from p0; false when the projection does not converge.
  bool projectAlongNormal(const talvix::Vec3 &p, double &x);

  int ifrustum{-1};
  PolynomialFrustum *frustum{nullptr};
  double signh{1};
  std::unique_ptr<projectPointAlongNormal> funcProjectAlongNormal;
  MultiDimensionalNewtonMethod newtonProjectAlongNormal;
  std::unique_ptr<projectPointAlongNormalJacobian> jacobianProjectAlongNormal;
  GlobalResidualCriteriaFunction criteriaProjectAlongNormal{1e-10};
  StandardDampingFunction dampingProjectAlongNormal{10, 0.5};
};

class JORVAK_EXPORT ContactKinematicsPointPolynomialFrustum : public PolynomialFrustumProjectionPair {
 public:
  ContactKinematicsPointPolynomialFrustum();
  ~ContactKinematicsPointPolynomialFrustum() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;
  bool seesPenetrationOnly() const override { return true; }

 protected:
  int ipoint{-1};
  Point *point{nullptr};
  // The axial coordinate of the last projection.
  double x{0};
};

// f(x) = (x - c0) + (R(x) - rS) R'(x): zero at the foot of the normal from (c0, rS) on the
// meridian curve, c the sphere's centre in the frustum's frame, rS its distance from the axis.
class JORVAK_EXPORT PolyFurstumSphereContact : public Function<talvix::Vec(talvix::Vec)>, public MeridianReference {
 public:
  explicit PolyFurstumSphereContact(const PolynomialFrustum *frustum) : frustum(frustum) {}
  ~PolyFurstumSphereContact() override;
  talvix::Vec operator()(const talvix::Vec &x) override;

 private:
  const PolynomialFrustum *frustum;
};

class JORVAK_EXPORT PolyFurstumSphereContactJacobian : public NewtonJacobianFunction, public MeridianReference {
 public:
  explicit PolyFurstumSphereContactJacobian(const PolynomialFrustum *frustum) : frustum(frustum) {}
  ~PolyFurstumSphereContactJacobian() override;
  talvix::SqrMat operator()(const talvix::Vec &x) override;

 private:
  const PolynomialFrustum *frustum;
};

// A sphere against the surface of a polynomial frustum (not its end faces): the foot of the
// normal from the centre, found from the last one (warm start); written near as well as
// penetrating. Outside the enclosing sphere, beyond the ends, or without convergence: gap 1.
class JORVAK_EXPORT ContactKinematicsSpherePolynomialFrustum : public ContactKinematics {
 public:
  ContactKinematicsSpherePolynomialFrustum();
  ~ContactKinematicsSpherePolynomialFrustum() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int isphere{-1}, ifrustum{-1};
  Sphere *sphere{nullptr};
  PolynomialFrustum *frustum{nullptr};
  MultiDimensionalNewtonMethod newton;
  std::unique_ptr<PolyFurstumSphereContact> func;
  std::unique_ptr<PolyFurstumSphereContactJacobian> jacobian;
  GlobalResidualCriteriaFunction criteria{1e-10};
  StandardDampingFunction damping{10, 0.5};
  talvix::Vec x{1};
};

} // namespace Jorvak

#endif
