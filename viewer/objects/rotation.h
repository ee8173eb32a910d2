// A closed contour in the body's x-y plane turned about the body's y axis from a start to an end
// angle, one segment per 18 degrees. A full turn is closed; any other span gets two planar caps.
#ifndef GLIMRAGUI_ROTATION_H
#define GLIMRAGUI_ROTATION_H

#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class Rotation;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT Rotation : public RigidBody {
    Q_OBJECT

  public:
    Rotation(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Rotation() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Rotation> rot;
};

}

#endif
