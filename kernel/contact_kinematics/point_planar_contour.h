#ifndef JORVAK_CONTACT_KINEMATICS_POINT_PLANAR_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_POINT_PLANAR_CONTOUR_H

// A point against a free-form planar contour: the contour parameter eta of the contact point
// is a root of the tangent times the line from the curve point to the point, found by a
// Newton method from the last accepted eta (internal state) or, on request, globally over
// the contour's eta nodes (the nearest of the converged candidates).

#include <memory>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/core/function.h"
#include "kernel/numerics/root_finders.h"

namespace Jorvak {

class Point;
class RigidContour;

// u(eta) . (r(eta) - q): zero where the point q lies on the curve's normal line at eta.
class JORVAK_EXPORT FuncPairPlanarContourPoint : public Function<double(double)> {
 public:
  // point: the contour whose frame's origin is the point (a point, or a circle's centre).
  FuncPairPlanarContourPoint(RigidContour *point, Contour *contour) : contour(contour), point(point) {}
  ~FuncPairPlanarContourPoint() override;
  double operator()(const double &eta) override;
  // Number of evaluations since the last reset (searches count their cost with it).
  int getNumberOfEvaluations() const { return evaluations; }
  void resetNumberOfEvaluations() { evaluations = 0; }
  // The derivative by eta, U . d + u . s, at eta (cheapest where the function was just
  // evaluated).
  double derivative(double eta);
  // Whether the last evaluation since the reset was at eta; then its tangent and the line
  // from the point to the curve point are at hand.
  bool evaluatedAt(double eta) const { return evaluations > 0 && zeta(0) == eta; }
  const talvix::Vec3 &getTangent() const { return u; }
  const talvix::Vec3 &getLine() const { return d; }

 private:
  Contour *contour;
  RigidContour *point;
  talvix::Vec2 zeta;
  // The tangent and the line from the point at the last evaluation.
  talvix::Vec3 u, d;
  int evaluations{0};
};

// The derivative of the root function, for the Newton method (evaluated where the function
// was just evaluated, so the contour's values there are at hand).
class JORVAK_EXPORT FuncPairPlanarContourPointDerivative : public Function<double(double)> {
 public:
  explicit FuncPairPlanarContourPointDerivative(FuncPairPlanarContourPoint *f) : f(f) {}
  ~FuncPairPlanarContourPointDerivative() override;
  double operator()(const double &eta) override;

 private:
  FuncPairPlanarContourPoint *f;
};

class JORVAK_EXPORT ContactKinematicsPointPlanarContour : public ContactKinematics {
 public:
  ContactKinematicsPointPlanarContour();
  ~ContactKinematicsPointPlanarContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void calcisSize() override { isSize = 1; }
  void setInitialGuess(const talvix::MatV &zeta0) override;
  void search() override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;
  // Newton steps of the last local search (0 when the start value already was a root).
  int getNumberOfNewtonSteps() const { return newtonSteps; }
  FuncPairPlanarContourPoint *getRootFunction() const { return func.get(); }

 protected:
  int ipoint{0}, iplanarcontour{1};
  Point *point{nullptr};
  Contour *planarcontour{nullptr};
  std::unique_ptr<FuncPairPlanarContourPoint> func;
  std::unique_ptr<FuncPairPlanarContourPointDerivative> jac;
  std::unique_ptr<NewtonMethod> newton;
  // The last global search found no converged candidate: the contact is open.
  bool noContact{false};
  int newtonSteps{0};
};

// The pairing table lists the pair, but its gap is not defined: refused when the contact
// is set up, not at the first evaluation.
class JORVAK_EXPORT ContactKinematicsPointContourInterpolation : public ContactKinematics {
 public:
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;
};

} // namespace Jorvak

#endif
