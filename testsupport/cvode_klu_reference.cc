#include "testsupport/cvode_klu_reference.h"

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_klu.h>
#include <sunmatrix/sunmatrix_sparse.h>

#include <stdexcept>
#include <string>

namespace jorvak_test {

namespace {

void check(int flag, const char *what) {
  if (flag < 0)
    throw std::runtime_error(std::string("CVODE/KLU: ") + what + " failed with flag " + std::to_string(flag));
}

} // namespace

struct CvodeKluReference::Impl {
  int n = 0;
  PlainRhs f = nullptr;
  SparseJacobianColumn jac = nullptr;
  void *data = nullptr;
  std::vector<int> colptr, rowind;
  std::vector<double> column;
  SUNContext ctx = nullptr;
  void *mem = nullptr;
  N_Vector y = nullptr;
  SUNMatrix a = nullptr;
  SUNLinearSolver ls = nullptr;

  static int rhs(realtype t, N_Vector y, N_Vector ydot, void *self) {
    auto *impl = static_cast<Impl *>(self);
    impl->f(t, N_VGetArrayPointer(y), N_VGetArrayPointer(ydot), impl->data);
    return 0;
  }
  static int jacobian(realtype t, N_Vector y, N_Vector, SUNMatrix J, void *self, N_Vector, N_Vector, N_Vector) {
    auto *impl = static_cast<Impl *>(self);
    sunindextype *cp = SUNSparseMatrix_IndexPointers(J);
    sunindextype *ri = SUNSparseMatrix_IndexValues(J);
    realtype *v = SUNSparseMatrix_Data(J);
    const double *yy = N_VGetArrayPointer(y);
    for (int j = 0; j < impl->n; ++j) {
      const int k0 = impl->colptr[j], k1 = impl->colptr[j + 1];
      for (int k = k0; k < k1; ++k) impl->column[impl->rowind[k]] = 0.0;
      impl->jac(t, yy, j, impl->column.data(), impl->data);
      cp[j] = k0;
      for (int k = k0; k < k1; ++k) {
        ri[k] = impl->rowind[k];
        v[k] = impl->column[impl->rowind[k]];
      }
    }
    cp[impl->n] = impl->colptr[impl->n];
    return 0;
  }
  ~Impl() {
    if (mem)
      CVodeFree(&mem);
    if (ls)
      SUNLinSolFree(ls);
    if (a)
      SUNMatDestroy(a);
    if (y)
      N_VDestroy(y);
    if (ctx)
      SUNContext_Free(&ctx);
  }
};

CvodeKluReference::CvodeKluReference(int n, PlainRhs f, SparseJacobianColumn jac, void *data,
                                     std::vector<int> colptr, std::vector<int> rowind, double rtol, double atol)
    : impl(new Impl) {
  Impl &m = *impl;
  m.n = n;
  m.f = f;
  m.jac = jac;
  m.data = data;
  m.colptr = std::move(colptr);
  m.rowind = std::move(rowind);
  m.column.assign(n, 0.0);
  check(SUNContext_Create(nullptr, &m.ctx), "SUNContext_Create");
  m.y = N_VNew_Serial(n, m.ctx);
  m.mem = CVodeCreate(CV_BDF, m.ctx);
  if (!m.y || !m.mem)
    throw std::runtime_error("CVODE/KLU: out of memory");
  check(CVodeInit(m.mem, Impl::rhs, 0.0, m.y), "CVodeInit");
  check(CVodeSetUserData(m.mem, &m), "CVodeSetUserData");
  check(CVodeSStolerances(m.mem, rtol, atol), "CVodeSStolerances");
  m.a = SUNSparseMatrix(n, n, m.colptr[n], CSC_MAT, m.ctx);
  m.ls = SUNLinSol_KLU(m.y, m.a, m.ctx);
  if (!m.a || !m.ls)
    throw std::runtime_error("CVODE/KLU: out of memory");
  check(CVodeSetLinearSolver(m.mem, m.ls, m.a), "CVodeSetLinearSolver");
  check(CVodeSetJacFn(m.mem, Impl::jacobian), "CVodeSetJacFn");
  check(CVodeSetMaxNumSteps(m.mem, 100000000), "CVodeSetMaxNumSteps");
}

CvodeKluReference::~CvodeKluReference() = default;

int CvodeKluReference::solve(double t0, const double *y0, double tend, double *out) {
  Impl &m = *impl;
  double *y = N_VGetArrayPointer(m.y);
  for (int i = 0; i < m.n; ++i)
    y[i] = y0[i];
  int flag = CVodeReInit(m.mem, t0, m.y);
  if (flag < 0)
    return flag;
  double t = t0;
  flag = CVode(m.mem, tend, m.y, &t, CV_NORMAL);
  if (flag < 0)
    return flag;
  for (int i = 0; i < m.n; ++i)
    out[i] = y[i];
  return 0;
}

long CvodeKluReference::steps() const {
  long v = 0;
  CVodeGetNumSteps(impl->mem, &v);
  return v;
}

long CvodeKluReference::evaluations() const {
  long v = 0;
  CVodeGetNumRhsEvals(impl->mem, &v);
  return v;
}

} // namespace jorvak_test
