// A NURBS surface whose knots and counts are fixed while its control points, their weights and
// one colour value per control point come from the body's row of each frame (time, then x, y,
// z, weight, colour value per control point), in the coordinates of the body's parent.
#ifndef GLIMRAGUI_DYNAMIC_NURBS_SURFACE_H
#define GLIMRAGUI_DYNAMIC_NURBS_SURFACE_H

#include <memory>
#include "viewer/objects/dynamic_nurbs_body.h"
#include "viewer/scene/export.h"

namespace Glimra {
class DynamicNurbsSurface;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT DynamicNurbsSurface : public DynamicNurbsBody {
    Q_OBJECT

  public:
    // Counts, knots or a row layout that do not fit together are reported (Warn) and the body
    // draws nothing.
    DynamicNurbsSurface(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~DynamicNurbsSurface() override;

  protected:
    std::shared_ptr<Glimra::DynamicNurbsSurface> dynamicNurbsSurface;
};

}

#endif
