#ifndef TALVIX_POINT_H
#define TALVIX_POINT_H

// Cartesian and homogeneous points of the NURBS geometry. A homogeneous point holds its
// Cartesian coordinates multiplied by the weight, which is its last coordinate.

#include "matrix/vector.h"

namespace talvix {

template <int N>
class Point : public Vector<Fixed<N>, double> {
public:
  using Vector<Fixed<N>, double>::Vector;
  Point() = default;
  Point(const Vector<Fixed<N>, double> &v) : Vector<Fixed<N>, double>(v) {}
  virtual ~Point() = default;
};

// Coordinates x, y, z, …, then the weight w.
template <int N>
class HPoint : public Vector<Fixed<N + 1>, double> {
public:
  using Vector<Fixed<N + 1>, double>::Vector;
  HPoint() = default;
  HPoint(const Vector<Fixed<N + 1>, double> &v) : Vector<Fixed<N + 1>, double>(v) {}
  virtual ~HPoint() = default;
};

// The Cartesian point of a homogeneous one: each coordinate divided by the weight (IEEE
// division: a weight of 0 gives infinities or NaN).
template <int N>
Point<N> project(const HPoint<N> &h) {
  Point<N> p;
  for (int k = 0; k < N; ++k) p(k) = h(k) / h(N);
  return p;
}

} // namespace talvix

#endif
