// A spur or helical gear with involute teeth about the body's z axis, toothed outside a wheel or
// inside a ring; the face width is centred on z = 0.
#ifndef GLIMRAGUI_CYLINDRICAL_GEAR_H
#define GLIMRAGUI_CYLINDRICAL_GEAR_H

#include <string>
#include "viewer/scene/export.h"
#include "viewer/objects/gear_mesh.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class CylindricalGear;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT CylindricalGear : public RigidBody {
    Q_OBJECT

  public:
    CylindricalGear(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~CylindricalGear() override;

    // The gear's mesh from its parameters. False, with the reason in problem and the mesh left
    // as it was, for parameters it cannot draw.
    static bool mesh(const Glimra::CylindricalGear &gear, GearMesh &mesh, std::string &problem);

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::CylindricalGear> cylindricalGear;
};

}

#endif
