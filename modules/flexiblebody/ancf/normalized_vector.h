#ifndef JORVAK_FLEXIBLEBODY_ANCF_NORMALIZED_VECTOR_H
#define JORVAK_FLEXIBLEBODY_ANCF_NORMALIZED_VECTOR_H

#include <stdexcept>
#include <string>

#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

// A beam element asked for a direction it does not have: a slope or a chord of zero length,
// or (spatial) a vertical one, whose horizontal normal is undefined. The bodies catch it and
// name the body, the element and the time.
class JORVAK_FLEXIBLEBODY_EXPORT DegenerateGeometry : public std::domain_error {
 public:
  explicit DegenerateGeometry(const std::string &what) : std::domain_error(what) {}
  ~DegenerateGeometry() override;
};

// ∂(v/|v|)/∂v = (I − v vᵀ/|v|²)/|v|, n × n for v of n entries; symmetric, D·v = 0.
// A zero vector has no direction: std::domain_error.
JORVAK_FLEXIBLEBODY_EXPORT talvix::Mat differentiate_normalized_vector_respective_vector(const talvix::Vec &v);

} // namespace JorvakFlexibleBody

#endif
