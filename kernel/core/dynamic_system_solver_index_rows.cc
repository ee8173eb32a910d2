// The rows an index form holds at zero force: a redundant loop's dependent rows, whose
// equations would leave the code's iteration matrix singular.
#include <algorithm>

#include "kernel/core/constraint_rank.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/views.h"
#include "kernel/links/link.h"
#include "matrix/linear_algebra.h"

using namespace talvix;

namespace Jorvak {

namespace {

// The forces la on the block's columns `cols` (its G: Gc) moved onto the rows kept, the others'
// (`dependent`, of the block's rows) at zero: (D·G·D)_kk·y = D_k·(G·la)_k, la_k = D_k·y. The
// generalized forces stay: the rows kept span the directions of the block. Left as they are
// where the rows kept do not solve.
void moveOntoRowsKept(const Mat &Gc, const Vec &d, const std::vector<int> &cols, const std::vector<int> &dependent,
                      Vec &la) {
  const int k = static_cast<int>(cols.size());
  std::vector<int> kept;
  for (int a = 0; a < k; ++a)
    if (!std::binary_search(dependent.begin(), dependent.end(), a)) kept.push_back(a);
  const int r = static_cast<int>(kept.size());
  SqrMat A(r, NONINIT);
  Vec b(r, NONINIT);
  for (int p = 0; p < r; ++p) {
    const int i = kept[static_cast<std::size_t>(p)];
    double s = 0;
    for (int c = 0; c < k; ++c) s += Gc.e(i, c) * la.e(cols[static_cast<std::size_t>(c)]);
    b.e(p) = d.e(i) * s;
    for (int q = 0; q < r; ++q) {
      const int j = kept[static_cast<std::size_t>(q)];
      A.e(p, q) = d.e(i) * Gc.e(i, j) * d.e(j);
    }
  }
  int info = 0;
  const Vec y = slvLU(A, b, info);
  if (info != 0) return;
  for (int p = 0; p < r; ++p) {
    const int i = kept[static_cast<std::size_t>(p)];
    la.e(cols[static_cast<std::size_t>(i)]) = d.e(i) * y.e(p);
  }
  for (int a : dependent) la.e(cols[static_cast<std::size_t>(a)]) = 0;
}

} // namespace

namespace {
bool seenDependent(const ConstraintBlocks::Block &b) {
  return b.equalitiesOnly ? b.rank.leavesRowsDependent(b.cols.size())
                          : b.equalityRank.leavesRowsDependent(b.equalityCols.size());
}
} // namespace

bool DynamicSystemSolver::indexFormMayHoldRows() const {
  if (!dependentForceRows.empty()) return true;
  if (!constraintBlocks.known || (!updG && !GByBlocks)) return wholeGRank.leavesRowsDependent(allColumns.size());
  return std::any_of(constraintBlocks.blocks.begin(), constraintBlocks.blocks.end(), seenDependent);
}

template <class Take> void DynamicSystemSolver::forEachBlockOfDependentRows(const Take &take) {
  const bool formedElsewhere = !updG && !GByBlocks;
  // Each block's G in a view of one store, kept: dependentRowsWorn looks at every accepted step.
  const auto blockOfSize = [this](int k) -> Mat & {
    if (dependentRowsGStore.rows() < k) dependentRowsGStore.resize(k, k, NONINIT);
    bindView(dependentRowsG, dependentRowsGStore, 0, k, 0, k);
    return dependentRowsG;
  };
  if (!constraintBlocks.known || formedElsewhere) {
    if (!wholeGRank.leavesRowsDependent(allColumns.size())) return;
    if (updG) updateG();
    const int n = G.rows();
    if (allColumns.size() != static_cast<std::size_t>(n)) return;
    Mat &Gc = blockOfSize(n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) Gc.e(i, j) = G.e(i, j);
    take(Gc, allColumns, wholeGRank.rank);
    return;
  }
  if (std::none_of(constraintBlocks.blocks.begin(), constraintBlocks.blocks.end(), seenDependent)) return;
  evalMinv();
  const Mat &WW = evalW(0);
  const Mat &VV = evalV(0);
  for (const auto &block : constraintBlocks.blocks) {
    if (!seenDependent(block)) continue;
    const std::vector<int> &cols = block.equalitiesOnly ? block.cols : block.equalityCols;
    Mat &Gc = blockOfSize(static_cast<int>(cols.size()));
    formBlockG(block, cols, WW, VV, Gc);
    take(Gc, cols, block.equalitiesOnly ? block.rank.rank : block.equalityRank.rank);
  }
}

const Vec &DynamicSystemSolver::evalIndexFormForces() {
  previousDependentRows.swap(dependentForceRows);
  dependentForceRows.clear();
  dependentPositionRows.clear();
  const Vec &forces = evalla();
  if (getlaSize() > 0) chooseDependentRows(getla());
  dependentRowsChanged = previousDependentRows != dependentForceRows;
  return forces;
}

void DynamicSystemSolver::chooseDependentRows(Vec &la) {
  forEachBlockOfDependentRows([&](const Mat &Gc, const std::vector<int> &cols, int rank) {
    const Vec d = rowScalesOf(cols, Gc, false);
    const std::vector<int> dependent = dependentRowsOf(Gc, d, rank);
    moveOntoRowsKept(Gc, d, cols, dependent, la);
    for (int a : dependent) dependentForceRows.push_back(cols[static_cast<std::size_t>(a)]);
  });
  if (dependentForceRows.empty()) return;
  std::sort(dependentForceRows.begin(), dependentForceRows.end());
  // GGL's position rows of the same directions: a link whose position constraints are its
  // force rows one to one.
  for (int i : dependentForceRows)
    for (const Link *l : linkSetValuedActive)
      if (i >= l->getlaInd() && i < l->getlaInd() + l->getlaSize()) {
        if (l->getgSize() == l->getlaSize()) dependentPositionRows.push_back(l->getgInd() + i - l->getlaInd());
        break;
      }
  std::sort(dependentPositionRows.begin(), dependentPositionRows.end());
  setUpdatela(false);
}

bool DynamicSystemSolver::dependentRowsWorn() {
  if (dependentForceRows.empty()) return false;
  bool worn = false;
  std::size_t held = 0;
  forEachBlockOfDependentRows([&](const Mat &Gc, const std::vector<int> &cols, int rank) {
    std::vector<int> &rows = dependentRowsScratch.rows;
    rows.clear();
    for (std::size_t a = 0; a < cols.size(); ++a)
      if (std::binary_search(dependentForceRows.begin(), dependentForceRows.end(), cols[a]))
        rows.push_back(static_cast<int>(a));
    held += rows.size();
    // A rank that rose since (a block first seen at a singular position) leaves fewer rows out.
    if (worn || static_cast<int>(rows.size()) != static_cast<int>(cols.size()) - rank) {
      worn = true;
      return;
    }
    Vec &d = dependentRowsScratch.scales;
    if (dependentRowsScratch.scalesStore.size() < static_cast<int>(cols.size()))
      dependentRowsScratch.scalesStore.resize(static_cast<int>(cols.size()), NONINIT);
    bindView(d, dependentRowsScratch.scalesStore, 0, static_cast<int>(cols.size()));
    rowScalesInto(cols, Gc, false, true, d);
    worn = Jorvak::dependentRowsWorn(Gc, d, rank, rows, dependentRowsScratch.work);
  });
  return worn || held != dependentForceRows.size();
}

} // namespace Jorvak
