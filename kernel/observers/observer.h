#ifndef JORVAK_OBSERVERS_OBSERVER_H
#define JORVAK_OBSERVERS_OBSERVER_H

// Observer: an element that watches one other element of the model and turns its
// quantities into plot columns and drawings (arrows, frame crosses); it never acts on the
// dynamics. Its plot group lies in the parent's "observers" group, its visualisation group
// (named after it, collapsed) in the parent's "observers" visualisation group. A parent
// that has no such group (its own plotting or drawing off) but is itself an observer
// creates its groups on demand. It may keep an internal state in the system solver's
// storage (size 0 here).

#include <memory>
#include <string>
#include <vector>

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Glimra {
class Arrow;
class Group;
class Object;
}

namespace Jorvak {

class Frame;
class GlimraArrow;
class GlimraInteractionArrow;
class LinkForces;

class JORVAK_EXPORT Observer : public Element {
 public:
  explicit Observer(const std::string &name);
  ~Observer() override;

  //! Plotting stage: the visualisation group (when `glimra` is on), then the element's
  //! stage (plot group and series).
  void init(InitStage stage, const InitConfigSet &config) override;
  //! The plot group goes into the parent's observers group.
  void createPlotGroup() override;
  //! Empty before the plotting stage and when `glimra` is off.
  std::shared_ptr<Glimra::Group> getGlimraGrp() override { return glimraGrp; }

  virtual void calcisSize() { isSize = 0; }
  virtual void setisInd(int ind) { isInd = ind; }
  int getisSize() const { return isSize; }
  int getisInd() const { return isInd; }
  virtual void updateInternalStateRef(talvix::Vec &curis, talvix::Vec &nextis);
  virtual void aboutToUpdateInternalState() {}
  virtual void postprocessing() {}

 protected:
  friend class LinkForces;

  //! Creates the visualisation group in the parent's observers visualisation group
  //! (asking an observer parent to create its own first when it has none).
  void createGlimraGroup();

  //! The attribute `ref` of the child `child` in the kernel namespace: a located error
  //! naming the child when it is missing and `required`; empty when it is optional and
  //! absent.
  static std::string refOfChild(xercesc::DOMElement *element, const char *child, bool required);
  //! The first child of that name in the kernel namespace, or null.
  static xercesc::DOMElement *childNamed(xercesc::DOMElement *element, const char *child);
  //! Stage resolveStringRef: element from path when the path is not empty (an element set
  //! in code stays otherwise); `missing` raised as this element's error when it is still null.
  template<class T>
  void resolveObserved(T *&element, const std::string &path, const char *missing) const {
    if (!path.empty())
      element = getByPath<T>(path);
    if (!element)
      throwError(missing);
  }
  //! frame from path when the path is not empty; the system solver's frame "I" when it is
  //! still null afterwards.
  void resolveFrameOrI(Frame *&frame, const std::string &path) const;

  //! A new arrow from the settings, named and added to the visualisation group; a settings
  //! error (colour representation, side of interaction) raised as this element's error.
  std::shared_ptr<Glimra::Arrow> addArrow(const GlimraArrow &settings, const std::string &arrowName);
  std::shared_ptr<Glimra::Arrow> addArrow(const GlimraInteractionArrow &settings, const std::string &arrowName);
  //! Names the object and adds it to the visualisation group.
  void addToGlimraGroup(const std::shared_ptr<Glimra::Object> &object, const std::string &objectName);

  //! Appends A^T v (v in world axes, A an orientation) to the plot row. Allocates nothing
  //! once the row is reserved (plotting stage).
  void plotInAxes(const talvix::SqrMat3 &A, const talvix::Vec3 &v);

  //! Appends the row (time, point, vector, colour) to the arrow. Allocates nothing.
  void appendArrowRow(Glimra::Arrow &arrow, const talvix::Vec3 &point, const talvix::Vec3 &vector, double color);

  std::shared_ptr<Glimra::Group> glimraGrp;
  int isSize{0}, isInd{0};
  talvix::Vec curis, nextis;

 private:
  std::string getPathKind() const override { return "Observer"; }
  std::vector<double> drawRow; // the eight values of one drawing row, reused
};

//! The component labels of a vector column.
extern JORVAK_EXPORT const std::vector<std::string> xyzLabels;

//! The names of the drawings of a list of n: the name alone for one, name0, name1, ...
//! for more.
inline std::string indexedDrawingName(const std::string &name, std::size_t i, std::size_t n) {
  return n > 1 ? name + std::to_string(i) : name;
}

} // namespace Jorvak

#endif
