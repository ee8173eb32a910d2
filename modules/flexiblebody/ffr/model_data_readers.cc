/*
 * Turns the matrix text of XML elements into the fixed and variable size types of the model data.
 * The read functions parse an element directly, while the entryFrom specialisations convert an
 * already parsed matrix and check its shape first. A mismatch ends in shapeError, which throws, so
 * a caller does not receive a partly filled result.
 */
#include "modules/flexiblebody/ffr/model_data_readers.h"

#include <cmath>

using namespace std;
using namespace talvix;

namespace JorvakFlexibleBody {
namespace ModelDataReaders {

namespace {

// With an element the exception carries its place in the document; with a null element a plain
// runtime_error with the same text is thrown.
[[noreturn]] void shapeError(const string &what, const MatV &A, const xercesc::DOMElement *e) {
  const string text = what + " is expected, not a " + to_string(A.rows()) + " x " + to_string(A.cols()) + " matrix.";
  if (e) throw Plexary::DOMEvalException(text, e);
  throw runtime_error(text);
}

// A matrix of n rows (or an empty one: no columns).
template <class T, int n>
T fixedRows(const MatV &A, const xercesc::DOMElement *e) {
  // A 0 x 0 matrix passes and becomes n rows by no columns, which is how an entry without data is
  // represented.
  if (A.rows() != n && !(A.rows() == 0 && A.cols() == 0)) shapeError("A matrix of " + to_string(n) + " rows", A, e);
  T B(A.cols());
  for (int r = 0; r < A.rows(); ++r)
    for (int c = 0; c < A.cols(); ++c) B(r, c) = A(r, c);
  return B;
}

// A column or a row of n entries.
template <class T, int n>
T fixedVector(const MatV &A, const xercesc::DOMElement *e) {
  // The product alone is not enough: a 2 x 3 matrix has six entries but is neither a row nor a
  // column, so it is refused for n = 6.
  if (A.rows() * A.cols() != n || (A.rows() != 1 && A.cols() != 1))
    shapeError("A vector of " + to_string(n) + " entries", A, e);
  T v;
  for (int i = 0; i < n; ++i) v(i) = A.cols() == 1 ? A(i, 0) : A(0, i);
  return v;
}

} // namespace

MatV readMatrix(const xercesc::DOMElement *e) {
  MatV A;
  Jorvak::readMatrixText(e, A);
  return A;
}

VecV readVector(const xercesc::DOMElement *e) {
  VecV v;
  Jorvak::readMatrixText(e, v);
  return v;
}

SymMatV readSymmetric(const xercesc::DOMElement *e) {
  SymMat A;
  Jorvak::readMatrixText(e, A);
  SymMatV S(A.size());
  // Copying the lower triangle is sufficient, as both types are symmetric.
  for (int i = 0; i < A.size(); ++i)
    for (int j = 0; j <= i; ++j) S(i, j) = A(i, j);
  return S;
}

vector<int> readIntegers(const xercesc::DOMElement *e) {
  const VecV v = readVector(e);
  vector<int> n(v.size());
  for (int i = 0; i < v.size(); ++i) {
    // The negated comparison also catches NaN, which is unequal to itself. Infinity equals its own
    // floor but fails the bound, and 2e9 lies below the largest 32-bit int, so the cast cannot
    // overflow. Thus -3.0 is accepted and 2.5 refused.
    if (!(std::floor(v(i)) == v(i)) || std::fabs(v(i)) > 2e9)
      throw Plexary::DOMEvalException("Entry " + to_string(i) + " of the list is not a whole number.", e);
    n[i] = static_cast<int>(v(i));
  }
  return n;
}

template <>
Mat3xV entryFrom<Mat3xV>(const MatV &A, const xercesc::DOMElement *e) {
  return fixedRows<Mat3xV, 3>(A, e);
}

template <>
Mat6xV entryFrom<Mat6xV>(const MatV &A, const xercesc::DOMElement *e) {
  return fixedRows<Mat6xV, 6>(A, e);
}

template <>
SqrMatV entryFrom<SqrMatV>(const MatV &A, const xercesc::DOMElement *e) {
  // An empty matrix counts as square and gives an empty result.
  if (A.rows() != A.cols()) shapeError("A square matrix", A, e);
  SqrMatV B(A.rows());
  for (int r = 0; r < A.rows(); ++r)
    for (int c = 0; c < A.cols(); ++c) B(r, c) = A(r, c);
  return B;
}

template <>
SqrMat3 entryFrom<SqrMat3>(const MatV &A, const xercesc::DOMElement *e) {
  // Unlike the variable size types, this one has no empty form, so a 0 x 0 matrix is refused.
  if (A.rows() != 3 || A.cols() != 3) shapeError("A 3 x 3 matrix", A, e);
  SqrMat3 B;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) B(r, c) = A(r, c);
  return B;
}

template <>
Vec3 entryFrom<Vec3>(const MatV &A, const xercesc::DOMElement *e) {
  return fixedVector<Vec3, 3>(A, e);
}

template <>
Vec6 entryFrom<Vec6>(const MatV &A, const xercesc::DOMElement *e) {
  return fixedVector<Vec6, 6>(A, e);
}

} // namespace ModelDataReaders
} // namespace JorvakFlexibleBody
