#ifndef JORVAK_CONSTRAINTS_CHAIN_UTIL_H
#define JORVAK_CONSTRAINTS_CHAIN_UTIL_H

// What the joint and inverse kinematics constraints share about their chains of dependent
// bodies: index ranges, positions from the unknowns, slices and small 3-vector algebra.
// Private to the library.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "kernel/bodies/frame.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/utils/rotation.h"
#include "matrix/matrices.h"

namespace Jorvak {
namespace ChainUtil {

// D = A·dir for a rotation A and directions dir (D sized alike).
inline void rotate(const talvix::SqrMat3 &A, const talvix::Mat3xV &dir, talvix::Mat3xV &D) {
  for (int c = 0; c < dir.cols(); ++c)
    for (int i = 0; i < 3; ++i) D(i, c) = A(i, 0) * dir(0, c) + A(i, 1) * dir(1, c) + A(i, 2) * dir(2, c);
}

// Column c of D dotted with v.
inline double dot(const talvix::Mat3xV &D, int c, const talvix::Vec3 &v) {
  return D(0, c) * v(0) + D(1, c) * v(1) + D(2, c) * v(2);
}

inline talvix::Vec3 cross(const talvix::Vec3 &a, const talvix::Vec3 &b) {
  talvix::Vec3 c(talvix::NONINIT);
  c(0) = a(1) * b(2) - a(2) * b(1);
  c(1) = a(2) * b(0) - a(0) * b(2);
  c(2) = a(0) * b(1) - a(1) * b(0);
  return c;
}

// The Cardan angles of the rotation Aᵀ·B (from the axes of A to those of B).
inline talvix::Vec3 relativeCardan(const talvix::SqrMat3 &A, const talvix::SqrMat3 &B) {
  talvix::SqrMat3 R(talvix::NONINIT);
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) R(i, k) = A(0, i) * B(0, k) + A(1, i) * B(1, k) + A(2, i) * B(2, k);
  return AIK2Cardan(R);
}

// The entries r of x as a vector of their own.
template <class V>
talvix::VecV slice(const V &x, const talvix::RangeV &r) {
  talvix::VecV v(r.size(), talvix::NONINIT);
  for (int i = 0; i < r.size(); ++i) v(i) = x(r.start() + i);
  return v;
}

// Rows `rows` of D'·J into M, for the columns 0 … J.cols() − 1; negated when sign is −1.
template <class M>
void projectRows(const talvix::Mat3xV &D, const talvix::Mat3xV &J, const talvix::RangeV &rows, double sign, M &A) {
  for (int c = 0; c < J.cols(); ++c)
    for (int i = 0; i < D.cols(); ++i)
      A(rows.start() + i, c) = sign * (D(0, i) * J(0, c) + D(1, i) * J(1, c) + D(2, i) * J(2, c));
}

// Positions of the bodies from consecutive entries of x, starting at offset (counted on).
inline void setBodyPositions(const std::vector<RigidBody *> &bodies, const talvix::Vec &x, int &offset) {
  for (RigidBody *b : bodies) {
    const int n = b->getGeneralizedPositionSize();
    b->resetPositionsUpToDate();
    b->setqRel(slice(x, talvix::RangeV(offset, offset + n - 1)));
    offset += n;
  }
}

// Index ranges of the chain's positions, velocities and Jacobian columns; the counts go on.
inline void indexChain(const std::vector<RigidBody *> &bodies, std::vector<talvix::RangeV> &Iq,
                       std::vector<talvix::RangeV> &Iu, std::vector<talvix::RangeV> &Ih, int &nq, int &nu, int &nh) {
  Iq.clear();
  Iu.clear();
  Ih.clear();
  for (RigidBody *b : bodies) {
    const int nqi = b->getGeneralizedPositionSize(), nui = b->getGeneralizedVelocitySize(), nhi = b->gethSize(0);
    Iq.emplace_back(nq, nq + nqi - 1);
    Iu.emplace_back(nu, nu + nui - 1);
    Ih.emplace_back(0, nhi - 1);
    nq += nqi;
    nu += nui;
    nh = std::max(nh, nhi);
  }
}

// The chains' own length, in the model's unit, at the positions last set: the largest distance
// from `origin` to each body's frame of reference and centre of mass, but no less than a
// ten-thousandth of the farthest of them from the world's origin, whose rounding the distances
// carry. Where all lie at one point there is no length to measure against: 1, the model's unit.
inline double chainLength(const talvix::Vec3 &origin, std::initializer_list<const std::vector<RigidBody *> *> chains) {
  const auto norm = [](double a, double b, double c) { return std::sqrt(a * a + b * b + c * c); };
  double spread = 0, farthest = norm(origin(0), origin(1), origin(2));
  const auto measure = [&](Frame *f) {
    const talvix::Vec3 &r = f->evalPosition();
    spread = std::max(spread, norm(r(0) - origin(0), r(1) - origin(1), r(2) - origin(2)));
    farthest = std::max(farthest, norm(r(0), r(1), r(2)));
  };
  for (const auto *chain : chains)
    for (RigidBody *b : *chain) {
      if (Frame *R = b->getFrameOfReference()) measure(R);
      measure(b->getFrameC());
    }
  const double length = std::max(spread, 1e-4 * farthest);
  return length > 0 && std::isfinite(length) ? length : 1;
}

// The size of each of the chains' positions, in their order: `length` for a translation, 1 (a
// radian) for a rotation; what a Newton method differences them by.
inline void positionSizes(std::initializer_list<const std::vector<RigidBody *> *> chains, double length,
                          talvix::Vec &sizes) {
  int k = 0;
  for (const auto *chain : chains)
    for (RigidBody *b : *chain) {
      const int n = b->getGeneralizedPositionSize(), translations = b->getqTRel(false).size();
      for (int i = 0; i < n; ++i) sizes(k++) = i < translations ? length : 1.0;
    }
}

} // namespace ChainUtil
} // namespace Jorvak

#endif
