#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_RECORD_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_RECORD_H

// The process-wide record of the ODEPACK family: 218 reals followed by 37
// integers, without gaps, in the order below. Every member of the family (and
// any caller that saves and restores the record with dsrcom_) relies on this
// layout; the static_asserts at the end pin it. The field names are the names by
// which the code refers to them; positions are counted from 1 in the comments.
//
// The history array YHIST (Nordsieck array) lies in RWORK from LOCHIST on:
// NYHIST rows, column j+1 holding h^j y^(j)(TCUR)/j!.

#include <cstddef>

struct Dls001Record {
  // ---- reals -----------------------------------------------------------------
  double cvtest;        // 1: convergence test constant 0.5/(NORD+2)
  double cvrate;        // 2: estimated convergence rate of the corrector
  double lvec[13];      // 3..15: coefficient vector l of the current order
  double ltab[12][13];  // 16..171: LTAB(i, q) = ltab[q-1][i-1]
  double hprev;         // 172: step size at the end of the last step-core call
  double rhmax;         // 173: largest ratio of the next step-size increase
  double ttab[12][3];   // 174..209: TTAB(i, q) = ttab[q-1][i-1]
  double rctol;         // 210: relative change of h*l0 that forces a new matrix
  double l0mat;         // 211: LVEC(1) at the last coefficient reset
  double h;             // 212: step size to be attempted next
  double hmin;          // 213: smallest step-size magnitude
  double hmaxinv;       // 214: 1/HMAX, 0 for no maximum
  double hu;            // 215: step size of the last successful step
  double hlrat;         // 216: h*l0 relative to its value at the last matrix
  double tcur;          // 217: time reached by the integration
  double uround;        // 218: unit roundoff
  // ---- integers --------------------------------------------------------------
  int initdone;  // 1: 1 once a step of the current problem succeeded
  int mxstep;    // 2: largest number of steps per call
  int mxhnil;    // 3: largest number of T + H = T warnings
  int nhwarn;    // 4: T + H = T warnings issued so far
  int nstcall;   // 5: NST at the start of the current call
  int nyhist;    // 6: rows of YHIST
  int nwait;     // 7: steps before the next change of step size or order
  int imatupd;   // 8: nonzero: rebuild the iteration matrix before the corrector
  int ncolmax;   // 9: MAXORD + 1
  int methtab;   // 10: method whose coefficients are in LTAB and TTAB
  int nqny;      // 11: NORD * NYHIST
  int nstmat;    // 12: NST at the last matrix evaluation
  int icvfail;   // 13: corrector failure in the current step (0, 1, 2)
  int iermat;    // 14: 1 when the iteration matrix was singular
  int iersol;    // 15: 1 when a solve failed recoverably
  int jaccur;    // 16: 1 when the matrix was formed during the current step
  int jstep;     // 17: step-core entry mode (0, >0, -1, -2)
  int kstep;     // 18: step-core result (0, -1, -2, -3)
  int ncol;      // 19: NORD + 1
  int lochist;   // 20: position of YHIST in RWORK
  int locewt;    // 21: position of the (reciprocal) weights in RWORK
  int loccor;    // 22: position of CORSUM in RWORK
  int locfsv;    // 23: position of FSAVE in RWORK
  int locmat;    // 24: position of WMAT in RWORK
  int locimat;   // 25: position of IWMAT in IWORK
  int imeth;     // 26: 1 Adams, 2 BDF
  int icorr;     // 27: corrector iteration type 0..5
  int maxord;    // 28: largest order allowed
  int mxcorit;   // 29: corrector iterations per attempt
  int mxstpmat;  // 30: steps between matrix evaluations
  int mxcvfail;  // 31: corrector failures per step
  int neqn;      // 32: current number of equations
  int nord;      // 33: current order
  int nst;       // 34: steps taken
  int nfeval;    // 35: right-hand-side evaluations
  int njeval;    // 36: iteration-matrix evaluations
  int nordu;     // 37: order of the last successful step
};

constexpr int kDls001Reals = 218;
constexpr int kDls001Integers = 37;

#define JORVAK_DLS001_REAL(field, pos) \
  static_assert(offsetof(Dls001Record, field) == ((pos) - 1) * sizeof(double), #field)
#define JORVAK_DLS001_INT(field, pos)                                                   \
  static_assert(offsetof(Dls001Record, field) ==                                        \
                    kDls001Reals * sizeof(double) + ((pos) - 1) * sizeof(int), #field)
JORVAK_DLS001_REAL(cvtest, 1);
JORVAK_DLS001_REAL(cvrate, 2);
JORVAK_DLS001_REAL(lvec, 3);
JORVAK_DLS001_REAL(ltab, 16);
JORVAK_DLS001_REAL(hprev, 172);
JORVAK_DLS001_REAL(rhmax, 173);
JORVAK_DLS001_REAL(ttab, 174);
JORVAK_DLS001_REAL(rctol, 210);
JORVAK_DLS001_REAL(l0mat, 211);
JORVAK_DLS001_REAL(h, 212);
JORVAK_DLS001_REAL(hmin, 213);
JORVAK_DLS001_REAL(hmaxinv, 214);
JORVAK_DLS001_REAL(hu, 215);
JORVAK_DLS001_REAL(hlrat, 216);
JORVAK_DLS001_REAL(tcur, 217);
JORVAK_DLS001_REAL(uround, 218);
JORVAK_DLS001_INT(initdone, 1);
JORVAK_DLS001_INT(mxstep, 2);
JORVAK_DLS001_INT(mxhnil, 3);
JORVAK_DLS001_INT(nhwarn, 4);
JORVAK_DLS001_INT(nstcall, 5);
JORVAK_DLS001_INT(nyhist, 6);
JORVAK_DLS001_INT(nwait, 7);
JORVAK_DLS001_INT(imatupd, 8);
JORVAK_DLS001_INT(ncolmax, 9);
JORVAK_DLS001_INT(methtab, 10);
JORVAK_DLS001_INT(nqny, 11);
JORVAK_DLS001_INT(nstmat, 12);
JORVAK_DLS001_INT(icvfail, 13);
JORVAK_DLS001_INT(iermat, 14);
JORVAK_DLS001_INT(iersol, 15);
JORVAK_DLS001_INT(jaccur, 16);
JORVAK_DLS001_INT(jstep, 17);
JORVAK_DLS001_INT(kstep, 18);
JORVAK_DLS001_INT(ncol, 19);
JORVAK_DLS001_INT(lochist, 20);
JORVAK_DLS001_INT(locewt, 21);
JORVAK_DLS001_INT(loccor, 22);
JORVAK_DLS001_INT(locfsv, 23);
JORVAK_DLS001_INT(locmat, 24);
JORVAK_DLS001_INT(locimat, 25);
JORVAK_DLS001_INT(imeth, 26);
JORVAK_DLS001_INT(icorr, 27);
JORVAK_DLS001_INT(maxord, 28);
JORVAK_DLS001_INT(mxcorit, 29);
JORVAK_DLS001_INT(mxstpmat, 30);
JORVAK_DLS001_INT(mxcvfail, 31);
JORVAK_DLS001_INT(neqn, 32);
JORVAK_DLS001_INT(nord, 33);
JORVAK_DLS001_INT(nst, 34);
JORVAK_DLS001_INT(nfeval, 35);
JORVAK_DLS001_INT(njeval, 36);
JORVAK_DLS001_INT(nordu, 37);
static_assert(sizeof(Dls001Record) >= kDls001Reals * sizeof(double) + kDls001Integers * sizeof(int),
              "dls001_ holds 218 reals and 37 integers");
static_assert(sizeof(double) == 8 && sizeof(int) == 4, "64-bit reals and 32-bit integers");
#undef JORVAK_DLS001_REAL
#undef JORVAK_DLS001_INT

#endif
