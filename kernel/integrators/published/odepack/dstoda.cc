// What the switching step of DLSODA and DLSODAR (dstoda_, run by the step core in
// dstode.cc) adds: the start of the switch bookkeeping, the switch test that moves to
// the method promising the clearly larger step, and the weighted max-norms.

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/odepack/odepack_internal.h"

extern "C" {
// After start_method_switching has filled two tables of error coefficients, switch_method compares
// the step ratios Adams and BDF would allow. If the other method wins, it rewrites method, order
// and corrector in dls001_ and hands back the ratio for the caller to rescale with. Both functions
// share dls001_ and dlsa01_, so the start must run before the first test. The vector norm feeds
// the error estimates.
Dlsa01Record dlsa01_;
}

namespace Jorvak {
namespace odepack {

namespace {

// Step ratio for an error norm d of a method whose error behaves like h^(1/x).
double ratio_for(double d, double x) { return 1.0 / (1.2 * std::pow(d, x) + 0.0000012); }

}  // namespace

void start_method_switching() {
  Dls001Record& r = dls001_;
  Dlsa01Record& a = dlsa01_;
  a.swcount = 20;
  a.stablim = 0;
  a.stifest = 0.0;
  a.stiflast = 0.0;
  a.swratio = 5.0;
  int meth = 2;
  dcfode_(&meth, &r.ltab[0][0], &r.ttab[0][0]);
  // dsm times ttab[k-1][1] is the norm of acor, and ltab[k-1][k] scales it to the change in the
  // last history column. Quotients of these products therefore turn one method's error into the
  // other's.
  for (int k = 1; k <= 5; ++k) a.bdcoef[k - 1] = r.ttab[k - 1][1] * r.ltab[k - 1][k];
  meth = 1;
  dcfode_(&meth, &r.ltab[0][0], &r.ttab[0][0]);
  for (int k = 1; k <= 12; ++k) a.adcoef[k - 1] = r.ttab[k - 1][1] * r.ltab[k - 1][k];
}

// A refusal changes nothing, so swcount stays negative and the test runs again after the next
// successful step.
bool switch_method(const double* yh, std::ptrdiff_t nyh, const double* ewt, double dsm,
                   double pnorm, double* rh) {
  Dls001Record& r = dls001_;
  Dlsa01Record& a = dlsa01_;
  const int n = r.neqn;
  const int l = r.ncol;
  if (r.imeth == 1) {
    if (r.nord > 5) return false;
    double rh2 = 2.0;
    int q2 = std::min(r.nord, a.mxords);
    // With the error at roundoff or no Lipschitz estimate the ratios say little, so only a set
    // stablim forces the switch, with ratio 2.
    if (dsm > 100.0 * pnorm * r.uround && a.stifest != 0.0) {
      double rh1 = ratio_for(dsm, 1.0 / l);
      double rh1it = 2.0 * rh1;
      const double pdh = a.stiflast * std::fabs(r.h);
      if (pdh * rh1 > 0.00001) rh1it = stability_bound(r.nord) / pdh;
      rh1 = std::min(rh1, rh1it);
      if (r.nord > a.mxords) {
        q2 = a.mxords;
        const double dm2 =
            dmnorm_(&n, yh + static_cast<std::ptrdiff_t>(a.mxords + 1) * nyh, ewt) /
            a.bdcoef[a.mxords - 1];
        rh2 = ratio_for(dm2, 1.0 / (a.mxords + 1));
      } else {
        q2 = r.nord;
        const double dm2 = dsm * a.adcoef[r.nord - 1] / a.bdcoef[r.nord - 1];
        rh2 = ratio_for(dm2, 1.0 / l);
      }
      if (rh2 < a.swratio * rh1) return false;
    } else if (a.stablim == 0) {
      return false;
    }
    *rh = rh2;
    a.swcount = 20;
    r.imeth = 2;
    r.icorr = a.jtstiff;
    a.stiflast = 0.0;
    r.nord = q2;
    r.ncol = q2 + 1;
    return true;
  }

  int q1 = r.nord;
  double dm1 = 0.0, x1 = 1.0 / l;
  if (a.mxordn < r.nord) {
    q1 = a.mxordn;
    dm1 = dmnorm_(&n, yh + static_cast<std::ptrdiff_t>(a.mxordn + 1) * nyh, ewt) /
          a.adcoef[a.mxordn - 1];
    x1 = 1.0 / (a.mxordn + 1);
  } else {
    dm1 = dsm * a.bdcoef[r.nord - 1] / a.adcoef[r.nord - 1];
  }
  double rh1 = ratio_for(dm1, x1);
  double rh1it = 2.0 * rh1;
  const double pdh = a.jacnorm * std::fabs(r.h);
  if (pdh * rh1 > 0.00001) rh1it = stability_bound(q1) / pdh;
  rh1 = std::min(rh1, rh1it);
  const double rh2 = ratio_for(dsm, 1.0 / l);
  // With swratio 5, leaving BDF needs only rh1 >= rh2, while leaving Adams needs rh2 >= 5 rh1.
  // Ratios 0.9 and 1 stay with BDF, as 4.5 < 5.
  if (rh1 * a.swratio < 5.0 * rh2) return false;
  // An Adams step that small would be limited by roundoff.
  if (std::pow(std::max(0.001, rh1), x1) * dm1 <= 1000.0 * r.uround * pnorm) return false;
  *rh = rh1;
  a.swcount = 20;
  r.imeth = 1;
  r.icorr = 0;
  a.stiflast = 0.0;
  r.nord = q1;
  r.ncol = q1 + 1;
  return true;
}

}  // namespace odepack
}  // namespace Jorvak

extern "C" {

double dmnorm_(const int* n, const double* v, const double* w) {
  double vm = 0.0;
  for (int i = 0; i < *n; ++i) vm = std::max(vm, std::fabs(v[i]) * w[i]);
  return vm;
}

// Matrix norm induced by dmnorm_, for column-major storage. Weights 1 and 2 with first row 3, 4
// give (3/1 + 4/2) * 1 = 5 for that row.
double dfnorm_(const int* n, const double* a, const double* w) {
  const std::ptrdiff_t ld = *n;
  double an = 0.0;
  for (int i = 0; i < *n; ++i) {
    double sum = 0.0;
    for (int j = 0; j < *n; ++j) sum += std::fabs(a[i + j * ld]) / w[j];
    an = std::max(an, sum * w[i]);
  }
  return an;
}

double dbnorm_(const int* n, const double* a, const int* nra, const int* ml, const int* mu,
               const double* w) {
  const std::ptrdiff_t ld = *nra;
  double an = 0.0;
  for (int i = 1; i <= *n; ++i) {
    double sum = 0.0;
    const int j1 = std::max(i - *ml, 1);
    const int j2 = std::min(i + *mu, *n);
    for (int j = j1; j <= j2; ++j) {
      // Diagonals lie in band row mu, counted from 0: with mu = 1, element (1, 2) is row 0 of the
      // second column.
      sum += std::fabs(a[(i - j + *mu) + (j - 1) * ld]) / w[j - 1];
    }
    an = std::max(an, sum * w[i - 1]);
  }
  return an;
}

}  // extern "C"
