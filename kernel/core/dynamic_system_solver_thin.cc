// The blocks of G that have more columns than their bodies have velocities, kept thin (see
// thin_delassus.h), and the entries and row products of G the sweeps ask for, from the thin
// factors there and from Gs elsewhere.
#include <algorithm>
#include <cmath>
#include <limits>

#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/links/link.h"
#include "matrix/linear_algebra.h"

using namespace talvix;

namespace Jorvak {

bool DynamicSystemSolver::keepThin(int index, const ConstraintBlocks::Block &block, const Mat &WW, const Mat &VV) {
  const ConstraintBlocks &p = constraintBlocks;
  const int k = static_cast<int>(block.cols.size()), rows = block.rows;
  // Up to twice as many columns as rows the k × k block costs no more per product than the
  // thin factor's rows and keeps the path it has.
  if (k <= 2 * rows) return false;
  ThinDelassus::Block &b = thinDelassus.prepare(index, block.cols, rows);
  if (MinvV.rows() < rows || MinvV.cols() < k)
    MinvV.resize(std::max(MinvV.rows(), rows), std::max(MinvV.cols(), k), NONINIT);
  int row = 0;
  for (int mb : block.massBlocks) {
    const auto &m = p.massBlocks[mb];
    for (int c = 0; c < k; ++c)
      for (int i = 0; i < m.size; ++i) {
        MinvV.e(row + i, c) = VV.e(m.first + i, block.cols[c]);
        b.W[static_cast<std::size_t>(c) * rows + row + i] = WW.e(m.first + i, block.cols[c]);
      }
    solveMinvRows(m, MinvV, row, k);
    row += m.size;
  }
  for (int c = 0; c < k; ++c)
    for (int r = 0; r < rows; ++r) b.X[static_cast<std::size_t>(c) * rows + r] = MinvV.e(r, c);
  thinDelassus.finish(index);
  return true;
}

void DynamicSystemSolver::formThinBlocksOnce() const {
  ThinDelassus &thin = thinDelassus;
  if (thin.materialized || thin.blockOf.empty()) return;
  thin.materialized = true;
  auto *self = const_cast<DynamicSystemSolver *>(this);
  for (const auto &b : thin.blocks)
    for (int a = 0; a < b.k; ++a)
      for (int c = 0; c < b.k; ++c) self->G.e(b.cols[a], b.cols[c]) = thin.entry(b.cols[a], b.cols[c]);
  self->updateGsByBlocks();
}

double DynamicSystemSolver::rowOfGTimes(int row, const Vec &b, const Vec &x, int skipFirst, int skipCount) const {
  if (thinDelassus.has(row))
    return b.e(row) + thinDelassus.rowTimes(row, &x.e(0), x.size(), skipFirst, skipCount);
  const double *v = Gs();
  const int *I = Gs.Ip(), *J = Gs.Jp();
  double s = b.e(row);
  for (int k = I[row]; k < I[row + 1]; ++k)
    if (J[k] < skipFirst || J[k] >= skipFirst + skipCount) s += v[k] * x.e(J[k]);
  return s;
}

double DynamicSystemSolver::rowTermsOfG(int row, const Vec &b, const Vec &x) const {
  double s = std::fabs(b.e(row));
  if (thinDelassus.has(row)) {
    for (int j = 0; j < x.size(); ++j) s += std::fabs(thinDelassus.entry(row, j) * x.e(j));
    return s;
  }
  const double *v = Gs();
  const int *I = Gs.Ip(), *J = Gs.Jp();
  for (int k = I[row]; k < I[row + 1]; ++k) s += std::fabs(v[k] * x.e(J[k]));
  return s;
}

double DynamicSystemSolver::diagonalOfG(int row) const {
  if (thinDelassus.has(row)) return thinDelassus.diagonalOf(row);
  return Gs()[Gs.Ip()[row]];
}

double DynamicSystemSolver::offDiagonalSumOfG(int row) const {
  if (thinDelassus.has(row)) return thinDelassus.radiusBound(row);
  double s = 0;
  for (int k = Gs.Ip()[row] + 1; k < Gs.Ip()[row + 1]; ++k) s += std::fabs(Gs()[k]);
  return s;
}

double DynamicSystemSolver::entryOfG(int i, int j) const {
  if (thinDelassus.has(i)) return thinDelassus.entry(i, j);
  if (thinDelassus.has(j)) return 0;
  return G.e(i, j);
}

bool DynamicSystemSolver::constraintBlocksFit(const Mat &WW) const {
  const ConstraintBlocks &p = constraintBlocks;
  if (!p.known || p.storage != WW() || p.storageRows != WW.rows() || p.storageCols != WW.cols() ||
      p.stamp.size() != linkSetValuedActive.size())
    return false;
  for (std::size_t k = 0; k < p.stamp.size(); ++k) {
    const Link *l = linkSetValuedActive[k];
    if (!(p.stamp[k] == ConstraintBlocks::Stamp{l, l->getlaInd(), l->getlaSize()})) return false;
  }
  return true;
}

// Where a block of the set has more than twice as many columns as rows, block by block of G:
// the blocks of more columns with B = L⁻¹·W on the block's rows (L·Lᵀ = M), M⁻¹·W·(Bᵀ·B)⁺·rhs =
// L⁻ᵀ·(Bᵀ)⁺·rhs (the correction of least M-norm that meets Wᵀ·dv = rhs), from the decomposition
// of Bᵀ (k × rows) at a cost linear in the columns; the cut-off √ε on the singular values of B
// is that of ε on G's. The other blocks from their own block of G, as the whole Gp would solve them.
bool DynamicSystemSolver::projectsByBlocks(const Mat &WW) const {
  return constraintBlocksFit(WW) &&
         std::any_of(constraintBlocks.blocks.begin(), constraintBlocks.blocks.end(),
                     [](const auto &b) { return static_cast<int>(b.cols.size()) > 2 * b.rows; }) &&
         std::any_of(linkSetValued.begin(), linkSetValued.end(), [](const Link *l) { return l->hasInequalityLaws(); });
}

void DynamicSystemSolver::correctionByBlocks(const Mat &WW, const Vec &rhs, Vec &dv) {
  const ConstraintBlocks &p = constraintBlocks;
  const double cutOff = std::sqrt(std::numeric_limits<double>::epsilon());
  if (dv.size() != WW.rows()) dv.resize(WW.rows(), NONINIT);
  dv.init(0);
  for (const auto &block : p.blocks) {
    const int k = static_cast<int>(block.cols.size()), rows = block.rows;
    Vec b(k, NONINIT);
    for (int c = 0; c < k; ++c) b.e(c) = rhs.e(block.cols[c]);
    if (k <= 2 * rows) {
      Mat &Gc = blockGOf(k);
      formBlockG(block, WW, WW, Gc);
      const Vec mu = slvLS(Gc, b, -1);
      for (int mb : block.massBlocks) {
        const auto &m = p.massBlocks[mb];
        for (int i = 0; i < m.size; ++i) {
          double s = 0;
          for (int c = 0; c < k; ++c) s += WW.e(m.first + i, block.cols[c]) * mu.e(c);
          dv.e(m.first + i) = s;
        }
        substituteLL(*m.L, &dv.e(m.first), m.size);
      }
      continue;
    }
    Mat Bt(k, rows, NONINIT);
    formThinFactorTransposed(block, WW, Bt);
    const Vec z = slvLS(Bt, b, cutOff);
    int row = 0;
    for (int mb : block.massBlocks) {
      const auto &m = p.massBlocks[mb];
      const SymMat &L = *m.L;
      for (int i = m.size - 1; i >= 0; --i) {
        double s = z.e(row + i);
        for (int j = i + 1; j < m.size; ++j) s -= L.ej(j, i) * dv.e(m.first + j);
        dv.e(m.first + i) = s / L.ej(i, i);
      }
      row += m.size;
    }
  }
}

} // namespace Jorvak
