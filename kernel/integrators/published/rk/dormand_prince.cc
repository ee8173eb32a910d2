/*
 * Turns the raw option slots of a call into checked settings, then supplies the decisions the step
 * loop needs: whether another step may start, whether the problem looks stiff, and how long the
 * next step may be. The option reader comes first, since the step limit, rounding unit and message
 * unit it resolves are what the later checks take as arguments. Counting for the stiffness test
 * lives in the monitor object, while the place where it last fired is kept per thread until it is
 * collected.
 */
#include "kernel/integrators/published/rk/dormand_prince.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/integrators/published/rk/message_unit.h"
#include "kernel/integrators/published/rk/work_array.h"

namespace Jorvak {
namespace rk {

bool readDormandPrinceOptions(const DormandPrinceDefaults& defaults, int n, int iout, double x,
                              double xend, const double* work, int lwork, int* iwork,
                              int liwork, DormandPrinceOptions& o) {
  // A failed check only sets the flag and reading goes on, so one call reports every inconsistent
  // option it finds.
  const int lw = lwork;
  const int liw = liwork;
  bool failed = false;

  // The unit is resolved before anything else because the checks below print on it; a negative
  // value stays negative and silences them.
  o.unit = option(iwork, liw, 3);
  if (o.unit == 0) o.unit = 6;
  const int unit = o.unit;

  o.nmax = option(iwork, liw, 1);
  if (o.nmax == 0) {
    o.nmax = 100000;
  } else if (o.nmax < 0) {
    if (unit > 0) MessageLine(unit).text(" WRONG INPUT IWORK(1)=").integer(o.nmax);
    failed = true;
  }

  // A choice without coefficients of its own is refused rather than run with none.
  o.method = option(iwork, liw, 2);
  if (o.method == 0) o.method = 1;
  if (o.method <= 0 || o.method > defaults.coefficientChoices) {
    if (unit > 0) MessageLine(unit).text(" CURIOUS INPUT IWORK(2)=").integer(option(iwork, liw, 2));
    failed = true;
  }

  // A negative value puts the interval beyond the number of steps stepMayBeTaken allows, so
  // StiffnessMonitor::due never finds a positive accepted count divisible by it.
  o.nstiff = option(iwork, liw, 4);
  if (o.nstiff == 0) o.nstiff = 1000;
  if (o.nstiff < 0) o.nstiff = o.nmax + 10;

  o.ndc = option(iwork, liw, 5);
  const int ndc = o.ndc;
  if (ndc < 0 || ndc > n) {
    if (unit > 0) MessageLine(unit).text(" CURIOUS INPUT IWORK(5)=").integer(ndc);
    failed = true;
  } else {
    // With ndc = n the caller's list is overwritten by the identity before the range check reads
    // it: for n = 3, IWORK(21..23) becomes 1, 2, 3.
    if (ndc > 0 && iout < 2 && unit > 0)
      MessageLine(unit).text(" WARNING: PUT IOUT=2 FOR DENSE OUTPUT ");
    // The list is filled only where the array holds it; a short array is reported below.
    if (ndc == n && liw >= ndc + 20)
      for (int i = 1; i <= n; ++i) iwork[20 + i - 1] = i;
    // Dense output reads the components named in the list: a number outside 1..n would
    // index past the solution, so it is refused like the other inconsistent input.
    if (iout >= 2 && liw >= ndc + 20) {
      for (int j = 1; j <= ndc; ++j) {
        const int comp = iwork[20 + j - 1];
        if (comp < 1 || comp > n) {
          if (unit > 0)
            MessageLine(unit).text(" CURIOUS INPUT FOR DENSE COMPONENT IWORK(").integer(20 + j)
                .text(")=").integer(comp);
          failed = true;
        }
      }
    }
  }

  // Both bounds are exclusive, and the message shows the slot as the caller set it.
  o.uround = option(work, lw, 1);
  if (o.uround == 0.0) o.uround = 2.3e-16;
  if (o.uround <= 1e-35 || o.uround >= 1.0) {
    if (unit > 0)
      MessageLine(unit).text(" WHICH MACHINE DO YOU HAVE? YOUR UROUND WAS:").real(option(work, lw, 1));
    failed = true;
  }

  o.safe = option(work, lw, 2);
  if (o.safe == 0.0) o.safe = 0.9;
  if (o.safe >= 1.0 || o.safe <= 1e-4) {
    if (unit > 0)
      MessageLine(unit).text(" CURIOUS INPUT FOR SAFETY FACTOR WORK(2)=").real(option(work, lw, 2));
    failed = true;
  }

  o.facMin = option(work, lw, 3);
  if (o.facMin == 0.0) o.facMin = defaults.facMin;
  o.facMax = option(work, lw, 4);
  if (o.facMax == 0.0) o.facMax = defaults.facMax;

  // Zero already means the default, so a negative value is the way to ask for a beta of exactly 0.
  o.beta = option(work, lw, 5);
  if (o.beta == 0.0) {
    o.beta = defaults.beta;
  } else if (o.beta < 0.0) {
    o.beta = 0.0;
  } else if (o.beta > 0.2) {
    if (unit > 0) MessageLine(unit).text(" CURIOUS INPUT FOR BETA: WORK(5)=").real(o.beta);
    failed = true;
  }

  // The default keeps the sign of the integration direction, whereas stepAfterAcceptance compares
  // a magnitude with its hmax and so needs a non-negative one.
  o.hmax = option(work, lw, 6);
  if (o.hmax == 0.0) o.hmax = xend - x;
  o.h = option(work, lw, 7);

  // Computed in 64 bits so that a large n cannot overflow the products. With 8 vectors and 5
  // coefficients, n = 3 and ndc = 3 need 24 + 15 + 20 = 59 elements.
  const long long needWork = static_cast<long long>(defaults.workVectors) * n +
                             static_cast<long long>(defaults.denseCoefficients) * ndc + 20;
  if (needWork > lw) {
    if (unit > 0)
      MessageLine(unit).text(" INSUFFICIENT STORAGE FOR WORK, MIN. LWORK=").integer(static_cast<int>(needWork));
    failed = true;
  }
  const long long needIwork = static_cast<long long>(ndc) + 20;
  if (needIwork > liw) {
    if (unit > 0)
      MessageLine(unit).text(" INSUFFICIENT STORAGE FOR IWORK, MIN. LIWORK=").integer(static_cast<int>(needIwork));
    failed = true;
  }
  return !failed;
}

bool stepMayBeTaken(const char* exitText, const char* tooSmallText, int unit, int nstep,
                    int nmax, double x, double h, double uround, int* idid) {
  if (nstep > nmax) {
    if (unit > 0) {
      MessageLine(unit).text(exitText).exitPoint(x);
      MessageLine(unit).text(" MORE THAN NMAX =").integer(nmax).text("STEPS ARE NEEDED");
    }
    *idid = -2;
    return false;
  }
  // A step this short hardly moves x in floating point. At x = 1 with uround = 2.3e-16, steps up
  // to about 2.3e-15 are refused; at x = 0 only h = 0 is.
  if (0.1 * std::fabs(h) <= std::fabs(x) * uround) {
    if (unit > 0) {
      MessageLine(unit).text(exitText).exitPoint(x);
      MessageLine(unit).text(tooSmallText).real(h);
    }
    *idid = -3;
    return false;
  }
  return true;
}

namespace {
thread_local double stiffnessNoticedAt = std::numeric_limits<double>::quiet_NaN();
}

// Reading clears the notice, so a second call returns NaN until a monitor on this thread fires
// again.
double takeStiffnessNotice() {
  const double x = stiffnessNoticedAt;
  stiffnessNoticedAt = std::numeric_limits<double>::quiet_NaN();
  return x;
}

bool StiffnessMonitor::record(double num, double den, double hScale, double threshold, int unit,
                              double x) {
  // A zero den leaves the previous estimate in force, which is 0 before the first one, and avoids
  // the division.
  if (den > 0.0) hlamb_ = hScale * std::sqrt(num / den);
  if (hlamb_ > threshold) {
    nonStiff_ = 0;
    ++stiff_;
    // Equality rather than >= gives one message per stiff phase, as the count may run past 15. The
    // place is noted before the unit is looked at, so it is also available when the call ends
    // here.
    if (stiff_ == 15) {
      stiffnessNoticedAt = x;
      if (unit <= 0) return false;
      MessageLine(unit).text(" THE PROBLEM SEEMS TO BECOME STIFF AT X = ").real(x);
    }
  } else {
    // Five non-stiff estimates leave the stiff count standing, so 14 stiff, 5 non-stiff and 1
    // stiff still reach 15; a sixth in a row clears it, and the test falls back to its regular
    // interval.
    ++nonStiff_;
    if (nonStiff_ == 6) stiff_ = 0;
  }
  return true;
}

double stepAfterAcceptance(double hnew, double h, double hmax, double direction, bool& reject) {
  if (std::fabs(hnew) > hmax) hnew = direction * hmax;
  // Growth is barred right after a rejection: if h = 0.1 was accepted on the retry and 0.3 is
  // proposed, the result is 0.1. Clearing the flag lets the following step grow again.
  if (reject) {
    hnew = direction * std::min(std::fabs(hnew), std::fabs(h));
    reject = false;
  }
  return hnew;
}

}  // namespace rk
}  // namespace Jorvak
