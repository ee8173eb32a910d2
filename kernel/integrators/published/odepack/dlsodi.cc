// DLSODI: the ODEPACK driver for linearly implicit systems A(t,y) y' = g(t,y)
// with full or band matrices. The call protocol is DLSODE's; the differences are
// the residual interface, the initial derivative (computed from A ydot = g when
// ISTATE = 0), the returns for residual flags, and the final residual after some
// failures. The protocol itself lives in run_implicit_driver, which DLSOIBT
// drives with its block-tridiagonal matrix routines.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace Jorvak {
namespace odepack {

using namespace protocol;

namespace {

// The number before the last one counts the characters of the text, blanks at the end included:
// "DLSODI-  ISTATE (=I1) illegal." has 30. Printer copies by this count, so a changed text needs a
// new count.
JORVAK_ODEPACK_MESSAGE(kMsg1, "DLSODI-  ISTATE (=I1) illegal.", 30, 1);
JORVAK_ODEPACK_MESSAGE(kMsg303, "DLSODI-  Run aborted.. apparent infinite loop.    ", 50, 303);
JORVAK_ODEPACK_MESSAGE(kMsg2, "DLSODI-  ITASK (=I1) illegal. ", 30, 2);
JORVAK_ODEPACK_MESSAGE(kMsg3, "DLSODI-  ISTATE .gt. 1 but DLSODI not initialized.", 50, 3);
JORVAK_ODEPACK_MESSAGE(kMsg4, "DLSODI-  NEQ (=I1) .lt. 1     ", 30, 4);
JORVAK_ODEPACK_MESSAGE(kMsg5, "DLSODI-  ISTATE = 3 and NEQ increased (I1 to I2). ", 50, 5);
JORVAK_ODEPACK_MESSAGE(kMsg6, "DLSODI-  ITOL (=I1) illegal.  ", 30, 6);
JORVAK_ODEPACK_MESSAGE(kMsg7, "DLSODI-  IOPT (=I1) illegal.  ", 30, 7);
JORVAK_ODEPACK_MESSAGE(kMsg8, "DLSODI-  MF (=I1) illegal.    ", 30, 8);
JORVAK_ODEPACK_MESSAGE(kMsg9, "DLSODI-  ML(=I1) illegal: .lt. 0 or .ge. NEQ(=I2) ", 50, 9);
JORVAK_ODEPACK_MESSAGE(kMsg10, "DLSODI-  MU(=I1) illegal: .lt. 0 or .ge. NEQ(=I2) ", 50, 10);
JORVAK_ODEPACK_MESSAGE(kMsg11, "DLSODI-  MAXORD (=I1) .lt. 0  ", 30, 11);
JORVAK_ODEPACK_MESSAGE(kMsg12, "DLSODI-  MXSTEP (=I1) .lt. 0  ", 30, 12);
JORVAK_ODEPACK_MESSAGE(kMsg13, "DLSODI-  MXHNIL (=I1) .lt. 0  ", 30, 13);
JORVAK_ODEPACK_MESSAGE(kMsg14a, "DLSODI-  TOUT (=R1) behind T (=R2)      ", 40, 14);
JORVAK_ODEPACK_MESSAGE(kMsg14b, "      Integration direction is given by H0 (=R1)  ", 50, 14);
JORVAK_ODEPACK_MESSAGE(kMsg15, "DLSODI-  HMAX (=R1) .lt. 0.0  ", 30, 15);
JORVAK_ODEPACK_MESSAGE(kMsg16, "DLSODI-  HMIN (=R1) .lt. 0.0  ", 30, 16);
JORVAK_ODEPACK_MESSAGE(kMsg17, "DLSODI-  RWORK length needed, LENRW (=I1), exceeds LRW (=I2)",
                       60, 17);
JORVAK_ODEPACK_MESSAGE(kMsg18, "DLSODI-  IWORK length needed, LENIW (=I1), exceeds LIW (=I2)",
                       60, 18);
JORVAK_ODEPACK_MESSAGE(kMsg19, "DLSODI-  RTOL(=I1) is R1 .lt. 0.0       ", 40, 19);
JORVAK_ODEPACK_MESSAGE(kMsg20, "DLSODI-  ATOL(=I1) is R1 .lt. 0.0       ", 40, 20);
JORVAK_ODEPACK_MESSAGE(kMsg21, "DLSODI-  EWT(I1) is R1 .le. 0.0         ", 40, 21);
JORVAK_ODEPACK_MESSAGE(kMsg22, "DLSODI-  TOUT(=R1) too close to T(=R2) to start integration.",
                       60, 22);
JORVAK_ODEPACK_MESSAGE(kMsg23, "DLSODI-  ITASK = I1 and TOUT (=R1) behind TCUR - HU (= R2)  ",
                       60, 23);
JORVAK_ODEPACK_MESSAGE(kMsg24, "DLSODI-  ITASK = 4 or 5 and TCRIT (=R1) behind TCUR (=R2)   ",
                       60, 24);
JORVAK_ODEPACK_MESSAGE(kMsg25, "DLSODI-  ITASK = 4 or 5 and TCRIT (=R1) behind TOUT (=R2)   ",
                       60, 25);
JORVAK_ODEPACK_MESSAGE(kMsg26a, "DLSODI-  At start of problem, too much accuracy   ", 50, 26);
JORVAK_ODEPACK_MESSAGE(kMsg26b, "      requested for precision of machine..  See TOLSF (=R1) ",
                       60, 26);
JORVAK_ODEPACK_MESSAGE(kMsg27, "DLSODI-  Trouble in DINTDY.  ITASK = I1, TOUT = R1", 50, 27);
JORVAK_ODEPACK_MESSAGE(kMsg101a, "DLSODI-  Warning..Internal T (=R1) and H (=R2) are", 50, 101);
JORVAK_ODEPACK_MESSAGE(kMsg101b, "      such that in the machine, T + H = T on the next step  ",
                       60, 101);
JORVAK_ODEPACK_MESSAGE(kMsg101c, "     (H = step size). Solver will continue anyway.", 50, 101);
JORVAK_ODEPACK_MESSAGE(kMsg102a, "DLSODI-  Above warning has been issued I1 times.  ", 50, 102);
JORVAK_ODEPACK_MESSAGE(kMsg102b, "     It will not be issued again for this problem.", 50, 102);
JORVAK_ODEPACK_MESSAGE(kMsg201a, "DLSODI-  At current T (=R1), MXSTEP (=I1) steps   ", 50, 201);
JORVAK_ODEPACK_MESSAGE(kMsg201b, "      taken on this call before reaching TOUT     ", 50, 201);
JORVAK_ODEPACK_MESSAGE(kMsg202, "DLSODI-  At T (=R1), EWT(I1) has become R2 .le. 0.", 50, 202);
JORVAK_ODEPACK_MESSAGE(kMsg203a, "DLSODI-  At T (=R1), too much accuracy requested  ", 50, 203);
JORVAK_ODEPACK_MESSAGE(kMsg203b, "      for precision of machine..  See TOLSF (=R2) ", 50, 203);
JORVAK_ODEPACK_MESSAGE(kMsg204a, "DLSODI-  At T(=R1) and step size H(=R2), the error", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg204b, "      test failed repeatedly or with ABS(H) = HMIN", 50, 204);
JORVAK_ODEPACK_MESSAGE(kMsg205a, "DLSODI-  At T (=R1) and step size H (=R2), the    ", 50, 205);
JORVAK_ODEPACK_MESSAGE(kMsg205b, "      corrector convergence failed repeatedly     ", 50, 205);
JORVAK_ODEPACK_MESSAGE(kMsg205c, "      or with ABS(H) = HMIN   ", 30, 205);
JORVAK_ODEPACK_MESSAGE(kMsg206a, "DLSODI-  At T (=R1) residual routine returned     ", 50, 206);
JORVAK_ODEPACK_MESSAGE(kMsg206b, "      error IRES = 3 repeatedly.        ", 40, 206);
// A single blank follows the hyphen, so this text does not match the nine characters of kOwnPrefix
// and Printer leaves its name alone. A driver with another name has to bring its own msg207a.
JORVAK_ODEPACK_MESSAGE(kMsg207a, "DLSODI- Attempt to initialize dy/dt failed:  Matrix A is    ",
                       60, 207);
JORVAK_ODEPACK_MESSAGE(kMsg207b, "      singular.  DGEFA or DGBFA returned INFO = I1", 50, 207);
JORVAK_ODEPACK_MESSAGE(kMsg208a, "DLSODI-  Attempt to initialize dy/dt failed       ", 50, 208);
JORVAK_ODEPACK_MESSAGE(kMsg208b, "      because residual routine set its error flag ", 50, 208);
JORVAK_ODEPACK_MESSAGE(kMsg208c, "      to IRES = (I1)", 20, 208);
JORVAK_ODEPACK_MESSAGE(kMsg210a, "DLSODI-  Residual routine set its flag IRES       ", 50, 210);
JORVAK_ODEPACK_MESSAGE(kMsg210b, "      to (I1) when called for final output.       ", 50, 210);

constexpr char kOwnPrefix[] = "DLSODI-  ";
// sizeof counts the closing null, so one is taken off: seven characters of "DLSODI-" and two
// blanks give 9.
constexpr int kPrefixLength = sizeof(kOwnPrefix) - 1;

// Prints one line of the driver in its 60-character text variable; the driver's
// own name replaces DLSODI's in the texts that begin with it.
struct Printer {
  // Held by reference, so the driver table must outlive the printer.
  const ImplicitDriver& driver;
  // nival and nrval say how many of i1, i2 and of r1, r2 belong to the line; the defaults print
  // the text alone.
  void operator()(const MessageText& msg, int nival = 0, int i1 = 0, int i2 = 0, int nrval = 0,
                  double r1 = 0.0, double r2 = 0.0, int level = 0) const {
    char text[kTextLength60 + 1];
    // Blanks pad a short text up to column 60. No null is written at the end, so readers of the
    // buffer have to go by a length.
    std::memset(text, ' ', sizeof text);
    const int len = std::min(msg.length, kTextLength60);
    std::memcpy(text, msg.text, static_cast<std::size_t>(len));
    // The length test comes first, so that a text shorter than the prefix is never compared or
    // overwritten.
    if (len >= kPrefixLength && std::memcmp(text, kOwnPrefix, kPrefixLength) == 0) {
      // Exactly nine characters are replaced and the columns behind them stay in place. Each
      // driver's prefix must therefore supply nine characters, blanks included.
      std::memcpy(text, driver.prefix, kPrefixLength);
    }
    print_message(MessageText{text, msg.length, msg.number}, kTextLength60, level, nival, i1,
                  i2, nrval, r1, r2);
  }
  // A text of the driver's own that takes the place of DLSODI's, or DLSODI's.
  void own(const MessageText* replacement, const MessageText& msg, int nival = 0, int i1 = 0,
           int i2 = 0, int nrval = 0, double r1 = 0.0, double r2 = 0.0) const {
    (*this)(replacement ? *replacement : msg, nival, i1, i2, nrval, r1, r2);
  }
};

// Full and band structure of DLSODI: the matrix types and ML, MU.
bool dlsodi_structure(const ImplicitDriver& d, int n, int icorr, const int* iwork, int liw,
                      std::int64_t* lenwm) {
  // The result has three forms: true with the matrix length in lenwm, false with lenwm = -1 after
  // a message printed here, and false with lenwm untouched for a bad icorr, which leaves the MF
  // message to the caller.
  const Printer say{d};
  if (icorr != 1 && icorr != 2 && icorr != 4 && icorr != 5) return false;
  // Types 1 and 2 use a full matrix, types 4 and 5 a band. For n = 3 the full case needs 3*3 + 2 =
  // 11 elements. The product is formed in 64 bits because n*n passes the int range from n = 46341
  // on.
  if (icorr <= 2) {
    *lenwm = static_cast<std::int64_t>(n) * n + 2;
    return true;
  }
  // A bandwidth that lies beyond liw counts as 0 instead of being read. Such a short iwork is then
  // refused by the caller, which asks for 20 + n elements.
  const int ml = liw >= 1 ? iwork[0] : 0;
  const int mu = liw >= 2 ? iwork[1] : 0;
  if (ml < 0 || ml >= n) {
    say(kMsg9, 2, ml, n);
    *lenwm = -1;
    // The -1 set above tells the caller that the message is out, so that it does not add the one
    // about MF.
    return false;
  }
  if (mu < 0 || mu >= n) {
    say(kMsg10, 2, mu, n);
    *lenwm = -1;
    return false;
  }
  *lenwm = (2 * static_cast<std::int64_t>(ml) + mu + 1) * n + 2;
  // The band needs 2*ml + mu + 1 rows, the second ml being room for the fill-in from row
  // exchanges. With ml = 1, mu = 2 and n = 10 that is 5*10 + 2 = 52.
  return true;
}

// The caller reads the sign of the result: 0 is success, a negative value means a singular A with
// the pivot index as its magnitude, and a positive value is the flag of the residual routine.
int dlsodi_initial_derivative(odepack_res_t res, odepack_routine_t adda, int* neq, double* t,
                              double* y, double* ydot, double* wm, int* iwork) {
  int ier = 0;
  // adda gets its real type back before it is used. The matrix goes in from wm[1], which spares
  // wm[0], where the driver has already put sqrt(uround). The pivots start at iwork[20], hence the
  // required length of 20 + n. R.icorr must be set before this call.
  dainvg_(res, reinterpret_cast<odepack_adda_t>(adda), neq, t, y, ydot, &dls001_.icorr, &iwork[0],
          &iwork[1], wm + 1, iwork + 20, &ier);
  return ier;
}

}  // namespace

// The null entries are the optional texts; wherever one is null, the DLSODI text is used.
const ImplicitDriver kDlsodiDriver = {kOwnPrefix, dlsodi_structure, dlsodi_initial_derivative,
                                      dprepji_,   dsolsy_,          nullptr,
                                      nullptr,    nullptr,          nullptr,
                                      nullptr};

// Control runs through labels: a new problem goes from the checks to accuracy_check, a changed one
// (ISTATE = 3) through part of the setup to continuation, and a plain continuation straight there.
// Between calls the problem lives in dls001_ and in rwork and iwork, so the caller must preserve
// these until the problem is finished.
void run_implicit_driver(const ImplicitDriver& d, odepack_res_t res, odepack_routine_t adda,
                         odepack_routine_t jac, int* neq, double* y, double* ydot, double* t,
                         const double* tout, const int* itol, const double* rtol,
                         const double* atol, const int* itask, int* istate, const int* iopt,
                         double* rwork, const int* lrw, int* iwork, const int* liw,
                         const int* mf) {
  Dls001Record& R = dls001_;
  const Printer say{d};
  // The entries are positional and must follow the field order of ProtocolTexts.
  const ProtocolTexts texts{
      kTextLength60, kOwnPrefix, d.prefix, &kMsg1, &kMsg2, d.msg3 ? d.msg3 : &kMsg3, &kMsg303,
      &kMsg4, &kMsg5, &kMsg6, &kMsg7, &kMsg11, &kMsg12, &kMsg13, &kMsg14a, &kMsg14b, &kMsg15,
      &kMsg16, &kMsg19, &kMsg20, &kMsg21, &kMsg22, &kMsg23, &kMsg24, &kMsg25, &kMsg26a,
      &kMsg26b, &kMsg27, &kMsg101a, &kMsg101b, &kMsg101c, &kMsg102a, &kMsg102b, &kMsg201a,
      &kMsg201b, &kMsg202, &kMsg203a, &kMsg203b, d.msg204a ? d.msg204a : &kMsg204a,
      d.msg204b ? d.msg204b : &kMsg204b, &kMsg205a, &kMsg205b, &kMsg205c};
  // RW and IW take the 1-based indices of the documented work arrays; the positions kept in R are
  // 1-based too.
  auto RW = [rwork](int k) -> double& { return rwork[k - 1]; };
  auto IW = [iwork](int k) -> int& { return iwork[k - 1]; };
  // These variables are declared ahead of the first goto, since C++ does not allow a jump into the
  // scope of an initialised variable past its declaration.
  int n = 0;
  double h0 = 0.0;
  double tcrit = 0.0;
  bool ihit = false;
  Next next = Next::Go;
  double* yh = nullptr;
  double* ewt = nullptr;
  // Saved now, while *istate still holds the caller's input value.
  const bool start = *istate <= 1;

  // ---- Checks on every call and of a first or changed problem ------------------
  next = check_call(texts, R, *istate, *itask, *t, *tout, 0, nullptr, neq[0], *itol,
                    *iopt, true, &n);
  if (next == Next::Return) return;
  // A plain continuation skips the partition and the tolerance checks and works with the positions
  // stored in R by an earlier call.
  if (next == Next::Continue) goto continuation;
  if (next != Next::Go) goto illegal_input;
  {
    // MF is split by decimal digits: 22 gives imeth 2 and icorr 2, 15 gives 1 and 5. A negative MF
    // gives an imeth below 1 and is refused.
    R.imeth = *mf / 10;
    R.icorr = *mf - 10 * R.imeth;
    std::int64_t lenwm = 0;
    const bool method_ok = R.imeth >= 1 && R.imeth <= 2;
    // With a bad method digit the structure routine is not called, so it cannot print a second
    // message.
    if (!method_ok || !d.structure(d, n, R.icorr, iwork, *liw, &lenwm)) {
      // A structure routine that printed its own message returns lenwm < 0.
      if (!method_ok || lenwm >= 0) say(kMsg8, 1, *mf);
      goto illegal_input;
    }
    // This comes before the partition, because R.maxord decides how many history columns are
    // reserved.
    if (read_optional_inputs(texts, R, *iopt, start, rwork, *lrw, iwork, *liw, *t, *tout,
                             &h0) == Next::IllegalInput) {
      goto illegal_input;
    }

    // ---- Partition of the work arrays ------------------------------------------
    R.lochist = 21;
    // The column stride of the history is fixed at the start. When ISTATE = 3 lowers n, the old
    // stride stays, as the stored columns are still laid out by it.
    if (start) R.nyhist = n;
    const std::int64_t nn = n;
    // The order is history, matrix, weights, residual, correction. With n = 3, maxord = 5 and a
    // full matrix (lenwm = 11), the parts start at 21, 39, 50, 53 and 56, and lenrw is 56 + 3 - 1
    // = 58.
    const std::int64_t locmat = 21 + (static_cast<std::int64_t>(R.maxord) + 1) * R.nyhist;
    const std::int64_t locewt = locmat + lenwm;
    const std::int64_t locfsv = locewt + nn;
    const std::int64_t loccor = locfsv + nn;
    const std::int64_t lenrw = loccor + nn - 1;
    const std::int64_t leniw = 20 + nn;
    // The clamped values serve the int fields and the messages. The length tests below compare the
    // 64-bit sums, so a huge problem cannot wrap round and pass.
    R.locmat = clamp_length(locmat);
    R.locewt = clamp_length(locewt);
    R.locfsv = clamp_length(locfsv);
    R.loccor = clamp_length(loccor);
    R.locimat = 1;
    const int lenrw_i = clamp_length(lenrw);
    const int leniw_i = clamp_length(leniw);
    // The needed lengths are stored before the tests, so a caller refused for short arrays can
    // read them and allocate again.
    if (17 <= *liw) IW(17) = lenrw_i;
    if (18 <= *liw) IW(18) = leniw_i;
    if (lenrw > *lrw) {
      say(kMsg17, 2, lenrw_i, *lrw);
      goto illegal_input;
    }
    if (leniw > *liw) {
      say(kMsg18, 2, leniw_i, *liw);
      goto illegal_input;
    }
  }

  // ---- Tolerances ----------------------------------------------------------------
  if (check_tolerances(texts, n, *itol, rtol, atol) == Next::IllegalInput) goto illegal_input;

  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);

  if (*istate == 3) {
    // A changed problem: the step core takes the changes over.
    R.jstep = -1;
    if (R.nord > R.maxord) {
      // The history column MAXORD+2, for the lowering of the order.
      for (int i = 0; i < n; ++i) ydot[i] = rwork[R.locmat - 1 + i];
    }
    // This has to follow the copy to ydot: when maxord was lowered, this element was still the
    // first one of history column maxord+2.
    RW(R.locmat) = std::sqrt(R.uround);
    // Clears the columns behind the ncol in use, up to column maxord+1. With nyhist = 4, ncol = 3
    // and maxord = 5 these are elements 33 to 44. If ncol exceeds maxord+1 the range is empty.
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
  if (check_start_tcrit(texts, *itask, *t, *tout, rwork, &tcrit, &h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  start_counters(R);
  // Set before the initial derivative, which stores its matrix from the next element on.
  RW(R.locmat) = std::sqrt(R.uround);
  R.nfeval = 0;
  {
    // The second history column takes the initial dy/dt, either the caller's ydot (ISTATE = 1) or
    // the solution of A ydot = g (ISTATE = 0).
    double* col2 = yh + R.nyhist;
    if (*istate == 1) {
      for (int i = 0; i < n; ++i) col2[i] = ydot[i];
    } else {
      const int ier = d.initial_derivative(res, adda, neq, t, y, col2,
                                           rwork + (R.locmat - 1), iwork);
      R.nfeval += 1;
      // Both failures of the initial derivative return at once: no step exists yet, so there are
      // no step data to write and no final residual to form.
      if (ier < 0) {
        say.own(d.msg207a, kMsg207a);
        say.own(d.msg207b, kMsg207b, 1, -ier);
        *istate = -8;
        return;
      }
      if (ier > 0) {
        say(kMsg208a);
        say(kMsg208b);
        say(kMsg208c, 1, ier);
        *istate = -8;
        return;
      }
    }
    // The weights below are formed from yh, so y must be in the first column by then.
    for (int i = 0; i < n; ++i) yh[i] = y[i];
    R.nord = 1;
    // The second column of the history stands for h*y'; with h = 1 it equals the plain derivative
    // until first_step has chosen the real step size.
    R.h = 1.0;
    if (initial_weights(texts, n, *itol, rtol, atol, yh, ewt) == Next::IllegalInput ||
        first_step(texts, R, n, *itol, rtol, atol, y, *t, *tout, dvnorm_, ewt, col2, h0) ==
            Next::IllegalInput) {
      goto illegal_input;
    }
  }
  // The weights are fresh and no step has been taken, so the step limit and the weight renewal are
  // passed over.
  goto accuracy_check;

  // ---- Start of a continuation call -------------------------------------------
continuation:
  // n and both pointers are set again from R, because a plain continuation arrives here without
  // passing the setup.
  n = R.neqn;
  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);
  // Marks the step count at entry, so that the step limit applies to this call and not to the
  // whole problem.
  R.nstcall = R.nst;
  next = continue_call(texts, R, *itask, *istate, *tout, rwork, &tcrit, &ihit);
  // A result other than StepLoop ends the call without a new step, with end_call left to sort out
  // the outcome.
  if (next != Next::StepLoop) goto end;

  // ---- Step loop -----------------------------------------------------------------
step_loop:
  next = check_step_limit(texts, R, istate);
  if (next == Next::Go) next = renew_weights(texts, R, n, *itol, rtol, atol, yh, ewt, istate);
  if (next != Next::Go) goto end;

accuracy_check:
  next = check_accuracy(texts, R, n, yh, ewt, dvnorm_, rwork, istate);
  if (next != Next::Go) goto end;

  // yh is passed twice, once as a matrix with stride nyhist and once as one long vector over the
  // same storage. ydot serves as a work vector here, so the caller's values in it do not survive a
  // step.
  dstodi_(neq, y, yh, &R.nyhist, yh, ewt, ydot, rwork + (R.locfsv - 1), rwork + (R.loccor - 1),
          rwork + (R.locmat - 1), iwork + (R.locimat - 1), res, adda, jac, d.matrix, d.solve);

  switch (R.kstep) {
    case 0:
      break;
    case -3: {
      // The residual routine asked for a return: the last accepted state.
      if (*itask == 4 || *itask == 5) ihit = critical_time_hit(R, tcrit);
      return_current_state(R, n, yh, *itask, ihit, tcrit, y, t, istate);
      *istate = 3;
      // y, t and ISTATE are already set, so end_call must not run on them again.
      goto outputs;
    }
    case -4:
      say(kMsg206a);
      say(kMsg206b, 0, 0, 0, 1, R.tcur);
      *istate = -7;
      next = Next::Failure;
      goto end;
    default:
      next = step_failed(texts, R, n, rwork + (R.loccor - 1), ewt, iwork, istate);
      goto end;
  }

  // Reached only with kstep = 0, that is after an accepted step.
  R.initdone = 1;
  next = after_step(R, *itask, *tout, tcrit, &ihit);
  if (next == Next::StepLoop) goto step_loop;
  goto end;

  // ---- Returns -------------------------------------------------------------------
end:
  if (next == Next::Failure) {
    // Runs before end_call, and only for failures, to give the caller a residual that belongs to
    // the returned state.
    residual_after_failure(texts, kMsg210a, kMsg210b, res, neq, R, n, yh, rwork, y, ydot, *istate);
  }
  if (end_call(texts, R, next, n, *itask, tout, yh, ihit, tcrit, y, t, istate) ==
      Next::IllegalInput) {
    goto illegal_input;
  }

outputs:
  write_step_data(R, rwork, iwork);
  return;

// Refused input leaves through here without step data; only the required lengths may have been
// stored by then.
illegal_input:
  *istate = -3;
}

}  // namespace odepack
}  // namespace Jorvak

extern "C" void dlsodi_(odepack_res_t res, odepack_adda_t adda, odepack_jaci_t jac, int* neq,
                        double* y, double* ydot, double* t, const double* tout, const int* itol,
                        const double* rtol, const double* atol, const int* itask, int* istate,
                        const int* iopt, double* rwork, const int* lrw, int* iwork,
                        const int* liw, const int* mf) {
  // The casts only carry the pointers through the common signature. Each must be cast back to its
  // true type before it is called.
  Jorvak::odepack::run_implicit_driver(
      Jorvak::odepack::kDlsodiDriver, res, reinterpret_cast<odepack_routine_t>(adda),
      reinterpret_cast<odepack_routine_t>(jac), neq, y, ydot, t, tout, itol, rtol, atol, itask,
      istate, iopt, rwork, lrw, iwork, liw, mf);
}
