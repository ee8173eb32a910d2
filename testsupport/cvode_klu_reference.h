#ifndef JORVAK_TESTSUPPORT_CVODE_KLU_REFERENCE_H
#define JORVAK_TESTSUPPORT_CVODE_KLU_REFERENCE_H

// SUNDIALS CVODE, BDF with the sparse direct solver KLU: the reference solutions of the
// sparse integration codes and their benchmark peer.

#include <memory>
#include <vector>

#include "testsupport/reference_problems.h"

namespace jorvak_test {

// Column j (0-based) of df/dy at (t, y) into column (n values, zero on entry).
using SparseJacobianColumn = void (*)(double t, const double *y, int j, double *column, void *data);

class CvodeKluReference {
public:
  // y' = f(t, y); the Jacobian's structure by columns (0-based colptr, rowind) and its
  // column routine; scalar tolerances.
  CvodeKluReference(int n, PlainRhs f, SparseJacobianColumn jac, void *data, std::vector<int> colptr,
                    std::vector<int> rowind, double rtol, double atol);
  ~CvodeKluReference();
  CvodeKluReference(const CvodeKluReference &) = delete;
  CvodeKluReference &operator=(const CvodeKluReference &) = delete;

  // Restarts at (t0, y0) and integrates to tend; n values into out. 0 or CVODE's flag.
  int solve(double t0, const double *y0, double tend, double *out);
  long steps() const;
  long evaluations() const;

  struct Impl;

private:
  std::unique_ptr<Impl> impl;
};

} // namespace jorvak_test

#endif
