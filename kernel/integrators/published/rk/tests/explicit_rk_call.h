// One call of an explicit Dormand-Prince code (DOPRI5 or DOP853), which share their call,
// option slots and counters: work arrays of exactly the needed length unless a test sets
// them otherwise, standard output captured.
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_TESTS_EXPLICIT_RK_CALL_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_TESTS_EXPLICIT_RK_CALL_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kernel/integrators/published/rk/dop853.h"
#include "kernel/integrators/published/rk/dopri5.h"

namespace rk_test {

using DormandPrinceDriver = void (*)(const int*, JorvakRkRhs, double*, double*, const double*,
                                     const double*, const double*, const int*,
                                     JorvakDopri5Output, const int*, double*, const int*, int*,
                                     const int*, double*, int*, int*);
using DormandPrinceDense = double (*)(const int*, const double*, const double*, const int*,
                                      const int*);

struct DormandPrinceCode {
  const char* name;
  DormandPrinceDriver driver;
  DormandPrinceDense dense;
  int workVectors;        // vectors of n in WORK
  int denseCoefficients;  // dense-output reals per dense component
  int stagesPerStep;      // evaluations of a step
  int perAccepted;        // further evaluations of an accepted step with dense output
};

inline const DormandPrinceCode dopri5Code = {"DOPRI5", dopri5_, contd5_, 8, 5, 6, 0};
inline const DormandPrinceCode dop853Code = {"DOP853", dop853_, contd8_, 11, 8, 11, 4};

inline void quietOutput(int*, double*, double*, double*, int*, double*, int*, int*, double*,
                        int*, int*) {}

struct DormandPrinceCall {
  const DormandPrinceCode& code;
  int n;
  JorvakRkRhs f;
  double x = 0.0;
  double xend = 1.0;
  std::vector<double> y;
  std::vector<double> rtol{1e-6};
  std::vector<double> atol{1e-6};
  int itol = 0;
  JorvakDopri5Output output = quietOutput;
  int iout = 0;
  int ndc = 0;
  std::vector<double> work;
  std::vector<int> iwork;
  std::vector<double> rdata{0.0};
  std::vector<int> idata{0};
  int idid = 0;
  std::string printed;

  DormandPrinceCall(const DormandPrinceCode& code_, int n_, JorvakRkRhs f_,
                    std::vector<double> y0)
      : code(code_), n(n_), f(f_), y(std::move(y0)) {}

  int neededWork() const { return code.workVectors * n + code.denseCoefficients * ndc + 20; }
  void size() {
    if (work.empty()) work.assign(neededWork(), 0.0);
    if (iwork.empty()) iwork.assign(ndc + 20, 0);
    iwork[4] = ndc;
  }
  void run(bool capture = true) {
    size();
    int lwork = static_cast<int>(work.size());
    int liwork = static_cast<int>(iwork.size());
    if (capture) testing::internal::CaptureStdout();
    code.driver(&n, f, &x, y.data(), &xend, rtol.data(), atol.data(), &itol, output, &iout,
                work.data(), &lwork, iwork.data(), &liwork, rdata.data(), idata.data(), &idid);
    if (capture) printed = testing::internal::GetCapturedStdout();
  }
  int evaluations() const { return iwork[16]; }
  int steps() const { return iwork[17]; }
  int accepted() const { return iwork[18]; }
  int rejected() const { return iwork[19]; }
};

}  // namespace rk_test

#endif
