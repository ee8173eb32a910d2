// What the point, line and face sets share: their vertex rows as single-precision points and
// their index lists with every polyline or face that names no vertex taken out.
#ifndef GLIMRAGUI_VERTEX_LIST_H
#define GLIMRAGUI_VERTEX_LIST_H

#include <Inventor/SbVec3f.h>
#include <cstdint>
#include <string>
#include <vector>
#include "viewer/scene/export.h"

class SoCoordinate3;
class SoMFInt32;
class SoNode;
class SoSeparator;
class SoSwitch;

namespace GlimraGUI {

// The first three numbers of each row. False (and nothing set) when a row has fewer than three:
// the caller reports it and draws nothing.
GLIMRAGUI_EXPORT bool vertexPoints(const std::vector<std::vector<double>> &rows, SoCoordinate3 *coord);

// The runs of indices (each ended by -1 or the list's end) whose entries all lie in [0, count),
// each closed by -1; dropped counts the runs left out. O(size), one allocation.
GLIMRAGUI_EXPORT std::vector<int32_t> checkedIndices(const std::vector<int> &indices, int count, int &dropped);

// The control-point node of a NURBS shape: SoCoordinate3 when the first point has 3 numbers,
// else SoCoordinate4 of the first four numbers of each point (as stored). Null when the list is
// empty or a point is shorter than the kind needs; what is wrong goes to problem.
GLIMRAGUI_EXPORT SoNode *controlPointNode(const std::vector<std::vector<double>> &points, std::string &problem);

// Adds to body the coordinates of the vertices and shape with the checked indices in
// coordIndex, then the outline switch; a short vertex row or runs naming no vertex are reported
// naming the object (a short row draws nothing).
GLIMRAGUI_EXPORT void addIndexedShape(const std::vector<std::vector<double>> &vertices, const std::vector<int> &indices,
                                      const std::string &fullName, SoNode *shape, SoMFInt32 &coordIndex,
                                      SoSeparator *body, SoSwitch *outLineSwitch);

// Reports a shape's bad input on the status bar and the Warn stream, naming the object.
GLIMRAGUI_EXPORT void reportShapeInput(const std::string &fullName, const std::string &what);

}

#endif
