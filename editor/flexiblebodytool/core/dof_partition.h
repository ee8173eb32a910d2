#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_DOF_PARTITION_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_DOF_PARTITION_H

// The split of a full model's DOFs for component mode synthesis: code 0 fixed (a boundary
// condition), 1 inner, 2 interface (a free DOF of a node of an interface entry), and the
// extraction of M and K blocks on one code from either storage form: the row maps of
// external models, or the symmetric sparse matrices in node-block layout (row of DOF (i, j):
// node i's DOFs j … nen−1, then all DOFs of each node of nodeConnectivity[i], ascending).

#include <vector>

#include "editor/flexiblebodytool/core/flexible_body_tool_state.h"

namespace JorvakGUI {

struct BoundaryCondition {
  std::vector<int> nodeNumbers;
  // 1-based local DOF numbers.
  std::vector<int> constrainedDegreesOfFreedom;
};

struct DofPartition {
  int nodes{0}, dofsPerNode{0};
  // code per global DOF g = node index · nen + local DOF.
  std::vector<int> code;
  // 1.0 for every free DOF (interface ones included), 0.0 for fixed ones.
  std::vector<double> freeMask;
  std::vector<int> freeList, fixedList, innerList, interfaceList;
  // Position of a DOF among the DOFs of its list (0 elsewhere).
  std::vector<int> freeNumbering, innerNumbering, interfaceNumbering;
};

// Throws std::runtime_error naming the number for an unknown node number, a DOF number
// outside 1 … nen, or a node listed in more than one interface entry (or twice in one).
DofPartition partitionDofs(const FlexibleBodyToolState &state, const std::vector<BoundaryCondition> &boundaryConditions,
                           const std::vector<std::vector<int>> &interfaceNodeNumbers);

// The node index of a node number; throws naming `what` and the number when there is none.
int nodeIndexOf(const FlexibleBodyToolState &state, int nodeNumber, const char *what);

// Blocks of the sparse pair A, B (same node-block layout) on the DOFs of `code`; Ar and Br
// share one pattern.
void reduceMat(const FlexibleBodyToolState &state, const talvix::SymSparseMat &A, const talvix::SymSparseMat &B,
               talvix::SymSparseMat &Ar, talvix::SymSparseMat &Br, int n, const std::vector<int> &codes,
               const std::vector<int> &numbering, int code);
// The block with rows on code 1 and columns on code 2.
talvix::MatV reduceMat(const FlexibleBodyToolState &state, const talvix::SymSparseMat &A, int nr, int nc,
                       const std::vector<int> &codes, const std::vector<int> &rowNumbering, const std::vector<int> &columnNumbering);
RowAssembly reduceMat(const RowAssembly &rows, int n, const std::vector<int> &codes, const std::vector<int> &numbering, int code);
talvix::MatV reduceMat(const RowAssembly &rows, int nr, int nc, const std::vector<int> &codes, const std::vector<int> &rowNumbering,
                       const std::vector<int> &columnNumbering);

// Elements with |a| > 1e-16 (the symmetric form counts j ≥ i).
int nonZeroElements(const talvix::MatV &A);
int nonZeroElements(const talvix::SymMatV &A);

} // namespace JorvakGUI

#endif
