// Viewer object of every visualisation body (an object with time-dependent data rows): follows
// the main window's frame field, reports its row count and time step, draws the outline and the
// silhouette edges and registers itself in the body map. GUI thread only.
#ifndef GLIMRAGUI_BODY_H
#define GLIMRAGUI_BODY_H

#include <map>
#include <memory>
#include "viewer/scene/export.h"
#include "viewer/objects/object.h"

class SoCoordinate3;
class SoDrawStyle;
class SoFieldSensor;
class SoIndexedLineSet;
class SoLineSet;
class SoNode;

namespace Glimra {
class Body;
}

namespace GlimraGUI {

class EdgeCalculation;

class GLIMRAGUI_EXPORT Body : public Object {
    Q_OBJECT

  public:
    Body(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Body() override;

    static void frameSensorCB(void *data, SoSensor *sensor);
    //! Shows the current frame as a change of the frame field would, without telling every
    //! other body (nothing for a body that does not follow the frame).
    void showFrame();
    // Widens or narrows the main window's frame range to rows - 1 and sets its time step
    // (messages on the status bar and the Warn stream when the range shrinks or dt differs).
    void resetAnimRange(int numOfRows, double dt);
    static void shilouetteEdgeFrameOrCameraSensorCB(void *data, SoSensor *sensor);

    // Shows the current frame's row; returns its simulation time (0 without rows; NaN is
    // ignored by the frame callback). Throws when the data file cannot be read (a file cut
    // short): the frame callback reports that once per body and keeps the last pose.
    virtual double update() = 0;

    // The outline sub-graph; the concrete shape inserts it next to its shape.
    SoSwitch *getOutLineSwitch() const { return outLineSwitch; }
    SoSeparator *getOutLineSeparator() const { return outLineSeparator; }

    // Scene node (the body's objectSeparator) to body; the main window finds picked bodies here.
    static std::map<SoNode *, Body *> &bodyMap();

  protected:
    void createProperties() override;
    // A switch (shown or not) holding a green polyline, empty at first: the path of a point.
    static SoSwitch *makePath(bool shown, SoCoordinate3 *&points, SoLineSet *&line);

    // Null for a body drawn in the scene's default style.
    SoDrawStyle *drawStyleNode{nullptr};
    SoFieldSensor *shilouetteEdgeFrameSensor;
    SoFieldSensor *shilouetteEdgeOrientationSensor;
    // The silhouette's nodes; null while it is not drawn.
    SoCoordinate3 *shilouetteEdgeCoordinates{nullptr};
    SoIndexedLineSet *shilouetteEdgeLineSet{nullptr};
    bool edgeDataStale{true};
    bool readErrorReported{false};
    EdgeCalculation *edgeCalculation{nullptr};
    SoFieldSensor *frameSensor{nullptr};
    std::shared_ptr<Glimra::Body> visualBody;
    SoSwitch *outLineSwitch;
    SoSeparator *outLineSeparator;
    SoSeparator *shilouetteEdgeSeparator{nullptr};
};

}

#endif
