// Closed planar contours in the body's x-y plane extruded along +z: side walls with smooth or
// creased normals point by point, caps tessellated under a winding rule (inner contours can cut
// holes), and an outline of the contours at both ends with a vertical line at each crease.
#ifndef GLIMRAGUI_EXTRUSION_H
#define GLIMRAGUI_EXTRUSION_H

#include <Inventor/SbVec2f.h>
#include <utility>
#include <vector>
#include "viewer/scene/export.h"
#include "viewer/objects/rigid_body.h"
#include "visualisation/polygon_point.h"

namespace Glimra {
class Extrusion;
}

namespace GlimraGUI {

// The incoming and outgoing right-hand edge normals (unit length; a zero-length edge gives 0)
// of point i of the closed contour; a point whose border value is not 1 is smooth and gets
// their unnormalised sum for both.
GLIMRAGUI_EXPORT std::pair<SbVec2f, SbVec2f>
contourPointNormals(const std::vector<std::shared_ptr<Glimra::PolygonPoint>> &contour, std::size_t i);

class GLIMRAGUI_EXPORT Extrusion : public RigidBody {
    Q_OBJECT

  public:
    Extrusion(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Extrusion() override;

  protected:
    void createProperties() override;
    std::shared_ptr<Glimra::Extrusion> extrusion;
};

}

#endif
