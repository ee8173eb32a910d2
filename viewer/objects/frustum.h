// A truncated cone about z, optionally a tube (a coaxial conical hole), a flat disk or ring when
// its height is 0. The top face lies at z = 0, the base at z = -height; 30 segments.
#ifndef GLIMRAGUI_FRUSTUM_H
#define GLIMRAGUI_FRUSTUM_H

#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class Frustum;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT Frustum : public RigidBody {
    Q_OBJECT

  public:
    Frustum(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Frustum() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Frustum> frustum;
};

}

#endif
