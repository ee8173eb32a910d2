// A straight or helical toothed rack along the body's x axis, teeth towards +y, across z.
#ifndef GLIMRAGUI_RACK_H
#define GLIMRAGUI_RACK_H

#include <string>
#include "viewer/scene/export.h"
#include "viewer/objects/gear_mesh.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class Rack;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT Rack : public RigidBody {
    Q_OBJECT

  public:
    Rack(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Rack() override;

    // The gear's mesh from its parameters. False, with the reason in problem and the mesh left
    // as it was, for parameters it cannot draw.
    static bool mesh(const Glimra::Rack &gear, GearMesh &mesh, std::string &problem);

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Rack> rack;
};

}

#endif
