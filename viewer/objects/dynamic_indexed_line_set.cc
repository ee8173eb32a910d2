/*
 * Adds an Inventor line set to the scene part built by FlexibleBody and passes on the index list
 * of the visualisation object, read once at construction, so later changes to the list need a new
 * object.
 */
#include "viewer/objects/dynamic_indexed_line_set.h"

#include <Inventor/nodes/SoIndexedLineSet.h>
#include "visualisation/dynamic_indexed_line_set.h"

namespace GlimraGUI {

DynamicIndexedLineSet::DynamicIndexedLineSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : FlexibleBody(obj, parentItem, soParent, ind), dynamicIndexedLineSet(std::static_pointer_cast<Glimra::DynamicIndexedLineSet>(obj)) {
  setIconFile("indexedlineset.svg");
  addIndexedShape(new SoIndexedLineSet, dynamicIndexedLineSet->getIndices());
}

DynamicIndexedLineSet::~DynamicIndexedLineSet() { dynamicIndexedLineSet.reset(); }

}
