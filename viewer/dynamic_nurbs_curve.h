// A NURBS curve whose knots and counts are fixed while its control points, their weights and
// one colour value per control point come from the body's row of each frame (time, then x, y,
// z, weight, colour value per control point), in the coordinates of the body's parent.
#ifndef GLIMRAGUI_DYNAMIC_NURBS_CURVE_H
#define GLIMRAGUI_DYNAMIC_NURBS_CURVE_H

#include <memory>
#include "viewer/dynamic_colored_body.h"
#include "viewer/export.h"

class SoCoordinate4;

namespace Glimra {
class DynamicNurbsCurve;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT DynamicNurbsCurve : public DynamicColoredBody {
    Q_OBJECT

  public:
    // Counts, knots or a row layout that do not fit together are reported (Warn) and the body
    // draws nothing.
    DynamicNurbsCurve(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~DynamicNurbsCurve() override;

    // Control points and colours of the current frame; a row of another length than 1 + 5 n
    // hides the curve (reported once). Reads one row; allocates nothing else.
    double update() override;

    SoCoordinate4 *getControlPointCoord() const { return controlPointCoord; }
    // Shows the NURBS node only while its control points are all there.
    SoSwitch *getNurbsSwitch() const { return nurbsSwitch; }

  protected:
    std::shared_ptr<Glimra::DynamicNurbsCurve> dynamicNurbsCurve;
    SoCoordinate4 *controlPointCoord;
    SoSwitch *nurbsSwitch;
    int controlPoints{0};
    bool valid{false};
    bool rowErrorReported{false};
};

}

#endif
