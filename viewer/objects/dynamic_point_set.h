// A flexible body drawn as the vertices as points.
#ifndef GLIMRAGUI_DYNAMIC_POINT_SET_H
#define GLIMRAGUI_DYNAMIC_POINT_SET_H

#include "viewer/objects/flexible_body.h"

namespace Glimra {
class DynamicPointSet;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT DynamicPointSet : public FlexibleBody {
    Q_OBJECT

  public:
    DynamicPointSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~DynamicPointSet() override;

  protected:
    // Points to the same object that the base class receives and shares its ownership, so the data
    // stays alive at least until this viewer object is destroyed.
    std::shared_ptr<Glimra::DynamicPointSet> dynamicPointSet;
};

}

#endif
