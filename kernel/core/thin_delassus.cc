/*
 * Stores selected diagonal blocks of G as thin factors W and X and evaluates entries, bounds and
 * row products from them. For each block the caller runs prepare(), writes W and X into the
 * returned storage, then calls finish(), which enters the columns in the maps the queries look up.
 * rowTimes() carries X·x from call to call in one of two cached products per block, and forget()
 * drops those caches.
 */
#include "kernel/core/thin_delassus.h"

#include <cmath>

namespace Jorvak {

void ThinDelassus::clear() {
  blockOf.clear();
  localOf.clear();
  materialized = false;
  for (auto &b : blocks) b.k = 0;
}

// Unlike clear(), leaves maps of size n, which finish() needs because it writes them by column
// index.
void ThinDelassus::reset(int n) {
  blockOf.assign(static_cast<std::size_t>(n), -1);
  localOf.assign(static_cast<std::size_t>(n), -1);
  materialized = false;
  for (auto &b : blocks) b.k = 0;
}

// Growing `blocks` may move them, so a reference from an earlier prepare() can dangle. W and X are
// only resized and may still hold old values.
ThinDelassus::Block &ThinDelassus::prepare(int index, const std::vector<int> &cols, int rows) {
  if (static_cast<int>(blocks.size()) <= index) blocks.resize(static_cast<std::size_t>(index) + 1);
  Block &b = blocks[static_cast<std::size_t>(index)];
  b.rows = rows;
  b.k = static_cast<int>(cols.size());
  b.cols = cols;
  const std::size_t entries = static_cast<std::size_t>(rows) * static_cast<std::size_t>(b.k);
  b.W.resize(entries);
  b.X.resize(entries);
  b.diagonal.resize(static_cast<std::size_t>(b.k));
  b.absX.resize(static_cast<std::size_t>(rows));
  // The cached y and seen belong to the old columns and factors.
  for (auto &p : b.products) p.fresh = false;
  return b;
}

// Needs W and X complete; until it runs, has() denies the block's columns after a reset().
void ThinDelassus::finish(int index) {
  Block &b = blocks[static_cast<std::size_t>(index)];
  const int rows = b.rows;
  for (int r = 0; r < rows; ++r) b.absX[r] = 0;
  for (int c = 0; c < b.k; ++c) {
    const double *w = &b.W[static_cast<std::size_t>(c) * rows], *x = &b.X[static_cast<std::size_t>(c) * rows];
    double d = 0;
    for (int r = 0; r < rows; ++r) {
      d += w[r] * x[r];
      b.absX[r] += std::fabs(x[r]);
    }
    b.diagonal[c] = d;
    blockOf[b.cols[c]] = index;
    localOf[b.cols[c]] = c;
  }
}

// An i outside every block gives 0 too: its −1 never equals the block of a j that passed has().
double ThinDelassus::entry(int i, int j) const {
  if (!has(j) || blockOf[j] != blockOf[i]) return 0;
  const Block &b = blocks[blockOf[i]];
  const double *w = &b.W[static_cast<std::size_t>(localOf[i]) * b.rows];
  const double *x = &b.X[static_cast<std::size_t>(localOf[j]) * b.rows];
  double s = 0;
  for (int r = 0; r < b.rows; ++r) s += w[r] * x[r];
  return s;
}

// Column i must lie in a block. With one row, X = (2, −3), W(0, 0) = 4 and i = 0 the result is
// 4·(5 − 2) = 12.
double ThinDelassus::radiusBound(int i) const {
  const Block &b = blocks[blockOf[i]];
  const std::size_t c = static_cast<std::size_t>(localOf[i]) * b.rows;
  double s = 0;
  for (int r = 0; r < b.rows; ++r) s += std::fabs(b.W[c + r]) * (b.absX[r] - std::fabs(b.X[c + r]));
  return s;
}

void ThinDelassus::forget() {
  for (auto &b : blocks)
    for (auto &p : b.products) p.fresh = false;
}

// Finds a product by address and size, not by contents; on a miss the two slots are overwritten in
// turn.
ThinDelassus::Product &ThinDelassus::productOf(Block &b, const double *x, int size) {
  for (auto &p : b.products)
    if (p.x == x && p.size == size) return p;
  Product &p = b.products[static_cast<std::size_t>(b.nextProduct)];
  b.nextProduct = 1 - b.nextProduct;
  p.x = x;
  p.size = size;
  p.fresh = false;
  return p;
}

// y follows the entries of x asked recently (the sweep writes only those); the others are as
// y was formed from them.
void ThinDelassus::bringUpToDate(Block &b, Product &p, const double *x) const {
  const int rows = b.rows;
  if (!p.fresh) {
    p.seen.resize(static_cast<std::size_t>(b.k));
    p.y.assign(static_cast<std::size_t>(rows), 0.);
    for (int c = 0; c < b.k; ++c) {
      // Recorded before the zero test, so a later change from 0 is still measured against the
      // right value.
      const double v = p.seen[c] = x[b.cols[c]];
      if (v == 0) continue;
      const double *X = &b.X[static_cast<std::size_t>(c) * rows];
      for (int r = 0; r < rows; ++r) p.y[r] += X[r] * v;
    }
    p.recentCount = p.recentNext = 0;
    p.fresh = true;
    return;
  }
  for (int n = 0; n < p.recentCount; ++n) {
    const int c = p.recent[n];
    // Only the difference is added: seen 2 and x now 5 adds 3 times the column.
    const double v = x[b.cols[c]], d = v - p.seen[c];
    if (d == 0) continue;
    p.seen[c] = v;
    const double *X = &b.X[static_cast<std::size_t>(c) * rows];
    for (int r = 0; r < rows; ++r) p.y[r] += X[r] * d;
  }
}

double ThinDelassus::rowTimes(int i, const double *x, int size, int skipFirst, int skipCount) {
  Block &b = blocks[blockOf[i]];
  Product &p = productOf(b, x, size);
  // Must precede the ring update below, which can overwrite a row whose change y has not yet taken
  // in.
  bringUpToDate(b, p, x);
  const int c = localOf[i], rows = b.rows;
  const double *w = &b.W[static_cast<std::size_t>(c) * rows];
  double s = 0;
  for (int r = 0; r < rows; ++r) s += w[r] * p.y[r];
  // The skipped columns of the block, by their entries of G against what y holds of them.
  for (int j = skipFirst; j < skipFirst + skipCount; ++j)
    if (has(j) && blockOf[j] == blockOf[i]) {
      const int cj = localOf[j];
      const double *X = &b.X[static_cast<std::size_t>(cj) * rows];
      double g = 0;
      for (int r = 0; r < rows; ++r) g += w[r] * X[r];
      // Uses seen rather than x, so exactly the share contained in y is taken out.
      s -= g * p.seen[cj];
    }
  bool known = false;
  for (int n = 0; n < p.recentCount && !known; ++n) known = p.recent[n] == c;
  // Row c is noted because the caller may write x at its column next. With 8 slots, the ninth
  // distinct row replaces the first.
  if (!known) {
    p.recent[static_cast<std::size_t>(p.recentNext)] = c;
    p.recentNext = (p.recentNext + 1) % recentRows;
    if (p.recentCount < recentRows) ++p.recentCount;
  }
  return s;
}

} // namespace Jorvak
