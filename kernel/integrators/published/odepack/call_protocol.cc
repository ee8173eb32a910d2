// The stages of the call protocol that the drivers of the family share: continuation by
// ITASK, the checks at the top of the step loop, a failed step and the returns. Each
// driver hands over its own texts (every driver names itself in them).

#include <cstring>

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace Jorvak {
namespace odepack {
namespace protocol {

void say(const ProtocolTexts& texts, const MessageText& msg, int nival, int i1, int i2,
         int nrval, double r1, double r2) {
  const std::size_t k = texts.rename ? std::strlen(texts.rename) : 0;
  if (k == 0 || static_cast<std::size_t>(msg.length) < k ||
      std::strncmp(msg.text, texts.rename, k) != 0) {
    print_message(msg, texts.text_length, 0, nival, i1, i2, nrval, r1, r2);
    return;
  }
  char text[kTextLength80 + 1] = {};
  const int len = msg.length < kTextLength80 ? msg.length : kTextLength80;
  std::memcpy(text, msg.text, strnlen(msg.text, static_cast<std::size_t>(len)));
  std::memcpy(text, texts.as, k);
  print_message(MessageText{text, msg.length, msg.number}, texts.text_length, 0, nival, i1,
                i2, nrval, r1, r2);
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
