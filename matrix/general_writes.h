#ifndef TALVIX_GENERAL_WRITES_H
#define TALVIX_GENERAL_WRITES_H

// The writes every general matrix storage offers, written once over the storage's own
// element access e(i, j): blocks set, added or subtracted at ranges, a row or a column set
// from a vector. A storage derives from GeneralWrites<itself, AT> and names the source of
// its checks in `sourceName`; the checks (symbolic elements only, see symbolic_checks.h)
// then say which storage failed. No state: the base adds nothing to a matrix's layout.

#include "matrix/element_loops.h"
#include "matrix/range.h"
#include "matrix/symbolic_checks.h"
#include "matrix/types.h"

namespace talvix {
namespace detail {

template <class Derived, class AT> class GeneralWrites {
 public:
  // Block writes into this (through a view, into the viewed elements).
  template <class Shape, class Row, class Col, class AT2>
  Derived& set(const RangeV& I, const RangeV& J, const Matrix<Shape, Row, Col, AT2>& A) {
    setBlock(self(), I.start(), J.start(), I.size(), J.size(), A);
    return self();
  }
  template <class Shape, class Row, class Col, class AT2>
  Derived& add(const RangeV& I, const RangeV& J, const Matrix<Shape, Row, Col, AT2>& A) {
    addBlock(self(), I.start(), J.start(), I.size(), J.size(), A);
    return self();
  }
  template <class Shape, class Row, class Col, class AT2>
  Derived& sub(const RangeV& I, const RangeV& J, const Matrix<Shape, Row, Col, AT2>& A) {
    subBlock(self(), I.start(), J.start(), I.size(), J.size(), A);
    return self();
  }
  // Row i becomes x; column j becomes x.
  template <class S, class AT2> Derived& set(int i, const RowVector<S, AT2>& x) {
    Derived& A = self();
    TALVIX_SYMBOLIC_ASSERT(AT, i < A.rows(), Derived::sourceName, "i<rows()");
    TALVIX_SYMBOLIC_ASSERT(AT, A.cols() == x.size(), Derived::sourceName, "cols()==x.size()");
    for (int j = 0; j < A.cols(); ++j) A.e(i, j) = x(j);
    return A;
  }
  template <class S, class AT2> Derived& set(int j, const Vector<S, AT2>& x) {
    Derived& A = self();
    TALVIX_SYMBOLIC_ASSERT(AT, j < A.cols(), Derived::sourceName, "j<cols()");
    TALVIX_SYMBOLIC_ASSERT(AT, A.rows() == x.size(), Derived::sourceName, "rows()==x.size()");
    for (int i = 0; i < A.rows(); ++i) A.e(i, j) = x(i);
    return A;
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

} // namespace detail
} // namespace talvix

#endif
