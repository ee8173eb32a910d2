// Consistent initial values for DASPK: a damped Newton iteration with a backtracking
// line search on the norm of the Newton step, optionally under sign constraints, for the
// direct and for the Krylov linear solver.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/integrators/published/daspk/daspk.h"
#include "kernel/integrators/published/daspk/daspk_internal.h"

namespace {

using Jorvak::daspk::Message;
using Jorvak::daspk::print;

constexpr double kRelaxation = 0.4;  // largest relative change of a constrained component
constexpr double kAlpha = 0.0001;    // sufficient decrease of the line search

// Slot numbers in iwm, counted from 1 as iw() expects. They mix counters that the routines below
// increment, the two start positions kPrecReal and kPrecInt, and settings that are read but not
// changed here, from kMessageLevel to kLineSearchOff.
constexpr int kNre = 12, kNje = 13, kNcfn = 15, kNni = 19, kNps = 21, kPrecReal = 29,
              kPrecInt = 30, kMessageLevel = 31, kMaxNewton = 32, kMaxSetups = 33,
              kMaxAttempts = 34, kLineSearchOff = 35;

// Returns a reference, so ++iw(iwm, kNre) updates the caller's work array in place. Slot 12 is
// iwm[11].
int& iw(int* iwm, int slot) { return iwm[slot - 1]; }

// The line-search messages, direct (first) and Krylov (second).
struct LineSearchTexts {
  // The two tables below fill these by position, so a change of order here must be made there too.
  Message enter, violation, min_lambda, lambda, norms, leave;
};
// The number after each text is its character count, 38 for the first one, and has to follow any
// change of wording.
constexpr LineSearchTexts kDirectTexts{
    {"------ IN ROUTINE DLINSD-- PNRM = (R1)", 38, 901},
    {"------ CONSTRAINT VIOL., PNRM = (R1), INDEX = (I1)", 50, 902},
    {"------ MIN. LAMBDA = (R1)", 25, 903},
    {"------ LAMBDA = (R1)", 20, 904},
    {"------ NORM(F1) = (R1),  NORM(F1NEW) = (R2)", 43, 905},
    {"------ LEAVING ROUTINE DLINSD, FNRM = (R1)", 42, 906}};
// The numbers lie 20 above those of the direct table, so a printed message shows which method it
// came from.
constexpr LineSearchTexts kKrylovTexts{
    {"------ IN ROUTINE DLINSK-- PNRM = (R1)", 38, 921},
    {"------ CONSTRAINT VIOL., PNRM = (R1), INDEX = (I1)", 50, 922},
    {"------ MIN. LAMBDA = (R1)", 25, 923},
    {"------ LAMBDA = (R1)", 20, 924},
    {"------ NORM(F1) = (R1),  NORM(F1NEW) = (R2)", 43, 925},
    {"------ LEAVING ROUTINE DLINSK, FNRM = (R1)", 42, 926}};

// The backtracking line search shared by both methods; norm(ynew, ypnew, ires) evaluates
// the (preconditioned) residual norm at the trial point, counting as each method does.
template <class Norm>
void line_search(const LineSearchTexts& texts, const int* neq, double* y, double* yprime,
                 double* cj, double* p, double* pnrm, int* lsoff, double* stptol, int* iret,
                 int* iwm, double* fnrm, int* icopt, int* id, double* ynew, double* ypnew,
                 int* icnflg, int* icnstr, double* rlx, Norm norm) {
  const int n = *neq;
  const int kprin = iw(iwm, kMessageLevel);
  // The decrease test works on half the squared norm: fnrm = 2 gives f1nrm = 2.
  const double f1nrm = *fnrm * *fnrm / 2.0;
  double ratio = 1.0;
  if (kprin >= 2) print(texts.enter, 0, 0, 0, 1, *pnrm);
  double tau = *pnrm;
  double rl = 1.0;
  // With constraints on, the full step is cut until dcnstr_ accepts the trial point. This comes
  // before the first residual evaluation, so res is not called for a rejected point.
  if (*icnflg != 0) {
    for (;;) {
      dyypnw_(neq, y, yprime, cj, &rl, p, icopt, id, ynew, ypnew);
      int ret = 0, ivar = 0;
      dcnstr_(neq, y, ynew, icnstr, &tau, rlx, &ret, &ivar);
      if (ret != 1) break;
      // dcnstr_ has lowered tau to the norm the step may have. Both p and pnrm shrink by the same
      // factor, and ratio gathers the product of all cuts for the slope below: cuts of 0.5 and 0.8
      // leave ratio = 0.4.
      const double ratio1 = tau / *pnrm;
      ratio *= ratio1;
      for (int i = 0; i < n; ++i) p[i] *= ratio1;
      *pnrm = tau;
      if (kprin >= 2) print(texts.violation, 1, ivar, 0, 1, *pnrm);
      // A step cut down to stptol counts as a failure (iret = 1). y, yprime and fnrm are still the
      // old ones, but p and pnrm stay scaled.
      if (*pnrm <= *stptol) {
        *iret = 1;
        return;
      }
    }
  }
  // Slope of f1nrm along the step. A full Newton step gives -2 f1nrm, and a step cut by the
  // constraints only its share: f1nrm = 2 and ratio = 0.5 give -2.
  const double slpi = -2.0 * f1nrm * ratio;
  // Smallest useful fraction of the step: below it the move rl * pnrm would be shorter than
  // stptol.
  const double rlmin = *stptol / *pnrm;
  if (*lsoff == 0 && kprin >= 2) print(texts.min_lambda, 0, 0, 0, 1, rlmin);
  double fnrmp = 0.0;
  for (;;) {
    // Each trial starts again from the unchanged y and yprime, so halving rl does not build on a
    // rejected point.
    dyypnw_(neq, y, yprime, cj, &rl, p, icopt, id, ynew, ypnew);
    int ires = 0;
    fnrmp = norm(ynew, ypnew, &ires);
    // Any nonzero flag ends the search at once with iret = 2; a shorter step is not tried.
    if (ires != 0) {
      *iret = 2;
      return;
    }
    // With the line search off, the full step, as cut by the constraints, is taken whether or not
    // the norm fell.
    if (*lsoff == 1) break;
    const double f1nrmp = fnrmp * fnrmp / 2.0;
    if (kprin >= 2) {
      print(texts.lambda, 0, 0, 0, 1, rl);
      print(texts.norms, 0, 0, 0, 2, f1nrm, f1nrmp);
    }
    // With f1nrm = 2, ratio = 1 and rl = 1 the trial must reach 2 - 0.0004 = 1.9996 or less. A NaN
    // fails this comparison and leads to a shorter step.
    if (f1nrmp <= f1nrm + kAlpha * slpi * rl) break;
    // Tested after the trial, so one fraction below rlmin is still tried: rlmin = 0.3 allows 1,
    // 0.5 and 0.25, then gives up.
    if (rl < rlmin) {
      *iret = 1;
      return;
    }
    rl = rl / 2.0;
  }
  *iret = 0;
  // Only an accepted point reaches y and yprime, so every failing return leaves them as they were.
  std::memcpy(y, ynew, sizeof(double) * static_cast<size_t>(n));
  std::memcpy(yprime, ypnew, sizeof(double) * static_cast<size_t>(n));
  *fnrm = fnrmp;
  if (kprin >= 1) print(texts.leave, 0, 0, 0, 1, *fnrm);
}

}  // namespace

extern "C" {

// Builds the trial point by moving just the unknown half of each pair. With p = 0.2, cj = 10 and
// rl = 0.5, a moved y falls by 0.1 and a moved yprime by 1.
void dyypnw_(const int* neq, const double* y, const double* yprime, const double* cj,
             const double* rl, const double* p, const int* icopt, const int* id, double* ynew,
             double* ypnew) {
  const int n = *neq;
  if (*icopt == 1) {
    for (int i = 0; i < n; ++i) {
      // A negative id marks a component whose y is unknown; for the others y is given and yprime
      // is sought, hence the factor cj that turns a change of y into one of yprime.
      if (id[i] < 0) {
        ynew[i] = y[i] - *rl * p[i];
        ypnew[i] = yprime[i];
      } else {
        ynew[i] = y[i];
        ypnew[i] = yprime[i] - p[i] * *cj * *rl;
      }
    }
  } else {
    // For other values of icopt all of y is unknown and yprime is held fixed; id and cj are not
    // read.
    for (int i = 0; i < n; ++i) {
      ynew[i] = y[i] - *rl * p[i];
      ypnew[i] = yprime[i];
    }
  }
}

// Evaluates the residual into r, solves with the factored matrix in place and takes the weighted
// norm. r therefore leaves as the Newton step at this point, which dnsid_ reuses.
void dfnrmd_(const int* neq, double* y, double* t, double* yprime, double* r, double* cj,
             double* tscale, double* wt, daspk_res_t res, int* ires, double* fnorm,
             double* wm, int* iwm, double* rpar, int* ipar) {
  *ires = 0;
  res(t, y, yprime, cj, r, ires, rpar, ipar);
  // fnorm is not written on this path, so the caller has to look at ires first. A positive ires
  // does not stop the evaluation here.
  if (*ires < 0) return;
  dslvd_(neq, r, wm, iwm);
  *fnorm = ddwnrm_(neq, r, wt, rpar, ipar);
  // A positive tscale rescales the norm: tscale = 0.1 and cj = 20 double it.
  if (*tscale > 0.0) *fnorm *= *tscale * std::fabs(*cj);
}

// Krylov counterpart: the preconditioner is applied to a copy of the residual, so savr keeps the
// plain residual and r gets the preconditioned one.
void dfnrmk_(const int* neq, double* y, double* t, double* yprime, double* savr, double* r,
             double* cj, double* tscale, double* wt, double* sqrtn, double* rsqrtn,
             daspk_res_t res, int* ires, daspk_psol_t psol, int* irin, int* ier,
             double* fnorm, double* eplin, double* wp, int* iwp, double* pwk, double* rpar,
             int* ipar) {
  const int n = *neq;
  // A nonzero irin means savr already holds the residual at this point; res is then not called and
  // ires is left alone.
  if (*irin == 0) {
    *ires = 0;
    res(t, y, yprime, cj, savr, ires, rpar, ipar);
    if (*ires < 0) return;
  }
  std::memcpy(r, savr, sizeof(double) * static_cast<size_t>(n));
  // psol sees the weights multiplied by rsqrtn. They are scaled back before ier is tested, so that
  // a failing psol does not leave wt altered for later norms.
  for (int i = 0; i < n; ++i) wt[i] *= *rsqrtn;
  *ier = 0;
  psol(neq, t, y, yprime, savr, pwk, cj, wt, wp, iwp, r, eplin, ier, rpar, ipar);
  for (int i = 0; i < n; ++i) wt[i] *= *sqrtn;
  if (*ier != 0) return;
  *fnorm = ddwnrm_(neq, r, wt, rpar, ipar);
  if (*tscale > 0.0) *fnorm *= *tscale * std::fabs(*cj);
}

void dlinsd_(const int* neq, double* y, double* t, double* yprime, double* cj, double* tscale,
             double* p, double* pnrm, double* wt, int* lsoff, double* stptol, int* iret,
             daspk_res_t res, int* ires, double* wm, int* iwm, double* fnrm, int* icopt,
             int* id, double* r, double* ynew, double* ypnew, int* icnflg, int* icnstr,
             double* rlx, double* rpar, int* ipar) {
  line_search(kDirectTexts, neq, y, yprime, cj, p, pnrm, lsoff, stptol, iret, iwm, fnrm, icopt,
              id, ynew, ypnew, icnflg, icnstr, rlx,
              [&](double* yn, double* ypn, int* ir) {
                double f = 0.0;
                // The trial's solved residual lands in r; after an accepted trial it belongs to
                // the new y and yprime.
                dfnrmd_(neq, yn, t, ypn, r, cj, tscale, wt, res, ir, &f, wm, iwm, rpar, ipar);
                // Counted after the call and regardless of ires, since a failed evaluation is
                // still an evaluation.
                ++iw(iwm, kNre);
                *ires = *ir;
                return f;
              });
}

void dlinsk_(const int* neq, double* y, double* t, double* yprime, double* savr, double* cj,
             double* tscale, double* p, double* pnrm, double* wt, double* sqrtn,
             double* rsqrtn, int* lsoff, double* stptol, int* iret, daspk_res_t res,
             int* ires, daspk_psol_t psol, double* wm, int* iwm, double*, double* fnrm,
             int* icopt, int* id, double* wp, int* iwp, double* r, double* eplin,
             double* ynew, double* ypnew, double* pwk, int* icnflg, int* icnstr, double* rlx,
             double* rpar, int* ipar) {
  (void)wm;
  line_search(kKrylovTexts, neq, y, yprime, cj, p, pnrm, lsoff, stptol, iret, iwm, fnrm, icopt,
              id, ynew, ypnew, icnflg, icnstr, rlx,
              [&](double* yn, double* ypn, int* ir) {
                double f = 0.0;
                // irin = 0 because each trial point needs a fresh residual, which overwrites savr.
                int irin = 0, ier = 0;
                dfnrmk_(neq, yn, t, ypn, savr, r, cj, tscale, wt, sqrtn, rsqrtn, res, ir, psol,
                        &irin, &ier, &f, eplin, wp, iwp, pwk, rpar, ipar);
                ++iw(iwm, kNre);
                // dfnrmk_ returns before psol when ires is negative, so no solve is counted then.
                if (*ir >= 0) ++iw(iwm, kNps);
                *ires = *ir;
                // *ires was copied before this line and stays 0, so dnsik_ reports the recoverable
                // code 3 and not -1.
                if (ier != 0 && *ir == 0) *ir = 1;  // a preconditioner failure fails the trial
                return f;
              });
}

// Newton iteration with one fixed matrix. delta comes in as the plain residual and is turned into
// the first step by dslvd_.
void dnsid_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
            daspk_res_t res, double* wt, double* rpar, int* ipar, double* delta, double* r,
            double* yic, double* ypic, double* wm, int* iwm, double* cj, double* tscale,
            double* epcon, double* ratemx, int* maxit, double* stptol, int* icnflg,
            int* icnstr, int* iernew) {
  const int n = *neq;
  int lsoff = iw(iwm, kLineSearchOff);
  double rlx = kRelaxation;
  dslvd_(neq, delta, wm, iwm);
  double pnrm = ddwnrm_(neq, delta, wt, rpar, ipar);
  double fnrm = pnrm;
  if (*tscale > 0.0) fnrm *= *tscale * std::fabs(*cj);
  // Already consistent: y and yprime are left untouched, and so is iernew, which the caller has
  // set to 0.
  if (fnrm <= *epcon) return;
  int m = 0;
  for (;;) {
    ++iw(iwm, kNni);
    const double oldfnm = fnrm;
    int iret = 0, ires = 0;
    dlinsd_(neq, y, x, yprime, cj, tscale, delta, &pnrm, wt, &lsoff, stptol, &iret, res, &ires,
            wm, iwm, &fnrm, icopt, id, r, yic, ypic, icnflg, icnstr, &rlx, rpar, ipar);
    const double rate = fnrm / oldfnm;
    // ires of -2 or less is passed up as -1, which ends the whole computation; other line-search
    // failures give 3.
    if (iret != 0) {
      *iernew = ires <= -2 ? -1 : 3;
      return;
    }
    if (fnrm <= *epcon) return;
    ++m;
    // Out of iterations. A last step that cut the norm from 1 to 0.5 has rate 0.5, within a ratemx
    // of 0.8, and gives 1, worth a new matrix; slower progress gives 2.
    if (m >= *maxit) {
      *iernew = rate <= *ratemx ? 1 : 2;
      return;
    }
    // r was solved in the accepted trial, so it is the next Newton step and needs no further
    // dslvd_.
    std::memcpy(delta, r, sizeof(double) * static_cast<size_t>(n));
    pnrm = fnrm;
  }
}

// Outer loop of the direct method: residual, new matrix, Newton iteration, repeated while dnsid_
// reports 1 and setups remain.
void ddasid_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
             daspk_res_t res, daspk_jac_t jac, daspk_psol_t, double* h, double* tscale,
             double* wt, int*, double* rpar, int* ipar, double*, double* delta, double* r,
             double* yic, double* ypic, double*, double* wm, int* iwm, double* cj,
             double* uround, double*, double*, double*, double* epcon, double* ratemx,
             double* stptol, int*, int* icnflg, int* icnstr, int* iernls) {
  int mxnit = iw(iwm, kMaxNewton);
  const int mxnj = iw(iwm, kMaxSetups);
  *iernls = 0;
  int nj = 0;
  int ires = 0;
  ++iw(iwm, kNre);
  res(x, y, yprime, cj, delta, &ires, rpar, ipar);
  if (ires < 0) {
    *iernls = ires <= -2 ? -1 : 2;
    return;
  }
  for (;;) {
    ++nj;
    ++iw(iwm, kNje);
    int ierj = 0;
    // The matrix is built at the current y and yprime from the residual in delta, so delta must
    // match them on each pass.
    dmatd_(neq, x, y, yprime, delta, cj, h, &ierj, wt, r, wm, iwm, res, &ires, uround, jac,
           rpar, ipar);
    if (ires < 0) {
      *iernls = ires <= -2 ? -1 : 2;
      return;
    }
    if (ierj != 0) {
      *iernls = 2;
      return;
    }
    int iernew = 0;
    dnsid_(x, y, yprime, neq, icopt, id, res, wt, rpar, ipar, delta, r, yic, ypic, wm, iwm, cj,
           tscale, epcon, ratemx, &mxnit, stptol, icnflg, icnstr, &iernew);
    // y has improved and is kept. delta now holds a Newton step, so the residual must be evaluated
    // again before the next matrix.
    if (iernew == 1 && nj < mxnj) {
      ++iw(iwm, kNre);
      ires = 0;
      res(x, y, yprime, cj, delta, &ires, rpar, ipar);
      if (ires < 0) {
        *iernls = ires <= -2 ? -1 : 2;
        return;
      }
      continue;
    }
    *iernls = std::min(iernew, 2);
    return;
  }
}

// Newton iteration whose steps come from the Krylov solver. Convergence is judged by the
// preconditioned residual norm, not by the step.
void dnsik_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
            daspk_res_t res, daspk_psol_t psol, double* wt, double* rpar, int* ipar,
            double* savr, double* delta, double* r, double* yic, double* ypic, double* pwk,
            double* wm, int* iwm, double* cj, double* tscale, double* sqrtn, double* rsqrtn,
            double* eplin, double* epcon, double* ratemx, int* maxit, double* stptol,
            int* icnflg, int* icnstr, int* iernew) {
  const int n = *neq;
  int lsoff = iw(iwm, kLineSearchOff);
  // The stored positions count from 1, hence the - 1. The preconditioner's data lie inside wm and
  // iwm.
  double* wp = wm + iw(iwm, kPrecReal) - 1;
  int* iwp = iwm + iw(iwm, kPrecInt) - 1;
  double rlx = kRelaxation;
  std::memcpy(savr, delta, sizeof(double) * static_cast<size_t>(n));
  // irin = 1 because the residual was just copied into savr from delta.
  int irin = 1, ier = 0, ires = 0;
  double fnrm = 0.0;
  dfnrmk_(neq, y, x, yprime, savr, r, cj, tscale, wt, sqrtn, rsqrtn, res, &ires, psol, &irin,
          &ier, &fnrm, eplin, wp, iwp, pwk, rpar, ipar);
  ++iw(iwm, kNps);
  if (ier != 0) {
    *iernew = 3;
    return;
  }
  if (fnrm <= *epcon) return;
  const double fnrm0 = fnrm;
  double rate = 1.0;
  int m = 0, iersl = 0;
  for (;;) {
    ++iw(iwm, kNni);
    double rlnrm = 0.0;
    dslvk_(neq, y, x, yprime, savr, delta, wt, wm, iwm, res, &ires, psol, &iersl, cj, eplin,
           sqrtn, rsqrtn, &rlnrm, rpar, ipar);
    // An unusable linear solve leaves the loop. The code after it gives 1, a retry, only for iersl
    // = 1 with ires = 0, at least two finished iterations and a falling norm.
    if (ires != 0 || iersl != 0) break;
    double pnrm = ddwnrm_(neq, delta, wt, rpar, ipar);
    // A zero step cannot move the point, and the line search would divide by this norm.
    if (pnrm == 0.0) return;
    const double oldfnm = fnrm;
    int iret = 0;
    dlinsk_(neq, y, x, yprime, savr, cj, tscale, delta, &pnrm, wt, sqrtn, rsqrtn, &lsoff,
            stptol, &iret, res, &ires, psol, wm, iwm, &rlnrm, &fnrm, icopt, id, wp, iwp, r,
            eplin, yic, ypic, pwk, icnflg, icnstr, &rlx, rpar, ipar);
    rate = fnrm / oldfnm;
    if (iret != 0) {
      *iernew = ires <= -2 ? -1 : 3;
      return;
    }
    if (fnrm <= *epcon) return;
    ++m;
    // More lenient than the direct method: a slow last step still gives 1 if the norm fell to a
    // tenth of its start. With fnrm0 = 1, going from 0.06 to 0.057 has rate 0.95 but passes.
    if (m >= *maxit) {
      *iernew = (rate > *ratemx && fnrm > 0.1 * fnrm0) ? 2 : 1;
      return;
    }
    // dslvk_ overwrote delta with the step. The last trial was the accepted one, so savr holds the
    // residual for the next right-hand side.
    std::memcpy(delta, savr, sizeof(double) * static_cast<size_t>(n));
  }
  // Linear solver failure.
  if (ires <= -2 || iersl < 0) {
    *iernew = -1;
  } else {
    *iernew = (iersl == 1 && ires == 0 && m >= 2 && rate < 1.0) ? 1 : 3;
  }
}

void ddasik_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
             daspk_res_t res, daspk_jac_t jac, daspk_psol_t psol, double* h, double* tscale,
             double* wt, int* jskip, double* rpar, int* ipar, double* savr, double* delta,
             double* r, double* yic, double* ypic, double* pwk, double* wm, int* iwm,
             double* cj, double*, double* epli, double* sqrtn, double* rsqrtn, double* epcon,
             double* ratemx, double* stptol, int* jflg, int* icnflg, int* icnstr,
             int* iernls) {
  int mxnit = iw(iwm, kMaxNewton);
  const int mxnj = iw(iwm, kMaxSetups);
  double* wp = wm + iw(iwm, kPrecReal) - 1;
  int* iwp = iwm + iw(iwm, kPrecInt) - 1;
  *iernls = 0;
  int nj = 0;
  double eplin = *epli * *epcon;
  int ires = 0;
  ++iw(iwm, kNre);
  res(x, y, yprime, cj, delta, &ires, rpar, ipar);
  if (ires < 0) {
    *iernls = ires <= -2 ? -1 : 2;
    return;
  }
  // A local copy: the skip holds for the first pass only and the caller's jskip is not changed.
  int skip = *jskip;
  for (;;) {
    // A skipped setup does not raise nj, so it leaves the full number of setups available for
    // retries.
    if (*jflg == 1 && skip == 0) {
      ++nj;
      ++iw(iwm, kNje);
      int ier = 0;
      // In the Krylov case the jac argument carries a preconditioner setup routine, cast to its
      // own signature for the call.
      reinterpret_cast<daspk_precond_setup_t>(jac)(res, &ires, neq, x, y, yprime, wt, delta, r,
                                                   h, cj, wp, iwp, &ier, rpar, ipar);
      if (ires < 0) {
        *iernls = ires <= -2 ? -1 : 2;
        return;
      }
      if (ier != 0) {
        *iernls = 2;
        return;
      }
    }
    skip = 0;
    int iernew = 0;
    dnsik_(x, y, yprime, neq, icopt, id, res, psol, wt, rpar, ipar, savr, delta, r, yic, ypic,
           pwk, wm, iwm, cj, tscale, sqrtn, rsqrtn, &eplin, epcon, ratemx, &mxnit, stptol,
           icnflg, icnstr, &iernew);
    // Without a setup routine (jflg other than 1) a retry would have no new preconditioner, so the
    // result is final.
    if (iernew == 1 && nj < mxnj && *jflg == 1) {
      // savr already has the residual at the improved point, so res is not called again as ddasid_
      // does.
      std::memcpy(delta, savr, sizeof(double) * static_cast<size_t>(*neq));
      continue;
    }
    *iernls = std::min(iernew, 2);
    return;
  }
}

void ddasic_(double* x, double* y, double* yprime, const int* neq, int* icopt, int* id,
             daspk_res_t res, daspk_jac_t jac, daspk_psol_t psol, double* h, double* tscale,
             double* wt, int* nic, int* idid, double* rpar, int* ipar, double* phi,
             double* savr, double* delta, double* e, double* yic, double* ypic, double* pwk,
             double* wm, int* iwm, double* uround, double* epli, double* sqrtn,
             double* rsqrtn, double* epconi, double* stptol, int* jflg, int* icnflg,
             int* icnstr, daspk_ic_solver_t nlsic) {
  const int n = *neq;
  const size_t bytes = sizeof(double) * static_cast<size_t>(n);
  const int mxnh = iw(iwm, kMaxAttempts);
  *idid = 1;
  int nh = 1;
  // For nic = 2 the first attempt skips the preconditioner setup; jskip is cleared after a failure
  // so that later attempts do it.
  int jskip = *nic == 2 ? 1 : 0;
  // phi serves as the backup of the starting values, y in the first n entries and yprime in the
  // next n.
  std::memcpy(phi, y, bytes);
  std::memcpy(phi + n, yprime, bytes);
  // With icopt = 2 yprime is fixed, so no step size enters and cj is 0.
  double cj = *icopt == 2 ? 0.0 : 1.0 / *h;
  double ratemx = 0.8;
  for (;;) {
    int iernls = 0;
    nlsic(x, y, yprime, neq, icopt, id, res, jac, psol, h, tscale, wt, &jskip, rpar, ipar, savr,
          delta, e, yic, ypic, pwk, wm, iwm, &cj, uround, epli, sqrtn, rsqrtn, epconi, &ratemx,
          stptol, jflg, icnflg, icnstr, &iernls);
    if (iernls == 0) return;
    ++iw(iwm, kNcfn);
    jskip = 0;
    // A smaller h cannot help after a fatal error or when cj is 0. On this return y and yprime
    // keep what the last attempt left and are not restored.
    if (iernls == -1 || *icopt == 2 || nh == mxnh) {
      *idid = -12;
      return;
    }
    ++nh;
    *h = *h * 0.1;
    // cj must follow h: h = 0.01 gives 100, the next attempt with h = 0.001 gives 1000.
    cj = 1.0 / *h;
    // After code 1 the iterate was still converging and is the better start; after other failures
    // the saved values come back.
    if (iernls != 1) {
      std::memcpy(y, phi, bytes);
      std::memcpy(yprime, phi + n, bytes);
    }
  }
}

}  // extern "C"
