#ifndef JORVAK_FLEXIBLEBODY_RODS_SEGMENT_OF_PARAMETER_H
#define JORVAK_FLEXIBLEBODY_RODS_SEGMENT_OF_PARAMETER_H

// The segment k of a rod of n segments of length l0 (total L) that holds the contour
// parameter s, and the distance sLocal from that segment's first node. A ring wraps s with
// period L; an open rod maps s = L to the last segment with sLocal = l0 (s must lie in
// [0, L] there: a negative s gives a negative k).

#include <cmath>

namespace JorvakFlexibleBody {

inline void segmentOfParameter(double s, double L, double l0, int n, bool open, double &sLocal, int &k) {
  double m = std::fmod(s, L);  // keeps the sign of s
  if (open) {
    if (s >= L) m += L;
  } else if (s < 0)
    m += L;
  k = static_cast<int>(m / l0);
  sLocal = m - k * l0;
  if (k >= n) {
    k = n - 1;
    sLocal += l0;
  }
}

} // namespace JorvakFlexibleBody

#endif
