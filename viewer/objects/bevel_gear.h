// A bevel gear about the body's z axis: generated flanks between the tip and root cones,
// sampled at turning angles that a root finder places on those cones.
#ifndef GLIMRAGUI_BEVEL_GEAR_H
#define GLIMRAGUI_BEVEL_GEAR_H

#include <string>
#include "viewer/scene/export.h"
#include "viewer/objects/gear_mesh.h"
#include "viewer/objects/rigid_body.h"

namespace Glimra {
class BevelGear;
}

namespace GlimraGUI {

// The residual of a flank point against a cone parallel to the pitch cone: zero when the point
// of flank sign s at turning angle eta and face position zeta lies on the cone at normal
// distance e from the pitch cone of cone distance R.
struct GLIMRAGUI_EXPORT Residuum {
    double alpha, beta, delta, R, zeta, e;
    int s;
    double operator()(const double &eta) const;
    // The flank point (X, Y, Z) before the turn about the axis; Z is measured from the apex.
    void flankPoint(double eta, double &X, double &Y, double &Z) const;
};

class GLIMRAGUI_EXPORT BevelGear : public RigidBody {
    Q_OBJECT

  public:
    BevelGear(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~BevelGear() override;

    // The gear's mesh from its parameters. False, with the reason in problem and the mesh left
    // as it was, for parameters it cannot draw.
    static bool mesh(const Glimra::BevelGear &gear, GearMesh &mesh, std::string &problem);

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::BevelGear> bevelGear;
};

}

#endif
