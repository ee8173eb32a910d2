#ifndef JORVAK_CONSTRAINTS_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_CONSTRAINT_H

// Constraint: an element that fixes the generalized coordinates of rigid bodies (its
// dependent bodies) instead of letting the integrator integrate them. A dependent body asks
// its constraint lazily: updateGeneralizedCoordinates while updGC is set, and
// updateGeneralizedJacobians while updGJ is set; resetUpToDate sets both again at every new
// time and state. The constraint's own states x and internal state are views on the system
// solver's storage.

#include <string>

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class Link;
class MechanicalLink;

class JORVAK_EXPORT Constraint : public Element {
 public:
  explicit Constraint(const std::string &name);
  ~Constraint() override;
  // The plot group goes into the container's group of constraints.
  void createPlotGroup() override;
  // A constraint draws nothing of its own.
  std::shared_ptr<Glimra::Group> getGlimraGrp() override;
  void resetUpToDate() override;

  // Deliver the relative coordinates (setqRel, setuRel) and the Jacobians (setJRel,
  // setjRel) of the dependent bodies and clear updGC, respectively updGJ.
  virtual void updateGeneralizedCoordinates() {}
  virtual void updateGeneralizedJacobians(int j = 0) { (void)j; }
  // dx = xd · step size.
  virtual void updatedx();
  virtual void updatexd() {}
  virtual void calcxSize() { xSize = 0; }
  virtual void setxInd(int ind) { xInd = ind; }
  virtual void setisInd(int ind) { isInd = ind; }
  virtual void updatexRef(talvix::Vec &ref);
  virtual void updatexdRef(talvix::Vec &ref);
  virtual void updatedxRef(talvix::Vec &ref);
  virtual void calcisSize() { isSize = 0; }
  virtual void aboutToUpdateInternalState() {}
  virtual void postprocessing() {}
  // x from x0 when x0 was set (its size must match), zero otherwise.
  virtual void initz();
  // The data set "x0" of the group: x written, respectively read into x0.
  virtual void writez(H5::GroupBase *group);
  virtual void readz0(H5::GroupBase *group);
  // Creates the link that computes the reaction of the constraint (inverse kinetics).
  virtual void setUpInverseKinetics() {}
  virtual void updateInternalStateRef(talvix::Vec &curis, talvix::Vec &nextis);
  // Where the closure this constraint solves loses rank in the current state (a singular
  // position of its loop, where its dependent velocities no longer follow from the independent
  // ones): what it says of it, with the time, then `whatToSet`; "" elsewhere or where it solves
  // no closure.
  virtual std::string singularPositionOfClosure(const std::string &whatToSet) {
    (void)whatToSet;
    return {};
  }

  const talvix::Vec &getx() const { return x; }
  int getxSize() const { return xSize; }
  int getxInd() const { return xInd; }
  int getisSize() const { return isSize; }
  int getisInd() const { return isInd; }
  bool getUpdateGeneralizedCoordinates() const { return updGC; }
  bool getUpdateGeneralizedJacobians() const { return updGJ; }
  // xd, with the system's state derivative brought up to date first.
  const talvix::Vec &evalxd();
  // x0 (set with a size, possibly 0) and whether it was ever set.
  void setx0(const talvix::Vec &x0_) {
    x0 <<= x0_;
    x0Set = true;
  }
  const talvix::Vec &getx0() const { return x0; }
  bool hasx0() const { return x0Set; }

 protected:
  // An inverse-kinetics link of this constraint: handed to the container the constraint
  // belongs to (a located error without one), its relative position and velocity not plotted.
  void addInverseKineticsLink(Link *link);

  talvix::Vec x, xd, dx, x0;
  talvix::Vec curis, nextis;
  int xSize{0}, xInd{0};
  int isSize{0}, isInd{0};
  bool updGC{true}, updGJ{true};
  bool x0Set{false};

 private:
  std::string getPathKind() const override { return "Constraint"; }
};

// A constraint whose reaction forces a mechanical link carries (created for inverse
// kinetics and owned by the container).
class JORVAK_EXPORT MechanicalConstraint : public Constraint {
 public:
  explicit MechanicalConstraint(const std::string &name) : Constraint(name) {}
  ~MechanicalConstraint() override;
  MechanicalLink *getMechanicalLink() const { return link; }

 protected:
  MechanicalLink *link{nullptr};
};

} // namespace Jorvak

#endif
