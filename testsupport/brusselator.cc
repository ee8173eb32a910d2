#include "testsupport/brusselator.h"

#include "testsupport/reference_problems.h"

namespace jorvak_test {

void brusselatorJacobianColumn(double, const double *y, int j, double *column, void *data) {
  const int cells = *static_cast<const int *>(data);
  const int n = 2 * cells;
  const int k = j / 2;
  double block[4];
  brusselatorBlock(cells, k, y, block);
  // dv'/dv = -u^2 - 2c: the diffusion coefficient c couples each component with the same
  // component of the neighbouring cells.
  const double u = y[2 * k];
  const double c = -(block[3] + u * u) / 2.0;
  if (j % 2 == 0) {
    column[j] = block[0];
    column[j + 1] = block[1];
  } else {
    column[j - 1] = block[2];
    column[j] = block[3];
  }
  if (j - 2 >= 0)
    column[j - 2] = c;
  if (j + 2 < n)
    column[j + 2] = c;
}

void brusselatorPattern(int cells, std::vector<int> &colptr, std::vector<int> &rowind) {
  const int n = 2 * cells;
  colptr.assign(1, 0);
  rowind.clear();
  for (int j = 0; j < n; ++j) {
    const int lo = j - j % 2; // the (u, v) pair of the column's cell
    if (j - 2 >= 0)
      rowind.push_back(j - 2);
    rowind.push_back(lo);
    rowind.push_back(lo + 1);
    if (j + 2 < n)
      rowind.push_back(j + 2);
    colptr.push_back(static_cast<int>(rowind.size()));
  }
}

} // namespace jorvak_test
