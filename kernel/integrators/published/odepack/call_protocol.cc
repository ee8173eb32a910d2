// The stages of the call protocol that the drivers of the family share: continuation by
// ITASK, the checks at the top of the step loop, a failed step and the returns. Each
// driver hands over its own texts (every driver names itself in them).
//
// How the family is put together. libjorvak exports only the drivers, their dense output,
// the records' save/restore and the message interface (kernel/exported_symbols.txt); step
// cores, matrix routines and records (dls001_, dlss01_, ...) stay hidden so that another
// build of the same codes in the process neither captures nor is captured by them.
// - The call protocol every driver repeats is written once: odepack_support.cc (starting
//   step, largest error, moving the history) and the stages of protocol (this file:
//   checks on every call, optional inputs, tolerances, continuation by ITASK, the top of
//   the step loop, a failed step, the returns). Each stage takes the driver's ProtocolTexts
//   (its texts by message number) and returns what the driver does next.
// - Step cores: step_core (dstode.cc) runs the chord step of DLSODE, the switching step of
//   DLSODA/DLSODAR (dstoda.cc) and the Newton-Krylov steps of DLSODPK/DLSODKR (krylov_*).
//   DLSODA and DLSODAR share lsoda_driver.cc; DLSODI and DLSOIBT share run_implicit_driver
//   (dlsodi.cc) through an ImplicitDriver record; DLSODES and DLSODIS share the sparse LU
//   (sparse_lu.cc, sparse_jac.cc, sparse_internal.h).
// - A level-2 message is written and returns like any other; the driver returns its failure
//   status (DLSODE: ISTATE = -3). DASPK (../daspk/) shares the message routine and the
//   LINPACK solves.

#include <cmath>
#include <cstring>

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace Jorvak {
namespace odepack {
namespace protocol {

void say(const ProtocolTexts& texts, const MessageText& msg, int nival, int i1, int i2,
         int nrval, double r1, double r2, int level) {
  const std::size_t k = texts.rename ? std::strlen(texts.rename) : 0;
  if (k == 0 || static_cast<std::size_t>(msg.length) < k ||
      std::strncmp(msg.text, texts.rename, k) != 0) {
    print_message(msg, texts.text_length, level, nival, i1, i2, nrval, r1, r2);
    return;
  }
  char text[kTextLength80 + 1] = {};
  const int len = msg.length < kTextLength80 ? msg.length : kTextLength80;
  std::memcpy(text, msg.text, strnlen(msg.text, static_cast<std::size_t>(len)));
  std::memcpy(text, texts.as, k);
  print_message(MessageText{text, msg.length, msg.number}, texts.text_length, level, nival,
                i1, i2, nrval, r1, r2);
}

Next check_call(const ProtocolTexts& texts, Dls001Record& r, int istate, int itask, double t,
                double tout, int lowest_istate, int* itask_save, int neq, int itol, int iopt,
                bool record_neq, int* n) {
  if (istate < lowest_istate || istate > 3) {
    say(texts, *texts.m1, 1, istate);
    // The caller ignored a failure and called again: the run is aborted, and the call
    // returns the illegal-input status like every other refused call.
    if (istate < 0) say(texts, *texts.m303, 0, 0, 0, 0, 0.0, 0.0, 2);
    return Next::IllegalInput;
  }
  if (itask < 1 || itask > 5) {
    say(texts, *texts.m2, 1, itask);
    return Next::IllegalInput;
  }
  if (itask_save) *itask_save = itask;
  if (istate <= 1) {
    r.initdone = 0;
    if (tout == t) return Next::Return;
  } else if (r.initdone == 0) {
    say(texts, *texts.m3);
    return Next::IllegalInput;
  } else if (istate == 2) {
    return Next::Continue;
  }
  // A first or changed problem.
  if (neq <= 0) {
    say(texts, *texts.m4, 1, neq);
    return Next::IllegalInput;
  }
  if (istate == 3 && neq > r.neqn) {
    say(texts, *texts.m5, 2, r.neqn, neq);
    return Next::IllegalInput;
  }
  *n = neq;
  if (record_neq) r.neqn = neq;
  if (itol < 1 || itol > 4) {
    say(texts, *texts.m6, 1, itol);
    return Next::IllegalInput;
  }
  if (iopt < 0 || iopt > 1) {
    say(texts, *texts.m7, 1, iopt);
    return Next::IllegalInput;
  }
  return Next::Go;
}

Next read_optional_inputs(const ProtocolTexts& texts, Dls001Record& r, int iopt, bool start,
                          const double* rwork, int lrw, const int* iwork, int liw, double t,
                          double tout, double* h0) {
  static constexpr int kDefaultMaxOrder[3] = {0, 12, 5};  // by method (1 Adams, 2 BDF)
  static constexpr int kDefaultMxstep = 500;
  static constexpr int kDefaultMxhnil = 10;
  if (iopt == 0) {
    r.maxord = kDefaultMaxOrder[r.imeth];
    r.mxstep = kDefaultMxstep;
    r.mxhnil = kDefaultMxhnil;
    if (start) *h0 = 0.0;
    r.hmaxinv = 0.0;
    r.hmin = 0.0;
    return Next::Go;
  }
  auto slot_r = [&](int k) { return k <= lrw ? rwork[k - 1] : 0.0; };
  auto slot_i = [&](int k) { return k <= liw ? iwork[k - 1] : 0; };
  int maxord = slot_i(5);
  if (maxord < 0) {
    say(texts, *texts.m11, 1, maxord);
    return Next::IllegalInput;
  }
  if (maxord == 0) maxord = 100;
  r.maxord = maxord < kDefaultMaxOrder[r.imeth] ? maxord : kDefaultMaxOrder[r.imeth];
  const int mxstep = slot_i(6);
  if (mxstep < 0) {
    say(texts, *texts.m12, 1, mxstep);
    return Next::IllegalInput;
  }
  r.mxstep = mxstep == 0 ? kDefaultMxstep : mxstep;
  const int mxhnil = slot_i(7);
  if (mxhnil < 0) {
    say(texts, *texts.m13, 1, mxhnil);
    return Next::IllegalInput;
  }
  r.mxhnil = mxhnil == 0 ? kDefaultMxhnil : mxhnil;
  if (start) {
    *h0 = slot_r(5);
    if ((tout - t) * *h0 < 0.0) {
      say(texts, *texts.m14a, 0, 0, 0, 2, tout, t);
      say(texts, *texts.m14b, 0, 0, 0, 1, *h0);
      return Next::IllegalInput;
    }
  }
  const double hmax = slot_r(6);
  if (hmax < 0.0) {
    say(texts, *texts.m15, 0, 0, 0, 1, hmax);
    return Next::IllegalInput;
  }
  r.hmaxinv = hmax > 0.0 ? 1.0 / hmax : 0.0;
  const double hmin = slot_r(7);
  if (hmin < 0.0) {
    say(texts, *texts.m16, 0, 0, 0, 1, hmin);
    return Next::IllegalInput;
  }
  r.hmin = hmin;
  return Next::Go;
}

Next check_tolerances(const ProtocolTexts& texts, int n, int itol, const double* rtol,
                      const double* atol) {
  double rtoli = rtol[0];
  double atoli = atol[0];
  for (int i = 1; i <= n; ++i) {
    if (itol >= 3) rtoli = rtol[i - 1];
    if (itol == 2 || itol == 4) atoli = atol[i - 1];
    if (rtoli < 0.0) {
      say(texts, *texts.m19, 1, i, 0, 1, rtoli);
      return Next::IllegalInput;
    }
    if (atoli < 0.0) {
      say(texts, *texts.m20, 1, i, 0, 1, atoli);
      return Next::IllegalInput;
    }
  }
  return Next::Go;
}

Next check_start_tcrit(const ProtocolTexts& texts, int itask, double t, double tout,
                       const double* rwork, double* tcrit, double* h0) {
  if (itask != 4 && itask != 5) return Next::Go;
  *tcrit = rwork[0];
  if ((*tcrit - tout) * (tout - t) < 0.0) {
    say(texts, *texts.m25, 0, 0, 0, 2, *tcrit, tout);
    return Next::IllegalInput;
  }
  if (*h0 != 0.0 && (t + *h0 - *tcrit) * *h0 > 0.0) *h0 = *tcrit - t;
  return Next::Go;
}

Next initial_weights(const ProtocolTexts& texts, int n, int itol, const double* rtol,
                     const double* atol, const double* yh, double* ewt) {
  dewset_(&n, &itol, rtol, atol, yh, ewt);
  for (int i = 0; i < n; ++i) {
    if (ewt[i] <= 0.0) {
      say(texts, *texts.m21, 1, i + 1, 0, 1, ewt[i]);
      return Next::IllegalInput;
    }
  }
  for (int i = 0; i < n; ++i) ewt[i] = 1.0 / ewt[i];
  return Next::Go;
}

Next first_step(const ProtocolTexts& texts, Dls001Record& r, int n, int itol,
                const double* rtol, const double* atol, const double* y, double t, double tout,
                double norm(const int*, const double*, const double*), const double* ewt,
                double* col2, double h0) {
  if (h0 == 0.0 &&
      !starting_step(n, itol, rtol, atol, y, t, tout, r.uround, norm(&n, col2, ewt), &h0)) {
    say(texts, *texts.m22, 0, 0, 0, 2, tout, t);
    return Next::IllegalInput;
  }
  const double rh = std::fabs(h0) * r.hmaxinv;
  if (rh > 1.0) h0 = h0 / rh;
  r.h = h0;
  for (int i = 0; i < n; ++i) col2[i] *= h0;
  return Next::Go;
}

void start_counters(Dls001Record& r) {
  r.jstep = 0;
  r.nhwarn = 0;
  r.nst = 0;
  r.njeval = 0;
  r.nstcall = 0;
  r.nordu = 0;
  r.hu = 0.0;
  r.rctol = 0.3;
  r.mxcorit = 3;
  r.mxstpmat = 20;
  r.mxcvfail = 10;
}

Next continue_call(const ProtocolTexts& texts, Dls001Record& r, int itask, int istate,
                   double tout, const double* rwork, double* tcrit, bool* ihit,
                   bool stop_short, bool keep_restart) {
  switch (itask) {
    case 1:
      return (r.tcur - tout) * r.h >= 0.0 ? Next::Interpolate : Next::StepLoop;
    case 2:
      return Next::StepLoop;
    case 3: {
      const double tp = r.tcur - r.hu * (1.0 + 100.0 * r.uround);
      if ((tp - tout) * r.h > 0.0) {
        say(texts, *texts.m23, 1, itask, 0, 2, tout, tp);
        return Next::IllegalInput;
      }
      return (r.tcur - tout) * r.h < 0.0 ? Next::StepLoop : Next::CurrentState;
    }
    case 4:
      *tcrit = rwork[0];
      if ((r.tcur - *tcrit) * r.h > 0.0) {
        say(texts, *texts.m24, 0, 0, 0, 2, *tcrit, r.tcur);
        return Next::IllegalInput;
      }
      if ((*tcrit - tout) * r.h < 0.0) {
        say(texts, *texts.m25, 0, 0, 0, 2, *tcrit, tout);
        return Next::IllegalInput;
      }
      if ((r.tcur - tout) * r.h >= 0.0) return Next::Interpolate;
      break;
    default:  // 5
      *tcrit = rwork[0];
      if ((r.tcur - *tcrit) * r.h > 0.0) {
        say(texts, *texts.m24, 0, 0, 0, 2, *tcrit, r.tcur);
        return Next::IllegalInput;
      }
      break;
  }
  // Critical time ahead: stop on it or shorten the step to it.
  *ihit = critical_time_hit(r, *tcrit);
  if (*ihit || stop_short) return Next::CurrentState;
  if (shorten_to_critical_time(r, *tcrit) && istate == 2 && !(keep_restart && r.jstep < 0)) {
    r.jstep = -2;
  }
  return Next::StepLoop;
}

Next after_step(Dls001Record& r, int itask, double tout, double tcrit, bool* ihit,
                bool keep_restart) {
  const bool reached = (r.tcur - tout) * r.h >= 0.0;
  switch (itask) {
    case 1:
      return reached ? Next::Interpolate : Next::StepLoop;
    case 2:
      return Next::CurrentState;
    case 3:
      return reached ? Next::CurrentState : Next::StepLoop;
    case 4:
      if (reached) return Next::Interpolate;
      *ihit = critical_time_hit(r, tcrit);
      if (*ihit) return Next::CurrentState;
      if (shorten_to_critical_time(r, tcrit) && !(keep_restart && r.jstep < 0)) r.jstep = -2;
      return Next::StepLoop;
    default:  // 5
      *ihit = critical_time_hit(r, tcrit);
      return Next::CurrentState;
  }
}

Next check_step_limit(const ProtocolTexts& texts, const Dls001Record& r, int* istate) {
  if (r.nst - r.nstcall < r.mxstep) return Next::Go;
  say(texts, *texts.m201a);
  say(texts, *texts.m201b, 1, r.mxstep, 0, 1, r.tcur);
  *istate = -1;
  return Next::Failure;
}

Next renew_weights(const ProtocolTexts& texts, const Dls001Record& r, int n, int itol,
                   const double* rtol, const double* atol, const double* yh, double* ewt,
                   int* istate) {
  dewset_(&n, &itol, rtol, atol, yh, ewt);
  for (int i = 0; i < n; ++i) {
    if (ewt[i] <= 0.0) {
      say(texts, *texts.m202, 1, i + 1, 0, 2, r.tcur, ewt[i]);
      *istate = -6;
      return Next::Failure;
    }
  }
  for (int i = 0; i < n; ++i) ewt[i] = 1.0 / ewt[i];
  return Next::Go;
}

Next check_accuracy(const ProtocolTexts& texts, Dls001Record& r, int n, const double* yh,
                    const double* ewt, double norm(const int*, const double*, const double*),
                    double* rwork, int* istate) {
  double tolsf = r.uround * norm(&n, yh, ewt);
  if (tolsf > 1.0) {
    tolsf = tolsf * 2.0;
    rwork[13] = tolsf;
    if (r.nst == 0) {
      say(texts, *texts.m26a);
      say(texts, *texts.m26b, 0, 0, 0, 1, tolsf);
      return Next::IllegalInput;
    }
    say(texts, *texts.m203a);
    say(texts, *texts.m203b, 0, 0, 0, 2, r.tcur, tolsf);
    *istate = -2;
    return Next::Failure;
  }
  if (r.tcur + r.h == r.tcur) {
    r.nhwarn += 1;
    if (r.nhwarn <= r.mxhnil) {
      say(texts, *texts.m101a);
      say(texts, *texts.m101b);
      say(texts, *texts.m101c, 0, 0, 0, 2, r.tcur, r.h);
      if (r.nhwarn == r.mxhnil) {
        say(texts, *texts.m102a);
        say(texts, *texts.m102b, 1, r.mxhnil);
      }
    }
  }
  return Next::Go;
}

Next step_failed(const ProtocolTexts& texts, const Dls001Record& r, int n, const double* acor,
                 const double* ewt, int* iwork, int* istate) {
  if (r.kstep == -1) {
    say(texts, *texts.m204a);
    say(texts, *texts.m204b, 0, 0, 0, 2, r.tcur, r.h);
    *istate = -4;
  } else {
    say(texts, *texts.m205a);
    say(texts, *texts.m205b);
    say(texts, *texts.m205c, 0, 0, 0, 2, r.tcur, r.h);
    *istate = -5;
  }
  iwork[15] = largest_error_component(n, acor, ewt);
  return Next::Failure;
}

Next return_at_tout(const ProtocolTexts& texts, const Dls001Record& r, int itask,
                    const double* tout, const double* yh, double* y, double* t, int* istate) {
  const int zero = 0;
  int iflag = 0;
  jorvak_dintdy_(tout, &zero, yh, &r.nyhist, y, &iflag);
  if (iflag != 0) {
    say(texts, *texts.m27, 1, itask, 0, 1, *tout);
    return Next::IllegalInput;
  }
  *t = *tout;
  *istate = 2;
  return Next::Go;
}

Next end_call(const ProtocolTexts& texts, const Dls001Record& r, Next next, int n, int itask,
              const double* tout, const double* yh, bool ihit, double tcrit, double* y,
              double* t, int* istate) {
  switch (next) {
    case Next::Interpolate:
      return return_at_tout(texts, r, itask, tout, yh, y, t, istate);
    case Next::CurrentState:
      return_current_state(r, n, yh, itask, ihit, tcrit, y, t, istate);
      return Next::Go;
    case Next::Failure:
      return_failure_state(r, n, yh, y, t);
      return Next::Go;
    default:
      return next;
  }
}

void residual_after_failure(const ProtocolTexts& texts, const MessageText& m210a,
                            const MessageText& m210b, odepack_res_t res, int* neq,
                            Dls001Record& r, int n, const double* yh, double* rwork, double* y,
                            double* ydot, int istate) {
  if (istate != -1 && istate != -4 && istate != -5 && istate != -9) return;
  double* s = rwork + (r.locfsv - 1);
  const double* c2 = yh + r.nyhist;
  for (int i = 0; i < n; ++i) {
    s[i] = c2[i] / r.h;
    y[i] = yh[i];
  }
  int ires = 1;
  res(neq, &r.tcur, y, s, ydot, &ires);
  r.nfeval += 1;
  if (ires > 1) {
    say(texts, m210a);
    say(texts, m210b, 1, ires);
  }
}

void return_current_state(const Dls001Record& r, int n, const double* yh, int itask,
                          bool ihit, double tcrit, double* y, double* t, int* istate) {
  return_failure_state(r, n, yh, y, t);
  if ((itask == 4 || itask == 5) && ihit) *t = tcrit;
  *istate = 2;
}

void return_failure_state(const Dls001Record& r, int n, const double* yh, double* y,
                          double* t) {
  for (int i = 0; i < n; ++i) y[i] = yh[i];
  *t = r.tcur;
}

void write_step_data(const Dls001Record& r, double* rwork, int* iwork) {
  rwork[10] = r.hu;
  rwork[11] = r.h;
  rwork[12] = r.tcur;
  iwork[10] = r.nst;
  iwork[11] = r.nfeval;
  iwork[12] = r.njeval;
  iwork[13] = r.nordu;
  iwork[14] = r.nord;
}

}  // namespace protocol
}  // namespace odepack
}  // namespace Jorvak
