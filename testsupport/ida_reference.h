#ifndef JORVAK_TESTSUPPORT_IDA_REFERENCE_H
#define JORVAK_TESTSUPPORT_IDA_REFERENCE_H

// Independent reference solutions of implicit systems G(t, y, y') = 0 (and the timing
// counterpart of the benchmarks): SUNDIALS IDA with the dense direct solver or SPGMR.

#include <memory>
#include <vector>

namespace jorvak_test {

// Stores G(t, y, yp) into r (n values).
typedef void (*PlainResidual)(double t, const double *y, const double *yp, double *r, void *data);
// Krylov preconditioner: set-up at (t, y, yp) with leading coefficient cj, and the solve
// z = P^-1 r. Both optional (no preconditioner when the solve is null).
typedef void (*PlainPrecSetup)(double t, const double *y, const double *yp, double cj, void *data);
typedef void (*PlainPrecSolve)(const double *r, double *z, void *data);

struct IdaOptions {
  bool krylov = false;          // SPGMR; otherwise the dense direct solver
  int maxl = 5;                 // Krylov dimension of SPGMR
  PlainPrecSetup precSetup = nullptr;
  PlainPrecSolve precSolve = nullptr;
  double rtol = 1e-12;
  std::vector<double> atol{1e-12};  // one for all components, or one per component
  std::vector<int> differential;    // 1 differential, 0 algebraic (empty: all differential)
  bool excludeAlgebraic = false;    // leave algebraic components out of the error test
  long maxSteps = 100000000;
};

class IdaReference {
public:
  IdaReference(int n, PlainResidual g, void *data, const IdaOptions &options = {});
  ~IdaReference();
  IdaReference(const IdaReference &) = delete;
  IdaReference &operator=(const IdaReference &) = delete;

  // Restarts at (t0, y0, yp0), taken as consistent, and integrates to touts[0 .. ntout-1]
  // in turn, writing n values per output time into out. Returns 0, or IDA's negative flag.
  int solve(double t0, const double *y0, const double *yp0, const double *touts, int ntout, double *out);
  long steps() const;
  long residuals() const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl;
};

} // namespace jorvak_test

#endif
