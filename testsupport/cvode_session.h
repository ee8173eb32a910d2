#ifndef JORVAK_TESTSUPPORT_CVODE_SESSION_H
#define JORVAK_TESTSUPPORT_CVODE_SESSION_H

// What the CVODE references share (private to them): the SUNDIALS context, the solver
// memory with the right-hand side and its state vector, the handles freed in the order
// CVODE needs, restarts and the counters. Each reference adds its linear solver.

#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>

#include <string>

#include "testsupport/reference_problems.h"

namespace jorvak_test {

class CvodeSession {
 public:
  // y' = f(t, y) with n components by the multistep method lmm (CV_BDF or CV_ADAMS); data
  // is handed to f. name starts the messages of failures. The session is CVODE's user data.
  CvodeSession(const char *name, int n, PlainRhs f, void *data, int lmm);
  ~CvodeSession();
  CvodeSession(const CvodeSession &) = delete;
  CvodeSession &operator=(const CvodeSession &) = delete;

  // Throws std::runtime_error "<name>: <what> failed with flag <flag>" for a negative flag.
  void check(int flag, const char *what) const;
  // Starts again at (t0, y0): 0 or CVODE's flag.
  int restart(double t0, const double *y0);
  long steps() const;
  long evaluations() const;

  const char *name;
  int n;
  PlainRhs f;
  void *data;
  SUNContext ctx = nullptr;
  void *mem = nullptr;
  N_Vector y = nullptr;
  N_Vector atol = nullptr;
  SUNMatrix a = nullptr;
  SUNLinearSolver ls = nullptr;
  SUNNonlinearSolver nls = nullptr;

 private:
  static int rhs(realtype t, N_Vector y, N_Vector ydot, void *self);
};

} // namespace jorvak_test

#endif
