// The one place that turns a visualisation object into the viewer object of its class.
#ifndef GLIMRAGUI_OBJECT_FACTORY_H
#define GLIMRAGUI_OBJECT_FACTORY_H

#include <memory>
#include "viewer/scene/export.h"

class QTreeWidgetItem;
class SoGroup;

namespace Glimra {
class Object;
}

namespace GlimraGUI {

class Object;

class GLIMRAGUI_EXPORT ObjectFactory {
  public:
    // Matches the exact run-time class of obj (a derived class matches none). The new object is
    // already in the tree and the scene and owned by parentItem. ind as for Object's
    // constructor. An unknown class gives null and "Unknown Glimra::Object: <class>" on the
    // status bar and the Warn stream. Memory that runs out while the object (or a child)
    // builds throws std::runtime_error "<full name>: its drawing cannot be allocated (...)".
    static Object *create(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                          int ind);
};

}

#endif
