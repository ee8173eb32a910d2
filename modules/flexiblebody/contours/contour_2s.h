#ifndef JORVAK_FLEXIBLEBODY_CONTOURS_CONTOUR_2S_H
#define JORVAK_FLEXIBLEBODY_CONTOURS_CONTOUR_2S_H

// The base of the two-parameter contours of flexible bodies (plates, reduced bodies). It adds
// nothing to the kernel contour; it names the family.

#include <string>

#include "kernel/contours/contour.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

class JORVAK_FLEXIBLEBODY_EXPORT Contour2s : public Jorvak::Contour {
 public:
  explicit Contour2s(const std::string &name) : Contour(name) {}
  ~Contour2s() override;
};

} // namespace JorvakFlexibleBody

#endif
