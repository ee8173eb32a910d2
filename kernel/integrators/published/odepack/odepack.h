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
// The state of an integration lives in the caller's work arrays and in the
// process-wide record dls001_ (odepack_record.h); one problem of the family runs
// at a time unless the caller saves and restores the record with dsrcom_. Nothing
// here allocates memory or keeps a pointer after it returns.

#include "kernel/integrators/published/odepack/odepack_record.h"

extern "C" {

// Right-hand side: stores f(t, y) into ydot. neq is the caller's NEQ array,
// handed through unchanged (neq[0] is the number of equations).
typedef void (*odepack_rhs_t)(int* neq, double* t, double* y, double* ydot);

// Jacobian: stores df_i/dy_j into pd with nrowpd rows, at pd(i, j) for a full
// matrix, at pd(i - j + mu + 1, j) for a band matrix. pd is zero on entry.
typedef void (*odepack_jac_t)(int* neq, double* t, double* y, const int* ml, const int* mu,
                              double* pd, const int* nrowpd);

// Matrix routine of the step core: forms and factors P = I - h*l0*J.
typedef void (*odepack_matrix_t)(int* neq, double* y, const double* yh, const int* nyh,
                                 const double* ewt, double* ftem, const double* savf,
                                 double* wm, int* iwm, odepack_rhs_t f, odepack_jac_t jac);

// Solve routine of the step core: overwrites x by P^-1 x.
typedef void (*odepack_solve_t)(double* wm, int* iwm, double* x, double* tem);

// --- Messages and machine constants -------------------------------------------

// Prints the text (one blank, then all msgtxt_len characters of msgtxt) and up to
// two integers and two reals on the message unit, and returns. A message of level 2
// (an aborted run) does not end the process: the driver that writes it returns at
// once with its illegal-input status (ISTATE = -3 for DLSODE). msglen, msgnum and
// msglvl are accepted for reference only.
void jorvak_xerrwd_(const char* msgtxt, const int* msglen, const int* msgnum,
                    const int* msglvl, const int* nival, const int* i1, const int* i2,
                    const int* nrval, const double* r1, const double* r2, int msgtxt_len);

// Print switch: 1 prints messages, 0 suppresses them; other values are ignored.
void jorvak_xsetf_(const int* mflag);

// Message unit: a value > 0 selects it; 0 and negative values are ignored.
// Unit 0 would be standard error; every other unit writes to standard output.
void xsetun_(const int* lun);

// Selector 1: message unit, 2: print switch. Returns the current value and then,
// when iset is true, stores ivalue (unchecked).
int jorvak_ixsav_(const int* ipar, const int* ivalue, const int* iset);

int iumach_();          // default message unit: 6 (standard output)
double dumach_();       // unit roundoff, 2^-52 in IEEE double
void dumsum_(const double* a, const double* b, double* c);  // c = a + b

// --- Common support ---------------------------------------------------------------

// Error weights ewt(i) = r*|ycur(i)| + a, with r and a scalar or per component
// as itol (1..4) selects; other values of itol are treated as 1.
void dewset_(const int* n, const int* itol, const double* rtol, const double* atol,
             const double* ycur, double* ewt);

// sqrt(sum((v_i*w_i)^2)/n): the drivers pass the reciprocal weights as w.
double dvnorm_(const int* n, const double* v, const double* w);

// Adams (meth != 2, orders 1..12) or BDF (meth = 2, orders 1..5) coefficients:
// elco is 13 x 12, tesco 3 x 12, both by columns.
void dcfode_(const int* meth, double* elco, double* tesco);

// K-th derivative of the interpolating polynomial of the last step at t, from
// the history array yh with nyh rows; dky receives NEQN values. iflag: 0, -1 for
// an illegal k, -2 for t outside the last step (dky then unchanged).
void jorvak_dintdy_(const double* t, const int* k, const double* yh, const int* nyh,
                    double* dky, int* iflag);

// job = 2: copy the save areas (218 reals, 37 integers) into dls001_; any other
// job: copy dls001_ into them.
void dsrcom_(double* rsav, int* isav, const int* job);

// --- Step core --------------------------------------------------------------------

// One Adams or BDF step on the history array; the result is in dls001_.kstep
// (0 success, -1 error test, -2 corrector, -3 fatal matrix or solve failure).
void dstode_(int* neq, double* y, double* yh, const int* nyh, double* yh1, double* ewt,
             double* savf, double* acor, double* wm, int* iwm, odepack_rhs_t f,
             odepack_jac_t jac, odepack_matrix_t pjac, odepack_solve_t slvs);

// --- Iteration matrix and linear algebra ----------------------------------------

void dprepj_(int* neq, double* y, const double* yh, const int* nyh, const double* ewt,
             double* ftem, const double* savf, double* wm, int* iwm, odepack_rhs_t f,
             odepack_jac_t jac);
void dsolsy_(double* wm, int* iwm, double* x, double* tem);

// LINPACK LU factorisation with partial pivoting; info = k > 0 when the k-th
// pivot is exactly zero (the factorisation still completes).
void dgefa_(double* a, const int* lda, const int* n, int* ipvt, int* info);
// Solves A x = b (job = 0) or A^T x = b (job != 0) with the factors of dgefa_.
void dgesl_(const double* a, const int* lda, const int* n, const int* ipvt, double* b,
            const int* job);
// Band counterparts: abd has lda >= 2*ml + mu + 1 rows, the first ml for fill-in.
void dgbfa_(double* abd, const int* lda, const int* n, const int* ml, const int* mu,
            int* ipvt, int* info);
void dgbsl_(const double* abd, const int* lda, const int* n, const int* ml, const int* mu,
            const int* ipvt, double* b, const int* job);

// --- Driver -----------------------------------------------------------------------

// DLSODE: integrates y' = f(t, y) from t towards tout with the Adams (MF 10..15)
// or BDF (MF 20..25) method. Work lengths: LRW >= 20 + (MAXORD+1)*n + lenwm + 3n,
// LIW >= 20 (+ n for the matrix types 1, 2, 4, 5); e.g. MF 10: 20 + 16n and 20,
// MF 22: 22 + 9n + n^2 and 20 + n. Outputs in RWORK(11..14), IWORK(11..18).
void jorvak_dlsode_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
                    const int* itol, const double* rtol, const double* atol,
                    const int* itask, int* istate, const int* iopt, double* rwork,
                    const int* lrw, int* iwork, const int* liw, odepack_jac_t jac,
                    const int* mf);

}  // extern "C"

#endif
