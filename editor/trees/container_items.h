#ifndef JORVAKGUI_TREES_CONTAINER_ITEMS_H
#define JORVAKGUI_TREES_CONTAINER_ITEMS_H

// The container rows of the element tree: one item per child list of a group or body
// ("frames" ... "observers"), owned by that element. Each shows the container icon with its
// kind's symbol over it and opens the menu that adds children to its list; the frames row asks
// the element for its frames menu (none for kinds without one).

#include "editor/core/element.h"

namespace JorvakGUI {

#define JORVAKGUI_CONTAINER_ITEM(Class)                                                                            \
  class JORVAKGUI_EXPORT Class : public ContainerItemData {                                                        \
    public:                                                                                                        \
      explicit Class(Element *element);                                                                            \
      QString getName() const override;                                                                            \
      QMenu *createContextMenu() override;                                                                         \
  };

JORVAKGUI_CONTAINER_ITEM(FrameItemData)
JORVAKGUI_CONTAINER_ITEM(ContourItemData)
JORVAKGUI_CONTAINER_ITEM(GroupItemData)
JORVAKGUI_CONTAINER_ITEM(ObjectItemData)
JORVAKGUI_CONTAINER_ITEM(LinkItemData)
JORVAKGUI_CONTAINER_ITEM(ConstraintItemData)
JORVAKGUI_CONTAINER_ITEM(ObserverItemData)

#undef JORVAKGUI_CONTAINER_ITEM

//! The element's container item of that class: the one it already owns (a rebuild of its rows
//! reuses it), else a new one.
template<class C>
C *containerItemOf(Element *element) {
  for (TreeItemData *item : element->getOwnedItems())
    if (auto *c = dynamic_cast<C *>(item))
      return c;
  return new C(element);
}

}

#endif
