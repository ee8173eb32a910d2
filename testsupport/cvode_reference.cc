/*
 * Produces solutions at a list of output times, with the method and its algebraic solver chosen
 * once from the options. Construction sets up the session's handles, which the session later
 * frees; each solve restarts that same session and walks through the outputs, so one object can
 * serve many initial values.
 */
#include "testsupport/cvode_reference.h"

#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_dense.h>
#include <sunnonlinsol/sunnonlinsol_fixedpoint.h>

#include <stdexcept>
#include <string>

#include "testsupport/cvode_session.h"

namespace jorvak_test {

struct CvodeReference::Impl : CvodeSession {
  PlainJacobian jac;
  bool stopAtOutputs;

  Impl(int n, PlainRhs f, void *data, const CvodeOptions &options)
      : CvodeSession("CVODE", n, f, data, options.bdf ? CV_BDF : CV_ADAMS), jac(options.jac),
        stopAtOutputs(options.stopAtOutputs) {}

  static int jacobian(realtype t, N_Vector y, N_Vector, SUNMatrix J, void *self, N_Vector, N_Vector, N_Vector) {
    auto *impl = static_cast<Impl *>(static_cast<CvodeSession *>(self));
    // The dense matrix is stored by columns without gaps, so data length over columns gives the
    // leading dimension: 9 / 3 = 3 for n = 3.
    const int ld = static_cast<int>(SM_LDATA_D(J) / SM_COLUMNS_D(J));
    impl->jac(t, N_VGetArrayPointer(y), SM_DATA_D(J), ld, impl->data);
    return 0;
  }
};

CvodeReference::CvodeReference(int n, PlainRhs f, void *data, const CvodeOptions &options)
    : impl(new Impl(n, f, data, options)) {
  Impl &m = *impl;
  // A single entry applies to all components; otherwise the count must equal n, so two entries
  // with n = 3 throw.
  if (options.atol.size() == 1)
    m.check(CVodeSStolerances(m.mem, options.rtol, options.atol[0]), "CVodeSStolerances");
  else {
    if (options.atol.size() != static_cast<std::size_t>(n))
      throw std::invalid_argument("CVODE reference: one absolute tolerance or one per component");
    m.atol = N_VNew_Serial(n, m.ctx);
    for (int i = 0; i < n; ++i)
      NV_Ith_S(m.atol, i) = options.atol[i];
    m.check(CVodeSVtolerances(m.mem, options.rtol, m.atol), "CVodeSVtolerances");
  }
  m.check(CVodeSetMaxNumSteps(m.mem, options.maxSteps), "CVodeSetMaxNumSteps");
  if (options.bdf) {
    m.a = SUNDenseMatrix(n, n, m.ctx);
    m.ls = SUNLinSol_Dense(m.y, m.a, m.ctx);
    m.check(CVodeSetLinearSolver(m.mem, m.ls, m.a), "CVodeSetLinearSolver");
    if (m.jac)
      m.check(CVodeSetJacFn(m.mem, &Impl::jacobian), "CVodeSetJacFn");
  } else {
    // Zero acceleration vectors make this a plain fixed-point iteration. It needs no matrix, so
    // options.jac has no effect here.
    m.nls = SUNNonlinSol_FixedPoint(m.y, 0, m.ctx);
    m.check(CVodeSetNonlinearSolver(m.mem, m.nls), "CVodeSetNonlinearSolver");
  }
}

CvodeReference::~CvodeReference() = default;

int CvodeReference::solve(double t0, const double *y0, const double *touts, int ntout, double *out) {
  Impl &m = *impl;
  int flag = m.restart(t0, y0);
  if (flag != CV_SUCCESS)
    return flag;
  realtype t = t0;
  for (int k = 0; k < ntout; ++k) {
    // The stop time is set anew for each output, since CVODE drops it once reached.
    if (m.stopAtOutputs && (flag = CVodeSetStopTime(m.mem, touts[k])) != CV_SUCCESS)
      return flag;
    flag = CVode(m.mem, touts[k], m.y, &t, CV_NORMAL);
    // Reaching a stop time may return the positive CV_TSTOP_RETURN, so only negative flags end the
    // loop; outputs already written remain in out.
    if (flag < 0)
      return flag;
    // Rows follow each other by output time: with n = 2, output k = 1 fills out[2] and out[3].
    for (int i = 0; i < m.n; ++i)
      out[k * m.n + i] = NV_Ith_S(m.y, i);
  }
  return 0;
}

long CvodeReference::steps() const { return impl->steps(); }

long CvodeReference::evaluations() const { return impl->evaluations(); }

std::vector<double> cvodeSolution(PlainRhs f, void *data, const std::vector<double> &y0, double t0, double tend,
                                  const CvodeOptions &options) {
  const int n = static_cast<int>(y0.size());
  CvodeReference reference(n, f, data, options);
  std::vector<double> y(y0.size());
  // The address of tend serves as a list of one output time.
  const int flag = reference.solve(t0, y0.data(), &tend, 1, y.data());
  if (flag < 0)
    throw std::runtime_error("CVODE: CVode failed with flag " + std::to_string(flag));
  return y;
}

} // namespace jorvak_test
