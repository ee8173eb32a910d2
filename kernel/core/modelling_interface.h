#ifndef JORVAK_CORE_MODELLING_INTERFACE_H
#define JORVAK_CORE_MODELLING_INTERFACE_H

// A model that is added to a container without being an element (the electronics
// module's components implement it). When the system solver flattens the tree it turns
// the models into objects and links.

#include <vector>
#include <string>

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/atom.h"

namespace Jorvak {

class Object;
class Link;

class JORVAK_EXPORT ModellingInterface : virtual public talvix::Atom {
 public:
  ~ModellingInterface() override;
  virtual void init(Element::InitStage stage, const InitConfigSet &config) = 0;
  virtual std::string getName() const = 0;
  virtual void setName(std::string name) = 0;
  virtual Element *getParent() = 0;
  virtual const Element *getParent() const = 0;
  virtual void setParent(Element *parent) = 0;
  // Appends the objects and links built from the models to the two lists and removes
  // the models it processed from the first.
  virtual void processModellList(std::vector<ModellingInterface *> &modellList, std::vector<Object *> &objectList,
                                 std::vector<Link *> &linkList) = 0;
};

} // namespace Jorvak

#endif
