// DLSODE: the driver of the ODEPACK family for y' = f(t, y) with the Adams or
// BDF method. It checks the call, partitions the caller's work arrays, chooses
// the first step, runs the step core step by step and returns the solution at
// TOUT, after one step, or at a critical time, with the counters and step data.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace {

using namespace Jorvak::odepack::protocol;
using Jorvak::odepack::clamp_length;
using Jorvak::odepack::message;

// Performs one integration call as a chain of protocol steps, each returning a Next value that the
// driver turns into a goto. A start or a changed problem passes through checks, partition and
// tolerances, while a plain continuation jumps straight to the stored state. Both then meet in the
// loop of weights, accuracy check and dstode_ until after_step or a failure leads to the common
// return. The state kept between calls is the record dls001_ plus the caller's rwork and iwork, so
// these must stay together and unaltered.
JORVAK_ODEPACK_MESSAGE(kMsg1, "DLSODE-  ISTATE (=I1) illegal ", 30, 1);
JORVAK_ODEPACK_MESSAGE(kMsg303, "DLSODE-  Run aborted.. apparent infinite loop     ", 50, 303);
JORVAK_ODEPACK_MESSAGE(kMsg2, "DLSODE-  ITASK (=I1) illegal  ", 30, 2);
JORVAK_ODEPACK_MESSAGE(kMsg3, "DLSODE-  ISTATE .GT. 1 but DLSODE not initialized ", 50, 3);
// Texts are filled with blanks up to the declared length: this one has 25 visible characters and
// five blanks for a length of 30. An edit has to keep the two in step. I1, I2, R1 and R2 name the
// integers and reals passed along with the message, in that order.
JORVAK_ODEPACK_MESSAGE(kMsg4, "DLSODE-  NEQ (=I1) .LT. 1     ", 30, 4);
JORVAK_ODEPACK_MESSAGE(kMsg5, "DLSODE-  ISTATE = 3 and NEQ increased (I1 to I2)  ", 50, 5);
JORVAK_ODEPACK_MESSAGE(kMsg6, "DLSODE-  ITOL (=I1) illegal   ", 30, 6);
JORVAK_ODEPACK_MESSAGE(kMsg7, "DLSODE-  IOPT (=I1) illegal   ", 30, 7);
// Messages 8, 9, 10, 17 and 18 are sent by the driver itself and therefore do not appear in
// kTexts; they concern MF, the bandwidths and the lengths, which are checked here and not in the
// shared steps.
JORVAK_ODEPACK_MESSAGE(kMsg8, "DLSODE-  MF (=I1) illegal     ", 30, 8);
JORVAK_ODEPACK_MESSAGE(kMsg9, "DLSODE-  ML (=I1) illegal.. .LT.0 or .GE.NEQ (=I2)", 50, 9);
JORVAK_ODEPACK_MESSAGE(kMsg10, "DLSODE-  MU (=I1) illegal.. .LT.0 or .GE.NEQ (=I2)", 50, 10);
JORVAK_ODEPACK_MESSAGE(kMsg11, "DLSODE-  MAXORD (=I1) .LT. 0  ", 30, 11);
JORVAK_ODEPACK_MESSAGE(kMsg12, "DLSODE-  MXSTEP (=I1) .LT. 0  ", 30, 12);
JORVAK_ODEPACK_MESSAGE(kMsg13, "DLSODE-  MXHNIL (=I1) .LT. 0  ", 30, 13);
JORVAK_ODEPACK_MESSAGE(kMsg14a, "DLSODE-  TOUT (=R1) behind T (=R2)      ", 40, 14);
JORVAK_ODEPACK_MESSAGE(kMsg14b, "      Integration direction is given by H0 (=R1)  ", 50, 14);
JORVAK_ODEPACK_MESSAGE(kMsg15, "DLSODE-  HMAX (=R1) .LT. 0.0  ", 30, 15);
JORVAK_ODEPACK_MESSAGE(kMsg16, "DLSODE-  HMIN (=R1) .LT. 0.0  ", 30, 16);
JORVAK_ODEPACK_MESSAGE(kMsg17, "DLSODE-  RWORK length needed, LENRW (=I1), exceeds LRW (=I2)",
                       60, 17);
JORVAK_ODEPACK_MESSAGE(kMsg18, "DLSODE-  IWORK length needed, LENIW (=I1), exceeds LIW (=I2)",
                       60, 18);
JORVAK_ODEPACK_MESSAGE(kMsg19, "DLSODE-  RTOL(I1) is R1 .LT. 0.0        ", 40, 19);
JORVAK_ODEPACK_MESSAGE(kMsg20, "DLSODE-  ATOL(I1) is R1 .LT. 0.0        ", 40, 20);
JORVAK_ODEPACK_MESSAGE(kMsg21, "DLSODE-  EWT(I1) is R1 .LE. 0.0         ", 40, 21);
JORVAK_ODEPACK_MESSAGE(kMsg22, "DLSODE-  TOUT (=R1) too close to T(=R2) to start integration",
                       60, 22);
JORVAK_ODEPACK_MESSAGE(kMsg23, "DLSODE-  ITASK = I1 and TOUT (=R1) behind TCUR - HU (= R2)  ",
                       60, 23);
JORVAK_ODEPACK_MESSAGE(kMsg24, "DLSODE-  ITASK = 4 OR 5 and TCRIT (=R1) behind TCUR (=R2)   ",
                       60, 24);
JORVAK_ODEPACK_MESSAGE(kMsg25, "DLSODE-  ITASK = 4 or 5 and TCRIT (=R1) behind TOUT (=R2)   ",
                       60, 25);
JORVAK_ODEPACK_MESSAGE(kMsg26a, "DLSODE-  At start of problem, too much accuracy   ", 50, 26);
JORVAK_ODEPACK_MESSAGE(kMsg26b, "      requested for precision of machine..  See TOLSF (=R1) ",
                       60, 26);
JORVAK_ODEPACK_MESSAGE(kMsg27, "DLSODE-  Trouble in DINTDY.  ITASK = I1, TOUT = R1", 50, 27);
JORVAK_ODEPACK_MESSAGE(kMsg101a, "DLSODE-  Warning..internal T (=R1) and H (=R2) are", 50, 101);
JORVAK_ODEPACK_MESSAGE(kMsg101b, "      such that in the machine, T + H = T on the next step  ",
                       60, 101);
JORVAK_ODEPACK_MESSAGE(kMsg101c, "      (H = step size). Solver will continue anyway", 50, 101);
JORVAK_ODEPACK_MESSAGE(kMsg102a, "DLSODE-  Above warning has been issued I1 times.  ", 50, 102);
JORVAK_ODEPACK_MESSAGE(kMsg102b, "      It will not be issued again for this problem", 50, 102);
// The texts from 201 on report a stop on the way to TOUT and name the T that was reached, unlike
// the low numbers, which mostly reject an argument.
JORVAK_ODEPACK_MESSAGE(kMsg201a, "DLSODE-  At current T (=R1), MXSTEP (=I1) steps   ", 50, 201);
JORVAK_ODEPACK_MESSAGE(kMsg201b, "      taken on this call before reaching TOUT     ", 50, 201);
JORVAK_ODEPACK_MESSAGE(kMsg202, "DLSODE-  At T (=R1), EWT(I1) has become R2 .LE. 0.", 50, 202);
JORVAK_ODEPACK_MESSAGE(kMsg203a, "DLSODE-  At T (=R1), too much accuracy requested  ", 50, 203);
JORVAK_ODEPACK_MESSAGE(kMsg203b, "      for precision of machine..  see TOLSF (=R2) ", 50, 203);
JORVAK_ODEPACK_MESSAGE(kMsg204a, "DLSODE-  At T(=R1) and step size H(=R2), the error", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg204b, "      test failed repeatedly or with ABS(H) = HMIN", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg205a, "DLSODE-  At T (=R1) and step size H (=R2), the    ", 50, 205);
JORVAK_ODEPACK_MESSAGE(kMsg205b, "      corrector convergence failed repeatedly     ", 50, 205);
JORVAK_ODEPACK_MESSAGE(kMsg205c, "      or with ABS(H) = HMIN   ", 30, 205);

// Filled by position, with pointers to the messages above. The order is not numeric: kMsg303
// follows kMsg3, and kMsg11 follows kMsg7. The two null entries must stay, or each later text
// would move to a wrong slot.
constexpr ProtocolTexts kTexts{
    Jorvak::odepack::kTextLength80, nullptr, nullptr, &kMsg1, &kMsg2, &kMsg3, &kMsg303, &kMsg4,
    &kMsg5, &kMsg6, &kMsg7, &kMsg11, &kMsg12, &kMsg13, &kMsg14a, &kMsg14b, &kMsg15, &kMsg16,
    &kMsg19, &kMsg20, &kMsg21, &kMsg22, &kMsg23, &kMsg24, &kMsg25, &kMsg26a, &kMsg26b, &kMsg27,
    &kMsg101a, &kMsg101b, &kMsg101c, &kMsg102a, &kMsg102b, &kMsg201a, &kMsg201b, &kMsg202,
    &kMsg203a, &kMsg203b, &kMsg204a, &kMsg204b, &kMsg205a, &kMsg205b, &kMsg205c};

}  // namespace

// On return istate tells the outcome; illegal input gives -3 and skips the step data. The function
// works on one global record, so it is not reentrant, and two threads cannot integrate at the same
// time through it.
extern "C" void jorvak_dlsode_(odepack_rhs_t f, int* neq, double* y, double* t,
                               const double* tout, const int* itol, const double* rtol,
                               const double* atol, const int* itask, int* istate,
                               const int* iopt, double* rwork, const int* lrw, int* iwork,
                               const int* liw, odepack_jac_t jac, const int* mf) {
  Dls001Record& R = dls001_;
  // RWORK(k) and IWORK(k), 1-based.
  auto RW = [rwork](int k) -> double& { return rwork[k - 1]; };
  auto IW = [iwork](int k) -> int& { return iwork[k - 1]; };
  // Leading slots are read before the lengths are checked: a slot that lies
  // beyond a too-short array reads as 0 (its default) and is never written, so
  // that the length check reports the array instead of a stray read or write.
  auto slot_i = [&](int k) { return k <= *liw ? iwork[k - 1] : 0; };

  // These locals stand before the first goto because C++ rejects a jump that enters the scope of
  // an initialised variable past its initialisation. For the same reason the later blocks with
  // locals have their own braces.
  int n = 0;
  int ml = 0, mu = 0;
  double h0 = 0.0;
  double tcrit = 0.0;
  // Filled through its address by continue_call or after_step and handed to end_call, so it must
  // keep its value across the loop.
  bool ihit = false;
  Next next = Next::Go;
  double* yh = nullptr;
  double* ewt = nullptr;

  // ---- Checks on every call and of a first or changed problem ------------------
  next = check_call(kTexts, R, *istate, *itask, *t, *tout, 1, nullptr, neq[0], *itol,
                    *iopt, true, &n);
  // This exit leaves istate and the step data slots as check_call left them.
  if (next == Next::Return) return;
  // The work offsets in R from the earlier call are reused, which is why a caller who changes lrw,
  // MF or the tolerances' layout has to announce it with ISTATE = 3.
  if (next == Next::Continue) goto continuation;
  if (next != Next::Go) goto illegal_input;
  // The tens digit is the method and the units digit the corrector: MF = 25 gives imeth 2 and
  // icorr 5. MF = 26 fails on icorr 6, and MF = -5 fails because the division truncates to imeth
  // 0.
  R.imeth = *mf / 10;
  R.icorr = *mf - 10 * R.imeth;
  if (R.imeth < 1 || R.imeth > 2 || R.icorr < 0 || R.icorr > 5) {
    message(kMsg8, 1, *mf);
    goto illegal_input;
  }
  // Only the band correctors 4 and 5 use ml and mu; for the others both remain 0. Each must lie in
  // 0 to n - 1, so with n = 3 a value of 2 passes and 3 is rejected.
  if (R.icorr >= 4) {
    ml = slot_i(1);
    mu = slot_i(2);
    if (ml < 0 || ml >= n) {
      message(kMsg9, 2, ml, n);
      goto illegal_input;
    }
    if (mu < 0 || mu >= n) {
      message(kMsg10, 2, mu, n);
      goto illegal_input;
    }
  }
  // Has to come before the partition, because R.maxord determines how many history columns are
  // reserved.
  if (read_optional_inputs(kTexts, R, *iopt, *istate == 1, rwork, *lrw, iwork, *liw, *t, *tout,
                           &h0) == Next::IllegalInput) {
    goto illegal_input;
  }

  // ---- Partition of the work arrays ------------------------------------------
  {
    // Layout of RWORK: 20 fixed slots, history, matrix, weights, then two vectors of length n.
    // With n = 3, icorr 2 and maxord 5 the matrix needs 3 * 3 + 2 = 11, so locmat = 39, locewt =
    // 50, locfsv = 53, loccor = 56 and lenrw = 58.
    R.lochist = 21;
    // The column stride is fixed at the start of the problem. After ISTATE = 3 with a smaller n
    // the stored columns still lie nyhist apart, so the stride must not follow n.
    if (*istate == 1) R.nyhist = n;
    // Sizes are computed in 64 bits: n = 50000 gives n * n = 2500000000, which does not fit a
    // 32-bit int.
    const std::int64_t nn = n;
    std::int64_t lenwm = 0;
    // The extra 2 are leading reals of the matrix area, the first of which receives sqrt(uround)
    // below. Functional iteration, icorr 0, reserves nothing, and locewt then equals locmat.
    if (R.icorr == 1 || R.icorr == 2) lenwm = nn * nn + 2;
    if (R.icorr == 3) lenwm = nn + 2;
    // A band matrix takes 2 * ml + mu + 1 rows, the additional ml being room for fill-in from
    // pivoting. With ml = mu = 1 and n = 10 that is 4 * 10 + 2 = 42.
    if (R.icorr >= 4) lenwm = (2 * static_cast<std::int64_t>(ml) + mu + 1) * nn + 2;
    const std::int64_t locmat = 21 + (static_cast<std::int64_t>(R.maxord) + 1) * R.nyhist;
    const std::int64_t locewt = locmat + lenwm;
    const std::int64_t locfsv = locewt + nn;
    const std::int64_t loccor = locfsv + nn;
    const std::int64_t lenrw = loccor + nn - 1;
    const std::int64_t leniw = (R.icorr == 0 || R.icorr == 3) ? 20 : 20 + nn;
    // An offset too large for int implies that lenrw, which is at least as large, exceeds *lrw as
    // well, so a clamped offset is rejected below before it is used as an index.
    R.locmat = clamp_length(locmat);
    R.locewt = clamp_length(locewt);
    R.locfsv = clamp_length(locfsv);
    R.loccor = clamp_length(loccor);
    R.locimat = 1;
    const int lenrw_i = clamp_length(lenrw);
    const int leniw_i = clamp_length(leniw);
    // The needed lengths are stored before the comparison, so that a caller turned away for a
    // short array can read them and allocate again.
    if (17 <= *liw) IW(17) = lenrw_i;
    if (18 <= *liw) IW(18) = leniw_i;
    if (lenrw > *lrw) {
      message(kMsg17, 2, lenrw_i, *lrw);
      goto illegal_input;
    }
    if (leniw > *liw) {
      message(kMsg18, 2, leniw_i, *liw);
      goto illegal_input;
    }
  }

  if (check_tolerances(kTexts, n, *itol, rtol, atol) == Next::IllegalInput) goto illegal_input;

  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);

  if (*istate == 3) {
    // A changed problem: the step core takes the changes over.
    R.jstep = -1;
    // A lowered maxord puts locmat exactly where column maxord + 2 began: with maxord 2 and nyhist
    // 3 the kept columns fill slots 21 to 29 and both start at 30. The copy must therefore precede
    // the write to RW(locmat) below.
    if (R.nord > R.maxord) {
      // Save the history column MAXORD+2 for the lowering of the order.
      for (int i = 0; i < n; ++i) rwork[R.locfsv - 1 + i] = rwork[R.locmat - 1 + i];
    }
    if (R.icorr > 0) RW(R.locmat) = std::sqrt(R.uround);
    // With fewer equations than the stride, the columns not in use are cleared. For nyhist 4, ncol
    // 3 and maxord 5 this covers slots 33 to 44, columns 4 to 6; if no column is free the loop
    // does not run.
    if (n != R.nyhist) {
      const std::int64_t i1 = 21 + static_cast<std::int64_t>(R.ncol) * R.nyhist;
      const std::int64_t i2 = 20 + (static_cast<std::int64_t>(R.maxord) + 1) * R.nyhist;
      for (std::int64_t i = i1; i <= i2; ++i) rwork[i - 1] = 0.0;
    }
    goto continuation;
  }

  // ---- Start of a problem --------------------------------------------------------
  R.uround = dumach_();
  R.tcur = *t;
  if (check_start_tcrit(kTexts, *itask, *t, *tout, rwork, &tcrit, &h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  start_counters(R);
  if (R.icorr > 0) RW(R.locmat) = std::sqrt(R.uround);
  {
    // The second history column holds h * y'. The derivative can be stored there unscaled because
    // R.h is set to 1 until first_step has determined the real step.
    double* col2 = yh + R.nyhist;
    f(neq, t, y, col2);
    R.nfeval = 1;
    for (int i = 0; i < n; ++i) yh[i] = y[i];
    R.nord = 1;
    R.h = 1.0;
    // The order of the two operands matters: first_step measures with ewt, which initial_weights
    // fills from the copy of y in yh, and || skips first_step when the weights are illegal.
    if (initial_weights(kTexts, n, *itol, rtol, atol, yh, ewt) == Next::IllegalInput ||
        first_step(kTexts, R, n, *itol, rtol, atol, y, *t, *tout, dvnorm_, ewt, col2, h0) ==
            Next::IllegalInput) {
      goto illegal_input;
    }
  }
  // Enters the loop past the step limit and the renewal of weights, since no step has been taken
  // and the weights are fresh.
  goto accuracy_check;

  // ---- Start of a continuation call -------------------------------------------
continuation:
  // Set again from the record because a plain continuation arrives here without having passed the
  // partition.
  n = R.neqn;
  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);
  // Marks where this call begins, since MXSTEP limits the steps of one call and not those of the
  // whole problem.
  R.nstcall = R.nst;
  next = continue_call(kTexts, R, *itask, *istate, *tout, rwork, &tcrit, &ihit);
  // A result other than StepLoop means that this call needs no further step or cannot go on;
  // end_call tells these cases apart by next.
  if (next != Next::StepLoop) goto end;

  // ---- Step loop -----------------------------------------------------------------
step_loop:
  next = check_step_limit(kTexts, R, istate);
  // The weights depend on the solution, which the last step changed, so they are renewed before
  // the accuracy check uses them.
  if (next == Next::Go) next = renew_weights(kTexts, R, n, *itol, rtol, atol, yh, ewt, istate);
  if (next != Next::Go) goto end;

accuracy_check:
  next = check_accuracy(kTexts, R, n, yh, ewt, dvnorm_, rwork, istate);
  if (next != Next::Go) goto end;

  // yh is passed twice, once as columns of length nyhist and once as a flat vector; both arguments
  // must name the same memory. dprepj_ and dsolsy_ are the dense and band matrix routines.
  dstode_(neq, y, yh, &R.nyhist, yh, ewt, rwork + (R.locfsv - 1), rwork + (R.loccor - 1),
          rwork + (R.locmat - 1), iwork + (R.locimat - 1), f, jac, dprepj_, dsolsy_);

  if (R.kstep != 0) {
    next = step_failed(kTexts, R, n, rwork + (R.loccor - 1), ewt, iwork, istate);
    goto end;
  }
  // Set only after a successful step, so a start that fails in its first step does not mark the
  // problem as initialised here.
  R.initdone = 1;
  next = after_step(R, *itask, *tout, tcrit, &ihit);
  if (next == Next::StepLoop) goto step_loop;

  // ---- Returns -------------------------------------------------------------------
end:
  // Can itself find illegal input, so its result has to be tested before the step data are
  // written.
  if (end_call(kTexts, R, next, n, *itask, tout, yh, ihit, tcrit, y, t, istate) ==
      Next::IllegalInput) {
    goto illegal_input;
  }
  // Failures pass here too, so the counters and step sizes are also available to a caller whose
  // integration stopped early.
  write_step_data(R, rwork, iwork);
  return;

illegal_input:
  *istate = -3;
}
