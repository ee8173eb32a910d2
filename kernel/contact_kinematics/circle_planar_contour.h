#ifndef JORVAK_CONTACT_KINEMATICS_CIRCLE_PLANAR_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_CIRCLE_PLANAR_CONTOUR_H

// A solid circle against a free-form planar contour in its plane: the contour parameter
// eta of each contact point is a root of the tangent times the line from the circle's
// centre to the curve point (the point of the circle opposite the curve's normal lies on
// the same normal line), found by a Newton method from the contact point's last eta (one
// internal-state element per contact point, no global search).

#include <memory>

#include "kernel/contact_kinematics/point_planar_contour.h"

namespace Jorvak {

class Circle;

class JORVAK_EXPORT ContactKinematicsCirclePlanarContour : public ContactKinematics {
 public:
  ContactKinematicsCirclePlanarContour();
  ~ContactKinematicsCirclePlanarContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void calcisSize() override { isSize = maxNumContacts; }
  void setInitialGuess(const talvix::MatV &zeta0) override;
  void search() override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int icircle{0}, iplanarcontour{1};
  Circle *circle{nullptr};
  Contour *planarcontour{nullptr};
  std::unique_ptr<FuncPairPlanarContourPoint> func;
  std::unique_ptr<FuncPairPlanarContourPointDerivative> jac;
  std::unique_ptr<NewtonMethod> newton;
};

} // namespace Jorvak

#endif
