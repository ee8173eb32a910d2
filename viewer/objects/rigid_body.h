// Viewer object behind every rigid shape: the transformation nodes that carry the shape, moved
// each frame from the body's data rows (time, x, y, z, alpha, beta, gamma, color), the frame
// symbols, the path of the reference frame, the initial transformation and the scale factor.
#ifndef GLIMRAGUI_RIGID_BODY_H
#define GLIMRAGUI_RIGID_BODY_H

#include <cstdint>
#include "viewer/objects/dynamic_colored_body.h"
#include "viewer/scene/export.h"
#include "visualisation/rigid_body.h"

class SoCoordinate3;
class SoLineSet;
class SoNode;
class SoRotation;
class SoScale;
class SoTranslation;

namespace H5 {
template<class T> class VectorSerie;
}

namespace GlimraGUI {

class TransRotEditor;

class GLIMRAGUI_EXPORT RigidBody : public DynamicColoredBody {
    Q_OBJECT

  public:
    RigidBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~RigidBody() override;

    double update() override;
    QString getInfo() override;
    // Lets the main window's camera follow this body.
    void moveCameraWithSlot();

    SoSeparator *getBodySeparator() const { return bodySeparator; }
    SoTranslation *getBodyTranslation() const { return bodyTranslation; }
    SoRotation *getCameraRotation() const { return cameraRotation; }

  protected:
    void createProperties() override;
    // Shows the row that update() read: translation, angles, camera rotation, colour.
    void applyRow(const double *values);
    // Reads row i into `row` (zeros outside the rows) and returns it. Only once the body
    // has rows. Straight from the series, so that a frame allocates nothing.
    const double *readRow(int i);

    // The row update() showed last.
    double row[Glimra::RigidBody::columns]{};

    std::shared_ptr<Glimra::RigidBody> visualRigidBody;
    // The reference frame's symbol; null while it is not shown.
    SoNode *referenceFrameSymbol{nullptr};
    // The path's points and line; null while the path is not drawn.
    SoCoordinate3 *pathPoints{nullptr};
    SoLineSet *pathLineSet{nullptr};
    std::int32_t pathLastFrame{-1};
    SoRotation *bodyRotation;
    SoRotation *cameraRotation;
    SoTranslation *bodyTranslation;
    SoScale *referenceFrameSymbolScale;
    SoScale *localFrameSymbolScale;
    SoSeparator *bodySeparator;
    TransRotEditor *initialTransformEditor{nullptr};
    // The initial translation and rotation, made by initialTransform (null while both are
    // identity and no editor moves them).
    SoGroup *initialTransformGroup{nullptr};
    SoGroup *initialTransform();
    // The series of the visual body, the one its rows come from (null without data).
    H5::VectorSerie<double> *poseSerie{nullptr};
    bool poseSerieResolved{false};
};

}

#endif
