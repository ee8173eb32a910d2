// A closed cross-section (the contour) swept along a spine whose points and twist angles come
// from the body's row of each frame, drawn by a VRML extrusion node.
#ifndef GLIMRAGUI_SPINE_EXTRUSION_H
#define GLIMRAGUI_SPINE_EXTRUSION_H

#include <Inventor/SbVec3f.h>
#include <memory>
#include <vector>
#include "viewer/objects/dynamic_colored_body.h"
#include "viewer/scene/export.h"

class SoVRMLExtrusion;

namespace Glimra {
class SpineExtrusion;
}

namespace GlimraGUI {

// The vector's length; divides it by that length when above the single-precision epsilon.
GLIMRAGUI_EXPORT float normalizeVector(SbVec3f &v);
// The z axis of the cross-section plane at spine point k of an open spine of n >= 2 points p
// (the VRML 97 Extrusion rule), or (0, 0, 0) where it is undefined (straight or n == 2).
GLIMRAGUI_EXPORT SbVec3f spineZAxis(const SbVec3f *p, int k, int n);

class GLIMRAGUI_EXPORT SpineExtrusion : public DynamicColoredBody {
    Q_OBJECT

  public:
    // A data set whose rows do not hold 1 + 4n values, a state offset of other than 4n values or
    // a spine of fewer than two points is reported (Warn) and draws nothing.
    SpineExtrusion(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                   int ind);
    ~SpineExtrusion() override;

    // Reads one row, adds the state offset, rewrites spine and orientation in place. A row of
    // another length than 1 + 4n empties the spine (reported once).
    double update() override;
    // Spine and orientation from a vector laid out like a row (index 0 ignored) of 1 + 4n values.
    void setIvSpine(const std::vector<double> &data);

    SoVRMLExtrusion *getExtrusion() const { return extrusion; }
    double getAdditionalTwist() const { return additionalTwist; }
    bool isCollinear() const { return collinear; }
    int getNumberOfSpinePoints() const { return numberOfSpinePoints; }

  protected:
    void createProperties() override;
    // Row length and state offset fit the spine and the spine has two points or more.
    bool drawable{false};
    bool rowErrorReported{false};
    void clearSpine();

    SoVRMLExtrusion *extrusion;
    int numberOfSpinePoints{0};
    SbVec3f twistAxis{0, 1, 0};
    bool collinear{true};
    double additionalTwist{0};
    std::vector<double> stateOffSet;
    std::shared_ptr<Glimra::SpineExtrusion> spineExtrusion;
};

}

#endif
