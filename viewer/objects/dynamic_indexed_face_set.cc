/*
 * Shows a flexible body as a set of indexed faces: once FlexibleBody is constructed, the
 * constructor passes a new SoIndexedFaceSet and the body's indices to addIndexedShape and leaves
 * everything else to the base class.
 */
#include "viewer/objects/dynamic_indexed_face_set.h"

#include <Inventor/nodes/SoIndexedFaceSet.h>
#include "visualisation/dynamic_indexed_face_set.h"

namespace GlimraGUI {

DynamicIndexedFaceSet::DynamicIndexedFaceSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent, int ind)
    : FlexibleBody(obj, parentItem, soParent, ind), dynamicIndexedFaceSet(std::static_pointer_cast<Glimra::DynamicIndexedFaceSet>(obj)) {
  setIconFile("indexedfaceset.svg");
  addIndexedShape(new SoIndexedFaceSet, dynamicIndexedFaceSet->getIndices());
}

DynamicIndexedFaceSet::~DynamicIndexedFaceSet() { dynamicIndexedFaceSet.reset(); }

}
