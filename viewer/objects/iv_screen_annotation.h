// An Inventor scene drawn in screen space over the 3D view. Each data column drives the value
// field of a carrier node named by its column label, which the scene may connect to; nodes
// named as path origins leave a polyline of their positions, frame by frame.
#ifndef GLIMRAGUI_IV_SCREEN_ANNOTATION_H
#define GLIMRAGUI_IV_SCREEN_ANNOTATION_H

#include <memory>
#include <vector>
#include "viewer/objects/body.h"
#include "viewer/scene/export.h"

class SoAlphaTest;
class SoCoordinate3;
class SoGetMatrixAction;
class SoLineSet;
class SoPath;

namespace Glimra {
class IvScreenAnnotation;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT IvScreenAnnotation : public Body {
    Q_OBJECT

  public:
    IvScreenAnnotation(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                       int ind);
    ~IvScreenAnnotation() override;

    // Sets the column nodes from the current frame's row and computes the path points of the
    // frames not yet traced, each row read once. Returns NaN: the rows hold no time.
    double update() override;

    SoSeparator *getAnnotationSeparator() const { return annotationSep; }
    const std::vector<SoAlphaTest *> &getColumnNodes() const { return columnNodes; }
    const std::vector<SoCoordinate3 *> &getPathCoords() const { return pathCoords; }
    const std::vector<SoLineSet *> &getPathLines() const { return pathLines; }

  protected:
    // Sets column node i to row[i] for the columns the row holds.
    void setColumns(const std::vector<double> &row);

    std::shared_ptr<Glimra::IvScreenAnnotation> ivScreenAnnotation;
    SoSeparator *annotationSep;
    // The read scene (null when reading failed), referenced by this object.
    SoSeparator *scene{nullptr};
    std::vector<SoAlphaTest *> columnNodes;
    std::vector<SoCoordinate3 *> pathCoords;
    std::vector<SoLineSet *> pathLines;
    std::vector<SoPath *> pathOrigins;
    // The separators holding a polyline each, inside the read scene; removed with this object.
    std::vector<std::pair<SoGroup *, SoSeparator *>> pathSeparators;
    SoGetMatrixAction *pathMatrixAction{nullptr};
    int pathMaxFrameRead{-1};
};

}

#endif
