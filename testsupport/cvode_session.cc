/*
 * Owns the CVODE objects and passes right-hand side calls on to the plain function. A derived
 * reference must set tolerances and its solver before integrating, and calls restart ahead of each
 * integration.
 */
#include "testsupport/cvode_session.h"

#include <stdexcept>

namespace jorvak_test {

CvodeSession::CvodeSession(const char *name_, int n_, PlainRhs f_, void *data_, int lmm)
    : name(name_), n(n_), f(f_), data(data_) {
  check(SUNContext_Create(nullptr, &ctx), "SUNContext_Create");
  y = N_VNew_Serial(n, ctx);
  mem = CVodeCreate(lmm, ctx);
  if (!y || !mem) throw std::runtime_error(std::string(name) + ": out of memory");
  // Time 0 and a zero state are placeholders that restart replaces.
  for (int i = 0; i < n; ++i) NV_Ith_S(y, i) = 0.0;
  check(CVodeInit(mem, &CvodeSession::rhs, 0.0, y), "CVodeInit");
  check(CVodeSetUserData(mem, this), "CVodeSetUserData");
}

// The solver memory first: it refers to the solvers, the matrix and the vectors.
CvodeSession::~CvodeSession() {
  if (mem) CVodeFree(&mem);
  // Null handles are skipped, as a reference creates only those its method needs.
  if (nls) SUNNonlinSolFree(nls);
  if (ls) SUNLinSolFree(ls);
  if (a) SUNMatDestroy(a);
  if (atol) N_VDestroy(atol);
  if (y) N_VDestroy(y);
  if (ctx) SUNContext_Free(&ctx);
}

void CvodeSession::check(int flag, const char *what) const {
  if (flag < 0)
    throw std::runtime_error(std::string(name) + ": " + what + " failed with flag " + std::to_string(flag));
}

int CvodeSession::restart(double t0, const double *y0) {
  for (int i = 0; i < n; ++i) NV_Ith_S(y, i) = y0[i];
  // Reinitialising keeps tolerances and solvers but zeroes the counters, so they count from the
  // last restart.
  return CVodeReInit(mem, t0, y);
}

long CvodeSession::steps() const {
  long nst = 0;
  CVodeGetNumSteps(mem, &nst);
  return nst;
}

long CvodeSession::evaluations() const {
  long nfe = 0;
  CVodeGetNumRhsEvals(mem, &nfe);
  return nfe;
}

int CvodeSession::rhs(realtype t, N_Vector y, N_Vector ydot, void *self) {
  auto *s = static_cast<CvodeSession *>(self);
  s->f(t, N_VGetArrayPointer(y), N_VGetArrayPointer(ydot), s->data);
  // Always reports success, so CVODE gets no failure signal from f.
  return 0;
}

} // namespace jorvak_test
