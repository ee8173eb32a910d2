// What the dynamic NURBS curve and surface share in the scene: the control points and the
// switch of the NURBS node, both filled from the body's row of each frame (time, then x, y,
// z, weight, colour value per control point), in the coordinates of the body's parent.
#ifndef GLIMRAGUI_DYNAMIC_NURBS_BODY_H
#define GLIMRAGUI_DYNAMIC_NURBS_BODY_H

#include <memory>
#include <string>
#include "viewer/objects/dynamic_colored_body.h"
#include "viewer/scene/export.h"

class SoCoordinate4;
class SoSwitch;

namespace Glimra {
class DynamicNurbs;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT DynamicNurbsBody : public DynamicColoredBody {
    Q_OBJECT

  public:
    ~DynamicNurbsBody() override;

    // Control points and colours of the current frame; a row of another length than 1 + 5 n
    // hides the NURBS node (reported once). Reads one row; allocates nothing else.
    double update() override;

    SoCoordinate4 *getControlPointCoord() const { return controlPointCoord; }
    // Shows the NURBS node only while its control points are all there.
    SoSwitch *getNurbsSwitch() const { return nurbsSwitch; }

  protected:
    // `shape` names the body in the reports ("curve", "surface").
    DynamicNurbsBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind,
                     const char *shape);

    // Called by the constructor of the shape once it has checked its counts and knots
    // (`fault` empty when they fit): checks the row layout for n control points, reports a
    // fault (the body then draws nothing), sets the animation range and adds the control
    // points and the switch. True when the shape is to add its NURBS node to nurbsSwitch.
    bool setUp(std::string fault, long long n);

    std::shared_ptr<Glimra::DynamicNurbs> dynamicNurbs;
    SoCoordinate4 *controlPointCoord{nullptr};
    SoSwitch *nurbsSwitch{nullptr};
    int controlPoints{0};
    bool valid{false};
    bool rowErrorReported{false};

  private:
    const char *shape;
};

}

#endif
