#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_H

// The ODEPACK multistep family: the DLSODE driver and the routines it shares with
// the other members (messages, machine constant, error weights, norm, coefficient
// tables, dense output, step core, iteration matrix and the LINPACK solves).
//
// Calling convention of every routine: all arguments by reference, reals are
// 64-bit doubles, integers and logicals 32-bit ints (logical 0 = false), vectors
// and work-array slots counted from 1 in messages and documentation, matrices by
// columns with a leading dimension. A text argument is followed, after all other
// arguments, by its length passed by value.
//
// The state of an integration lives in the caller's work arrays and in one
// process-wide record of the family (its layout in odepack_record.h); one problem
// of the family runs at a time unless the caller saves and restores the record with
// dsrcom_. Nothing here allocates memory or keeps a pointer after it returns.
//
// Only the drivers, the dense output, save/restore and the message interface are
// exported from libjorvak; the step core, the iteration matrix, the LINPACK solves
// and the other helpers are private to the library (odepack_internal.h), so that they
// can neither take the place of nor be taken for routines of the same names in other
// libraries of the process.

#include "kernel/export.h"

extern "C" {

// Right-hand side: stores f(t, y) into ydot. neq is the caller's NEQ array,
// handed through unchanged (neq[0] is the number of equations).
typedef void (*odepack_rhs_t)(int* neq, double* t, double* y, double* ydot);

// Jacobian: stores df_i/dy_j into pd with nrowpd rows, at pd(i, j) for a full
// matrix, at pd(i - j + mu + 1, j) for a band matrix. pd is zero on entry.
typedef void (*odepack_jac_t)(int* neq, double* t, double* y, const int* ml, const int* mu,
                              double* pd, const int* nrowpd);

// Root functions: stores g_1(t, y) ... g_ng(t, y) into gout.
typedef void (*odepack_root_t)(int* neq, double* t, double* y, int* ng, double* gout);

// Matrix routine of the step core: forms and factors P = I - h*l0*J.
typedef void (*odepack_matrix_t)(int* neq, double* y, const double* yh, const int* nyh,
                                 const double* ewt, double* ftem, const double* savf,
                                 double* wm, int* iwm, odepack_rhs_t f, odepack_jac_t jac);

// Solve routine of the step core: overwrites x by P^-1 x.
typedef void (*odepack_solve_t)(double* wm, int* iwm, double* x, double* tem);

// --- Linearly implicit systems A(t, y) y' = g(t, y) ----------------------------------

// Residual: stores r = g(t, y) - A(t, y) s. ires is 1 for an ordinary evaluation and -1
// for those of a difference-quotient matrix; the routine may set it to 2 (return to the
// caller at once) or 3 (y or s unacceptable: retry with a smaller step).
typedef void (*odepack_res_t)(int* neq, double* t, double* y, double* s, double* r, int* ires);

// Adds A(t, y) to p: full with ml = mu = 0 and nrowp = n, p(i, j) at p[(j-1)*nrowp + i-1];
// band with p pointing at row ml+1 of the factor storage, element (i, j) at
// p(i - j + mu + 1, j).
typedef void (*odepack_adda_t)(int* neq, double* t, double* y, const int* ml, const int* mu,
                               double* p, const int* nrowp);

// Loads dr/dy at (t, y, s) into p (zero on entry), layouts as odepack_adda_t.
typedef void (*odepack_jaci_t)(int* neq, double* t, double* y, double* s, const int* ml,
                               const int* mu, double* p, const int* nrowp);

// Block-tridiagonal forms: nb blocks of order mb, each array mb x mb x nb, blocks by
// columns one after the other. bdiag(.,.,k) = (k,k); bsup(.,.,k) = (k,k+1) for k < nb,
// bsup(.,.,nb) = (nb,nb-2); bsub(.,.,k) = (k,k-1) for k > 1, bsub(.,.,1) = (1,3).
typedef void (*odepack_adda_bt_t)(int* neq, double* t, double* y, const int* mb, const int* nb,
                                  double* bdiag, double* bsup, double* bsub);
typedef void (*odepack_jac_bt_t)(int* neq, double* t, double* y, double* s, const int* mb,
                                 const int* nb, double* bdiag, double* bsup, double* bsub);

// --- Messages and machine constants -------------------------------------------

// Prints the text (one blank, then all msgtxt_len characters of msgtxt) and up to
// two integers and two reals on the message unit, and returns. A message of level 2
// (an aborted run) does not end the process: the driver that writes it returns at
// once with its illegal-input status (ISTATE = -3 for DLSODE). msglen, msgnum and
// msglvl are accepted for reference only.
JORVAK_EXPORT void jorvak_xerrwd_(const char* msgtxt, const int* msglen, const int* msgnum,
                                  const int* msglvl, const int* nival, const int* i1, const int* i2,
                                  const int* nrval, const double* r1, const double* r2, int msgtxt_len);

// Print switch: 1 prints messages, 0 suppresses them; other values are ignored.
JORVAK_EXPORT void jorvak_xsetf_(const int* mflag);

// Message unit: a value > 0 selects it; 0 and negative values are ignored.
// Unit 0 would be standard error; every other unit writes to standard output.
JORVAK_EXPORT void xsetun_(const int* lun);

// Selector 1: message unit, 2: print switch. Returns the current value and then,
// when iset is true, stores ivalue (unchecked).
JORVAK_EXPORT int jorvak_ixsav_(const int* ipar, const int* ivalue, const int* iset);

// --- Corrector of DLSODI ----------------------------------------------------------

// Scales the convergence test of DLSODI's corrector (1: the code's own test). In a form
// whose algebraic rows are velocity constraints, what the chord iteration leaves of them
// moves the velocities by that amount over h l0, which the error test then meets at any
// step size: a tighter corrector keeps that part below the error estimate.
void jorvak_dlsodi_corrector_test_factor_(const double* factor);

// --- Dense output and save/restore -----------------------------------------------

// K-th derivative of the interpolating polynomial of the last step at t, from
// the history array yh with nyh rows; dky receives NEQN values. iflag: 0, -1 for
// an illegal k, -2 for t outside the last step (dky then unchanged).
JORVAK_EXPORT void jorvak_dintdy_(const double* t, const int* k, const double* yh, const int* nyh,
                                  double* dky, int* iflag);

// job = 2: copy the save areas (218 reals, 37 integers) into the family's record;
// any other job: copy the record into them. A caller that interleaves two problems
// saves one before it switches to the other.
JORVAK_EXPORT void dsrcom_(double* rsav, int* isav, const int* job);

// --- Driver -----------------------------------------------------------------------

// DLSODE: integrates y' = f(t, y) from t towards tout with the Adams (MF 10..15)
// or BDF (MF 20..25) method. Work lengths: LRW >= 20 + (MAXORD+1)*n + lenwm + 3n,
// LIW >= 20 (+ n for the matrix types 1, 2, 4, 5); e.g. MF 10: 20 + 16n and 20,
// MF 22: 22 + 9n + n^2 and 20 + n. Outputs in RWORK(11..14), IWORK(11..18).
JORVAK_EXPORT void jorvak_dlsode_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
                                  const int* itol, const double* rtol, const double* atol,
                                  const int* itask, int* istate, const int* iopt, double* rwork,
                                  const int* lrw, int* iwork, const int* liw, odepack_jac_t jac,
                                  const int* mf);

// DLSODA: integrates y' = f(t, y) from t towards tout, starting with the Adams method and
// switching between Adams and BDF as the problem's stiffness asks. JT names the Jacobian
// of the stiff method: 1 full from jac, 2 full by difference quotients, 4 band from jac,
// 5 band by difference quotients (ML = IWORK(1), MU = IWORK(2)). Work lengths for both
// methods: LRW >= max(20 + 16n, 22 + 9n + lenwm), lenwm = n^2 (JT 1, 2) or
// (2ML + MU + 1)n (JT 4, 5); LIW >= 20 + n. Outputs as DLSODE's, and RWORK(15) the time of the last switch,
// IWORK(19) the method of the last step, IWORK(20) the method of the next one.
JORVAK_EXPORT void dlsoda_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
                           const int* itol, const double* rtol, const double* atol,
                           const int* itask, int* istate, const int* iopt, double* rwork,
                           const int* lrw, int* iwork, const int* liw, odepack_jac_t jac,
                           const int* jt);

// DLSODAR: DLSODA watching ng root functions g; returns ISTATE = 3 at the first root with
// jroot(k) = 1 for each function that has a root there. RWORK needs 3*ng more reals
// (the history moves to RWORK(21 + 3ng)); IWORK(10) counts the evaluations of g.
JORVAK_EXPORT void dlsodar_(odepack_rhs_t f, int* neq, double* y, double* t,
                            const double* tout, const int* itol, const double* rtol,
                            const double* atol, const int* itask, int* istate, const int* iopt,
                            double* rwork, const int* lrw, int* iwork, const int* liw,
                            odepack_jac_t jac, const int* jt, odepack_root_t g, const int* ng,
                            int* jroot);

// Save (job != 2) or restore (job = 2) the records of DLSODA (240 reals, 46 integers:
// dls001_ then dlsa01_) and of DLSODAR (245 reals, 55 integers: and dlsr01_).
JORVAK_EXPORT void dsrcma_(double* rsav, int* isav, const int* job);
JORVAK_EXPORT void dsrcar_(double* rsav, int* isav, const int* job);
// DLSODI: integrates A(t, y) y' = g(t, y) from t towards tout with the Adams (MF 11, 12,
// 14, 15) or BDF (MF 21, 22, 24, 25) method; units digit 1/2 full, 4/5 band matrices,
// from jac or by difference quotients. ISTATE = 0 on a first call computes the initial
// derivative into ydot, 1 takes it from ydot. Work lengths: LRW >= 20 + (MAXORD+1)*n +
// lenwm + 3n (lenwm n^2 + 2 full, (2ML+MU+1)n + 2 band), LIW >= 20 + n.
JORVAK_EXPORT void dlsodi_(odepack_res_t res, odepack_adda_t adda, odepack_jaci_t jac, int* neq,
                           double* y, double* ydot, double* t, const double* tout,
                           const int* itol, const double* rtol, const double* atol,
                           const int* itask, int* istate, const int* iopt, double* rwork,
                           const int* lrw, int* iwork, const int* liw, const int* mf);

// DLSOIBT: DLSODI for block-tridiagonal A and dr/dy: IWORK(1) = MB (block order),
// IWORK(2) = NB >= 4 (blocks), MB*NB = n; MF 11, 12, 21, 22; lenwm = 3 MB^2 NB + 2.
JORVAK_EXPORT void dlsoibt_(odepack_res_t res, odepack_adda_bt_t adda, odepack_jac_bt_t jac,
                            int* neq, double* y, double* ydot, double* t, const double* tout,
                            const int* itol, const double* rtol, const double* atol,
                            const int* itask, int* istate, const int* iopt, double* rwork,
                            const int* lrw, int* iwork, const int* liw, const int* mf);

}  // extern "C"

#endif
