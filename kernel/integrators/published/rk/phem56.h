// PHEM56: partitioned half-explicit Runge-Kutta method of order 5 on the Dormand-Prince
// coefficients for constrained mechanical systems
//   P' = QDOT(t, P, V),  AM(t, P) V' + GP^T lambda = F  (or + FL lambda),
//   GP V + GT = 0 (kept at every stage),  U' = UDOT(t, P, V, U, lambda),
// with embedded error estimate, optional projections onto the position constraints and a
// quartic dense output (pol4_).
//
// Every argument by reference, arrays 1-based in the descriptions. WK(1..8) and IWK(1..26)
// are options (0 = default), IWK(31..39) statistics; the linear algebra IWK(14) is 0/1
// dec_/sol_, 2/3 LAPACK, 4/5 MA28 (odd: the force directions FL instead of GP^T). Needs
// LWK and LIWK of at least the sizes printed when they are too short. Counters on return:
// IWK(31) steps, IWK(32) accepted, IWK(33) rejected, IWK(34) requests 0 (UDOT), IWK(35)
// requests 1 (stage points), IWK(36) requests 6 (constraint points), IWK(37)
// decompositions, IWK(38) all other requests.
//
// IDID on return: 1 TEND reached, 2 stopped by SOLOUT, -1 input rejected, -2 more than
// NMAX steps, -3 step size too small, -4 singular matrix, -5 initial projection failed.
// The size argument NQ is passed on to FPROB and SOLOUT as received (a caller may hand a
// record whose first integer is NQ). Not re-entrant (pol4_ and MA28 keep global state).
// Allocates nothing.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_PHEM56_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_PHEM56_H

#include "kernel/export.h"

extern "C" {

/// Problem routine: IFCN, NQ, NV, NU, NL, LDG, LDF, LDA, NBLK, NMRC, NPGP, NPFL, INDGR,
/// INDGC, INDFLR, INDFLC, T, P, V, U, XL, G, GP, F, GPP, GT, FL, QDOT, UDOT, AM.
typedef void (*JorvakPhem56Problem)(int* ifcn, int* nq, int* nv, int* nu, int* nl, int* ldg,
                                    int* ldf, int* lda, int* nblk, int* nmrc, int* npgp,
                                    int* npfl, int* indgr, int* indgc, int* indflr,
                                    int* indflc, double* t, double* p, double* v, double* u,
                                    double* xl, double* g, double* gp, double* f, double* gpp,
                                    double* gt, double* fl, double* qdot, double* udot,
                                    double* am);

/// Output routine: NR, NQ, NV, NU, NL, LRDO, P, V, U, A, RLAM, DOWK, IRTRN.
typedef void (*JorvakPhem56Output)(int* nr, int* nq, int* nv, int* nu, int* nl, int* lrdo,
                                   double* p, double* v, double* u, double* a, double* rlam,
                                   double* dowk, int* irtrn);

JORVAK_EXPORT void phem56_(int* nq, int* nv, int* nu, int* nl, JorvakPhem56Problem fprob,
                           double* t, double* p, double* v, double* u, double* a,
                           double* rlam, const double* tend, double* h, const double* rtol,
                           const double* atol, const int* itol, JorvakPhem56Output solout,
                           const int* iout, double* wk, const int* lwk, int* iwk,
                           const int* liwk, int* idid);

/// Dense output of component I (positions, velocities, further states) at T within the
/// step last passed to SOLOUT; FIRST != 0 computes the coefficients for T and clears it.
JORVAK_EXPORT double pol4_(const int* i, int* first, const int* nq, const int* nv,
                           const int* nu, const int* lrdo, const double* t,
                           const double* dowk);

}  // extern "C"

#endif
