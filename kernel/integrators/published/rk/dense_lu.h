// Dense LU decomposition by Gaussian elimination with partial pivoting (DEC) and the
// solution of a linear system with its factors (SOL), for a general real square matrix
// stored by columns with leading dimension ndim.
//
// The routines live in Jorvak::rk, so that the codes of this library reach them directly;
// dec_ and sol_ are the exported entry points under their published names, thin shims
// that the library itself never calls, so another library's dec_/sol_ can neither
// capture the codes' calls nor be captured by them.
//
// Factors on return of dec: the upper triangle holds U, the strict lower triangle the
// multipliers with reversed sign; ip[k] (k < n-1, 1-based values) the pivot row of
// stage k, ip[n-1] = +-1 (the sign of the row permutation) or 0 when singular; ier is 0
// or the 1-based stage of an exactly zero pivot. sol must not follow a singular dec.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DENSE_LU_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_DENSE_LU_H

#include "kernel/export.h"

namespace Jorvak {
namespace rk {

void dec(int n, int ndim, double* a, int* ip, int& ier);
void sol(int n, int ndim, const double* a, double* b, const int* ip);

}  // namespace rk
}  // namespace Jorvak

extern "C" {

/// DEC: arguments N, NDIM, A, IP, IER by reference.
JORVAK_EXPORT void dec_(const int* n, const int* ndim, double* a, int* ip, int* ier);

/// SOL: arguments N, NDIM, A, B, IP by reference.
JORVAK_EXPORT void sol_(const int* n, const int* ndim, const double* a, double* b,
                        const int* ip);

}  // extern "C"

#endif
