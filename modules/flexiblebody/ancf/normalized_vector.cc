/*
 * Builds the symmetric matrix (I − v vᵀ/|v|²)/|v| entry by entry, once it has refused a vector
 * whose norm cannot be divided by.
 */
#include "modules/flexiblebody/ancf/normalized_vector.h"

#include <cmath>
#include <stdexcept>

#include "matrix/linear_algebra.h"

namespace JorvakFlexibleBody {

DegenerateGeometry::~DegenerateGeometry() = default;

talvix::Mat differentiate_normalized_vector_respective_vector(const talvix::Vec &v) {
  const int n = v.size();
  const double nu = talvix::nrm2(v), nu2 = nu * nu;
  // The negated comparison also holds for a NaN norm, which nu <= 0 would let through; isfinite
  // stops an infinite one.
  if (!(nu > 0) || !std::isfinite(nu))
    throw DegenerateGeometry("(differentiate_normalized_vector_respective_vector): the vector has no direction (|v| = " +
                            std::to_string(nu) + ").");
  talvix::Mat D(n, n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) D(i, k) = ((i == k ? 1.0 : 0.0) - v(i) * v(k) / nu2) / nu;
  return D;
}

} // namespace JorvakFlexibleBody
