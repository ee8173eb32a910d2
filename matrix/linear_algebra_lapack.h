#ifndef TALVIX_LINEAR_ALGEBRA_LAPACK_H
#define TALVIX_LINEAR_ALGEBRA_LAPACK_H

// Thin layer over the Fortran LAPACK routines of OpenBLAS.
//
// Every routine works on dense column-major arrays. The wrappers take sizes by value,
// CBLAS enumerations for triangle and transposition, and allocate the workspaces
// themselves: each asks LAPACK for its optimal workspace and never passes less than
// the documented minimum, so order-0 matrices and many right-hand sides are accepted.
// Leading dimensions are raised to at least 1 as LAPACK requires. Each wrapper returns
// LAPACK's info unchanged; the callers decide how to report it.

#include <cblas.h>

#include <complex>
#include <cstddef>
#include <vector>
#include "matrix/export.h"

extern "C" {
// Fortran symbols; the trailing size_t arguments are the hidden lengths of the
// character arguments (always 1 here).
void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b,
            const int* ldb, int* info);
void zgesv_(const int* n, const int* nrhs, std::complex<double>* a, const int* lda, int* ipiv,
            std::complex<double>* b, const int* ldb, int* info);
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, std::size_t);
void dgetri_(const int* n, double* a, const int* lda, const int* ipiv, double* work,
             const int* lwork, int* info);
void dgels_(const char* trans, const int* m, const int* n, const int* nrhs, double* a,
            const int* lda, double* b, const int* ldb, double* work, const int* lwork, int* info,
            std::size_t);
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b,
             const int* ldb, double* s, const double* rcond, int* rank, double* work,
             const int* lwork, int* info);
void dposv_(const char* uplo, const int* n, const int* nrhs, double* a, const int* lda, double* b,
            const int* ldb, int* info, std::size_t);
void dpotrf_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
void dpotrs_(const char* uplo, const int* n, const int* nrhs, const double* a, const int* lda,
             double* b, const int* ldb, int* info, std::size_t);
void dpotri_(const char* uplo, const int* n, double* a, const int* lda, int* info, std::size_t);
void dgeev_(const char* jobvl, const char* jobvr, const int* n, double* a, const int* lda,
            double* wr, double* wi, double* vl, const int* ldvl, double* vr, const int* ldvr,
            double* work, const int* lwork, int* info, std::size_t, std::size_t);
void dsyev_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
            double* work, const int* lwork, int* info, std::size_t, std::size_t);
void dsyevx_(const char* jobz, const char* range, const char* uplo, const int* n, double* a,
             const int* lda, const double* vl, const double* vu, const int* il, const int* iu,
             const double* abstol, int* m, double* w, double* z, const int* ldz, double* work,
             const int* lwork, int* iwork, int* ifail, int* info, std::size_t, std::size_t,
             std::size_t);
void dsygv_(const int* itype, const char* jobz, const char* uplo, const int* n, double* a,
            const int* lda, double* b, const int* ldb, double* w, double* work, const int* lwork,
            int* info, std::size_t, std::size_t);
void dgesvd_(const char* jobu, const char* jobvt, const int* m, const int* n, double* a,
             const int* lda, double* s, double* u, const int* ldu, double* vt, const int* ldvt,
             double* work, const int* lwork, int* info, std::size_t, std::size_t);
double dlange_(const char* norm, const int* m, const int* n, const double* a, const int* lda,
               double* work, std::size_t);
double dlansy_(const char* norm, const char* uplo, const int* n, const double* a, const int* lda,
               double* work, std::size_t, std::size_t);
}

namespace talvix {
namespace lapack {

// Linear systems.
TALVIX_EXPORT int dgesv(int n, int nrhs, double* a, int lda, int* ipiv, double* b, int ldb);
TALVIX_EXPORT int zgesv(int n, int nrhs, std::complex<double>* a, int lda, int* ipiv, std::complex<double>* b,
                        int ldb);
TALVIX_EXPORT int dgetrs(CBLAS_TRANSPOSE trans, int n, int nrhs, const double* a, int lda, const int* ipiv,
                         double* b, int ldb);
TALVIX_EXPORT int dgels(CBLAS_TRANSPOSE trans, int m, int n, int nrhs, double* a, int lda, double* b, int ldb);
TALVIX_EXPORT int dgelss(int m, int n, int nrhs, double* a, int lda, double* b, int ldb, double* s, double rcond,
                         int* rank);
TALVIX_EXPORT int dposv(CBLAS_UPLO uplo, int n, int nrhs, double* a, int lda, double* b, int ldb);
TALVIX_EXPORT int dpotrs(CBLAS_UPLO uplo, int n, int nrhs, const double* a, int lda, double* b, int ldb);

// Factorisations and inverses.
TALVIX_EXPORT int dgetrf(int m, int n, double* a, int lda, int* ipiv);
TALVIX_EXPORT int dgetri(int n, double* a, int lda, const int* ipiv);
TALVIX_EXPORT int dpotrf(CBLAS_UPLO uplo, int n, double* a, int lda);
TALVIX_EXPORT int dpotri(CBLAS_UPLO uplo, int n, double* a, int lda);

// Eigenvalues and singular values. A null vl or vr means "not wanted" (jobvl or
// jobvr 'N'); a null z in dsyevx means eigenvalues only.
TALVIX_EXPORT int dgeev(int n, double* a, int lda, double* wr, double* wi, double* vl, int ldvl, double* vr,
                        int ldvr);
TALVIX_EXPORT int dsyev(bool vectors, CBLAS_UPLO uplo, int n, double* a, int lda, double* w);
TALVIX_EXPORT int dsyevx(CBLAS_UPLO uplo, int n, double* a, int lda, int il, int iu, double abstol, int* m,
                         double* w);
TALVIX_EXPORT int dsygv(int itype, bool vectors, CBLAS_UPLO uplo, int n, double* a, int lda, double* b, int ldb,
                        double* w);
TALVIX_EXPORT int dgesvd(int m, int n, double* a, int lda, double* s, double* u, int ldu, double* vt, int ldvt);
// The same with LAPACK's work in `work`, grown where it is too small and kept: a caller that
// decomposes at every step allocates nothing once its sizes settle.
TALVIX_EXPORT int dgesvd(int m, int n, double* a, int lda, double* s, double* u, int ldu, double* vt, int ldvt,
                         std::vector<double>& work);

// Norms: '1', 'I' or 'F' (also 'M', the largest modulus).
TALVIX_EXPORT double dlange(char norm, int m, int n, const double* a, int lda);
TALVIX_EXPORT double dlansy(char norm, CBLAS_UPLO uplo, int n, const double* a, int lda);

}  // namespace lapack
}  // namespace talvix

#endif
