// DLSODES: the ODEPACK driver for large stiff or non-stiff systems y' = f(t, y) with a
// sparse Jacobian. The call protocol is DLSODE's; the differences are the method flag with
// the structure digit, the matrix work area lent to the structure preprocessing at every
// start and ISTATE = 3 call, and the sparse matrix routines handed to the step core.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/sparse_internal.h"

namespace {

using namespace Jorvak::odepack::protocol;
using Jorvak::odepack::check_preprocessing;
using Jorvak::odepack::clamp_length;
using Jorvak::odepack::kTextLength60;
using Jorvak::odepack::message60;
using Jorvak::odepack::PreprocessingTexts;

// Integrates as the dense driver does, but first lends a large part of RWORK to diprep_, which
// builds the sparse structure. Starts and changed problems go through checks, minimum lengths and
// partition; with a sparse corrector they then pass preprocess, and the setup labels lead into the
// step loop. A plain continuation skips this and reuses the stored structure. State is spread over
// dls001_, dlss01_ and the caller's work arrays, and dsrcms_ copies the two records.
JORVAK_ODEPACK_MESSAGE(kMsg1, "DLSODES- ISTATE (=I1) illegal.", 30, 1);
JORVAK_ODEPACK_MESSAGE(kMsg303, "DLSODES- Run aborted.. apparent infinite loop.", 46, 303);
JORVAK_ODEPACK_MESSAGE(kMsg2, "DLSODES- ITASK (=I1) illegal.", 29, 2);
JORVAK_ODEPACK_MESSAGE(kMsg3, "DLSODES- ISTATE.gt.1 but DLSODES not initialized.", 49, 3);
// The length here is that of the bare text, 25 characters without added blanks, so a changed
// wording needs a changed count.
JORVAK_ODEPACK_MESSAGE(kMsg4, "DLSODES- NEQ (=I1) .lt. 1", 25, 4);
JORVAK_ODEPACK_MESSAGE(kMsg5, "DLSODES- ISTATE = 3 and NEQ increased (I1 to I2).", 49, 5);
JORVAK_ODEPACK_MESSAGE(kMsg6, "DLSODES- ITOL (=I1) illegal.", 28, 6);
JORVAK_ODEPACK_MESSAGE(kMsg7, "DLSODES- IOPT (=I1) illegal.", 28, 7);
JORVAK_ODEPACK_MESSAGE(kMsg8, "DLSODES- MF (=I1) illegal.", 26, 8);
JORVAK_ODEPACK_MESSAGE(kMsg11, "DLSODES- MAXORD (=I1) .lt. 0", 28, 11);
JORVAK_ODEPACK_MESSAGE(kMsg12, "DLSODES- MXSTEP (=I1) .lt. 0", 28, 12);
JORVAK_ODEPACK_MESSAGE(kMsg13, "DLSODES- MXHNIL (=I1) .lt. 0", 28, 13);
JORVAK_ODEPACK_MESSAGE(kMsg14a, "DLSODES- TOUT (=R1) behind T (=R2)", 34, 14);
JORVAK_ODEPACK_MESSAGE(kMsg14b, "      Integration direction is given by H0 (=R1)", 48, 14);
JORVAK_ODEPACK_MESSAGE(kMsg15, "DLSODES- HMAX (=R1) .lt. 0.0", 28, 15);
JORVAK_ODEPACK_MESSAGE(kMsg16, "DLSODES- HMIN (=R1) .lt. 0.0", 28, 16);
// Number 9 stands for SETH in this driver, whereas the dense driver uses it for ML; a number
// identifies a message only together with the driver's name.
JORVAK_ODEPACK_MESSAGE(kMsg9, "DLSODES- SETH (=R1) .lt. 0.0", 28, 9);
JORVAK_ODEPACK_MESSAGE(kMsg19, "DLSODES- RTOL(I1) is R1 .lt. 0.0", 32, 19);
JORVAK_ODEPACK_MESSAGE(kMsg20, "DLSODES- ATOL(I1) is R1 .lt. 0.0", 32, 20);
// Sent together with kMsgLenrw, which carries the same number and the two lengths. The needed
// length is worded as a lower bound because the fill-in of the factors is not known at that point.
JORVAK_ODEPACK_MESSAGE(kMsg17, "DLSODES- RWORK length is insufficient to proceed.", 49, 17);
JORVAK_ODEPACK_MESSAGE(kMsg18, "DLSODES- IWORK length is insufficient to proceed.", 49, 18);
JORVAK_ODEPACK_MESSAGE(kMsgLenrw, "        Length needed is .ge. LENRW (=I1), exceeds LRW (=I2)",
                       60, 17);
JORVAK_ODEPACK_MESSAGE(kMsgLeniw, "        Length needed is .ge. LENIW (=I1), exceeds LIW (=I2)",
                       60, 18);
JORVAK_ODEPACK_MESSAGE(kMsg21, "DLSODES- EWT(I1) is R1 .le. 0.0", 31, 21);
JORVAK_ODEPACK_MESSAGE(kMsg28, "DLSODES- RWORK length insufficient (for Subroutine DPREP).", 58,
                       28);
JORVAK_ODEPACK_MESSAGE(kMsg29, "DLSODES- RWORK length insufficient (for Subroutine JGROUP).", 59,
                       29);
JORVAK_ODEPACK_MESSAGE(kMsg30, "DLSODES- RWORK length insufficient (for Subroutine ODRV).", 57,
                       30);
JORVAK_ODEPACK_MESSAGE(kMsg31a, "DLSODES- Error from ODRV in Yale Sparse Matrix Package.", 55, 31);
JORVAK_ODEPACK_MESSAGE(kMsg31b, "      At T (=R1), ODRV returned error flag = I1*NEQ + I2.", 57,
                       31);
JORVAK_ODEPACK_MESSAGE(kMsg32, "DLSODES- RWORK length insufficient (for Subroutine CDRV).", 57,
                       32);
JORVAK_ODEPACK_MESSAGE(kMsg33a, "DLSODES- Error from CDRV in Yale Sparse Matrix Package.", 55, 33);
JORVAK_ODEPACK_MESSAGE(kMsg33b, "      At T (=R1), CDRV returned error flag = I1*NEQ + I2.", 57,
                       33);
JORVAK_ODEPACK_MESSAGE(kMsg33c, "        Duplicate entry in sparsity structure descriptors.", 58,
                       33);
JORVAK_ODEPACK_MESSAGE(kMsg33d, "        Insufficient storage for NSFC (called by CDRV).", 55, 33);
JORVAK_ODEPACK_MESSAGE(kMsg22, "DLSODES- TOUT(=R1) too close to T(=R2) to start integration.",
                       60, 22);
JORVAK_ODEPACK_MESSAGE(kMsg23, "DLSODES- ITASK = I1 and TOUT (=R1) behind TCUR - HU (= R2)", 58,
                       23);
JORVAK_ODEPACK_MESSAGE(kMsg24, "DLSODES- ITASK = 4 or 5 and TCRIT (=R1) behind TCUR (=R2)", 57,
                       24);
JORVAK_ODEPACK_MESSAGE(kMsg25, "DLSODES- ITASK = 4 or 5 and TCRIT (=R1) behind TOUT (=R2)", 57,
                       25);
JORVAK_ODEPACK_MESSAGE(kMsg26a, "DLSODES- At start of problem, too much accuracy", 47, 26);
JORVAK_ODEPACK_MESSAGE(kMsg26b, "      requested for precision of machine..  See TOLSF (=R1)", 59,
                       26);
JORVAK_ODEPACK_MESSAGE(kMsg27, "DLSODES- Trouble in DINTDY.  ITASK = I1, TOUT = R1", 50, 27);
JORVAK_ODEPACK_MESSAGE(kMsg201a, "DLSODES- At current T (=R1), MXSTEP (=I1) steps", 47, 201);
JORVAK_ODEPACK_MESSAGE(kMsg201b, "      taken on this call before reaching TOUT", 45, 201);
JORVAK_ODEPACK_MESSAGE(kMsg202, "DLSODES- At T (=R1), EWT(I1) has become R2 .le. 0.", 50, 202);
JORVAK_ODEPACK_MESSAGE(kMsg203a, "DLSODES- At T (=R1), too much accuracy requested", 48, 203);
JORVAK_ODEPACK_MESSAGE(kMsg203b, "      for precision of machine..  See TOLSF (=R2)", 49, 203);
JORVAK_ODEPACK_MESSAGE(kMsg204a, "DLSODES- At T(=R1) and step size H(=R2), the error", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg204b, "      test failed repeatedly or with ABS(H) = HMIN", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg205a, "DLSODES- At T (=R1) and step size H (=R2), the", 46, 205);
JORVAK_ODEPACK_MESSAGE(kMsg205b, "      corrector convergence failed repeatedly", 45, 205);
JORVAK_ODEPACK_MESSAGE(kMsg205c, "      or with ABS(H) = HMIN", 27, 205);
// Reserved for a fatal return from the sparse factorisation or solution, which this driver reports
// itself; the three lines belong together, and the numbers go with the last one.
JORVAK_ODEPACK_MESSAGE(kMsg207a, "DLSODES- At T (=R1) and step size H (=R2), a fatal", 50, 207);
JORVAK_ODEPACK_MESSAGE(kMsg207b, "      error flag was returned by CDRV (by way of", 48, 207);
JORVAK_ODEPACK_MESSAGE(kMsg207c, "      Subroutine DPRJS or DSOLSS)", 33, 207);
JORVAK_ODEPACK_MESSAGE(kMsg101a, "DLSODES- Warning..Internal T (=R1) and H (=R2) are", 50, 101);
JORVAK_ODEPACK_MESSAGE(kMsg101b, "      such that in the machine, T + H = T on the next step", 58,
                       101);
JORVAK_ODEPACK_MESSAGE(kMsg101c, "     (H = step size). Solver will continue anyway.", 50, 101);
JORVAK_ODEPACK_MESSAGE(kMsg102a, "DLSODES- Above warning has been issued I1 times.", 48, 102);
JORVAK_ODEPACK_MESSAGE(kMsg102b, "     It will not be issued again for this problem.", 50, 102);

// Holds the texts that the shared protocol steps send. The MF, SETH and length texts and the 207
// lines are sent from this driver, and those on the preprocessing go into the second table.
constexpr ProtocolTexts kTexts{
    kTextLength60, nullptr, nullptr, &kMsg1, &kMsg2, &kMsg3, &kMsg303, &kMsg4, &kMsg5, &kMsg6,
    &kMsg7, &kMsg11, &kMsg12, &kMsg13, &kMsg14a, &kMsg14b, &kMsg15, &kMsg16, &kMsg19, &kMsg20,
    &kMsg21, &kMsg22, &kMsg23, &kMsg24, &kMsg25, &kMsg26a, &kMsg26b, &kMsg27, &kMsg101a,
    &kMsg101b, &kMsg101c, &kMsg102a, &kMsg102b, &kMsg201a, &kMsg201b, &kMsg202, &kMsg203a,
    &kMsg203b, &kMsg204a, &kMsg204b, &kMsg205a, &kMsg205b, &kMsg205c};

// The texts about the structure preprocessing.
constexpr PreprocessingTexts kPreprocessingTexts{
    &kMsg17,  &kMsgLenrw, &kMsg28,  &kMsg29,  &kMsg30,  &kMsg31a, &kMsg31b,
    &kMsg32,  &kMsg33a,   &kMsg33b, &kMsg33c, &kMsg33d, nullptr,  nullptr};

}  // namespace

// ISTATE returns -3 for illegal input and -7 for a fatal sparse matrix error. IWORK carries the
// user's structure from slot 31 when the structure digit is 0, and RWORK should be larger than the
// minimum, because the matrix area receives what the history and vectors leave over.
extern "C" void dlsodes_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
                         const int* itol, const double* rtol, const double* atol,
                         const int* itask, int* istate, const int* iopt, double* rwork,
                         const int* lrw, int* iwork, const int* liw,
                         odepack_sparse_jac_t jac, const int* mf) {
  Dls001Record& R = dls001_;
  // Holds the sparse part of the state, such as counts and area lengths. It must accompany dls001_
  // whenever a problem is saved or restored.
  Dlss01Record& S = dlss01_;
  auto RW = [rwork](int k) -> double& { return rwork[k - 1]; };
  auto IW = [iwork](int k) -> int& { return iwork[k - 1]; };
  // Slots beyond a too-short array read as 0 (their default) and are never written.
  auto slot_r = [&](int k) { return k <= *lrw ? rwork[k - 1] : 0.0; };
  auto set_iw = [&](int k, int v) {
    if (k <= *liw) IW(k) = v;
  };

  int n = 0;
  double h0 = 0.0;
  double tcrit = 0.0;
  bool ihit = false;
  Next next = Next::Go;
  double* yh = nullptr;
  double* ewt = nullptr;
  // Written by diprep_ and turned into messages by check_preprocessing.
  int ipflag = 0;
  const int* ia_user = nullptr;
  const int* ja_user = nullptr;

  // ---- Checks on every call and of a first or changed problem ------------------
  next = check_call(kTexts, R, *istate, *itask, *t, *tout, 1, nullptr, neq[0], *itol,
                    *iopt, true, &n);
  if (next == Next::Return) return;
  // The partition and the structure of the earlier call stay in force, so changed IA, JA or MF
  // values take effect only through a start or ISTATE = 3.
  if (next == Next::Continue) goto continuation;
  if (next != Next::Go) goto illegal_input;
  {
    // MF = 121 splits into istruct 1, imeth 2 and icorr 1. The digits are held in locals until
    // they pass, so a rejected MF leaves the stored method unchanged. MF = -1 fails because imeth
    // becomes 0.
    const int istruct = *mf / 100;
    const int rest = *mf - 100 * istruct;
    const int imeth = rest / 10;
    const int icorr = rest - 10 * imeth;
    if (istruct < 0 || istruct > 2 || imeth < 1 || imeth > 2 || icorr < 0 || icorr > 3) {
      message60(kMsg8, 1, *mf);
      goto illegal_input;
    }
    R.imeth = imeth;
    R.icorr = icorr;
    // Without a sparse matrix there is no structure to find, so MF = 210 is accepted and its
    // structure digit dropped; later tests of istruct rely on this.
    S.istruct = (icorr == 0 || icorr == 3) ? 0 : istruct;
  }
  if (read_optional_inputs(kTexts, R, *iopt, *istate == 1, rwork, *lrw, iwork, *liw, *t, *tout,
                           &h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  // SETH is an optional input of this driver alone and so is not left to read_optional_inputs. The
  // reset to 0 keeps a value from an earlier problem from staying in the record.
  if (*iopt == 0) {
    S.seth = 0.0;
  } else {
    const double seth = slot_r(8);
    if (seth < 0.0) {
      message60(kMsg9, 0, 0, 0, 1, seth);
      goto illegal_input;
    }
    S.seth = seth;
  }
  if (check_tolerances(kTexts, n, *itol, rtol, atol) == Next::IllegalInput) goto illegal_input;

  // ---- Lengths -------------------------------------------------------------------
  {
    // Two ints fit in one double; integer counts are divided by this to obtain slots of RWORK.
    S.intperreal = 2;
    if (*istate == 1) R.nyhist = n;
    const std::int64_t nn = n;
    std::int64_t lenmatmin = 0;
    // Minimum only, as the true need depends on the structure. With n = 10 it is 40 + 100 / 2 = 90
    // for icorr 1 and 40 + 110 / 2 = 95 for icorr 2. The product is formed before the division,
    // which rounds down for an odd count.
    if (R.icorr == 1) lenmatmin = 4 * nn + 10 * nn / S.intperreal;
    if (R.icorr == 2) lenmatmin = 4 * nn + 11 * nn / S.intperreal;
    if (R.icorr == 3) lenmatmin = nn + 2;
    const std::int64_t lenhist = (static_cast<std::int64_t>(R.maxord) + 1) * R.nyhist;
    // The history is followed by three vectors of length n. With n = 10, maxord 5 and icorr 1,
    // lenrest is 60 + 30 = 90 and lenrw becomes 20 + 90 + 90 = 200.
    const std::int64_t lenrest = lenhist + 3 * nn;
    const std::int64_t lenrw = 20 + lenmatmin + lenrest;
    S.lenmatmin = clamp_length(lenmatmin);
    S.lenhist = clamp_length(lenhist);
    S.lenrest = clamp_length(lenrest);
    const bool user_structure = S.istruct == 0 && (R.icorr == 1 || R.icorr == 2);
    // IA has n + 1 entries in slots 31 to 31 + n, so n + 31 slots are needed before its last entry
    // may be read.
    std::int64_t leniw = user_structure ? nn + 31 : 30;
    set_iw(17, clamp_length(lenrw));
    set_iw(18, clamp_length(leniw));
    if (lenrw > *lrw) {
      message60(kMsg17);
      message60(kMsgLenrw, 2, clamp_length(lenrw), *lrw);
      goto illegal_input;
    }
    if (leniw > *liw) {
      message60(kMsg18);
      message60(kMsgLeniw, 2, clamp_length(leniw), *liw);
      goto illegal_input;
    }
    if (user_structure) {
      // The last entry of IA is the number of nonzeros plus one. For n = 3 and 5 nonzeros it is 6,
      // giving 3 + 30 + 6 = 39 slots: 30 fixed, 4 for IA and 5 for JA. The first length check must
      // come before this read.
      leniw = nn + 30 + IW(31 + n);
      set_iw(18, clamp_length(leniw));
      if (leniw > *liw) {
        message60(kMsg18);
        message60(kMsgLeniw, 2, clamp_length(leniw), *liw);
        goto illegal_input;
      }
    }
  }

  // ---- Work partition --------------------------------------------------------------
  {
    // When the structure is not supplied, IWORK may end at slot 30; the limits then keep both
    // pointers inside the array.
    ia_user = iwork + (std::min(31, *liw) - 1);
    ja_user = iwork + (std::min(n + 32, *liw) - 1);
    // The matrix area comes first and the history behind it, the reverse of the dense driver, so
    // the history has no fixed start.
    R.locmat = 21;
    if (*istate == 1) R.nord = 1;
    const std::int64_t nn = n;
    // Counts the history columns worth keeping. Order 4 with maxord 5 gives 5 columns; order 5
    // with maxord lowered to 2 gives 4, which includes column maxord + 2 needed for lowering the
    // order.
    S.lenhmov = clamp_length(std::min(R.nord + 1, R.maxord + 2) * static_cast<std::int64_t>(R.nyhist));
    const bool sparse = R.icorr == 1 || R.icorr == 2;
    const std::int64_t kept = sparse ? S.lenhmov : S.lenhist;
    // Number of vectors given room behind the history during preprocessing. A start needs two, for
    // locfsv and locewt; istruct 2 needs three.
    int nvec = *istate == 1 ? 2 : S.istruct;
    if (S.istruct == 2) nvec = 3;
    // The sparse matrix gets the remainder. With lrw = 1000, n = 10, 20 history slots and two
    // vectors, lenmat = 940, the history starts at 961, locfsv = 981, locewt = 991 and loccor =
    // 1001, one past the end.
    const std::int64_t lenmat = sparse ? *lrw - 20 - kept - nvec * nn : S.lenmatmin;
    S.lenmat = clamp_length(lenmat);
    const int lyhn = R.locmat + S.lenmat;
    R.locfsv = clamp_length(lyhn + kept);
    R.locewt = clamp_length(R.locfsv + nn);
    R.loccor = clamp_length(R.locewt + nn);
    // Passed through the record because diprep_ has no argument for it.
    S.istatep = *istate;

    // The old start in R.lochist is needed as the source of the move, so it may be overwritten
    // only afterwards. IWORK(22) tells the caller where the history now begins.
    if (*istate == 3) {
      // The saved part of the history moves to its new start.
      Jorvak::odepack::move_history(rwork, R.lochist, lyhn, S.lenhmov);
      R.lochist = lyhn;
      set_iw(22, R.lochist);
    } else {
      R.lochist = lyhn;
      set_iw(22, R.lochist);
    }
  }

  if (*istate == 3) {
    if (R.icorr == 1 || R.icorr == 2) {
      // Only istruct 2 reserved room for the weights in this phase; with the other digits locewt
      // may lie beyond the array, and filling it would write out of bounds.
      if (S.istruct == 2) {
        if (initial_weights(kTexts, n, *itol, rtol, atol, rwork + (R.lochist - 1),
                            rwork + (R.locewt - 1)) == Next::IllegalInput) {
          goto illegal_input;
        }
      }
      // Vectors without reserved room would start at lrw + 1; the limit keeps their addresses
      // inside RWORK while they are passed along.
      R.locfsv = std::min(R.locfsv, *lrw);
      R.locewt = std::min(R.locewt, *lrw);
      R.loccor = std::min(R.loccor, *lrw);
      goto preprocess;
    }
    goto continuation_setup;
  }

  // ---- Start of a problem --------------------------------------------------------
  R.tcur = *t;
  // Set ahead of start_setup because the preprocessing runs in between and should find a step
  // count of zero and a unit step.
  R.nst = 0;
  R.h = 1.0;
  // Functional and diagonal iteration skip the preprocessing, and these zeros are then what IWORK
  // reports.
  S.nnzero = S.ngroup = S.nnzlow = S.nnzupp = 0;
  yh = rwork + (R.lochist - 1);
  for (int i = 0; i < n; ++i) yh[i] = y[i];
  // Fills the second history column with y' before the preprocessing, so that solution and
  // derivative are both at hand there.
  f(neq, t, y, yh + R.nyhist);
  R.nfeval = 1;
  ewt = rwork + (R.locewt - 1);
  if (initial_weights(kTexts, n, *itol, rtol, atol, yh, ewt) == Next::IllegalInput) {
    goto illegal_input;
  }
  if (R.icorr == 1 || R.icorr == 2) {
    // Only loccor can lie past the end on a start, as two vectors had room.
    R.loccor = std::min(R.loccor, *lrw);
    goto preprocess;
  }
  goto start_setup;

  // ---- Structure, grouping, ordering and symbolic factorisation ---------------------
preprocess : {
  diprep_(neq, y, rwork, ia_user, ja_user, &ipflag, f, jac);
  // Must be tested before the new structure is used, since an area that is too small is found only
  // inside the preprocessing.
  if (check_preprocessing(kPreprocessingTexts, ipflag, n, *lrw, iwork, *liw) ==
      Next::IllegalInput) {
    goto illegal_input;
  }
  if (*istate == 3) {
    // The values of P in the matrix area are stale: the next matrix is evaluated afresh.
    S.nstjac = R.nst - S.mxstpjac;
    goto continuation_setup;
  }
}

// Reached by a jump for icorr 0 and 3, and by falling through from the preprocessing on a start
// with a sparse corrector.
start_setup:
  if (check_start_tcrit(kTexts, *itask, *t, *tout, rwork, &tcrit, &h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  R.uround = dumach_();
  start_counters(R);
  // Written after the preprocessing, which works in the same matrix area, and after uround is set.
  if (R.icorr != 0) RW(R.locmat) = std::sqrt(R.uround);
  S.mxstpjac = 50;
  S.nstjac = 0;
  S.rcjactol = 0.2;
  // Both bounds scale with the roundoff: for uround = 2.2e-16, diagtiny is about 2.2e-13 and
  // conratmax about 4.5e10.
  S.diagtiny = 1000.0 * R.uround;
  S.conratmax = 0.01 / S.diagtiny;
  S.nlufac = 0;
  // Taken anew from the record, because the offsets may differ from those in use before the
  // preprocessing.
  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);
  if (first_step(kTexts, R, n, *itol, rtol, atol, y, *t, *tout, dvnorm_, ewt, yh + R.nyhist,
                 h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  goto accuracy_check;

continuation_setup:
  // Tells dstode_ at its next call that the problem or method changed while the history stays
  // valid.
  R.jstep = -1;
  // A switch to a matrix iteration finds the difference-quotient constant in place.
  if (R.icorr != 0) RW(R.locmat) = std::sqrt(R.uround);
  // Same clearing as in the dense driver, but relative to the movable start: with lochist 101,
  // nyhist 4, ncol 3 and maxord 5 it covers slots 113 to 124.
  if (n != R.nyhist) {
    const std::int64_t i1 = R.lochist + static_cast<std::int64_t>(R.ncol) * R.nyhist;
    const std::int64_t i2 = R.lochist - 1 + (static_cast<std::int64_t>(R.maxord) + 1) * R.nyhist;
    for (std::int64_t i = i1; i <= i2; ++i) rwork[i - 1] = 0.0;
  }

  // ---- Continuation call ----------------------------------------------------------
continuation:
  n = R.neqn;
  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);
  R.nstcall = R.nst;
  next = continue_call(kTexts, R, *itask, *istate, *tout, rwork, &tcrit, &ihit);
  if (next != Next::StepLoop) goto end;

step_loop:
  next = check_step_limit(kTexts, R, istate);
  if (next == Next::Go) next = renew_weights(kTexts, R, n, *itol, rtol, atol, yh, ewt, istate);
  if (next != Next::Go) goto end;

accuracy_check:
  next = check_accuracy(kTexts, R, n, yh, ewt, dvnorm_, rwork, istate);
  if (next != Next::Go) goto end;

  {
    // One buffer is handed over as reals and as ints, since matrix values and index arrays share
    // the area. The jac cast only fits the parameter type of dstode_; the pointer must be
    // converted back to its sparse type before it is called.
    double* wm = rwork + (R.locmat - 1);
    dstode_(neq, y, yh, &R.nyhist, yh, ewt, rwork + (R.locfsv - 1), rwork + (R.loccor - 1), wm,
            reinterpret_cast<int*>(wm), f, reinterpret_cast<odepack_jac_t>(jac), dprjs_,
            dsolss_);
  }

  if (R.kstep != 0) {
    // Handled ahead of step_failed because this code comes from the sparse routines. Setting next
    // to Failure makes end_call treat it like the other stops.
    if (R.kstep == -3) {
      message60(kMsg207a);
      message60(kMsg207b);
      message60(kMsg207c, 0, 0, 0, 2, R.tcur, R.h);
      *istate = -7;
      next = Next::Failure;
      goto end;
    }
    next = step_failed(kTexts, R, n, rwork + (R.loccor - 1), ewt, iwork, istate);
    goto end;
  }

  R.initdone = 1;
  next = after_step(R, *itask, *tout, tcrit, &ihit);
  if (next == Next::StepLoop) goto step_loop;
  goto end;

end:
  if (end_call(kTexts, R, next, n, *itask, tout, yh, ihit, tcrit, y, t, istate) ==
      Next::IllegalInput) {
    goto illegal_input;
  }
  write_step_data(R, rwork, iwork);
  // Sparse counts follow the common step data. These slots need no length test here, as a start or
  // change demands at least 30 integers.
  IW(19) = S.nnzero;
  IW(20) = S.ngroup;
  IW(21) = S.nlufac;
  IW(25) = S.nnzlow;
  IW(26) = S.nnzupp;
  return;

illegal_input:
  *istate = -3;
}

// A job of 2 restores, and other values save. The work arrays are not copied, so the caller must
// keep them with the saved records.
extern "C" void dsrcms_(double* rsav, int* isav, const int* job) {
  double* rrec = reinterpret_cast<double*>(&dls001_);
  // Relies on each record being its reals followed directly by its integers; a field added to a
  // record must keep that order and update the count constants.
  int* irec = reinterpret_cast<int*>(rrec + kDls001Reals);
  double* rsp = reinterpret_cast<double*>(&dlss01_);
  int* isp = reinterpret_cast<int*>(rsp + kDlss01Reals);
  if (*job == 2) {
    // Both arrays hold the dls001_ part first and the dlss01_ part behind it, so rsav needs
    // kDls001Reals + kDlss01Reals elements and isav the matching sum of integers. Saving below
    // uses the same order, and the two branches must change together.
    std::copy(rsav, rsav + kDls001Reals, rrec);
    std::copy(rsav + kDls001Reals, rsav + kDls001Reals + kDlss01Reals, rsp);
    std::copy(isav, isav + kDls001Integers, irec);
    std::copy(isav + kDls001Integers, isav + kDls001Integers + kDlss01Integers, isp);
  } else {
    std::copy(rrec, rrec + kDls001Reals, rsav);
    std::copy(rsp, rsp + kDlss01Reals, rsav + kDls001Reals);
    std::copy(irec, irec + kDls001Integers, isav);
    std::copy(isp, isp + kDlss01Integers, isav + kDls001Integers);
  }
}
