#include "kernel/integrators/adams_stiffness.h"

#include <cmath>

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace Jorvak {

bool AdamsStiffness::heldByStability(int q, double c, double d) {
  if (q < 1 || q > 5 || !(c > 0)) return false;
  const double byError = 1 / (1.2 * std::pow(d, 1.0 / (q + 1)) + 1.2e-6);
  return byError * c >= 5 * odepack::stability_bound(q);
}

AdamsStiffness::Verdict AdamsStiffness::afterStep(double t, int q, double c, bool measured, double d) {
  if (!measured) return Verdict::goesOn;
  if (!heldByStability(q, c, d)) {
    if (++otherSteps == 6) stiffSteps = 0;
    return Verdict::goesOn;
  }
  otherSteps = 0;
  if (stiffSteps++ == 0) since = t;
  if (stiffSteps >= stiffStepsToStop) return Verdict::staysStiff;
  if (stiffSteps < stiffStepsToNotice || noticed) return Verdict::goesOn;
  noticed = true;
  return Verdict::becameStiff;
}

AdamsStiffness::Verdict AdamsStiffness::afterLsodeStep(double t, int n, const double *rwork, const int *iwork,
                                                       bool restarted) {
  Dls001Record record;
  const int save = 1;
  dsrcom_(reinterpret_cast<double *>(&record), &record.initdone, &save);
  // A call that starts the code evaluates the derivative once before its step; each corrector
  // iteration after the first of a step measures the convergence rate.
  bool measured = !restarted && iwork[11] - evaluationsBefore >= 2;
  evaluationsBefore = iwork[11];
  const double *weights = rwork + record.locewt - 1;
  const double d = dvnorm_(&n, rwork + record.loccor - 1, weights);
  // An error estimate at the rounding of the solution tells nothing of the step its error allows
  // (a motion the method takes exactly, cut short at a kink of the right-hand side).
  if (!(d > 100 * record.uround * dvnorm_(&n, rwork + record.lochist - 1, weights))) measured = false;
  return afterStep(t, iwork[13], record.cvrate, measured, d);
}

bool AdamsCrawl::afterStep(double t) {
  if (!(steps++ > 0)) runStart = t;
  if (steps < crawlSteps) return false;
  const bool crawls = !told && t - runStart < crawlShare * span;
  if (crawls) {
    since = runStart;
    told = true;
  }
  steps = 0;
  return crawls;
}

} // namespace Jorvak
