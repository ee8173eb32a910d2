#ifndef JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_TESTS_CVODE_REFERENCE_H
#define JORVAK_KERNEL_INTEGRATORS_PUBLISHED_ODEPACK_TESTS_CVODE_REFERENCE_H

// Reference solutions and timing counterpart: SUNDIALS CVODE with the BDF method
// and the dense direct solver (difference-quotient Jacobian).

#include <memory>

namespace odepack_test {

// y' = f(t, y) with n components; data is passed through.
using PlainRhs = void (*)(double t, const double* y, double* ydot, void* data);

class CvodeBdf {
 public:
  // atol holds n absolute tolerances.
  CvodeBdf(int n, PlainRhs f, void* data, double rtol, const double* atol,
           long max_steps = 1000000);
  ~CvodeBdf();
  CvodeBdf(const CvodeBdf&) = delete;
  CvodeBdf& operator=(const CvodeBdf&) = delete;

  // Restarts at (t0, y0) and integrates to touts[0..ntout-1] in turn, writing n
  // values per output time into out. Returns 0, or CVODE's negative flag.
  int solve(double t0, const double* y0, const double* touts, int ntout, double* out);
  long steps() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace odepack_test

#endif
