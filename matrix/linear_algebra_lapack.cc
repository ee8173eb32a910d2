/*
 * Wraps Fortran LAPACK routines in functions that take sizes by value and return LAPACK's info, or
 * the norm itself for the two norm functions. Enumerations become letters, leading dimensions are
 * raised, and the arguments go to Fortran by address. The routines whose workspace LAPACK can size
 * are called twice: a query that leaves the matrices alone, then the real run with an array sized
 * from the answer. No mutable state is shared, so the only order to keep is the caller's: factor
 * first, then solve or invert with the same arrays.
 */
#include "matrix/linear_algebra_lapack.h"

#include <algorithm>
#include <memory>

namespace talvix {
namespace lapack {

namespace {

// A factor made by dpotrf must go to dpotrs or dpotri under the same uplo, since the letter tells
// LAPACK which triangle holds it.
char uploChar(CBLAS_UPLO uplo) { return uplo == CblasUpper ? 'U' : 'L'; }

char transChar(CBLAS_TRANSPOSE trans) {
  return trans == CblasNoTrans ? 'N' : (trans == CblasConjTrans ? 'C' : 'T');
}

// LAPACK wants every leading dimension to be at least 1, also for empty arrays.
int ld(int lda) { return std::max(1, lda); }

// A workspace of doubles: the size LAPACK reported in a query (work[0] after a call with
// lwork = -1), never below the documented minimum of the routine.
class Workspace {
 public:
  Workspace(double queried, int minimum) {
    // The floor of 1 covers formulas that drop below it at order 0, such as 3 * n - 1 = -1 in
    // dsyev.
    size_ = std::max(1, minimum);
    // The range is tested before the cast because converting a double beyond int's range is
    // undefined; such a value, or NaN, leaves the minimum in place. With a minimum of 13, a query
    // of 96 gives 96 and a query of 4 gives 13.
    if (queried > size_ && queried < 2147483647.0) size_ = static_cast<int>(queried);
    data_.reset(new double[static_cast<std::size_t>(size_)]);
  }
  double* data() { return data_.get(); }
  // Fortran takes lwork by address; the pointer is valid only while the Workspace lives.
  const int* size() const { return &size_; }

 private:
  int size_;
  std::unique_ptr<double[]> data_;
};

const int query = -1;

}  // namespace

int dgesv(int n, int nrhs, double* a, int lda, int* ipiv, double* b, int ldb) {
  int info = 0;
  lda = ld(lda);
  ldb = ld(ldb);
  dgesv_(&n, &nrhs, a, &lda, ipiv, b, &ldb, &info);
  return info;
}

int zgesv(int n, int nrhs, std::complex<double>* a, int lda, int* ipiv, std::complex<double>* b,
          int ldb) {
  int info = 0;
  lda = ld(lda);
  ldb = ld(ldb);
  zgesv_(&n, &nrhs, a, &lda, ipiv, b, &ldb, &info);
  return info;
}

// Needs a and ipiv as dgetrf or dgesv left them, and only reads them, so one factorisation serves
// many right-hand sides. LAPACK does not test for a zero pivot here; a positive info from the
// factorisation must stop the caller earlier.
int dgetrs(CBLAS_TRANSPOSE trans, int n, int nrhs, const double* a, int lda, const int* ipiv,
           double* b, int ldb) {
  int info = 0;
  const char t = transChar(trans);
  lda = ld(lda);
  ldb = ld(ldb);
  dgetrs_(&t, &n, &nrhs, a, &lda, ipiv, b, &ldb, &info, 1);
  return info;
}

// b is input and output, so it needs max(m, n) rows: untransposed with m = 3 and n = 5, three rows
// go in and five come out.
int dgels(CBLAS_TRANSPOSE trans, int m, int n, int nrhs, double* a, int lda, double* b, int ldb) {
  int info = 0;
  const char t = transChar(trans);
  lda = ld(lda);
  ldb = ld(ldb);
  double optimal = 0;
  dgels_(&t, &m, &n, &nrhs, a, &lda, b, &ldb, &optimal, &query, &info, 1);
  // LAPACK checks the arguments during the query too, so a bad one returns here before anything is
  // allocated.
  if (info != 0) return info;
  const int mn = std::min(m, n);
  Workspace work(optimal, mn + std::max(mn, nrhs));
  dgels_(&t, &m, &n, &nrhs, a, &lda, b, &ldb, work.data(), work.size(), &info, 1);
  return info;
}

int dgelss(int m, int n, int nrhs, double* a, int lda, double* b, int ldb, double* s, double rcond,
           int* rank) {
  int info = 0;
  lda = ld(lda);
  ldb = ld(ldb);
  double optimal = 0;
  dgelss_(&m, &n, &nrhs, a, &lda, b, &ldb, s, &rcond, rank, &optimal, &query, &info);
  if (info != 0) return info;
  const int mn = std::min(m, n);
  // For m = 5, n = 3, nrhs = 1 the minimum is 9 + max(6, 5, 1) = 15.
  Workspace work(optimal, 3 * mn + std::max({2 * mn, std::max(m, n), nrhs}));
  dgelss_(&m, &n, &nrhs, a, &lda, b, &ldb, s, &rcond, rank, work.data(), work.size(), &info);
  return info;
}

int dposv(CBLAS_UPLO uplo, int n, int nrhs, double* a, int lda, double* b, int ldb) {
  int info = 0;
  const char u = uploChar(uplo);
  lda = ld(lda);
  ldb = ld(ldb);
  dposv_(&u, &n, &nrhs, a, &lda, b, &ldb, &info, 1);
  return info;
}

int dpotrs(CBLAS_UPLO uplo, int n, int nrhs, const double* a, int lda, double* b, int ldb) {
  int info = 0;
  const char u = uploChar(uplo);
  lda = ld(lda);
  ldb = ld(ldb);
  dpotrs_(&u, &n, &nrhs, a, &lda, b, &ldb, &info, 1);
  return info;
}

int dgetrf(int m, int n, double* a, int lda, int* ipiv) {
  int info = 0;
  lda = ld(lda);
  dgetrf_(&m, &n, a, &lda, ipiv, &info);
  return info;
}

// Overwrites the LU factors of dgetrf with the inverse, so the factors are gone afterwards.
int dgetri(int n, double* a, int lda, const int* ipiv) {
  int info = 0;
  lda = ld(lda);
  double optimal = 0;
  dgetri_(&n, a, &lda, ipiv, &optimal, &query, &info);
  if (info != 0) return info;
  Workspace work(optimal, n);
  dgetri_(&n, a, &lda, ipiv, work.data(), work.size(), &info);
  return info;
}

int dpotrf(CBLAS_UPLO uplo, int n, double* a, int lda) {
  int info = 0;
  const char u = uploChar(uplo);
  lda = ld(lda);
  dpotrf_(&u, &n, a, &lda, &info, 1);
  return info;
}

int dpotri(CBLAS_UPLO uplo, int n, double* a, int lda) {
  int info = 0;
  const char u = uploChar(uplo);
  lda = ld(lda);
  dpotri_(&u, &n, a, &lda, &info, 1);
  return info;
}

int dgeev(int n, double* a, int lda, double* wr, double* wi, double* vl, int ldvl, double* vr,
          int ldvr) {
  int info = 0;
  // The pointer doubles as the flag. LAPACK leaves an unwanted array alone but still demands a
  // leading dimension of 1, which ld() supplies when the caller passes 0.
  const char jobvl = vl ? 'V' : 'N';
  const char jobvr = vr ? 'V' : 'N';
  lda = ld(lda);
  ldvl = ld(ldvl);
  ldvr = ld(ldvr);
  double optimal = 0;
  dgeev_(&jobvl, &jobvr, &n, a, &lda, wr, wi, vl, &ldvl, vr, &ldvr, &optimal, &query, &info, 1, 1);
  if (info != 0) return info;
  // Eigenvectors on either side raise the minimum: n = 3 needs 12 with them and 9 without.
  Workspace work(optimal, (vl || vr) ? 4 * n : 3 * n);
  dgeev_(&jobvl, &jobvr, &n, a, &lda, wr, wi, vl, &ldvl, vr, &ldvr, work.data(), work.size(), &info,
         1, 1);
  return info;
}

// a is overwritten in both modes, by the eigenvectors or by leftovers of the reduction, so a
// caller that still needs the matrix must keep a copy.
int dsyev(bool vectors, CBLAS_UPLO uplo, int n, double* a, int lda, double* w) {
  int info = 0;
  const char jobz = vectors ? 'V' : 'N';
  const char u = uploChar(uplo);
  lda = ld(lda);
  double optimal = 0;
  dsyev_(&jobz, &u, &n, a, &lda, w, &optimal, &query, &info, 1, 1);
  if (info != 0) return info;
  Workspace work(optimal, 3 * n - 1);
  dsyev_(&jobz, &u, &n, a, &lda, w, work.data(), work.size(), &info, 1, 1);
  return info;
}

int dsyevx(CBLAS_UPLO uplo, int n, double* a, int lda, int il, int iu, double abstol, int* m,
           double* w) {
  int info = 0;
  const char jobz = 'N';
  // Range 'I' picks eigenvalues il to iu, counted from 1 in ascending order; vl and vu are then
  // not read, and with job 'N' neither is z.
  const char range = 'I';
  const char u = uploChar(uplo);
  const double vl = 0, vu = 0;
  const int ldz = 1;
  double z = 0;
  lda = ld(lda);
  // The integer arrays have fixed sizes that the query does not report, so they exist before it
  // and serve both calls.
  std::unique_ptr<int[]> iwork(new int[static_cast<std::size_t>(std::max(1, 5 * n))]);
  std::unique_ptr<int[]> ifail(new int[static_cast<std::size_t>(std::max(1, n))]);
  double optimal = 0;
  dsyevx_(&jobz, &range, &u, &n, a, &lda, &vl, &vu, &il, &iu, &abstol, m, w, &z, &ldz, &optimal,
          &query, iwork.get(), ifail.get(), &info, 1, 1, 1);
  if (info != 0) return info;
  Workspace work(optimal, n <= 1 ? 1 : 8 * n);
  dsyevx_(&jobz, &range, &u, &n, a, &lda, &vl, &vu, &il, &iu, &abstol, m, w, &z, &ldz, work.data(),
          work.size(), iwork.get(), ifail.get(), &info, 1, 1, 1);
  return info;
}

// b is replaced by its Cholesky factor; an info above n means that b was not positive definite.
int dsygv(int itype, bool vectors, CBLAS_UPLO uplo, int n, double* a, int lda, double* b, int ldb,
          double* w) {
  int info = 0;
  const char jobz = vectors ? 'V' : 'N';
  const char u = uploChar(uplo);
  lda = ld(lda);
  ldb = ld(ldb);
  double optimal = 0;
  dsygv_(&itype, &jobz, &u, &n, a, &lda, b, &ldb, w, &optimal, &query, &info, 1, 1);
  if (info != 0) return info;
  Workspace work(optimal, 3 * n - 1);
  dsygv_(&itype, &jobz, &u, &n, a, &lda, b, &ldb, w, work.data(), work.size(), &info, 1, 1);
  return info;
}

int dgesvd(int m, int n, double* a, int lda, double* s, double* u, int ldu, double* vt, int ldvt) {
  std::vector<double> work;
  return dgesvd(m, n, a, lda, s, u, ldu, vt, ldvt, work);
}

int dgesvd(int m, int n, double* a, int lda, double* s, double* u, int ldu, double* vt, int ldvt,
           std::vector<double>& work) {
  int info = 0;
  // Job 'A' asks for all singular vectors, so u must hold m by m elements and vt n by n.
  const char job = 'A';
  lda = ld(lda);
  ldu = ld(ldu);
  ldvt = ld(ldvt);
  double optimal = 0;
  dgesvd_(&job, &job, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, &optimal, &query, &info, 1, 1);
  if (info != 0) return info;
  const int mn = std::min(m, n);
  // For m = 5, n = 3 this is max(9 + 5, 15) = 15.
  int size = std::max(1, std::max(3 * mn + std::max(m, n), 5 * mn));
  if (optimal > size && optimal < 2147483647.0) size = static_cast<int>(optimal);
  // LAPACK is told size, not work.size(), so a vector left longer by an earlier call does no harm.
  if (work.size() < static_cast<std::size_t>(size)) work.resize(static_cast<std::size_t>(size));
  dgesvd_(&job, &job, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work.data(), &size, &info, 1, 1);
  return info;
}

double dlange(char norm, int m, int n, const double* a, int lda) {
  lda = ld(lda);
  // The infinity norm sums rows into a workspace of m elements.
  std::unique_ptr<double[]> work(
      norm == 'I' || norm == 'i' ? new double[static_cast<std::size_t>(std::max(1, m))] : nullptr);
  return dlange_(&norm, &m, &n, a, &lda, work.get(), 1);
}

double dlansy(char norm, CBLAS_UPLO uplo, int n, const double* a, int lda) {
  const char u = uploChar(uplo);
  lda = ld(lda);
  // With one triangle stored, the one norm needs row sums as well as the infinity norm, so the
  // array is allocated whatever the norm.
  std::unique_ptr<double[]> work(new double[static_cast<std::size_t>(std::max(1, n))]);
  return dlansy_(&norm, &u, &n, a, &lda, work.get(), 1, 1);
}

}  // namespace lapack
}  // namespace talvix
