// A flexible body drawn as faces over indexed vertices (-1 ends one).
#ifndef GLIMRAGUI_DYNAMIC_INDEXED_FACE_SET_H
#define GLIMRAGUI_DYNAMIC_INDEXED_FACE_SET_H

#include "viewer/objects/flexible_body.h"

namespace Glimra {
// A forward declaration is enough here because a shared_ptr member may name an incomplete type;
// code that calls into the body has to include the full definition itself.
class DynamicIndexedFaceSet;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT DynamicIndexedFaceSet : public FlexibleBody {
    Q_OBJECT

  public:
    DynamicIndexedFaceSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~DynamicIndexedFaceSet() override;

  protected:
    std::shared_ptr<Glimra::DynamicIndexedFaceSet> dynamicIndexedFaceSet;
};

}

#endif
