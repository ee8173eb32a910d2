#ifndef GLIMRA_INDEXED_FACE_SET_H
#define GLIMRA_INDEXED_FACE_SET_H

#include "visualisation/export.h"
#include "visualisation/indexed_set.h"

namespace Glimra {

//! Polygons over vertices; the viewer fills each polygon of the index list.
class GLIMRA_EXPORT IndexedFaceSet : public IndexedSet {
    friend class ObjectFactory;

  protected:
    IndexedFaceSet();
    IndexedFaceSet(const IndexedFaceSet &) = default;
    ~IndexedFaceSet() override;
};

}

#endif
