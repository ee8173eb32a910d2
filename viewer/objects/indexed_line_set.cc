/*
 * Turns the vertex positions and line indices of the visualisation object into one Coin line set
 * while the body is constructed; the remaining behaviour is RigidBody's.
 */
#include "viewer/objects/indexed_line_set.h"

#include <Inventor/nodes/SoIndexedLineSet.h>
#include "viewer/objects/vertex_list.h"
#include "visualisation/indexed_line_set.h"

namespace GlimraGUI {

// As the static cast checks nothing at run time, obj has to be a Glimra::IndexedLineSet already
// when it arrives here.
IndexedLineSet::IndexedLineSet(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                               int ind)
    : RigidBody(obj, parentItem, soParent, ind), indexedLineSet(std::static_pointer_cast<Glimra::IndexedLineSet>(obj)) {
  setIconFile("indexedlineset.svg");
  auto *shape = new SoIndexedLineSet;
  addIndexedShape(indexedLineSet->getVertexPositions(), indexedLineSet->getIndices(), indexedLineSet->getFullName(), shape, shape->coordIndex,
                  bodySeparator, outLineSwitch);
}

IndexedLineSet::~IndexedLineSet() { indexedLineSet.reset(); }

void IndexedLineSet::createProperties() { RigidBody::createProperties(); }

}
