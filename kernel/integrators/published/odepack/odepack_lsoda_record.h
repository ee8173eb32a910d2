#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_LSODA_RECORD_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_ODEPACK_LSODA_RECORD_H

// Two more process-wide records of the ODEPACK family, beside dls001_:
// - dlsa01_, the method-switching state of DLSODA and DLSODAR: 22 reals, then 9 integers;
// - dlsr01_, the root-finding state of DLSODAR and DLSODKR: 5 reals, then 9 integers.
// Both without gaps in the order below (positions counted from 1 in the comments); the
// save/restore routines dsrcma_ and dsrcar_ copy them element by element, and the
// static_asserts pin the layouts.

#include <cstddef>

struct Dlsa01Record {
  // ---- reals -----------------------------------------------------------------
  double tswitch;     // 1: TCUR at the end of the last step that switched the method
  double adcoef[12];  // 2..13: Adams products of the switch test, by order
  double bdcoef[5];   // 14..18: BDF products of the switch test, by order
  double stifest;     // 19: running Lipschitz estimate
  double stiflast;    // 20: last non-zero Lipschitz estimate
  double swratio;     // 21: step-size advantage that makes a switch worth it
  double jacnorm;     // 22: weighted max-norm of the Jacobian
  // ---- integers --------------------------------------------------------------
  int rwshort;   // 1: 0 RWORK long enough for both methods, 2 for the one in use, 1 switched
  int iwshort;   // 2: the same for IWORK
  int ixpr;      // 3: 1 reports every switch
  int swcount;   // 4: successful steps before the next switch test
  int stablim;   // 5: 1 when the last Adams step size was cut to the stability bound
  int jtstiff;   // 6: Jacobian type of the stiff method (the caller's JT)
  int methused;  // 7: method of the last successful step (0 before the first)
  int mxordn;    // 8: largest Adams order
  int mxords;    // 9: largest BDF order
};

struct Dlsr01Record {
  // ---- reals -----------------------------------------------------------------
  double secweight;  // 1: weight of the left-end value in the secant formula
  double xtrial;     // 2: trial point handed back to the caller of the search
  double tleft;      // 3: left end of the next search
  double tprevret;   // 4: T at the driver's last return
  double toutsave;   // 5: TOUT of ITASK 1 and 4
  // ---- integers --------------------------------------------------------------
  int ig0;        // 1: position in RWORK of g at the left end
  int ig1;        // 2: position in RWORK of g at the right end
  int igx;        // 3: position in RWORK of g at the trial point
  int ichosen;    // 4: component that drives the secant step
  int lastside;   // 5: end replaced by the last trial point (1 right, 0 left)
  int rootfound;  // 6: 1 when the previous return reported a root
  int itasksave;  // 7: ITASK of the current call
  int ngused;     // 8: number of root functions in use
  int ngeval;     // 9: evaluations of the root functions
};

constexpr int kDlsa01Reals = 22;
constexpr int kDlsa01Integers = 9;
constexpr int kDlsr01Reals = 5;
constexpr int kDlsr01Integers = 9;

#define JORVAK_RECORD_REAL(record, field, pos) \
  static_assert(offsetof(record, field) == ((pos) - 1) * sizeof(double), #field)
#define JORVAK_RECORD_INT(record, reals, field, pos) \
  static_assert(offsetof(record, field) == (reals) * sizeof(double) + ((pos) - 1) * sizeof(int), #field)
JORVAK_RECORD_REAL(Dlsa01Record, tswitch, 1);
JORVAK_RECORD_REAL(Dlsa01Record, adcoef, 2);
JORVAK_RECORD_REAL(Dlsa01Record, bdcoef, 14);
JORVAK_RECORD_REAL(Dlsa01Record, stifest, 19);
JORVAK_RECORD_REAL(Dlsa01Record, stiflast, 20);
JORVAK_RECORD_REAL(Dlsa01Record, swratio, 21);
JORVAK_RECORD_REAL(Dlsa01Record, jacnorm, 22);
JORVAK_RECORD_INT(Dlsa01Record, kDlsa01Reals, rwshort, 1);
JORVAK_RECORD_INT(Dlsa01Record, kDlsa01Reals, iwshort, 2);
JORVAK_RECORD_INT(Dlsa01Record, kDlsa01Reals, ixpr, 3);
JORVAK_RECORD_INT(Dlsa01Record, kDlsa01Reals, swcount, 4);
JORVAK_RECORD_INT(Dlsa01Record, kDlsa01Reals, stablim, 5);
JORVAK_RECORD_INT(Dlsa01Record, kDlsa01Reals, jtstiff, 6);
JORVAK_RECORD_INT(Dlsa01Record, kDlsa01Reals, methused, 7);
JORVAK_RECORD_INT(Dlsa01Record, kDlsa01Reals, mxordn, 8);
JORVAK_RECORD_INT(Dlsa01Record, kDlsa01Reals, mxords, 9);
static_assert(sizeof(Dlsa01Record) == kDlsa01Reals * sizeof(double) + kDlsa01Integers * sizeof(int) + 4,
              "dlsa01_ holds 22 reals and 9 integers (and the tail padding of its alignment)");
JORVAK_RECORD_REAL(Dlsr01Record, secweight, 1);
JORVAK_RECORD_REAL(Dlsr01Record, xtrial, 2);
JORVAK_RECORD_REAL(Dlsr01Record, tleft, 3);
JORVAK_RECORD_REAL(Dlsr01Record, tprevret, 4);
JORVAK_RECORD_REAL(Dlsr01Record, toutsave, 5);
JORVAK_RECORD_INT(Dlsr01Record, kDlsr01Reals, ig0, 1);
JORVAK_RECORD_INT(Dlsr01Record, kDlsr01Reals, ig1, 2);
JORVAK_RECORD_INT(Dlsr01Record, kDlsr01Reals, igx, 3);
JORVAK_RECORD_INT(Dlsr01Record, kDlsr01Reals, ichosen, 4);
JORVAK_RECORD_INT(Dlsr01Record, kDlsr01Reals, lastside, 5);
JORVAK_RECORD_INT(Dlsr01Record, kDlsr01Reals, rootfound, 6);
JORVAK_RECORD_INT(Dlsr01Record, kDlsr01Reals, itasksave, 7);
JORVAK_RECORD_INT(Dlsr01Record, kDlsr01Reals, ngused, 8);
JORVAK_RECORD_INT(Dlsr01Record, kDlsr01Reals, ngeval, 9);
static_assert(sizeof(Dlsr01Record) == kDlsr01Reals * sizeof(double) + kDlsr01Integers * sizeof(int) + 4,
              "dlsr01_ holds 5 reals and 9 integers (and the tail padding of its alignment)");
#undef JORVAK_RECORD_REAL
#undef JORVAK_RECORD_INT

#endif
