#ifndef CHRONAK_TESTS_NUMBERED_ROWS_H
#define CHRONAK_TESTS_NUMBERED_ROWS_H

#include <cstddef>
#include <vector>
#include "timeseries/vector_serie.h"

namespace chronak_test {

// The writers' tests append rows whose every value tells where it stands, so that a reader can
// tell a torn or a misplaced row from a whole one.
constexpr int columns = 10;

// Row k of the series holds 10k ... 10k+9.
inline double valueAt(std::size_t row, int column) { return static_cast<double>(row * columns + column); }

// Appends the rows from ... to-1, valued as valueAt.
inline void appendRows(H5::VectorSerie<double> &series, std::size_t from, std::size_t to) {
  std::vector<double> row(columns);
  for (std::size_t k = from; k < to; ++k) {
    for (int c = 0; c < columns; ++c)
      row[c] = valueAt(k, c);
    series.append(row);
  }
}

} // namespace chronak_test

#endif
