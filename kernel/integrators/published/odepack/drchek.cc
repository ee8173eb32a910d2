// Root location of the ODEPACK drivers with root finding: the checks at the start of a
// problem, at the start of a continuation call and after every step (jorvak_drchek_),
// and the search for the first sign change of a vector of functions inside a bracket
// by an Illinois-weighted secant iteration (jorvak_droots_). The solution between mesh
// points comes from the interpolation of the history array. Nothing is printed and
// nothing allocated: the g vectors live in the driver's RWORK.

#include <cmath>
#include <cstddef>

#include "kernel/integrators/published/odepack/odepack_internal.h"

extern "C" {
Dlsr01Record dlsr01_;
}

namespace {

// A value counts as zero when |v| > 0 is false (so NaN does too); its sign is its sign
// bit, so -0 counts as negative.
bool is_zero(double v) { return !(std::fabs(v) > 0.0); }
bool sign_differs(double a, double b) { return std::signbit(a) != std::signbit(b); }

bool any_zero(const double* g, int ng) {
  for (int k = 0; k < ng; ++k) {
    if (is_zero(g[k])) return true;
  }
  return false;
}

void copy(const double* from, double* to, int ng) {
  for (int k = 0; k < ng; ++k) to[k] = from[k];
}

// Classifies the components between the left values gl and the right values gr: whether
// some right value is zero, and the sign change whose secant crosses zero furthest back
// from the right end (1-based, the first on ties; 0 without a sign change).
int strongest_sign_change(const double* gl, const double* gr, int ng, bool* zero) {
  *zero = false;
  int chosen = 0;
  double wmax = -1.0;
  for (int k = 0; k < ng; ++k) {
    if (is_zero(gr[k])) {
      *zero = true;
    } else if (sign_differs(gl[k], gr[k])) {
      const double w = std::fabs(gr[k] / (gr[k] - gl[k]));
      if (w > wmax) {
        wmax = w;
        chosen = k + 1;
      }
    }
  }
  return chosen;
}

}  // namespace

extern "C" {

void jorvak_droots_(const int* ng_arg, const double* hr_arg, int* jflag, double* x0,
                    double* x1, double* g0, double* g1, double* gx, double* x, int* jroot) {
  Dlsr01Record& s = dlsr01_;
  const int ng = *ng_arg;
  const double hr = *hr_arg;
  bool zero = false;

  if (*jflag != 1) {
    // First call of a search: is there anything in (x0, x1] at all?
    s.ichosen = strongest_sign_change(g0, g1, ng, &zero);
    if (s.ichosen == 0) {
      *x = *x1;
      copy(g1, gx, ng);
      if (zero) {
        for (int k = 0; k < ng; ++k) jroot[k] = is_zero(g1[k]) ? 1 : 0;
        *jflag = 3;
      } else {
        *jflag = 4;
      }
      return;
    }
    s.lastside = 1;
    s.secweight = 1.0;
  } else {
    // gx holds g at the trial point: it replaces one end of the bracket.
    const int prevside = s.lastside;
    const int prevchosen = s.ichosen;
    const int chosen = strongest_sign_change(g0, gx, ng, &zero);
    s.ichosen = chosen != 0 ? chosen : prevchosen;
    bool found = false;
    if (chosen != 0) {
      *x1 = s.xtrial;
      copy(gx, g1, ng);
      s.lastside = 1;
      found = std::fabs(*x1 - *x0) <= hr;
    } else if (zero) {
      *x1 = s.xtrial;
      copy(gx, g1, ng);
      found = true;
    } else {
      *x0 = s.xtrial;
      copy(gx, g0, ng);
      s.lastside = 0;
      found = std::fabs(*x1 - *x0) <= hr;
    }
    if (found) {
      *jflag = 2;
      *x = *x1;
      copy(g1, gx, ng);
      for (int k = 0; k < ng; ++k) {
        jroot[k] = (is_zero(g1[k]) || sign_differs(g1[k], g0[k])) ? 1 : 0;
      }
      return;
    }
    // Illinois: an end replaced twice in a row weighs the fixed end's value more.
    if (prevside != s.lastside) {
      s.secweight = 1.0;
    } else if (s.lastside == 1) {
      s.secweight *= 0.5;
    } else {
      s.secweight *= 2.0;
    }
  }

  // Secant trial point on the chosen component, kept at least hr/2 inside the bracket.
  const int k = s.ichosen - 1;
  const double width = *x1 - *x0;
  double x2 = *x1 - width * g1[k] / (g1[k] - s.secweight * g0[k]);
  const double fracint = std::fabs(width) / hr;
  const double fracsub = fracint <= 5.0 ? 0.5 / fracint : 0.1;
  if (std::fabs(x2 - *x0) < 0.5 * hr) x2 = *x0 + fracsub * width;
  if (std::fabs(*x1 - x2) < 0.5 * hr) x2 = *x1 - fracsub * width;
  s.xtrial = x2;
  *x = x2;
  *jflag = 1;
}

void jorvak_drchek_(const int* job, odepack_root_t g, int* neq, double* y, const double* yh,
                    const int* nyh, double* g0, double* g1, double* gx, int* jroot, int* irt) {
  const Dls001Record& r = dls001_;
  Dlsr01Record& s = dlsr01_;
  int ng = s.ngused;
  const int n = r.neqn;
  const double t = r.tcur;
  const double h = r.h;
  const double* col2 = yh + *nyh;
  *irt = 0;
  for (int k = 0; k < ng; ++k) jroot[k] = 0;
  const double hr = (std::fabs(t) + std::fabs(h)) * r.uround * 100.0;

  auto interpolate = [&](double at) {
    const int order = 0;
    int flag = 0;  // every point lies inside the last step
    jorvak_dintdy_(&at, &order, yh, nyh, y, &flag);
  };
  auto evaluate = [&](double at, double* gout) {
    g(neq, &at, y, &ng, gout);
    s.ngeval += 1;
  };

  if (*job == 2 || *job == 3) {
    if (*job == 2) {
      double t0 = s.tleft;
      if (s.rootfound == 1) {
        // The last return was a root at TLEFT: look again just beyond it.
        interpolate(t0);
        evaluate(t0, g0);
        if (any_zero(g0, ng)) {
          const double t0new = t0 + std::copysign(hr, h);
          if ((t0new - t) * h < 0.0) {
            interpolate(t0new);
          } else {
            const double ratio = (t0new - t0) / h;
            for (int i = 0; i < n; ++i) y[i] += ratio * col2[i];
          }
          s.tleft = t0 = t0new;
          evaluate(t0, g0);
          bool zero = false;
          for (int k = 0; k < ng; ++k) {
            if (is_zero(g0[k])) {
              jroot[k] = 1;
              zero = true;
            }
          }
          if (zero) {
            *irt = 1;
            return;
          }
        }
      }
      if (t == s.tprevret) return;
    }

    // Search (TLEFT, t1] for the first root, t1 the step end or TOUT when passed.
    double t1 = t;
    if (s.itasksave == 2 || s.itasksave == 3 || s.itasksave == 5 || (s.toutsave - t) * h >= 0.0) {
      for (int i = 0; i < n; ++i) y[i] = yh[i];
    } else {
      t1 = s.toutsave;
      if ((t1 - s.tleft) * h <= 0.0) return;
      interpolate(t1);
    }
    evaluate(t1, g1);
    int jflag = 0;
    double x = t1;
    for (;;) {
      jorvak_droots_(&ng, &hr, &jflag, &s.tleft, &t1, g0, g1, gx, &x, jroot);
      if (jflag != 1) break;
      interpolate(x);
      evaluate(x, gx);
    }
    s.tleft = x;
    copy(gx, g0, ng);
    if (jflag == 4) return;
    interpolate(x);
    *irt = 1;
    return;
  }

  // Start of a problem: y holds y(t), column 2 of the history h*f(t, y).
  double t0 = t;
  evaluate(t0, g0);
  s.ngeval = 1;
  if (any_zero(g0, ng)) {
    // A root at the initial point is accepted only when it does not persist.
    const double step = std::fmax(hr / std::fabs(h), 0.1);
    t0 += step * h;
    for (int i = 0; i < n; ++i) y[i] += step * col2[i];
    evaluate(t0, g0);
    if (any_zero(g0, ng)) *irt = -1;
  }
  s.tleft = t0;
}

}  // extern "C"
