/*
 * Draws the vertices of a point set through a coordinate node followed by a point node, which by
 * default draws every coordinate.
 */
#include "viewer/objects/point_set.h"

#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include "viewer/objects/vertex_list.h"
#include "visualisation/point_set.h"

namespace GlimraGUI {

PointSet::PointSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                   int ind)
    : RigidBody(obj, parentItem, soParent, ind), pointSet(std::static_pointer_cast<Glimra::PointSet>(obj)) {
  setIconFile("pointset.svg");
  auto *coord = new SoCoordinate3;
  // This reference lets unref free the node when a vertex is refused. On success the separator
  // holds its own.
  coord->ref();
  if (!vertexPoints(pointSet->getVertexPositions(), coord)) {
    coord->unref();
    reportShapeInput(pointSet->getFullName(), "a vertex has fewer than 3 numbers; nothing is drawn.");
    // The object stays in the tree, without points.
    return;
  }
  bodySeparator->addChild(coord);
  coord->unref();
  bodySeparator->addChild(new SoPointSet);
}

PointSet::~PointSet() { pointSet.reset(); }

void PointSet::createProperties() { RigidBody::createProperties(); }

}
