#ifndef JORVAK_CONTACT_KINEMATICS_CIRCLE_PLANAR_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_CIRCLE_PLANAR_CONTOUR_H

// A solid circle against a free-form planar curve in its plane: the contour parameter eta of
// each contact point is a root of the tangent times the line from the circle's centre to the
// curve point (the point of the circle opposite the curve's normal lies on the same normal
// line), found by a Newton method from the contact point's last eta (no global search).
// The curve is a planar contour (one internal-state element per contact point) or an
// extrusion, a curve swept along its binormal in xi (one element for all contact points; the
// pair also computes xi, the foot of the circle's contact point on the sweep line).

#include <limits>
#include <memory>

#include "kernel/contact_kinematics/point_planar_contour.h"

namespace Jorvak {

class Circle;

// u . (r(eta) - q), q = c - s r n the circle's point opposite the curve's normal (s the
// circle's sign). The normal is perpendicular to the tangent, so this is the root function of
// the circle's centre c, which it is.
class JORVAK_EXPORT FuncPairPlanarContourCircle : public FuncPairPlanarContourPoint {
 public:
  FuncPairPlanarContourCircle(Contour *contour, Circle *circle);
  ~FuncPairPlanarContourCircle() override;
};

class JORVAK_EXPORT ContactKinematicsCircleCurve : public ContactKinematics {
 public:
  ~ContactKinematicsCircleCurve() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void calcisSize() override { isSize = swept ? 1 : maxNumContacts; }
  void setInitialGuess(const talvix::MatV &zeta0) override;
  void search() override;
  // With two contact points on a planar curve with a concave corner (a rigid curve with one
  // takes two unless the model gives their number), contact point 0 stands for the side of the
  // corner below it in eta, contact point 1 for the side above, each seeing its flank continued
  // along the flank's line beyond the corner (FuncPairPlanarContourPoint::setSide), so that a
  // circle in a groove touches both flanks; further contact points stay apart. The corner is
  // the one nearest the centre, kept while either contact point is closed.
  void updateg(const ContactPointList &contacts) override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  // name: the class in messages; sizeOperation: the operation the size message names;
  // swept: the contour is an extrusion.
  ContactKinematicsCircleCurve(const char *name, const char *sizeOperation, bool swept)
      : name(name), sizeOperation(sizeOperation), swept(swept) {}
  int icircle{0}, icurve{0};
  Circle *circle{nullptr};
  Contour *curve{nullptr};
  std::unique_ptr<FuncPairPlanarContourCircle> func;
  std::unique_ptr<FuncPairPlanarContourPointDerivative> jac;
  std::unique_ptr<NewtonMethod> newton;
  // A search has found the contact points once: a search that fails from then on is an
  // error at once.
  bool located{false};

 private:
  // Every node interval of the curve searched: the converged roots nearest the circle's
  // centre, one per searched point, into curis and nextis; false when there are fewer.
  bool searchWholeCurve();
  // A root beyond the contour's own extent (an extrusion's curve is searched whole).
  bool outsideContour(double eta);
  // The number of searched contact points.
  int searched() const { return swept ? 1 : flanks() ? 2 : maxNumContacts; }
  bool flanks() const { return !swept && maxNumContacts >= 2 && kinks.anyConcave(); }
  // The side contact point i stands for, in flank mode; and the whole curve again.
  void enterSide(int i);
  void leaveSide();
  // The nearest root of the side's function over the node intervals into nextis(i); false
  // without one.
  bool searchSide(int i);
  // The acceleration terms of a contact point on the side entered.
  void slotwb(ContactPoint &contact);
  CurveKinks kinks;
  double flankCorner{std::numeric_limits<double>::quiet_NaN()};
  const char *name;
  const char *sizeOperation;
  bool swept;
};

class JORVAK_EXPORT ContactKinematicsCirclePlanarContour : public ContactKinematicsCircleCurve {
 public:
  int getTangentialDirections() const override { return 1; }
  ContactKinematicsCirclePlanarContour();
  ~ContactKinematicsCirclePlanarContour() override;

 protected:
  int &iplanarcontour{icurve};
  Contour *&planarcontour{curve};
};

// Serves one contact point: every single contact is placed at the point found from curis(0).
class JORVAK_EXPORT ContactKinematicsCircleExtrusion : public ContactKinematicsCircleCurve {
 public:
  ContactKinematicsCircleExtrusion();
  ~ContactKinematicsCircleExtrusion() override;

 protected:
  int &iextrusion{icurve};
  Contour *&extrusion{curve};
};

} // namespace Jorvak

#endif
