#ifndef JORVAK_HYDRAULICS_PLOT_LABELS_H
#define JORVAK_HYDRAULICS_PLOT_LABELS_H

// The position in the plot columns of the elastic lines ("p(x=…) [bar]"): 14 significant
// digits in the default notation. Private to the module's sources.

#include <sstream>
#include <string>

namespace JorvakHydraulics {

inline std::string positionLabel(double x) {
  std::ostringstream s;
  s.precision(14);
  s << x;
  return s.str();
}

} // namespace JorvakHydraulics

#endif
