// Linear algebra of the implicit one-step codes (RADAU5, RADAU, RODAS, SEULEX): forming
// and factoring the iteration matrices fac1*M - J and (alphn + i*betan)*M - J, solving
// with their factors, and the local error estimate of the Radau IIA methods.
//
// Calling convention: every argument by reference, vectors and matrices 1-based in the
// descriptions below and stored by columns with the leading dimension given; logical
// arguments are 32-bit integers (non-zero = true).
//
// The job number selects the storage: 1 full Jacobian, 2 banded Jacobian (both without
// mass matrix), 3 full Jacobian and banded mass, 4 both banded, 5 both full; 6 and 8-10
// are not provided (every routine returns at once, changing nothing); 7 is the Hessenberg
// form, which is refused; 11-15 as 1-5 with the second-order structure y_i' = y_(i+m2),
// i = 1..m1, where only the last nm1 = n - m1 rows of the Jacobian are stored and the
// reduced system of order nm1 is factored. Any other job (0, negative, above 15) is
// handled as job 1. Banded jobs read their bandwidths from the record linal_.
//
// All routines allocate nothing; the complex right-hand side is packed in place over the
// adjacent vectors z2 and z3, and the complex matrix occupies 2*lde1*nm1 reals from e2r.
// Not re-entrant (linal_ is one process-wide record).
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_LINEAR_ALGEBRA_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_LINEAR_ALGEBRA_H

#include "kernel/integrators/published/rk/rk_records.h"

extern "C" {

/// Forms e1 = fac1*M - J and factors it (dgetrf/dgbtrf). ier: 0 success, k > 0 the k-th
/// pivot is exactly zero, -10 for job 7 (two lines printed on the standard output).
void decomr_(const int* n, const double* fjac, const int* ldjac, const double* fmas,
             const int* ldmas, const int* mlmas, const int* mumas, const int* m1,
             const int* m2, const int* nm1, const double* fac1, double* e1, const int* lde1,
             int* ip1, int* ier, const int* ijob);

/// Forms (alphn + i*betan)*M - J as a complex matrix starting at e2r and factors it
/// (zgetrf/zgbtrf); e2i is never referenced. Job 7 prints two lines, ier unchanged.
void decomc_(const int* n, const double* fjac, const int* ldjac, const double* fmas,
             const int* ldmas, const int* mlmas, const int* mumas, const int* m1,
             const int* m2, const int* nm1, const double* alphn, const double* betan,
             double* e2r, double* e2i, const int* lde1, int* ip2, int* ier, const int* ijob);

/// z1 := e1^-1 * (z1 - fac1*M*f1). ier: status of the LAPACK solve.
void slvrar_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const int* m1, const int* m2, const int* nm1,
             const double* fac1, const double* e1, const int* lde1, double* z1,
             const double* f1, const int* ip1, const int* iphes, int* ier, const int* ijob);

/// (z2 + i*z3) := e2^-1 * ((z2 + i*z3) - (alphn + i*betan)*M*(f2 + i*f3)); z3 must follow
/// z2 directly in memory; cont (n reals) is scratch and ends holding the imaginary part.
void slvrai_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const int* m1, const int* m2, const int* nm1,
             const double* alphn, const double* betan, const double* e2r, const double* e2i,
             const int* lde1, double* z2, double* z3, const double* f2, const double* f3,
             double* cont, const int* ip2, const int* iphes, int* ier, const int* ijob);

/// slvrar_ on z1 followed by slvrai_ on (z2, z3).
void slvrad_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const int* m1, const int* m2, const int* nm1,
             const double* fac1, const double* alphn, const double* betan, const double* e1,
             const double* e2r, const double* e2i, const int* lde1, double* z1, double* z2,
             double* z3, const double* f1, const double* f2, const double* f3, double* cont,
             const int* ip1, const int* ip2, const int* iphes, int* ier, const int* ijob);

/// Error estimate of the three-stage Radau IIA method; err >= 1e-10. An estimate that is
/// not a number is returned as +infinity, so that the step is rejected. May call fcn once
/// (first step or after a rejection, when the first estimate is >= 1) and count it in nfcn.
void estrad_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const double* h, const double* dd1, const double* dd2,
             const double* dd3, JorvakRkRhs fcn, int* nfcn, const double* y0,
             const double* y, const int* ijob, const double* x, const int* m1, const int* m2,
             const int* nm1, const double* e1, const int* lde1, const double* z1,
             const double* z2, const double* z3, double* cont, double* f1, double* f2,
             const int* ip1, const int* iphes, const double* scal, double* err,
             const int* first, const int* reject, const double* fac1, double* rpar,
             int* ipar);

/// The same estimate for ns stages held one after another in zz; ff is n reals scratch.
void estrav_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const double* h, const double* dd, JorvakRkRhs fcn, int* nfcn,
             const double* y0, const double* y, const int* ijob, const double* x,
             const int* m1, const int* m2, const int* nm1, const int* ns, const int* nns,
             const double* e1, const int* lde1, const double* zz, double* cont, double* ff,
             const int* ip1, const int* iphes, const double* scal, double* err,
             const int* first, const int* reject, const double* fac1, double* rpar,
             int* ipar);

/// One Rosenbrock stage: ak := e^-1 * (dy + hd*fx [+ M*ynew when stage1]).
void slvrod_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const int* m1, const int* m2, const int* nm1,
             const double* fac1, const double* e, const int* lde, const int* ip,
             const double* dy, double* ak, const double* fx, const double* ynew,
             const double* hd, const int* ijob, const int* stage1);

/// del := e^-1 * del for one linearly implicit Euler substep (mass matrix not referenced).
void slvseu_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const int* m1, const int* m2, const int* nm1,
             const double* fac1, const double* e, const int* lde, const int* ip,
             const int* iphes, double* del, const int* ijob);

}  // extern "C"

#endif
