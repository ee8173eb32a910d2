// A flexible body drawn as polylines through indexed vertices (-1 ends one).
#ifndef GLIMRAGUI_DYNAMIC_INDEXED_LINE_SET_H
#define GLIMRAGUI_DYNAMIC_INDEXED_LINE_SET_H

#include "viewer/objects/flexible_body.h"

namespace Glimra {
class DynamicIndexedLineSet;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT DynamicIndexedLineSet : public FlexibleBody {
    Q_OBJECT

  public:
    // obj must really hold a Glimra::DynamicIndexedLineSet: the constructor downcasts it with
    // static_pointer_cast, which checks nothing at run time, so another type would lead to
    // undefined behaviour.
    DynamicIndexedLineSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~DynamicIndexedLineSet() override;

  protected:
    std::shared_ptr<Glimra::DynamicIndexedLineSet> dynamicIndexedLineSet;
};

}

#endif
