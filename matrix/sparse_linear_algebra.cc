// lib/libtalvix-sparse.so: the sparse direct solver (SPOOLES) and the sparse eigensolver
// (ARPACK) behind the functions of sparse_linear_algebra.h, loaded by libtalvix at their first
// call (sparse_linear_algebra_loader.cc), so that programs that solve no sparse system map
// neither these libraries nor what they bring (MPI, a second BLAS/LAPACK).

#include "matrix/sparse_linear_algebra_entry_points.h"

#include <algorithm>
#include <cstdint>
#include <array>
#include <stdexcept>
#include <vector>

extern "C" {
#include <Chv.h>
#include <ChvManager.h>
#include <DenseMtx.h>
#include <FrontMtx.h>
#include <Graph.h>
#include <IVL.h>
#include <InpMtx.h>
#include <SubMtxManager.h>
#include <SymbFac.h>
#include <misc.h>

// ARPACK's C interface (its header uses C99 complex types, which C++ does not have).
void dsaupd_c(int *ido, const char *bmat, int n, const char *which, int nev, double tol, double *resid, int ncv,
              double *v, int ldv, int *iparam, int *ipntr, double *workd, double *workl, int lworkl, int *info);
void dseupd_c(int rvec, const char *howmny, const int *select, double *d, double *z, int ldz, double sigma,
              const char *bmat, int n, const char *which, int nev, double tol, double *resid, int ncv, double *v,
              int ldv, int *iparam, int *ipntr, double *workd, double *workl, int lworkl, int *info);
}

namespace talvix {

// One factorised sparse symmetric matrix; lives inside one call.
class Spooles {
public:
  explicit Spooles(const SymSparseMat &A) : n(A.rows()) { buildInput(A, nullptr, 0); }
  // The matrix with the entries A[p] + c·M[p]; M has A's pattern.
  Spooles(const SymSparseMat &A, const SymSparseMat &M, double c) : n(A.rows()) { buildInput(A, &M, c); }
  Spooles(const Spooles &) = delete;
  Spooles &operator=(const Spooles &) = delete;
  virtual ~Spooles();

  void factorize();
  // x for A·x = b; b holds n values, x receives n values.
  void solve(const double *b, double *x) const;
  Mat solve(const Mat &B) const;

private:
  void buildInput(const SymSparseMat &A, const SymSparseMat *M, double c);
  void solve(const double *b, int columns, int ldb, double *x, int ldx) const;

  int n;
  InpMtx *input = nullptr;
  mutable std::array<double, 10> timing{};
  IV *newToOld = nullptr;
  IV *oldToNew = nullptr;
  FrontMtx *front = nullptr;
  SubMtxManager *manager = nullptr;
  ETree *tree = nullptr;
  Graph *graph = nullptr;
  IVL *symbolic = nullptr;
};

Spooles::~Spooles() {
  if (front) FrontMtx_free(front);
  if (newToOld) IV_free(newToOld);
  if (oldToNew) IV_free(oldToNew);
  if (manager) SubMtxManager_free(manager);
  if (tree) ETree_free(tree);
  // Only left over when the factorisation failed.
  if (symbolic) IVL_free(symbolic);
  if (input) InpMtx_free(input);
  if (graph) Graph_free(graph);
}

void Spooles::buildInput(const SymSparseMat &A, const SymSparseMat *M, double c) {
  input = InpMtx_new();
  InpMtx_init(input, INPMTX_BY_ROWS, SPOOLES_REAL, A.nonZeroElements(), n);
  const int *I = A.Ip(), *J = A.Jp();
  const double *a = A();
  const double *m = M ? (*M)() : nullptr;
  for (int i = 0; i < n; ++i)
    for (int p = I[i]; p < I[i + 1]; ++p) InpMtx_inputRealEntry(input, i, J[p], m ? a[p] + c * m[p] : a[p]);
  InpMtx_changeStorageMode(input, INPMTX_BY_VECTORS);
}

void Spooles::factorize() {
  timing.fill(0);
  graph = Graph_new();
  IVL *adjacency = InpMtx_fullAdjacency(input);
  const int edges = IVL_tsize(adjacency);
  Graph_init2(graph, 0, n, 0, edges, n, edges, adjacency, nullptr, nullptr);
  tree = orderViaBestOfNDandMS(graph, 800, 1000, 64, 7892713, 0, nullptr);

  oldToNew = ETree_oldToNewVtxPerm(tree);
  newToOld = ETree_newToOldVtxPerm(tree);
  ETree_permuteVertices(tree, oldToNew);
  InpMtx_permute(input, IV_entries(oldToNew), IV_entries(oldToNew));
  InpMtx_mapToUpperTriangle(input);
  InpMtx_changeCoordType(input, INPMTX_BY_CHEVRONS);
  InpMtx_changeStorageMode(input, INPMTX_BY_VECTORS);
  symbolic = SymbFac_initFromInpMtx(tree, input);

  front = FrontMtx_new();
  manager = SubMtxManager_new();
  SubMtxManager_init(manager, NO_LOCK, 0);
  FrontMtx_init(front, tree, symbolic, SPOOLES_REAL, SPOOLES_SYMMETRIC, FRONTMTX_DENSE_FRONTS, SPOOLES_PIVOTING,
                NO_LOCK, 0, nullptr, manager, 0, nullptr);

  ChvManager *chvManager = ChvManager_new();
  ChvManager_init(chvManager, NO_LOCK, 1);
  int stats[20] = {};
  int error = 0;
  Chv *remaining = FrontMtx_factorInpMtx(front, input, 100.0, 0.0, chvManager, &error, timing.data(), stats, 0, nullptr);
  ChvManager_free(chvManager);
  if (remaining) {
    // The chevrons that could not be eliminated belong to the caller now.
    while (remaining) {
      Chv *next = remaining->next;
      Chv_free(remaining);
      remaining = next;
    }
    throw std::runtime_error("Singular matrix");
  }
  if (error >= 0) throw std::runtime_error("Error in front");
  FrontMtx_postProcess(front, 0, nullptr);
  IVL_free(symbolic);
  symbolic = nullptr;
  InpMtx_free(input);
  input = nullptr;
  Graph_free(graph);
  graph = nullptr;
}

void Spooles::solve(const double *b, int columns, int ldb, double *x, int ldx) const {
  DenseMtx *rhs = DenseMtx_new();
  DenseMtx_init(rhs, SPOOLES_REAL, 0, 0, n, columns, 1, n);
  DenseMtx_zero(rhs);
  for (int j = 0; j < columns; ++j)
    for (int i = 0; i < n; ++i) DenseMtx_setRealEntry(rhs, i, j, b[i + j * ldb]);
  DenseMtx_permuteRows(rhs, oldToNew);
  DenseMtx *solution = DenseMtx_new();
  DenseMtx_init(solution, SPOOLES_REAL, 0, 0, n, columns, 1, n);
  DenseMtx_zero(solution);
  FrontMtx_solve(front, solution, rhs, manager, timing.data(), 0, nullptr);
  DenseMtx_permuteRows(solution, newToOld);
  DenseMtx_free(rhs);
  const double *entries = DenseMtx_entries(solution);
  for (int j = 0; j < columns; ++j)
    for (int i = 0; i < n; ++i) x[i + j * ldx] = entries[i + j * n];
  DenseMtx_free(solution);
}

void Spooles::solve(const double *b, double *x) const { solve(b, 1, n, x, n); }

Mat Spooles::solve(const Mat &B) const {
  if (B.rows() != n) throw std::runtime_error("Rows of B must be neq");
  Mat X(n, B.cols(), NONINIT);
  // Ref storage is column-major with its own leading dimension.
  solve(B(), B.cols(), B.ldim(), X(), X.ldim());
  return X;
}

namespace {

Vec slvLU(const SymSparseMat &A, const Vec &b) {
  if (b.size() != A.rows())
    throw std::runtime_error("The right-hand side has " + std::to_string(b.size()) + " entries but the matrix has order " +
                             std::to_string(A.rows()) + ".");
  Spooles solver(A);
  solver.factorize();
  Vec x(b.size(), NONINIT);
  VecV rhs(b.size(), NONINIT);
  for (int i = 0; i < b.size(); ++i) rhs(i) = b(i);
  solver.solve(rhs(), x());
  return x;
}

Mat slvLU(const SymSparseMat &A, const Mat &B) {
  if (B.rows() != A.rows()) throw std::runtime_error("Rows of B must be neq");
  Spooles solver(A);
  solver.factorize();
  return solver.solve(B);
}

// y = M·x for a symmetric sparse M whose rows start with their diagonal.
void multiply(const SymSparseMat &M, const double *x, double *y) {
  const int n = M.rows();
  const int *I = M.Ip(), *J = M.Jp();
  const double *m = M();
  for (int i = 0; i < n; ++i) y[i] = m[I[i]] * x[J[I[i]]];
  for (int i = 0; i < n; ++i)
    for (int p = I[i] + 1; p < I[i + 1]; ++p) {
      y[i] += m[p] * x[J[p]];
      y[J[p]] += m[p] * x[i];
    }
}

int eigvec(const SymSparseMat &A, const SymSparseMat &M, int nev, double sigma, Mat &V, Vec &w, double tol) {
  const int n = A.rows();
  const int ncv = std::min(5 * nev, n);
  std::vector<double> resid(n, 0.0), v(static_cast<size_t>(n) * ncv), workd(3 * static_cast<size_t>(n));
  const int lworkl = ncv * (ncv + 8);
  std::vector<double> workl(lworkl);
  int iparam[11] = {}, ipntr[11] = {};
  iparam[0] = 1;
  iparam[2] = 1000;
  iparam[3] = 1;
  iparam[6] = 3;
  // A start vector of its own (info 1): ARPACK's random one continues its seed from call to
  // call, so the same problem gave other eigenvectors (a degenerate eigenspace in another
  // basis, signs flipped) depending on the solves run before it in the process.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (double &r : resid) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    r = static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
  }
  int ido = 0, info = 1;

  Spooles solver(A, M, -sigma);
  solver.factorize();

  std::vector<double> t(n);
  for (;;) {
    dsaupd_c(&ido, "G", n, "LM", nev, tol, resid.data(), ncv, v.data(), n, iparam, ipntr, workd.data(),
             workl.data(), lworkl, &info);
    double *x = &workd[ipntr[0] - 1];
    double *y = &workd[ipntr[1] - 1];
    if (ido == -1) {
      multiply(M, x, t.data());
      solver.solve(t.data(), y);
    } else if (ido == 1) {
      solver.solve(&workd[ipntr[2] - 1], y);
    } else if (ido == 2) {
      multiply(M, x, y);
    } else {
      break;
    }
  }
  // A failed or unconverged iteration: report it and hand out no eigenpairs.
  if (info != 0) return info;
  if (iparam[4] < nev) return 1;

  Mat vectors(n, nev, NONINIT);
  Vec values(nev, NONINIT);
  std::vector<int> select(ncv);
  dseupd_c(1, "A", select.data(), values(), vectors(), n, sigma, "G", n, "LM", nev, tol, resid.data(), ncv, v.data(),
           n, iparam, ipntr, workd.data(), workl.data(), lworkl, &info);
  if (info != 0) return info;
  V &= vectors;
  w &= values;
  return info;
}

} // namespace

} // namespace talvix

TALVIX_SPARSE_ENTRY void talvix_sparse_slvLU_vector(const talvix::SymSparseMat &A, const talvix::Vec &b,
                                                    talvix::Vec &x) {
  x &= talvix::slvLU(A, b);
}

TALVIX_SPARSE_ENTRY void talvix_sparse_slvLU_matrix(const talvix::SymSparseMat &A, const talvix::Mat &B,
                                                    talvix::Mat &X) {
  X &= talvix::slvLU(A, B);
}

TALVIX_SPARSE_ENTRY int talvix_sparse_eigvec(const talvix::SymSparseMat &A, const talvix::SymSparseMat &M, int nev,
                                             double sigma, talvix::Mat &V, talvix::Vec &w, double tol) {
  return talvix::eigvec(A, M, nev, sigma, V, w, tol);
}
