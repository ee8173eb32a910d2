/*
 * Builds fac*M - J in real or complex arithmetic, factors it with LAPACK, and uses the factors to
 * solve stage systems and estimate step errors. The job number is resolved into a storage layout
 * and a second-order flag, which steer a shared set of templates. A decomposition routine must run
 * before the solving and estimating ones, with the same job, bandwidths and fac, since these reuse
 * its matrix and pivot array. Second-order jobs factor only a system of order nm1: right-hand
 * sides are reduced before the solve and the first m1 components recovered after it. Band layouts
 * come from the shared record linal_.
 */
#include "kernel/integrators/published/rk/rk_internal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <limits>

#include "kernel/integrators/published/rk/message_unit.h"

// LAPACK (OpenBLAS), one right-hand side, no transposition.
extern "C" {
void dgetrf_(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info);
// The trailing len is the hidden length Fortran compilers append for a character argument; the
// solve wrappers below pass 1 for the single letter in trans.
void dgetrs_(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda,
             const int* ipiv, double* b, const int* ldb, int* info, std::size_t len);
// The band routines store A(i,j) in row kl + ku + 1 + i - j of column j and use the first kl rows
// for fill from row exchanges, so ldab must be at least 2*kl + ku + 1.
void dgbtrf_(const int* m, const int* n, const int* kl, const int* ku, double* ab,
             const int* ldab, int* ipiv, int* info);
void dgbtrs_(const char* trans, const int* n, const int* kl, const int* ku, const int* nrhs,
             const double* ab, const int* ldab, const int* ipiv, double* b, const int* ldb,
             int* info, std::size_t len);
void zgetrf_(const int* m, const int* n, std::complex<double>* a, const int* lda, int* ipiv,
             int* info);
void zgetrs_(const char* trans, const int* n, const int* nrhs, const std::complex<double>* a,
             const int* lda, const int* ipiv, std::complex<double>* b, const int* ldb,
             int* info, std::size_t len);
void zgbtrf_(const int* m, const int* n, const int* kl, const int* ku,
             std::complex<double>* ab, const int* ldab, int* ipiv, int* info);
void zgbtrs_(const char* trans, const int* n, const int* kl, const int* ku, const int* nrhs,
             const std::complex<double>* ab, const int* ldab, const int* ipiv,
             std::complex<double>* b, const int* ldb, int* info, std::size_t len);
}

// Nothing here writes this record after its zero start. The caller must fill it before any job
// with a banded Jacobian or banded mass matrix; jobs 1, 5, 11 and 15 never read it.
JorvakLinalRecord linal_ = {0, 0, 0, 0, 0, 0, 0};

namespace {

using Complex = std::complex<double>;

// Resolved job number: the storage of Jacobian and mass matrix and the second-order flag.
struct Job {
  enum Action { Run, Hessenberg, Nothing };
  Action action;
  // Stays 0 when action is not Run, so it may only be used after the action has been checked.
  int base;           // 1..5
  bool secondOrder;   // jobs 11..15
  bool banded() const { return base == 2 || base == 4; }
  bool bandMass() const { return base == 3 || base == 4; }
  bool fullMass() const { return base == 5; }
  bool hasMass() const { return base >= 3; }
};

// Out-of-range numbers become 1 before anything else is tested, so after the tests for 6 to 10
// only 1 to 5 and 11 to 15 are left. Job 13, for instance, gives base 3 with secondOrder set, and
// job 20 gives base 1 without it.
Job resolve(int ijob) {
  if (ijob < 1 || ijob > 15) ijob = 1;
  if (ijob == 7) return {Job::Hessenberg, 0, false};
  if (ijob == 6 || (ijob >= 8 && ijob <= 10)) return {Job::Nothing, 0, false};
  if (ijob > 10) return {Job::Run, ijob - 10, true};
  return {Job::Run, ijob, false};
}

// Column-major, 1-based element access.
template <class T>
inline T& at(T* a, int ld, int i, int j) {
  // The indices are widened before the multiplication: with ld = 50000 and j = 50001 the offset is
  // 2500000000, which a 32-bit int cannot hold.
  return a[static_cast<std::ptrdiff_t>(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}
template <class T>
inline const T& at(const T* a, int ld, int i, int j) {
  return a[static_cast<std::ptrdiff_t>(i - 1) + static_cast<std::ptrdiff_t>(j - 1) * ld];
}

void printHessenbergRefusal() {
  Jorvak::rk::MessageLine(6).text(" HESSENBERG-OPTION IS NOT PROVIDED WITH LAPACK");
  Jorvak::rk::MessageLine(6).text(
      " USE THE VARIANT OF THESE ROUTINES THAT CARRIES ITS OWN LU DECOMPOSITION");
}

// Row i (1-based) of M*v for a mass matrix of order `order`, banded or full.
double massRow(const Job& job, int order, const double* fmas, int ldmas, int mlmas,
               int mumas, const double* v, int i) {
  double s = 0.0;
  if (job.fullMass()) {
    for (int j = 1; j <= order; ++j) s += at(fmas, ldmas, i, j) * v[j - 1];
  } else {
    // Band storage keeps M(i,j) in row i - j + mbdiag of column j. With mbdiag = 2, M(3,2) is in
    // row 3 of column 2 and M(2,3) in row 1 of column 3.
    const int mbdiag = linal_.massDiagonalRow;
    for (int j = std::max(1, i - mlmas); j <= std::min(order, i + mumas); ++j)
      s += at(fmas, ldmas, i - j + mbdiag, j) * v[j - 1];
  }
  return s;
}

// Forms fac*M - J over the order x order block (real or complex fac).
template <class T>
void formMatrix(const Job& job, int order, int colOffset, const double* fjac, int ldjac,
                const double* fmas, int ldmas, int mlmas, int mumas, T fac, T* e, int lde) {
  const JorvakLinalRecord& L = linal_;
  for (int j = 1; j <= order; ++j) {
    const int jc = j + colOffset;
    switch (job.base) {
      case 1:
        for (int i = 1; i <= order; ++i) at(e, lde, i, j) = -at(fjac, ldjac, i, jc);
        at(e, lde, j, j) += fac;
        break;
      case 2:
        // Moving the stored band down by lowerBandwidth leaves the top rows free for the fill of
        // the band factorisation. With both bandwidths 1, Jacobian rows 1 to 3 land in rows 2 to 4
        // and the diagonal in row 3, so diagonalRow has to be 3.
        for (int i = 1; i <= L.jacobianRows; ++i)
          at(e, lde, i + L.lowerBandwidth, j) = -at(fjac, ldjac, i, jc);
        at(e, lde, L.diagonalRow, j) += fac;
        break;
      case 3:
        for (int i = 1; i <= order; ++i) at(e, lde, i, j) = -at(fjac, ldjac, i, jc);
        for (int i = std::max(1, j - mumas); i <= std::min(order, j + mlmas); ++i)
          at(e, lde, i, j) += fac * at(fmas, ldmas, i - j + L.massDiagonalRow, j);
        break;
      case 4:
        for (int i = 1; i <= L.jacobianRows; ++i)
          at(e, lde, i + L.lowerBandwidth, j) = -at(fjac, ldjac, i, jc);
        // massOffset has to bring the mass diagonal onto diagonalRow, so that both bands line up
        // before the addition.
        for (int i = 1; i <= L.massRows; ++i)
          at(e, lde, i + L.massOffset, j) += fac * at(fmas, ldmas, i, j);
        break;
      default:  // 5
        for (int i = 1; i <= order; ++i)
          at(e, lde, i, j) = at(fmas, ldmas, i, j) * fac - at(fjac, ldjac, i, jc);
        break;
    }
  }
}

// Second-order correction of the first m2 columns of the reduced matrix.
template <class T>
void correctMatrix(const Job& job, int nm1, int m1, int m2, const double* fjac, int ldjac,
                   T fac, T* e, int lde) {
  // m1 has to be a multiple of m2, with m2 positive: the first m1 unknowns form mm groups of m2,
  // each tied to the next group by fac*x(i) - x(i+m2) = v(i).
  const int mm = m1 / m2;
  const JorvakLinalRecord& L = linal_;
  const int rows = job.banded() ? L.jacobianRows : nm1;
  const int shift = job.banded() ? L.lowerBandwidth : 0;
  for (int j = 1; j <= m2; ++j) {
    for (int i = 1; i <= rows; ++i) {
      T s = T(0.0);
      // Eliminating the groups divides Jacobian column j + k*m2 by fac to the power mm - k, which
      // this nested form does without powers. For mm = 2, fac = 2 and entries 4 and 6, s goes 0,
      // 2, 4, equal to 4/4 + 6/2.
      for (int k = 0; k <= mm - 1; ++k) s = (s + at(fjac, ldjac, i, j + k * m2)) / fac;
      at(e, lde, i + shift, j) -= s;
    }
  }
}

// Second-order reduction of a right-hand side v (all n components).
template <class T>
void reduce(const Job& job, int nm1, int m1, int m2, int mljac, int mujac, const double* fjac,
            int ldjac, T fac, T* v) {
  const int mm = m1 / m2;
  // Only the part of each eliminated unknown that comes from v is handled here; the part that
  // depends on the remaining unknowns is already in the matrix through correctMatrix, so both must
  // use the same fac.
  for (int j = 1; j <= m2; ++j) {
    T s = T(0.0);
    for (int k = mm - 1; k >= 0; --k) {
      const int kk = j + k * m2;
      // k runs downwards because each group depends on the one after it. With fac = 2 and values 4
      // and 6 for k = 0 and 1, s is 3 and then 3.5.
      s = (v[kk - 1] + s) / fac;
      if (job.banded()) {
        // Row limits use j, the position in the group, while kk picks the stored column: each
        // group carries its own band with the diagonal in row mujac + 1.
        for (int i = std::max(1, j - mujac); i <= std::min(nm1, j + mljac); ++i)
          v[m1 + i - 1] += at(fjac, ldjac, i + mujac + 1 - j, kk) * s;
      } else {
        // v(1..m1) is left as it was, since backSubstitute still needs these values.
        for (int i = 1; i <= nm1; ++i) v[m1 + i - 1] += at(fjac, ldjac, i, kk) * s;
      }
    }
  }
}

template <class T>
void backSubstitute(int m1, int m2, T fac, T* v) {
  // The loop has to go down: v(i+m2) must already be a solved value. For m1 = 2 and m2 = 1, x2 =
  // (v2 + x3)/fac comes first and then x1 = (v1 + x2)/fac.
  for (int i = m1; i >= 1; --i) v[i - 1] = (v[i - 1] + v[i + m2 - 1]) / fac;
}

// LU factorisations by element type.
void bandFactor(int order, double* e, int lde, int* ip, int* ier) {
  // The shared bandwidths are read again in the solve, so linal_ must not change between factoring
  // and solving.
  dgbtrf_(&order, &order, &linal_.lowerBandwidth, &linal_.upperBandwidth, e, &lde, ip, ier);
}
// For complex matrices lde counts complex elements, so each column takes 2*lde doubles.
void bandFactor(int order, Complex* e, int lde, int* ip, int* ier) {
  zgbtrf_(&order, &order, &linal_.lowerBandwidth, &linal_.upperBandwidth, e, &lde, ip, ier);
}
void fullFactor(int order, double* e, int lde, int* ip, int* ier) {
  dgetrf_(&order, &order, e, &lde, ip, ier);
}
void fullFactor(int order, Complex* e, int lde, int* ip, int* ier) {
  zgetrf_(&order, &order, e, &lde, ip, ier);
}

// Forms fac*M - J (with the second-order correction) and factors it in place.
template <class T>
void formAndFactor(const Job& job, int n, const double* fjac, int ldjac, const double* fmas,
                   int ldmas, int mlmas, int mumas, int m1, int m2, int nm1, T fac, T* e,
                   int lde, int* ip, int* ier) {
  // Order and column offset describe the system actually factored: with n = 6 and m1 = 4 a
  // second-order job factors a 2 x 2 matrix built from Jacobian columns 5 and 6.
  const int order = job.secondOrder ? nm1 : n;
  const int offset = job.secondOrder ? m1 : 0;
  formMatrix(job, order, offset, fjac, ldjac, fmas, ldmas, mlmas, mumas, fac, e, lde);
  // The correction subtracts from entries that formMatrix has just written, and factoring
  // overwrites them, so the three steps only work in this order.
  if (job.secondOrder) correctMatrix(job, nm1, m1, m2, fjac, ldjac, fac, e, lde);
  if (job.banded())
    bandFactor(order, e, lde, ip, ier);
  else
    fullFactor(order, e, lde, ip, ier);
}

// LAPACK solves with one right-hand side, no transposition, by element type.
void bandSolve(const int* n, const int* kl, const int* ku, const double* ab, const int* ldab,
               const int* ip, double* b, const int* ldb, int* info) {
  const char trans = 'N';
  const int one = 1;
  dgbtrs_(&trans, n, kl, ku, &one, ab, ldab, ip, b, ldb, info, 1);
}
void bandSolve(const int* n, const int* kl, const int* ku, const Complex* ab, const int* ldab,
               const int* ip, Complex* b, const int* ldb, int* info) {
  const char trans = 'N';
  const int one = 1;
  zgbtrs_(&trans, n, kl, ku, &one, ab, ldab, ip, b, ldb, info, 1);
}
void fullSolve(const int* n, const double* a, const int* lda, const int* ip, double* b,
               const int* ldb, int* info) {
  const char trans = 'N';
  const int one = 1;
  dgetrs_(&trans, n, &one, a, lda, ip, b, ldb, info, 1);
}
void fullSolve(const int* n, const Complex* a, const int* lda, const int* ip, Complex* b,
               const int* ldb, int* info) {
  const char trans = 'N';
  const int one = 1;
  zgetrs_(&trans, n, &one, a, lda, ip, b, ldb, info, 1);
}

template <class T>
int solveFactored(const Job& job, int order, const T* e, int lde, const int* ip, T* v) {
  const int ldb = std::max(1, order);
  int info = 0;
  if (job.banded())
    bandSolve(&order, &linal_.lowerBandwidth, &linal_.upperBandwidth, e, &lde, ip, v, &ldb,
              &info);
  else
    fullSolve(&order, e, &lde, ip, v, &ldb, &info);
  // The LAPACK solves report only bad arguments here, not a zero pivot; singularity has to be
  // noticed from ier of the factorisation.
  return info;
}

// Reduction (second-order jobs), LU solve and back-substitution of a real vector v.
int solveReal(const Job& job, int n, int m1, int m2, int nm1, int mljac, int mujac,
              const double* fjac, int ldjac, double fac1, const double* e, int lde,
              const int* ip, double* v) {
  if (!job.secondOrder) return solveFactored(job, n, e, lde, ip, v);
  // The reduction changes only v(m1+1..n), the solve replaces that part with its solution, and the
  // back-substitution then derives v(1..m1) from it.
  reduce(job, nm1, m1, m2, mljac, mujac, fjac, ldjac, fac1, v);
  const int info = solveFactored(job, nm1, e, lde, ip, v + m1);
  backSubstitute(m1, m2, fac1, v);
  return info;
}

double weightedNorm(int n, const double* v, const double* scal) {
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    // scal must have no zero entry. For v = (3, 4) and weights 1 the result is sqrt(25/2), about
    // 3.54; a value below 1 ends the estimates without refinement.
    const double q = v[i] / scal[i];
    sum += q * q;
  }
  return std::sqrt(sum / n);
}

// The error floor of the estimate; a vector that is not a number gives +infinity so that
// the step is rejected rather than taken as accurate.
double boundedError(double err) {
  // The test has to come first: std::max(err, 1e-10) would return a NaN err unchanged, because an
  // ordering comparison with NaN is false.
  if (std::isnan(err)) return std::numeric_limits<double>::infinity();
  return std::max(err, 1e-10);
}

}  // namespace

extern "C" {

void decomr_(const int* n, const double* fjac, const int* ldjac, const double* fmas,
             const int* ldmas, const int* mlmas, const int* mumas, const int* m1,
             const int* m2, const int* nm1, const double* fac1, double* e1, const int* lde1,
             int* ip1, int* ier, const int* ijob) {
  const Job job = resolve(*ijob);
  if (job.action == Job::Hessenberg) {
    printHessenbergRefusal();
    *ier = -10;
    return;
  }
  if (job.action == Job::Nothing) return;
  formAndFactor(job, *n, fjac, *ldjac, fmas, *ldmas, *mlmas, *mumas, *m1, *m2, *nm1, *fac1, e1,
                *lde1, ip1, ier);
}

void decomc_(const int* n, const double* fjac, const int* ldjac, const double* fmas,
             const int* ldmas, const int* mlmas, const int* mumas, const int* m1,
             const int* m2, const int* nm1, const double* alphn, const double* betan,
             double* e2r, double* /*e2i*/, const int* lde1, int* ip2, int* ier,
             const int* ijob) {
  const Job job = resolve(*ijob);
  if (job.action == Job::Hessenberg) {
    printHessenbergRefusal();
    return;
  }
  if (job.action == Job::Nothing) return;
  formAndFactor(job, *n, fjac, *ldjac, fmas, *ldmas, *mlmas, *mumas, *m1, *m2, *nm1,
                Complex(*alphn, *betan), reinterpret_cast<Complex*>(e2r), *lde1, ip2, ier);
}

void slvrar_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const int* m1, const int* m2, const int* nm1,
             const double* fac1, const double* e1, const int* lde1, double* z1,
             const double* f1, const int* ip1, const int* /*iphes*/, int* ier,
             const int* ijob) {
  const Job job = resolve(*ijob);
  if (job.action != Job::Run) return;
  const double fac = *fac1;
  if (!job.hasMass()) {
    for (int i = 0; i < *n; ++i) z1[i] -= f1[i] * fac;
  } else {
    const int off = job.secondOrder ? *m1 : 0;
    const int order = job.secondOrder ? *nm1 : *n;
    // In second-order jobs M covers only the last nm1 equations; the first m1 have the identity as
    // their mass.
    for (int i = 0; i < off; ++i) z1[i] -= f1[i] * fac;
    for (int i = 1; i <= order; ++i) {
      const double s1 = -massRow(job, order, fmas, *ldmas, *mlmas, *mumas, f1 + off, i);
      z1[off + i - 1] += s1 * fac;
    }
  }
  *ier = solveReal(job, *n, *m1, *m2, *nm1, *mljac, *mujac, fjac, *ldjac, fac, e1, *lde1, ip1,
                   z1);
}

void slvrai_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const int* m1, const int* m2, const int* nm1,
             const double* alphn, const double* betan, const double* e2r, const double* /*e2i*/,
             const int* lde1, double* z2, double* z3, const double* f2, const double* f3,
             double* cont, const int* ip2, const int* /*iphes*/, int* ier, const int* ijob) {
  const Job job = resolve(*ijob);
  if (job.action != Job::Run) return;
  const int nn = *n;
  const double a = *alphn;
  const double b = *betan;
  // Right-hand side (z2 + i z3) - (a + i b) M (f2 + i f3), in real arithmetic.
  const int off = (job.hasMass() && job.secondOrder) ? *m1 : (job.hasMass() ? 0 : nn);
  // off is n without a mass matrix, so this loop handles everything; with one it covers only the
  // m1 identity rows, or none in a first-order job.
  for (int i = 0; i < off; ++i) {
    const double s2 = -f2[i];
    const double s3 = -f3[i];
    // Real and imaginary parts of -(f2 + i*f3)*(a + i*b). For f2 = 1, f3 = 2, a = 3, b = 4 the
    // additions are 5 to z2 and -10 to z3.
    z2[i] += s2 * a - s3 * b;
    z3[i] += s3 * a + s2 * b;
  }
  if (job.hasMass()) {
    const int order = job.secondOrder ? *nm1 : nn;
    for (int i = 1; i <= order; ++i) {
      const double s2 = -massRow(job, order, fmas, *ldmas, *mlmas, *mumas, f2 + off, i);
      const double s3 = -massRow(job, order, fmas, *ldmas, *mlmas, *mumas, f3 + off, i);
      z2[off + i - 1] += s2 * a - s3 * b;
      z3[off + i - 1] += s3 * a + s2 * b;
    }
  }
  // Pack into one complex vector over the storage of z2 and z3 (z3 follows z2), last to
  // first, the imaginary parts kept in cont until packed.
  for (int i = 0; i < nn; ++i) cont[i] = z3[i];
  double* packed = z2;
  // Going down keeps unread values intact: element i goes to slots 2i and 2i+1, never below i.
  // With n = 3 the writes go to 4 and 5, then 2 and 3, then 0 and 1.
  for (int i = nn - 1; i >= 0; --i) {
    const double re = z2[i];
    packed[2 * i] = re;
    packed[2 * i + 1] = cont[i];
  }
  Complex* v = reinterpret_cast<Complex*>(packed);
  const Complex* e2 = reinterpret_cast<const Complex*>(e2r);
  const Complex fac(a, b);
  if (job.secondOrder) {
    reduce(job, *nm1, *m1, *m2, *mljac, *mujac, fjac, *ldjac, fac, v);
    *ier = solveFactored(job, *nm1, e2, *lde1, ip2, v + *m1);
    backSubstitute(*m1, *m2, fac, v);
  } else {
    *ier = solveFactored(job, nn, e2, *lde1, ip2, v);
  }
  // Unpack, first to last: real parts into z2, imaginary parts into cont and then z3.
  for (int i = 0; i < nn; ++i) {
    // Going up works because slots 2i and 2i+1 lie at or beyond i and are read before z2[i] is
    // written. The imaginary parts wait in cont, as writing z3 now would overwrite packed values
    // not yet read.
    const double re = packed[2 * i];
    const double im = packed[2 * i + 1];
    cont[i] = im;
    z2[i] = re;
  }
  for (int i = 0; i < nn; ++i) z3[i] = cont[i];
}

void slvrad_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const int* m1, const int* m2, const int* nm1,
             const double* fac1, const double* alphn, const double* betan, const double* e1,
             const double* e2r, const double* e2i, const int* lde1, double* z1, double* z2,
             double* z3, const double* f1, const double* f2, const double* f3, double* cont,
             const int* ip1, const int* ip2, const int* iphes, int* ier, const int* ijob) {
  slvrar_(n, fjac, ldjac, mljac, mujac, fmas, ldmas, mlmas, mumas, m1, m2, nm1, fac1, e1, lde1,
          z1, f1, ip1, iphes, ier, ijob);
  slvrai_(n, fjac, ldjac, mljac, mujac, fmas, ldmas, mlmas, mumas, m1, m2, nm1, alphn, betan,
          e2r, e2i, lde1, z2, z3, f2, f3, cont, ip2, iphes, ier, ijob);
}

void estrad_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const double* h, const double* dd1, const double* dd2,
             const double* dd3, JorvakRkRhs fcn, int* nfcn, const double* y0,
             const double* y, const int* ijob, const double* x, const int* m1, const int* m2,
             const int* nm1, const double* e1, const int* lde1, const double* z1,
             const double* z2, const double* z3, double* cont, double* f1, double* f2,
             const int* ip1, const int* /*iphes*/, const double* scal, double* err,
             const int* first, const int* reject, const double* fac1, double* rpar,
             int* ipar) {
  const Job job = resolve(*ijob);
  if (job.action != Job::Run) return;
  const int nn = *n;
  // h must not be zero. The weights turn the stage vectors into one combination with the scale of
  // a derivative.
  const double hee1 = *dd1 / *h;
  const double hee2 = *dd2 / *h;
  const double hee3 = *dd3 / *h;
  const int off = job.secondOrder ? *m1 : 0;
  const int order = job.secondOrder ? *nm1 : nn;
  if (!job.hasMass()) {
    for (int i = 0; i < nn; ++i) {
      // f2 keeps the weighted sum because the refined estimate needs it again after cont has been
      // overwritten.
      f2[i] = hee1 * z1[i] + hee2 * z2[i] + hee3 * z3[i];
      cont[i] = f2[i] + y0[i];
    }
  } else {
    for (int i = 0; i < nn; ++i) f1[i] = hee1 * z1[i] + hee2 * z2[i] + hee3 * z3[i];
    for (int i = 0; i < off; ++i) {
      f2[i] = f1[i];
      cont[i] = f2[i] + y0[i];
    }
    for (int i = 1; i <= order; ++i) {
      f2[off + i - 1] = massRow(job, order, fmas, *ldmas, *mlmas, *mumas, f1 + off, i);
      cont[off + i - 1] = f2[off + i - 1] + y0[off + i - 1];
    }
  }
  solveReal(job, nn, *m1, *m2, *nm1, *mljac, *mujac, fjac, *ldjac, *fac1, e1, *lde1, ip1, cont);
  const double estimate = weightedNorm(nn, cont, scal);
  *err = boundedError(estimate);
  // A refined estimate from a vector that is not a number means nothing: keep +infinity.
  if (*err < 1.0 || std::isnan(estimate) || !(*first || *reject)) return;
  // The refined estimate evaluates fcn at y plus the error vector, then solves again with that
  // derivative in place of y0. An estimate of 2.5 gets here only on the first step or after a
  // rejection.
  for (int i = 0; i < nn; ++i) cont[i] = y[i] + cont[i];
  fcn(n, x, cont, f1, rpar, ipar);
  ++*nfcn;
  for (int i = 0; i < nn; ++i) cont[i] = f1[i] + f2[i];
  solveReal(job, nn, *m1, *m2, *nm1, *mljac, *mujac, fjac, *ldjac, *fac1, e1, *lde1, ip1, cont);
  *err = boundedError(weightedNorm(nn, cont, scal));
}

void estrav_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const double* h, const double* dd, JorvakRkRhs fcn, int* nfcn,
             const double* y0, const double* y, const int* ijob, const double* x,
             const int* m1, const int* m2, const int* nm1, const int* ns, const int* /*nns*/,
             const double* e1, const int* lde1, const double* zz, double* cont, double* ff,
             const int* ip1, const int* /*iphes*/, const double* scal, double* err,
             const int* first, const int* reject, const double* fac1, double* rpar,
             int* ipar) {
  const Job job = resolve(*ijob);
  if (job.action != Job::Run) return;
  const int nn = *n;
  const int off = job.secondOrder ? *m1 : 0;
  const int order = job.secondOrder ? *nm1 : nn;
  // g = sum_k dd_k z_k / h into v; target := g, or M g where there is a mass matrix.
  auto weightedSum = [&](double* v) {
    for (int i = 0; i < nn; ++i) {
      double sum = 0.0;
      for (int k = 0; k < *ns; ++k) sum += dd[k] * zz[i + static_cast<std::ptrdiff_t>(k) * nn];
      v[i] = sum / *h;
    }
  };
  // This adds onto target, so target must be filled beforehand, here with y0 or the value of fcn,
  // and must not overlap g.
  auto addMassTimes = [&](const double* g, double* target) {
    if (!job.hasMass()) {
      for (int i = 0; i < nn; ++i) target[i] += g[i];
      return;
    }
    for (int i = 0; i < off; ++i) target[i] += g[i];
    for (int i = 1; i <= order; ++i)
      target[off + i - 1] += massRow(job, order, fmas, *ldmas, *mlmas, *mumas, g + off, i);
  };
  // ff needs only n reals: M g is formed again (from zz) for the refined estimate.
  weightedSum(ff);
  for (int i = 0; i < nn; ++i) cont[i] = y0[i];
  addMassTimes(ff, cont);
  solveReal(job, nn, *m1, *m2, *nm1, *mljac, *mujac, fjac, *ldjac, *fac1, e1, *lde1, ip1, cont);
  const double estimate = weightedNorm(nn, cont, scal);
  *err = boundedError(estimate);
  if (*err < 1.0 || std::isnan(estimate) || !(*first || *reject)) return;
  for (int i = 0; i < nn; ++i) cont[i] = y[i] + cont[i];
  fcn(n, x, cont, ff, rpar, ipar);
  ++*nfcn;
  // fcn has just overwritten ff and no longer needs cont, so cont can take the rebuilt sum; adding
  // M times it to ff then completes the right-hand side.
  weightedSum(cont);
  addMassTimes(cont, ff);
  for (int i = 0; i < nn; ++i) cont[i] = ff[i];
  solveReal(job, nn, *m1, *m2, *nm1, *mljac, *mujac, fjac, *ldjac, *fac1, e1, *lde1, ip1, cont);
  *err = boundedError(weightedNorm(nn, cont, scal));
}

void slvrod_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* fmas, const int* ldmas, const int* mlmas,
             const int* mumas, const int* m1, const int* m2, const int* nm1,
             const double* fac1, const double* e, const int* lde, const int* ip,
             const double* dy, double* ak, const double* fx, const double* ynew,
             const double* hd, const int* ijob, const int* stage1) {
  const Job job = resolve(*ijob);
  if (job.action != Job::Run) return;
  const int nn = *n;
  // With hd = 0 fx is not read at all, so its contents do not matter for such a stage.
  if (*hd == 0.0) {
    for (int i = 0; i < nn; ++i) ak[i] = dy[i];
  } else {
    for (int i = 0; i < nn; ++i) ak[i] = dy[i] + *hd * fx[i];
  }
  if (*stage1) {
    if (!job.hasMass()) {
      for (int i = 0; i < nn; ++i) ak[i] += ynew[i];
    } else {
      const int off = job.secondOrder ? *m1 : 0;
      const int order = job.secondOrder ? *nm1 : nn;
      for (int i = 0; i < off; ++i) ak[i] += ynew[i];
      for (int i = 1; i <= order; ++i)
        ak[off + i - 1] += massRow(job, order, fmas, *ldmas, *mlmas, *mumas, ynew + off, i);
    }
  }
  solveReal(job, nn, *m1, *m2, *nm1, *mljac, *mujac, fjac, *ldjac, *fac1, e, *lde, ip, ak);
}

void slvseu_(const int* n, const double* fjac, const int* ldjac, const int* mljac,
             const int* mujac, const double* /*fmas*/, const int* /*ldmas*/,
             const int* /*mlmas*/, const int* /*mumas*/, const int* m1, const int* m2,
             const int* nm1, const double* fac1, const double* e, const int* lde,
             const int* ip, const int* /*iphes*/, double* del, const int* ijob) {
  const Job job = resolve(*ijob);
  if (job.action != Job::Run) return;
  // del is overwritten with the solution, after the same reduction as in the other real solves
  // when the job is second-order.
  solveReal(job, *n, *m1, *m2, *nm1, *mljac, *mujac, fjac, *ldjac, *fac1, e, *lde, ip, del);
}

}  // extern "C"
