#ifndef GLIMRA_ROW_BUFFER_H
#define GLIMRA_ROW_BUFFER_H

// Rows of a width known only at run time: the values go through a buffer sized when the
// series is created, so appending allocates nothing whatever the row's type.

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace Glimra {
namespace Detail {

template<class R, class = void> struct HasDoubleData : std::false_type {};
template<class R>
struct HasDoubleData<R, std::void_t<decltype(std::declval<const R &>().data())>>
    : std::is_convertible<decltype(std::declval<const R &>().data()), const double *> {};

//! The values of `row` (any sequence with size() and operator[]) as buffer.size()
//! contiguous doubles: the row's own storage when it has one, else a copy in `buffer`;
//! null when the sizes differ.
template<class Row> const double *rowValues(const Row &row, std::vector<double> &buffer) {
  if (static_cast<std::size_t>(row.size()) != buffer.size())
    return nullptr;
  if constexpr (HasDoubleData<Row>::value)
    return row.data();
  else {
    for (std::size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = row[i];
    return buffer.data();
  }
}

}
}

#endif
