// A crown gear: straight-flanked teeth standing on one face of a disc about the body's y axis,
// tips at y = +module, running radially across a ring of the given width.
#ifndef GLIMRAGUI_PLANAR_GEAR_H
#define GLIMRAGUI_PLANAR_GEAR_H

#include <string>
#include "viewer/scene/export.h"
#include "viewer/objects/gear_mesh.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class PlanarGear;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT PlanarGear : public RigidBody {
    Q_OBJECT

  public:
    PlanarGear(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~PlanarGear() override;

    // The gear's mesh from its parameters. False, with the reason in problem and the mesh left
    // as it was, for parameters it cannot draw.
    static bool mesh(const Glimra::PlanarGear &gear, GearMesh &mesh, std::string &problem);

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::PlanarGear> planarGear;
};

}

#endif
