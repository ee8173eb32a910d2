#ifndef KERNEL_FUNCTIONS_FUNCTION_UTILS_H
#define KERNEL_FUNCTIONS_FUNCTION_UTILS_H

// What the kernel's function classes share: the scalar embedding of the elementary
// functions (a scalar function carried over to vector arguments and results) and the
// reading of their parameters and child functions from XML.
//
// Scalar embedding: a vector argument contributes its first element; a double result is
// the value itself, a VecV (or Vec) result a vector of length 1, a Vec3 result the value
// three times; derivatives are shaped alike (1 x 1 matrix, row of length 1).

#include <string>
#include "kernel/core/admissible.h"
#include "kernel/core/function.h"
#include "kernel/core/object_factory.h"
#include "kernel/export.h"
#include "matrix/matrices.h"
#include "xmlhelper/dom.h"

namespace Jorvak {

//! Raised (std::runtime_error) for an empty vector argument of a function that reads its
//! first element.
[[noreturn]] JORVAK_EXPORT void throwEmptyArgument(const char *className);

//! The scalar x of the embedding: the argument, or the first element of a vector argument.
inline double scalarArgument(double x, const char *) { return x; }
template<class S>
double scalarArgument(const talvix::Vector<S, double> &x, const char *className) {
  if (x.size() == 0)
    throwEmptyArgument(className);
  return x(0);
}

//! A result or derivative of type T that holds the scalar v (see the embedding above).
template<class T> struct ScalarEmbedding;
template<> struct ScalarEmbedding<double> {
  static double make(double v) { return v; }
};
template<class S> struct ScalarEmbedding<talvix::Vector<S, double>> {
  static talvix::Vector<S, double> make(double v) {
    if constexpr (talvix::detail::StorageSize<S>::value == 0)
      return talvix::Vector<S, double>(1, talvix::INIT, v);
    else
      return talvix::Vector<S, double>(talvix::INIT, v);
  }
};
template<class S> struct ScalarEmbedding<talvix::RowVector<S, double>> {
  static talvix::RowVector<S, double> make(double v) { return talvix::RowVector<S, double>(1, talvix::INIT, v); }
};
template<class R, class C> struct ScalarEmbedding<talvix::Matrix<talvix::General, R, C, double>> {
  static talvix::Matrix<talvix::General, R, C, double> make(double v) {
    // A matrix of fixed size (the derivative of a Vec3 with respect to a Vec2) is v throughout.
    if constexpr (talvix::detail::StorageSize<R>::value != 0 && talvix::detail::StorageSize<C>::value != 0)
      return talvix::Matrix<talvix::General, R, C, double>(talvix::INIT, v);
    else
      return talvix::Matrix<talvix::General, R, C, double>(1, 1, talvix::INIT, v);
  }
};
template<class T> T fromScalar(double v) { return ScalarEmbedding<T>::make(v); }

// ---- XML reading ---------------------------------------------------------------------------

//! The first child of the kernel namespace named name; a DOMEvalException at e naming the
//! missing child when there is none.
JORVAK_EXPORT xercesc::DOMElement *requiredChild(xercesc::DOMElement *e, const std::string &name);
//! The first child of the kernel namespace named name, or null.
JORVAK_EXPORT xercesc::DOMElement *optionalChild(xercesc::DOMElement *e, const std::string &name);

//! The number in the required child name of e; a value that is not finite is refused at the
//! child (a coefficient of NaN or infinity would only turn every result into one).
JORVAK_EXPORT double readDouble(xercesc::DOMElement *e, const std::string &name);
//! The same for a limit, where an infinity means that there is none: only NaN is refused.
JORVAK_EXPORT double readBound(xercesc::DOMElement *e, const std::string &name);
//! The vector (matrix text format) in the required child name of e, every entry finite.
JORVAK_EXPORT talvix::VecV readVector(xercesc::DOMElement *e, const std::string &name);
//! The matrix (matrix text format) in the required child name of e, every entry finite.
JORVAK_EXPORT talvix::MatV readMatrix(xercesc::DOMElement *e, const std::string &name);
//! Every entry of a vector or matrix read from e finite (requireFinite of admissible.h).
template<class S> void requireFiniteEntries(const xercesc::DOMElement *e, const talvix::Vector<S, double> &v) {
  talvix::VecV entries(v.size(), talvix::NONINIT);
  for (int i = 0; i < v.size(); ++i)
    entries(i) = v(i);
  requireFinite(e, entries);
}
template<class R, class C>
void requireFiniteEntries(const xercesc::DOMElement *e, const talvix::Matrix<talvix::General, R, C, double> &m) {
  talvix::MatV entries(m.rows(), m.cols(), talvix::NONINIT);
  for (int i = 0; i < m.rows(); ++i)
    for (int j = 0; j < m.cols(); ++j)
      entries(i, j) = m(i, j);
  requireFinite(e, entries);
}
//! The boolean (true/false/1/0) in the child name of e, or def when there is none.
JORVAK_EXPORT bool readOptionalBool(xercesc::DOMElement *e, const std::string &name, bool def);

//! x = column 0 of xy, y = its further columns (xy needs at least two columns: unchecked).
JORVAK_EXPORT void splitFirstColumn(const talvix::MatV &xy, talvix::VecV &x, talvix::MatV &y);
//! The table children of a one-dimensional table: x with y (a missing y is an error at e),
//! then xy, which replaces them (fewer than two columns: "Dimension missmatch in size of
//! xy" at xy). Absent children leave x and y as they are.
JORVAK_EXPORT void readTableChildren(xercesc::DOMElement *e, talvix::VecV &x, talvix::MatV &y);

//! The grid of a two-dimensional table from xyz: x = row 0 and y = column 0 without the
//! corner, z the block below and right of them (xyz needs two rows and columns: unchecked).
JORVAK_EXPORT void splitGrid(const talvix::MatV &xyz, talvix::VecV &x, talvix::VecV &y, talvix::MatV &z);
//! The grid children of a two-dimensional table: x with y and z (missing ones are errors at
//! e), then xyz, which replaces them (fewer than two rows or columns: "Dimension missmatch
//! in size of xyz" at xyz). Absent children leave the grid as it is.
JORVAK_EXPORT void readGridChildren(xercesc::DOMElement *e, talvix::VecV &x, talvix::VecV &y, talvix::MatV &z);

//! The first element child of the wrapper element, null when it holds none (the factory
//! refuses null with its own error).
JORVAK_EXPORT xercesc::DOMElement *firstFunctionElement(xercesc::DOMElement *wrapper);

//! A new function of the wanted type F from the element inside the wrapper child name of e
//! (the wrapper is required; an empty one gives the factory's error).
template<class F>
F *createChildFunction(xercesc::DOMElement *e, const std::string &name) {
  return ObjectFactory::createAndInit<F>(firstFunctionElement(requiredChild(e, name)));
}

}

#endif
