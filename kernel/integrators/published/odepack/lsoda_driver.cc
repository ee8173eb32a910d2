// The driver of DLSODA and DLSODAR: checks the call, partitions the work arrays for the
// method in use and for the one it may switch to, starts every problem with Adams,
// runs the switching step core and, with root functions, stops at their first root.

#include "kernel/integrators/published/odepack/lsoda_driver.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace Jorvak {
namespace odepack {

using namespace protocol;

namespace {

constexpr int kDefaultMxstep = 500;
constexpr int kDefaultMxhnil = 10;
constexpr int kDefaultMxordn = 12;
constexpr int kDefaultMxords = 5;

void say(const MessageText& msg, int nival = 0, int i1 = 0, int i2 = 0, int nrval = 0,
         double r1 = 0.0, double r2 = 0.0) {
  print_message(msg, kTextLength60, 0, nival, i1, i2, nrval, r1, r2);
}

}  // namespace

void lsoda_driver(const LsodaTexts& M, const LsodaRoots* roots, odepack_rhs_t f, int* neq,
                  double* y, double* t, const double* tout, const int* itol, const double* rtol,
                  const double* atol, const int* itask, int* istate, const int* iopt,
                  double* rwork, const int* lrw, int* iwork, const int* liw, odepack_jac_t jac,
                  const int* jt) {
  Dls001Record& R = dls001_;
  Dlsa01Record& A = dlsa01_;
  Dlsr01Record& S = dlsr01_;
  auto RW = [rwork](int k) -> double& { return rwork[k - 1]; };
  auto IW = [iwork](int k) -> int& { return iwork[k - 1]; };
  // Leading slots beyond a too-short array read as 0 and are never written, so that
  // the length check reports the array instead of a stray access.
  auto slot_r = [&](int k) { return k <= *lrw ? rwork[k - 1] : 0.0; };
  auto slot_i = [&](int k) { return k <= *liw ? iwork[k - 1] : 0; };

  int n = 0;
  int ml = 0, mu = 0;
  double h0 = 0.0;
  double tcrit = 0.0;
  bool ihit = false;
  Next next = Next::Go;
  bool was_root = false;
  int irt = 0;
  // The optional inputs are DLSODA's own.
  const ProtocolTexts texts{
      kTextLength60, nullptr, nullptr, &M.m1, &M.m2, &M.m3, &M.m303, &M.m4, &M.m5, &M.m6,
      &M.m7, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &M.m19, &M.m20,
      &M.m21, &M.m22, &M.m23, &M.m24, &M.m25, &M.m26a, &M.m26b, &M.m27, &M.m101a, &M.m101b,
      &M.m101c, &M.m102a, &M.m102b, &M.m201a, &M.m201b, &M.m202, &M.m203a, &M.m203b, &M.m204a,
      &M.m204b, &M.m205a, &M.m205b, &M.m205c};
  double* yh = nullptr;
  double* ewt = nullptr;

  // Root checks of job 1, 2 or 3 on the g vectors in RWORK; irt as jorvak_drchek_.
  auto check_roots = [&](int job) {
    jorvak_drchek_(&job, roots->g, neq, y, rwork + (R.lochist - 1), &R.nyhist,
                   rwork + (S.ig0 - 1), rwork + (S.ig1 - 1), rwork + (S.igx - 1), roots->jroot,
                   &irt);
  };

  // ---- Checks on every call and of a first or changed problem ------------------
  next = check_call(texts, R, *istate, *itask, *t, *tout, 1, roots ? &S.itasksave : nullptr,
                    neq[0], *itol, *iopt, true, &n);
  if (next == Next::Return) return;
  if (next == Next::Continue) goto continuation;
  if (next != Next::Go) goto illegal_input;
  if (*jt != 1 && *jt != 2 && *jt != 4 && *jt != 5) {
    say(M.m8, 1, *jt);
    goto illegal_input;
  }
  A.jtstiff = *jt;
  if (*jt >= 4) {
    ml = slot_i(1);
    mu = slot_i(2);
    if (ml < 0 || ml >= n) {
      say(M.m9, 2, ml, n);
      goto illegal_input;
    }
    if (mu < 0 || mu >= n) {
      say(M.m10, 2, mu, n);
      goto illegal_input;
    }
  }
  if (roots) {
    if (roots->ng < 0) {
      say(M.m30, 1, roots->ng);
      goto illegal_input;
    }
    if (*istate == 3 && S.rootfound == 0 && roots->ng != S.ngused) {
      say(M.m31a);
      say(M.m31b, 2, S.ngused, roots->ng);
      goto illegal_input;
    }
    S.ngused = roots->ng;
  }
  if (*iopt == 0) {
    A.ixpr = 0;
    R.mxstep = kDefaultMxstep;
    R.mxhnil = kDefaultMxhnil;
    R.hmaxinv = 0.0;
    R.hmin = 0.0;
    if (*istate == 1) {
      h0 = 0.0;
      A.mxordn = kDefaultMxordn;
      A.mxords = kDefaultMxords;
    }
  } else {
    const int ixpr = slot_i(5);
    if (ixpr < 0 || ixpr > 1) {
      say(M.m11, 1, ixpr);
      goto illegal_input;
    }
    A.ixpr = ixpr;
    const int mxstep = slot_i(6);
    if (mxstep < 0) {
      say(M.m12, 1, mxstep);
      goto illegal_input;
    }
    R.mxstep = mxstep == 0 ? kDefaultMxstep : mxstep;
    const int mxhnil = slot_i(7);
    if (mxhnil < 0) {
      say(M.m13, 1, mxhnil);
      goto illegal_input;
    }
    R.mxhnil = mxhnil == 0 ? kDefaultMxhnil : mxhnil;
    if (*istate == 1) {
      h0 = slot_r(5);
      const int mxordn = slot_i(8);
      if (mxordn < 0) {
        say(M.m28, 1, mxordn);
        goto illegal_input;
      }
      A.mxordn = std::min(mxordn == 0 ? 100 : mxordn, kDefaultMxordn);
      const int mxords = slot_i(9);
      if (mxords < 0) {
        say(M.m29, 1, mxords);
        goto illegal_input;
      }
      A.mxords = std::min(mxords == 0 ? 100 : mxords, kDefaultMxords);
      if ((*tout - *t) * h0 < 0.0) {
        say(M.m14a, 0, 0, 0, 2, *tout, *t);
        say(M.m14b, 0, 0, 0, 1, h0);
        goto illegal_input;
      }
    }
    const double hmax = slot_r(6);
    if (hmax < 0.0) {
      say(M.m15, 0, 0, 0, 1, hmax);
      goto illegal_input;
    }
    R.hmaxinv = hmax > 0.0 ? 1.0 / hmax : 0.0;
    const double hmin = slot_r(7);
    if (hmin < 0.0) {
      say(M.m16, 0, 0, 0, 1, hmin);
      goto illegal_input;
    }
    R.hmin = hmin;
  }
  if (*istate == 1) {
    R.imeth = 1;
    R.nyhist = n;
  }

  // ---- Partition of the work arrays ------------------------------------------------
  {
    const std::int64_t nn = n;
    const std::int64_t ng3 = roots ? 3 * static_cast<std::int64_t>(S.ngused) : 0;
    const std::int64_t lochist = 21 + ng3;
    const std::int64_t lenwm =
        *jt <= 2 ? nn * nn + 2 : (2 * static_cast<std::int64_t>(ml) + mu + 1) * nn + 2;
    const std::int64_t lrn = 20 + ng3 + static_cast<std::int64_t>(R.nyhist) * (A.mxordn + 1) + 3 * nn;
    const std::int64_t lrs =
        20 + ng3 + static_cast<std::int64_t>(R.nyhist) * (A.mxords + 1) + lenwm + 3 * nn;
    const std::int64_t lenrw = std::max(lrn, lrs);
    const std::int64_t leniw = 20 + nn;
    const std::int64_t need_r = R.imeth == 1 ? lrn : lrs;
    const std::int64_t need_i = R.imeth == 1 ? 20 : leniw;
    if (roots) {
      S.ig0 = 21;
      S.ig1 = 21 + S.ngused;
      S.igx = 21 + 2 * S.ngused;
    }
    if (*istate == 1) {
      R.lochist = static_cast<int>(lochist);
    } else if (lochist != R.lochist) {
      // NG changed after a root: the history moves, if the array has room for it.
      const std::int64_t len = static_cast<std::int64_t>(R.ncol) * R.nyhist;
      if (*lrw >= lochist - 1 + len) {
        move_history(rwork, R.lochist, static_cast<int>(lochist), len);
        R.lochist = static_cast<int>(lochist);
      }
    }
    R.locmat = clamp_length(lochist + static_cast<std::int64_t>(R.nyhist) * (A.mxords + 1));
    R.locimat = 1;
    const int lenrw_i = clamp_length(lenrw);
    const int leniw_i = clamp_length(leniw);
    if (17 <= *liw) IW(17) = lenrw_i;
    if (18 <= *liw) IW(18) = leniw_i;
    if (need_r > *lrw || lochist != R.lochist) {
      if (*istate == 1) {
        say(M.m17, 2, lenrw_i, *lrw);
        goto illegal_input;
      }
      say(M.m206a);
      say(M.m206b, 0, 0, 0, 1, R.tcur);
      *istate = -7;
      next = Next::Failure;
      goto end;
    }
    if (need_i > *liw) {
      if (*istate == 1) {
        say(M.m18, 2, leniw_i, *liw);
        goto illegal_input;
      }
      say(M.m207a);
      say(M.m207b, 0, 0, 0, 1, R.tcur);
      *istate = -7;
      next = Next::Failure;
      goto end;
    }
    if (*lrw >= lenrw) {
      A.rwshort = 0;
      R.locewt = clamp_length(lenrw - 3 * nn + 1);
    } else {
      // Long enough for the method in use only: a switch will end the integration.
      A.rwshort = 2;
      R.locewt = clamp_length(need_r - 3 * nn + 1);
      say(M.m103a);
      say(M.m103b);
      say(M.m103c, 2, lenrw_i, *lrw);
    }
    R.locfsv = R.locewt + n;
    R.loccor = R.locfsv + n;
    if (*liw < leniw) {
      A.iwshort = 2;
      say(M.m104a);
      say(M.m104b);
      say(M.m104c, 2, leniw_i, *liw);
    } else {
      A.iwshort = 0;
    }
  }

  // ---- Tolerances ----------------------------------------------------------------------
  if (check_tolerances(texts, n, *itol, rtol, atol) == Next::IllegalInput) goto illegal_input;

  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);

  if (*istate == 3) {
    R.jstep = -1;
    // A new Jacobian type takes effect at once, also in the middle of a BDF stretch, so
    // that the iteration matches the work space just sized for it.
    if (R.imeth == 2) {
      R.icorr = A.jtstiff;
      RW(R.locmat) = std::sqrt(R.uround);
    }
    if (n != R.nyhist) {
      const std::int64_t i1 = R.lochist + static_cast<std::int64_t>(R.ncol) * R.nyhist;
      const std::int64_t i2 = R.lochist - 1 + (static_cast<std::int64_t>(R.maxord) + 1) * R.nyhist;
      for (std::int64_t i = i1; i <= i2; ++i) rwork[i - 1] = 0.0;
    }
    goto continuation;
  }

  // ---- Start of a problem ------------------------------------------------------------
  R.uround = dumach_();
  R.tcur = *t;
  A.tswitch = *t;
  R.maxord = A.mxordn;
  if (check_start_tcrit(texts, *itask, *t, *tout, rwork, &tcrit, &h0) == Next::IllegalInput) {
    goto illegal_input;
  }
  start_counters(R);
  A.methused = 0;
  R.icorr = 0;
  {
    double* col2 = yh + R.nyhist;
    f(neq, t, y, col2);
    R.nfeval = 1;
    for (int i = 0; i < n; ++i) yh[i] = y[i];
    R.nord = 1;
    R.h = 1.0;
    if (initial_weights(texts, n, *itol, rtol, atol, yh, ewt) == Next::IllegalInput ||
        first_step(texts, R, n, *itol, rtol, atol, y, *t, *tout, dmnorm_, ewt, col2, h0) ==
            Next::IllegalInput) {
      goto illegal_input;
    }
  }
  if (roots) {
    S.rootfound = 0;
    S.toutsave = *tout;
    S.ngeval = 0;  // stays 0 without root functions
    if (S.ngused > 0) {
      check_roots(1);
      // The check moved y a little forward; the caller's y is the initial value.
      for (int i = 0; i < n; ++i) y[i] = yh[i];
      if (irt == -1) {
        say(M.m32a);
        say(M.m32b);
        goto illegal_input;
      }
    }
  }
  goto accuracy_check;

  // ---- Start of a continuation call ---------------------------------------------------
continuation:
  n = R.neqn;
  yh = rwork + (R.lochist - 1);
  ewt = rwork + (R.locewt - 1);
  R.nstcall = R.nst;
  if (roots) {
    was_root = S.rootfound == 1;
    if (S.ngused > 0) {
      if (*itask == 1 || *itask == 4) S.toutsave = *tout;
      check_roots(2);
      if (irt == 1) goto root_return;
    }
    S.rootfound = 0;
    // After a root inside the last step, ITASK 2 returns that step's end.
    if (was_root && R.tcur != S.tprevret && *itask == 2) {
      next = Next::CurrentState;
      goto end;
    }
  }
  // A root inside the last step ended the last call: ITASK 5 returns that step's end.
  next = continue_call(texts, R, *itask, *istate, *tout, rwork, &tcrit, &ihit,
                       *itask == 5 && was_root && R.tcur != S.tprevret, true);
  if (next != Next::StepLoop) goto end;

  // ---- Step loop -----------------------------------------------------------------------
step_loop:
  if (R.imeth != A.methused) {
    // The last step switched to a method the work arrays are too short for.
    if (A.rwshort == 1) {
      say(M.m206a);
      say(M.m206b, 0, 0, 0, 1, R.tcur);
      *istate = -7;
      next = Next::Failure;
      goto end;
    }
    if (A.iwshort == 1) {
      say(M.m207a);
      say(M.m207b, 0, 0, 0, 1, R.tcur);
      *istate = -7;
      next = Next::Failure;
      goto end;
    }
  }
  next = check_step_limit(texts, R, istate);
  if (next == Next::Go) next = renew_weights(texts, R, n, *itol, rtol, atol, yh, ewt, istate);
  if (next != Next::Go) goto end;

accuracy_check:
  next = check_accuracy(texts, R, n, yh, ewt, dmnorm_, rwork, istate);
  if (next != Next::Go) goto end;

  dstoda_(neq, y, yh, &R.nyhist, yh, ewt, rwork + (R.locfsv - 1), rwork + (R.loccor - 1),
          rwork + (R.locmat - 1), iwork + (R.locimat - 1), f, jac, dprja_, dsolsy_);

  if (R.kstep != 0) {
    next = step_failed(texts, R, n, rwork + (R.loccor - 1), ewt, iwork, istate);
    goto end;
  }

  R.initdone = 1;
  if (R.imeth != A.methused) {
    // The step switched the method: the next one loads its coefficients.
    A.tswitch = R.tcur;
    if (R.imeth == 1) {
      R.maxord = A.mxordn;
    } else {
      R.maxord = A.mxords;
      if (R.locmat <= *lrw) RW(R.locmat) = std::sqrt(R.uround);
    }
    A.rwshort = std::min(A.rwshort, 1);
    A.iwshort = std::min(A.iwshort, 1);
    R.jstep = -1;
    if (A.ixpr == 1) {
      say(R.imeth == 2 ? M.m105 : M.m106);
      say(M.m107, 1, R.nst, 0, 2, R.tcur, R.h);
    }
  }
  if (roots && S.ngused > 0) {
    check_roots(3);
    if (irt == 1) goto root_return;
  }
  // A pending restart of the step core (a method switch) outlasts a step shortened to TCRIT.
  next = after_step(R, *itask, *tout, tcrit, &ihit, true);
  if (next == Next::StepLoop) goto step_loop;
  goto end;

  // ---- Returns ---------------------------------------------------------------------------
root_return:
  // y holds the solution at the root, interpolated by the check.
  S.rootfound = 1;
  *istate = 3;
  *t = S.tleft;
  goto outputs;

end:
  if (next == Next::Failure) {
    n = R.neqn;
    yh = rwork + (R.lochist - 1);
  }
  if (end_call(texts, R, next, n, *itask, tout, yh, ihit, tcrit, y, t, istate) ==
      Next::IllegalInput) {
    goto illegal_input;
  }

outputs:
  write_step_data(R, rwork, iwork);
  RW(15) = A.tswitch;
  IW(19) = A.methused;
  IW(20) = R.imeth;
  if (roots) {
    IW(10) = S.ngeval;
    S.tprevret = *t;
  }
  return;

illegal_input:
  *istate = -3;
}

void save_or_restore_records(double* rsav, int* isav, int job, bool roots) {
  struct Part {
    void* reals;
    void* ints;
    int nreals, nints;
  };
  const Part parts[3] = {
      {&dls001_, &dls001_.initdone, kDls001Reals, kDls001Integers},
      {&dlsa01_, &dlsa01_.rwshort, kDlsa01Reals, kDlsa01Integers},
      {&dlsr01_, &dlsr01_.ig0, kDlsr01Reals, kDlsr01Integers},
  };
  for (int p = 0; p < (roots ? 3 : 2); ++p) {
    const std::size_t rbytes = parts[p].nreals * sizeof(double);
    const std::size_t ibytes = parts[p].nints * sizeof(int);
    if (job == 2) {
      std::memcpy(parts[p].reals, rsav, rbytes);
      std::memcpy(parts[p].ints, isav, ibytes);
    } else {
      std::memcpy(rsav, parts[p].reals, rbytes);
      std::memcpy(isav, parts[p].ints, ibytes);
    }
    rsav += parts[p].nreals;
    isav += parts[p].nints;
  }
}

}  // namespace odepack
}  // namespace Jorvak
