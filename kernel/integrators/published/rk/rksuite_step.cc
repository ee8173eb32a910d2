// RKSUITE: one step attempt of the selected pair, and the global error assessment that
// integrates every accepted step again with smaller steps.
#include <array>
#include <cmath>
#include <utility>

#include "kernel/integrators/published/rk/rk_internal.h"

namespace Jorvak {
namespace rksuite {

namespace {

// Stage vector of (0-based) stage i >= 1.
inline double* stageVector(double* stages, int neq, int i) {
  return stages + static_cast<long>(rkcom4_.ptr[i]) * neq;
}

// The derivative of stage j (0-based): y' at t for the first stage.
inline const double* stageDerivative(const StepVectors& v, int neq, int j) {
  return j == 0 ? v.yp : stageVector(v.stages, neq, j);
}

// out = base + sum over the N listed terms of (scale * coefficient) * k_j (k: the stage
// derivatives; base may be null: zero). The components go in blocks of four held in
// registers with the terms inside (small systems are the common case); each component sums
// its terms in the listed order, so the roundings depend neither on the block nor on N
// being known here.
template <int N>
void combineN(const Terms& terms, double scale, const double* const* k, const double* base,
              double* out, int neq) {
  const double* kq[N > 0 ? N : 1];
  double cq[N > 0 ? N : 1];
  for (int q = 0; q < N; ++q) {
    kq[q] = k[terms.j[q]];
    cq[q] = scale * terms.c[q];
  }
  int l = 0;
  for (; l + 4 <= neq; l += 4) {
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    if (base) {
      s0 = base[l];
      s1 = base[l + 1];
      s2 = base[l + 2];
      s3 = base[l + 3];
    }
    for (int q = 0; q < N; ++q) {
      const double c = cq[q];
      const double* kl = kq[q] + l;
      s0 += c * kl[0];
      s1 += c * kl[1];
      s2 += c * kl[2];
      s3 += c * kl[3];
    }
    out[l] = s0;
    out[l + 1] = s1;
    out[l + 2] = s2;
    out[l + 3] = s3;
  }
  for (; l < neq; ++l) {
    double s = base ? base[l] : 0.0;
    for (int q = 0; q < N; ++q) s += cq[q] * kq[q][l];
    out[l] = s;
  }
}

using Combine = void (*)(const Terms&, double, const double* const*, const double*, double*,
                         int);

template <int... N>
constexpr std::array<Combine, sizeof...(N)> combiners(std::integer_sequence<int, N...>) {
  return {&combineN<N>...};
}
// The sum of every length up to the thirteen stages.
constexpr auto combineOf = combiners(std::make_integer_sequence<int, 14>());

inline void combine(const Terms& terms, double scale, const double* const* k,
                    const double* base, double* out, int neq) {
  combineOf[terms.n](terms, scale, k, base, out, neq);
}

inline double larger(double a, double b) { return a > b ? a : b; }

// Weighted max norm of a vector, and of the difference of two.
double wnorm(const double* u, const double* w, int neq) {
  double s = 0.0;
  for (int l = 0; l < neq; ++l) s = larger(s, std::fabs(u[l]) / w[l]);
  return s;
}

// The first-step scale test after stage i (1 or 2, 0-based): a local Lipschitz estimate
// from the stage against the step's start; true when h had to be reduced.
bool scaleTest(const StepVectors& v, int neq, int i, double t, double tend, double* h,
               const double* arg) {
  const JorvakRkcom5Record& p = rkcom5_;
  const double* k = stageDerivative(v, neq, i);
  double argdif = 0.0, fdiff = 0.0, scl = 0.0, sclarg = 0.0;
  for (int l = 0; l < neq; ++l) {
    const double w = std::fmax(v.weights[l], std::fabs(arg[l]));
    argdif = std::fmax(argdif, std::fabs(arg[l] - v.y[l]) / w);
    fdiff = std::fmax(fdiff, std::fabs(k[l] - v.yp[l]) / w);
    scl = std::fmax(scl, std::fabs(v.y[l]) / w);
    sclarg = std::fmax(sclarg, std::fabs(arg[l]) / w);
  }
  const double span = std::fabs(tend - t);
  const double tstage = t + rkcom4_.c[i] * *h;
  argdif = std::fmax(argdif, std::fabs(tstage - t) / span);
  const double biggest = std::fmax(std::fmax(scl, sclarg),
                                   std::fmax(std::fabs(t) / span, std::fabs(tstage) / span));
  const double habs = std::fabs(*h);
  if (argdif > rkcom7_.rndoff * biggest && habs * fdiff > p.stbrad * argdif) {
    const double ratio = std::fmin(0.5, std::fmax(0.125, p.stbrad * argdif / (habs * fdiff)));
    *h *= ratio;
    return true;
  }
  return false;
}

}  // namespace

void step(Derivative f, int neq, double t, const StepVectors& v, double tol, double* h,
          double* err, double hmin, bool mainStep, bool* firstStepScale, bool* last) {
  const JorvakRkcom4Record& m = rkcom4_;
  const JorvakRkcom5Record& p = rkcom5_;
  const PairTerms& terms = pairTerms;
  const double tend = rkcom1_.tend;
  const double* thres = v.thresholds;
  // The stage derivatives, located once per attempt.
  const double* k[13];
  for (int j = 0; j < m.nstage; ++j) k[j] = stageDerivative(v, neq, j);
  for (;;) {
    if (*firstStepScale)
      for (int l = 0; l < neq; ++l) v.weights[l] = std::fmax(thres[l], std::fabs(v.y[l]));
    bool restart = false;
    for (int i = 1; i < m.nstage && !restart; ++i) {
      double* arg = v.ynew;
      combine(terms.stage[i], *h, k, v.y, arg, neq);
      // The cheap second estimate of the (4,5) pair, before the seventh stage is evaluated.
      if (mainStep && m.method == 2 && i == 6) {
        combine(terms.second, std::fabs(*h), k, nullptr, v.errest, neq);
        double e = 0.0;
        for (int l = 0; l < neq; ++l) {
          const double w = larger(thres[l], 0.5 * (std::fabs(v.y[l]) + std::fabs(arg[l])));
          e = larger(e, std::fabs(v.errest[l]) / w);
        }
        if (e > tol) {
          *err = e;
          return;
        }
      }
      const double tstage = (m.c[i] == 1.0 && *last) ? tend : t + m.c[i] * *h;
      f(&tstage, arg, stageVector(v.stages, neq, i));
      ++rkcom2_.nfcn;
      if (*firstStepScale && (i == 1 || i == 2)) {
        if (std::fabs(*h) <= hmin) {
          *h = std::copysign(hmin, *h);
          *firstStepScale = false;
        } else if (scaleTest(v, neq, i, t, tend, h, arg)) {
          *last = false;
          restart = true;
        }
      }
    }
    if (restart) continue;
    break;
  }
  // The new solution (the last argument for pairs that are first same as last) and the
  // local error estimate.
  if (!p.fsal) combine(terms.propagated, *h, k, v.y, v.ynew, neq);
  combine(terms.estimate, *h, k, nullptr, v.errest, neq);
  if (!mainStep) {
    *err = wnorm(v.errest, v.weights, neq);
    return;
  }
  // The new weights and the weighted norm in one pass.
  double e = 0.0;
  for (int l = 0; l < neq; ++l) {
    const double w = larger(thres[l], 0.5 * (std::fabs(v.y[l]) + std::fabs(v.ynew[l])));
    v.weights[l] = w;
    e = larger(e, std::fabs(v.errest[l]) / w);
  }
  *err = e;
}

void truerr(Derivative f, double* work, int* ier, int* nrec) {
  JorvakRkcom2Record& g = rkcom2_;
  JorvakRkcom6Record& e = rkcom6_;
  const JorvakRkcom3Record& l = rkcom3_;
  const JorvakRkcom5Record& p = rkcom5_;
  const int neq = rkcom1_.neq;
  const double tol = rkcom1_.tol;
  double* ys = work + e.y - 1;
  double* yps = work + e.yp - 1;
  const double* y = work + l.y - 1;
  const double* wt = work + l.weights - 1;
  double* sums = work + e.errorSums - 1;
  const double hsec = g.hOld / p.nsec;
  const double hmin = std::fmax(p.toosml * std::fmax(std::fabs(g.tOld), std::fabs(g.t)),
                                rkcom7_.tiny);
  bool reliable = std::fabs(hsec) >= hmin;
  const int nfcnBefore = g.nfcn;
  double ts = g.tOld;
  int large = 0;
  for (int k = 0; reliable && k < p.nsec; ++k) {
    bool last = k == p.nsec - 1 && g.last;
    bool noScale = false;
    double h = hsec;
    double err = 0.0;
    StepVectors v{ys, yps, work + e.stages - 1, work + e.yNew - 1, work + e.errorEstimate - 1,
                  const_cast<double*>(wt), work + l.thresholds - 1};
    step(f, neq, ts, v, tol, &h, &err, hmin, false, &noScale, &last);
    if (err >= tol / p.nsec) reliable = false;
    if (err > tol / 10.0 && ++large >= 2) reliable = false;
    const double* ynew = work + e.yNew - 1;
    for (int i = 0; i < neq; ++i) ys[i] = ynew[i];
    ts = k == p.nsec - 1 ? g.t : ts + hsec;
    if (p.fsal) {
      const double* klast = v.stages + static_cast<long>(rkcom4_.ptr[rkcom4_.nstage - 1]) * neq;
      for (int i = 0; i < neq; ++i) yps[i] = klast[i];
    } else {
      f(&ts, ys, yps);
      ++g.nfcn;
    }
  }
  e.gnfcn += g.nfcn - nfcnBefore;
  g.nfcn = nfcnBefore;
  if (reliable) {
    double diff = 0.0;
    for (int i = 0; i < neq; ++i) {
      const double d = (ys[i] - y[i]) / wt[i];
      sums[i] += d * d;
      diff = std::fmax(diff, std::fabs(d));
    }
    if (diff > e.maxerr) {
      e.maxerr = diff;
      e.locmax = g.t;
    }
    if (e.maxerr > 0.1) reliable = false;
  }
  if (reliable) return;

  // Undo the step: back to its start (the old derivative waits in the new-solution vector).
  double* yy = work + l.y - 1;
  double* yp = work + l.yp - 1;
  const double* yold = work + l.yOld - 1;
  const double* ypold = work + l.yNew - 1;
  for (int i = 0; i < neq; ++i) {
    yy[i] = yold[i];
    yp[i] = ypold[i];
  }
  g.t = g.tOld;
  g.h = g.hOld;
  --g.okstp;
  g.last = 0;
  e.failed = 1;
  *ier = 6;
  char r[14];
  if (g.okstp >= 2) {
    record(0, " ** The global error assessment may not be reliable for T past ");
    record(1, " ** TNOW = %s.  The integration is being terminated.", realD(g.t, r));
  } else {
    record(0, " ** The global error assessment algorithm failed at the start");
    record(1, " ** the integration.  The integration is being terminated.");
  }
  *nrec = 2;
}

}  // namespace rksuite
}  // namespace Jorvak
