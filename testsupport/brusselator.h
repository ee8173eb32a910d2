#ifndef JORVAK_TESTSUPPORT_BRUSSELATOR_H
#define JORVAK_TESTSUPPORT_BRUSSELATOR_H

// The 1-D Brusselator (reaction-diffusion on [0, 1], Dirichlet values u = 1, v = 3) on m
// interior grid points: n = 2m components interleaved as (u1, v1, u2, v2, ...), so that the
// Jacobian has at most four entries per column within a band of half-width 2. The stiff
// sparse test problem of the sparse and Krylov integration codes.

#include <vector>

namespace jorvak_test {

struct Brusselator {
  int m = 250;          // interior grid points
  double alpha = 0.02;  // diffusion coefficient
  int size() const { return 2 * m; }
};

// y' = f(t, y); data points to a Brusselator.
void brusselator(double t, const double *y, double *ydot, void *data);
// u = 1 + sin(2 pi x), v = 3.
std::vector<double> brusselatorStart(const Brusselator &b);
// Column j (0-based) of df/dy into column (n values, zero on entry); data: a Brusselator.
void brusselatorJacobianColumn(double t, const double *y, int j, double *column, void *data);
// The structure of df/dy by columns, 0-based: column j has rows rowind[colptr[j] ..
// colptr[j+1]-1], increasing.
void brusselatorPattern(const Brusselator &b, std::vector<int> &colptr, std::vector<int> &rowind);

} // namespace jorvak_test

#endif
