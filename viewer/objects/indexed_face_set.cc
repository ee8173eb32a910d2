/*
 * Passes the vertex positions and face indices of the visualisation object to addIndexedShape
 * once, at construction, and leaves everything else to RigidBody.
 */
#include "viewer/objects/indexed_face_set.h"

#include <Inventor/nodes/SoIndexedFaceSet.h>
#include "viewer/objects/vertex_list.h"
#include "visualisation/indexed_face_set.h"

namespace GlimraGUI {

// The cast of obj is unchecked: the caller must pass a Glimra::IndexedFaceSet, or the member
// refers to an object of the wrong type.
IndexedFaceSet::IndexedFaceSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                               int ind)
    : RigidBody(obj, parentItem, soParent, ind), indexedFaceSet(std::static_pointer_cast<Glimra::IndexedFaceSet>(obj)) {
  setIconFile("indexedfaceset.svg");
  auto *shape = new SoIndexedFaceSet;
  addIndexedShape(indexedFaceSet->getVertexPositions(), indexedFaceSet->getIndices(), indexedFaceSet->getFullName(), shape, shape->coordIndex,
                  bodySeparator, outLineSwitch);
}

IndexedFaceSet::~IndexedFaceSet() { indexedFaceSet.reset(); }

void IndexedFaceSet::createProperties() { RigidBody::createProperties(); }

}
