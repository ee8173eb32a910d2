/*
 * Integrates with CVODE's BDF and the KLU solver, using a Jacobian in compressed columns whose
 * pattern is fixed at construction. The constructor attaches tolerances, matrix and solver to the
 * session once; a solve then resets time and state and integrates in a single call, during which
 * CVODE has the static callback refill the matrix.
 */
#include "testsupport/cvode_klu_reference.h"

#include <sunlinsol/sunlinsol_klu.h>
#include <sunmatrix/sunmatrix_sparse.h>

#include <stdexcept>
#include <string>

#include "testsupport/cvode_session.h"

namespace jorvak_test {

struct CvodeKluReference::Impl : CvodeSession {
  SparseJacobianColumn jac;
  std::vector<int> colptr, rowind;
  std::vector<double> column;

  Impl(int n, PlainRhs f, SparseJacobianColumn jac_, void *data, std::vector<int> colptr_, std::vector<int> rowind_)
      : CvodeSession("CVODE/KLU", n, f, data, CV_BDF), jac(jac_), colptr(std::move(colptr_)),
        rowind(std::move(rowind_)), column(n, 0.0) {}

  static int jacobian(realtype t, N_Vector y, N_Vector, SUNMatrix J, void *self, N_Vector, N_Vector, N_Vector) {
    // The user data was stored as a CvodeSession pointer, so the cast passes through that type
    // before Impl.
    auto *impl = static_cast<Impl *>(static_cast<CvodeSession *>(self));
    sunindextype *cp = SUNSparseMatrix_IndexPointers(J);
    sunindextype *ri = SUNSparseMatrix_IndexValues(J);
    realtype *v = SUNSparseMatrix_Data(J);
    const double *yy = N_VGetArrayPointer(y);
    for (int j = 0; j < impl->n; ++j) {
      const int k0 = impl->colptr[j], k1 = impl->colptr[j + 1];
      // Clears and later copies just this column's pattern rows, so the routine must write no
      // others: with colptr {0, 2, 3} and rowind {0, 1, 1}, column 1 touches row 1 alone.
      for (int k = k0; k < k1; ++k) impl->column[impl->rowind[k]] = 0.0;
      impl->jac(t, yy, j, impl->column.data(), impl->data);
      cp[j] = k0;
      for (int k = k0; k < k1; ++k) {
        // Indices are stored again with the values because SUNMatZero clears both in a sparse
        // matrix.
        ri[k] = impl->rowind[k];
        v[k] = impl->column[impl->rowind[k]];
      }
    }
    cp[impl->n] = impl->colptr[impl->n];
    return 0;
  }
};

CvodeKluReference::CvodeKluReference(int n, PlainRhs f, SparseJacobianColumn jac, void *data,
                                     std::vector<int> colptr, std::vector<int> rowind, double rtol, double atol)
    : impl(new Impl(n, f, jac, data, std::move(colptr), std::move(rowind))) {
  Impl &m = *impl;
  m.check(CVodeSStolerances(m.mem, rtol, atol), "CVodeSStolerances");
  // The last column pointer is the nonzero count, which sizes the matrix.
  m.a = SUNSparseMatrix(n, n, m.colptr[n], CSC_MAT, m.ctx);
  m.ls = SUNLinSol_KLU(m.y, m.a, m.ctx);
  if (!m.a || !m.ls)
    throw std::runtime_error("CVODE/KLU: out of memory");
  m.check(CVodeSetLinearSolver(m.mem, m.ls, m.a), "CVodeSetLinearSolver");
  m.check(CVodeSetJacFn(m.mem, Impl::jacobian), "CVodeSetJacFn");
  m.check(CVodeSetMaxNumSteps(m.mem, 100000000), "CVodeSetMaxNumSteps");
}

CvodeKluReference::~CvodeKluReference() = default;

int CvodeKluReference::solve(double t0, const double *y0, double tend, double *out) {
  Impl &m = *impl;
  int flag = m.restart(t0, y0);
  if (flag < 0)
    return flag;
  double t = t0;
  flag = CVode(m.mem, tend, m.y, &t, CV_NORMAL);
  // Positive flags are not failures; after a negative one out stays untouched.
  if (flag < 0)
    return flag;
  const double *y = N_VGetArrayPointer(m.y);
  for (int i = 0; i < m.n; ++i)
    out[i] = y[i];
  return 0;
}

long CvodeKluReference::steps() const { return impl->steps(); }

long CvodeKluReference::evaluations() const { return impl->evaluations(); }

} // namespace jorvak_test
