#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_DASPK_TESTS_DASPK_TEST_UTIL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_DASPK_TESTS_DASPK_TEST_UTIL_H

// Helpers of the DASPK tests: a problem with its own work arrays of exactly the given
// lengths (so that the address sanitizer sees any access past them), and the test problems.

#include <cstddef>
#include <vector>

#include "kernel/integrators/published/daspk/daspk.h"
#include "kernel/integrators/published/daspk/daspk_internal.h"

namespace daspk_test {

struct Daspk {
  daspk_res_t res = nullptr;
  daspk_jac_t jac = nullptr;
  daspk_psol_t psol = nullptr;
  int neq = 0;
  double t = 0.0;
  double tout = 1.0;
  std::vector<double> y, yp;
  std::vector<int> info = std::vector<int>(20, 0);
  std::vector<double> rtol{1e-6}, atol{1e-6};
  int idid = 0;
  int lrw = 0, liw = 0;
  std::vector<double> rwork;
  std::vector<int> iwork;
  std::vector<double> rpar{0.0};
  std::vector<int> ipar{0};

  Daspk(daspk_res_t g, std::vector<double> y0, std::vector<double> yp0)
      : res(g), neq(static_cast<int>(y0.size())), y(std::move(y0)), yp(std::move(yp0)) {
    const int n = neq;
    resize(50 + 30 * n + 2 * n * n + 200, 40 + 3 * n + 20);
  }

  void resize(int lrw_new, int liw_new) {
    lrw = lrw_new;
    liw = liw_new;
    rwork = std::vector<double>(static_cast<std::size_t>(lrw > 0 ? lrw : 0), 0.0);
    iwork = std::vector<int>(static_cast<std::size_t>(liw > 0 ? liw : 0), 0);
  }
  double& rw(int k) { return rwork[k - 1]; }
  int& iw(int k) { return iwork[k - 1]; }
  int& inf(int k) { return info[k - 1]; }

  void call() {
    ddaspk_(res, &neq, &t, y.data(), yp.data(), &tout, info.data(), rtol.data(), atol.data(),
            &idid, rwork.data(), &lrw, iwork.data(), &liw, rpar.data(), ipar.data(), jac, psol);
  }

  // Integrates to each output time in turn (INFO(3) = 0), calling again after IDID = -1.
  // Returns the outputs, n per time; stops at the first other failure.
  std::vector<double> run(const std::vector<double>& touts) {
    std::vector<double> out;
    for (double to : touts) {
      tout = to;
      for (;;) {
        call();
        if (idid == -1) {
          info[0] = 1;
          continue;
        }
        break;
      }
      if (idid < 0) return out;
      out.insert(out.end(), y.begin(), y.end());
    }
    return out;
  }
};

// Robertson's kinetics as an index-1 DAE: y3 from the conservation law y1 + y2 + y3 = 1.
void robertson_res(const double* t, double* y, double* yp, const double* cj, double* delta,
                   int* ires, double* rpar, int* ipar);
void robertson_jac(const double* t, double* y, double* yp, double* pd, const double* cj,
                   double* rpar, int* ipar);
// The same as a plain residual for IDA.
void robertson_plain(double t, const double* y, const double* yp, double* r, void* data);

}  // namespace daspk_test

#endif
