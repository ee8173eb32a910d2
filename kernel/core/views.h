#ifndef JORVAK_CORE_VIEWS_H
#define JORVAK_CORE_VIEWS_H

// Binding of element views to ranges of the system solver's storage. An empty range is
// bound at the start of the storage: storage without elements has no address to offset.

#include "matrix/matrices.h"

namespace Jorvak {

// View v becomes the entries first … first + size − 1 of parent.
template <class AT>
inline void bindView(talvix::Vector<talvix::Ref, AT> &v, const talvix::Vector<talvix::Ref, AT> &parent, int first,
                     int size) {
  v.ref(parent, size > 0 ? talvix::RangeV(first, first + size - 1) : talvix::RangeV(0, -1));
}

// View A becomes the block rows (firstRow, rows) × columns (firstCol, cols) of parent.
inline void bindView(talvix::Mat &A, const talvix::Mat &parent, int firstRow, int rows, int firstCol, int cols) {
  if (rows > 0 && cols > 0)
    A.ref(parent, talvix::RangeV(firstRow, firstRow + rows - 1), talvix::RangeV(firstCol, firstCol + cols - 1));
  else
    A.ref(parent, talvix::RangeV(0, rows - 1), talvix::RangeV(0, cols - 1));
}

// Symmetric view on the diagonal block (first, size) of parent.
inline void bindView(talvix::SymMat &A, const talvix::SymMat &parent, int first, int size) {
  A.ref(parent, size > 0 ? talvix::RangeV(first, first + size - 1) : talvix::RangeV(0, -1));
}

} // namespace Jorvak

#endif
