#ifndef JORVAK_CONSTRAINTS_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_CONSTRAINT_H

// Constraint: an element that fixes coordinates of objects as functions of others. Its
// further states x and internal state are views on the system solver's storage.

#include <string>

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT Constraint : public Element {
 public:
  explicit Constraint(const std::string &name);
  ~Constraint() override;
  // The plot group goes into the container's group of this kind.
  void createPlotGroup() override;

  virtual void calcxSize() { xSize = 0; }
  virtual void setxInd(int ind) { xInd = ind; }
  virtual void calcisSize() { isSize = 0; }
  virtual void setisInd(int ind) { isInd = ind; }
  int getxSize() const { return xSize; }
  int getxInd() const { return xInd; }
  int getisSize() const { return isSize; }
  int getisInd() const { return isInd; }

  virtual void updatexRef(talvix::Vec &ref);
  virtual void updatexdRef(talvix::Vec &ref);
  virtual void updatedxRef(talvix::Vec &ref);
  virtual void updateInternalStateRef(talvix::Vec &curis, talvix::Vec &nextis);

  virtual void updatexd() {}
  virtual void updatedx() {}
  virtual void initz();
  virtual void setUpInverseKinetics() {}
  virtual void aboutToUpdateInternalState() {}
  virtual void postprocessing() {}
  // Deliver the relative coordinates (setqRel, setuRel) and the Jacobians (setJRel,
  // setjRel) of the bodies the constraint determines; nothing here.
  virtual void updateGeneralizedCoordinates() {}
  virtual void updateGeneralizedJacobians(int j = 0) { (void)j; }
  bool getUpdateGeneralizedCoordinates() const { return updGC; }
  bool getUpdateGeneralizedJacobians() const { return updGJ; }

  void resetUpToDate() override;

 protected:
  int xSize{0}, xInd{0};
  int isSize{0}, isInd{0};
  talvix::Vec x, xd, dx, x0;
  talvix::Vec curis, nextis;
  bool updGC{true}, updGJ{true};
};

} // namespace Jorvak

#endif
