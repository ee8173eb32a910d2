// Base of the bodies given as vertex sets whose positions and colour values change per frame:
// one coordinate node and per-vertex material colours, both rewritten in place from the row of
// the current frame. The point, line and face sets add the primitive.
#ifndef GLIMRAGUI_FLEXIBLE_BODY_H
#define GLIMRAGUI_FLEXIBLE_BODY_H

#include <memory>
#include <vector>
#include "viewer/objects/dynamic_colored_body.h"
#include "viewer/scene/export.h"

class SoCoordinate3;
class SoIndexedShape;

namespace Glimra {
class FlexibleBody;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT FlexibleBody : public DynamicColoredBody {
    Q_OBJECT

  public:
    FlexibleBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind);
    ~FlexibleBody() override;

    // Positions and colours of every vertex from the current frame's row (1 + 4n values: time,
    // then x, y, z, colour value per vertex); returns the time. A row of another length empties
    // the shape (reported once). Allocates nothing beyond the row.
    double update() override;

    // Keeps the polylines or faces (runs ended by -1) whose indices all lie in [0, n); a run
    // with another index is dropped. Sets dropped when one was.
    static std::vector<int> keepValidRuns(const std::vector<int> &indices, int n, bool &dropped);

    SoCoordinate3 *getVertex() const { return vertex; }
    // The line or face set (null for the point set).
    SoIndexedShape *getIndexedShape() const { return indexedShape; }

  protected:
    // Appends shape to the body's separator; coordIndex and materialIndex are both set to the
    // runs of indices that name existing vertices (a Warn line when some are dropped) once a
    // row has given the vertices.
    void addIndexedShape(SoIndexedShape *shape, const std::vector<int> &indices);

    std::shared_ptr<Glimra::FlexibleBody> flexibleBody;
    SoCoordinate3 *vertex;
    int numberOfVertices;
    // The indices the indexed shape draws; emptied with the points while a row does not fit.
    SoIndexedShape *indexedShape{nullptr};
    std::vector<int> shapeIndices;
    bool emptied{false};
    bool rowErrorReported{false};
};

}

#endif
