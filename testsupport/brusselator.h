#ifndef JORVAK_TESTSUPPORT_BRUSSELATOR_H
#define JORVAK_TESTSUPPORT_BRUSSELATOR_H

// The sparse view of the 1-D Brusselator of reference_problems.h (data points to the int
// number of cells N, n = 2N): its Jacobian column by column and its structure, at most four
// entries per column, for the sparse integration codes and their KLU reference.

#include <vector>

namespace jorvak_test {

// Column j (0-based) of df/dy into column (n values, zero on entry); data: the int N.
void brusselatorJacobianColumn(double t, const double *y, int j, double *column, void *data);
// The structure of df/dy by columns, 0-based: column j has rows rowind[colptr[j] ..
// colptr[j+1]-1], increasing.
void brusselatorPattern(int cells, std::vector<int> &colptr, std::vector<int> &rowind);

} // namespace jorvak_test

#endif
