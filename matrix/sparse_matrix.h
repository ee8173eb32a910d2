#ifndef TALVIX_SPARSE_MATRIX_H
#define TALVIX_SPARSE_MATRIX_H

// Sparse matrices in compressed rows over shared storage.
//   Sparse:          m x n; row i holds the entries p = I[i] ... I[i+1]-1, value ele[p] in
//                    column J[p]; I has m + 1 entries, J and the values k.
//   SymmetricSparse: order n; every row holds its diagonal entry first, then off-diagonal
//                    entries; every pair {i, j} is stored once and applies to (i, j) and (j, i).
// Made from index arrays of the caller, a matrix uses those very arrays without owning or
// copying them: the caller keeps them alive as long as any matrix shares them.

#include <stdexcept>
#include <vector>

#include "matrix/memory.h"
#include "matrix/types.h"

namespace talvix {

namespace detail {

// Shared parts of the two compressed-row shapes: the three blocks, pointers and k.
template <class AT> inline void copyCompressed(const AT* ele, const int* I, const int* J, int rows, int k, AT* ele2,
                                               int* I2, int* J2) {
  for (int p = 0; p < k; ++p) ele2[p] = ele[p];
  // A default-constructed source has no row starts at all: its copy is the empty matrix.
  for (int i = 0; i <= rows; ++i) I2[i] = I ? I[i] : 0;
  for (int p = 0; p < k; ++p) J2[p] = J[p];
}

// Makes dst share the three blocks of src and take its pointers and entry count.
template <class S> inline void shareCompressed(S& dst, const S& src) {
  dst.memEle = src.memEle;
  dst.memI = src.memI;
  dst.memJ = src.memJ;
  dst.ele = src.ele;
  dst.I = src.I;
  dst.J = src.J;
  dst.k = src.k;
}

// Fresh value, row-start (rows + 1) and column blocks of its own for k entries.
// All three are allocated before the old ones are released, so a failure changes nothing.
template <class S> inline void allocateCompressed(S& A, int rows, int k) {
  Memory<typename S::value_type> values(static_cast<long long>(checkedCount<typename S::value_type>(k)));
  Memory<int> starts(static_cast<long long>(checkedCount<int>(static_cast<long long>(rows) + 1)));
  Memory<int> columns(static_cast<long long>(checkedCount<int>(k)));
  A.memEle = values;
  A.memI = starts;
  A.memJ = columns;
  A.ele = A.memEle.get();
  A.I = A.memI.get();
  A.J = A.memJ.get();
  A.k = k;
}

// Value of entry (i, j) of row i, or 0 when row i does not hold column j.
template <class AT> inline AT findInRow(const AT* ele, const int* I, const int* J, int i, int j) {
  for (int p = I[i]; p < I[i + 1]; ++p)
    if (J[p] == j) return ele[p];
  return AT(0);
}

} // namespace detail

template <class AT> class Matrix<Sparse, Ref, Ref, AT> {
 public:
  typedef AT value_type;
  typedef Sparse shape_type;
  typedef Ref row_type;
  typedef Ref col_type;

  Memory<AT> memEle;  // values
  Memory<int> memI;   // row starts (empty when the caller's array is used)
  Memory<int> memJ;   // columns (empty when the caller's array is used)
  AT* ele;
  int* I;
  int* J;
  int m;
  int n;
  int k;

  Matrix() : memEle(), memI(), memJ(), ele(nullptr), I(nullptr), J(nullptr), m(0), n(0), k(0) {}
  // Values of k entries all a; the row starts I and columns J are the caller's arrays.
  Matrix(int m_, int n_, int k_, int* I_, int* J_, Init, const AT& a)
      : memEle(k_), memI(), memJ(), ele(memEle.get()), I(I_), J(J_), m(m_), n(n_), k(k_) {
    for (int p = 0; p < k; ++p) ele[p] = a;
  }
  Matrix(int m_, int n_, int k_, int* I_, int* J_, Noinit)
      : memEle(k_), memI(), memJ(), ele(memEle.get()), I(I_), J(J_), m(m_), n(n_), k(k_) {}
  // Own value, row-start and column arrays of the given sizes, unset.
  Matrix(int m_, int n_, int k_, Noinit) : Matrix() { resize(m_, n_, k_); }
  // Copies get storage of their own for all three arrays.
  Matrix(const Matrix& A) : Matrix() {
    resize(A.m, A.n, A.k);
    detail::copyCompressed(A.ele, A.I, A.J, m, k, ele, I, J);
  }

  // Copies the three arrays; new storage (and the source's column count) when the row count
  // or the entry count differs.
  Matrix& operator=(const Matrix& A) {
    if (this == &A) return *this;
    if (m != A.m || k != A.k || !I) resize(A.m, A.n, A.k);
    detail::copyCompressed(A.ele, A.I, A.J, m, k, ele, I, J);
    return *this;
  }
  Matrix& operator<<=(const Matrix& A) {
    if (this == &A) return *this;
    if (m != A.m || n != A.n || k != A.k) resize(A.m, A.n, A.k);
    detail::copyCompressed(A.ele, A.I, A.J, m, k, ele, I, J);
    return *this;
  }
  // Shares all three blocks of A and takes its sizes and pointers.
  Matrix& operator&=(const Matrix& A) {
    detail::shareCompressed(*this, A);
    m = A.m;
    n = A.n;
    return *this;
  }

  Matrix& resize(int m_, int n_, int k_) {
    detail::allocateCompressed(*this, m_, k_);
    m = m_;
    n = n_;
    k = k_;
    return *this;
  }
  Matrix& init(const AT& a) {
    for (int p = 0; p < k; ++p) ele[p] = a;
    return *this;
  }

  // Element (i, j): the stored entry of row i in column j, else 0.
  AT operator()(int i, int j) const { return detail::findInRow(ele, I, J, i, j); }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  int* Ip() { return I; }
  const int* Ip() const { return I; }
  int* Jp() { return J; }
  const int* Jp() const { return J; }

  int rows() const { return m; }
  int cols() const { return n; }
  int nonZeroElements() const { return k; }
  [[noreturn]] int blasOrder() const {
    throw std::runtime_error("Matrix<Sparse, Ref, Ref, AT>::blasOrder() cannot be called.");
  }
};

template <class AT> class Matrix<SymmetricSparse, Ref, Ref, AT> {
 public:
  typedef AT value_type;
  typedef SymmetricSparse shape_type;
  typedef Ref row_type;
  typedef Ref col_type;

  Memory<AT> memEle;
  Memory<int> memI;
  Memory<int> memJ;
  AT* ele;
  int* I;
  int* J;
  int n;
  int k;

  Matrix() : memEle(), memI(), memJ(), ele(nullptr), I(nullptr), J(nullptr), n(0), k(0) {}
  Matrix(int n_, int k_, int* I_, int* J_, Init, const AT& a)
      : memEle(k_), memI(), memJ(), ele(memEle.get()), I(I_), J(J_), n(n_), k(k_) {
    for (int p = 0; p < k; ++p) ele[p] = a;
  }
  Matrix(int n_, int k_, int* I_, int* J_, Noinit)
      : memEle(k_), memI(), memJ(), ele(memEle.get()), I(I_), J(J_), n(n_), k(k_) {}
  Matrix(int n_, int k_, Noinit) : Matrix() { resize(n_, k_); }
  Matrix(const Matrix& A) : Matrix() {
    resize(A.n, A.k);
    detail::copyCompressed(A.ele, A.I, A.J, n, k, ele, I, J);
  }

  // Copies the three arrays, first taking new storage when the order or k differ.
  Matrix& operator=(const Matrix& A) {
    if (this == &A) return *this;
    if (n != A.n || k != A.k || !I) resize(A.n, A.k);
    detail::copyCompressed(A.ele, A.I, A.J, n, k, ele, I, J);
    return *this;
  }
  Matrix& operator<<=(const Matrix& A) { return *this = A; }
  Matrix& operator&=(const Matrix& A) {
    detail::shareCompressed(*this, A);
    n = A.n;
    return *this;
  }

  Matrix& resize(int n_, int k_) {
    detail::allocateCompressed(*this, n_, k_);
    n = n_;
    k = k_;
    return *this;
  }
  Matrix& init(const AT& a) {
    for (int p = 0; p < k; ++p) ele[p] = a;
    return *this;
  }

  // Element (i, j): the pair {i, j} from whichever of its two rows stores it, else 0.
  AT operator()(int i, int j) const {
    for (int p = I[i]; p < I[i + 1]; ++p)
      if (J[p] == j) return ele[p];
    if (i != j)
      for (int p = I[j]; p < I[j + 1]; ++p)
        if (J[p] == i) return ele[p];
    return AT(0);
  }
  AT* operator()() { return ele; }
  const AT* operator()() const { return ele; }
  int* Ip() { return I; }
  const int* Ip() const { return I; }
  int* Jp() { return J; }
  const int* Jp() const { return J; }

  int rows() const { return n; }
  int cols() const { return n; }
  int size() const { return n; }
  int nonZeroElements() const { return k; }
  [[noreturn]] int blasOrder() const {
    throw std::runtime_error("Matrix<SymmetricSparse, Ref, Ref, AT>::blasOrder() cannot be called.");
  }
};

#ifndef SWIG
// c = a * b for a compressed-row a; c has a's rows and b's columns. Each element of c
// starts from 0 and receives the products in the order of the stored entries.
template <class AT, class B, class C> void multSparse(const Matrix<Sparse, Ref, Ref, AT>& a, const B& b, C& c) {
  typedef typename C::value_type RT;
  const int cols = c.cols();
  for (int i = 0; i < a.m; ++i)
    for (int j = 0; j < cols; ++j) {
      RT sum(0);
      for (int p = a.I[i]; p < a.I[i + 1]; ++p) sum += a.ele[p] * b(a.J[p], j);
      c(i, j) = sum;
    }
}
template <class AT, class B, class C>
void multSparse(const Matrix<SymmetricSparse, Ref, Ref, AT>& a, const B& b, C& c) {
  typedef typename C::value_type RT;
  const int cols = c.cols();
  for (int i = 0; i < a.n; ++i)
    for (int j = 0; j < cols; ++j) c(i, j) = RT(0);
  for (int i = 0; i < a.n; ++i)
    for (int p = a.I[i]; p < a.I[i + 1]; ++p) {
      const int r = a.J[p];
      for (int j = 0; j < cols; ++j) {
        c(i, j) += a.ele[p] * b(r, j);
        if (r != i) c(r, j) += a.ele[p] * b(i, j);
      }
    }
}

// S = J^T A J of a symmetric sparse A of order n and a general J of n rows and k columns;
// the first stored entry of each row of A is its diagonal. Only the triangle r >= c of S
// is computed.
template <class AT, class Row, class Col>
Matrix<Symmetric, Var, Var, AT> JTMJ(const Matrix<SymmetricSparse, Ref, Ref, AT>& A,
                                     const Matrix<General, Row, Col, AT>& J) {
  const int n = A.n, k = J.cols();
  Matrix<General, Var, Var, AT> T(n, k, INIT, AT(0));
  for (int i = 0; i < n; ++i) {
    const int first = A.I[i];
    for (int c = 0; c < k; ++c) T(i, c) += A.ele[first] * J(i, c);
    for (int p = first + 1; p < A.I[i + 1]; ++p) {
      const int r = A.J[p];
      for (int c = 0; c < k; ++c) {
        T(i, c) += A.ele[p] * J(r, c);
        T(r, c) += A.ele[p] * J(i, c);
      }
    }
  }
  Matrix<Symmetric, Var, Var, AT> S(k, NONINIT);
  for (int c = 0; c < k; ++c)
    for (int r = c; r < k; ++r) {
      AT sum(0);
      for (int l = 0; l < n; ++l) sum += J(l, c) * T(l, r);
      S.ei(r, c) = sum;
    }
  return S;
}
#endif

} // namespace talvix

#include "matrix/matrices.h"

#endif
