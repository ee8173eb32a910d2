#ifndef TALVIX_NESTED_ROWS_H
#define TALVIX_NESTED_ROWS_H

// Checks and messages of the constructors from nested rows (a matrix read from text
// before it has a shape: a std::vector of rows, each a std::vector of elements).

#include <cmath>
#include <complex>
#include <sstream>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "matrix/matrix_reader.h"

namespace talvix {

template <class AT> using NestedRows = std::vector<std::vector<AT>>;

namespace detail {

[[noreturn]] inline void throwRowCount(std::size_t found, int required) {
  throw std::runtime_error("The input has " + std::to_string(found) + " rows but " + std::to_string(required) +
                           " rows are required.");
}

// fixedRows selects the wording of the constructors with fixed rows and fixed columns.
[[noreturn]] inline void throwColumnCount(std::size_t found, int required, bool fixedRows) {
  throw std::runtime_error("The input has " + std::to_string(found) + (fixedRows ? " columne but " : " columns but ") +
                           std::to_string(required) + " columns are required.");
}

[[noreturn]] inline void throwRowLength() { throw std::runtime_error("The rows of the input have different length."); }
[[noreturn]] inline void throwNotSymmetric() { throw std::runtime_error("The input is not symmetric."); }
[[noreturn]] inline void throwRowsMismatch() { throw std::runtime_error("The number of rows does not match."); }

// Rejects a pair (a right of the diagonal, b its mirror) when |a - b| > |a*1e-13 + 1e-13|.
// Comparisons with a NaN are false, so a NaN passes. Elements without an arithmetic
// difference (symbolic expressions) are not compared.
template <class AT> inline bool notSymmetric(const AT& a, const AT& b) {
  if constexpr (std::is_arithmetic_v<AT>) {
    const double da = static_cast<double>(a), db = static_cast<double>(b);
    return std::abs(da - db) > std::abs(da * 1e-13 + 1e-13);
  } else if constexpr (std::is_same_v<AT, std::complex<double>>) {
    return std::abs(a - b) > std::abs(a * 1e-13 + 1e-13);
  } else {
    return false;
  }
}

// Columns of a matrix of run-time sizes: the length of row 0 (0 without rows); every row
// must have that length.
template <class AT> inline int commonRowLength(const NestedRows<AT>& rows) {
  const std::size_t n = rows.empty() ? 0 : rows[0].size();
  for (const auto& row : rows)
    if (row.size() != n) throwRowLength();
  return static_cast<int>(n);
}

// Fixed rows M and fixed columns N: row count, first-row length (" columne but "), then
// the length of the other rows.
template <class AT> inline void checkFixedFixed(const NestedRows<AT>& rows, int M, int N) {
  if (rows.size() != static_cast<std::size_t>(M)) throwRowCount(rows.size(), M);
  if (rows[0].size() != static_cast<std::size_t>(N)) throwColumnCount(rows[0].size(), N, true);
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i].size() != static_cast<std::size_t>(N)) throwRowLength();
}

// Run-time rows and fixed columns N: first-row length (" columns but "), then the others.
template <class AT> inline void checkVarFixed(const NestedRows<AT>& rows, int N) {
  if (rows.empty()) return;
  if (rows[0].size() != static_cast<std::size_t>(N)) throwColumnCount(rows[0].size(), N, false);
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (rows[i].size() != static_cast<std::size_t>(N)) throwRowLength();
}

// Fixed rows M and run-time columns: row count, then every row as long as row 0.
template <class AT> inline int checkFixedVar(const NestedRows<AT>& rows, int M) {
  const std::size_t n = rows.empty() ? 0 : rows[0].size();
  if (rows.size() != static_cast<std::size_t>(M)) throwRowCount(rows.size(), M);
  for (const auto& row : rows)
    if (row.size() != n) throwRowLength();
  return static_cast<int>(n);
}

// Symmetric of order n: fills the stored triangle of dst from the diagonal and the
// elements right of it, row by row, comparing each with its mirror.
template <class D, class AT> inline void fillSymmetric(D& dst, const NestedRows<AT>& rows, int n) {
  for (int i = 0; i < n; ++i) {
    const auto& row = rows[i];
    if (row.size() != static_cast<std::size_t>(n)) throwRowLength();
    dst(i, i) = row[i];
    for (int j = i + 1; j < n; ++j) {
      const AT& a = row[j];
      dst(j, i) = a;
      if (rows[j].size() < static_cast<std::size_t>(i + 1)) throwRowLength();
      if (notSymmetric(a, rows[j][i])) throwNotSymmetric();
    }
  }
}

// Conversion to nested rows: n rows of the full matrix.
template <class AT, class M> inline NestedRows<AT> toNestedRows(const M& A) {
  NestedRows<AT> rows(A.rows(), std::vector<AT>(A.cols()));
  for (int i = 0; i < A.rows(); ++i)
    for (int j = 0; j < A.cols(); ++j) rows[i][j] = A(i, j);
  return rows;
}

// Reads A from the text of a matrix with the stream reader of its type (found when the
// constructor is instantiated); only white space may follow the matrix.
template <class M> inline void readFromText(M& A, const std::string& text) {
  std::istringstream stream(text);
  stream >> A;
  stream >> std::ws;
  if (!stream.eof()) throw std::runtime_error("Input not fully read.");
}

} // namespace detail
} // namespace talvix

#endif
