#ifndef TALVIX_ELEMENT_GRID_H
#define TALVIX_ELEMENT_GRID_H

// GeneralMatrix<T>: a rows × columns grid of elements of any type (control nets and
// derivative tables of surfaces hold 3- and 4-vectors), row-major.

#include <memory>
#include <stdexcept>

namespace talvix {

template <class T>
class GeneralMatrix {
public:
  GeneralMatrix() = default;
  // A grid of default elements; throws when a size is zero.
  GeneralMatrix(int m, int n) {
    if (m <= 0 || n <= 0) throw std::runtime_error("(GeneralMatrix:: The number of rows or columns of the matrix is zero!)");
    allocate(m, n);
  }
  GeneralMatrix(const GeneralMatrix &other) { copyFrom(other); }
  GeneralMatrix(GeneralMatrix &&other) noexcept { swap(other); }
  GeneralMatrix &operator=(GeneralMatrix other) noexcept {
    swap(other);
    return *this;
  }
  ~GeneralMatrix() = default;

  const T &operator()(int i, int j) const {
    checkIndex(i, j);
    return elements[static_cast<size_t>(i) * columns + j];
  }
  T &operator()(int i, int j) {
    checkIndex(i, j);
    return elements[static_cast<size_t>(i) * columns + j];
  }

  // New default elements unless the sizes stay the same (then nothing happens, so grids
  // refilled on every call do not reallocate). The old elements are not carried over.
  void resize(int m, int n) {
    if (m <= 0 || n <= 0) throw std::runtime_error("(GeneralMatrix::resize(): non-positive resize number of rows or columns!)");
    if (m == numberOfRows && n == columns) return;
    allocate(m, n);
  }

  int rows() const { return numberOfRows; }
  int cols() const { return columns; }

private:
  void checkIndex(int i, int j) const {
    if (i < 0 || i >= numberOfRows || j < 0 || j >= columns)
      throw std::runtime_error("(GeneralMatrix::operator(): trying to access data out of range of the GeneralMatrix!)");
  }
  void allocate(int m, int n) {
    elements = std::make_unique<T[]>(static_cast<size_t>(m) * n);
    numberOfRows = m;
    columns = n;
  }
  void copyFrom(const GeneralMatrix &other) {
    if (other.numberOfRows == 0) return;
    allocate(other.numberOfRows, other.columns);
    for (size_t k = 0; k < static_cast<size_t>(numberOfRows) * columns; ++k) elements[k] = other.elements[k];
  }
  void swap(GeneralMatrix &other) noexcept {
    std::swap(numberOfRows, other.numberOfRows);
    std::swap(columns, other.columns);
    std::swap(elements, other.elements);
  }

  int numberOfRows{0};
  int columns{0};
  std::unique_ptr<T[]> elements;
};

} // namespace talvix

#endif
