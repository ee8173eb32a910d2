#ifndef JORVAK_FLEXIBLEBODY_ANCF_NODE_LAYOUT_H
#define JORVAK_FLEXIBLEBODY_ANCF_NODE_LAYOUT_H

// How the beams in absolute nodal coordinates lay out their state: node i owns the entries
// nodeSize·i … nodeSize·i + nodeSize − 1 (position, then slope); element k holds nodes k and
// k + 1, except the last element of a closed beam, which ends at node 0. Shared by the
// planar (nodeSize 4) and the spatial (nodeSize 6) beam.

#include <cmath>

#include "matrix/matrices.h"

namespace JorvakFlexibleBody {
namespace ancf {

template <int nodeSize>
struct NodeLayout {
  int elements;
  bool open;

  int size() const { return nodeSize * (open ? elements + 1 : elements); }
  // The body index of entry i of element k.
  int global(int k, int i) const {
    if (open || k < elements - 1 || i < nodeSize) return nodeSize * k + i;
    return i - nodeSize;
  }

  // The element and the local coordinate of the contour parameter s on a beam of length L
  // (elements of length l0): a parameter on an inner node belongs to the element starting
  // there; s = L is the end of the last element of an open beam and the start of a ring.
  void locate(double s, double L, double l0, double &sLocal, int &k) const {
    double r = std::fmod(s, L);
    if (open && s >= L) r += L;
    if (!open && s < 0) r += L;
    k = static_cast<int>(r / l0);
    sLocal = r - k * l0;
    if (k >= elements) {
      k = elements - 1;
      sLocal += l0;
    }
  }

  void gather(int k, const talvix::Vec &body, talvix::Vec &element) const {
    for (int i = 0; i < 2 * nodeSize; ++i) element.e(i) = body.e(global(k, i));
  }
  // The body's own entries are the last `own` of a vector or matrix that a graph may extend
  // in front.
  void addVector(int k, const talvix::Vec &local, talvix::Vec &body, int own) const {
    const int off = body.size() - own;
    for (int i = 0; i < 2 * nodeSize; ++i) body.e(off + global(k, i)) += local.e(i);
  }
  void addMatrix(int k, const talvix::Mat &local, talvix::Mat &body, int own) const {
    const int ro = body.rows() - own, co = body.cols() - own;
    for (int i = 0; i < 2 * nodeSize; ++i)
      for (int c = 0; c < 2 * nodeSize; ++c) body.e(ro + global(k, i), co + global(k, c)) += local.e(i, c);
  }
  // Lower triangle only: a coupling block of a ring's last element is stored once.
  void addMatrix(int k, const talvix::SymMat &local, talvix::SymMat &body, int own) const {
    const int off = body.size() - own;
    for (int i = 0; i < 2 * nodeSize; ++i)
      for (int c = 0; c < 2 * nodeSize; ++c) {
        const int gi = global(k, i), gc = global(k, c);
        if (gi >= gc) body.ej(off + gi, off + gc) += local(i, c);
      }
  }
};

} // namespace ancf
} // namespace JorvakFlexibleBody

#endif
