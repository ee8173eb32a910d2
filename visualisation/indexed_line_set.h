#ifndef GLIMRA_INDEXED_LINE_SET_H
#define GLIMRA_INDEXED_LINE_SET_H

#include "visualisation/export.h"
#include "visualisation/indexed_set.h"

namespace Glimra {

//! Polylines through vertices; the viewer draws the index list as open lines.
class GLIMRA_EXPORT IndexedLineSet : public IndexedSet {
    friend class ObjectFactory;

  protected:
    IndexedLineSet();
    IndexedLineSet(const IndexedLineSet &) = default;
    ~IndexedLineSet() override;
};

}

#endif
