/*
 * Adds a point set to the scene part built by FlexibleBody.
 */
#include "viewer/objects/dynamic_point_set.h"

#include <Inventor/nodes/SoPointSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include "visualisation/dynamic_point_set.h"

namespace GlimraGUI {

DynamicPointSet::DynamicPointSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                 SoGroup *soParent, int ind)
    : FlexibleBody(obj, parentItem, soParent, ind), dynamicPointSet(std::static_pointer_cast<Glimra::DynamicPointSet>(obj)) {
  setIconFile("pointset.svg");
  // The node keeps its default numPoints, which in Inventor means all remaining coordinates, so
  // the number of vertices need not be given here.
  objectSeparator->addChild(new SoPointSet);
}

DynamicPointSet::~DynamicPointSet() { dynamicPointSet.reset(); }

}
