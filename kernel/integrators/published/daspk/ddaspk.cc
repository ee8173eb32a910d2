// The DASPK driver: input checks, work-array partition, optional consistent initial
// values, the step loop with its output and stop-time logic, and the messages.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kernel/integrators/published/daspk/daspk.h"
#include "kernel/integrators/published/daspk/daspk_internal.h"
#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace Jorvak {
namespace daspk {

// Copies the text into a blank-filled buffer, cut at 80 characters and without a terminating null.
// The declared message length is passed on as it stands, so one that exceeds the literal picks up
// blanks: the line with ABS(H)=HMIN that declares 40 has 39 characters.
void print(const Message& msg, int nival, int i1, int i2, int nrval, double r1, double r2,
           int level) {
  constexpr int kBuffer = 80;  // every text travels in an 80-character buffer
  char text[kBuffer];
  std::memset(text, ' ', sizeof text);
  const size_t len = std::min(std::strlen(msg.text), sizeof text);
  std::memcpy(text, msg.text, len);
  jorvak_xerrwd_(text, &msg.length, &msg.number, &level, &nival, &i1, &i2, &nrval, &r1, &r2,
                 kBuffer);
}

}  // namespace daspk
}  // namespace Jorvak

namespace {

using Jorvak::daspk::Message;
using Jorvak::daspk::print;

// Values kept between calls outside the work arrays, as the code's protocol has it: one
// set for the whole process (integrations must not overlap).
struct SavedValues {
  // Set on a first call and needed again on every continuation to find the vectors behind phi.
  int ncphi = 0;   // columns of the difference array
  int lid = 0;     // length of the component-type array (0 or NEQ)
  int lcid = 0;    // start of the component-type array in IWORK (41 + lc)
  int nonneg = 0;  // non-negativity of all components after each corrector
};
// Written while a first call checks its options; continuation calls only read it, so another
// problem started in between would change the layout they assume.
SavedValues g_saved;

// IWORK slots (1-based).
enum : int {
  // Several slots are input from the caller, such as the bandwidths, the Krylov sizes and the two
  // preconditioner lengths; others are offsets and counters filled in here. From slot 41 on follow
  // the optional constraint codes, the optional component types and then the integer solver data.
  LML = 1, LMU = 2, LMXORD = 3, LMTYPE = 4, LJCALC = 5, LPHASE = 6, LK = 7, LKOLD = 8, LNS = 9,
  LNSTL = 10, LNST = 11, LNRE = 12, LNJE = 13, LETF = 14, LNCFN = 15, LNCFL = 16, LNIW = 17,
  LNRW = 18, LNNI = 19, LNLI = 20, LNPS = 21, LNPD = 22, LMITER = 23, LMAXL = 24, LKMP = 25,
  LNRMAX = 26, LLNWP = 27, LLNIWP = 28, LLOCWP = 29, LLCIWP = 30, LKPRIN = 31, LMXNIT = 32,
  LMXNJ = 33, LMXNH = 34, LLSOFF = 35, LICNS = 41
};
// RWORK slots (1-based).
enum : int {
  // The five coefficient arrays from LALPHA to LSIGMA have six entries each, enough for the
  // maximum order 5 plus one. The vectors of length NEQ start at LDELTA.
  LTSTOP = 1, LHMAX = 2, LH = 3, LTN = 4, LCJ = 5, LCJOLD = 6, LHOLD = 7, LS = 8, LROUND = 9,
  LEPLI = 10, LSQRN = 11, LRSQRN = 12, LEPCON = 13, LSTOL = 14, LEPIN = 15, LALPHA = 21,
  LBETA = 27, LGAMMA = 33, LPSI = 39, LSIGMA = 45, LDELTA = 51
};

// Input errors: text, length argument, message number.
constexpr Message kInput[28] = {
    {"", 0, 0},
    {"DASPK--  ELEMENT (=I1) OF INFO VECTOR IS NOT VALID", 50, 1},
    {"DASPK--  NEQ (=I1) .LE. 0", 25, 2},
    {"DASPK--  MAXORD (=I1) NOT IN RANGE", 34, 3},
    {"DASPK--  RWORK LENGTH NEEDED, LENRW (=I1), EXCEEDS LRW (=I2)", 60, 4},
    {"DASPK--  IWORK LENGTH NEEDED, LENIW (=I1), EXCEEDS LIW (=I2)", 60, 5},
    {"DASPK--  SOME ELEMENT OF RTOL IS .LT. 0", 39, 6},
    {"DASPK--  SOME ELEMENT OF ATOL IS .LT. 0", 39, 7},
    {"DASPK--  ALL ELEMENTS OF RTOL AND ATOL ARE ZERO", 47, 8},
    {"DASPK--  INFO(4) = 1 AND TSTOP (=R1) BEHIND TOUT (=R2)", 54, 9},
    {"DASPK--  HMAX (=R1) .LT. 0.0", 28, 10},
    {"DASPK--  TOUT (=R1) BEHIND T (=R2)", 34, 11},
    {"DASPK--  INFO(8)=1 AND H0=0.0", 29, 12},
    {"DASPK--  SOME ELEMENT OF WT IS .LE. 0.0", 39, 13},
    {"DASPK-- TOUT (=R1) TOO CLOSE TO T (=R2) TO START INTEGRATION", 60, 14},
    {"DASPK--  INFO(4)=1 AND TSTOP (=R1) BEHIND T (=R2)", 49, 15},
    {"", 0, 16},
    {"DASPK--  ML (=I1) ILLEGAL. EITHER .LT. 0 OR .GT. NEQ", 52, 17},
    {"DASPK--  MU (=I1) ILLEGAL. EITHER .LT. 0 OR .GT. NEQ", 52, 18},
    {"DASPK--  TOUT (=R1) IS EQUAL TO T (=R2)", 39, 19},
    {"DASPK--  MAXL (=I1) ILLEGAL. EITHER .LT. 1 OR .GT. NEQ", 54, 20},
    {"DASPK--  KMP (=I1) ILLEGAL. EITHER .LT. 1 OR .GT. MAXL", 54, 21},
    {"DASPK--  NRMAX (=I1) ILLEGAL. .LT. 0", 36, 22},
    {"DASPK--  EPLI (=R1) ILLEGAL. EITHER .LE. 0.D0 OR .GE. 1.D0", 58, 23},
    {"DASPK--  ILLEGAL IWORK VALUE FOR INFO(11) .NE. 0", 48, 24},
    {"DASPK--  ONE OF THE INPUTS FOR INFO(17) = 1 IS ILLEGAL", 54, 25},
    {"DASPK--  ILLEGAL IWORK VALUE FOR INFO(10) .NE. 0", 48, 26},
    {"DASPK--  Y(I) AND IWORK(40+I) (I=I1) INCONSISTENT", 49, 27}};

constexpr const char* kAtTH = "DASPK--  AT T (=R1) AND STEPSIZE H (=R2) THE";
constexpr const char* kAtTH40 = "DASPK--  AT T (=R1) AND STEPSIZE H (=R2)";

// Prints the lines of an input error; I1/I2 and R1/R2 as the table gives them.
void input_error(int number, int nival = 0, int i1 = 0, int i2 = 0, int nrval = 0,
                 double r1 = 0.0, double r2 = 0.0) {
  print(kInput[number], nival, i1, i2, nrval, r1, r2);
}

// Prints the lines of a failure return.
void failure_lines(int idid, double tn, double h) {
  // Reads idid as already set by the failing part. A code without a case prints nothing.
  switch (idid) {
    case -1:
      print({"DASPK--  AT CURRENT T (=R1)  500 STEPS", 38, 610}, 0, 0, 0, 1, tn);
      print({"DASPK--  TAKEN ON THIS CALL BEFORE REACHING TOUT", 48, 611});
      break;
    case -2:
      print({"DASPK--  AT T (=R1) TOO MUCH ACCURACY REQUESTED", 47, 620}, 0, 0, 0, 1, tn);
      print({"DASPK--  FOR PRECISION OF MACHINE. RTOL AND ATOL", 48, 621});
      print({"DASPK--  WERE INCREASED TO APPROPRIATE VALUES", 45, 622});
      break;
    case -3:
      print({"DASPK--  AT T (=R1) SOME ELEMENT OF WT", 38, 630}, 0, 0, 0, 1, tn);
      print({"DASPK--  HAS BECOME .LE. 0.0", 28, 631});
      break;
    case -5:
      print({kAtTH, 44, 655}, 0, 0, 0, 2, tn, h);
      print({"DASPK--  PRECONDITIONER HAD REPEATED FAILURES.", 46, 656});
      break;
    case -6:
      print({kAtTH, 44, 640}, 0, 0, 0, 2, tn, h);
      print({"DASPK--  ERROR TEST FAILED REPEATEDLY OR WITH ABS(H)=HMIN", 57, 641});
      break;
    case -7:
      print({kAtTH, 44, 650}, 0, 0, 0, 2, tn, h);
      print({"DASPK--  NONLINEAR SOLVER FAILED TO CONVERGE", 44, 651});
      print({"DASPK--  REPEATEDLY OR WITH ABS(H)=HMIN", 40, 652});
      break;
    case -8:
      print({kAtTH, 44, 660}, 0, 0, 0, 2, tn, h);
      print({"DASPK--  ITERATION MATRIX IS SINGULAR.", 38, 661});
      break;
    case -9:
      print({kAtTH, 44, 670}, 0, 0, 0, 2, tn, h);
      print({"DASPK--  NONLINEAR SOLVER COULD NOT CONVERGE.", 45, 671});
      print({"DASPK--  ALSO, THE ERROR TEST FAILED REPEATEDLY.", 49, 672});
      break;
    case -10:
      print({kAtTH, 44, 675}, 0, 0, 0, 2, tn, h);
      print({"DASPK--  NONLINEAR SYSTEM SOLVER COULD NOT CONVERGE", 51, 676});
      print({"DASPK--  BECAUSE IRES WAS EQUAL TO MINUS ONE", 44, 677});
      break;
    case -11:
      print({kAtTH40, 40, 680}, 0, 0, 0, 2, tn, h);
      print({"DASPK--  IRES WAS EQUAL TO MINUS TWO", 36, 681});
      break;
    case -12:
      print({kAtTH, 44, 685});
      print({"DASPK--  INITIAL (Y,YPRIME) COULD NOT BE COMPUTED", 49, 686}, 0, 0, 0, 2, tn, h);
      break;
    case -13:
      print({kAtTH40, 40, 690}, 0, 0, 0, 2, tn, h);
      print({"DASPK--  IER WAS NEGATIVE FROM PSOL", 35, 691});
      break;
    case -14:
      print({kAtTH, 44, 695}, 0, 0, 0, 2, tn, h);
      print({"DASPK--  LINEAR SYSTEM SOLVER COULD NOT CONVERGE.", 50, 696});
      break;
    default:
      break;
  }
}

// The Krylov performance warnings: a head line and one detail line per quantity.
void krylov_warning(int number, const char* detail, double tn, double value) {
  print({"DASPK-- Warning. Poor iterative algorithm performance", 56, number});
  print({detail, 56, number}, 0, 0, 0, 2, tn, value);
}

// Start of the vectors in RWORK (1-based), from the method and INFO(16).
struct Partition {
  // lvt equals lwt when no components are excluded, so the error test then uses the ordinary
  // weights.
  int lsavr, le, lwt, lvt, lphi, lwm;
};

// These starts must agree with the length formulas of the first call. For neq = 3, Krylov, nothing
// excluded and ncphi = 6 the starts are 54, 57, 60, 60, 63 and 81; the formula gives 50 + 10*3 =
// 80 entries before the matrix area.
Partition partition(int neq, bool krylov, bool exclude_algebraic, int ncphi) {
  Partition p{};
  if (!krylov) {
    // The direct method has no separate savr; it shares the space of delta.
    p.lsavr = LDELTA;
    p.le = LDELTA + neq;
    p.lwt = p.le + neq;
  } else {
    p.lsavr = LDELTA + neq;
    p.le = p.lsavr + neq;
    p.lwt = p.le + neq;
  }
  p.lvt = exclude_algebraic ? p.lwt + neq : p.lwt;
  p.lphi = p.lwt + neq + (exclude_algebraic ? neq : 0);
  p.lwm = p.lphi + ncphi * neq;
  return p;
}

// Initial step size from the distance to TOUT, the derivative, HMAX and (with cut_to_tstop)
// TSTOP.
double initial_step(const int* info, const double* rwork, double t, double tout,
                    const double* yprime, const int* neq, const double* vt, double* rpar,
                    int* ipar, bool cut_to_tstop) {
  double h0;
  if (info[7] == 0) {
    const double tdist = std::fabs(tout - t);
    h0 = 0.001 * tdist;
    const double ypnorm = ddwnrm_(neq, yprime, vt, rpar, ipar);
    // Limits the first step so that h times yprime has a weighted norm of at most one half. For a
    // distance of 10 the start value is 0.01; a norm of 100 exceeds 50 and cuts it to 0.005.
    if (ypnorm > 0.5 / h0) h0 = 0.5 / ypnorm;
    h0 = std::copysign(h0, tout - t);
  } else {
    h0 = rwork[LH - 1];
  }
  if (info[6] == 1) {
    const double rh = std::fabs(h0) / rwork[LHMAX - 1];
    // Dividing by the ratio keeps the sign: h0 = -4 with a limit of 1 becomes -1.
    if (rh > 1.0) h0 = h0 / rh;
  }
  if (cut_to_tstop && info[3] == 1) {
    const double tstop = rwork[LTSTOP - 1];
    // Multiplying by h0 makes the comparison work in both directions. With t = 0.9, h0 = 0.2 and
    // tstop = 1 the step becomes 0.1.
    if ((t + h0 - tstop) * h0 > 0.0) h0 = tstop - t;
  }
  return h0;
}

}  // namespace

extern "C" {

// info[0] steers the call: 0 starts a problem, 1 continues it, and -1 marks an earlier failure the
// caller has not dealt with. A first call checks options, lays out the work arrays and prepares y,
// yprime and h; a continuation may be answered by interpolation alone. Both then share the step
// loop, which ends at tout, at tstop, after one step in intermediate-output mode, or with a
// negative idid.
void ddaspk_(daspk_res_t res, const int* neq, double* t, double* y, double* yprime,
             const double* tout, int* info, double* rtol, double* atol, int* idid,
             double* rwork, const int* lrw, int* iwork, const int* liw, double* rpar, int* ipar,
             daspk_jac_t jac, daspk_psol_t psol) {
  auto IW = [iwork](int slot) -> int& { return iwork[slot - 1]; };
  auto RW = [rwork](int slot) -> double& { return rwork[slot - 1]; };
  const int n = *neq;

  // Illegal input: message already printed.
  auto illegal = [&]() {
    // Makes the next call stop at the check below unless the caller resets info[0].
    info[0] = -1;
    *idid = -33;
  };

  int lc = 0;
  const bool first = info[0] == 0;
  if (info[0] == -1) {
    print({"DASPK--  THE LAST STEP TERMINATED WITH A NEGATIVE", 49, 201});
    // idid is printed as the previous call left it, so the caller must not clear it before this
    // point.
    print({"DASPK--  VALUE (=I1) OF IDID AND NO APPROPRIATE", 47, 202}, 1, *idid);
    print({"DASPK--  ACTION WAS TAKEN. RUN TERMINATED", 41, 203}, 0, 0, 0, 0, 0.0, 0.0, 1);
    return;
  }
  if (info[0] != 0 && info[0] != 1) {
    input_error(1, 1, 1);
    return illegal();
  }

  if (first) {
    // Option checks.
    for (int i = 2; i <= 18; ++i) {
      const int v = info[i - 1];
      // Options are numbered from 1, so option i sits in info[i-1]. Most accept 0 or 1; option 10
      // goes up to 3, options 11 and 18 up to 2.
      int hi = 1;
      if (i == 10) hi = 3;
      if (i == 11 || i == 18) hi = 2;
      if (v < 0 || v > hi) {
        input_error(1, 1, i);
        return illegal();
      }
    }
    if (n <= 0) {
      input_error(2, 1, n);
      return illegal();
    }
    int mxord = 5;
    if (info[8] == 1) {
      mxord = IW(LMXORD);
      if (mxord < 1 || mxord > 5) {
        input_error(3, 1, mxord);
        return illegal();
      }
    }
    IW(LMXORD) = mxord;
    // Value 1 asks for the constraint codes, 2 for non-negativity after each corrector, and 3 for
    // both.
    const bool constraints = info[9] == 1 || info[9] == 3;
    g_saved.nonneg = (info[9] == 2 || info[9] == 3) ? 1 : 0;
    lc = constraints ? n : 0;
    // The type array follows the constraint codes. With 3 components it starts at 44 if codes are
    // present and at 41 if not. Later calls recover lc from this value.
    g_saved.lcid = LICNS + lc;
    const bool krylov = info[11] == 1;
    if (krylov) {
      IW(LMITER) = 1;
      if (info[12] == 0) {
        IW(LMAXL) = std::min(5, n);
        // kmp equal to maxl means full orthogonalisation, so the default needs no separate dl
        // vector.
        IW(LKMP) = IW(LMAXL);
        IW(LNRMAX) = 5;
        RW(LEPLI) = 0.05;
      } else {
        // The upper limit n matters for storage as well: the least-squares vector with maxl+1
        // entries is kept in space for n+1.
        if (IW(LMAXL) < 1 || IW(LMAXL) > n) {
          input_error(20, 1, IW(LMAXL));
          return illegal();
        }
        if (IW(LKMP) < 1 || IW(LKMP) > IW(LMAXL)) {
          input_error(21, 1, IW(LKMP));
          return illegal();
        }
        if (IW(LNRMAX) < 0) {
          input_error(22, 1, IW(LNRMAX));
          return illegal();
        }
        // The linear solver multiplies this by the Newton tolerance, so it has to be a proper
        // fraction.
        if (RW(LEPLI) <= 0.0 || RW(LEPLI) >= 1.0) {
          input_error(23, 0, 0, 0, 1, RW(LEPLI));
          return illegal();
        }
      }
    }
    // Controls of the initial-value calculation. Without info[16] the defaults are written into
    // the work arrays; with it the caller's own values are tested instead.
    if (info[10] != 0) {
      if (info[16] == 0) {
        IW(LMXNIT) = krylov ? 15 : 5;
        IW(LMXNJ) = krylov ? 2 : 6;
        IW(LMXNH) = 5;
        IW(LLSOFF) = 0;
        RW(LEPIN) = 0.01;
      } else if (IW(LMXNIT) <= 0 || IW(LMXNJ) <= 0 || IW(LMXNH) <= 0 || IW(LLSOFF) < 0 ||
                 IW(LLSOFF) > 1 || RW(LEPIN) <= 0.0) {
        input_error(25);
        return illegal();
      }
    }
    // The type array serves two purposes, the first kind of initial-value calculation and the
    // exclusion of components from the error test; either one makes it mandatory.
    g_saved.lid = (info[10] == 1 || info[15] == 1) ? n : 0;
    int lenrw = 0, leniw = 0, lenpd = 0;
    if (!krylov) {
      // At least four columns, even for a low maximum order, because the initial-value calculation
      // of the direct method borrows the third and fourth as scratch vectors.
      g_saved.ncphi = std::max(mxord + 1, 4);
      if (info[5] == 0) {
        lenpd = n * n;
        lenrw = 50 + (g_saved.ncphi + 3) * n + lenpd;
        IW(LMTYPE) = info[4] == 0 ? 2 : 1;
      } else {
        if (IW(LML) < 0 || IW(LML) >= n) {
          input_error(17, 1, IW(LML));
          return illegal();
        }
        if (IW(LMU) < 0 || IW(LMU) >= n) {
          input_error(18, 1, IW(LMU));
          return illegal();
        }
        // A banded factorisation with row exchanges can fill ML further diagonals, hence twice ML.
        lenpd = (2 * IW(LML) + IW(LMU) + 1) * n;
        if (info[4] == 0) {
          IW(LMTYPE) = 5;
          const int mband = IW(LML) + IW(LMU) + 1;
          // For n = 10 and ML = MU = 1 the band is 3 wide and msave is 10/3 + 1 = 4, which adds 8
          // reals. They are reserved only when info[4] is 0.
          const int msave = n / mband + 1;
          lenrw = 50 + (g_saved.ncphi + 3) * n + lenpd + 2 * msave;
        } else {
          IW(LMTYPE) = 4;
          lenrw = 50 + (g_saved.ncphi + 3) * n + lenpd;
        }
      }
      leniw = 40 + lc + g_saved.lid + n;
      IW(LNPD) = lenpd;
      IW(LLOCWP) = lenpd + 1;
    } else {
      const int maxl = IW(LMAXL), kmp = IW(LKMP);
      g_saved.ncphi = mxord + 1;
      // Must match the partition in dslvk_. For n = 10, maxl = kmp = 5 and no preconditioner
      // storage: 8*10 + 8*5 + 1 = 121, made up of 50 for the basis, 11 for r, 30 for hes, 10 for q
      // and 10 each for wk and z.
      lenpd = (maxl + 3 + std::min(1, maxl - kmp)) * n + (maxl + 3) * maxl + 1 + IW(LLNWP);
      lenrw = 50 + (mxord + 5) * n + lenpd;
      leniw = 40 + lc + g_saved.lid + IW(LLNIWP);
      IW(LNPD) = lenpd;
      // The preconditioner's reals take the end of the matrix area; the offset is counted from 1
      // relative to its start.
      IW(LLOCWP) = lenpd - IW(LLNWP) + 1;
    }
    if (info[15] != 0) lenrw += n;
    // Both lengths are stored before they are tested, so after a refusal the caller can read the
    // required sizes from IWORK.
    IW(LNIW) = leniw;
    IW(LNRW) = lenrw;
    if (*lrw < lenrw) {
      input_error(4, 2, lenrw, *lrw);
      return illegal();
    }
    if (*liw < leniw) {
      input_error(5, 2, leniw, *liw);
      return illegal();
    }
    if (lc > 0) {
      for (int i = 0; i < n; ++i) {
        const int c = IW(LICNS + i);
        if (c < -2 || c > 2) {
          input_error(26);
          return illegal();
        }
      }
      int iret = 0;
      // The codes are in range at this point; now the starting y has to agree with them. A nonzero
      // iret goes into the message as the component number.
      dcnst0_(neq, y, &IW(LICNS), &iret);
      if (iret != 0) {
        input_error(27, 1, iret);
        return illegal();
      }
    }
    if (g_saved.lid > 0) {
      for (int i = 0; i < n; ++i) {
        const int c = IW(g_saved.lcid + i);
        // Only 1 and -1 are accepted, because the code takes max(id, 0) as a factor and looks for
        // -1 to recognise excluded components.
        if (c != 1 && c != -1) {
          input_error(24);
          return illegal();
        }
      }
    }
    if (*tout == *t) {
      input_error(19, 0, 0, 0, 2, *tout, *t);
      return illegal();
    }
    if (info[6] == 1 && RW(LHMAX) <= 0.0) {
      input_error(10, 0, 0, 0, 1, RW(LHMAX));
      return illegal();
    }
    // The counters run on over continuation calls and are cleared only here.
    for (int slot : {LNST, LNRE, LNJE, LETF, LNCFN, LNCFL, LNNI, LNLI, LNPS}) IW(slot) = 0;
    IW(LKPRIN) = info[17];
    *idid = 1;
  } else {
    // The option checks are not repeated, so the options that fix the layout must be the same as
    // on the first call.
    lc = g_saved.lcid - LICNS;
  }

  // Every call.
  IW(LNSTL) = IW(LNST);
  // Values at entry, so that the performance warnings judge this call alone and not the whole
  // integration.
  const int nli0 = IW(LNLI), nni0 = IW(LNNI), ncfn0 = IW(LNCFN), ncfl0 = IW(LNCFL);
  int nwarn = 0;
  {
    // Tolerances are checked on each call, since they may change between calls. With info[1] at 0
    // only the first entry of each array is read.
    const int ntol = info[1] == 0 ? 1 : n;
    bool any_positive = false;
    for (int i = 0; i < ntol; ++i) {
      if (rtol[i] < 0.0) {
        input_error(6);
        return illegal();
      }
      if (atol[i] < 0.0) {
        input_error(7);
        return illegal();
      }
      if (rtol[i] > 0.0 || atol[i] > 0.0) any_positive = true;
    }
    if (!any_positive) {
      input_error(8);
      return illegal();
    }
  }
  IW(LLCIWP) = LICNS + lc + g_saved.lid;
  const bool krylov = info[11] == 1;
  const bool exclude = info[15] != 0;
  // Rebuilt from info and the saved column count on each call; the vectors themselves stay in
  // RWORK.
  const Partition p = partition(n, krylov, exclude, g_saved.ncphi);
  double* delta = &RW(LDELTA);
  double* savr = &RW(p.lsavr);
  double* e = &RW(p.le);
  double* wt = &RW(p.lwt);
  double* vt = &RW(p.lvt);
  double* phi = &RW(p.lphi);
  double* wm = &RW(p.lwm);
  int* icnstr = &IW(LICNS);
  int* id = &IW(g_saved.lcid);

  // Reciprocal weights from y, and the error-test weights; false for a weight <= 0.
  auto weights = [&](const double* from) {
    // After the inversion wt holds reciprocals, which is why norms multiply by it and the Krylov
    // code divides by it to get back to the units of y.
    ddawts_(neq, &info[1], rtol, atol, from, wt, rpar, ipar);
    int ier = 0;
    dinvwt_(neq, wt, &ier);
    if (ier != 0) return false;
    // Components marked -1 get weight 0 and drop out of the error test. Without exclusion vt is
    // the same storage as wt and nothing needs to be written.
    if (exclude)
      for (int i = 0; i < n; ++i) vt[i] = wt[i] * std::max(id[i], 0);
    return true;
  };

  double tn = 0.0, h = 0.0, hmin = 0.0;
  double uround = RW(LROUND);
  // idid has to be set before this is called, as it selects the message. The time reached and the
  // step are stored, so the state is kept for a caller who corrects the problem and resets
  // info[0].
  auto failure_exit = [&](double hreport) {
    failure_lines(*idid, tn, hreport);
    info[0] = -1;
    *t = tn;
    RW(LTN) = tn;
    RW(LH) = hreport;
  };
  auto success = [&]() {
    RW(LTN) = tn;
    RW(LH) = h;
  };
  // Evaluates y and yprime at another time from the difference array; tn itself does not move.
  auto interpolate = [&](double at) {
    ddatrp_(&tn, &at, y, yprime, neq, &IW(LKOLD), phi, &RW(LPSI));
  };

  if (first) {
    tn = *t;
    if (!weights(y)) {
      input_error(13);
      return illegal();
    }
    uround = dumach_();
    RW(LROUND) = uround;
    // Smallest useful step, a few rounding units of the larger time. A tout closer than this
    // cannot be told from t reliably.
    hmin = 4.0 * uround * std::max(std::fabs(*t), std::fabs(*tout));
    if (info[10] != 0) {
      if (info[16] == 0) {
        RW(LSTOL) = std::pow(uround, 0.6667);
      } else if (RW(LSTOL) <= 0.0) {
        input_error(25);
        return illegal();
      }
    }
    RW(LEPCON) = 0.33;
    // Stored once because dslvk_ scales the weights with both values in every linear solve.
    RW(LSQRN) = std::sqrt(static_cast<double>(n));
    RW(LRSQRN) = 1.0 / RW(LSQRN);
    const double tdist = std::fabs(*tout - *t);
    if (tdist < hmin) {
      input_error(14, 0, 0, 0, 2, *tout, *t);
      return illegal();
    }
    double h0 = 0.0;
    if (info[7] == 0) {
      h0 = initial_step(info, rwork, *t, *tout, yprime, neq, vt, rpar, ipar, false);
    } else {
      h0 = RW(LH);
      // A step given by the caller must point towards tout; zero is caught separately because the
      // product is then zero too.
      if ((*tout - *t) * h0 < 0.0) {
        input_error(11, 0, 0, 0, 2, *tout, *t);
        return illegal();
      }
      if (h0 == 0.0) {
        input_error(12);
        return illegal();
      }
      // With a given step this only applies the HMAX limit. The cut to TSTOP is left out, since
      // TSTOP is checked just below with the sign of h0.
      h0 = initial_step(info, rwork, *t, *tout, yprime, neq, vt, rpar, ipar, false);
    }
    if (info[3] == 1) {
      const double tstop = RW(LTSTOP);
      if ((tstop - *t) * h0 < 0.0) {
        input_error(15, 0, 0, 0, 2, tstop, *t);
        return illegal();
      }
      // Comes after the direction test, so the shortened step still points the right way.
      if ((*t + h0 - tstop) * h0 > 0.0) h0 = tstop - *t;
      if ((tstop - *tout) * h0 < 0.0) {
        input_error(9, 0, 0, 0, 2, tstop, *tout);
        return illegal();
      }
    }
    h = h0;

    if (info[10] != 0) {
      // Consistent initial values, two passes.
      bool pure_ode = g_saved.lid > 0;
      if (pure_ode)
        for (int i = 0; i < n; ++i)
          if (id[i] == -1) pure_ode = false;
      // The distance to tout is used as time scale only if the type array exists and marks no
      // component -1; in other cases 0 is passed.
      double tscale = pure_ode ? tdist : 0.0;
      double epconi = RW(LEPIN) * RW(LEPCON);
      int icopt = info[10];
      int jflg = info[14];
      int icnflg = lc > 0 ? 1 : 0;
      // Scratch space that is still free: the direct method takes phi columns three and four, the
      // Krylov method the start of the matrix area, with its own work space moved up by 2n.
      double* yic = krylov ? wm : phi + 2 * n;
      double* ypic = krylov ? wm + n : phi + 3 * n;
      double* pwk = krylov ? wm + 2 * n : wm;
      daspk_ic_solver_t solver = krylov ? ddasik_ : ddasid_;
      for (int nic = 1; nic <= 2; ++nic) {
        ddasic_(&tn, y, yprime, neq, &icopt, id, res, jac, psol, &h, &tscale, wt, &nic, idid,
                rpar, ipar, phi, savr, delta, e, yic, ypic, pwk, wm, iwork, &uround, &RW(LEPLI),
                &RW(LSQRN), &RW(LRSQRN), &epconi, &RW(LSTOL), &jflg, &icnflg, icnstr, solver);
        if (*idid < 0) {
          failure_exit(h);
          return;
        }
        // Each pass changes y, so the weights are renewed, first for the second pass and then for
        // the integration.
        if (!weights(y)) {
          input_error(13);
          return illegal();
        }
      }
      // The caller wanted only the initial values. This returns before phi is loaded.
      if (info[13] == 1) {
        *idid = 4;
        RW(LH) = h;
        if (info[10] == 1) RW(LHOLD) = h;
        RW(LTN) = tn;
        *t = tn;
        return;
      }
      // yprime may have changed, so the step is chosen again. TSTOP has been checked by now and
      // may cut it directly.
      h = initial_step(info, rwork, *t, *tout, yprime, neq, vt, rpar, ipar, true);
    }
    RW(LH) = h;
    for (int i = 0; i < n; ++i) {
      // The difference array starts with y in the first column and h times yprime in the second,
      // so the second column belongs to this h.
      phi[i] = y[i];
      phi[n + i] = h * yprime[i];
    }
  } else {
    // Continuation.
    tn = RW(LTN);
    h = RW(LH);
    if (info[6] == 1) {
      const double rh = std::fabs(h) / RW(LHMAX);
      if (rh > 1.0) h = h / rh;
    }
    if (*tout == *t) {
      input_error(19, 0, 0, 0, 2, *tout, *t);
      return illegal();
    }
    // Products with h replace separate tests for forward and backward integration.
    if ((*t - *tout) * h > 0.0) {
      input_error(11, 0, 0, 0, 2, *tout, *t);
      return illegal();
    }
    auto return_at = [&](double at, int code) {
      interpolate(at);
      *t = at;
      *idid = code;
      success();
    };
    if (info[3] == 0) {
      if (info[2] == 1) {
        // The integration may have run past the time last reported. For t = 1, tn = 1.3 and tout =
        // 2 the answer is tn with code 1; for tout = 1.2 it is an interpolated value at 1.2 with
        // code 3. No step is taken either way.
        if ((tn - *t) * h > 0.0) {
          if ((tn - *tout) * h < 0.0) return return_at(tn, 1);
          return return_at(*tout, 3);
        }
      } else if ((tn - *tout) * h >= 0.0) {
        return return_at(*tout, 3);
      }
    } else {
      const double tstop = RW(LTSTOP);
      if ((tn - tstop) * h > 0.0) {
        input_error(15, 0, 0, 0, 2, tstop, *t);
        return illegal();
      }
      if ((tstop - *tout) * h < 0.0) {
        input_error(9, 0, 0, 0, 2, tstop, *tout);
        return illegal();
      }
      if (info[2] == 1) {
        if ((tn - *t) * h > 0.0) {
          if ((tn - *tout) * h < 0.0) return return_at(tn, 1);
          return return_at(*tout, 3);
        }
      } else if ((tn - *tout) * h >= 0.0) {
        return return_at(*tout, 3);
      }
      // Rounding can leave tn slightly beside TSTOP, so anything within 100 rounding units counts
      // as having arrived.
      if (std::fabs(tn - tstop) <= 100.0 * uround * (std::fabs(tn) + std::fabs(h)))
        return return_at(tstop, 2);
      if ((tn + h - tstop) * h > 0.0) {
        // The last step is made to end on TSTOP, so the equations are not stepped beyond it.
        h = tstop - tn;
        RW(LH) = h;
      }
    }
  }

  // Step loop.
  for (;;) {
    // The limit applies to one call, counted from the step number at entry. It ends through the
    // failure exit, so the caller has to reset info[0] to go on.
    if (IW(LNST) - IW(LNSTL) >= 500) {
      *idid = -1;
      return failure_exit(h);
    }
    if (krylov) {
      const int nstd = IW(LNST) - IW(LNSTL);
      const int nnid = IW(LNNI) - nni0;
      // The averages mean little before ten steps, and without nonlinear iterations there would be
      // a division by zero.
      if (nstd >= 10 && nnid != 0) {
        const float avlin = static_cast<float>(IW(LNLI) - nli0) / static_cast<float>(nnid);
        const float rcfn = static_cast<float>(IW(LNCFN) - ncfn0) / static_cast<float>(nstd);
        const float rcfl = static_cast<float>(IW(LNCFL) - ncfl0) / static_cast<float>(nnid);
        // For example, 60 linear iterations over 10 nonlinear ones average 6, which is above a
        // maxl of 5 and shows that restarts are common.
        const bool lavl = avlin > static_cast<float>(IW(LMAXL));
        const bool lcfn = rcfn > 0.9f;
        const bool lcfl = rcfl > 0.9f;
        if (lavl || lcfn || lcfl) {
          ++nwarn;
          // At most ten rounds of warnings per call; the integration itself goes on unaffected.
          if (nwarn <= 10) {
            if (lavl)
              krylov_warning(501, "      at T = R1. Average no. of linear iterations = R2", tn,
                             avlin);
            if (lcfn)
              krylov_warning(502, "      at T = R1. Nonlinear convergence failure rate = R2",
                             tn, rcfn);
            if (lcfl)
              krylov_warning(503, "      at T = R1. Linear convergence failure rate = R2", tn,
                             rcfl);
          }
        }
      }
    }
    // The first phi column is the solution at tn, whereas y may hold values interpolated for an
    // earlier output time.
    if (!weights(phi)) {
      *idid = -3;
      return failure_exit(h);
    }
    // A value above 1 means the tolerances ask for more than about 100 rounding units of the
    // solution. Raising them by this factor brings the test to its limit; the caller's own arrays
    // are changed, and zero entries stay zero.
    const double r = 100.0 * uround * ddwnrm_(neq, phi, wt, rpar, ipar);
    if (r > 1.0) {
      const int ntol = info[1] == 0 ? 1 : n;
      for (int i = 0; i < ntol; ++i) {
        rtol[i] *= r;
        atol[i] *= r;
      }
      *idid = -2;
      return failure_exit(h);
    }
    // Recomputed for each step because tn moves.
    hmin = 4.0 * uround * std::max(std::fabs(tn), std::fabs(*tout));
    if (info[6] == 1) {
      const double rh = std::fabs(h) / RW(LHMAX);
      if (rh > 1.0) h = h / rh;
    }
    int nonneg = g_saved.nonneg;
    // Has to agree with the corrector passed at the end of the call: dnedk_ refuses any type other
    // than 1.
    int ntype = krylov ? 1 : 0;
    int jflg = info[14];
    ddstp_(&tn, y, yprime, neq, res, jac, psol, &h, wt, vt, &info[0], idid, rpar, ipar, phi, savr,
           delta, e, wm, iwork, &RW(LALPHA), &RW(LBETA), &RW(LGAMMA), &RW(LPSI), &RW(LSIGMA),
           &RW(LCJ), &RW(LCJOLD), &RW(LHOLD), &RW(LS), &hmin, &uround, &RW(LEPLI), &RW(LSQRN),
           &RW(LRSQRN), &RW(LEPCON), &IW(LPHASE), &IW(LJCALC), &jflg, &IW(LK), &IW(LKOLD),
           &IW(LNS), &nonneg, &ntype, krylov ? dnedk_ : dnedd_);
    if (*idid < 0) return failure_exit(h);

    const double q = (tn - *tout) * h;
    // tout may lie inside the step just taken, so the result is interpolated while tn stays ahead
    // for the next call. This comes before the TSTOP tests, so reaching both at once is reported
    // as code 3.
    if (q >= 0.0) {
      interpolate(*tout);
      *t = *tout;
      *idid = 3;
      return success();
    }
    if (info[3] == 1) {
      const double tstop = RW(LTSTOP);
      if (std::fabs(tn - tstop) <= 100.0 * uround * (std::fabs(h) + std::fabs(tn))) {
        interpolate(tstop);
        *t = tstop;
        *idid = 2;
        return success();
      }
      // Intermediate output: every successful step returns to the caller with y and yprime as the
      // step routine left them.
      if (info[2] == 1) {
        *t = tn;
        *idid = 1;
        return success();
      }
      // Reached only when the loop continues. On an intermediate return h is stored uncut, and the
      // continuation call shortens it.
      if ((tn + h - tstop) * h > 0.0) h = tstop - tn;
      continue;
    }
    if (info[2] == 1) {
      *t = tn;
      *idid = 1;
      return success();
    }
  }
}

}  // extern "C"
