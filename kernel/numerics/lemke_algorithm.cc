#include "kernel/numerics/lemke_algorithm.h"
#include <cmath>
#include <limits>
#include "matrix/linear_algebra.h"
#include "matrix/matrix_writer.h"

using talvix::Mat;
using talvix::SqrMat;
using talvix::Vec;

namespace Jorvak {

namespace {
constexpr double lexTolerance = 2.220446049250313e-16;
}

LemkeAlgorithm::~LemkeAlgorithm() = default;

void LemkeAlgorithm::setSystem(const SqrMat &M_, const Vec &q_) {
  M <<= M_;
  q <<= q_;
}

unsigned int LemkeAlgorithm::unlimitedPivotCap(int n) {
  // Each pivot of a non-cycling run enters a new basis; in practice Lemke ends in O(n)
  // pivots. The cap only keeps a degenerate tie from pivoting for ever.
  const unsigned long long cap = 1000ull + 100ull * static_cast<unsigned long long>(n) * static_cast<unsigned long long>(n);
  return cap > std::numeric_limits<unsigned int>::max() ? std::numeric_limits<unsigned int>::max()
                                                        : static_cast<unsigned int>(cap);
}

bool LemkeAlgorithm::LexicographicPositive(const Vec &v) {
  int i = 0;
  while (i < v.size() - 1 && std::fabs(v(i)) < lexTolerance)
    ++i;
  return v.size() > 0 && v(i) > 0;
}

void LemkeAlgorithm::GaussJordanEliminationStep(Mat &A, int r, int c, const std::vector<unsigned int> &) {
  const double a = -1 / A(r, c);
  const int rows = A.rows(), cols = A.cols();
  // Column by column (the storage order), every row but the pivot row; the pivot column
  // keeps its values until the end.
  for (int j = 0; j < cols; ++j) {
    if (j == c)
      continue;
    const double arj = A(r, j);
    if (arj == 0)
      continue;
    for (int i = 0; i < rows; ++i)
      if (i != r)
        A(i, j) += arj * (A(i, c) * a);
  }
  for (int j = 0; j < cols; ++j)
    A(r, j) *= -a;
  for (int i = 0; i < rows; ++i)
    if (i != r)
      A(i, c) = 0;
}

bool LemkeAlgorithm::greaterZero(const Vec &v) {
  for (int i = 0; i < v.size(); ++i)
    if (v(i) < 0)
      return false;
  return true;
}

bool LemkeAlgorithm::validBasis(const std::vector<unsigned int> &basis) {
  for (unsigned int b : basis)
    if (b >= 2 * basis.size())
      return false;
  return true;
}

namespace {

// Element k of the ratio vector of row i (k = 0: right-hand side, 1: z0 column, k >= 2:
// column k - 1), before the division by the pivot element.
inline double ratioElement(const Mat &A, int i, int k, int n) {
  return k == 0 ? A(i, 2 * n + 1) : k == 1 ? A(i, 2 * n) : A(i, k - 1);
}

// Whether the ratio vector of row a is lexicographically smaller than that of row b:
// LexicographicPositive(R_b - R_a), element by element without building either vector.
bool lexicographicallySmaller(const Mat &A, int a, int b, int c, int n) {
  const double da = A(a, c), db = A(b, c);
  double diff = 0;
  for (int k = 0; k <= n; ++k) {
    diff = ratioElement(A, b, k, n) / db - ratioElement(A, a, k, n) / da;
    if (std::fabs(diff) >= lexTolerance)
      return diff > 0;
  }
  return diff > 0;
}

}

int LemkeAlgorithm::findLexicographicMinimum(const Mat &A, int c) {
  const int n = A.rows();
  if (n == 0)
    return 0;
  // One pass: a row replaces the best so far only when it is strictly smaller, so of rows
  // tied within the tolerance the lowest stays.
  int best = -1;
  for (int i = 0; i < n; ++i) {
    const double d = A(i, c);
    if (!(d > 0))
      continue;
    bool nonZero = false;
    for (int k = 0; k <= n && !nonZero; ++k)
      nonZero = ratioElement(A, i, k, n) != 0;
    if (msgAct(Debug)) {
      Vec R(n + 1, talvix::NONINIT);
      for (int k = 0; k <= n; ++k)
        R(k) = ratioElement(A, i, k, n) / d;
      msg(Debug) << "Rows(" << i << ") = " << R << std::endl;
    }
    if (!nonZero)
      continue;
    if (best < 0 || lexicographicallySmaller(A, i, best, c, n))
      best = i;
  }
  return best;
}

void LemkeAlgorithm::debugTableau(const Mat &A, int row, int column, const std::vector<unsigned int> &basis) {
  if (!msgAct(Debug))
    return;
  msg(Debug) << "A: " << A << std::endl;
  msg(Debug) << "pivotRowIndex " << row << std::endl;
  msg(Debug) << "pivotColIndex " << column << std::endl;
  msg(Debug) << "Basis: ";
  for (unsigned int b : basis)
    msg(Debug) << b << " ";
  msg(Debug) << std::endl;
}

const Vec &LemkeAlgorithm::solve(unsigned int maxloops) {
  const int n = q.size();
  if (msgAct(Debug)) {
    msg(Debug) << "******" << "solve" << "*******" << std::endl;
    msg(Debug) << "Dimension = " << n << std::endl;
  }
  steps = 0;
  if (solution.size() != 2 * n)
    solution.resize(2 * n, talvix::NONINIT);
  solution.init(0);
  if (A.rows() != n || A.cols() != 2 * n + 2)
    A.resize(n, 2 * n + 2, talvix::NONINIT);
  A.init(0);
  basis.resize(n);
  int row = 0;
  for (int i = 0; i < n; ++i) {
    A(i, i) = 1;
    for (int j = 0; j < n; ++j)
      A(i, n + j) = -M(i, j);
    A(i, 2 * n) = -1;
    A(i, 2 * n + 1) = q(i);
    basis[i] = i;
    if (q(i) < q(row))
      row = i;
  }
  const int z0Row = row;
  int column = 2 * n;
  debugTableau(A, row, column, basis);

  if (!greaterZero(q)) {
    const unsigned int limit = maxloops == 0 ? unlimitedPivotCap(n) : maxloops;
    for (;;) {
      GaussJordanEliminationStep(A, row, column, basis);
      debugTableau(A, row, column, basis);
      const unsigned int leaving = basis[row];
      basis[row] = column;
      column = leaving >= static_cast<unsigned int>(n) ? leaving - n : leaving + n;
      row = findLexicographicMinimum(A, column);
      if (row < 0)
        break; // ray: z0 stays basic
      if (row == z0Row || basis[row] == static_cast<unsigned int>(2 * n)) {
        GaussJordanEliminationStep(A, row, column, basis);
        basis[row] = column;
        break;
      }
      if (static_cast<unsigned int>(++steps) >= limit)
        break;
    }
    if (msgAct(Debug)) {
      msg(Debug) << "Number of loops: " << steps << std::endl;
      msg(Debug) << "Number of maximal loops: " << limit << std::endl;
    }
    if (!validBasis(basis)) {
      info = -1;
      if (msgAct(Debug))
        msg(Debug) << "Lemke-Algorithm ended with Ray-Termination (no valid solution)." << std::endl;
      return solution;
    }
  }
  debugTableau(A, row, column, basis);
  for (int j = 0; j < n; ++j)
    solution(basis[j]) = A(j, 2 * n + 1);
  info = 0;
  return solution;
}

}
