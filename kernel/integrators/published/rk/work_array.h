// Reading option slots of the caller's work arrays without passing their ends.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_WORK_ARRAY_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_WORK_ARRAY_H

namespace Jorvak {
namespace rk {

/// Option slot k (1-based) of an array of length len; a slot beyond the end reads as 0,
/// the default, so that a too-short array is reported without being read past its end.
template <class T>
T option(const T* a, int len, int k) {
  return k <= len ? a[k - 1] : T(0);
}

/// Component i (0-based) of a tolerance given as a scalar (itol == 0) or a vector.
inline double tolerance(const double* t, int itol, int i) { return itol == 0 ? t[0] : t[i]; }

}  // namespace rk
}  // namespace Jorvak

#endif
