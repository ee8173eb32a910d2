/*
 * Runs CVODE's BDF integrator on a plain right-hand side and copies out the state at requested
 * times. The constructor builds the vectors, matrix and solver once for a fixed n; each solve only
 * restarts the integrator, so one object serves several runs. CVODE reaches the caller's function
 * through a static adapter that gets the Impl as user data.
 */
#include "kernel/integrators/published/odepack/tests/cvode_reference.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>

#include <stdexcept>

namespace odepack_test {

struct CvodeBdf::Impl {
  int n = 0;
  PlainRhs f = nullptr;
  void* data = nullptr;
  SUNContext ctx = nullptr;
  void* mem = nullptr;
  N_Vector y = nullptr;
  N_Vector atol = nullptr;
  SUNMatrix a = nullptr;
  SUNLinearSolver ls = nullptr;

  // The constant 0 tells CVODE that the evaluation succeeded, so f has no way to reject a state.
  static int rhs(realtype t, N_Vector y, N_Vector ydot, void* self) {
    auto* impl = static_cast<Impl*>(self);
    impl->f(t, N_VGetArrayPointer(y), N_VGetArrayPointer(ydot), impl->data);
    return 0;
  }
};

CvodeBdf::CvodeBdf(int n, PlainRhs f, void* data, double rtol, const double* atol,
                   long max_steps)
    : impl_(new Impl) {
  Impl& m = *impl_;
  m.n = n;
  m.f = f;
  m.data = data;
  if (SUNContext_Create(nullptr, &m.ctx) != 0) throw std::runtime_error("SUNContext_Create");
  m.y = N_VNew_Serial(n, m.ctx);
  m.atol = N_VNew_Serial(n, m.ctx);
  // The zero state is a placeholder for CVodeInit; solve() loads the real start values.
  for (int i = 0; i < n; ++i) {
    NV_Ith_S(m.y, i) = 0.0;
    NV_Ith_S(m.atol, i) = atol[i];
  }
  m.mem = CVodeCreate(CV_BDF, m.ctx);
  if (!m.mem || CVodeInit(m.mem, &Impl::rhs, 0.0, m.y) != CV_SUCCESS)
    throw std::runtime_error("CVodeInit");
  CVodeSetUserData(m.mem, &m);
  CVodeSVtolerances(m.mem, rtol, m.atol);
  CVodeSetMaxNumSteps(m.mem, max_steps);
  m.a = SUNDenseMatrix(n, n, m.ctx);
  m.ls = SUNLinSol_Dense(m.y, m.a, m.ctx);
  if (CVodeSetLinearSolver(m.mem, m.ls, m.a) != CV_SUCCESS)
    throw std::runtime_error("CVodeSetLinearSolver");
}

// The context goes last because the other objects were created in it.
CvodeBdf::~CvodeBdf() {
  Impl& m = *impl_;
  CVodeFree(&m.mem);
  SUNLinSolFree(m.ls);
  SUNMatDestroy(m.a);
  N_VDestroy(m.atol);
  N_VDestroy(m.y);
  SUNContext_Free(&m.ctx);
}

// With n = 3, output time k = 2 fills out[6..8]. After a failure the rows from that time on stay
// unwritten.
int CvodeBdf::solve(double t0, const double* y0, const double* touts, int ntout, double* out) {
  Impl& m = *impl_;
  for (int i = 0; i < m.n; ++i) NV_Ith_S(m.y, i) = y0[i];
  int flag = CVodeReInit(m.mem, t0, m.y);
  if (flag != CV_SUCCESS) return flag;
  double t = t0;
  for (int k = 0; k < ntout; ++k) {
    // CV_NORMAL may step past touts[k] and interpolates back to it. Positive flags are not errors,
    // hence the test for negative ones.
    flag = CVode(m.mem, touts[k], m.y, &t, CV_NORMAL);
    if (flag < 0) return flag;
    for (int i = 0; i < m.n; ++i) out[k * m.n + i] = NV_Ith_S(m.y, i);
  }
  return 0;
}

// CVodeReInit resets the counter, so this covers the latest solve() only.
long CvodeBdf::steps() const {
  long nst = 0;
  CVodeGetNumSteps(impl_->mem, &nst);
  return nst;
}

}  // namespace odepack_test
