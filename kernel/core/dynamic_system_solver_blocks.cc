// The constraint problem by blocks: the pattern of the force directions (which rows of W
// and V each active set-valued link fills), the blocks of G it gives, and the work on W, V,
// G and the direct solution done on the pattern only. Contacts that share no body then cost
// in proportion to their number, and the redundant contacts of one body are solved on that
// body's block alone. Every entry of W, V, r, bc and G is computed as on the whole matrices,
// in the same order; the entries left out are zero there.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <sstream>
#include <stdexcept>

#include "kernel/core/cholesky.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/views.h"
#include "kernel/links/link.h"
#include "matrix/linear_algebra.h"

using namespace talvix;
using namespace std;

namespace Jorvak {

namespace {
// Sorts the ranges and joins those that overlap or touch: each row is then visited once.
void mergeRanges(std::vector<std::pair<int, int>> &rows) {
  std::sort(rows.begin(), rows.end());
  std::vector<std::pair<int, int>> merged;
  for (const auto &r : rows) {
    if (r.second <= 0) continue;
    if (!merged.empty() && r.first <= merged.back().first + merged.back().second)
      merged.back().second = std::max(merged.back().second, r.first + r.second - merged.back().first);
    else
      merged.push_back(r);
  }
  rows.swap(merged);
}

int findRoot(std::vector<int> &parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}
} // namespace

void DynamicSystemSolver::forgetConstraintBlocks() {
  constraintBlocks = ConstraintBlocks();
  ++constraintBlocksBuilt;
  GByBlocks = false;
  thinDelassus.reset(0);
  updG = true;
}

bool DynamicSystemSolver::refreshConstraintBlocks() {
  ConstraintBlocks &p = constraintBlocks;
  const Mat &WW = W[0];
  bool same = p.storage == WW() && p.storageRows == WW.rows() && p.storageCols == WW.cols() &&
              p.stamp.size() == linkSetValuedActive.size();
  for (std::size_t k = 0; same && k < p.stamp.size(); ++k) {
    const Link *l = linkSetValuedActive[k];
    same = p.stamp[k] == ConstraintBlocks::Stamp{l, l->getlaInd(), l->getlaSize()};
  }
  if (same) return false;
  buildConstraintBlocks();
  return true;
}

void DynamicSystemSolver::buildConstraintBlocks() {
  ConstraintBlocks &p = constraintBlocks;
  const Mat &WW = W[0];
  p = ConstraintBlocks();
  ++constraintBlocksBuilt;
  p.storage = WW();
  p.storageRows = WW.rows();
  p.storageCols = WW.cols();
  for (const Link *l : linkSetValuedActive) p.stamp.push_back({l, l->getlaInd(), l->getlaSize()});
  GByBlocks = false;

  const int rows = WW.rows();
  listMassBlocks(p.massBlocks);
  std::vector<int> blockOfRow(static_cast<std::size_t>(std::max(rows, 0)), -1);
  for (std::size_t b = 0; b < p.massBlocks.size(); ++b)
    for (int i = p.massBlocks[b].first; i < p.massBlocks[b].first + p.massBlocks[b].size && i < rows; ++i)
      blockOfRow[static_cast<std::size_t>(i)] = static_cast<int>(b);

  for (const Link *l : linkSetValuedActive) {
    if (l->getlaSize() <= 0) continue;
    ConstraintBlocks::Columns c{l->getlaInd(), l->getlaSize(), {}, l->hasInequalityLaws(), {}};
    if (!l->appendForceRows(c.rows, 0)) return;
    mergeRanges(c.rows);
    for (const auto &r : c.rows)
      for (int i = r.first; i < r.first + r.second; ++i)
        if (i < 0 || i >= rows || blockOfRow[static_cast<std::size_t>(i)] < 0) return;
    if (c.first < 0 || c.first + c.size > WW.cols()) return;
    p.columns.push_back(std::move(c));
  }
  std::sort(p.columns.begin(), p.columns.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
  for (std::size_t k = 1; k < p.columns.size(); ++k)
    if (p.columns[k].first < p.columns[k - 1].first + p.columns[k - 1].size) return;

  // Links that act on one block of M belong to one block of G.
  const int n = static_cast<int>(p.columns.size());
  std::vector<int> parent(static_cast<std::size_t>(n)), ownerOfBlock(p.massBlocks.size(), -1);
  std::iota(parent.begin(), parent.end(), 0);
  for (int k = 0; k < n; ++k)
    for (const auto &r : p.columns[k].rows)
      for (int i = r.first; i < r.first + r.second;) {
        const int b = blockOfRow[static_cast<std::size_t>(i)];
        int &owner = ownerOfBlock[static_cast<std::size_t>(b)];
        if (owner < 0)
          owner = k;
        else
          parent[findRoot(parent, k)] = findRoot(parent, owner);
        std::vector<int> &actsOn = p.columns[k].massBlocks;
        if (actsOn.empty() || actsOn.back() != b) actsOn.push_back(b);
        i = p.massBlocks[b].first + p.massBlocks[b].size;
      }
  std::vector<int> blockOfRoot(static_cast<std::size_t>(n), -1);
  for (int k = 0; k < n; ++k) {
    int &index = blockOfRoot[findRoot(parent, k)];
    if (index < 0) {
      index = static_cast<int>(p.blocks.size());
      p.blocks.emplace_back();
    }
    ConstraintBlocks::Block &block = p.blocks[index];
    const bool inequalities = p.columns[k].inequalities;
    auto &split = inequalities ? block.inequalityCols : block.equalityCols;
    auto &places = inequalities ? block.inequalityAt : block.equalityAt;
    for (int c = 0; c < p.columns[k].size; ++c) {
      places.push_back(static_cast<int>(block.cols.size()));
      block.cols.push_back(p.columns[k].first + c);
      split.push_back(p.columns[k].first + c);
    }
    block.equalitiesOnly = block.equalitiesOnly && !p.columns[k].inequalities;
  }
  // A block of equalities alone keeps its columns once.
  for (auto &block : p.blocks)
    if (block.equalitiesOnly) {
      block.equalityCols.clear();
      block.equalityAt.clear();
    }
  for (std::size_t b = 0; b < p.massBlocks.size(); ++b)
    if (ownerOfBlock[b] >= 0)
      p.blocks[blockOfRoot[findRoot(parent, ownerOfBlock[b])]].massBlocks.push_back(static_cast<int>(b));
  for (auto &block : p.blocks) {
    std::sort(block.massBlocks.begin(), block.massBlocks.end(),
              [&](int a, int b) { return p.massBlocks[a].first < p.massBlocks[b].first; });
    for (int b : block.massBlocks) block.rows += p.massBlocks[b].size;
    p.largestRows = std::max(p.largestRows, block.rows);
    p.largestCols = std::max(p.largestCols, static_cast<int>(block.cols.size()));
  }
  p.known = true;
}

// What slips no faster than the fastest contact found stopping sticks with it: its stick sets
// that speed to zero, so the others are at rest to the same accuracy. The corners of a body
// coming to rest stop within the integrator's tolerance of each other, and one corner stuck
// alone would hold the body against the full friction of the others slipping at round-off
// speeds and pivot it about itself, one stick event after another. Only the links that move
// with the stopping one are asked: those acting on one block of M with it, directly or through
// other active set-valued links, as the blocks of G join them. A slow slip of another body
// goes on to its own stop. A link that does not say its rows moves with every link.
void DynamicSystemSolver::stickWithStoppingContacts() {
  std::vector<ConstraintBlocks::MassBlock> mass;
  listMassBlocks(mass);
  std::vector<Link *> links(linkWithStopVector);
  for (Link *l : linkSetValuedActive)
    if (std::find(links.begin(), links.end(), l) == links.end()) links.push_back(l);
  // The links first, then the blocks of M, joined where a link acts on a block.
  const int n = static_cast<int>(links.size()), m = static_cast<int>(mass.size());
  std::vector<int> parent(static_cast<std::size_t>(n + m));
  std::iota(parent.begin(), parent.end(), 0);
  const auto join = [&parent](int a, int b) { parent[findRoot(parent, a)] = findRoot(parent, b); };
  std::vector<std::pair<int, int>> rows;
  for (int k = 0; k < n; ++k) {
    rows.clear();
    const bool known = links[k]->appendForceRows(rows, 0);
    for (int b = 0; b < m; ++b) {
      bool acts = !known;
      for (const auto &r : rows)
        acts = acts || (r.first < mass[b].first + mass[b].size && mass[b].first < r.first + r.second);
      if (acts) join(k, n + b);
    }
  }
  std::vector<double> speed(static_cast<std::size_t>(n + m), 0.);
  for (int k = 0; k < n; ++k) {
    double &s = speed[findRoot(parent, k)];
    s = std::max(s, links[k]->stoppingSpeed());
  }
  linksOfStops.clear();
  for (int k = 0; k < n; ++k) {
    const double s = speed[findRoot(parent, k)];
    if (!(s > 0)) continue;
    links[k]->stickIfNoFaster(s);
    linksOfStops.emplace_back(links[k], s);
  }
}

// The fastest stopping contact's speed tells the others' where the body translates; where it
// turns, a corner farther from the turn's centre slips faster than the corners that stop, by the
// ratio of their distances. Yet two corners of a box that stick leave it no planar motion at
// all: the projection onto their sticks takes the others' slip too. Left slipping, those corners
// pull the box about the stuck ones against its turn, and the stuck ones' accelerations, which
// carry that turn (its square times their distance, along the line between them), meet no force:
// DOP853's box came to rest turning at 1e-5 rad/s, its two stopping corners sideways at 2e-6
// m/s, and the constraint solver did not converge. So where a contact of a stopping block still
// slips, the velocities are projected onto the sticks first (as they are after the stop anyway),
// and what then slips no faster than the block's stopping speed sticks too. A slip the sticks
// do not take (a body pivoting about its stuck corner, a body sliding on one that stops) stays,
// and then so do the velocities: the stop goes on as before, its accelerations solved before its
// projections (solved after them, the pivoting corners of a box dropped onto a plane, a chaotic
// motion, took another path, on which a later position projection did not converge).
bool DynamicSystemSolver::stickWhatTheStopsHold() {
  const auto slipping = [this] {
    int n = 0;
    for (const auto &stop : linksOfStops) n += stop.first->contactsSlippingClosed();
    return n;
  };
  const int before = slipping();
  if (before == 0) return false;
  Vec uBefore;
  uBefore <<= u;
  projectGeneralizedVelocities(2);
  for (const auto &[link, speed] : linksOfStops) link->stickIfNoFaster(speed);
  if (slipping() < before) return true;
  for (int i = 0; i < u.size(); ++i) u.e(i) = uBefore.e(i);
  resetUpToDate();
  return false;
}

// Zeroes (from == nullptr) or copies from `from` the entries of the pattern in A.
void DynamicSystemSolver::writePattern(Mat &A, const Mat *from) const {
  for (const auto &c : constraintBlocks.columns)
    for (int col = c.first; col < c.first + c.size; ++col)
      for (const auto &r : c.rows)
        for (int i = r.first; i < r.first + r.second; ++i) A.e(i, col) = from ? from->e(i, col) : 0.;
}

// out = VV·x over the pattern: column by column in ascending order, so that each entry sums
// its non-zero terms in the order of the whole product.
void DynamicSystemSolver::patternTimes(const Mat &VV, const Vec &x, Vec &out) const {
  out.init(0);
  for (const auto &c : constraintBlocks.columns)
    for (int col = c.first; col < c.first + c.size; ++col) {
      const double xc = x.e(col);
      for (const auto &r : c.rows)
        for (int i = r.first; i < r.first + r.second; ++i) out.e(i) += VV.e(i, col) * xc;
    }
}

// out(col) = WW(:, col)ᵀ·x over the pattern, for every column of WW.
void DynamicSystemSolver::patternTransposedTimes(const Mat &WW, const Vec &x, Vec &out) const {
  out.init(0);
  for (const auto &c : constraintBlocks.columns)
    for (int col = c.first; col < c.first + c.size; ++col) {
      double s = 0;
      for (const auto &r : c.rows)
        for (int i = r.first; i < r.first + r.second; ++i) s += WW.e(i, col) * x.e(i);
      out.e(col) = s;
    }
}

// out = Wᵀ·M⁻¹·V on one block's columns (k × k, over the rows of its blocks of M).
void DynamicSystemSolver::formBlockG(const ConstraintBlocks::Block &block, const Mat &WW, const Mat &VV, Mat &out) {
  formBlockG(block, block.cols, WW, VV, out);
}

// The same on `cols`, columns of the block (ascending).
void DynamicSystemSolver::formBlockG(const ConstraintBlocks::Block &block, const std::vector<int> &cols,
                                     const Mat &WW, const Mat &VV, Mat &out) {
  const ConstraintBlocks &p = constraintBlocks;
  const int k = static_cast<int>(cols.size());
  if (MinvV.rows() < p.largestRows || MinvV.cols() < p.largestCols)
    MinvV.resize(std::max(MinvV.rows(), p.largestRows), std::max(MinvV.cols(), p.largestCols), NONINIT);
  // X = M⁻¹·V on the block's rows and columns, the rows stacked block of M by block of M.
  int row = 0;
  for (int b : block.massBlocks) {
    const auto &m = p.massBlocks[b];
    for (int c = 0; c < k; ++c)
      for (int i = 0; i < m.size; ++i) MinvV.e(row + i, c) = VV.e(m.first + i, cols[c]);
    solveMinvRows(m, MinvV, row, k);
    row += m.size;
  }
  for (int a = 0; a < k; ++a) {
    const int i = cols[a];
    for (int c = 0; c < k; ++c) out.e(a, c) = 0;
    row = 0;
    for (int b : block.massBlocks) {
      const auto &m = p.massBlocks[b];
      for (int r = 0; r < m.size; ++r) {
        const double w = WW.e(m.first + r, i);
        if (w == 0) continue;
        for (int c = 0; c < k; ++c) out.e(a, c) += w * MinvV.e(row + r, c);
      }
      row += m.size;
    }
  }
}

// The work matrix of one block's G, k × k.
Mat &DynamicSystemSolver::blockGOf(int k) {
  const int largest = std::max(k, constraintBlocks.largestCols);
  if (blockGStore.rows() < largest) blockGStore.resize(largest, largest, NONINIT);
  bindView(blockG, blockGStore, 0, k, 0, k);
  return blockG;
}

// G = Wᵀ·M⁻¹·V on the blocks; the rest of G stays zero from the last time the pattern changed.
void DynamicSystemSolver::updateGByBlocks(const Mat &WW, const Mat &VV) {
  const int n = WW.cols();
  if (!GByBlocks || G.rows() != n) {
    if (G.rows() != n) G.resize(n, NONINIT);
    G.init(0);
  }
  thinDelassus.reset(n);
  for (std::size_t index = 0; index < constraintBlocks.blocks.size(); ++index) {
    const auto &block = constraintBlocks.blocks[index];
    if (keepThin(static_cast<int>(index), block, WW, VV)) continue;
    const int k = static_cast<int>(block.cols.size());
    Mat &Gc = blockGOf(k);
    formBlockG(block, WW, VV, Gc);
    for (int a = 0; a < k; ++a)
      for (int c = 0; c < k; ++c) G.e(block.cols[a], block.cols[c]) = Gc.e(a, c);
  }
  GByBlocks = true;
  updateGsByBlocks();
}

// Gs from the blocks: per row the diagonal, then the stored entries in ascending columns, as
// the scan of the whole G gives them.
void DynamicSystemSolver::updateGsByBlocks() {
  const ConstraintBlocks &p = constraintBlocks;
  const int d = G.rows();
  const auto stored = [this](int i, int j) { return i == j || fabs(G.e(i, j)) > 1e-16; };
  // A column that no block has (no active link's) keeps its diagonal alone; so does one of a
  // thin block until its entries are formed.
  const bool thinAlone = !thinDelassus.materialized;
  blockOfColumn.assign(static_cast<std::size_t>(d), -1);
  int count = d;
  for (std::size_t b = 0; b < p.blocks.size(); ++b)
    for (int i : p.blocks[b].cols) {
      if (thinAlone && thinDelassus.has(i)) {
        G.e(i, i) = thinDelassus.diagonalOf(i);
        continue;
      }
      blockOfColumn[static_cast<std::size_t>(i)] = static_cast<int>(b);
      for (int j : p.blocks[b].cols)
        if (j != i && stored(i, j)) ++count;
    }
  reserveGs(d, count);

  int q = 0;
  double *ele = Gs();
  int *I = Gs.Ip(), *J = Gs.Jp();
  for (int i = 0; i < d; ++i) {
    I[i] = q;
    ele[q] = G.e(i, i);
    J[q++] = i;
    const int b = blockOfColumn[static_cast<std::size_t>(i)];
    if (b < 0) continue;
    for (int j : p.blocks[b].cols)
      if (j != i && stored(i, j)) {
        ele[q] = G.e(i, j);
        J[q++] = j;
      }
  }
  if (I) I[d] = q;
}

// x(cols) solves G(cols, cols)·x(cols) = rhs(cols) by the Cholesky factor where the block is
// symmetric positive definite; false (x untouched) where it is not. The friction of a sliding
// contact acts along its slip, not along the directions of W, and makes G unsymmetric;
// redundant constraints make it singular.
bool DynamicSystemSolver::solveByFactor(const Mat &Gc, const std::vector<int> &cols, const Vec &rhs, Vec &x) {
  const int n = static_cast<int>(cols.size());
  if (Gfac.size() != n) Gfac.resize(n, NONINIT);
  if (GfacRhs.size() != n) GfacRhs.resize(n, NONINIT);
  for (int j = 0; j < n; ++j)
    for (int i = j; i < n; ++i) Gfac.ej(i, j) = Gc.e(i, j);
  for (int i = 0; i < n; ++i) GfacRhs.e(i) = rhs.e(cols[i]);
  // The factor reads the lower triangle only.
  bool factored = true;
  for (int i = 0; i < n && factored; ++i) factored = Gfac.ej(i, i) > 0;
  for (int j = 0; j < n && factored; ++j)
    for (int i = j + 1; i < n && factored; ++i)
      factored = fabs(Gc.e(i, j) - Gc.e(j, i)) <= 1e-12 * sqrt(Gc.e(i, i) * Gc.e(j, j));
  if (!factored) return false;
  try {
    slvLLInPlace(Gfac, GfacRhs);
  } catch (const std::runtime_error &) {
    return false;
  }
  // A pivot far below the diagonal's scale means dependent rows: least squares instead.
  for (int i = 0; i < n; ++i)
    if (!(Gfac.ej(i, i) * Gfac.ej(i, i) > 1e-12 * Gc.e(i, i))) return false;
  for (int i = 0; i < n; ++i) x.e(cols[i]) = GfacRhs.e(i);
  return true;
}

// The group of each row: its kind, and with byLink its link's place among the active ones;
// without, its link's place too where the link holds a body alone (linksHoldingABodyAlone). A
// link's kinds of rows are fixed by its rows: the groups are found anew only where the rows, the
// active links' places or the pattern differ from the last call's.
const DynamicSystemSolver::RowGroups &DynamicSystemSolver::rowGroupsOf(const std::vector<int> &cols,
                                                                       bool byLink) const {
  RowGroups &r = rowGroups[byLink ? 1 : 0];
  bool same = r.pattern == constraintBlocksBuilt && r.cols == cols && r.links.size() == linkSetValuedActive.size();
  for (std::size_t k = 0; same && k < r.links.size(); ++k) {
    const Link *l = linkSetValuedActive[k];
    same = r.links[k] == ConstraintBlocks::Stamp{l, l->getlaInd(), l->getlaSize()};
  }
  if (same) return r;
  const ConstraintBlocks &p = constraintBlocks;
  const int k = static_cast<int>(cols.size());
  r.cols = cols;
  r.links.clear();
  r.pattern = constraintBlocksBuilt;
  r.group.assign(static_cast<std::size_t>(k), 0);
  r.groups = 2;
  linksAmongRows.clear();
  for (const Link *l : linkSetValuedActive) {
    const int first = l->getlaInd(), size = l->getlaSize();
    r.links.push_back({l, first, size});
    int among = 0;
    for (int i = 0; i < k && size > 0; ++i)
      if (cols[i] >= first && cols[i] < first + size) {
        r.group[static_cast<std::size_t>(i)] = (byLink ? r.groups : 0) + (l->getRowKind(cols[i] - first) ? 1 : 0);
        ++among;
      }
    if (among == 0) continue;
    if (byLink) {
      r.groups += 2;
      continue;
    }
    if (!p.known) continue;
    const auto at = std::lower_bound(p.columns.begin(), p.columns.end(), first,
                                     [](const ConstraintBlocks::Columns &c, int f) { return c.first < f; });
    if (at != p.columns.end() && at->first == first && at->size == size) linksAmongRows.push_back({&*at, among});
  }
  if (!byLink) linksHoldingABodyAlone(r);
  return r;
}

// Each link among the rows that alone of them acts on a block of M (a body, or a tree of them) of
// at least as many velocities as it has rows there gets its own pair of groups: a weld holding a
// part that nothing else holds, whose directions differ from all the others' on velocities of
// their own. The first joint of a row of four-bars holds its first crank and coupler alone too:
// the ratio of blockScalesWithPartsApartInto tells a light part from rods of like masses.
void DynamicSystemSolver::linksHoldingABodyAlone(RowGroups &r) const {
  if (linksAmongRows.size() < 2) return;
  const ConstraintBlocks &p = constraintBlocks;
  std::vector<int> &holders = holdersOfMassBlock;
  holders.assign(p.massBlocks.size(), 0);
  for (const LinkAmongRows &l : linksAmongRows)
    for (int b : l.columns->massBlocks) ++holders[static_cast<std::size_t>(b)];
  for (const LinkAmongRows &l : linksAmongRows) {
    bool alone = false;
    for (int b : l.columns->massBlocks) {
      const std::size_t at = static_cast<std::size_t>(b);
      alone = alone || (holders[at] == 1 && p.massBlocks[at].size >= l.rows);
    }
    if (!alone) continue;
    const int first = l.columns->first, size = l.columns->size;
    for (std::size_t i = 0; i < r.cols.size(); ++i)
      if (r.cols[i] >= first && r.cols[i] < first + size) r.group[i] += r.groups;
    r.groups += 2;
  }
}

namespace {
double diagonalAt(const Mat &G, bool normal, int j) {
  if (!normal) return G.e(j, j);
  double g = 0;
  for (int i = 0; i < G.rows(); ++i) g += G.e(i, j) * G.e(i, j);
  return g;
}

double scaleOf(double s) { return s > 0 ? 1 / std::sqrt(s) : 1; }
} // namespace

// d_i = 1/√s_i for the rows `cols` of G, s_i the largest of `diagonal` among the rows of row i's
// kind of its link (`byLink`) or of the block (see constraint_rank.h); a null scale keeps 1.
void DynamicSystemSolver::rowScalesInto(const std::vector<int> &cols, const Mat &G, bool normal, bool byLink,
                                        Vec &d) const {
  const int k = static_cast<int>(cols.size());
  const RowGroups &rows = rowGroupsOf(cols, byLink);
  if (d.size() != k) d.resize(k, NONINIT);
  if (!byLink && rows.groups > 2) {
    blockScalesWithPartsApartInto(rows, G, normal, d);
    return;
  }
  const std::vector<int> &group = rows.group;
  const int groups = rows.groups;
  // The scratch keeps its capacity: a solve at every evaluation allocates nothing here.
  std::vector<double> &largest = rowLargestScratch;
  largest.assign(static_cast<std::size_t>(groups), 0.);
  for (int j = 0; j < k; ++j) {
    double &s = largest[static_cast<std::size_t>(group[static_cast<std::size_t>(j)])];
    s = std::max(s, diagonalAt(G, normal, j));
  }
  // A group's scale once, not once a row of it.
  for (double &s : largest) s = scaleOf(s);
  for (int i = 0; i < k; ++i) d.e(i) = largest[static_cast<std::size_t>(group[static_cast<std::size_t>(i)])];
}

// The block's scales of its kinds where links among its rows hold a body alone (the groups past
// the first two, see rowGroupsOf): the rows of such a link whose largest diagonal of a kind
// stands more than ConstraintRank::apartScaleRatio above every other group's of the kind keep
// it, and the kind's other rows take the largest of the others. Only the largest of a kind can
// stand so far above the rest, so one pass keeps of each kind its largest, that one's group and
// the largest of the kind's other groups, and the near test of an assembly of trees (whose
// links each hold a tree alone) costs about what its kinds alone do.
void DynamicSystemSolver::blockScalesWithPartsApartInto(const RowGroups &rows, const Mat &G, bool normal,
                                                        Vec &d) {
  const std::vector<int> &group = rows.group;
  const int k = static_cast<int>(group.size());
  double top[2] = {0, 0}, others[2] = {0, 0};
  int topGroup[2] = {0, 1};
  const auto take = [&](int at, double g) {
    const int kind = at & 1;
    if (at == topGroup[kind])
      top[kind] = std::max(top[kind], g);
    else if (g > top[kind]) {
      others[kind] = top[kind];
      top[kind] = g;
      topGroup[kind] = at;
    } else
      others[kind] = std::max(others[kind], g);
  };
  for (int j = 0; j < k; ++j) take(group[static_cast<std::size_t>(j)], diagonalAt(G, normal, j));
  bool standsApart[2];
  double shared[2];
  for (int kind = 0; kind < 2; ++kind) {
    standsApart[kind] = topGroup[kind] >= 2 && top[kind] > ConstraintRank::apartScaleRatio * others[kind];
    shared[kind] = scaleOf(standsApart[kind] ? others[kind] : top[kind]);
  }
  for (int i = 0; i < k; ++i) d.e(i) = shared[group[static_cast<std::size_t>(i)] & 1];
  for (int kind = 0; kind < 2; ++kind)
    if (standsApart[kind]) {
      const double own = scaleOf(top[kind]);
      for (int i = 0; i < k; ++i)
        if (group[static_cast<std::size_t>(i)] == topGroup[kind]) d.e(i) = own;
    }
}

Vec DynamicSystemSolver::rowScalesOf(const std::vector<int> &cols, const Mat &G, bool normal, bool byLink) const {
  Vec d(static_cast<int>(cols.size()), NONINIT);
  rowScalesInto(cols, G, normal, byLink, d);
  return d;
}

// The minimum-norm solution of the block; with `rank`, over the rank it had where first solved
// (see constraint_rank.h): a row that depends on the others there carries no force off the
// constraints either.
void DynamicSystemSolver::solveLeastSquares(const Mat &Gc, const std::vector<int> &cols, const Vec &rhs, Vec &x,
                                            ConstraintRank *rank) {
  const int n = static_cast<int>(cols.size());
  Vec b(n, NONINIT), sol(n, NONINIT);
  for (int i = 0; i < n; ++i) b.e(i) = rhs.e(cols[i]);
  if (rank) {
    solveOverRank(Gc, rowScalesOf(cols, Gc, false), b, sol, *rank, false, ConstraintRank::passageBound);
    noteNearnessOverRank(*rank);
  } else
    sol = slvLS(Gc, b, -1);
  for (int i = 0; i < n; ++i) x.e(cols[i]) = sol.e(i);
}

// A block solved over its rank near a singular position (the loop of a redundant joint folding
// flat) is taken as one of full rank is (solveNearSingularPosition), by its smallest eigenvalue
// among the rank's against the largest: near it the step's end is projected, and within
// passageBound the direction that vanishes there carries no force (solveOverRank leaves it out).
void DynamicSystemSolver::noteNearnessOverRank(const ConstraintRank &rank) {
  smallestPivotOfLook = std::min(smallestPivotOfLook, rank.smallest);
  if (!(rank.smallest < ConstraintRank::nearBound)) return;
  nearSingularPosition = true;
  smallestPivotOfStep = std::min(smallestPivotOfStep, rank.smallest);
  if (!(rank.smallest > ConstraintRank::passageBound)) acrossPassage = true;
}

// A block whose bodies have fewer velocities than it has columns (redundant constraints) and
// whose V is its W (no contact slides): G = Bᵀ·B with B = L⁻¹·W on the block's rows, L the
// factor of M. The minimum-norm solution (Bᵀ·B)⁺·rhs from the decomposition of the thin B, at a
// cost linear in the columns, over the block's rank as first solved. False (x untouched)
// where the block is not such.
bool DynamicSystemSolver::solveRedundantBlock(ConstraintBlocks::Block &block, const Vec &rhs, Vec &x, const Vec *weight) {
  const ConstraintBlocks &p = constraintBlocks;
  const int k = static_cast<int>(block.cols.size()), rows = block.rows;
  if (rows >= k) return false;
  const Mat &WW = W[0], &VV = V[0];
  const int largestRows = std::max(rows, thinStore.rows()), largestCols = std::max(k, p.largestCols);
  if (thinStore.rows() < rows || thinStore.cols() < k) thinStore.resize(largestRows, largestCols, NONINIT);
  if (thinStoreT.rows() < k || thinStoreT.cols() < rows) thinStoreT.resize(largestCols, largestRows, NONINIT);
  bindView(thin, thinStore, 0, rows, 0, k);
  bindView(thinT, thinStoreT, 0, k, 0, rows);
  Mat &B = thin, &Bt = thinT;
  for (int b : block.massBlocks) {
    const auto &m = p.massBlocks[b];
    for (int col : block.cols)
      for (int i = 0; i < m.size; ++i)
        if (VV.e(m.first + i, col) != WW.e(m.first + i, col)) return false;
  }
  formThinFactorTransposed(block, WW, Bt);
  for (int c = 0; c < k; ++c)
    for (int r = 0; r < rows; ++r) B.e(r, c) = Bt.e(c, r);
  Vec b(k, NONINIT), sol(k, NONINIT);
  for (int i = 0; i < k; ++i) b.e(i) = rhs.e(block.cols[i]);
  if (block.equalitiesOnly) {
    solveOverRank(B, rowScalesOf(block.cols, B, true), b, sol, block.rank, true, ConstraintRank::passageBound);
    noteNearnessOverRank(block.rank);
  } else {
    // The cut-off √ε on the singular values of B is the cut-off ε on those of G.
    const double cutOff = std::sqrt(std::numeric_limits<double>::epsilon());
    const Vec y = slvLS(Bt, b, cutOff);
    if (weight) {
      // B·S·s = y at least S⁻¹-norm: x = S·s (the accelerations B·x are those of every solution).
      for (int c = 0; c < k; ++c)
        for (int r = 0; r < rows; ++r) B.e(r, c) *= weight->e(block.cols[c]);
      sol = slvLS(B, y, cutOff);
      for (int c = 0; c < k; ++c) sol.e(c) *= weight->e(block.cols[c]);
    } else
      sol = slvLS(B, y, cutOff);
  }
  for (int i = 0; i < k; ++i) x.e(block.cols[i]) = sol.e(i);
  return true;
}

void DynamicSystemSolver::formThinFactorTransposed(const ConstraintBlocks::Block &block, const Mat &WW, Mat &Bt) const {
  const ConstraintBlocks &p = constraintBlocks;
  const int k = static_cast<int>(block.cols.size());
  int row = 0;
  for (int b : block.massBlocks) {
    const auto &m = p.massBlocks[b];
    const SymMat &L = *m.L;
    for (int c = 0; c < k; ++c)
      for (int i = 0; i < m.size; ++i) {
        double s = WW.e(m.first + i, block.cols[c]);
        for (int j = 0; j < i; ++j) s -= L.ej(i, j) * Bt.e(c, row + j);
        Bt.e(c, row + i) = s / L.ej(i, i);
      }
    row += m.size;
  }
}

// The Cholesky factor serves a block known to be of full rank or not yet seen (or one whose
// rank is not kept, rank null); one seen with dependent rows goes to its minimum-norm
// solution, as the factor would take a drift-sized pivot for a real one. A factored block is
// of full rank.
bool DynamicSystemSolver::solveFullRank(const Mat &Gc, const std::vector<int> &cols, const Vec &rhs, Vec &x,
                                        ConstraintRank *rank) {
  const int k = static_cast<int>(cols.size());
  if (rank && rank->rank >= 0 && rank->rank < k) return false;
  if (!solveByFactor(Gc, cols, rhs, x)) return false;
  if (rank) {
    rank->rank = k;
    rank->lost = false;
    solveNearSingularPosition(Gc, cols, rhs, x, *rank);
  }
  return true;
}

// Near a singular position of a loop of full rank (a parallelogram folding flat), the
// factor's smallest pivot shows it, each against its row's scale (the factor of D·G·D, see
// constraint_rank.h): the step's end is then projected (enteredOrLeftSingularPosition), and
// within passageBound the direction whose rank is lost there carries no force.
void DynamicSystemSolver::solveNearSingularPosition(const Mat &Gc, const std::vector<int> &cols, const Vec &rhs,
                                                    Vec &x, ConstraintRank &rank) {
  const int k = static_cast<int>(cols.size());
  // Near: against the block's rows of a kind, those of a light part's weld apart (see
  // blockScalesWithPartsApartInto: a loop's rows beside it read the part's 1/m as their scale, a
  // pivot of 0.3 as 1.5e-3, and the loop was near a singular position at every step); across the
  // passage: against the rows of a kind of the row's own link, so that a row merely acting on a
  // body far heavier than the others' (a holding joint beside the weld of a light part) is never
  // taken for a vanishing one.
  Vec &d = nearRowScales;
  rowScalesInto(cols, Gc, false, false, d);
  double smallest = HUGE_VAL;
  for (int i = 0; i < k; ++i) smallest = std::min(smallest, Gfac.ej(i, i) * Gfac.ej(i, i) * d.e(i) * d.e(i));
  smallestPivotOfLook = std::min(smallestPivotOfLook, smallest);
  rank.smallest = smallest;
  if (!(smallest < ConstraintRank::nearBound)) {
    if (holdingPassageForce) rank.heldAcceleration.resize(0);
    return;
  }
  nearSingularPosition = true;
  Vec &own = ownRowScales;
  rowScalesInto(cols, Gc, false, true, own);
  double smallestOwn = HUGE_VAL;
  for (int i = 0; i < k; ++i) smallestOwn = std::min(smallestOwn, Gfac.ej(i, i) * Gfac.ej(i, i) * own.e(i) * own.e(i));
  smallestPivotOfStep = std::min(smallestPivotOfStep, smallestOwn);
  const Mat &WW = W[0];
  const Vec &a = rank.heldAcceleration;
  const bool held = a.size() == WW.rows();
  // The narrow window serves a direction that would carry no force within it. One that carries
  // the held force keeps the wide one: within the narrow one its force would be held from a
  // state whose own solve, a pivot of roundedPassageBound from the passage, sets it by the drift
  // over that pivot, and each passage's held force differs by it (the parallelogram under
  // DOPRI5 lost 1e-8 J at each flat position after its first, at every tolerance from 1e-10 to
  // 1e-13, and its angle's error stayed at 1.3e-8 rad).
  const double bound =
      approachDriftRounded && !held ? ConstraintRank::roundedPassageBound : ConstraintRank::passageBound;
  if (!(smallestOwn < bound)) {
    if (holdingPassageForce) holdAcceleration(cols, x, rank.heldAcceleration);
    if (smallestOwn < ConstraintRank::passageBound) acrossPassage = true;
    return;
  }
  acrossPassage = true;
  Vec b(k, NONINIT), sol(k, NONINIT);
  for (int i = 0; i < k; ++i) b.e(i) = rhs.e(cols[i]);
  if (held) {
    heldRhs.resize(k, NONINIT);
    for (int i = 0; i < k; ++i) {
      double s = 0;
      for (int r = 0; r < WW.rows(); ++r) s += WW.e(r, cols[i]) * a.e(r);
      heldRhs.e(i) = s;
    }
    if (heldContacts.active) heldRhsWithContactsHeld(a);
  }
  if (!held || !summingHeldPassagePower || !heldPassageWorkTakenOut) {
    solveAcrossPassage(Gc, own, b, sol, bound, held ? &heldRhs : nullptr);
  } else {
    heldPassagePart.resize(k, NONINIT);
    solveAcrossPassage(Gc, own, b, sol, bound, &heldRhs, &heldPassagePart);
    // The held part's power uᵀ·V·x (see heldPassagePower).
    const Vec &uu = getu();
    const Mat &VV = V[0];
    for (int i = 0; i < k; ++i) {
      double gd = 0;
      for (int r = 0; r < VV.rows(); ++r) gd += VV.e(r, cols[i]) * uu.e(r);
      heldPassagePower += heldPassagePart.e(i) * gd;
    }
  }
  for (int i = 0; i < k; ++i) x.e(cols[i]) = sol.e(i);
}

// S·y of the equalities' forces y that give a, with the contacts held: Wₑᵀ·a − G_ei·G_ii⁻¹·Wᵢᵀ·a,
// G_ei·G_ii⁻¹ the transpose of the coupling in a symmetric block.
void DynamicSystemSolver::heldRhsWithContactsHeld(const Vec &a) {
  HeldContacts &h = heldContacts;
  const Mat &WW = W[0];
  const std::vector<int> &inequalityCols = h.block->inequalityCols;
  const int ki = static_cast<int>(inequalityCols.size()), ke = static_cast<int>(h.block->equalityCols.size());
  h.heldDirections.resize(ki, NONINIT);
  for (int i = 0; i < ki; ++i) {
    const int col = inequalityCols[i];
    double s = 0;
    for (int r = 0; r < WW.rows(); ++r) s += WW.e(r, col) * a.e(r);
    h.heldDirections.e(i) = s;
  }
  for (int c = 0; c < ke; ++c)
    for (int i = 0; i < ki; ++i) heldRhs.e(c) -= h.coupling.e(i, c) * h.heldDirections.e(i);
}

// a = M⁻¹·V·x over the block's columns.
void DynamicSystemSolver::holdAcceleration(const std::vector<int> &cols, const Vec &x, Vec &a) {
  const Mat &VV = V[0];
  a.resize(VV.rows(), NONINIT);
  for (int r = 0; r < VV.rows(); ++r) {
    double s = 0;
    for (int c : cols) s += VV.e(r, c) * x.e(c);
    a.e(r) = s;
  }
  solveMinv(a);
}

bool DynamicSystemSolver::passageDecadeChanged() {
  const double pivot = smallestPivotOfStep;
  smallestPivotOfStep = HUGE_VAL;
  int decade = 0;  // far from a passage
  if (pivot < ConstraintRank::approachBound)
    decade = static_cast<int>(std::floor(std::log10(std::max(pivot, ConstraintRank::passageBound))));
  const bool changed = decade != passageDecade;
  // A call that saw no solve since the one before (RADAU5's after a projection) reads as far
  // too, and ends the approach's rounding: under RADAU5 the window stays passageBound, which
  // its stage solves, off the constraints by its Newton iterates, need (held within
  // roundedPassageBound, the parallelogram loses 7.6e-6 J at 1e-10, forty four-bars 8.9e-3 J at 1e-8).
  if (decade == 0) approachDriftRounded = false;
  if (decade == 0 || decade < lowestPassageDecade) {
    lowestPassageDecade = decade;
    passageTurnTaken = false;
  }
  passageDecade = decade;
  return changed;
}

// The look costs a solve of the kinematics, M and its factor at the state. Far from a singular
// position it waits (at most eight steps) while the measure, falling at sixteen times the rate
// and the change of rate it had over the last three looks, would neither fall by half nor to
// ConstraintRank::nearBound: a code that takes many steps over the measure's own time scale
// looks at a few of them, one whose steps are long against it (PHEM56 at 1e-6 on a four-bar,
// a passage every few steps) at each. Near one, and without three looks to go by, every step
// is looked at. The time is read only as spans between looks.
bool DynamicSystemSolver::passageLookCanWait() {
  constexpr double fasterThanSeen = 16;
  constexpr int longestWait = 8;
  PassageLook &l = passageLook;
  if (wasNearSingularPosition || std::isnan(l.rateChange) || !(t > l.time) || l.skipped >= longestWait) return false;
  const double span = t - l.time;
  const double fall = fasterThanSeen * (std::fabs(l.rate) * span + 0.5 * std::fabs(l.rateChange) * span * span);
  if (!(fall < 0.5 * l.measure && l.measure - fall > ConstraintRank::nearBound)) return false;
  ++l.skipped;
  return true;
}

void DynamicSystemSolver::recordPassageLook() {
  PassageLook &l = passageLook;
  const double measure = smallestPivotOfLook;
  smallestPivotOfLook = HUGE_VAL;
  // No block of full rank was factored, or the time went back: nothing to go by.
  if (!(measure < HUGE_VAL) || !(t > l.time)) {
    l = PassageLook();
    if (measure < HUGE_VAL) {
      l.measure = measure;
      l.time = t;
    }
    return;
  }
  const double rate = (measure - l.measure) / (t - l.time), rateTime = 0.5 * (t + l.time);
  l.rateChange = std::isnan(l.rate) ? NAN : (rate - l.rate) / (rateTime - l.previousRateTime);
  l.rate = rate;
  l.previousRateTime = rateTime;
  l.measure = measure;
  l.time = t;
  l.skipped = 0;
}

// Only equalities are solved (contacts are seen anew at each solve and take no passage's rule),
// a block that also holds contacts on its equalities' columns alone: where every active link
// has an inequality law (contacts alone) there is none, and a system of contacts alone pays for
// nothing here.
void DynamicSystemSolver::noteSingularPositionOfState(const std::function<void()> &bringState) {
  const int n = getlaSize();
  if (n == 0 || std::all_of(linkSetValuedActive.begin(), linkSetValuedActive.end(),
                            [](const Link *l) { return l->hasInequalityLaws(); }))
    return;
  // Other constraint forces (an event's): the measure of the last looks is not theirs.
  if (noRhs.size() != n) {
    noRhs.resize(n, INIT, 0.);
    droppedSolution.resize(n, NONINIT);
    passageLook = PassageLook();
  }
  if (passageLookCanWait()) return;
  if (bringState) bringState();
  smallestPivotOfLook = HUGE_VAL;
  // W first: it brings the pattern of the blocks up to date.
  const Mat &WW = evalW(0);
  const Mat &VV = evalV(0);
  const bool formedElsewhere = !updG && !GByBlocks;
  if (!constraintBlocks.known || formedElsewhere) {
    if (!hasActiveInequalityLaws()) solveLinear(noRhs, droppedSolution, true);
    recordPassageLook();
    return;
  }
  evalMinv();
  for (auto &block : constraintBlocks.blocks) {
    // A block that also holds a contact on the loop's bodies is looked at on its equalities:
    // the loop loses its rank there, whatever the contact does.
    const std::vector<int> &cols = block.equalitiesOnly ? block.cols : block.equalityCols;
    ConstraintRank &rank = block.equalitiesOnly ? block.rank : block.equalityRank;
    const int k = static_cast<int>(cols.size());
    if (k == 0 || block.rows < k) continue;
    Mat &Gc = blockGOf(k);
    formBlockG(block, cols, WW, VV, Gc);
    // A block not yet seen that no factor takes is of lower rank from the start (a redundant
    // joint): its rank is noted, as a solve would, for describeSingularPosition.
    if (!solveFullRank(Gc, cols, noRhs, droppedSolution, &rank) && rank.rank < 0)
      solveLeastSquares(Gc, cols, noRhs, droppedSolution, &rank);
  }
  recordPassageLook();
}

void DynamicSystemSolver::holdPassageForceOfState(bool workTakenOut) {
  if (getlaSize() == 0 || hasActiveInequalityLaws()) return;
  heldPassageWorkTakenOut = workTakenOut;
  const SolveMarks marks = solveMarks();
  resetUpToDate();
  holdingPassageForce = true;
  evalla();
  holdingPassageForce = false;
  restoreSolveMarks(marks);
}

void DynamicSystemSolver::noteRanksAtStart() {
  const int n = getlaSize();
  if (n == 0 || hasActiveInequalityLaws()) return;
  if (noRhs.size() != n) {
    noRhs.resize(n, INIT, 0.);
    droppedSolution.resize(n, NONINIT);
  }
  // Only the ranks are kept: the marks of a step near a singular position are the solves'.
  const SolveMarks marks = solveMarks();
  const Mat &WW = evalW(0);
  const Mat &VV = evalV(0);
  const bool formedElsewhere = !updG && !GByBlocks;
  if (!constraintBlocks.known || formedElsewhere) {
    if (wholeGRank.rank < 0) solveLinear(noRhs, droppedSolution, false);
  } else {
    evalMinv();
    for (auto &block : constraintBlocks.blocks) {
      if (!block.equalitiesOnly || block.rank.rank >= 0 || solveRedundantBlock(block, noRhs, droppedSolution))
        continue;
      Mat &Gc = blockGOf(static_cast<int>(block.cols.size()));
      formBlockG(block, WW, VV, Gc);
      solveLeastSquares(Gc, block.cols, noRhs, droppedSolution, &block.rank);
    }
  }
  restoreSolveMarks(marks);
}

// G·x = rhs, G = Wᵀ·M⁻¹·V. With the pattern block by block: a redundant block by its thin
// factor, every other from its own G, so that G itself is not formed. Without the pattern, or
// where an integrator formed G, as one block of the whole G.
void DynamicSystemSolver::solveLinear(const Vec &rhs, Vec &x, bool tryFactor, bool equalitiesOnly) {
  const bool formedElsewhere = !updG && !GByBlocks;  // by an integrator, from its own matrices
  if (equalitiesOnly && (!constraintBlocks.known || formedElsewhere)) return;
  if (!constraintBlocks.known || formedElsewhere) {
    if (updG) updateG();
    const int n = G.rows();
    if (allColumns.size() != static_cast<std::size_t>(n)) {
      allColumns.resize(static_cast<std::size_t>(n));
      std::iota(allColumns.begin(), allColumns.end(), 0);
      wholeGRank = ConstraintRank();
    }
    Mat &Gc = blockGOf(n);
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) Gc.e(i, j) = G.e(i, j);
    ConstraintRank *rank = hasActiveInequalityLaws() ? nullptr : &wholeGRank;
    if (!(tryFactor && solveFullRank(Gc, allColumns, rhs, x, rank))) solveLeastSquares(Gc, allColumns, rhs, x, rank);
    if (frictionAtLimit && !equalitiesOnly)
      for (Link *l : linkSetValuedActive)
        if (l->holdsFrictionAtLimit()) l->solveAtFrictionLimitInWhole(G, rhs, x);
    return;
  }
  const Mat &WW = evalW(0);
  const Mat &VV = evalV(0);
  evalMinv();
  // Entries of no block have a zero row and column in G: the least-squares solution's 0.
  if (!equalitiesOnly)
    for (int i = 0; i < x.size(); ++i) x.e(i) = 0;
  for (auto &block : constraintBlocks.blocks) {
    if (equalitiesOnly && !block.equalitiesOnly) {
      solveEqualitiesOfBlock(block, rhs, x, tryFactor);
      continue;
    }
    const int k = static_cast<int>(block.cols.size());
    // A friction at its limit alone in its block, before the block is taken as redundant (a
    // point that moves in a plane has no velocity along its friction's second direction).
    if (frictionAtLimit && solveAtFrictionLimit(block, WW, VV, rhs, x)) continue;
    // Never the whole block's least squares for a contact on a redundant loop's bodies: its
    // cut-off in the model's units takes the dependent rows' drift for a freedom.
    const bool heldTried = !block.equalitiesOnly && equalitiesOfBlockDependent(block);
    if (heldTried && solveDependentLoopHoldingContacts(block, WW, VV, rhs, x)) continue;
    if (solveRedundantBlock(block, rhs, x)) continue;
    Mat &Gc = blockGOf(k);
    formBlockG(block, WW, VV, Gc);
    // A block with more columns than its bodies have velocities is singular: no factor is tried.
    ConstraintRank *rank = block.equalitiesOnly ? &block.rank : nullptr;
    if (!heldTried && tryFactor && block.rows >= k && !block.equalitiesOnly && solveHoldingContacts(block, Gc, rhs, x))
      continue;
    if (tryFactor && block.rows >= k && solveFullRank(Gc, block.cols, rhs, x, rank)) continue;
    solveLeastSquares(Gc, block.cols, rhs, x, rank);
  }
}

// A redundant loop with a contact on its bodies: the loop's rows over the rank they were seen
// with, the contacts held first (see solveHoldingContacts).
bool DynamicSystemSolver::solveDependentLoopHoldingContacts(ConstraintBlocks::Block &block, const Mat &WW,
                                                            const Mat &VV, const Vec &rhs, Vec &x) {
  Mat &Gc = blockGOf(static_cast<int>(block.cols.size()));
  formBlockG(block, WW, VV, Gc);
  return solveHoldingContacts(block, Gc, rhs, x);
}

// A contact on a loop's own bodies (a ball sliding on a coupler) closes in a direction of its
// own, whatever the loop does; the loop's rows lose rank at its flat positions. Solved as one,
// the block's pivots mix both: the contact's rows, scaled by a light body's inverse mass, pull
// the loop's rows far below their own scale, and the passage rule, leaving out a direction of
// the whole block, takes the contact's share of it along (the ball then sinks into its plane).
// With the contacts held first, S is the loop's G as the contacts leave it: its rank, its
// scale and its passage are the equalities' alone, and every contact's row is met exactly.
bool DynamicSystemSolver::solveHoldingContacts(ConstraintBlocks::Block &block, const Mat &Gc, const Vec &rhs,
                                               Vec &x) {
  HeldContacts &h = heldContacts;
  const int k = static_cast<int>(block.cols.size());
  const int ke = static_cast<int>(block.equalityCols.size()), ki = k - ke;
  if (ke == 0 || ki == 0) return false;
  for (int j = 0; j < k; ++j)
    for (int i = j + 1; i < k; ++i)
      if (!(fabs(Gc.e(i, j) - Gc.e(j, i)) <= 1e-12 * sqrt(Gc.e(i, i) * Gc.e(j, j)))) return false;
  const std::vector<int> &equalityAt = block.equalityAt, &inequalityAt = block.inequalityAt;
  if (h.factor.size() != ki) h.factor.resize(ki, NONINIT);
  if (h.coupling.rows() != ki || h.coupling.cols() != ke + 1) h.coupling.resize(ki, ke + 1, NONINIT);
  for (int a = 0; a < ki; ++a) {
    const int r = inequalityAt[a];
    for (int c = 0; c <= a; ++c) h.factor.ej(a, c) = Gc.e(r, inequalityAt[c]);
    for (int c = 0; c < ke; ++c) h.coupling.e(a, c) = Gc.e(r, equalityAt[c]);
    h.coupling.e(a, ke) = rhs.e(block.cols[r]);
  }
  for (int a = 0; a < ki; ++a)
    if (!(h.factor.ej(a, a) > 0)) return false;
  try {
    slvLLInPlace(h.factor, h.coupling);
  } catch (const std::runtime_error &) {
    return false;
  }
  for (int a = 0; a < ki; ++a) {
    const double g = Gc.e(inequalityAt[a], inequalityAt[a]);
    if (!(h.factor.ej(a, a) * h.factor.ej(a, a) > 1e-12 * g)) return false;
  }
  if (h.schur.rows() != ke) h.schur.resize(ke, ke, NONINIT);
  if (givenRhs.size() != rhs.size()) givenRhs.resize(rhs.size(), NONINIT);
  for (int a = 0; a < ke; ++a) {
    const int r = equalityAt[a];
    for (int c = 0; c < ke; ++c) {
      double s = Gc.e(r, equalityAt[c]);
      for (int i = 0; i < ki; ++i) s -= Gc.e(r, inequalityAt[i]) * h.coupling.e(i, c);
      h.schur.e(a, c) = s;
    }
    double b = rhs.e(block.cols[r]);
    for (int i = 0; i < ki; ++i) b -= Gc.e(r, inequalityAt[i]) * h.coupling.e(i, ke);
    givenRhs.e(block.cols[r]) = b;
  }
  // S's rows are the equalities' columns in the block's order.
  const std::vector<int> &cols = block.equalityCols;
  h.active = true;
  h.block = &block;
  if (!solveFullRank(h.schur, cols, givenRhs, x, &block.equalityRank))
    solveLeastSquares(h.schur, cols, givenRhs, x, &block.equalityRank);
  h.active = false;
  for (int i = 0; i < ki; ++i) {
    double s = h.coupling.e(i, ke);
    for (int c = 0; c < ke; ++c) s -= h.coupling.e(i, c) * x.e(cols[c]);
    x.e(block.cols[inequalityAt[i]]) = s;
  }
  return true;
}

// The contacts' forces as an iteration left them: the equalities' rows take the share of them
// the inequalities' forces give (G_ei·x_i = W_eᵀ·M⁻¹·V_i·x_i) on their right-hand side.
void DynamicSystemSolver::solveEqualitiesOfBlock(ConstraintBlocks::Block &block, const Vec &rhs, Vec &x,
                                                 bool tryFactor) {
  const std::vector<int> &cols = block.equalityCols;
  const int k = static_cast<int>(cols.size());
  // More rows than the bodies have velocities: solved over the rank they were seen with.
  if (k == 0 || (block.rows < k && !equalitiesOfBlockDependent(block))) return;
  const Mat &WW = W[0];
  holdAcceleration(block.inequalityCols, x, givenAcceleration);
  if (givenRhs.size() != rhs.size()) givenRhs.resize(rhs.size(), NONINIT);
  for (int c : cols) {
    double s = 0;
    for (int b : block.massBlocks) {
      const auto &m = constraintBlocks.massBlocks[b];
      for (int r = m.first; r < m.first + m.size; ++r) s += WW.e(r, c) * givenAcceleration.e(r);
    }
    givenRhs.e(c) = rhs.e(c) - s;
  }
  Mat &Gc = blockGOf(k);
  formBlockG(block, cols, WW, V[0], Gc);
  if (!(tryFactor && solveFullRank(Gc, cols, givenRhs, x, &block.equalityRank)))
    solveLeastSquares(Gc, cols, givenRhs, x, &block.equalityRank);
}

bool DynamicSystemSolver::columnsFormTheirOwnBlock(int first, int size) const {
  if (!constraintBlocks.known) return false;
  for (const ConstraintBlocks::Block &b : constraintBlocks.blocks) {
    if (std::find(b.cols.begin(), b.cols.end(), first) == b.cols.end()) continue;
    for (int c : b.cols)
      if (c < first || c >= first + size) return false;
    return true;
  }
  return false;
}

// A block that is one contact whose friction sticks at its limit: the contact finds its
// friction's direction, which an equation holding the stick cannot.
bool DynamicSystemSolver::solveAtFrictionLimit(const ConstraintBlocks::Block &block, const Mat &WW, const Mat &VV,
                                               const Vec &rhs, Vec &x) {
  Mat *Gc = nullptr;
  for (Link *l : linkSetValuedActive) {
    if (!l->holdsFrictionAtLimit() || l->getlaInd() > block.cols.front() ||
        l->getlaInd() + l->getlaSize() <= block.cols.back())
      continue;
    if (!Gc) {
      Gc = &blockGOf(static_cast<int>(block.cols.size()));
      formBlockG(block, WW, VV, *Gc);
    }
    if (l->solveAtFrictionLimit(block.cols, *Gc, rhs, x)) return true;
  }
  return false;
}

} // namespace Jorvak
