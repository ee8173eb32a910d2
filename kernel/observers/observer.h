#ifndef JORVAK_OBSERVERS_OBSERVER_H
#define JORVAK_OBSERVERS_OBSERVER_H

// Observer: an element that plots and draws quantities of other elements; it may keep
// an internal state in the system solver's storage.

#include <string>

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT Observer : public Element {
 public:
  explicit Observer(const std::string &name);
  ~Observer() override;
  // The plot group goes into the container's group of this kind.
  void createPlotGroup() override;

  virtual void calcisSize() { isSize = 0; }
  virtual void setisInd(int ind) { isInd = ind; }
  int getisSize() const { return isSize; }
  int getisInd() const { return isInd; }
  virtual void updateInternalStateRef(talvix::Vec &curis, talvix::Vec &nextis);
  virtual void aboutToUpdateInternalState() {}
  virtual void postprocessing() {}

 protected:
  int isSize{0}, isInd{0};
  talvix::Vec curis, nextis;

 private:
  std::string getPathKind() const override { return "Observer"; }
};

} // namespace Jorvak

#endif
