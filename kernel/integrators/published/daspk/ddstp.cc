// The DASPK step (fixed-leading-coefficient BDF, orders 1..5), its interpolation, the
// error weights, the weighted norm and the sign constraints.

#include <algorithm>
#include <cmath>

#include "kernel/integrators/published/daspk/daspk.h"
#include "kernel/integrators/published/daspk/daspk_internal.h"

extern "C" {

// Takes two passes: the first finds the largest weighted component, the second sums squares of
// ratios to it, so no square exceeds 1 and large components do not overflow. The entries of rwt
// are multiplied in, so they must already be reciprocals, as dinvwt_ leaves them. Weighted values
// 3 and 4 give vmax 4, sum 0.5625 + 1, and 4 * sqrt(1.5625 / 2) = 3.54.
double ddwnrm_(const int* neq, const double* v, const double* rwt, double*, int*) {
  const int n = *neq;
  if (n <= 0) return 0.0;
  double vmax = 0.0;
  for (int i = 0; i < n; ++i) vmax = std::max(vmax, std::fabs(v[i] * rwt[i]));
  // An all-zero vector leaves here, before vmax becomes a divisor.
  if (vmax <= 0.0) return 0.0;
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const double q = (v[i] * rwt[i]) / vmax;
    sum += q * q;
  }
  return vmax * std::sqrt(sum / n);
}

// With *iwt zero only the first entry of rtol and atol is read, so one-element arrays suffice;
// otherwise both need n entries. A component at zero gets its weight from atol alone.
void ddawts_(const int* neq, const int* iwt, const double* rtol, const double* atol,
             const double* y, double* wt, double*, int*) {
  const int n = *neq;
  if (*iwt == 0) {
    for (int i = 0; i < n; ++i) wt[i] = rtol[0] * std::fabs(y[i]) + atol[0];
  } else {
    for (int i = 0; i < n; ++i) wt[i] = rtol[i] * std::fabs(y[i]) + atol[i];
  }
}

// The whole vector is checked before anything is inverted, so on failure wt is unchanged and *ier
// holds the 1-based index of the first weight that is not positive.
void dinvwt_(const int* neq, double* wt, int* ier) {
  const int n = *neq;
  for (int i = 0; i < n; ++i) {
    if (wt[i] <= 0.0) {
      *ier = i + 1;
      return;
    }
  }
  for (int i = 0; i < n; ++i) wt[i] = 1.0 / wt[i];
  *ier = 0;
}

// Codes 2 and -2 demand strictly positive and strictly negative values, 1 and -1 also admit zero,
// and other codes leave the component free. *iret is the 1-based index of the first violation, or
// 0.
void dcnst0_(const int* neq, const double* y, const int* icnstr, int* iret) {
  *iret = 0;
  for (int i = 0; i < *neq; ++i) {
    const int c = icnstr[i];
    const double v = y[i];
    const bool bad = (c == 2 && !(v > 0.0)) || (c == 1 && v < 0.0) || (c == -1 && v > 0.0) ||
                     (c == -2 && !(v < 0.0));
    if (bad) {
      *iret = i + 1;
      return;
    }
  }
}

// Tests a proposed ynew against the codes of dcnst0_ and, on rejection, shortens *tau for another
// try. A sign violation ends the scan at once with *tau cut to 0.6 of its value; the limit on
// relative change is applied only if every sign holds.
void dcnstr_(const int* neq, const double* y, const double* ynew, const int* icnstr,
             double* tau, const double* rlx, int* iret, int* ivar) {
  *iret = 0;
  *ivar = 0;
  double rdymx = 0.0;
  for (int i = 0; i < *neq; ++i) {
    const int c = icnstr[i];
    bool fails = false;
    if (c == 2 || c == -2) {
      // Divides by y[i], so a component with a strict code must be nonzero on entry, which the
      // strict tests of dcnst0_ establish for a starting vector.
      const double rdy = std::fabs((ynew[i] - y[i]) / y[i]);
      if (rdy > rdymx) {
        rdymx = rdy;
        *ivar = i + 1;
      }
      fails = c == 2 ? ynew[i] <= 0.0 : ynew[i] >= 0.0;
    } else if (c == 1) {
      fails = ynew[i] < 0.0;
    } else if (c == -1) {
      fails = ynew[i] > 0.0;
    }
    if (fails) {
      *ivar = i + 1;
      *iret = 1;
      *tau = 0.6 * *tau;
      return;
    }
  }
  // Scales *tau so that the largest relative change lands at 0.9 of the limit: with rdymx 0.8,
  // *rlx 0.5 and *tau 1, the new *tau is 0.5625. *ivar names that component even when the change
  // is accepted.
  if (rdymx >= *rlx) {
    *iret = 1;
    *tau = *tau * 0.9 * *rlx / rdymx;
  }
}

// Evaluates the polynomial held in the columns of phi, and its derivative, at *tout. For *kold = 1
// this is phi1 + (s / psi[0]) * phi2, with derivative phi2 / psi[0].
void ddatrp_(const double* t, const double* tout, double* yout, double* ypout, const int* neq,
             const int* kold, const double* phi, const double* psi) {
  const int n = *neq;
  const double s = *tout - *t;
  double c = 1.0, d = 0.0, gamma = s / psi[0];
  for (int i = 0; i < n; ++i) {
    yout[i] = phi[i];
    ypout[i] = 0.0;
  }
  for (int j = 2; j <= *kold + 1; ++j) {
    // The product rule for c * gamma, whose second factor has slope 1 / psi[j - 2]. It must run
    // before c is overwritten, since it needs the previous c.
    d = d * gamma + c / psi[j - 2];
    c = c * gamma;
    // Prepares the factor for the next column. The last pass still reads psi[*kold], so psi needs
    // *kold + 1 entries.
    gamma = (s + psi[j - 2]) / psi[j - 1];
    const double* col = phi + static_cast<long>(j - 1) * n;
    for (int i = 0; i < n; ++i) {
      yout[i] += c * col[i];
      ypout[i] += d * col[i];
    }
  }
}

// Advances the solution by one accepted step, retrying with a smaller step or lower order until
// the error test passes or it gives up. On return *h and *k are the proposals for the next step,
// while *hold and *kold describe the last one accepted.
void ddstp_(double* x, double* y, double* yprime, const int* neq, daspk_res_t res,
            daspk_jac_t jac, daspk_psol_t psol, double* h, double* wt, double* vt,
            int* jstart, int* idid, double* rpar, int* ipar, double* phi, double* savr,
            double* delta, double* e, double* wm, int* iwm, double* alpha, double* beta,
            double* gamma, double* psi, double* sigma, double* cj, double* cjold,
            double* hold, double* s, double* hmin, double* uround, double* epli,
            double* sqrtn, double* rsqrtn, double* epcon, int* iphase, int* jcalc, int* jflg,
            int* k, int* kold, int* ns, int* nonneg, int* ntype, daspk_nls_t nls) {
  const int n = *neq;
  // Columns are numbered from 1, so col(1) is phi itself.
  auto col = [phi, n](int j) { return phi + static_cast<long>(j - 1) * n; };
  int& nst = iwm[10];     // IWORK(11)
  int& netf = iwm[13];    // IWORK(14)
  int& ncfn = iwm[14];    // IWORK(15)
  const int maxord = iwm[2];

  const double xold = *x;
  int ncf = 0, nef = 0;
  if (*jstart == 0) {
    *k = 1;
    *kold = 0;
    *hold = 0.0;
    // There is no history yet, so the only step sum is the step itself.
    psi[0] = *h;
    *cj = 1.0 / *h;
    *iphase = 0;
    *ns = 0;
  }

  int kp1 = 0, knew = 0, iernls = 0;
  double erk = 0.0, erkm1 = 0.0, terk = 0.0, terkm1 = 0.0, est = 0.0, enorm = 0.0, ck = 0.0;
  for (;;) {
    // Coefficients of the current step.
    kp1 = *k + 1;
    // *ns counts attempts in a row at unchanged step and order. With *k and *kold both 2 it runs
    // 1, 2, 3, 4, and at 4 it exceeds kp1, so the coefficients below are reused.
    if (*h != *hold || *k != *kold) *ns = 0;
    *ns = std::min(*ns + 1, *kold + 2);
    if (kp1 >= *ns) {
      beta[0] = 1.0;
      alpha[0] = 1.0;
      double temp1 = *h;
      gamma[0] = 0.0;
      sigma[0] = 1.0;
      for (int i = 2; i <= kp1; ++i) {
        // The old sum must be saved before it is overwritten, because the next sum is built from
        // it. With equal steps of 0.1, psi becomes 0.1, 0.2, 0.3, alpha 1, 1/2, 1/3, and beta
        // stays 1.
        const double temp2 = psi[i - 2];
        psi[i - 2] = temp1;
        beta[i - 1] = beta[i - 2] * psi[i - 2] / temp2;
        temp1 = temp2 + *h;
        alpha[i - 1] = *h / temp1;
        sigma[i - 1] = (i - 1) * sigma[i - 2] * alpha[i - 1];
        gamma[i - 1] = gamma[i - 2] + alpha[i - 2] / *h;
      }
      psi[kp1 - 1] = temp1;
    }
    // alphas depends on the order alone, so *cj varies only with order and step: order 2 gives
    // alphas = -1.5 and *cj = 1.5 / *h. alpha0 carries the step history and enters only the error
    // constant ck.
    double alphas = 0.0, alpha0 = 0.0;
    for (int i = 1; i <= *k; ++i) {
      alphas -= 1.0 / i;
      alpha0 -= alpha[i - 1];
    }
    double cjlast = *cj;
    *cj = -alphas / *h;
    ck = std::max(std::fabs(alpha[kp1 - 1] + alphas - alpha0), alpha[kp1 - 1]);
    // Columns up to *ns have a factor of 1 and are skipped. The failure path divides by the same
    // factors, so *ns, kp1 and beta must not change in between.
    for (int j = *ns + 1; j <= kp1; ++j) {
      double* c = col(j);
      for (int i = 0; i < n; ++i) c[i] *= beta[j - 1];
    }

    // Corrector.
    *x = *x + *h;
    *idid = 1;
    nls(x, y, yprime, neq, res, jac, psol, h, wt, jstart, idid, rpar, ipar, phi, gamma, savr,
        delta, e, wm, iwm, cj, cjold, &cjlast, s, uround, epli, sqrtn, rsqrtn, epcon, jcalc,
        jflg, &kp1, nonneg, ntype, &iernls);

    bool error_test_failed = false;
    if (iernls == 0) {
      // Local error estimates at the orders k, k-1 and k-2.
      enorm = ddwnrm_(neq, e, vt, rpar, ipar);
      erk = sigma[*k] * enorm;
      terk = (*k + 1) * erk;
      est = erk;
      knew = *k;
      if (*k > 1) {
        const double* ck1 = col(kp1);
        // Adding the highest difference to the correction gives the error term one order lower;
        // adding the next column below gives the one two orders lower.
        for (int i = 0; i < n; ++i) delta[i] = ck1[i] + e[i];
        erkm1 = sigma[*k - 1] * ddwnrm_(neq, delta, vt, rpar, ipar);
        terkm1 = *k * erkm1;
        if (*k == 2) {
          if (terkm1 <= 0.5 * terk) {
            knew = *k - 1;
            est = erkm1;
          }
        } else {
          const double* ckk = col(*k);
          for (int i = 0; i < n; ++i) delta[i] += ckk[i];
          const double erkm2 = sigma[*k - 2] * ddwnrm_(neq, delta, vt, rpar, ipar);
          const double terkm2 = (*k - 1) * erkm2;
          if (std::max(terkm1, terkm2) <= terk) {
            knew = *k - 1;
            est = erkm1;
          }
        }
      }
      // The weights already contain the tolerances, so 1 is the limit. With ck = 1/3, a correction
      // of norm 2 still passes.
      error_test_failed = ck * enorm > 1.0;
      if (!error_test_failed) {
        // Accepted: choose the order and the step size of the next step.
        *idid = 1;
        ++nst;
        const int kdiff = *k - *kold;
        *kold = *k;
        *hold = *h;
        // The start-up phase, in which order and step both grow after each success, ends once a
        // lower order looks better or the maximum order is reached.
        if (knew == *k - 1 || *k == maxord) *iphase = 1;
        bool size_rule = true;
        if (*iphase == 0) {
          *k = *k + 1;
          *h = 2.0 * *h;
          size_rule = false;
        } else if (knew == *k - 1) {
          *k = *k - 1;
          est = erkm1;
        } else if (*k == maxord || kp1 >= *ns || kdiff == 1) {
          // keep the order
        } else {
          // This column holds the correction of the previous step, stored during its update. The
          // difference of two corrections estimates the error one order higher, which is
          // meaningful only after enough equal steps, hence the kp1 >= *ns exclusion above.
          const double* ckp2 = col(kp1 + 1);
          for (int i = 0; i < n; ++i) delta[i] = e[i] - ckp2[i];
          const double erkp1 = ddwnrm_(neq, delta, vt, rpar, ipar) / (*k + 2);
          const double terkp1 = (*k + 2) * erkp1;
          if (*k == 1) {
            if (terkp1 < 0.5 * terk) {
              *k = *k + 1;
              est = erkp1;
            }
          } else if (terkm1 <= std::min(terk, terkp1)) {
            *k = *k - 1;
            est = erkm1;
          } else if (terkp1 < terk && *k < maxord) {
            *k = *k + 1;
            est = erkp1;
          }
        }
        if (size_rule) {
          // *k is already the new order here. The 0.0001 keeps the base positive when est is zero.
          // At order 2, est = 0.02 gives r = 2.9 and doubles the step, while est = 0.3 gives 1.19
          // and leaves it alone, so the coefficients can be reused.
          const double r = std::pow(2.0 * est + 0.0001, -1.0 / (*k + 1));
          if (r >= 2.0) {
            *h = 2.0 * *h;
          } else if (r <= 1.0) {
            *h = *h * std::max(0.5, std::min(0.9, r));
          }
        }
        // Update the differences with the step just taken (order kold).
        if (*kold != maxord) {
          // Kept for the order-raising test of the next step; at the maximum order no raise is
          // possible, so nothing is stored.
          double* c = col(kp1 + 1);
          for (int i = 0; i < n; ++i) c[i] = e[i];
        }
        double* ckp1 = col(kp1);
        for (int i = 0; i < n; ++i) ckp1[i] += e[i];
        // Runs from high to low so that each column adds its already updated neighbour; column 1
        // ends as the new solution.
        for (int j = kp1 - 1; j >= 1; --j) {
          double* cj0 = col(j);
          const double* cj1 = col(j + 1);
          for (int i = 0; i < n; ++i) cj0[i] += cj1[i];
        }
        *jstart = 1;
        return;
      }
    }

    // Failure: restore the history to the last accepted point.
    *iphase = 1;
    *x = xold;
    for (int j = *ns + 1; j <= kp1; ++j) {
      double* c = col(j);
      for (int i = 0; i < n; ++i) c[i] /= beta[j - 1];
    }
    // Inverts the shift of the step sums and needs the step that was tried, so it must come before
    // *h is reduced. Sums 0.1, 0.2, 0.3 with *h = 0.1 go back to 0.1, 0.2.
    for (int i = 2; i <= kp1; ++i) psi[i - 2] = psi[i - 1] - *h;

    double r = 0.25;
    bool give_up = false;
    if (!error_test_failed) {
      ++ncfn;
      // A negative code from the solver ends the step at once; a positive one allows a retry with
      // a quarter of the step, until the tenth such failure or a step below *hmin.
      if (iernls < 0) {
        give_up = true;
      } else {
        ++ncf;
        r = 0.25;
        *h = *h * r;
        if (ncf > 9 || std::fabs(*h) < *hmin) {
          // *idid was set to 1 before the solve, so a different value was put there by the solver
          // and is kept, unless three error-test failures also occurred.
          if (*idid == 1) *idid = -7;
          if (nef >= 3) *idid = -9;
          give_up = true;
        }
      }
    } else {
      ++nef;
      ++netf;
      // The first failure trusts the estimate: est = 2 at order 1 gives r = 0.9 / sqrt(4.0001) =
      // 0.45. The second quarters the step, and from the third on the order also drops to 1.
      if (nef == 1) {
        *k = knew;
        r = 0.9 * std::pow(2.0 * est + 0.0001, -1.0 / (*k + 1));
        r = std::max(0.25, std::min(0.9, r));
      } else if (nef == 2) {
        *k = knew;
        r = 0.25;
      } else {
        *k = 1;
        r = 0.25;
      }
      *h = *h * r;
      if (std::fabs(*h) < *hmin) {
        *idid = -6;
        give_up = true;
      }
    }
    if (give_up) {
      // Interpolating at *x itself rebuilds y and yprime at the last accepted point from the
      // restored history.
      ddatrp_(x, x, y, yprime, neq, k, phi, psi);
      *jstart = 1;
      if (*idid >= 0) *idid = -7;
      return;
    }
    if (*kold == 0) {
      // Before the first accepted step, psi[0] is the trial step and column 2 scales with it.
      // Multiplying both by r keeps their quotient, the starting derivative, unchanged.
      psi[0] = *h;
      double* c2 = col(2);
      for (int i = 0; i < n; ++i) c2[i] *= r;
    }
  }
}

}  // extern "C"
