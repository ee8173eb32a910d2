// A NURBS surface fixed in the body's frame, tessellated by the scene's complexity; no outline.
#ifndef GLIMRAGUI_NURBS_SURFACE_H
#define GLIMRAGUI_NURBS_SURFACE_H

#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class NurbsSurface;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT NurbsSurface : public RigidBody {
    Q_OBJECT

  public:
    NurbsSurface(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~NurbsSurface() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::NurbsSurface> nurbsSurface;
};

}

#endif
