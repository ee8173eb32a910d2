// Test problems of the one-step codes and reference solutions computed with SUNDIALS
// CVODE (BDF or Adams, dense direct linear solver).
#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_TESTS_REFERENCE_SOLUTIONS_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_RK_TESTS_REFERENCE_SOLUTIONS_H

#include <vector>

namespace rk_test {

// Right-hand side and (optional) Jacobian in the codes' calling convention.
using Rhs = void (*)(const int* n, const double* x, const double* y, double* f, double* rdata,
                     int* idata);
using Jacobian = void (*)(const int* n, const double* x, const double* y, double* fjac,
                          const int* ldjac, double* rdata, int* idata);

// Van der Pol oscillator y1' = y2, y2' = ((1 - y1^2) y2 - y1)/eps, eps in rdata[0].
void vanDerPol(const int* n, const double* x, const double* y, double* f, double* rdata,
               int* idata);
void vanDerPolJacobian(const int* n, const double* x, const double* y, double* fjac,
                       const int* ldjac, double* rdata, int* idata);

// Robertson's reaction as an ODE of three equations.
void robertson(const int* n, const double* x, const double* y, double* f, double* rdata,
               int* idata);
void robertsonJacobian(const int* n, const double* x, const double* y, double* fjac,
                       const int* ldjac, double* rdata, int* idata);
// Robertson as an index-1 DAE: the third equation is 0 = y1 + y2 + y3 - 1 (mass diag(1,1,0)).
void robertsonDae(const int* n, const double* x, const double* y, double* f, double* rdata,
                  int* idata);
void robertsonMass(const int* n, double* fmas, const int* ldmas, double* rdata, int* idata);

// Arenstorf's restricted three-body orbit (periodic with period arenstorfPeriod).
void arenstorf(const int* n, const double* x, const double* y, double* f, double* rdata,
               int* idata);
extern const double arenstorfPeriod;
extern const double arenstorfStart[4];

struct CvodeRun {
  std::vector<double> y;  // solution at the end point
  long steps = 0;
  long evaluations = 0;
};

// Integrates y' = f(x, y) from x0 to xend with CVODE. bdf: BDF with a dense direct solver
// (Jacobian jac, or difference quotients when null); otherwise Adams with fixed-point
// iteration. rdata is handed to f and jac.
CvodeRun cvodeSolve(Rhs f, Jacobian jac, std::vector<double> y0, double x0, double xend,
                    double rtol, double atol, bool bdf, double* rdata);

}  // namespace rk_test

#endif
