#ifndef JORVAK_CONTACT_KINEMATICS_LINE_PLANAR_CONTOUR_H
#define JORVAK_CONTACT_KINEMATICS_LINE_PLANAR_CONTOUR_H

// A line against a free-form planar contour in its plane: the contour parameter eta of each
// contact point is a root of the curve's tangent times the line's normal, found by a Newton
// method from that point's previous eta (one internal-state element per contact point). A
// first search that fails from the start value searches the whole contour once.

#include <memory>

#include "kernel/contact_kinematics/contact_kinematics.h"
#include "kernel/core/function.h"

namespace Jorvak {

class Line;
class NewtonMethod;

// u(eta) . m, m the line's normal.
class JORVAK_EXPORT FuncPairPlanarContourLine : public Function<double(double)> {
 public:
  FuncPairPlanarContourLine(Contour *contour, Line *line) : contour(contour), line(line) {}
  ~FuncPairPlanarContourLine() override;
  double operator()(const double &eta) override;

 private:
  Contour *contour;
  Line *line;
  talvix::Vec2 zeta;
};

class JORVAK_EXPORT ContactKinematicsLinePlanarContour : public ContactKinematics {
 public:
  int getTangentialDirections() const override { return 1; }
  ContactKinematicsLinePlanarContour();
  ~ContactKinematicsLinePlanarContour() override;
  using ContactKinematics::updateg;
  using ContactKinematics::updatewb;
  void assignContours(const std::vector<Contour *> &contour_) override;
  void calcisSize() override { isSize = maxNumContacts; }
  void setInitialGuess(const talvix::MatV &zeta0) override;
  void search() override;
  void updateg(ContactPoint &contact, int i = 0) override;
  void updatewb(ContactPoint &contact, int i = 0) override;

 protected:
  int iline{0}, iplanarcontour{1};
  Line *line{nullptr};
  Contour *planarcontour{nullptr};
  std::unique_ptr<FuncPairPlanarContourLine> func;
  // A search has found the contact points once: a search that fails from then on is an
  // error at once.
  bool located{false};

 private:
  // Every node interval of the contour searched: the converged roots nearest the line, one
  // per contact point, into curis and nextis; false when there are fewer.
  bool searchWholeContour(NewtonMethod &newton);
};

} // namespace Jorvak

#endif
