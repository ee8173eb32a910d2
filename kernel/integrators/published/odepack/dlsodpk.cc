// DLSODPK and DLSODKR: the drivers of the preconditioned Krylov members of the
// ODEPACK family. They follow the call protocol of DLSODE (checks, partition of the
// work arrays, first step, step loop, critical time, returns) with the Krylov step
// cores, the solver options, the counters of the linear iterations and a monitor
// that warns about poor iterative performance; DLSODKR adds the switching step core,
// its own starting step and root finding.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/integrators/published/odepack/krylov_internal.h"

namespace {

using namespace Jorvak::odepack::protocol;
using Jorvak::odepack::clamp_length;
using Jorvak::odepack::kTextLength60;
using Jorvak::odepack::MessageText;

// Two C entry points fill a Driver with their callbacks and hand over to drive, which holds the
// whole control flow for both solvers. A call either checks its input and lays out RWORK and
// IWORK, or resumes from the shared records dls001_, dlpk01_, dls002_ and dlsr01_, and then
// repeats checks and steps until a stage asks to return. The protocol stages report what comes
// next through a Next value, which drive turns into jumps between its labelled sections. Between
// calls the problem lives partly in those records and partly in the caller's work arrays, so both
// must stay unchanged. To alternate between problems, save and restore the records with dsrcpk_ or
// dsrckr_.
JORVAK_ODEPACK_MESSAGE(kMsg1, "DLSODPK-  ISTATE(=I1) illegal.", 30, 1);
JORVAK_ODEPACK_MESSAGE(kMsg303, "DLSODPK-  Run aborted.. apparent infinite loop.   ", 50, 303);
JORVAK_ODEPACK_MESSAGE(kMsg2, "DLSODPK-  ITASK (=I1) illegal.", 30, 2);
JORVAK_ODEPACK_MESSAGE(kMsg3, "DLSODPK-  ISTATE.gt.1 but DLSODPK not initialized.", 50, 3);
// Needed as a separate text because the solver name occurs twice, and Driver::say replaces only
// the one at the start.
JORVAK_ODEPACK_MESSAGE(kMsg3Kr, "DLSODKR- ISTATE.gt.1 but DLSODKR not initialized. ", 50, 3);
JORVAK_ODEPACK_MESSAGE(kMsg4, "DLSODPK-  NEQ (=I1) .lt. 1    ", 30, 4);
JORVAK_ODEPACK_MESSAGE(kMsg5, "DLSODPK-  ISTATE = 3 and NEQ increased (I1 to I2).", 50, 5);
JORVAK_ODEPACK_MESSAGE(kMsg6, "DLSODPK-  ITOL (=I1) illegal. ", 30, 6);
JORVAK_ODEPACK_MESSAGE(kMsg7, "DLSODPK-  IOPT (=I1) illegal. ", 30, 7);
JORVAK_ODEPACK_MESSAGE(kMsg8, "DLSODPK-  MF (=I1) illegal.   ", 30, 8);
// Solver inputs that would place work areas or index the basis out of range.
JORVAK_ODEPACK_MESSAGE(kMsg9, "DLSODPK-  IWORK(I1) (=I2) .lt. 0        ", 40, 9);
JORVAK_ODEPACK_MESSAGE(kMsg10, "DLSODPK-  IWORK(3) (=I1) illegal.. not 0 to 3     ", 50, 10);
JORVAK_ODEPACK_MESSAGE(kMsg11, "DLSODPK-  MAXORD (=I1) .lt. 0 ", 30, 11);
JORVAK_ODEPACK_MESSAGE(kMsg12, "DLSODPK-  MXSTEP (=I1) .lt. 0 ", 30, 12);
JORVAK_ODEPACK_MESSAGE(kMsg13, "DLSODPK-  MXHNIL (=I1) .lt. 0 ", 30, 13);
JORVAK_ODEPACK_MESSAGE(kMsg14a, "DLSODPK-  TOUT (=R1) behind T (=R2)     ", 40, 14);
JORVAK_ODEPACK_MESSAGE(kMsg14b, "      Integration direction is given by H0 (=R1)  ", 50, 14);
JORVAK_ODEPACK_MESSAGE(kMsg15, "DLSODPK-  HMAX (=R1) .lt. 0.0 ", 30, 15);
JORVAK_ODEPACK_MESSAGE(kMsg16, "DLSODPK-  HMIN (=R1) .lt. 0.0 ", 30, 16);
JORVAK_ODEPACK_MESSAGE(kMsg17, "DLSODPK-  RWORK length needed, LENRW(=I1), exceeds LRW(=I2) ", 60, 17);
JORVAK_ODEPACK_MESSAGE(kMsg18, "DLSODPK-  IWORK length needed, LENIW(=I1), exceeds LIW(=I2) ", 60, 18);
JORVAK_ODEPACK_MESSAGE(kMsg19, "DLSODPK-  RTOL(I1) is R1 .lt. 0.0       ", 40, 19);
JORVAK_ODEPACK_MESSAGE(kMsg20, "DLSODPK-  ATOL(I1) is R1 .lt. 0.0       ", 40, 20);
JORVAK_ODEPACK_MESSAGE(kMsg21, "DLSODPK-  EWT(I1) is R1 .le. 0.0        ", 40, 21);
JORVAK_ODEPACK_MESSAGE(kMsg22, "DLSODPK- TOUT(=R1) too close to T(=R2) to start integration.", 60, 22);
JORVAK_ODEPACK_MESSAGE(kMsg23, "DLSODPK-  ITASK = I1 and TOUT (=R1) behind TCUR - HU (= R2) ", 60, 23);
JORVAK_ODEPACK_MESSAGE(kMsg24, "DLSODPK-  ITASK = 4 or 5 and TCRIT (=R1) behind TCUR (=R2)  ", 60, 24);
JORVAK_ODEPACK_MESSAGE(kMsg25, "DLSODPK-  ITASK = 4 or 5 and TCRIT (=R1) behind TOUT (=R2)  ", 60, 25);
JORVAK_ODEPACK_MESSAGE(kMsg26a, "DLSODPK-  At start of problem, too much accuracy  ", 50, 26);
JORVAK_ODEPACK_MESSAGE(kMsg26b, "      requested for precision of machine..  See TOLSF (=R1) ", 60, 26);
JORVAK_ODEPACK_MESSAGE(kMsg27, "DLSODPK-  Trouble in DINTDY. ITASK = I1, TOUT = R1", 50, 27);
JORVAK_ODEPACK_MESSAGE(kMsg30, "DLSODKR-  NG (=I1) .lt. 0     ", 30, 30);
JORVAK_ODEPACK_MESSAGE(kMsg31a, "DLSODKR-  NG changed (from I1 to I2) illegally,   ", 50, 31);
JORVAK_ODEPACK_MESSAGE(kMsg31b, "      i.e. not immediately after a root was found.", 50, 31);
JORVAK_ODEPACK_MESSAGE(kMsg32a, "DLSODKR-  One or more components of g has a root  ", 50, 32);
JORVAK_ODEPACK_MESSAGE(kMsg32b, "      too near to the initial point.    ", 40, 32);
JORVAK_ODEPACK_MESSAGE(kMsg101a, "DLSODPK-  Warning..Internal T(=R1) and H(=R2) are ", 50, 101);
JORVAK_ODEPACK_MESSAGE(kMsg101aKr, "DLSODKR-  Warning.. Internal T(=R1) and H(=R2) are", 50, 101);
JORVAK_ODEPACK_MESSAGE(kMsg101b, "      such that in the machine, T + H = T on the next step  ", 60, 101);
JORVAK_ODEPACK_MESSAGE(kMsg101c, "     (H = step size). Solver will continue anyway.", 50, 101);
JORVAK_ODEPACK_MESSAGE(kMsg102a, "DLSODPK-  Above warning has been issued I1 times. ", 50, 102);
JORVAK_ODEPACK_MESSAGE(kMsg102b, "     It will not be issued again for this problem.", 50, 102);
JORVAK_ODEPACK_MESSAGE(kMsg111a, "DLSODPK- Warning. Poor iterative algorithm performance seen ", 60, 111);
JORVAK_ODEPACK_MESSAGE(kMsg111b, "      at T = R1 by average no. of linear iterations = R2    ", 60, 111);
JORVAK_ODEPACK_MESSAGE(kMsg112a, "DLSODPK- Warning. Poor iterative algorithm performance seen ", 60, 112);
JORVAK_ODEPACK_MESSAGE(kMsg112b, "      at T = R1 by nonlinear convergence failure rate = R2  ", 60, 112);
JORVAK_ODEPACK_MESSAGE(kMsg113a, "DLSODPK- Warning. Poor iterative algorithm performance seen ", 60, 113);
JORVAK_ODEPACK_MESSAGE(kMsg113b, "      at T = R1 by linear convergence failure rate = R2     ", 60, 113);
JORVAK_ODEPACK_MESSAGE(kMsg201a, "DLSODPK-  At current T (=R1), MXSTEP (=I1) steps  ", 50, 201);
JORVAK_ODEPACK_MESSAGE(kMsg201b, "      taken on this call before reaching TOUT     ", 50, 201);
JORVAK_ODEPACK_MESSAGE(kMsg202, "DLSODPK-  At T (=R1), EWT(I1) has become R2.le.0. ", 50, 202);
JORVAK_ODEPACK_MESSAGE(kMsg202Kr, "DLSODKR-  At T(=R1), EWT(I1) has become R2 .le. 0.", 50, 202);
JORVAK_ODEPACK_MESSAGE(kMsg203a, "DLSODPK-  At T (=R1), too much accuracy requested ", 50, 203);
JORVAK_ODEPACK_MESSAGE(kMsg203b, "      for precision of machine..  See TOLSF (=R2) ", 50, 203);
JORVAK_ODEPACK_MESSAGE(kMsg204a, "DLSODPK-  At T(=R1), step size H(=R2), the error  ", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg204aKr, "DLSODKR- At T(=R1) and step size H(=R2), the error", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg204b, "      test failed repeatedly or with ABS(H) = HMIN", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg205a, "DLSODPK-  At T (=R1) and step size H (=R2), the   ", 50, 205);
JORVAK_ODEPACK_MESSAGE(kMsg205b, "      corrector convergence failed repeatedly     ", 50, 205);
JORVAK_ODEPACK_MESSAGE(kMsg205c, "      or with ABS(H) = HMIN   ", 30, 205);
// For DLSODPK this shares number 205 with the corrector failure, so only the text tells the two
// apart; the DLSODKR pair below uses 206.
JORVAK_ODEPACK_MESSAGE(kMsgPsolA, "DLSODPK-  At T (=R1) an unrecoverable error return", 50, 205);
JORVAK_ODEPACK_MESSAGE(kMsgPsolB, "      was made from Subroutine PSOL     ", 40, 205);
JORVAK_ODEPACK_MESSAGE(kMsgPsolAKr, "DLSODKR-  At T (=R1) an unrecoverable error return", 50, 206);
JORVAK_ODEPACK_MESSAGE(kMsgPsolBKr, "      was made from Subroutine PSOL     ", 40, 206);

// The texts of the protocol stages: DLSODKR prints DLSODPK's under its own name, with a
// few of its own.
constexpr ProtocolTexts kPkTexts{
    kTextLength60, nullptr, nullptr, &kMsg1, &kMsg2, &kMsg3, &kMsg303, &kMsg4, &kMsg5, &kMsg6,
    &kMsg7, &kMsg11, &kMsg12, &kMsg13, &kMsg14a, &kMsg14b, &kMsg15, &kMsg16, &kMsg19, &kMsg20,
    &kMsg21, &kMsg22, &kMsg23, &kMsg24, &kMsg25, &kMsg26a, &kMsg26b, &kMsg27, &kMsg101a,
    &kMsg101b, &kMsg101c, &kMsg102a, &kMsg102b, &kMsg201a, &kMsg201b, &kMsg202, &kMsg203a,
    &kMsg203b, &kMsg204a, &kMsg204b, &kMsg205a, &kMsg205b, &kMsg205c};
// The entries are positional and must keep the order of kPkTexts. The two names give the
// replacement for the leading solver name; the four Kr entries differ in more than that name, in
// spacing, wording or a second mention, so they are listed on their own.
constexpr ProtocolTexts kKrTexts{
    kTextLength60, "DLSODPK", "DLSODKR", &kMsg1, &kMsg2, &kMsg3Kr, &kMsg303, &kMsg4, &kMsg5,
    &kMsg6, &kMsg7, &kMsg11, &kMsg12, &kMsg13, &kMsg14a, &kMsg14b, &kMsg15, &kMsg16, &kMsg19,
    &kMsg20, &kMsg21, &kMsg22, &kMsg23, &kMsg24, &kMsg25, &kMsg26a, &kMsg26b, &kMsg27,
    &kMsg101aKr, &kMsg101b, &kMsg101c, &kMsg102a, &kMsg102b, &kMsg201a, &kMsg201b, &kMsg202Kr,
    &kMsg203a, &kMsg203b, &kMsg204aKr, &kMsg204b, &kMsg205a, &kMsg205b, &kMsg205c};

constexpr int kDefaultMaxl = 5;
constexpr double kDefaultKrytol = 0.05;
constexpr int kMonitorWarnings = 10;

// Which driver is running: the texts name it, and DLSODKR adds its step core,
// starting step and roots.
struct Driver {
  // Selects the step core and gates the use of g, ng and jroot, which are null or zero for
  // DLSODPK. The entry points set just one of pkjac and krjac, the one that matches this flag.
  bool kr;
  odepack_pkjac_t pkjac;
  odepack_krjac_t krjac;
  odepack_psol_t psol;
  odepack_root_t g;
  int ng;
  int* jroot;

  // Prints a message of this driver: the DLSODPK texts name DLSODKR for it.
  void say(const MessageText& msg, int nival = 0, int i1 = 0, int i2 = 0, int nrval = 0,
           double r1 = 0.0, double r2 = 0.0, int level = 0) const {
    char text[kTextLength60 + 1];
    // Zeroing the buffer, which has one byte more than the longest text, leaves a terminator after
    // the copied characters.
    std::memset(text, 0, sizeof text);
    std::memcpy(text, msg.text, static_cast<std::size_t>(msg.length));
    // Both names have seven letters, so the exchange keeps the message length and the column
    // layout. Continuation lines begin with blanks and pass through unchanged.
    if (kr && std::strncmp(text, "DLSODPK", 7) == 0) std::memcpy(text, "DLSODKR", 7);
    // Points into the local buffer, so it is valid only until this function returns.
    const MessageText named{text, msg.length, msg.number};
    Jorvak::odepack::print_message(named, kTextLength60, level, nival, i1, i2, nrval, r1, r2);
  }
  void say(const MessageText& pk, const MessageText& kr_text, int nival = 0, int i1 = 0,
           int i2 = 0, int nrval = 0, double r1 = 0.0, double r2 = 0.0) const {
    say(kr ? kr_text : pk, nival, i1, i2, nrval, r1, r2);
  }
};

// Counters of the performance monitor at the start of the current call, and the
// warnings of this call.
struct MonitorStart {
  // The zeros suit a first call, where drive resets the counters themselves; a continuation call
  // overwrites the four baselines. The warning count belongs to a local object of drive and so
  // starts again from zero on each call.
  int nnlin = 0, nlinit = 0, nnlcf = 0, nlincf = 0, warnings = 0;
};

// Warns when the linear iterations of this call do poorly: most solves reach MAXL,
// or most steps or linear solves fail to converge.
void monitor(const Driver& d, MonitorStart& start) {
  const Dls001Record& R = dls001_;
  const Dlpk01Record& pk = dlpk01_;
  // Differences against the start of the call are used, so that good behaviour in earlier calls
  // can't hide a poor phase now.
  const int nstd = R.nst - R.nstcall;
  const int nnid = pk.nnlin - start.nnlin;
  // Fewer than ten steps give no meaningful rate. The second test also keeps nnid from being a
  // zero divisor below.
  if (nstd < 10 || nnid == 0) return;
  // The ratios are formed in single precision and then widened; the casts also prevent integer
  // division.
  const double avdim = static_cast<float>(pk.nlinit - start.nlinit) / static_cast<float>(nnid);
  const double rcfn = static_cast<float>(pk.nnlcf - start.nnlcf) / static_cast<float>(nstd);
  const double rcfl = static_cast<float>(pk.nlincf - start.nlincf) / static_cast<float>(nnid);
  // With maxl = 5 the limit is 4.95: 496 iterations over 100 solves average 4.96 and warn, while
  // 490 average 4.90 and don't.
  const bool lavd = avdim > pk.maxl - 0.05;
  // Convergence failures are counted per step here, but per linear solve in rcfl. Both need more
  // than nine failures in ten.
  const bool lcfn = rcfn > 0.9;
  const bool lcfl = rcfl > 0.9;
  if (!(lavd || lcfn || lcfl)) return;
  start.warnings += 1;
  // The count goes on rising past the limit, so output stops after ten poor passes in a call. One
  // pass can print up to three pairs of lines, one for each criterion.
  if (start.warnings > kMonitorWarnings) return;
  if (lavd) {
    d.say(kMsg111a);
    d.say(kMsg111b, 0, 0, 0, 2, R.tcur, avdim);
  }
  if (lcfn) {
    d.say(kMsg112a);
    d.say(kMsg112b, 0, 0, 0, 2, R.tcur, rcfn);
  }
  if (lcfl) {
    d.say(kMsg113a);
    d.say(kMsg113b, 0, 0, 0, 2, R.tcur, rcfl);
  }
}

// Runs one call of either solver. ISTATE = 1 goes through checks, partition and problem start,
// then enters the loop at accuracy_check; ISTATE = 3 goes through checks and partition, then joins
// continuation; a plain continuation jumps there at once. Regular returns pass through end_call
// and then outputs, root returns go directly to outputs, and refused input ends at illegal_input.
void drive(const Driver& d, odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
           const int* itol, const double* rtol, const double* atol, const int* itask,
           int* istate, const int* iopt, double* rwork, const int* lrw, int* iwork,
           const int* liw, const int* mf) {
  Dls001Record& R = dls001_;
  Dlpk01Record& pk = dlpk01_;
  Dls002Record& sw = dls002_;
  Dlsr01Record& rr = dlsr01_;
  // One-based access, so that the indices match the IWORK(k) numbering of the messages.
  auto IW = [iwork](int k) -> int& { return iwork[k - 1]; };
  // Slots beyond a too-short array read as 0 and are never written, so that the
  // length check reports the array (as DLSODE does).
  auto slot_r = [&](int k) { return k <= *lrw ? rwork[k - 1] : 0.0; };
  auto slot_i = [&](int k) { return k <= *liw ? iwork[k - 1] : 0; };

  // These locals stand ahead of the first goto because C++ forbids a jump past an initialised
  // declaration into its scope. New locals with initialisers belong here or inside a nested block.
  int n = 0;
  double h0 = 0.0;
  double tcrit = 0.0;
  bool ihit = false;
  Next next = Next::Go;
  const ProtocolTexts& texts = d.kr ? kKrTexts : kPkTexts;
  double* yh = nullptr;
  double* ewt = nullptr;
  int lenwp = 0, leniwp = 0;
  int root_found_before = 0;
  MonitorStart start;  // all zero at the start of a problem
  const bool roots = d.kr;

  // ---- Checks on every call and of a first or changed problem ------------------
  next = check_call(texts, R, *istate, *itask, *t, *tout, 1, roots ? &rr.itasksave : nullptr,
                    neq[0], *itol, *iopt, false, &n);
  if (next == Next::Return) return;
  // Skips the method, solver and partition code, so a continuation runs on the values stored in
  // the records, whatever the caller now has in MF or the optional inputs.
  if (next == Next::Continue) goto continuation;
  if (next != Next::Go) goto illegal_input;
  {
    // MF is split into its tens and units: 23 gives imeth 2 and icorr 3, and 29 gives 2 and 9. A
    // value such as 25 is refused because icorr 5 is not among the accepted choices.
    const int imeth = *mf / 10;
    const int icorr = *mf - 10 * imeth;
    if (imeth < 1 || imeth > 2 || icorr < 0 || (icorr > 4 && icorr != 9)) {
      d.say(kMsg8, 1, *mf);
      goto illegal_input;
    }
    R.imeth = imeth;
    R.icorr = icorr;
  }
  R.neqn = n;
  if (R.icorr != 0) {
    // Preconditioner areas and side: a negative length would place the work
    // areas wrongly, a side outside 0..3 selects no defined product.
    lenwp = slot_i(1);
    leniwp = slot_i(2);
    for (int k = 1; k <= 2; ++k) {
      if (slot_i(k) < 0) {
        d.say(kMsg9, 2, k, slot_i(k));
        goto illegal_input;
      }
    }
    const int side = slot_i(3);
    if (side < 0 || side > 3) {
      d.say(kMsg10, 1, side);
      goto illegal_input;
    }
    pk.precside = side;
    pk.jacuse = slot_i(4);
  } else {
    pk.jacuse = 0;
  }
  if (roots) {
    if (d.ng < 0) {
      d.say(kMsg30, 1, d.ng);
      goto illegal_input;
    }
    // With ISTATE = 3, NG may differ from the previous value only if the last return reported a
    // root. With ISTATE = 1 any NG from zero up is accepted.
    if (*istate == 3 && rr.rootfound == 0 && d.ng != rr.ngused) {
      d.say(kMsg31a);
      d.say(kMsg31b, 2, rr.ngused, d.ng);
      goto illegal_input;
    }
  }
  if (read_optional_inputs(texts, R, *iopt, *istate == 1, rwork, *lrw, iwork, *liw, *t, *tout,
                           &h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  if (*iopt == 0) {
    // The Krylov dimension is capped at the number of equations: for n = 3 the default of 5
    // becomes 3.
    pk.maxl = std::min(kDefaultMaxl, n);
    pk.kmp = pk.maxl;
    pk.krytol = kDefaultKrytol;
  } else {
    // Krylov dimension and orthogonalisation depth: a negative one would index
    // the basis and the Hessenberg array out of range.
    for (int k = 8; k <= 9; ++k) {
      if (slot_i(k) < 0) {
        d.say(kMsg9, 2, k, slot_i(k));
        goto illegal_input;
      }
    }
    const int maxl = slot_i(8);
    pk.maxl = std::min(maxl == 0 ? kDefaultMaxl : maxl, n);
    const int kmp = slot_i(9);
    // Zero, or a depth beyond the basis size, means orthogonalising against the whole basis. The
    // comparison uses the capped pk.maxl, so it must follow that assignment.
    pk.kmp = (kmp == 0 || kmp > pk.maxl) ? pk.maxl : kmp;
    const double krytol = slot_r(8);
    // A zero in RWORK(8) selects the default, as does an RWORK too short to have that slot.
    pk.krytol = krytol == 0.0 ? kDefaultKrytol : krytol;
  }

  // ---- Partition of the work arrays ------------------------------------------
  {
    // The column stride of the history is fixed at the start of a problem. If ISTATE = 3 lowers n,
    // the stored columns keep their old spacing, so the old stride has to be kept too.
    const int nyhist = *istate == 1 ? n : R.nyhist;
    // The sums are done in 64 bits because products such as maxl * n can exceed an int; the
    // offsets are narrowed only after the length checks have passed.
    const std::int64_t nn = n;
    const std::int64_t maxl = pk.maxl;
    // Room for three sets of NG values of g, placed ahead of the history.
    const std::int64_t lg = roots ? 3 * static_cast<std::int64_t>(d.ng) : 0;
    std::int64_t lenwm = 0;
    // Size of the Krylov work area, without the caller's preconditioner storage. For n = 100 and
    // maxl = 5, icorr 1 needs 25 + 700 = 725; icorr 2 needs 700 + 1 + 40 = 741, or 841 when kmp is
    // below maxl, which costs one more vector. For icorr 0 it stays zero.
    switch (R.icorr) {
      case 1:
        lenwm = maxl * maxl + (maxl + 2) * nn;
        break;
      case 2:
        lenwm = (maxl + 2 + (pk.kmp < pk.maxl ? 1 : 0)) * nn + 1 + maxl * (maxl + 3);
        break;
      case 3:
      case 4:
        lenwm = 5 * nn;
        break;
      case 9:
        lenwm = 2 * nn;
        break;
      default:
        break;
    }
    // Positions are one-based and follow one another, with the first twenty slots left outside.
    // For n = nyhist = 100, maxord = 5, no roots, icorr 1, maxl = 5 and lenwp = 0: history at 21,
    // matrix area at 621, weights at 1346, then vectors at 1446, 1546 and 1646, so lenrw is 1745.
    const std::int64_t lochist = 21 + lg;
    const std::int64_t locmat = lochist + (static_cast<std::int64_t>(R.maxord) + 1) * nyhist;
    const std::int64_t locewt = R.icorr == 0 ? locmat : locmat + lenwm + lenwp;
    const std::int64_t locfsv = locewt + nn;
    const std::int64_t locxwk = locfsv + nn;
    // With icorr 0 no separate vector is set aside at locxwk, and both positions coincide.
    const std::int64_t loccor = R.icorr == 0 ? locxwk : locxwk + nn;
    const std::int64_t lenrw = loccor + nn - 1;
    const std::int64_t leniw =
        R.icorr == 0 ? 30 : 30 + (R.icorr == 1 ? maxl : 0) + static_cast<std::int64_t>(leniwp);
    // The required lengths are stored before the checks, so a caller refused for short arrays can
    // read them and allocate accordingly.
    if (17 <= *liw) IW(17) = clamp_length(lenrw);
    if (18 <= *liw) IW(18) = clamp_length(leniw);
    if (lenrw > *lrw) {
      d.say(kMsg17, 2, clamp_length(lenrw), *lrw);
      goto illegal_input;
    }
    if (leniw > *liw) {
      d.say(kMsg18, 2, clamp_length(leniw), *liw);
      goto illegal_input;
    }
    // The whole partition fits: only now may the history move (DLSODKR with a
    // changed NG), so that a refused call leaves the problem as it was.
    if (*istate == 3 && roots && lochist != R.lochist) {
      Jorvak::odepack::move_history(rwork, R.lochist, static_cast<int>(lochist),
                   static_cast<std::int64_t>(R.ncol) * R.nyhist);
    }
    R.nyhist = nyhist;
    if (roots) {
      // For NG = 2 the three sets start at 21, 23 and 25, directly followed by the history at 27.
      rr.ngused = d.ng;
      rr.ig0 = 21;
      rr.ig1 = 21 + d.ng;
      rr.igx = 21 + 2 * d.ng;
    }
    R.lochist = static_cast<int>(lochist);
    R.locmat = static_cast<int>(locmat);
    R.locewt = static_cast<int>(locewt);
    R.locfsv = static_cast<int>(locfsv);
    R.loccor = static_cast<int>(loccor);
    R.locimat = 31;
    pk.locxwk = static_cast<int>(locxwk);
    // Counted from the start of the matrix area, not of RWORK: the caller's preconditioner data
    // follow the lenwm Krylov entries.
    pk.locpwk = R.icorr == 0 ? 1 : static_cast<int>(lenwm + 1);
    // Likewise relative, here to IWORK(31). With icorr 1 the first maxl integers are the solver's
    // own, as counted in leniw.
    pk.locpiwk = R.icorr == 1 ? pk.maxl + 1 : 1;
  }

  // ---- Tolerances ----------------------------------------------------------------
  if (check_tolerances(texts, n, *itol, rtol, atol) == Next::IllegalInput) goto illegal_input;
  // The root is taken in single precision and then widened, so both factors carry float rounding.
  // Dropping the casts would change the low digits of whatever is scaled by them.
  pk.sqrtneq = static_cast<double>(std::sqrt(static_cast<float>(n)));
  pk.rsqrtneq = 1.0 / pk.sqrtneq;

  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);

  if (*istate == 3) {
    // Tells the step core that the parameters have changed since its last step.
    R.jstep = -1;
    if (R.nord > R.maxord) {
      // Save the history column MAXORD+2 for the lowering of the order.
      const double* c = yh + static_cast<std::int64_t>(R.maxord + 1) * R.nyhist;
      for (int i = 0; i < n; ++i) rwork[R.locfsv - 1 + i] = c[i];
    }
    // n is now smaller than the stride. The columns from ncol up to the maximum order are cleared,
    // so that they hold defined values if the order rises later.
    if (n != R.nyhist) {
      const std::int64_t i1 = static_cast<std::int64_t>(R.ncol) * R.nyhist;
      const std::int64_t i2 = (static_cast<std::int64_t>(R.maxord) + 1) * R.nyhist;
      for (std::int64_t i = i1; i < i2; ++i) yh[i] = 0.0;
    }
    goto continuation;
  }

  // ---- Start of a problem --------------------------------------------------------
  R.uround = dumach_();
  R.tcur = *t;
  if (check_start_tcrit(texts, *itask, *t, *tout, rwork, &tcrit, &h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  start_counters(R);
  // The linear counters go on across continuation calls and are cleared only here, for a new
  // problem.
  pk.nnlin = pk.nlinit = pk.npsolv = pk.nnlcf = pk.nlincf = 0;
  if (roots) sw.nstfun = sw.njacev = 0;
  {
    double* col2 = yh + R.nyhist;
    // The derivative at the starting point goes straight into the second history column, where the
    // starting step code below reads it. This is the first counted evaluation.
    f(neq, t, y, col2);
    R.nfeval = 1;
    // Must precede initial_weights, which is given the values from the history and not from y.
    for (int i = 0; i < n; ++i) yh[i] = y[i];
    R.nord = 1;
    R.h = 1.0;
    if (initial_weights(texts, n, *itol, rtol, atol, yh, ewt) == Next::IllegalInput) {
      goto illegal_input;
    }
    // A step size given by the caller is kept. DLSODPK passes a zero on to first_step, while
    // DLSODKR replaces it here, which needs the weights just computed.
    if (h0 == 0.0 && roots) {
      // DLSODKR's own starting step, from trial steps.
      int niter = 0, ier = 0;
      dlhin_(neq, &n, t, yh, col2, f, tout, &R.uround, ewt, itol, atol, y,
             rwork + (R.loccor - 1), &h0, &niter, &ier);
      // The trial steps call f, so they are added to the evaluation count.
      R.nfeval += niter;
      if (ier != 0) {
        d.say(kMsg22, 0, 0, 0, 2, *tout, *t);
        goto illegal_input;
      }
    }
    if (first_step(texts, R, n, *itol, rtol, atol, y, *t, *tout, dvnorm_, ewt, col2, h0) ==
        Next::IllegalInput) {
      goto illegal_input;
    }
  }
  if (roots) {
    rr.rootfound = 0;
    rr.toutsave = *tout;
    if (rr.ngused > 0) {
      // Job 1 examines g at the starting point. A nonzero irt means a root too near to it, and the
      // problem is refused before any step is taken.
      const int job = 1;
      int irt = 0;
      jorvak_drchek_(&job, d.g, neq, y, yh, &R.nyhist, rwork + (rr.ig0 - 1), rwork + (rr.ig1 - 1),
                     rwork + (rr.igx - 1), d.jroot, &irt);
      if (irt != 0) {
        d.say(kMsg32a);
        d.say(kMsg32b);
        goto illegal_input;
      }
    }
  }
  // Enters the loop past the step limit, the monitor and the weight renewal, since the weights
  // have just been set and no step has been taken.
  goto accuracy_check;

  // ---- Start of a continuation call -------------------------------------------
continuation:
  // Reached directly from check_call as well, with yh and ewt still null, so the size and both
  // pointers are rebuilt from the records.
  n = R.neqn;
  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);
  // Baseline for this call; together with the four linear counters below it makes the monitor
  // judge this call alone.
  R.nstcall = R.nst;
  start.nnlin = pk.nnlin;
  start.nlinit = pk.nlinit;
  start.nnlcf = pk.nnlcf;
  start.nlincf = pk.nlincf;
  if (roots) {
    // Kept because rr.rootfound is cleared below, while later decisions depend on whether the
    // previous return was at a root.
    root_found_before = rr.rootfound;
    if (rr.ngused > 0) {
      if (*itask == 1 || *itask == 4) rr.toutsave = *tout;
      // Job 2 looks for a root left over from the step already taken, before any new step. If
      // there is one, the call returns at once with T at the root and ISTATE = 3.
      const int job = 2;
      int irt = 0;
      jorvak_drchek_(&job, d.g, neq, y, yh, &R.nyhist, rwork + (rr.ig0 - 1), rwork + (rr.ig1 - 1),
                     rwork + (rr.igx - 1), d.jroot, &irt);
      if (irt == 1) {
        rr.rootfound = 1;
        *istate = 3;
        *t = rr.tleft;
        goto outputs;
      }
    }
    rr.rootfound = 0;
    // The last call may have stopped at a root inside a step. If the step reached 1.2 and the root
    // was at 1.0, one-step mode now returns the state at 1.2 instead of stepping on from there.
    if (root_found_before == 1 && R.tcur != rr.tprevret && *itask == 2) {
      next = Next::CurrentState;
      goto end;
    }
  }
  // The last argument passes on the same situation for ITASK = 5: the previous return was at a
  // root, and the integrator already stands beyond it.
  next = continue_call(texts, R, *itask, *istate, *tout, rwork, &tcrit, &ihit,
                       roots && *itask == 5 && root_found_before == 1 &&
                           R.tcur != rr.tprevret);
  if (next != Next::StepLoop) goto end;

  // ---- Step loop -----------------------------------------------------------------
step_loop:
  // Every step after the first of a problem passes these tests in order: step limit, monitor, new
  // weights, accuracy. The accuracy test needs the weights of the current solution, so the renewal
  // has to stay ahead of it.
  next = check_step_limit(texts, R, istate);
  if (next != Next::Go) goto end;
  monitor(d, start);
  next = renew_weights(texts, R, n, *itol, rtol, atol, yh, ewt, istate);
  if (next != Next::Go) goto end;

accuracy_check:
  next = check_accuracy(texts, R, n, yh, ewt, dvnorm_, rwork, istate);
  if (next != Next::Go) goto end;

  if (d.kr) {
    // The history is passed twice, as columns with their stride and as one long vector. The work
    // areas are passed from their own first elements, which is why locpwk and locpiwk are
    // relative.
    dstoka_(neq, y, yh, &R.nyhist, yh, ewt, rwork + (R.locfsv - 1), rwork + (pk.locxwk - 1),
            rwork + (R.loccor - 1), rwork + (R.locmat - 1), iwork + (R.locimat - 1), f, d.krjac,
            d.psol);
  } else {
    dstodpk_(neq, y, yh, &R.nyhist, yh, ewt, rwork + (R.locfsv - 1), rwork + (pk.locxwk - 1),
             rwork + (R.loccor - 1), rwork + (R.locmat - 1), iwork + (R.locimat - 1), f, d.pkjac,
             d.psol);
  }

  if (R.kstep != 0) {
    // An unrecoverable PSOL error has its own messages and ISTATE = -7; the other failure codes go
    // to step_failed.
    if (R.kstep == -3) {
      d.say(kMsgPsolA, kMsgPsolAKr);
      d.say(kMsgPsolB, kMsgPsolBKr, 0, 0, 0, 1, R.tcur);
      *istate = -7;
      next = Next::Failure;
      goto end;
    }
    next = step_failed(texts, R, n, rwork + (R.loccor - 1), ewt, iwork, istate);
    goto end;
  }

  // Set only once a step has succeeded, so a problem that failed on its first step doesn't count
  // as initialised.
  R.initdone = 1;
  // Comes before after_step, so a root within the step just taken is returned first, even if the
  // step has also reached TOUT.
  if (roots && rr.ngused > 0) {
    const int job = 3;
    int irt = 0;
    jorvak_drchek_(&job, d.g, neq, y, yh, &R.nyhist, rwork + (rr.ig0 - 1), rwork + (rr.ig1 - 1),
                   rwork + (rr.igx - 1), d.jroot, &irt);
    if (irt == 1) {
      rr.rootfound = 1;
      *istate = 3;
      *t = rr.tleft;
      // Skips end_call, because T and ISTATE have already been set for the root.
      goto outputs;
    }
  }
  next = after_step(R, *itask, *tout, tcrit, &ihit);
  if (next == Next::StepLoop) goto step_loop;
  goto end;

  // ---- Returns -------------------------------------------------------------------
end:
  if (end_call(texts, R, next, n, *itask, tout, yh, ihit, tcrit, y, t, istate) ==
      Next::IllegalInput) {
    goto illegal_input;
  }

outputs:
  write_step_data(R, rwork, iwork);
  // The length check guarantees at least thirty IWORK entries, so these slots exist.
  IW(19) = pk.nnlin;
  IW(20) = pk.nlinit;
  IW(21) = pk.npsolv;
  IW(22) = pk.nnlcf;
  IW(23) = pk.nlincf;
  if (roots) {
    IW(10) = rr.ngeval;
    IW(24) = sw.nstfun;
    IW(25) = sw.njacev;
    // The next call compares this with R.tcur to see whether the integrator had gone past the
    // point returned here.
    rr.tprevret = *t;
  }
  // Keeps a regular return from falling into the label below, which would overwrite ISTATE.
  return;

illegal_input:
  *istate = -3;
}

}  // namespace

extern "C" {

void dlsodpk_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
              const int* itol, const double* rtol, const double* atol, const int* itask,
              int* istate, const int* iopt, double* rwork, const int* lrw, int* iwork,
              const int* liw, odepack_pkjac_t jac, odepack_psol_t psol, const int* mf) {
  // The fields are filled by position. The null and zero entries are read only when kr is true.
  const Driver d{false, jac, nullptr, psol, nullptr, 0, nullptr};
  drive(d, f, neq, y, t, tout, itol, rtol, atol, itask, istate, iopt, rwork, lrw, iwork, liw, mf);
}

void dlsodkr_(odepack_rhs_t f, int* neq, double* y, double* t, const double* tout,
              const int* itol, const double* rtol, const double* atol, const int* itask,
              int* istate, const int* iopt, double* rwork, const int* lrw, int* iwork,
              const int* liw, odepack_krjac_t jac, odepack_psol_t psol, const int* mf,
              odepack_root_t g, const int* ng, int* jroot) {
  // NG is read again on each call, which is how a change after a root reaches the checks in drive.
  const Driver d{true, nullptr, jac, psol, g, *ng, jroot};
  drive(d, f, neq, y, t, tout, itol, rtol, atol, itask, istate, iopt, rwork, lrw, iwork, liw, mf);
}

}  // extern "C"

namespace {

// Copies a record into its save area, or back for a restore.
struct RecordCopy {
  // Chooses the direction once, so saving and restoring run through the same list of copies and
  // can't drift apart.
  bool restore;
  void operator()(void* record, void* save, std::size_t bytes) const {
    if (restore) {
      std::memcpy(record, save, bytes);
    } else {
      std::memcpy(save, record, bytes);
    }
  }
};

}  // namespace

extern "C" {

// Save areas: dls001_ first, then the Krylov records (and for DLSODKR the switch
// and root records) in the order of their fields.
void dsrcpk_(double* rsav, int* isav, const int* job) {
  // JOB = 2 restores; any other value saves. The records hold positions and counters but not the
  // solution history, so the caller must keep RWORK and IWORK along with the save areas.
  const RecordCopy move{*job == 2};
  char* r = reinterpret_cast<char*>(&dls001_);
  char* p = reinterpret_cast<char*>(&dlpk01_);
  // The copies work on raw bytes and rely on each record holding its doubles first, with the
  // integers directly behind them.
  move(r, rsav, kDls001Reals * sizeof(double));
  move(p, rsav + kDls001Reals, kDlpk01Reals * sizeof(double));
  move(r + kDls001Reals * sizeof(double), isav, kDls001Integers * sizeof(int));
  move(p + kDlpk01Reals * sizeof(double), isav + kDls001Integers, kDlpk01Integers * sizeof(int));
}

void dsrckr_(double* rsav, int* isav, const int* job) {
  const RecordCopy move{*job == 2};
  char* r = reinterpret_cast<char*>(&dls001_);
  char* s = reinterpret_cast<char*>(&dls002_);
  char* o = reinterpret_cast<char*>(&dlsr01_);
  char* p = reinterpret_cast<char*>(&dlpk01_);
  move(r, rsav, kDls001Reals * sizeof(double));
  // From here on the positions are literal and must agree with the field counts: one real of
  // dls002_ at 218, dlsr01_ from 219, dlpk01_ from 224. This differs from dsrcpk_, where dlpk01_
  // follows dls001_ directly, so an area saved by one routine can't be restored by the other.
  move(s, rsav + 218, sizeof(double));
  move(o, rsav + 219, kDlsr01Reals * sizeof(double));
  move(p, rsav + 224, kDlpk01Reals * sizeof(double));
  move(r + kDls001Reals * sizeof(double), isav, kDls001Integers * sizeof(int));
  // The integers follow the same order: four of dls002_ fill 37 to 40, dlsr01_ starts at 41 and
  // dlpk01_ at 50.
  move(s + sizeof(double), isav + 37, 4 * sizeof(int));
  move(o + kDlsr01Reals * sizeof(double), isav + 41, kDlsr01Integers * sizeof(int));
  move(p + kDlpk01Reals * sizeof(double), isav + 50, kDlpk01Integers * sizeof(int));
}

}  // extern "C"
