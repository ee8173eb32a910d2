/*
 * Feeds a body's coordinate and material nodes from the row of the current frame. A derived class
 * hands its primitive to addIndexedShape, which filters and stores the indices but leaves the
 * shape empty; update then inserts them together with the first row of the right length. The
 * emptied flag links the two: while it is set, the shape draws nothing and the next fitting row
 * has to restore the indices.
 */
#include "viewer/objects/flexible_body.h"

#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedShape.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoSwitch.h>
#include <algorithm>
#include "viewer/objects/bad_data_report.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/per_vertex_color.h"
#include "visualisation/flexible_body.h"

namespace GlimraGUI {

FlexibleBody::FlexibleBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                           int ind)
    : DynamicColoredBody(obj, parentItem, soParent, ind, true),
      flexibleBody(std::static_pointer_cast<Glimra::FlexibleBody>(obj)),
      numberOfVertices(std::max(0, flexibleBody->getNumberOfVertexPositions())) {
  setIconFile("flexiblebody.svg");
  // A file of flexible bodies alone must play too, so they report their rows like the others.
  const int rows = flexibleBody->getRows();
  // The time step is taken from the first two rows, so times 0 and 0.01 give 0.01; with fewer than
  // two rows there is no step and 0 is passed.
  resetAnimRange(rows, rows >= 2 ? flexibleBody->getRow(1)[0] - flexibleBody->getRow(0)[0] : 0);
  // At least one colour stays in the node even when the body has no vertices.
  materialNode->diffuseColor.setNum(std::max(1, numberOfVertices));
  materialNode->specularColor.setNum(std::max(1, numberOfVertices));
  vertex = new SoCoordinate3;
  vertex->point.setNum(0);
  objectSeparator->addChild(vertex);
  objectSeparator->addChild(outLineSwitch);
}

FlexibleBody::~FlexibleBody() { flexibleBody.reset(); }

// With n = 5, the list 0, 1, 2, -1, 1, 7, -1, 2, 0 becomes 0, 1, 2, -1, 2, 0: the 7 costs its
// whole run, and the last run is kept although no -1 ends it. A value below -1 does not end a run
// but makes it invalid.
std::vector<int> FlexibleBody::keepValidRuns(const std::vector<int> &indices, int n, bool &dropped) {
  std::vector<int> kept;
  kept.reserve(indices.size());
  dropped = false;
  for (std::size_t begin = 0; begin < indices.size();) {
    std::size_t end = begin;
    bool valid = true;
    while (end < indices.size() && indices[end] != -1) {
      valid = valid && indices[end] >= 0 && indices[end] < n;
      ++end;
    }
    if (valid)
      kept.insert(kept.end(), indices.begin() + begin, indices.begin() + std::min(end + 1, indices.size()));
    else
      dropped = true;
    begin = end + 1;
  }
  return kept;
}

// Keeps a single shape: a second call would replace the indices and the pointer that update works
// with.
void FlexibleBody::addIndexedShape(SoIndexedShape *shape, const std::vector<int> &indices) {
  bool dropped;
  shapeIndices = keepValidRuns(indices, numberOfVertices, dropped);
  if (dropped)
    reportBadData(visualObject, "indices outside 0 to " + std::to_string(numberOfVertices - 1) +
                                  " (or below -1): their polylines or faces are not drawn");
  indexedShape = shape;
  // The indices go in with the first row that gives every vertex: until then they would name
  // points that do not exist yet.
  shape->coordIndex.setNum(0);
  shape->materialIndex.setNum(0);
  emptied = true;
  objectSeparator->addChild(shape);
}

double FlexibleBody::update() {
  const int frame = static_cast<int>(SceneContext::current()->frameField->getValue());
  const std::vector<double> data = flexibleBody->getRow(frame);
  const int n = numberOfVertices;
  if (data.size() != static_cast<std::size_t>(1 + 4 * n)) {
    // Drawing indices over points that do not exist would read past the coordinates.
    if (!emptied) {
      vertex->point.setNum(0);
      if (indexedShape) {
        indexedShape->coordIndex.setNum(0);
        indexedShape->materialIndex.setNum(0);
      }
      emptied = true;
    }
    reportBadDataOnce(rowErrorReported, visualObject,
                      "row " + std::to_string(frame) + " holds " + std::to_string(data.size()) + " values, not " +
                        std::to_string(1 + 4 * n) + "; the body is not drawn");
    return data.empty() ? 0 : data[0];
  }
  vertex->point.setNum(n);
  SbVec3f *points = vertex->point.startEditing();
  {
    VertexColorWriter colors(materialNode, diffuseColor[0], minimalColorValue, maximalColorValue);
    for (int k = 0; k < n; ++k) {
      // Element 0 of the row is the time, so d starts one element before the vertex: for k = 1,
      // d[1] to d[3] are data[5] to data[7] and the colour value d[4] is data[8].
      const double *d = &data[4 * k];
      colors.set(k, d[4]);
      points[k].setValue(static_cast<float>(d[1]), static_cast<float>(d[2]), static_cast<float>(d[3]));
    }
  }
  // Writes through the raw pointer go unnoticed by the scene graph until this call notifies it.
  vertex->point.finishEditing();
  vertex->point.setDefault(false);
  // Runs only after a gap, so ordinary frames leave the indices alone. It follows the points, so
  // every index already has its vertex. Using one list for both fields gives each vertex its own
  // colour.
  if (emptied && indexedShape) {
    indexedShape->coordIndex.setValues(0, static_cast<int>(shapeIndices.size()), shapeIndices.data());
    indexedShape->materialIndex.setValues(0, static_cast<int>(shapeIndices.size()), shapeIndices.data());
  }
  emptied = false;
  return data[0];
}

}
