// The vertices of a point set drawn as points, in the body's frame.
#ifndef GLIMRAGUI_POINT_SET_H
#define GLIMRAGUI_POINT_SET_H

#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class PointSet;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT PointSet : public RigidBody {
    Q_OBJECT

  public:
    PointSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~PointSet() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::PointSet> pointSet;
};

}

#endif
