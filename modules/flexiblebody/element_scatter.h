#ifndef JORVAK_FLEXIBLEBODY_ELEMENT_SCATTER_H
#define JORVAK_FLEXIBLEBODY_ELEMENT_SCATTER_H

// Adding a finite element's vector or matrix into the body's global one: element coordinate
// i is global coordinate offset + index(i) (index: int -> int, the body's own numbering of
// the element's coordinates). A body's rows may be the last of a larger block (a graph
// extends it in front): the offsets say where they start. O(n²) for n element coordinates;
// allocates nothing.

#include "matrix/matrices.h"

namespace JorvakFlexibleBody {

template <class Index>
void addElementVector(int n, Index index, int offset, const talvix::Vec &local, talvix::Vec &global) {
  for (int i = 0; i < n; ++i) global.e(offset + index(i)) += local.e(i);
}

template <class Index>
void addElementMatrix(int n, Index index, int rowOffset, int colOffset, const talvix::Mat &local, talvix::Mat &global) {
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) global.e(rowOffset + index(i), colOffset + index(j)) += local.e(i, j);
}

// Each unordered pair of element coordinates once: distinct element coordinates have
// distinct global ones, so every stored entry gets its share exactly once.
template <class Index>
void addElementMatrix(int n, Index index, int offset, const talvix::SymMat &local, talvix::SymMat &global) {
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) global(offset + index(i), offset + index(j)) += local(i, j);
}

} // namespace JorvakFlexibleBody

#endif
