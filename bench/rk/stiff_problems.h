// The stiff problems of the one-step-code benchmarks with their CVODE runs: Van der Pol
// (eps = 1e-6, x in [0, 2]), Robertson (to 4e10) and HIRES (to 321.8122), each with its
// tolerance shape (atol_i = rtol * shape_i) and a tight CVODE reference (rtol 1e-12).
#ifndef JORVAK_BENCH_RK_STIFF_PROBLEMS_H
#define JORVAK_BENCH_RK_STIFF_PROBLEMS_H

#include <vector>

#include "kernel/integrators/published/rk/radau5.h"
#include "testsupport/reference_problems.h"

namespace rk_bench {

struct StiffProblem {
  JorvakRkRhs f;
  JorvakRadau5Jacobian jac;
  jorvak_test::PlainRhs plainF;  // the same problem for CVODE
  jorvak_test::PlainJacobian plainJac;
  std::vector<double> y0;
  double xend;
  std::vector<double> atolShape;
  double rdata;
  std::vector<double> reference;
};

StiffProblem& vanDerPol();
StiffProblem& robertson();
StiffProblem& hires();

/// CVODE (BDF, dense direct solver with the problem's Jacobian) up to the end point, with the
/// smallest absolute tolerance of the shape.
std::vector<double> runCvode(StiffProblem& p, double tol);

/// Largest relative error of a component.
double relativeError(const std::vector<double>& y, const std::vector<double>& ref);

/// Loosest CVODE tolerance (ladder of factor 10^(1/8) from 1e-3) whose error is at most
/// `target`.
double calibrateCvode(StiffProblem& p, double target);

}  // namespace rk_bench

#endif
