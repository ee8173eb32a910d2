/*
 * Adds no behaviour to IndexedSet, which holds, reads and writes the geometry.
 */
#include "visualisation/indexed_line_set.h"

namespace Glimra {

IndexedLineSet::IndexedLineSet() = default;
IndexedLineSet::~IndexedLineSet() = default;

}
