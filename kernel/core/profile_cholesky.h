#ifndef JORVAK_CORE_PROFILE_CHOLESKY_H
#define JORVAK_CORE_PROFILE_CHOLESKY_H

// The Cholesky factor of a symmetric positive definite matrix kept in its profile: row i
// from its first non-zero column to the diagonal. The factor has no entries outside the
// profile of the matrix, so a banded matrix (a chain of meshes or of elements) is factorised
// and solved in O(n·p) for half-bandwidth p instead of O(n³) and O(n²). Meant for a matrix
// factorised once and solved often: factorize allocates, solve does not.

#include <cstddef>
#include <vector>

#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class JORVAK_EXPORT ProfileCholesky {
 public:
  // The number of entries of the profile of A's lower triangle (diagonal included), which
  // factorize would store.
  static std::size_t profileSize(const talvix::SymMat &A);

  // Factorises the lower triangle of A (unchanged). A matrix that is not positive definite
  // throws std::runtime_error "Exception in facLL: dpotrf exited with info=<row from 1>", as
  // factorizeLL does; the factor is then empty.
  void factorize(const talvix::SymMat &A);

  // L's lower triangle becomes the factor, 0 outside the profile.
  void copyFactorTo(talvix::SymMat &L) const;

  // Solves L·Lᵀ·x = x in place (x[0 .. size())); O(profile), allocates nothing.
  void solve(double *x) const;

  int size() const { return static_cast<int>(first.size()); }

 private:
  std::vector<double> value;     // row i: columns first[i] .. i, consecutive
  std::vector<int> first;        // first column of row i in the profile
  std::vector<std::size_t> row;  // where row i starts in value, minus first[i]
};

} // namespace Jorvak

#endif
