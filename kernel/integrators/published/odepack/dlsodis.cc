// DLSODIS: the ODEPACK driver for large linearly implicit systems A(t, y) y' = g(t, y) with
// sparse A and dr/dy. It follows DLSODI for the residual protocol, the initial derivative
// (ISTATE = 0) and the return codes, and DLSODES for the work arrays, the structure
// preprocessing at every start and ISTATE = 3 call, and its messages.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/sparse_internal.h"

namespace {

using namespace Jorvak::odepack::protocol;
using Jorvak::odepack::check_preprocessing;
using Jorvak::odepack::clamp_length;
using Jorvak::odepack::critical_time_hit;
using Jorvak::odepack::kTextLength60;
using Jorvak::odepack::message60;
using Jorvak::odepack::PreprocessingTexts;

// sizeof counts the closing null, so the macro takes one off and the length follows the text
// without counting by hand.
#define DLSODIS_MSG(name, text, num) JORVAK_ODEPACK_MESSAGE(name, text, sizeof(text) - 1, num)
DLSODIS_MSG(kMsg1, "DLSODIS- ISTATE (=I1) illegal.", 1);
DLSODIS_MSG(kMsg303, "DLSODIS- Run aborted.. apparent infinite loop.", 303);
DLSODIS_MSG(kMsg2, "DLSODIS- ITASK (=I1) illegal.", 2);
DLSODIS_MSG(kMsg3, "DLSODIS-ISTATE .gt. 1 but DLSODIS not initialized.", 3);
DLSODIS_MSG(kMsg4, "DLSODIS- NEQ (=I1) .lt. 1", 4);
DLSODIS_MSG(kMsg5, "DLSODIS- ISTATE = 3 and NEQ increased (I1 to I2).", 5);
DLSODIS_MSG(kMsg6, "DLSODIS- ITOL (=I1) illegal.", 6);
DLSODIS_MSG(kMsg7, "DLSODIS- IOPT (=I1) illegal.", 7);
DLSODIS_MSG(kMsg8, "DLSODIS- MF (=I1) illegal.", 8);
DLSODIS_MSG(kMsg11, "DLSODIS- MAXORD (=I1) .lt. 0", 11);
DLSODIS_MSG(kMsg12, "DLSODIS- MXSTEP (=I1) .lt. 0", 12);
DLSODIS_MSG(kMsg13, "DLSODIS- MXHNIL (=I1) .lt. 0", 13);
DLSODIS_MSG(kMsg14a, "DLSODIS- TOUT (=R1) behind T (=R2)", 14);
DLSODIS_MSG(kMsg14b, "      Integration direction is given by H0 (=R1)", 14);
DLSODIS_MSG(kMsg15, "DLSODIS- HMAX (=R1) .lt. 0.0", 15);
DLSODIS_MSG(kMsg16, "DLSODIS- HMIN (=R1) .lt. 0.0", 16);
DLSODIS_MSG(kMsg19, "DLSODIS- RTOL(=I1) is R1 .lt. 0.0", 19);
DLSODIS_MSG(kMsg20, "DLSODIS- ATOL(=I1) is R1 .lt. 0.0", 20);
DLSODIS_MSG(kMsg17, "DLSODIS- RWORK length is insufficient to proceed.", 17);
DLSODIS_MSG(kMsg18, "DLSODIS- IWORK length is insufficient to proceed.", 18);
// This text and the next are second lines: they carry the numbers 17 and 18 of the messages they
// follow.
DLSODIS_MSG(kMsgLenrw, "        Length needed is .ge. LENRW (=I1), exceeds LRW (=I2)", 17);
DLSODIS_MSG(kMsgLeniw, "        Length needed is .ge. LENIW (=I1), exceeds LIW (=I2)", 18);
DLSODIS_MSG(kMsg21, "DLSODIS- EWT(I1) is R1 .le. 0.0", 21);
DLSODIS_MSG(kMsg28, "DLSODIS- RWORK length insufficient (for Subroutine DPREPI).", 28);
DLSODIS_MSG(kMsg29, "DLSODIS- RWORK length insufficient (for Subroutine JGROUP).", 29);
DLSODIS_MSG(kMsg30, "DLSODIS- RWORK length insufficient (for Subroutine ODRV).", 30);
DLSODIS_MSG(kMsg31a, "DLSODIS- Error from ODRV in Yale Sparse Matrix Package.", 31);
DLSODIS_MSG(kMsg31b, "      At T (=R1), ODRV returned error flag = I1*NEQ + I2.", 31);
DLSODIS_MSG(kMsg32, "DLSODIS- RWORK length insufficient (for Subroutine CDRV).", 32);
DLSODIS_MSG(kMsg33a, "DLSODIS- Error from CDRV in Yale Sparse Matrix Package.", 33);
DLSODIS_MSG(kMsg33b, "      At T (=R1), CDRV returned error flag = I1*NEQ + I2.", 33);
DLSODIS_MSG(kMsg33c, "        Duplicate entry in sparsity structure descriptors.", 33);
DLSODIS_MSG(kMsg33d, "        Insufficient storage for NSFC (called by CDRV).", 33);
DLSODIS_MSG(kMsg34a, "DLSODIS- At T (=R1) residual routine (called by DPREPI)", 34);
DLSODIS_MSG(kMsg34b, "     returned error IRES (=I1)", 34);
DLSODIS_MSG(kMsg22, "DLSODIS- TOUT(=R1) too close to T(=R2) to start integration.", 22);
DLSODIS_MSG(kMsg208a, "DLSODIS- Attempt to initialize dy/dt failed because matrix A", 208);
DLSODIS_MSG(kMsg208b, "     was singular.  CDRV returned zero pivot error flag.", 208);
// Serves two failures of the initial derivative, the zero pivot and the other solver errors, each
// time as the last line with the flag.
DLSODIS_MSG(kMsg208c, "DAINVGS set its error flag to IER = (I1)", 208);
DLSODIS_MSG(kMsg209a, "DLSODIS- Attempt to initialize dy/dt failed", 209);
DLSODIS_MSG(kMsg209b, "      because residual routine set its error flag", 209);
DLSODIS_MSG(kMsg209c, "      to IRES = (I1)", 209);
DLSODIS_MSG(kMsg211b, "      because CDRV failed on matrix A (storage or error).", 211);
DLSODIS_MSG(kMsg23, "DLSODIS- ITASK = I1 and TOUT (=R1) behind TCUR - HU (= R2)", 23);
DLSODIS_MSG(kMsg24, "DLSODIS- ITASK = 4 or 5 and TCRIT (=R1) behind TCUR (=R2)", 24);
DLSODIS_MSG(kMsg25, "DLSODIS- ITASK = 4 or 5 and TCRIT (=R1) behind TOUT (=R2)", 25);
DLSODIS_MSG(kMsg26a, "DLSODIS- At start of problem, too much accuracy", 26);
DLSODIS_MSG(kMsg26b, "      requested for precision of machine..  See TOLSF (=R1)", 26);
DLSODIS_MSG(kMsg27, "DLSODIS- Trouble in DINTDY.  ITASK = I1, TOUT = R1", 27);
DLSODIS_MSG(kMsg201a, "DLSODIS- At current T (=R1), MXSTEP (=I1) steps", 201);
DLSODIS_MSG(kMsg201b, "      taken on this call before reaching TOUT", 201);
DLSODIS_MSG(kMsg202, "DLSODIS- At T (=R1), EWT(I1) has become R2 .le. 0.", 202);
DLSODIS_MSG(kMsg203a, "DLSODIS- At T (=R1), too much accuracy requested", 203);
DLSODIS_MSG(kMsg203b, "      for precision of machine..  See TOLSF (=R2)", 203);
DLSODIS_MSG(kMsg204a, "DLSODIS- At T (=R1) and step size H (=R2), the", 204);
DLSODIS_MSG(kMsg204b, "     error test failed repeatedly or with ABS(H) = HMIN", 204);
DLSODIS_MSG(kMsg205a, "DLSODIS- At T (=R1) and step size H (=R2), the", 205);
DLSODIS_MSG(kMsg205b, "      corrector convergence failed repeatedly", 205);
DLSODIS_MSG(kMsg205c, "      or with ABS(H) = HMIN", 205);
DLSODIS_MSG(kMsg206a, "DLSODIS- At T (=R1) residual routine returned", 206);
DLSODIS_MSG(kMsg206b, "    error IRES = 3 repeatedly.", 206);
DLSODIS_MSG(kMsg207a, "DLSODIS- At T (=R1) and step size H (=R2), a fatal", 207);
DLSODIS_MSG(kMsg207b, "      error flag was returned by CDRV (by way of", 207);
DLSODIS_MSG(kMsg207c, "      Subroutine DPRJIS or DSOLSS)", 207);
DLSODIS_MSG(kMsg210a, "DLSODIS- Residual routine set its flag IRES", 210);
DLSODIS_MSG(kMsg210b, "      to (I1) when called for final output.", 210);
DLSODIS_MSG(kMsg101a, "DLSODIS- Warning..Internal T (=R1) and H (=R2) are", 101);
DLSODIS_MSG(kMsg101b, "      such that in the machine, T + H = T on the next step", 101);
DLSODIS_MSG(kMsg101c, "     (H = step size). Solver will continue anyway.", 101);
DLSODIS_MSG(kMsg102a, "DLSODIS- Above warning has been issued I1 times.", 102);
DLSODIS_MSG(kMsg102b, "     It will not be issued again for this problem.", 102);
#undef DLSODIS_MSG

// The two null entries stand where DLSODI puts its own name and the name to replace it with; these
// texts already bear the right name. The rest is positional and must follow the field order.
constexpr ProtocolTexts kTexts{
    kTextLength60, nullptr, nullptr, &kMsg1, &kMsg2, &kMsg3, &kMsg303, &kMsg4, &kMsg5, &kMsg6,
    &kMsg7, &kMsg11, &kMsg12, &kMsg13, &kMsg14a, &kMsg14b, &kMsg15, &kMsg16, &kMsg19, &kMsg20,
    &kMsg21, &kMsg22, &kMsg23, &kMsg24, &kMsg25, &kMsg26a, &kMsg26b, &kMsg27, &kMsg101a,
    &kMsg101b, &kMsg101c, &kMsg102a, &kMsg102b, &kMsg201a, &kMsg201b, &kMsg202, &kMsg203a,
    &kMsg203b, &kMsg204a, &kMsg204b, &kMsg205a, &kMsg205b, &kMsg205c};

// The texts about the structure preprocessing.
constexpr PreprocessingTexts kPreprocessingTexts{
    &kMsg17,  &kMsgLenrw, &kMsg28,  &kMsg29,  &kMsg30,  &kMsg31a, &kMsg31b,
    &kMsg32,  &kMsg33a,   &kMsg33b, &kMsg33c, &kMsg33d, &kMsg34a, &kMsg34b};

}  // namespace

// The matrix area comes first in rwork and the history behind it, the reverse of DLSODI, because
// the room the matrix needs is known only after the preprocessing. The steps therefore are: check,
// make a provisional partition, preprocess, then take all positions from the record again. State
// between calls lives in dls001_, dlss01_ and the work arrays.
extern "C" void dlsodis_(odepack_res_t res, odepack_sparse_adda_t adda, odepack_sparse_jaci_t jac,
                         int* neq, double* y, double* ydot, double* t, const double* tout,
                         const int* itol, const double* rtol, const double* atol,
                         const int* itask, int* istate, const int* iopt, double* rwork,
                         const int* lrw, int* iwork, const int* liw, const int* mf) {
  Dls001Record& R = dls001_;
  Dlss01Record& S = dlss01_;
  auto RW = [rwork](int k) -> double& { return rwork[k - 1]; };
  auto IW = [iwork](int k) -> int& { return iwork[k - 1]; };
  // Writes past the caller's liw are dropped, since lengths are reported before iwork is known to
  // be long enough.
  auto set_iw = [&](int k, int v) {
    if (k <= *liw) IW(k) = v;
  };
  const auto jac_pass = reinterpret_cast<odepack_routine_t>(jac);
  const auto adda_pass = reinterpret_cast<odepack_routine_t>(adda);

  // Declared ahead of the first goto, which may not jump past an initialisation into its scope.
  int n = 0;
  double h0 = 0.0;
  double tcrit = 0.0;
  bool ihit = false;
  Next next = Next::Go;
  double* yh = nullptr;
  double* ewt = nullptr;
  int ipflag = 0;
  const int* ia_user = nullptr;
  const int* ja_user = nullptr;
  const int* ic_user = nullptr;
  const int* jc_user = nullptr;
  const bool start = *istate == 0 || *istate == 1;

  // ---- Checks on every call and of a first or changed problem ------------------
  next = check_call(kTexts, R, *istate, *itask, *t, *tout, 0, nullptr, neq[0], *itol,
                    *iopt, true, &n);
  if (next == Next::Return) return;
  if (next == Next::Continue) goto continuation;
  if (next != Next::Go) goto illegal_input;
  {
    // MF has three digits here: 121 gives istruct 1, imeth 2 and icorr 1. Locals are used so that
    // the records change only once the whole value has been accepted.
    int istruct = *mf / 100;
    const int rest = *mf - 100 * istruct;
    const int imeth = rest / 10;
    const int icorr = rest - 10 * imeth;
    if (istruct < 0 || istruct > 4 || imeth < 1 || imeth > 2 || icorr < 1 || icorr > 2) {
      message60(kMsg8, 1, *mf);
      goto illegal_input;
    }
    // The structure digit follows the iteration type.
    if (icorr == 1 && (istruct == 2 || istruct == 4)) istruct -= 1;
    // The two digits are made to agree: MF = 122 is run as istruct 2, MF = 221 as istruct 1 and MF
    // = 312 as istruct 4. An istruct of 0 is left alone, as the caller supplies both structures.
    if (icorr == 2 && (istruct == 1 || istruct == 3)) istruct += 1;
    R.imeth = imeth;
    R.icorr = icorr;
    S.istruct = istruct;
  }
  if (read_optional_inputs(kTexts, R, *iopt, start, rwork, *lrw, iwork, *liw, *t, *tout, &h0) ==
      Next::IllegalInput) {
    goto illegal_input;
  }
  if (check_tolerances(kTexts, n, *itol, rtol, atol) == Next::IllegalInput) goto illegal_input;

  // ---- Lengths -------------------------------------------------------------------
  {
    // Two ints fit in one double; the matrix area in rwork is used for both kinds of number.
    S.intperreal = 2;
    if (start) R.nyhist = n;
    const std::int64_t nn = n;
    // This is a lower bound for the matrix area. For n = 100 it is 400 + 500 = 900 with icorr 1
    // and 400 + 550 = 950 with icorr 2. The preprocessing may still find the real need to be
    // larger.
    const std::int64_t lenmatmin =
        R.icorr == 1 ? 4 * nn + 10 * nn / S.intperreal : 4 * nn + 11 * nn / S.intperreal;
    const std::int64_t lenhist = (static_cast<std::int64_t>(R.maxord) + 1) * R.nyhist;
    // The three extra vectors are the residual, the weights and the correction.
    const std::int64_t lenrest = lenhist + 3 * nn;
    const std::int64_t lenrw = 20 + lenmatmin + lenrest;
    S.lenmatmin = clamp_length(lenmatmin);
    S.lenhist = clamp_length(lenhist);
    S.lenrest = clamp_length(lenrest);
    // For these values the caller gives the structure of A in iwork from element 31 on.
    const bool a_given = S.istruct == 0 || S.istruct == 3 || S.istruct == 4;
    // Thirty fixed elements plus the n + 1 column pointers of A, which must be present before the
    // last of them can be read.
    std::int64_t leniw = a_given ? nn + 31 : 30;
    set_iw(17, clamp_length(lenrw));
    set_iw(18, clamp_length(leniw));
    if (lenrw > *lrw) {
      message60(kMsg17);
      message60(kMsgLenrw, 2, clamp_length(lenrw), *lrw);
      goto illegal_input;
    }
    // Called after each growth of leniw, because the next length is itself read from iwork: every
    // part must be known to lie inside the array before its last pointer is used.
    auto check_leniw = [&]() {
      set_iw(18, clamp_length(leniw));
      if (leniw <= *liw) return true;
      message60(kMsg18);
      message60(kMsgLeniw, 2, clamp_length(leniw), *liw);
      return false;
    };
    if (!check_leniw()) goto illegal_input;
    if (a_given) {
      // A's structure, then (ISTRUCT 0) dr/dy's right behind it.
      const std::int64_t a_entries = IW(31 + n) - 1;
      leniw = 30 + (nn + 1) + a_entries;
      if (!check_leniw()) goto illegal_input;
      if (S.istruct == 0) {
        leniw += nn + 1;
        if (!check_leniw()) goto illegal_input;
        // Reads the last pointer of the second structure. Continuing n = 3 with 5 entries in A,
        // its pointers occupy 40 to 43, so element 43 is read and its value less one is added.
        leniw += IW(static_cast<int>(31 + nn + 1 + a_entries + nn)) - 1;
        if (!check_leniw()) goto illegal_input;
      }
      const std::int64_t c = 32 + nn + a_entries;
      // In the same example the four arrays start at 31, 35, 40 and 44. The limit to liw keeps the
      // last two inside iwork when istruct is 3 or 4 and the caller gives no second structure.
      ia_user = iwork + (std::min(31, *liw) - 1);
      ja_user = iwork + (std::min(n + 32, *liw) - 1);
      ic_user = iwork + (std::min<std::int64_t>(c, *liw) - 1);
      jc_user = iwork + (std::min<std::int64_t>(c + nn + 1, *liw) - 1);
    } else {
      // No structure was given, so all four point to one place within iwork.
      ia_user = ja_user = ic_user = jc_user = iwork + (std::min(31, *liw) - 1);
    }
  }

  // ---- Work partition --------------------------------------------------------------
  {
    R.locmat = 21;
    // At a start nord briefly holds ISTATE, which makes the next line count one history column (y)
    // for ISTATE = 0 and two (y and ydot) for ISTATE = 1. It is set to 1 before the first step.
    if (start) R.nord = *istate;
    const std::int64_t nn = n;
    S.lenhmov = clamp_length(std::min(R.nord + 1, R.maxord + 2) * static_cast<std::int64_t>(R.nyhist));
    const bool perturbed = S.istruct == 2 || S.istruct == 4;
    // nvec is the number of n-vectors kept free behind the history during preprocessing.
    // Everything else in rwork goes to the matrix area, so the structure work gets as much room as
    // possible.
    int nvec = 2;
    if (start) {
      if (perturbed) nvec = 3;
    } else {
      nvec = S.istruct == 0 ? 0 : (perturbed ? 3 : 1);
    }
    // With lrw = 1000, n = 10, ISTATE = 1 and istruct 1, lenhmov is 20 and nvec 2, which leaves
    // 1000 - 20 - 20 - 20 = 940. The history then starts at 961, the residual at 981 and the
    // weights at 991.
    S.lenmat = clamp_length(*lrw - 20 - S.lenhmov - nvec * nn);
    const int lyhn = R.locmat + S.lenmat;
    R.locfsv = clamp_length(static_cast<std::int64_t>(lyhn) + S.lenhmov);
    R.locewt = clamp_length(R.locfsv + nn);
    R.loccor = clamp_length(R.locewt + nn);
    // Passes the kind of call on through the record, as the argument list of diprepi_ does not
    // contain it.
    S.istatep = *istate;
    if (*istate == 3) {
      // Must run while R.lochist still holds the old position, which is the source of the move;
      // the next assignment replaces it.
      Jorvak::odepack::move_history(rwork, R.lochist, lyhn, S.lenhmov);
    }
    R.lochist = lyhn;
    set_iw(22, R.lochist);
  }

  if (*istate == 3) {
    // A structure found by changing y and watching the residual needs the weights to scale those
    // changes, so they are formed before the preprocessing.
    if (S.istruct == 2 || S.istruct == 4) {
      if (initial_weights(kTexts, n, *itol, rtol, atol, rwork + (R.lochist - 1),
                          rwork + (R.locewt - 1)) == Next::IllegalInput) {
        goto illegal_input;
      }
    }
    // When nvec is below 3, some of these positions fall behind the end of rwork. The limit keeps
    // the addresses formed from them inside the array.
    R.locfsv = std::min(R.locfsv, *lrw);
    R.locewt = std::min(R.locewt, *lrw);
    R.loccor = std::min(R.loccor, *lrw);
    goto preprocess;
  }

  // ---- Start of a problem --------------------------------------------------------
  R.nst = 0;
  // The counters are cleared before the preprocessing, which is handed the residual routine.
  R.nfeval = 0;
  R.tcur = *t;
  R.h = 1.0;
  S.nnzero = S.ngroup = S.nnzlow = S.nnzupp = 0;
  yh = rwork + (R.lochist - 1);
  for (int i = 0; i < n; ++i) yh[i] = y[i];
  // With ISTATE = 0 the second column stays unset for now; solving for it takes the sparse
  // structure of A, which the preprocessing prepares.
  if (*istate == 1) {
    for (int i = 0; i < n; ++i) yh[R.nyhist + i] = ydot[i];
  }
  ewt = rwork + (R.locewt - 1);
  if (initial_weights(kTexts, n, *itol, rtol, atol, yh, ewt) == Next::IllegalInput) {
    goto illegal_input;
  }
  // With nvec = 2 no room was kept for the correction vector. In the example with lrw = 1000 its
  // start would be 1001 and is drawn back to 1000.
  R.loccor = std::min(R.loccor, *lrw);

  // ---- Structure, grouping, ordering and symbolic factorisation ---------------------
preprocess : {
  // Starts and changed problems meet here. Failures come back in ipflag, which check_preprocessing
  // turns into messages.
  diprepi_(neq, y, ydot, rwork, ia_user, ja_user, ic_user, jc_user, &ipflag, res, jac, adda);
  if (check_preprocessing(kPreprocessingTexts, ipflag, n, *lrw, iwork, *liw) ==
      Next::IllegalInput) {
    goto illegal_input;
  }
  // Both pointers are taken again from the record, because the provisional partition need not be
  // the one that holds after the preprocessing.
  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);
  // A changed problem keeps its history, step size and counters, so it leaves before the start-up
  // code.
  if (*istate == 3) goto continuation_setup;
}

  R.uround = dumach_();
  if (*istate == 0) {
    // The initial derivative from A ydot = g, into the second history column.
    double* wm = rwork + (R.locmat - 1);
    int ier = 0;
    // wm is passed twice, as doubles and as ints over the same storage. The correction vector, not
    // yet in use, serves as scratch space.
    dainvgs_(neq, t, y, wm, reinterpret_cast<int*>(wm), rwork + (R.loccor - 1), yh + R.nyhist,
             &ier, res, adda);
    R.nfeval += 1;
    // A flag of 1 is a zero pivot in A, 2 and 3 come from the residual routine, and any other
    // nonzero value is a solver failure. Each sets ISTATE = -8 and returns without writing step
    // data.
    if (ier == 1) {
      message60(kMsg208a);
      message60(kMsg208b);
      message60(kMsg208c, 1, ier);
      *istate = -8;
      return;
    }
    if (ier == 2 || ier == 3) {
      message60(kMsg209a);
      message60(kMsg209b);
      message60(kMsg209c, 1, ier);
      *istate = -8;
      return;
    }
    if (ier != 0) {
      // The sparse solver could not factor or solve with A: no derivative to start from.
      message60(kMsg209a);
      message60(kMsg211b);
      message60(kMsg208c, 1, ier);
      *istate = -8;
      return;
    }
  }
  if (check_start_tcrit(kTexts, *itask, *t, *tout, rwork, &tcrit, &h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  start_counters(R);
  // Must come after the initial derivative, which was given the matrix area from this very element
  // on.
  RW(R.locmat) = std::sqrt(R.uround);
  S.nlufac = 0;
  // Replaces the ISTATE value that was kept here for the partition.
  R.nord = 1;
  if (first_step(kTexts, R, n, *itol, rtol, atol, y, *t, *tout, dvnorm_, ewt, yh + R.nyhist,
                 h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  // The weights have just been formed, so the step limit and the weight renewal are not needed
  // before the first step.
  goto accuracy_check;

continuation_setup:
  // Tells the step core that the problem's parameters have changed since its last step.
  R.jstep = -1;
  RW(R.locmat) = std::sqrt(R.uround);
  if (R.nord > R.maxord) {
    // The history column MAXORD+2 lies at the residual vector's place.
    for (int i = 0; i < n; ++i) ydot[i] = rwork[R.locfsv - 1 + i];
  }
  // Clears the unused columns up to maxord+1. With lochist = 500, nyhist = 10, ncol = 2 and maxord
  // = 5 these are elements 520 to 559.
  if (n != R.nyhist) {
    const std::int64_t i1 = R.lochist + static_cast<std::int64_t>(R.ncol) * R.nyhist;
    const std::int64_t i2 = R.lochist - 1 + (static_cast<std::int64_t>(R.maxord) + 1) * R.nyhist;
    for (std::int64_t i = i1; i <= i2; ++i) rwork[i - 1] = 0.0;
  }

// A plain continuation jumps straight here, so n and the pointers must come from the record and
// not from the code above.
continuation:
  n = R.neqn;
  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);
  // Steps are counted against the limit from this value on, separately for each call.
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
    double* wm = rwork + (R.locmat - 1);
    // Both matrix arguments share the storage at wm, and yh too is passed twice, as a matrix and
    // as one vector. The casts to a common type have to be undone before adda or jac is called.
    dstodi_(neq, y, yh, &R.nyhist, yh, ewt, ydot, rwork + (R.locfsv - 1), rwork + (R.loccor - 1),
            wm, reinterpret_cast<int*>(wm), res, adda_pass, jac_pass, dprjis_, dsolss_);
  }

  switch (R.kstep) {
    case 0:
      break;
    case -3:
      // The residual routine asked for a return: the last accepted state.
      if (*itask == 4 || *itask == 5) ihit = critical_time_hit(R, tcrit);
      return_current_state(R, n, yh, *itask, ihit, tcrit, y, t, istate);
      *istate = 3;
      // y, t and ISTATE are final already, so end_call is passed over.
      goto outputs;
    case -4:
      message60(kMsg206a);
      message60(kMsg206b, 0, 0, 0, 1, R.tcur);
      *istate = -7;
      next = Next::Failure;
      goto end;
    // A fatal flag from the sparse solver gets a case of its own, which DLSODI does not have.
    // ISTATE is set before the jump because the code at end reads it.
    case -5:
      message60(kMsg207a);
      message60(kMsg207b);
      message60(kMsg207c, 0, 0, 0, 2, R.tcur, R.h);
      *istate = -9;
      next = Next::Failure;
      goto end;
    default:
      next = step_failed(kTexts, R, n, rwork + (R.loccor - 1), ewt, iwork, istate);
      goto end;
  }

  R.initdone = 1;
  next = after_step(R, *itask, *tout, tcrit, &ihit);
  if (next == Next::StepLoop) goto step_loop;
  goto end;

end:
  // The residual is formed only for failures, and before end_call finishes the returned state.
  if (next == Next::Failure) {
    residual_after_failure(kTexts, kMsg210a, kMsg210b, res, neq, R, n, yh, rwork, y, ydot, *istate);
  }
  if (end_call(kTexts, R, next, n, *itask, tout, yh, ihit, tcrit, y, t, istate) ==
      Next::IllegalInput) {
    goto illegal_input;
  }

outputs:
  write_step_data(R, rwork, iwork);
  // These plain writes go up to element 26. They rely on liw being at least 30, which the length
  // check demanded when the problem was set up.
  IW(19) = S.nnzero;
  IW(20) = S.ngroup;
  IW(21) = S.nlufac;
  IW(25) = S.nnzlow;
  IW(26) = S.nnzupp;
  return;

// Input errors end here without step data, though the lengths in elements 17 and 18 may already be
// stored.
illegal_input:
  *istate = -3;
}
