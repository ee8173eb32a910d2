#ifndef JORVAK_TESTSUPPORT_CVODE_REFERENCE_H
#define JORVAK_TESTSUPPORT_CVODE_REFERENCE_H

// Independent reference solutions (and the timing counterpart of the benchmarks): SUNDIALS
// CVODE, BDF with the dense direct solver or Adams with fixed-point iteration.

#include <memory>
#include <vector>

#include "testsupport/reference_problems.h"

namespace jorvak_test {

struct CvodeOptions {
  bool bdf = true;             // BDF with a dense direct solver; otherwise Adams, fixed point
  double rtol = 1e-12;
  std::vector<double> atol{1e-12}; // one for all components, or one per component
  PlainJacobian jac = nullptr; // BDF: the Jacobian, or difference quotients when null
  long maxSteps = 100000000;
  bool stopAtOutputs = false;  // never step past an output time (no interpolation back)
};

class CvodeReference {
public:
  // y' = f(t, y) with n components; data is handed to f and the Jacobian.
  CvodeReference(int n, PlainRhs f, void *data, const CvodeOptions &options = {});
  ~CvodeReference();
  CvodeReference(const CvodeReference &) = delete;
  CvodeReference &operator=(const CvodeReference &) = delete;

  // Restarts at (t0, y0) and integrates to touts[0 .. ntout-1] in turn, writing n values per
  // output time into out. Returns 0, or CVODE's negative flag.
  int solve(double t0, const double *y0, const double *touts, int ntout, double *out);
  // Counters of the last solve.
  long steps() const;
  long evaluations() const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl;
};

// The solution at tend from (t0, y0); throws std::runtime_error when CVODE fails.
std::vector<double> cvodeSolution(PlainRhs f, void *data, const std::vector<double> &y0, double t0, double tend,
                                  const CvodeOptions &options = {});

} // namespace jorvak_test

#endif
