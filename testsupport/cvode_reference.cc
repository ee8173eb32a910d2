#include "testsupport/cvode_reference.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>
#include <sunnonlinsol/sunnonlinsol_fixedpoint.h>

#include <stdexcept>
#include <string>

namespace jorvak_test {

namespace {

void check(int flag, const char *what) {
  if (flag < 0)
    throw std::runtime_error(std::string("CVODE: ") + what + " failed with flag " + std::to_string(flag));
}

} // namespace

struct CvodeReference::Impl {
  int n = 0;
  PlainRhs f = nullptr;
  PlainJacobian jac = nullptr;
  void *data = nullptr;
  bool stopAtOutputs = false;
  SUNContext ctx = nullptr;
  void *mem = nullptr;
  N_Vector y = nullptr;
  N_Vector atol = nullptr;
  SUNMatrix a = nullptr;
  SUNLinearSolver ls = nullptr;
  SUNNonlinearSolver nls = nullptr;

  static int rhs(realtype t, N_Vector y, N_Vector ydot, void *self) {
    auto *impl = static_cast<Impl *>(self);
    impl->f(t, N_VGetArrayPointer(y), N_VGetArrayPointer(ydot), impl->data);
    return 0;
  }
  static int jacobian(realtype t, N_Vector y, N_Vector, SUNMatrix J, void *self, N_Vector, N_Vector, N_Vector) {
    auto *impl = static_cast<Impl *>(self);
    const int ld = static_cast<int>(SM_LDATA_D(J) / SM_COLUMNS_D(J));
    impl->jac(t, N_VGetArrayPointer(y), SM_DATA_D(J), ld, impl->data);
    return 0;
  }
  ~Impl() {
    if (mem)
      CVodeFree(&mem);
    if (nls)
      SUNNonlinSolFree(nls);
    if (ls)
      SUNLinSolFree(ls);
    if (a)
      SUNMatDestroy(a);
    if (atol)
      N_VDestroy(atol);
    if (y)
      N_VDestroy(y);
    if (ctx)
      SUNContext_Free(&ctx);
  }
};

CvodeReference::CvodeReference(int n, PlainRhs f, void *data, const CvodeOptions &options) : impl(new Impl) {
  Impl &m = *impl;
  m.n = n;
  m.f = f;
  m.jac = options.jac;
  m.data = data;
  m.stopAtOutputs = options.stopAtOutputs;
  check(SUNContext_Create(nullptr, &m.ctx), "SUNContext_Create");
  m.y = N_VNew_Serial(n, m.ctx);
  for (int i = 0; i < n; ++i)
    NV_Ith_S(m.y, i) = 0.0;
  m.mem = CVodeCreate(options.bdf ? CV_BDF : CV_ADAMS, m.ctx);
  if (!m.mem)
    throw std::runtime_error("CVODE: CVodeCreate failed");
  check(CVodeInit(m.mem, &Impl::rhs, 0.0, m.y), "CVodeInit");
  check(CVodeSetUserData(m.mem, &m), "CVodeSetUserData");
  if (options.atol.size() == 1)
    check(CVodeSStolerances(m.mem, options.rtol, options.atol[0]), "CVodeSStolerances");
  else {
    if (options.atol.size() != static_cast<std::size_t>(n))
      throw std::invalid_argument("CVODE reference: one absolute tolerance or one per component");
    m.atol = N_VNew_Serial(n, m.ctx);
    for (int i = 0; i < n; ++i)
      NV_Ith_S(m.atol, i) = options.atol[i];
    check(CVodeSVtolerances(m.mem, options.rtol, m.atol), "CVodeSVtolerances");
  }
  check(CVodeSetMaxNumSteps(m.mem, options.maxSteps), "CVodeSetMaxNumSteps");
  if (options.bdf) {
    m.a = SUNDenseMatrix(n, n, m.ctx);
    m.ls = SUNLinSol_Dense(m.y, m.a, m.ctx);
    check(CVodeSetLinearSolver(m.mem, m.ls, m.a), "CVodeSetLinearSolver");
    if (m.jac)
      check(CVodeSetJacFn(m.mem, &Impl::jacobian), "CVodeSetJacFn");
  } else {
    m.nls = SUNNonlinSol_FixedPoint(m.y, 0, m.ctx);
    check(CVodeSetNonlinearSolver(m.mem, m.nls), "CVodeSetNonlinearSolver");
  }
}

CvodeReference::~CvodeReference() = default;

int CvodeReference::solve(double t0, const double *y0, const double *touts, int ntout, double *out) {
  Impl &m = *impl;
  for (int i = 0; i < m.n; ++i)
    NV_Ith_S(m.y, i) = y0[i];
  int flag = CVodeReInit(m.mem, t0, m.y);
  if (flag != CV_SUCCESS)
    return flag;
  realtype t = t0;
  for (int k = 0; k < ntout; ++k) {
    if (m.stopAtOutputs && (flag = CVodeSetStopTime(m.mem, touts[k])) != CV_SUCCESS)
      return flag;
    flag = CVode(m.mem, touts[k], m.y, &t, CV_NORMAL);
    if (flag < 0)
      return flag;
    for (int i = 0; i < m.n; ++i)
      out[k * m.n + i] = NV_Ith_S(m.y, i);
  }
  return 0;
}

long CvodeReference::steps() const {
  long nst = 0;
  CVodeGetNumSteps(impl->mem, &nst);
  return nst;
}

long CvodeReference::evaluations() const {
  long nfe = 0;
  CVodeGetNumRhsEvals(impl->mem, &nfe);
  return nfe;
}

std::vector<double> cvodeSolution(PlainRhs f, void *data, const std::vector<double> &y0, double t0, double tend,
                                  const CvodeOptions &options) {
  const int n = static_cast<int>(y0.size());
  CvodeReference reference(n, f, data, options);
  std::vector<double> y(y0.size());
  check(reference.solve(t0, y0.data(), &tend, 1, y.data()), "CVode");
  return y;
}

} // namespace jorvak_test
