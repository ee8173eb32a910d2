#ifndef GLIMRA_ROW_BUFFER_H
#define GLIMRA_ROW_BUFFER_H

// Rows of a width known only at run time: the values go through a buffer sized when the
// series is created, so appending allocates nothing whatever the row's type.

#include <cstddef>
#include <vector>

namespace Glimra {
namespace Detail {

//! Copies `row` (any sequence with size() and operator[]) into `buffer`; false, and nothing
//! copied, when the sizes differ.
template<class Row> bool copyRow(const Row &row, std::vector<double> &buffer) {
  if (static_cast<std::size_t>(row.size()) != buffer.size())
    return false;
  for (std::size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = row[i];
  return true;
}

}
}

#endif
