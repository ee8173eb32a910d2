// A NURBS curve fixed in the body's frame, tessellated by the scene's complexity; no outline.
#ifndef GLIMRAGUI_NURBS_CURVE_H
#define GLIMRAGUI_NURBS_CURVE_H

#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class NurbsCurve;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT NurbsCurve : public RigidBody {
    Q_OBJECT

  public:
    NurbsCurve(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~NurbsCurve() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::NurbsCurve> nurbsCurve;
};

}

#endif
