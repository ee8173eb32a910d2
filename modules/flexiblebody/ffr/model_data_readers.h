#ifndef JORVAK_FLEXIBLEBODY_FFR_MODEL_DATA_READERS_H
#define JORVAK_FLEXIBLEBODY_FFR_MODEL_DATA_READERS_H

// Readers of the FFR model data in XML: typed values of an element (errors located at it),
// the list forms ("ele" entries; "row"s of entries) and the cutting of one matrix into
// blocks of consecutive rows (rows left over at the bottom are ignored).

#include <string>
#include <vector>

#include "kernel/core/xml_util.h"
#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"
#include "modules/flexiblebody/namespace.h"

namespace JorvakFlexibleBody {
namespace ModelDataReaders {

talvix::MatV readMatrix(const xercesc::DOMElement *e);
talvix::VecV readVector(const xercesc::DOMElement *e);
// A symmetric matrix; an asymmetric input is "The input is not symmetric." at e.
talvix::SymMatV readSymmetric(const xercesc::DOMElement *e);
// A vector of whole numbers.
std::vector<int> readIntegers(const xercesc::DOMElement *e);

// An entry of type T from a matrix (its shape checked, errors at e).
template <class T>
T entryFrom(const talvix::MatV &A, const xercesc::DOMElement *e);

template <> talvix::Mat3xV entryFrom<talvix::Mat3xV>(const talvix::MatV &, const xercesc::DOMElement *);
template <> talvix::Mat6xV entryFrom<talvix::Mat6xV>(const talvix::MatV &, const xercesc::DOMElement *);
template <> talvix::SqrMatV entryFrom<talvix::SqrMatV>(const talvix::MatV &, const xercesc::DOMElement *);
template <> talvix::SqrMat3 entryFrom<talvix::SqrMat3>(const talvix::MatV &, const xercesc::DOMElement *);
template <> talvix::Vec3 entryFrom<talvix::Vec3>(const talvix::MatV &, const xercesc::DOMElement *);
template <> talvix::Vec6 entryFrom<talvix::Vec6>(const talvix::MatV &, const xercesc::DOMElement *);

template <class T>
T readEntry(const xercesc::DOMElement *e) {
  return entryFrom<T>(readMatrix(e), e);
}

// The entries of the list form: the first child must be "ele"; then it and every following
// sibling is one entry. Otherwise the list is empty.
template <class T>
std::vector<T> readList(const xercesc::DOMElement *e) {
  std::vector<T> list;
  const xercesc::DOMElement *c = e->getFirstElementChild();
  if (!c || Plexary::wrapElement(c)->getTagName() != flexibleBodyNamespace % "ele") return list;
  for (; c; c = c->getNextElementSibling()) list.push_back(readEntry<T>(c));
  return list;
}

// The rows of the two-level list form: the first child must be "row".
template <class T>
std::vector<std::vector<T>> readRows(const xercesc::DOMElement *e) {
  std::vector<std::vector<T>> rows;
  const xercesc::DOMElement *c = e->getFirstElementChild();
  if (!c || Plexary::wrapElement(c)->getTagName() != flexibleBodyNamespace % "row") return rows;
  for (; c; c = c->getNextElementSibling()) {
    rows.emplace_back();
    for (auto *x = c->getFirstElementChild(); x; x = x->getNextElementSibling()) rows.back().push_back(readEntry<T>(x));
  }
  return rows;
}

// Rows k·m … k·m + m − 1 of A as entry k.
template <class T>
T blockOf(const talvix::MatV &A, int first, int m) {
  talvix::MatV B(m, A.cols());
  for (int r = 0; r < m; ++r)
    for (int c = 0; c < A.cols(); ++c) B(r, c) = A(first + r, c);
  return entryFrom<T>(B, nullptr);
}

template <class T>
std::vector<T> cutBlocks(const talvix::MatV &A, int m) {
  std::vector<T> list;
  if (m <= 0) return list;
  for (int k = 0; k < A.rows() / m; ++k) list.push_back(blockOf<T>(A, k * m, m));
  return list;
}

// Rows of n blocks of m rows: entry j of row i is block i·n + j.
template <class T>
std::vector<std::vector<T>> cutRows(const talvix::MatV &A, int m, int n) {
  std::vector<std::vector<T>> rows;
  if (m <= 0 || n <= 0) return rows;
  for (int i = 0; i < A.rows() / (m * n); ++i) {
    rows.emplace_back();
    for (int j = 0; j < n; ++j) rows.back().push_back(blockOf<T>(A, (i * n + j) * m, m));
  }
  return rows;
}

// Consecutive groups of m values of a vector.
template <class T>
std::vector<T> cutVectors(const talvix::VecV &v, int m) {
  std::vector<T> list;
  for (int k = 0; k < v.size() / m; ++k) {
    T x;
    for (int a = 0; a < m; ++a) x(a) = v(k * m + a);
    list.push_back(x);
  }
  return list;
}

} // namespace ModelDataReaders
} // namespace JorvakFlexibleBody

#endif
