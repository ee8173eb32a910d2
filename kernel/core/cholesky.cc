#include "kernel/core/cholesky.h"

#include <stdexcept>
#include <string>

#include "matrix/linear_algebra_lapack.h"

namespace Jorvak {

void copyLowerTriangle(talvix::SymMat &L, const talvix::SymMat &A) {
  const int n = A.size();
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) L.ej(i, j) = A.ej(i, j);
}

void clearLowerTriangle(talvix::SymMat &A) {
  const int n = A.size();
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) A.ej(i, j) = 0;
}

void factorizeLL(talvix::SymMat &L) {
  const int n = L.size();
  if (n == 0) return;
  const char uplo = 'L';
  const int lda = L.ldim() > 0 ? L.ldim() : 1;
  int info = 0;
  dpotrf_(&uplo, &n, L(), &lda, &info, 1);
  if (info != 0) throw std::runtime_error("Exception in facLL: dpotrf exited with info=" + std::to_string(info));
}

void solveLL(const talvix::SymMat &L, talvix::Vec &x) {
  const int n = L.size();
  if (n == 0) return;
  const char uplo = 'L';
  const int nrhs = 1;
  const int lda = L.ldim() > 0 ? L.ldim() : 1;
  const int ldb = n;
  int info = 0;
  dpotrs_(&uplo, &n, &nrhs, L(), &lda, x(), &ldb, &info, 1);
  if (info != 0) throw std::runtime_error("Exception in slvLLFac: dpotrs exited with info=" + std::to_string(info));
}

} // namespace Jorvak
