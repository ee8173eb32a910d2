// The trajectory of a point: one polyline of a fixed colour through the positions of frames 0
// to the current frame. Rows are read once as the animation moves forward; stepping back only
// shortens the drawn line.
#ifndef GLIMRAGUI_PATH_H
#define GLIMRAGUI_PATH_H

#include <memory>
#include "viewer/objects/body.h"
#include "viewer/scene/export.h"

class SoCoordinate3;
class SoLineSet;

namespace Glimra {
class Path;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT Path : public Body {
    Q_OBJECT

  public:
    Path(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~Path() override;

    // Reads the current frame's row (its time is the result) and, going forward, the rows
    // after the last one read up to the current frame.
    double update() override;
    // Ends in the position of the current frame once that point is known; without it the
    // position line is left out.
    QString getInfo() override;

    SoCoordinate3 *getPathCoord() const { return pathCoord; }
    SoLineSet *getPathLine() const { return pathLine; }

  protected:
    void createProperties() override;

    SoCoordinate3 *pathCoord;
    SoLineSet *pathLine;
    int pathMaxFrameRead{-1};
    std::shared_ptr<Glimra::Path> path;
};

}

#endif
