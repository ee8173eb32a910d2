#ifndef JORVAK_CORE_THIN_DELASSUS_H
#define JORVAK_CORE_THIN_DELASSUS_H

// The blocks of G = Wᵀ·M⁻¹·V that have more than twice as many columns as their bodies have
// velocities (the redundant contacts of one body: a plate resting on many points), kept as
// their thin factors W and X = M⁻¹·V on the block's rows (rows × k each) instead of the k × k
// block. An entry of G then costs the rows (the bodies' freedoms), a row of G times a vector x
// too, and the k × k block is never formed: a sweep over the block costs O(rows·k), not O(k²).
// Up to twice as many columns as rows the whole block costs no more per row than the thin
// factors do, and is formed as before.
//
// A row product keeps y = X·x and brings it up to date from the entries of x that changed
// since the last product. It relies on how the sweeps write x: an entry only after its row was
// asked and before `recentRows` more rows are asked. Whatever writes x otherwise (a warm start,
// a Newton step, a linear solve) calls forget(), which makes the next product start anew; so do
// the drivers of the sweeps at each pass.

#include <array>
#include <vector>

#include "kernel/export.h"

namespace Jorvak {

struct JORVAK_EXPORT ThinDelassus {
  static constexpr int recentRows = 8;

  struct Product {
    const double *x{nullptr};
    int size{-1};
    bool fresh{false};
    std::vector<double> seen, y;  // the entries of x that y = X·seen was formed from
    std::array<int, recentRows> recent{};
    int recentCount{0}, recentNext{0};
  };
  struct Block {
    int rows{0}, k{0};
    std::vector<int> cols;         // the system's columns, ascending
    std::vector<double> W, X;      // column c of each at c·rows
    std::vector<double> diagonal;  // G(c, c)
    std::vector<double> absX;      // per row r: Σ_c |X(r, c)|
    std::array<Product, 2> products;  // the force and the impulse level
    int nextProduct{0};
  };

  std::vector<Block> blocks;
  std::vector<int> blockOf, localOf;  // per column of G; −1 outside every thin block
  bool materialized{false};           // G and Gs hold the blocks' entries too

  // No thin block; G is the whole matrix.
  void clear();
  // Columns 0 … n − 1 outside every block; the blocks stay allocated for reuse.
  void reset(int n);
  // Block b (allocating only where it grows) for the given columns and rows.
  Block &prepare(int b, const std::vector<int> &cols, int rows);
  // After W and X of block b were written: its diagonal and row sums, and its columns' map.
  void finish(int b);

  bool has(int col) const { return col >= 0 && col < static_cast<int>(blockOf.size()) && blockOf[col] >= 0; }
  // G(i, j); 0 where j is not in i's block. O(rows).
  double entry(int i, int j) const;
  double diagonalOf(int i) const { return blocks[blockOf[i]].diagonal[localOf[i]]; }
  // An upper bound of Σ_{j≠i} |G(i, j)| (of the Gershgorin radius): Σ_r |W(r, i)|·Σ_{c≠i} |X(r, c)|.
  // O(rows).
  double radiusBound(int i) const;
  // Σ_j G(i, j)·x(j) over j outside [skipFirst, skipFirst + skipCount). O(rows) and the
  // entries of x that changed; allocates only the first time x is seen.
  double rowTimes(int i, const double *x, int size, int skipFirst, int skipCount);
  // The next row product starts anew from x.
  void forget();

 private:
  Product &productOf(Block &b, const double *x, int size);
  void bringUpToDate(Block &b, Product &p, const double *x) const;
};

} // namespace Jorvak

#endif
