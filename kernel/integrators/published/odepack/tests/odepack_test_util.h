#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_TESTS_ODEPACK_TEST_UTIL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_TESTS_ODEPACK_TEST_UTIL_H

// Helpers of the ODEPACK tests: message lines, output capture, a DLSODE call with its own
// work arrays, and the test problems.

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack_internal.h"

namespace odepack_test {

// A message line as printed from a text variable of 80 characters.
inline std::string line80(const std::string& text) {
  std::string s = " " + text;
  s.resize(81, ' ');
  return s + "\n";
}

// A message line as printed from a text variable of 60 characters.
inline std::string line60(const std::string& text) {
  std::string s = " " + text;
  s.resize(61, ' ');
  return s + "\n";
}

inline std::string int_line(int i1) {
  char buf[80];
  std::snprintf(buf, sizeof buf, "      In above message,  I1 =%10d\n", i1);
  return buf;
}

inline std::string int_line(int i1, int i2) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "      In above message,  I1 =%10d   I2 =%10d\n", i1, i2);
  return buf;
}

// Runs body with standard output captured and returns what it printed.
template <class Body>
std::string captured(Body body) {
  std::fflush(stdout);
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

// One DLSODE problem with work arrays of exactly the given lengths (so that the
// address sanitizer sees any access past them).
struct Lsode {
  odepack_rhs_t f = nullptr;
  odepack_jac_t jac = nullptr;
  std::vector<int> neq;
  std::vector<double> y;
  double t = 0.0;
  double tout = 1.0;
  int itol = 1;
  std::vector<double> rtol{1e-6};
  std::vector<double> atol{1e-10};
  int itask = 1;
  int istate = 1;
  int iopt = 0;
  int mf = 10;
  int lrw = 0;
  int liw = 0;
  std::vector<double> rwork;
  std::vector<int> iwork;

  Lsode(odepack_rhs_t rhs, std::vector<double> y0, int method_flag)
      : f(rhs), neq{static_cast<int>(y0.size())}, y(std::move(y0)), mf(method_flag) {
    // Room for every method flag; a problem too large for that sizes its arrays
    // itself with resize().
    const long long n = neq[0];
    const long long lrw_all = 20 + 16 * n + 2 * n * n + 2;
    if (lrw_all <= (1 << 20)) resize(static_cast<int>(lrw_all), static_cast<int>(20 + n));
  }

  void resize(int lrw_new, int liw_new) {
    lrw = lrw_new;
    liw = liw_new;
    // Fresh vectors, so that the capacity is exactly the length.
    rwork = std::vector<double>(static_cast<size_t>(lrw > 0 ? lrw : 0), 0.0);
    iwork = std::vector<int>(static_cast<size_t>(liw > 0 ? liw : 0), 0);
  }

  double& rw(int k) { return rwork[k - 1]; }
  int& iw(int k) { return iwork[k - 1]; }

  void call() {
    jorvak_dlsode_(f, neq.data(), y.data(), &t, &tout, &itol, rtol.data(), atol.data(), &itask,
                   &istate, &iopt, rwork.data(), &lrw, iwork.data(), &liw, jac, &mf);
  }
};

// One DLSODA problem (or DLSODAR, when root functions are given) with work arrays of
// exactly the given lengths.
struct Lsoda {
  odepack_rhs_t f = nullptr;
  odepack_jac_t jac = nullptr;
  odepack_root_t g = nullptr;
  int ng = 0;
  std::vector<int> jroot;
  std::vector<int> neq;
  std::vector<double> y;
  double t = 0.0;
  double tout = 1.0;
  int itol = 1;
  std::vector<double> rtol{1e-6};
  std::vector<double> atol{1e-10};
  int itask = 1;
  int istate = 1;
  int iopt = 0;
  int jt = 2;
  int lrw = 0;
  int liw = 0;
  std::vector<double> rwork;
  std::vector<int> iwork;

  // Lengths for both methods with a full Jacobian and ng root functions.
  Lsoda(odepack_rhs_t rhs, std::vector<double> y0, int jacobian_type, odepack_root_t roots = nullptr,
        int nroots = 0)
      : f(rhs), g(roots), ng(nroots), jroot(static_cast<size_t>(nroots > 0 ? nroots : 1), -1),
        neq{static_cast<int>(y0.size())}, y(std::move(y0)), jt(jacobian_type) {
    const int n = neq[0];
    resize(22 + 16 * n + n * n + 3 * (nroots > 0 ? nroots : 0), 20 + n);
  }

  void resize(int lrw_new, int liw_new) {
    lrw = lrw_new;
    liw = liw_new;
    rwork = std::vector<double>(static_cast<size_t>(lrw > 0 ? lrw : 0), 0.0);
    iwork = std::vector<int>(static_cast<size_t>(liw > 0 ? liw : 0), 0);
  }

  double& rw(int k) { return rwork[k - 1]; }
  int& iw(int k) { return iwork[k - 1]; }

  void call() {
    if (g == nullptr) {
      dlsoda_(f, neq.data(), y.data(), &t, &tout, &itol, rtol.data(), atol.data(), &itask,
              &istate, &iopt, rwork.data(), &lrw, iwork.data(), &liw, jac, &jt);
    } else {
      dlsodar_(f, neq.data(), y.data(), &t, &tout, &itol, rtol.data(), atol.data(), &itask,
               &istate, &iopt, rwork.data(), &lrw, iwork.data(), &liw, jac, &jt, g, &ng,
               jroot.data());
    }
  }
};

// One DLSODI (or DLSOIBT) problem with work arrays of exactly the given lengths.
struct Lsodi {
  odepack_res_t res = nullptr;
  odepack_routine_t adda = nullptr;
  odepack_routine_t jac = nullptr;
  bool blocks = false;  // DLSOIBT instead of DLSODI
  std::vector<int> neq;
  std::vector<double> y, ydot;
  double t = 0.0;
  double tout = 1.0;
  int itol = 1;
  std::vector<double> rtol{1e-6};
  std::vector<double> atol{1e-10};
  int itask = 1;
  int istate = 0;
  int iopt = 0;
  int mf = 22;
  int lrw = 0;
  int liw = 0;
  std::vector<double> rwork;
  std::vector<int> iwork;

  Lsodi(odepack_res_t residual, odepack_routine_t add_a, std::vector<double> y0, int method_flag,
        int lenwm)
      : res(residual),
        adda(add_a),
        neq{static_cast<int>(y0.size())},
        y(std::move(y0)),
        ydot(y.size(), 0.0),
        mf(method_flag) {
    const int n = neq[0];
    const int maxord = mf / 10 == 1 ? 12 : 5;
    lrw = 20 + (maxord + 1) * n + lenwm + 3 * n;
    liw = 20 + n;
    rwork.assign(static_cast<size_t>(lrw), 0.0);
    iwork.assign(static_cast<size_t>(liw), 0);
  }

  double& rw(int k) { return rwork[k - 1]; }
  int& iw(int k) { return iwork[k - 1]; }

  void call() {
    if (blocks) {
      dlsoibt_(res, reinterpret_cast<odepack_adda_bt_t>(adda),
               reinterpret_cast<odepack_jac_bt_t>(jac), neq.data(), y.data(), ydot.data(), &t,
               &tout, &itol, rtol.data(), atol.data(), &itask, &istate, &iopt, rwork.data(), &lrw,
               iwork.data(), &liw, &mf);
    } else {
      dlsodi_(res, reinterpret_cast<odepack_adda_t>(adda), reinterpret_cast<odepack_jaci_t>(jac),
              neq.data(), y.data(), ydot.data(), &t, &tout, &itol, rtol.data(), atol.data(),
              &itask, &istate, &iopt, rwork.data(), &lrw, iwork.data(), &liw, &mf);
    }
  }
};

// Element (r, c) (0-based) of a matrix handed to an A-adding or Jacobian routine: full
// (ml = mu = 0, nrowp = n) or band (p at row ML+1 of the factor storage).
inline double& element(double* p, int r, int c, const int* ml, const int* mu, const int* nrowp,
                       int n) {
  const bool full = *ml == 0 && *mu == 0 && *nrowp == n;
  return p[(full ? r : r - c + *mu) + static_cast<long>(c) * *nrowp];
}

// ---- Test problems ------------------------------------------------------------------

struct Counters {
  long f_calls = 0;
  long jac_calls = 0;
  double t_max = -1e300;
};
extern Counters g_counters;

// y_i' = -(i+1) y_i, y_i(0) = 1: y_i(t) = exp(-(i+1) t).
void decay_rhs(int* neq, double* t, double* y, double* ydot);
void decay_jac_full(int* neq, double* t, double* y, const int* ml, const int* mu,
                    double* pd, const int* nrowpd);
void decay_jac_band(int* neq, double* t, double* y, const int* ml, const int* mu,
                    double* pd, const int* nrowpd);

// Robertson's chemical kinetics (the shared reference problem), counted.
void robertson_rhs(int* neq, double* t, double* y, double* ydot);
void robertson_jac(int* neq, double* t, double* y, const int* ml, const int* mu, double* pd,
                   const int* nrowpd);

// Output times 0.4, 4, ... 4e10 and the CVODE solution there at tight tolerances
// (three values per time).
std::vector<double> robertson_touts();
std::vector<double> robertson_reference();

// Robertson as A y' = g with A = diag(1, 1, 0): the third equation is the mass balance.
void robertson_res(int* neq, double* t, double* y, double* s, double* r, int* ires);
void robertson_adda(int* neq, double* t, double* y, const int* ml, const int* mu, double* p,
                    const int* nrowp);

}  // namespace odepack_test

#endif
