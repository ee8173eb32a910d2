#ifndef JORVAK_CONTACT_KINEMATICS_POINT_PLANAR_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_POINT_PLANAR_CONTOUR_H

// A point against a free-form planar contour or an extrusion of a planar curve: the contour
// parameter eta of the contact point is a root of the tangent times the line from the curve
// point to the point, found by a Newton method from the last accepted eta (internal state)
// or, on request, globally over the contour's eta nodes (the nearest of the converged
// candidates, the corners and, past an end of an open curve, the rounded edge there).
//
// A convex corner is met as a knife edge: a point beyond the normal lines of both stretches
// there has the corner as its contact point, the normal turning towards it; a closed point that
// passes the corner stays on it until its force lets go. A concave corner needs one contact
// point per flank (a point reaching it along one flank is stopped by the other): a rigid curve
// with one takes two contact points unless the model gives their number, each seeing its flank
// continued along the flank's line beyond the corner. One contact point serves a point that
// meets a concave corner head-on only.

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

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
  // A contact point that stands for one side of a concave corner at eta c sees the curve up to
  // the corner and, beyond it (outward +1: eta above c, -1: below), the side's tangent line
  // there: it follows its flank up to the corner and on along the flank's line, where the
  // point is behind the flank, instead of jumping to the other flank. outward 0: the curve.
  void setSide(double c, double outward);
  // The curve's values at eta as the side sees them (the line's rates of turning are 0).
  talvix::Vec3 position(double eta);
  talvix::Vec3 wu(double eta);
  talvix::Vec3 wn(double eta);
  talvix::Vec3 ws(double eta);
  talvix::Vec3 parDer1Wu(double eta);
  talvix::Vec3 parDer1Wn(double eta);
  // Whether the side sees its tangent line at eta: beyond the corner, and within the offset at
  // which its one-sided values are taken (there a curve's function may give the values of
  // either side, or a mean of both).
  bool seesLine(double eta) const;

 private:
  bool onLine(double eta) const { return seesLine(eta); }
  // Where the side's one-sided values at the corner are taken: just within the side.
  talvix::Vec2 sideEnd() const;
  Contour *contour;
  RigidContour *point;
  talvix::Vec2 zeta;
  double sideCorner{0}, sideOutward{0};
  // The tangent and the line from the point at the last evaluation.
  talvix::Vec3 u, d;
  int evaluations{0};
};

// The kinks of a planar curve at its inner eta nodes, where the one-sided tangents differ, and
// whether each is concave (the curve turns towards its normal there).
class JORVAK_EXPORT CurveKinks {
 public:
  struct Kink {
    double eta;
    bool concave;
  };
  // In the curve's own frame (own: a rigid curve, before the run) or in the world frame; not
  // found while the curve cannot be evaluated yet.
  void find(Contour &curve, bool own);
  bool known() const { return found; }
  bool anyConcave() const;
  const std::vector<Kink> &all() const { return kinks; }
  // The concave kink nearest the point q, NaN without one.
  double nearestConcave(Contour &curve, const talvix::Vec3 &q) const;
  // Where the search of the contact point standing for side 0 (below in eta) or 1 of a concave
  // corner starts.
  static double sideStart(double corner, int side);

 private:
  std::vector<Kink> kinks;
  bool found{false};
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
  // One eta per contact point that stands for a flank of a concave corner (at most two).
  void calcisSize() override { isSize = swept ? 1 : std::max(1, std::min(maxNumContacts, 2)); }
  void setInitialGuess(const talvix::MatV &zeta0) override;
  void search() override;
  // Half the curve's thickness where point i stood past an open end (on its rounded edge).
  double roundingRadius(int i) const override;
  // With two contact points on a planar curve with a concave corner, contact point 0 stands
  // for the side of the corner below it in eta, contact point 1 for the side above (each sees
  // the curve as FuncPairPlanarContourPoint::setSide says), so that a point reaching the
  // corner along one flank meets the other; further contact points stay apart. The corner is
  // the one nearest the point, kept while either contact point is closed.
  void updateg(const ContactPointList &contacts) override;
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
  // The corner's own parameter (a node of the curve, or the lower end of the bracket).
  double cornerAt{0};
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
  // The contact point searched is a closed constraint: one that reaches a convex corner of the
  // curve stays on the corner (a knife edge, whose normal turns towards the point), so that
  // the force it would need there, not a jump of its foot onto the next stretch, decides
  // whether it lets go.
  bool held{false};
  // The side of the convex corner the held point came from: +1 the stretch above it in eta.
  double edgeFrom{0};
  // The contact points stand for the flanks of the concave corner at this eta (two contact
  // points on a planar curve with a concave corner), NaN before it is chosen.
  double flankCorner{std::numeric_limits<double>::quiet_NaN()};
  // Enters the side of the flank corner contact point i stands for (its search state and its
  // eta in slot i of the internal state), and leaves it.
  void enterSide(int i);
  void leaveSide(int i);
  CurveKinks kinks;
  // Whether n contact points stand for the flanks of a concave corner.
  bool flanksServedWith(int n) const;
  bool flanksServed() const { return flanksServedWith(maxNumContacts); }
  // Whether the corner in cornerBracket is convex.
  bool convexCorner();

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
  // The root of the root function in the node interval whose midpoint is the candidate c,
  // by regula falsi within it, into eta; false where c is no such midpoint or none is found.
  bool rootInBracketOf(double c, double &eta);
  // The local search of the contact point in the current slot.
  void searchSlot();
  // The frames and the gap of the contact point in the current slot.
  void updateSlot(ContactPoint &contact);
  // A closed contact point whose foot moved from start across a convex kink stays on the kink.
  void holdAtPassedEdge(double start);
  void chooseFlankCorner(const ContactPointList &contacts);
  // The search state of a contact point standing for a flank.
  struct Track {
    bool noContact{false}, located{false}, corner{false}, atEnd{false};
    double cornerBracket[2]{0, 0}, endParameter{0}, endOutward{0}, edgeFrom{0}, cornerAt{0};
  };
  Track flank[2];
  int slot{0};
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
  // The acceleration terms of the contact point in the current slot.
  void slotwb(ContactPoint &contact);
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
