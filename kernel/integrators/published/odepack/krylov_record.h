#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_KRYLOV_RECORD_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_KRYLOV_RECORD_H

// Process-wide records of the Krylov members of the ODEPACK family, without gaps
// in the order below (the save/restore routines and outside callers rely on it).

#include <cstddef>

// dlpk01_: 4 reals, then 13 integers.
struct Dlpk01Record {
  double krytol;    // factor of the linear tolerance: delta = KRYTOL * NLCTOL
  double nlctol;    // corrector convergence tolerance CVTEST * TTAB(2, NORD)
  double sqrtneq;   // sqrt(NEQN), formed in single precision
  double rsqrtneq;  // 1 / SQRTNEQ
  int precside;     // preconditioner side 0..3
  int jacuse;       // 0: no preconditioner set-up requested
  int locpwk;       // caller's real preconditioner area within WMAT
  int locpiwk;      // caller's integer preconditioner area within IWMAT
  int locxwk;       // position of CORVEC in RWORK
  int kmp;          // orthogonalisation depth
  int maxl;         // largest Krylov dimension
  int newtit;       // index of the current corrector iteration
  int nnlin;        // corrector iterations that solved a linear system
  int nlinit;       // linear iterations
  int npsolv;       // preconditioner solves
  int nnlcf;        // corrector failures
  int nlincf;       // linear solves that did not converge
};

// dls002_: the iteration switch of DLSODKR: 1 real, then 4 integers.
struct Dls002Record {
  double stifrat;  // running stiffness ratio
  int newton;      // 0 functional iteration, else the Krylov type in use
  int nstfun;      // steps completed with functional iteration
  int nstjev;      // NST at the last request for fresh preconditioner data
  int njacev;      // requests for fresh preconditioner data
};

constexpr int kDlpk01Reals = 4;
constexpr int kDlpk01Integers = 13;
static_assert(offsetof(Dlpk01Record, precside) == kDlpk01Reals * sizeof(double), "dlpk01_");
static_assert(offsetof(Dlpk01Record, nlincf) == kDlpk01Reals * sizeof(double) + 12 * sizeof(int),
              "dlpk01_ integers");
static_assert(offsetof(Dls002Record, newton) == sizeof(double), "dls002_");
static_assert(offsetof(Dls002Record, njacev) == sizeof(double) + 3 * sizeof(int), "dls002_ integers");

#endif
