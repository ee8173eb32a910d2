/*
 * Defines test problems in the codes' calling convention and integrates such a problem with CVODE
 * to obtain a reference solution. cvodeSolve packs the function pointers, the dimension and rdata
 * into a UserData on its own stack. CVODE hands that record back to cvRhs and cvJac, which unwrap
 * its vectors and matrix into plain arrays for the problem functions. A negative CVODE flag passed
 * to check becomes an exception, so a returned CvodeRun comes from an integration that CVODE did
 * not report as failed.
 */
#include "kernel/integrators/published/rk/tests/reference_solutions.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>
#include <sunnonlinsol/sunnonlinsol_fixedpoint.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace rk_test {

void vanDerPol(const int*, const double*, const double* y, double* f, double* rdata, int*) {
  const double eps = rdata[0];
  f[0] = y[1];
  f[1] = ((1.0 - y[0] * y[0]) * y[1] - y[0]) / eps;
}

void vanDerPolJacobian(const int*, const double*, const double* y, double* fjac,
                       const int* ldjac, double* rdata, int*) {
  const double eps = rdata[0];
  const int ld = *ldjac;
  // Column-major storage: entry (i, j) sits at i + j * ld. With ld = 2 the derivative of f[1] by
  // y[1] is fjac[3].
  fjac[0] = 0.0;
  fjac[ld] = 1.0;
  fjac[1] = (-2.0 * y[0] * y[1] - 1.0) / eps;
  fjac[1 + ld] = (1.0 - y[0] * y[0]) / eps;
}

void robertson(const int*, const double*, const double* y, double* f, double*, int*) {
  f[0] = -0.04 * y[0] + 1.0e4 * y[1] * y[2];
  f[2] = 3.0e7 * y[1] * y[1];
  // Formed from the other two so that the three rates cancel and the total mass stays constant; at
  // (1, 0, 0) they are -0.04, 0.04 and 0.
  f[1] = -f[0] - f[2];
}

void robertsonJacobian(const int*, const double*, const double* y, double* fjac,
                       const int* ldjac, double*, int*) {
  const int ld = *ldjac;
  auto J = [&](int i, int j) -> double& { return fjac[i + j * ld]; };
  J(0, 0) = -0.04;
  J(0, 1) = 1.0e4 * y[2];
  J(0, 2) = 1.0e4 * y[1];
  J(2, 0) = 0.0;
  J(2, 1) = 6.0e7 * y[1];
  J(2, 2) = 0.0;
  J(1, 0) = 0.04;
  // The middle row is minus the sum of the others, as in robertson, so J(0, 1) and J(2, 1) must be
  // set first.
  J(1, 1) = -J(0, 1) - J(2, 1);
  J(1, 2) = -J(0, 2);
}

void robertsonDae(const int*, const double*, const double* y, double* f, double*, int*) {
  f[0] = -0.04 * y[0] + 1.0e4 * y[1] * y[2];
  f[1] = 0.04 * y[0] - 1.0e4 * y[1] * y[2] - 3.0e7 * y[1] * y[1];
  f[2] = y[0] + y[1] + y[2] - 1.0;
}

void robertsonMass(const int* n, double* fmas, const int* ldmas, double*, int*) {
  // Banded storage with no off-diagonals: one row holding the diagonal.
  (void)ldmas;
  // The vector needs at least three entries, since the third is then cleared to make that equation
  // algebraic.
  for (int i = 0; i < *n; ++i) fmas[i] = 1.0;
  fmas[2] = 0.0;
}

const double arenstorfPeriod = 17.0652165601579625588917206249;
const double arenstorfStart[4] = {0.994, 0.0, 0.0, -2.00158510637908252240537862224};

void arenstorf(const int*, const double*, const double* y, double* f, double*, int*) {
  const double mu = 0.012277471;
  const double mup = 1.0 - mu;
  const double a = (y[0] + mu) * (y[0] + mu) + y[1] * y[1];
  const double b = (y[0] - mup) * (y[0] - mup) + y[1] * y[1];
  // Cubes of the distances to the two bodies, from the squared distances a and b. The start lies
  // about 0.0063 from the body at mup, so the last term of f[2] is large there.
  const double d1 = a * std::sqrt(a);
  const double d2 = b * std::sqrt(b);
  f[0] = y[2];
  f[1] = y[3];
  f[2] = y[0] + 2.0 * y[3] - mup * (y[0] + mu) / d1 - mu * (y[0] - mup) / d2;
  f[3] = y[1] - 2.0 * y[2] - mup * y[1] / d1 - mu * y[1] / d2;
}

namespace {

// Holds borrowed pointers; rdata must outlive the integration.
struct UserData {
  Rhs f;
  Jacobian jac;
  int n;
  double* rdata;
};

int cvRhs(realtype t, N_Vector y, N_Vector ydot, void* user) {
  auto* u = static_cast<UserData*>(user);
  u->f(&u->n, &t, N_VGetArrayPointer(y), N_VGetArrayPointer(ydot), u->rdata, nullptr);
  return 0;
}

int cvJac(realtype t, N_Vector y, N_Vector, SUNMatrix J, void* user, N_Vector, N_Vector,
          N_Vector) {
  auto* u = static_cast<UserData*>(user);
  // Rows per column, the leading dimension the Jacobian expects: 9 / 3 = 3 for three equations.
  const int ld = static_cast<int>(SM_LDATA_D(J) / SM_COLUMNS_D(J));
  u->jac(&u->n, &t, N_VGetArrayPointer(y), SM_DATA_D(J), &ld, u->rdata, nullptr);
  return 0;
}

void check(int flag, const char* what) {
  // Positive flags pass, among them the one CVODE returns on reaching the stop time.
  if (flag < 0) throw std::runtime_error(std::string("CVODE ") + what + " failed: " +
                                         std::to_string(flag));
}

}  // namespace

CvodeRun cvodeSolve(Rhs f, Jacobian jac, std::vector<double> y0, double x0, double xend,
                    double rtol, double atol, bool bdf, double* rdata) {
  const int n = static_cast<int>(y0.size());
  SUNContext ctx;
  check(SUNContext_Create(nullptr, &ctx), "context");
  N_Vector y = N_VNew_Serial(n, ctx);
  for (int i = 0; i < n; ++i) NV_Ith_S(y, i) = y0[i];
  void* mem = CVodeCreate(bdf ? CV_BDF : CV_ADAMS, ctx);
  UserData data{f, jac, n, rdata};
  SUNMatrix A = nullptr;
  SUNLinearSolver LS = nullptr;
  SUNNonlinearSolver NLS = nullptr;
  check(CVodeInit(mem, cvRhs, x0, y), "init");
  check(CVodeSetUserData(mem, &data), "user data");
  check(CVodeSStolerances(mem, rtol, atol), "tolerances");
  // CVODE's default of 500 steps per call is too low for long stiff intervals at tight tolerances.
  check(CVodeSetMaxNumSteps(mem, 100000000L), "step limit");
  if (bdf) {
    A = SUNDenseMatrix(n, n, ctx);
    LS = SUNLinSol_Dense(y, A, ctx);
    check(CVodeSetLinearSolver(mem, LS, A), "linear solver");
    if (jac) check(CVodeSetJacFn(mem, cvJac), "Jacobian");
  } else {
    // The 0 switches off Anderson acceleration, leaving plain fixed-point iteration, which needs
    // no matrix.
    NLS = SUNNonlinSol_FixedPoint(y, 0, ctx);
    check(CVodeSetNonlinearSolver(mem, NLS), "nonlinear solver");
  }
  // Keeps CVODE from stepping beyond xend and interpolating back, so f is not evaluated past the
  // end point.
  check(CVodeSetStopTime(mem, xend), "stop time");
  realtype t = x0;
  check(CVode(mem, xend, y, &t, CV_NORMAL), "integration");
  CvodeRun run;
  run.y.assign(N_VGetArrayPointer(y), N_VGetArrayPointer(y) + n);
  CVodeGetNumSteps(mem, &run.steps);
  CVodeGetNumRhsEvals(mem, &run.evaluations);
  // The integrator goes before the solvers and matrix it refers to, and the context last, because
  // the other objects were created in it.
  CVodeFree(&mem);
  if (NLS) SUNNonlinSolFree(NLS);
  if (LS) SUNLinSolFree(LS);
  if (A) SUNMatDestroy(A);
  N_VDestroy(y);
  SUNContext_Free(&ctx);
  return run;
}

}  // namespace rk_test
