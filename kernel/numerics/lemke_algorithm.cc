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
  for (int i = 0; i < rows; ++i) {
    if (i == r)
      continue;
    const double f = A(i, c) * a;
    if (f == 0)
      continue;
    for (int j = 0; j < cols; ++j)
      if (j != c)
        A(i, j) += A(r, j) * f;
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

int LemkeAlgorithm::findLexicographicMinimum(const Mat &A, int c) {
  const int n = A.rows();
  if (n == 0)
    return 0;
  std::vector<int> candidates;
  std::vector<Vec> ratios(n);
  for (int i = 0; i < n; ++i) {
    ratios[i].resize(n + 1);
    const double d = A(i, c);
    if (d > 0) {
      ratios[i](0) = A(i, 2 * n + 1) / d;
      ratios[i](1) = A(i, 2 * n) / d;
      for (int k = 2; k <= n; ++k)
        ratios[i](k) = A(i, k - 1) / d;
      if (msgAct(Debug))
        msg(Debug) << "Rows(" << i << ") = " << ratios[i] << std::endl;
      if (talvix::nrm2(ratios[i]) > 0)
        candidates.push_back(i);
    }
  }
  if (candidates.empty())
    return -1;
  for (int j : candidates) {
    bool smallest = true;
    for (int k : candidates)
      if (k != j && !LexicographicPositive(Vec(ratios[k] - ratios[j]))) {
        smallest = false;
        break;
      }
    if (smallest)
      return j;
  }
  // Rows tied within the tolerance: none is strictly smallest. Take the lowest candidate
  // that no other candidate is strictly smaller than (a positive pivot by construction).
  for (int j : candidates) {
    bool dominated = false;
    for (int k : candidates)
      if (k != j && LexicographicPositive(Vec(ratios[j] - ratios[k]))) {
        Vec d = ratios[j] - ratios[k];
        bool allTiny = true;
        for (int e = 0; e < d.size(); ++e)
          if (std::fabs(d(e)) >= lexTolerance)
            allTiny = false;
        if (!allTiny) {
          dominated = true;
          break;
        }
      }
    if (!dominated)
      return j;
  }
  return candidates.front();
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

Vec LemkeAlgorithm::solve(unsigned int maxloops) {
  const int n = q.size();
  if (msgAct(Debug)) {
    msg(Debug) << "******" << "solve" << "*******" << std::endl;
    msg(Debug) << "Dimension = " << n << std::endl;
  }
  steps = 0;
  Vec solution(2 * n);

  Mat A(n, 2 * n + 2);
  std::vector<unsigned int> basis(n);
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
      return Vec(2 * n);
    }
  }
  debugTableau(A, row, column, basis);
  for (int j = 0; j < n; ++j)
    solution(basis[j]) = A(j, 2 * n + 1);
  info = 0;
  return solution;
}

}
