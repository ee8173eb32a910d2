#ifndef JORVAK_CONTACT_KINEMATICS_POINT_PLANAR_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_POINT_PLANAR_CONTOUR_H

// A point against a free-form planar contour or an extrusion of a planar curve: the contour
// parameter eta of the contact point is a root of the tangent times the line from the curve
// point to the point, found by a Newton method from the last accepted eta (internal state)
// or, on request, globally over the contour's eta nodes (the nearest of the converged
// candidates, the corners and, past an end of an open curve, the rounded edge there).

#include <memory>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/contours/rigid_contour.h"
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

// A point against a planar curve: the planar contour, or the extrusion (a contour whose
// points follow a planar curve in eta and are swept along its second tangent in xi). Both
// search eta alike (one internal-state element whatever the number of contact points); they
// differ in their messages and in the frames: the extrusion pair also computes xi, the foot
// of the point on the sweep line through the curve point.
class JORVAK_EXPORT ContactKinematicsPointCurve : public ContactKinematics {
 public:
  ~ContactKinematicsPointCurve() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void calcisSize() override { isSize = 1; }
  void setInitialGuess(const talvix::MatV &zeta0) override;
  void search() override;
  void updateg(ContactPoint &contact, int i = 0) override;
  // Newton steps of the last local search (0 when the start value already was a root).
  int getNumberOfNewtonSteps() const { return newtonSteps; }
  FuncPairPlanarContourPoint *getRootFunction() const { return func.get(); }

 protected:
  // name: the class in messages; swept: the contour is an extrusion.
  ContactKinematicsPointCurve(const char *name, bool swept) : name(name), swept(swept) {}
  int ipoint{0}, icurve{0};
  Point *point{nullptr};
  Contour *curve{nullptr};
  std::unique_ptr<FuncPairPlanarContourPoint> func;
  std::unique_ptr<FuncPairPlanarContourPointDerivative> jac;
  std::unique_ptr<NewtonMethod> newton;
  // The last global search found no converged candidate: the contact is open.
  bool noContact{false};
  // A search has found the contact point (or its absence) once: a local search that fails
  // from then on searches the whole curve, and is an error when that finds nothing.
  bool located{false};
  int newtonSteps{0};
  // The contact point is a corner of a planar curve, between the parameters of the bracket
  // (neighbouring doubles): the frame takes the mean of the one-sided normals there.
  bool corner{false};
  double cornerBracket[2]{0, 0};
  // Past an end of an open planar curve (beyond the end's normal line) the contour is the
  // rounded edge of its thickness: a half disk of radius thickness / 2 centred half a
  // thickness below the end, along the end's normal. The contact then takes the disk's normal
  // towards the point and the distance to the disk as its gap, at the end (the disk and the
  // curve meet there with one normal and one gap, so the gap runs on smoothly as the point
  // passes the end's normal line). A point resting on the very end (a ball on a beam's tip,
  // whose foot on the curve passes the end as the beam tilts) rests on the edge; one beside the
  // end falls past it. A contour of thickness 0 ends in a knife edge.
  bool atEnd{false};
  double endParameter{0}, endOutward{0};

 private:
  // Whether the point lies beyond the normal line of the end at parameter e (outward: +1 at
  // the upper end, -1 at the lower).
  bool pastEnd(double e, double outward);
  // The end of an open planar curve nearer to eta in parameter (false for a closed or swept
  // curve).
  bool nearestOpenEnd(double eta, double &e, double &outward);
  // The centre of the rounded edge at the end e.
  talvix::Vec3 edgeCentre(double e);
  // Whether [a, b] holds a corner at which the root function steps from below zero to above
  // it; then its bracket in cornerBracket.
  bool cornerIn(double a, double b);
  // Every node interval of the curve searched; the converged root or (planar curves) the
  // corner nearest the point in nextis(0), else noContact.
  void searchWholeCurve();
  const char *name;
  bool swept;
};

class JORVAK_EXPORT ContactKinematicsPointPlanarContour : public ContactKinematicsPointCurve {
 public:
  int getTangentialDirections() const override { return 1; }
  ContactKinematicsPointPlanarContour();
  ~ContactKinematicsPointPlanarContour() override;
  using ContactKinematics::updatewb;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int &iplanarcontour{icurve};
  Contour *&planarcontour{curve};
};

// The acceleration terms are the generic ones of the base: the pair keeps both contours and
// writes both frames' parameters (the angles of the point's normal in the point's frame, and
// (eta, xi) on the extrusion), and orients both frames with their contours' own normals and
// tangents there, which the generic terms need.
class JORVAK_EXPORT ContactKinematicsPointExtrusion : public ContactKinematicsPointCurve {
 public:
  ContactKinematicsPointExtrusion();
  ~ContactKinematicsPointExtrusion() override;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  // The generic terms; an error where they are not defined: with the point's frame first and
  // the normal along its third axis, where the rate of the first angle is not.
  void updatewb(ContactPoint &contact, int i = 0) override;

  using ContactKinematicsPointCurve::func;
  using ContactKinematicsPointCurve::ipoint;
  using ContactKinematicsPointCurve::point;
  int &iextrusion{icurve};
  Contour *&extrusion{curve};
};

// The root function of the point and a contour interpolation: never defined, so never called.
class JORVAK_EXPORT FuncPairPointContourInterpolation : public Function<talvix::Vec2(talvix::Vec2)> {
 public:
  FuncPairPointContourInterpolation(Point *point, Contour *contour) : contour(contour), point(point) {}
  ~FuncPairPointContourInterpolation() override;
  // Always an error.
  talvix::Vec2 operator()(const talvix::Vec2 &zeta) override;
  // From the point to the contour point at zeta.
  talvix::Vec3 evalWrD(const talvix::Vec2 &zeta);

 private:
  Contour *contour;
  Point *point;
};

// The pairing table lists the pair, but its gap is not defined: refused when the contact
// is set up, not at the first evaluation.
class JORVAK_EXPORT ContactKinematicsPointContourInterpolation : public ContactKinematics {
 public:
  ContactKinematicsPointContourInterpolation();
  ~ContactKinematicsPointContourInterpolation() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  // Finds out which contour is the point, then refuses the pair.
  void assignContours(const std::vector<Contour *> &contour_) override;
  void updateg(ContactPoint &contact, int i = 0) override;

 protected:
  int ipoint{0}, icontourinterpolation{0};
  Point *point{nullptr};
  Contour *contourinterpolation{nullptr};
  std::unique_ptr<FuncPairPointContourInterpolation> func;
};

} // namespace Jorvak

#endif
