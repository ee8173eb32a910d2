/*
 * Declares the routines that a DASPK step and the initial-value computation are built from, in a
 * direct and a Krylov variant, and defines the inline helpers that predict a step and enforce
 * non-negative components. A driver receives its nonlinear solver as a function pointer, so the
 * two variants must keep identical argument lists. State passes between the routines through the
 * work arrays wm and iwm and through vectors such as delta and savr, whose meaning changes from
 * call to call. Failures travel upward as integer codes, where a negative value is the graver
 * kind.
 */
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_DASPK_DASPK_INTERNAL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_DASPK_DASPK_INTERNAL_H

// Inner routines of DASPK; not installed and not exported from libjorvak (hidden
// visibility): the white-box tests link the family's objects. All arguments by
// reference, vectors of NEQ doubles, matrices by columns.

#include "kernel/integrators/published/daspk/daspk.h"

extern "C" {

// The nonlinear solver of a step (dnedd_ direct, dnedk_ Krylov), 35 arguments.
typedef void (*daspk_nls_t)(double* x, double* y, double* yprime, const int* neq,
                            daspk_res_t res, daspk_jac_t jac, daspk_psol_t psol, double* h,
                            double* wt, int* jstart, int* idid, double* rpar, int* ipar,
                            double* phi, double* gamma, double* savr, double* delta, double* e,
                            double* wm, int* iwm, double* cj, double* cjold, double* cjlast,
                            double* s, double* uround, double* epli, double* sqrtn,
                            double* rsqrtn, double* epcon, int* jcalc, int* jflg, int* kp1,
                            int* nonneg, int* ntype, int* iernls);

// The solver of the initial-value computation (ddasid_ direct, ddasik_ Krylov).
typedef void (*daspk_ic_solver_t)(double* x, double* y, double* yprime, const int* neq,
                                  int* icopt, int* id, daspk_res_t res, daspk_jac_t jac,
                                  daspk_psol_t psol, double* h, double* tscale, double* wt,
                                  int* jskip, double* rpar, int* ipar, double* savr,
                                  double* delta, double* r, double* yic, double* ypic,
                                  double* pwk, double* wm, int* iwm, double* cj,
                                  double* uround, double* epli, double* sqrtn, double* rsqrtn,
                                  double* epcon, double* ratemx, double* stptol, int* jflg,
                                  int* icnflg, int* icnstr, int* iernls);

// --- Step, interpolation, weights, constraints -------------------------------------

double ddwnrm_(const int* neq, const double* v, const double* rwt, double* rpar, int* ipar);
void ddawts_(const int* neq, const int* iwt, const double* rtol, const double* atol,
             const double* y, double* wt, double* rpar, int* ipar);
void dinvwt_(const int* neq, double* wt, int* ier);
void dcnst0_(const int* neq, const double* y, const int* icnstr, int* iret);
// The line search passes the step norm in tau. With iret = 1 the trial point is refused, tau
// returns the norm to cut the step to and ivar names the component for the message. The test is
// repeated after each cut.
void dcnstr_(const int* neq, const double* y, const double* ynew, const int* icnstr,
             double* tau, const double* rlx, int* iret, int* ivar);

// The last argument selects the method: dnedd_ and dnedk_ both fit daspk_nls_t.
void ddstp_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
            daspk_jac_t jac, daspk_psol_t psol, double* h, double* wt, double* vt,
            int* jstart, int* idid, double* rpar, int* ipar, double* phi, double* savr,
            double* delta, double* e, double* wm, int* iwm, double* alpha, double* beta,
            double* gamma, double* psi, double* sigma, double* cj, double* cjold,
            double* hold, double* s, double* hmin, double* uround, double* epli,
            double* sqrtn, double* rsqrtn, double* epcon, int* iphase, int* jcalc, int* jflg,
            int* k, int* kold, int* ns, int* nonneg, int* ntype, daspk_nls_t nls);

// --- Direct linear algebra ------------------------------------------------------------

void dnedd_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
            daspk_jac_t jac, daspk_psol_t psol, double* h, double* wt, int* jstart, int* idid,
            double* rpar, int* ipar, double* phi, double* gamma, double* savr, double* delta,
            double* e, double* wm, int* iwm, double* cj, double* cjold, double* cjlast,
            double* s, double* uround, double* epli, double* sqrtn, double* rsqrtn,
            double* epcon, int* jcalc, int* jflg, int* kp1, int* nonneg, int* ntype,
            int* iernls);
// Takes the same list as dnsk_ position by position, except that the last argument but one is idum
// here and iersl there.
void dnsd_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
           daspk_psol_t psol, double* wt, double* rpar, int* ipar, double* savr,
           double* delta, double* e, double* wm, int* iwm, double* cj, double* sqrtn,
           double* rsqrtn, double* eplin, double* epcon, double* s, double* confac,
           double* tolnew, int* muldel, int* maxit, int* ires, int* idum, int* iernew);
// Prepares the matrix in wm and iwm that dslvd_ uses. It can fail in two ways: through ires, from
// the residual routine, and through ier. ddasid_ tests both and looks at ires first.
void dmatd_(const int* neq, double* x, double* y, double* yprime, double* delta, double* cj,
            double* h, int* ier, double* ewt, double* e, double* wm, int* iwm,
            daspk_res_t res, int* ires, double* uround, daspk_jac_t jac, double* rpar,
            int* ipar);
// Solves in place: delta is the right-hand side on entry and the solution on return. It needs a
// matrix left in wm and iwm by dmatd_, and may be called many times for one matrix, as the line
// search does for each trial point.
void dslvd_(const int* neq, double* delta, double* wm, int* iwm);

// --- Krylov linear algebra ------------------------------------------------------------

void dnedk_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
            daspk_jac_t jac, daspk_psol_t psol, double* h, double* wt, int* jstart, int* idid,
            double* rpar, int* ipar, double* phi, double* gamma, double* savr, double* delta,
            double* e, double* wm, int* iwm, double* cj, double* cjold, double* cjlast,
            double* s, double* uround, double* epli, double* sqrtn, double* rsqrtn,
            double* epcon, int* jcalc, int* jflg, int* kp1, int* nonneg, int* ntype,
            int* iernls);
// The s, confac, tolnew and muldel arguments have no counterpart in dnsik_, the corresponding
// iteration for initial values.
void dnsk_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
           daspk_psol_t psol, double* wt, double* rpar, int* ipar, double* savr,
           double* delta, double* e, double* wm, int* iwm, double* cj, double* sqrtn,
           double* rsqrtn, double* eplin, double* epcon, double* s, double* confac,
           double* tolnew, int* muldel, int* maxit, int* ires, int* iersl, int* iernew);
// Here x is the vector and tn the independent variable, while the drivers call the latter x.
// dnsik_ hands over delta as x, the residual on entry and the Newton step on return. Both ires and
// iersl have to be zero before the step is used.
void dslvk_(const int* neq, double* y, double* tn, double* yprime, double* savr, double* x,
            double* ewt, double* wm, int* iwm, daspk_res_t res, int* ires, daspk_psol_t psol,
            int* iersl, double* cj, double* eplin, double* sqrtn, double* rsqrtn,
            double* rhok, double* rpar, int* ipar);
// Takes tn before y, unlike dslvk_ and daspk_datv_. Both are double pointers, so the compiler does
// not notice a swap.
void dspigm_(const int* neq, double* tn, double* y, double* yprime, double* savr, double* r,
             double* wght, int* maxl, int* maxlp1, int* kmp, double* eplin, double* cj,
             daspk_res_t res, int* ires, int* nre, daspk_psol_t psol, int* npsl, double* z,
             double* v, double* hes, double* q, int* lgmr, double* wp, int* iwp, double* wk,
             double* dl, double* rhok, int* iflag, int* irst, int* nrsts, double* rpar,
             int* ipar);
// Applies the system matrix to v without forming it, by means of res and psol, so each product
// costs calls of the user's routines, tallied in nre and npsl.
void daspk_datv_(const int* neq, double* y, double* tn, double* yprime, double* savr,
                 double* v, double* wght, double* yptem, daspk_res_t res, int* ires,
                 daspk_psol_t psol, double* z, double* vtem, double* wp, int* iwp, double* cj,
                 double* eplin, int* ier, int* nre, int* npsl, double* rpar, int* ipar);
// Makes vnew orthogonal to earlier columns of v. The const marks show what is input: v is read,
// while vnew, hes and snormw are written.
void dorth_(double* vnew, const double* v, double* hes, const int* n, const int* ll,
            const int* ldhes, const int* kmp, double* snormw);
// Factors the Hessenberg matrix a in place and stores the rotations in q. It must run before
// daspk_dhels_, which reads both.
void daspk_dheqr_(double* a, const int* lda, const int* n, double* q, int* info,
                  const int* ijob);
// Uses the factors from daspk_dheqr_ unchanged and overwrites b, the right-hand side, with the
// solution.
void daspk_dhels_(const double* a, const int* lda, const int* n, const double* q, double* b);

// --- Consistent initial values ---------------------------------------------------------

void ddasic_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
             daspk_res_t res, daspk_jac_t jac, daspk_psol_t psol, double* h, double* tscale,
             double* wt, int* nic, int* idid, double* rpar, int* ipar, double* phi,
             double* savr, double* delta, double* e, double* yic, double* ypic, double* pwk,
             double* wm, int* iwm, double* uround, double* epli, double* sqrtn,
             double* rsqrtn, double* epconi, double* stptol, int* jflg, int* icnflg,
             int* icnstr, daspk_ic_solver_t nlsic);
// Evaluates its own starting residual, so delta need not be set. iernls returns 0 for success, 1
// for an iterate worth keeping, 2 for a failure that a smaller h may cure and -1 for a fatal one;
// ddasic_ chooses its next move by these values.
void ddasid_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
             daspk_res_t res, daspk_jac_t jac, daspk_psol_t psol, double* h, double* tscale,
             double* wt, int* jskip, double* rpar, int* ipar, double* savr, double* delta,
             double* r, double* yic, double* ypic, double* pwk, double* wm, int* iwm,
             double* cj, double* uround, double* epli, double* sqrtn, double* rsqrtn,
             double* epcon, double* ratemx, double* stptol, int* jflg, int* icnflg,
             int* icnstr, int* iernls);
// Returns the same iernls codes as ddasid_, and alone of the two reads jskip, jflg, savr and epli.
// For jac it expects a preconditioner setup routine, called when jflg is 1.
void ddasik_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
             daspk_res_t res, daspk_jac_t jac, daspk_psol_t psol, double* h, double* tscale,
             double* wt, int* jskip, double* rpar, int* ipar, double* savr, double* delta,
             double* r, double* yic, double* ypic, double* pwk, double* wm, int* iwm,
             double* cj, double* uround, double* epli, double* sqrtn, double* rsqrtn,
             double* epcon, double* ratemx, double* stptol, int* jflg, int* icnflg,
             int* icnstr, int* iernls);
// On entry delta must hold the residual at y and yprime, and wm a factored matrix. iernew is
// written only on failure, so the caller sets it to 0 first. A code of 3 is turned into 2 by
// ddasid_.
void dnsid_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
            daspk_res_t res, double* wt, double* rpar, int* ipar, double* delta, double* r,
            double* yic, double* ypic, double* wm, int* iwm, double* cj, double* tscale,
            double* epcon, double* ratemx, int* maxit, double* stptol, int* icnflg,
            int* icnstr, int* iernew);
// Also expects the residual in delta and iernew set to 0. On return savr holds the plain residual,
// which ddasik_ reuses when it tries again.
void dnsik_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
            daspk_res_t res, daspk_psol_t psol, double* wt, double* rpar, int* ipar,
            double* savr, double* delta, double* r, double* yic, double* ypic, double* pwk,
            double* wm, int* iwm, double* cj, double* tscale, double* sqrtn, double* rsqrtn,
            double* eplin, double* epcon, double* ratemx, int* maxit, double* stptol,
            int* icnflg, int* icnstr, int* iernew);
// iret is 0 for an accepted step, 1 when the step became too short and 2 when the trial could not
// be evaluated. Besides y, yprime and fnrm, it may change p and pnrm, through the constraint cuts.
void dlinsd_(const int* neq, double* y, double* t, double* yprime, double* cj, double* tscale,
             double* p, double* pnrm, double* wt, int* lsoff, double* stptol, int* iret,
             daspk_res_t res, int* ires, double* wm, int* iwm, double* fnrm, int* icopt,
             int* id, double* r, double* ynew, double* ypnew, int* icnflg, int* icnstr,
             double* rlx, double* rpar, int* ipar);
// Same iret codes as dlinsd_. The rhok and wm arguments have no effect on the result. savr is
// overwritten by each trial, so after a failure it no longer belongs to y.
void dlinsk_(const int* neq, double* y, double* t, double* yprime, double* savr, double* cj,
             double* tscale, double* p, double* pnrm, double* wt, double* sqrtn,
             double* rsqrtn, int* lsoff, double* stptol, int* iret, daspk_res_t res,
             int* ires, daspk_psol_t psol, double* wm, int* iwm, double* rhok, double* fnrm,
             int* icopt, int* id, double* wp, int* iwp, double* r, double* eplin,
             double* ynew, double* ypnew, double* pwk, int* icnflg, int* icnstr, double* rlx,
             double* rpar, int* ipar);
// fnorm is valid only if ires is not negative on return.
void dfnrmd_(const int* neq, double* y, double* t, double* yprime, double* r, double* cj,
             double* tscale, double* wt, daspk_res_t res, int* ires, double* fnorm,
             double* wm, int* iwm, double* rpar, int* ipar);
// With irin = 0 savr is output, otherwise it is input. fnorm is valid only if ier is 0 and, when
// the residual was evaluated, ires is not negative.
void dfnrmk_(const int* neq, double* y, double* t, double* yprime, double* savr, double* r,
             double* cj, double* tscale, double* wt, double* sqrtn, double* rsqrtn,
             daspk_res_t res, int* ires, daspk_psol_t psol, int* irin, int* ier,
             double* fnorm, double* eplin, double* wp, int* iwp, double* pwk, double* rpar,
             int* ipar);
// ynew and ypnew must not share storage with y and yprime: the line search calls this again with a
// smaller rl and counts on the old point being intact.
void dyypnw_(const int* neq, const double* y, const double* yprime, const double* cj,
             const double* rl, const double* p, const int* icopt, const int* id, double* ynew,
             double* ypnew);

}  // extern "C"

namespace Jorvak {
namespace daspk {

// A message line of the family: its text, the length argument handed to jorvak_xerrwd_
// with it and its number. Printed from an 80-character buffer padded with blanks.
struct Message {
  // Not owned; it has to outlive the message, as the string literals in the tables do.
  const char* text;
  // Counts characters without the closing zero.
  int length;
  // Identifies the message apart from its text: direct and Krylov line searches share some texts
  // but no numbers.
  int number;
};

// Prints msg (level 0 unless given) with up to two integers and two reals.
void print(const Message& msg, int nival = 0, int i1 = 0, int i2 = 0, int nrval = 0,
           double r1 = 0.0, double r2 = 0.0, int level = 0);

// The predictor of a step: y = sum of the kp1 difference columns, y' = the columns 2..kp1
// weighted by gamma; the accumulated correction e starts at 0.
inline void predict(int n, int kp1, const double* phi, const double* gamma, double* y,
                    double* yprime, double* e) {
  // The first column goes to y alone. It has no share in yprime, so gamma[0] is never read.
  for (int i = 0; i < n; ++i) {
    y[i] = phi[i];
    yprime[i] = 0.0;
    e[i] = 0.0;
  }
  // With kp1 = 1 this loop does not run: y is the first column and yprime stays 0.
  for (int j = 2; j <= kp1; ++j) {
    // Column j, counted from 1, starts at (j - 1) * n: for n = 3 column 2 starts at phi[3]. The
    // product is formed in long, not in int.
    const double* c = phi + static_cast<long>(j - 1) * n;
    for (int i = 0; i < n; ++i) {
      y[i] += c[i];
      yprime[i] += gamma[j - 1] * c[i];
    }
  }
}

// With the non-negativity option: the negative parts of the corrected y taken out of the
// accumulated correction e (delta as scratch); false when they are too large (the
// corrector then fails). A NaN counts as 0.
inline bool project_nonnegative(const int* neq, const double* y, double* delta, double* e,
                                const double* wt, const double* epcon, double* rpar, int* ipar) {
  const int n = *neq;
  // The comparison is false for a NaN, which is why it contributes 0 and is not caught here.
  for (int i = 0; i < n; ++i) delta[i] = y[i] < 0.0 ? y[i] : 0.0;
  // The size is judged in the weighted norm against epcon. On refusal e is still untouched, though
  // delta has been overwritten.
  if (ddwnrm_(neq, delta, wt, rpar, ipar) > *epcon) return false;
  // delta is zero or negative, so this raises e: y = -0.02 gives delta = -0.02 and adds 0.02. y
  // itself is const here and keeps its negative entries.
  for (int i = 0; i < n; ++i) e[i] -= delta[i];
  return true;
}

}  // namespace daspk
}  // namespace Jorvak

#endif
