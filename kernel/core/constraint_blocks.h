#ifndef JORVAK_CORE_CONSTRAINT_BLOCKS_H
#define JORVAK_CORE_CONSTRAINT_BLOCKS_H

// Where the force directions W (and V) of the active set-valued links can be non-zero, and
// the independent blocks of the constraint matrix G = Wᵀ·M⁻¹·V that follow from it. A link's
// columns fill only the rows its views of W are bound to (the bodies it acts on); M is block
// diagonal over the graphs and objects; so two links couple in G only through a block of M
// that both act on. Links joined that way, directly or through others, form one block of G;
// contacts on bodies of their own give blocks of their own, whatever their number.
//
// The pattern is rebuilt whenever the active links, their columns or the storage of W
// change. A link that does not say its rows (Link::appendForceRows) makes the pattern
// unknown: the whole matrix is then one dense block, as without a pattern.

#include <utility>
#include <vector>

#include "matrix/matrices.h"

#include "kernel/core/constraint_rank.h"

namespace Jorvak {

class Graph;
class Link;

struct ConstraintBlocks {
  // The columns first … first + size − 1 of one link and the rows they can fill.
  struct Columns {
    int first, size;
    std::vector<std::pair<int, int>> rows;  // (first, size), ascending, disjoint
    bool inequalities{false};               // of a link with unilateral or friction laws
    std::vector<int> massBlocks;            // of massBlocks, those its rows lie in, once each
  };
  // One diagonal block of M: its factor and its rows; for a tree whose recursion applies its
  // inverse, the tree (L is then not formed).
  struct MassBlock {
    const talvix::SymMat *L;
    int first, size;
    const Graph *tree{nullptr};
  };
  // One independent block of G: its columns (ascending) and the blocks of M its links act on
  // (ascending rows).
  struct Block {
    std::vector<int> cols;
    std::vector<int> massBlocks;
    int rows{0};
    // As first solved, for a block of equalities only: the rank of contacts changes with the
    // directions they close in and is seen anew at each solve.
    ConstraintRank rank;
    bool equalitiesOnly{true};
    // Of a block that also holds inequalities (a contact on a loop's own bodies): its columns of
    // equalities and of inequalities (ascending), their places in cols, and the rank of the
    // equalities' rows, which the rules of a singular position read apart from the contacts'.
    std::vector<int> equalityCols, inequalityCols;
    std::vector<int> equalityAt, inequalityAt;
    ConstraintRank equalityRank;
  };

  bool known{false};
  std::vector<Columns> columns;  // ascending first
  std::vector<MassBlock> massBlocks;
  std::vector<Block> blocks;
  int largestRows{0}, largestCols{0};

  // What the pattern was built for: W's storage and shape and each active link's columns.
  struct Stamp {
    const Link *link;
    int laInd, laSize;
    bool operator==(const Stamp &o) const { return link == o.link && laInd == o.laInd && laSize == o.laSize; }
  };
  std::vector<Stamp> stamp;
  const double *storage{nullptr};
  int storageRows{-1}, storageCols{-1};
};

} // namespace Jorvak

#endif
