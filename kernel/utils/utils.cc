/*
 * Stateless scalar helpers, and a dense copy of a CSparse matrix whose nz selects the loop.
 */
#include "kernel/utils/utils.h"
#include <cmath>
#include <suitesparse/cs.h>

namespace Jorvak {

double sign(double x) {
  if (x > 0)
    return 1;
  if (x < 0)
    return -1;
  return 0;
}

double ArcTan(double x, double y) {
  double phi = std::atan2(y, x);
  // Adding 2π to -1e-17 would round to 2π itself, outside the half-open range.
  if (phi < -2.220446049250313e-16)
    phi += 6.283185307179586;
  return phi;
}

talvix::Mat cs2Mat(const cs_di_sparse *A) {
  talvix::Mat M(A->m, A->n);
  auto value = [A](int k) { return A->x ? A->x[k] : 1.0; };
  if (A->nz < 0) {
    for (int j = 0; j < A->n; ++j)
      for (int k = A->p[j]; k < A->p[j + 1]; ++k)
        M(A->i[k], j) = value(k);
  } else {
    // Here p holds each entry's column, not column starts.
    for (int k = 0; k < A->nz; ++k)
      M(A->i[k], A->p[k]) = value(k);
  }
  return M;
}

}
