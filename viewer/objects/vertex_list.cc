/*
 * Turns vertex, index and control-point lists into Coin coordinate nodes and index fields,
 * checking sizes and ranges before Coin sees the data. For an indexed shape, the vertices fill a
 * coordinate node, the indices are filtered against the vertex count, and both go under the
 * caller's separator with problems reported on the way. controlPointNode stands apart: it hands
 * its problem text back to the caller.
 */
#include "viewer/objects/vertex_list.h"

#include <QString>
#include <Inventor/fields/SoMFInt32.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoCoordinate4.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include "viewer/scene/utils.h"

namespace GlimraGUI {

bool vertexPoints(const std::vector<std::vector<double>> &rows, SoCoordinate3 *coord) {
  // All rows are checked before the field is touched, so a false return leaves coord as it was. An
  // empty list passes and sets zero points.
  for (const auto &r : rows)
    if (r.size() < 3)
      return false;
  coord->point.setNum(static_cast<int>(rows.size()));
  SbVec3f *p = coord->point.startEditing();
  for (std::size_t i = 0; i < rows.size(); ++i)
    p[i].setValue(static_cast<float>(rows[i][0]), static_cast<float>(rows[i][1]), static_cast<float>(rows[i][2]));
  coord->point.finishEditing();
  return true;
}

// With count 4, {0, 1, 2, -1, 5, 1, -1, -1, 2, 0} gives {0, 1, 2, -1, 2, 0, -1} and dropped 1: 5
// is out of range, the empty run between two -1 is skipped uncounted, and the open last run gets
// its -1.
std::vector<int32_t> checkedIndices(const std::vector<int> &indices, int count, int &dropped) {
  std::vector<int32_t> out;
  out.reserve(indices.size() + 1);
  dropped = 0;
  std::size_t begin = 0;
  while (begin < indices.size()) {
    std::size_t end = begin;
    bool good = true;
    for (; end < indices.size() && indices[end] != -1; ++end)
      if (indices[end] < 0 || indices[end] >= count)
        good = false;
    if (end > begin) {
      if (good) {
        out.insert(out.end(), indices.begin() + begin, indices.begin() + end);
        out.push_back(-1);
      } else
        ++dropped;
    }
    begin = end + 1;
  }
  return out;
}

SoNode *controlPointNode(const std::vector<std::vector<double>> &points, std::string &problem) {
  if (points.empty()) {
    problem = "no control points; nothing is drawn.";
    return nullptr;
  }
  // The first point alone picks the kind: after a first point of 3 numbers a later fourth number
  // is ignored, while a first point of 2 numbers needs 4 and fails.
  const std::size_t need = points[0].size() == 3 ? 3 : 4;
  for (const auto &p : points)
    if (p.size() < need) {
      problem = "a control point has fewer than " + std::to_string(need) + " numbers; nothing is drawn.";
      return nullptr;
    }
  if (need == 3) {
    auto *coord = new SoCoordinate3;
    coord->point.setNum(static_cast<int>(points.size()));
    SbVec3f *v = coord->point.startEditing();
    for (std::size_t i = 0; i < points.size(); ++i)
      v[i].setValue(static_cast<float>(points[i][0]), static_cast<float>(points[i][1]),
                    static_cast<float>(points[i][2]));
    coord->point.finishEditing();
    return coord;
  }
  auto *coord = new SoCoordinate4;
  coord->point.setNum(static_cast<int>(points.size()));
  SbVec4f *v = coord->point.startEditing();
  for (std::size_t i = 0; i < points.size(); ++i)
    v[i].setValue(static_cast<float>(points[i][0]), static_cast<float>(points[i][1]), static_cast<float>(points[i][2]),
                  static_cast<float>(points[i][3]));
  coord->point.finishEditing();
  return coord;
}

void addIndexedShape(const std::vector<std::vector<double>> &vertices, const std::vector<int> &indices,
                     const std::string &fullName, SoNode *shape, SoMFInt32 &coordIndex, SoSeparator *body,
                     SoSwitch *outLineSwitch) {
  // Held so that the closing unref frees a node that did not enter body. After a short vertex row,
  // a shape that nobody else references is destroyed here.
  shape->ref();
  auto *coord = new SoCoordinate3;
  coord->ref();
  if (vertexPoints(vertices, coord)) {
    // Coin reads whatever an index names: runs that name no vertex are left out.
    int dropped = 0;
    const std::vector<int32_t> checked = checkedIndices(indices, static_cast<int>(vertices.size()), dropped);
    if (dropped > 0)
      reportShapeInput(fullName, std::to_string(dropped) + " index run(s) name no vertex and are not drawn.");
    coordIndex.setValues(0, static_cast<int>(checked.size()), checked.data());
    // setValues never shrinks the field: 7 values written over 10 would leave 3 old ones behind.
    coordIndex.setNum(static_cast<int>(checked.size())); // empty when no run is left
    // Coordinates reach a shape through traversal order, so coord has to precede it.
    body->addChild(coord);
    body->addChild(shape);
  } else
    reportShapeInput(fullName, "a vertex has fewer than 3 numbers; nothing is drawn.");
  coord->unref();
  shape->unref();
  body->addChild(outLineSwitch);
}

void reportShapeInput(const std::string &fullName, const std::string &what) {
  Utils::statusBarAndWarn(QString("%1: %2").arg(QString::fromStdString(fullName), QString::fromStdString(what)));
}

}
