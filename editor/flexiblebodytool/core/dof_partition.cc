/*
 * Sorts the DOFs of a full model into fixed, inner and interface ones and cuts matrix blocks out
 * along that split. partitionDofs gives each DOF a code and a running number within its list; the
 * reduceMat overloads keep the entries whose row and column codes fit and write them at the
 * renumbered place. Numbers rise with the global DOF, so a block keeps the order of the full
 * matrix. The sparse overloads go through forEachEntry, which derives each entry's column from the
 * node connectivity and therefore depends on that exact storage layout.
 */
#include "editor/flexiblebodytool/core/dof_partition.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace JorvakGUI {

// Checks the table in both directions: the number must lead to a valid index, and the node stored
// at that index must carry the same number. Gaps in the numbering and stale table entries thus end
// in the exception.
int nodeIndexOf(const FlexibleBodyToolState &s, int number, const char *what) {
  if (number < 0 || number >= static_cast<int>(s.nodeNumberToIndex.size()) || s.nodeNumberToIndex[number] < 0 ||
      s.nodeNumberToIndex[number] >= s.numberOfNodes() || s.nodeNumbers[s.nodeNumberToIndex[number]] != number)
    throw std::runtime_error(std::string(what) + ": node " + std::to_string(number) + " is not a node of the model.");
  return s.nodeNumberToIndex[number];
}

DofPartition partitionDofs(const FlexibleBodyToolState &s, const std::vector<BoundaryCondition> &boundaryConditions,
                           const std::vector<std::vector<int>> &interfaceNodeNumbers) {
  DofPartition p;
  p.nodes = s.numberOfNodes();
  p.dofsPerNode = s.dofsPerNode();
  const int nen = p.dofsPerNode, ng = p.nodes * nen;
  // Either storage form may supply the stiffness matrix, so one of the two with ng rows is enough.
  if (s.sparseStiffnessMatrix.size() != ng && static_cast<int>(s.stiffnessMatrixRows.size()) != ng)
    throw std::runtime_error("The stiffness matrix has " + std::to_string(s.sparseStiffnessMatrix.size()) + " rows, the model " +
                             std::to_string(p.nodes) + " nodes of " + std::to_string(nen) + " DOFs.");
  // Each DOF starts as inner; the boundary conditions and the interfaces then change the code, in
  // that order.
  p.code.assign(ng, 1);
  for (const auto &bc : boundaryConditions)
    for (int number : bc.nodeNumbers) {
      const int i = nodeIndexOf(s, number, "boundary condition");
      for (int d : bc.constrainedDegreesOfFreedom) {
        if (d < 1 || d > nen)
          throw std::runtime_error("boundary condition on node " + std::to_string(number) + ": degree of freedom " + std::to_string(d) +
                                   " is not in 1 ... " + std::to_string(nen) + ".");
        // Local DOF numbers count from 1: with nen = 3, DOF 1 of the node at index 2 is global DOF
        // 6. Constraining a DOF twice has no further effect.
        p.code[i * nen + d - 1] = 0;
      }
    }
  p.freeNumbering.assign(ng, 0);
  p.freeMask.assign(ng, 0.0);
  // Has to run before the interfaces are marked only in the sense that it needs the fixed DOFs
  // settled; any nonzero code counts as free.
  for (int g = 0; g < ng; ++g) {
    if (p.code[g] != 0) {
      p.freeNumbering[g] = static_cast<int>(p.freeList.size());
      p.freeList.push_back(g);
      p.freeMask[g] = 1.0;
    } else
      p.fixedList.push_back(g);
  }
  std::vector<bool> inInterface(p.nodes, false);
  for (const auto &entry : interfaceNodeNumbers)
    for (int number : entry) {
      const int i = nodeIndexOf(s, number, "interface");
      // A second pass over the same node would double its codes again to 4, which no list accepts.
      if (inInterface[i]) throw std::runtime_error("interface: node " + std::to_string(number) + " is listed more than once.");
      inInterface[i] = true;
      // Doubling turns a free 1 into 2 and leaves a fixed 0 at 0, so a boundary condition wins
      // over an interface.
      for (int j = 0; j < nen; ++j) p.code[i * nen + j] *= 2;
    }
  p.innerNumbering.assign(ng, 0);
  p.interfaceNumbering.assign(ng, 0);
  for (int g = 0; g < ng; ++g) {
    if (p.code[g] == 1) {
      p.innerNumbering[g] = static_cast<int>(p.innerList.size());
      p.innerList.push_back(g);
    } else if (p.code[g] == 2) {
      p.interfaceNumbering[g] = static_cast<int>(p.interfaceList.size());
      p.interfaceList.push_back(g);
    }
  }
  return p;
}

namespace {

// Walks the node-block layout of A: for every stored entry (row g, column g', position k).
template <class F> void forEachEntry(const FlexibleBodyToolState &s, const talvix::SymSparseMat &A, F &&f) {
  const int nN = s.numberOfNodes(), nen = s.dofsPerNode();
  if (A.size() != nN * nen || static_cast<int>(s.nodeConnectivity.size()) != nN)
    throw std::runtime_error("The sparse model matrices are not in the node layout of the model (" + std::to_string(A.size()) +
                             " rows for " + std::to_string(nN) + " nodes of " + std::to_string(nen) + " DOFs).");
  int k = 0;
  for (int i = 0; i < nN; ++i)
    for (int j = 0; j < nen; ++j) {
      const int g = i * nen + j;
      // Row j of a node holds nen − j entries of its own block plus nen for each connected node:
      // with nen = 3, j = 1 and two connected nodes that is 2 + 6 = 8. The running k must also
      // equal the row start.
      if (A.Ip()[g] != k || A.Ip()[g + 1] - k != (nen - j) + nen * static_cast<int>(s.nodeConnectivity[i].size()))
        throw std::runtime_error("The sparse model matrices are not in the node layout of the model (row " + std::to_string(g) + ").");
      // The diagonal entry comes first in each row, so the callback runs at least once per row,
      // even for a node without connections.
      for (int q = j; q < nen; ++q) f(g, i * nen + q, k++);
      for (const auto &[node, unused] : s.nodeConnectivity[i]) {
        (void)unused;
        for (int d = 0; d < nen; ++d) f(g, node * nen + d, k++);
      }
    }
}

} // namespace

void reduceMat(const FlexibleBodyToolState &s, const talvix::SymSparseMat &A, const talvix::SymSparseMat &B, talvix::SymSparseMat &Ar,
               talvix::SymSparseMat &Br, int n, const std::vector<int> &codes, const std::vector<int> &numbering, int code) {
  if (B.nonZeroElements() != A.nonZeroElements() || B.size() != A.size())
    throw std::runtime_error("The mass and stiffness matrices do not share one pattern.");
  int count = 0;
  // A first pass only counts the kept entries, since the targets must be sized before they are
  // filled.
  forEachEntry(s, A, [&](int g, int h, int) { count += codes[g] == code && codes[h] == code; });
  Ar.resize(n, count);
  Br.resize(n, count);
  int p = 0, row = 0;
  Ar.Ip()[0] = 0;
  int lastRow = -1;
  // A row start is written when the next kept row begins. Two kept rows with 2 and 1 entries give
  // Ip = 0, 2, 3, the last value coming from the line after the loop.
  forEachEntry(s, A, [&](int g, int h, int k) {
    if (codes[g] != code) return;
    if (g != lastRow) {
      if (lastRow >= 0) Ar.Ip()[++row] = p;
      lastRow = g;
    }
    // Tested after the row bookkeeping above, so a row is registered before any of its entries is
    // dropped.
    if (codes[h] != code) return;
    Ar.Jp()[p] = numbering[h];
    Ar()[p] = A()[k];
    Br()[p] = B()[k];
    ++p;
  });
  if (lastRow >= 0) Ar.Ip()[++row] = p;
  // Br shares Ar's row starts and columns.
  for (int r = 0; r <= n; ++r) Br.Ip()[r] = Ar.Ip()[r];
  for (int q = 0; q < count; ++q) Br.Jp()[q] = Ar.Jp()[q];
}

talvix::MatV reduceMat(const FlexibleBodyToolState &s, const talvix::SymSparseMat &A, int nr, int nc, const std::vector<int> &codes,
                       const std::vector<int> &rowNumbering, const std::vector<int> &columnNumbering) {
  talvix::MatV R(nr, nc);
  forEachEntry(s, A, [&](int g, int h, int k) {
    // Only one triangle is stored, so a pair of an inner and an interface DOF may appear in either
    // order; the second case swaps the indices to keep inner DOFs on the rows.
    if (codes[g] == 1 && codes[h] == 2) R(rowNumbering[g], columnNumbering[h]) = A()[k];
    else if (codes[g] == 2 && codes[h] == 1) R(rowNumbering[h], columnNumbering[g]) = A()[k];
  });
  return R;
}

// Row map form of the block on one code. Stored zeros are kept, so the pattern follows the input
// and not its values.
RowAssembly reduceMat(const RowAssembly &rows, int n, const std::vector<int> &codes, const std::vector<int> &numbering, int code) {
  RowAssembly R(n);
  for (size_t g = 0; g < rows.size(); ++g) {
    if (codes[g] != code) continue;
    for (const auto &[h, v] : rows[g])
      if (h >= 0 && h < static_cast<int>(codes.size()) && codes[h] == code) R[numbering[g]][numbering[h]] = v;
  }
  return R;
}

talvix::MatV reduceMat(const RowAssembly &rows, int nr, int nc, const std::vector<int> &codes, const std::vector<int> &rowNumbering,
                       const std::vector<int> &columnNumbering) {
  talvix::MatV R(nr, nc);
  for (size_t g = 0; g < rows.size(); ++g)
    for (const auto &[h, v] : rows[g]) {
      if (h < 0 || h >= static_cast<int>(codes.size())) continue;
      // Values are assigned, not added, so a pair listed in both triangles with equal values is
      // not counted twice.
      if (codes[g] == 1 && codes[h] == 2) R(rowNumbering[g], columnNumbering[h]) = v;
      else if (codes[g] == 2 && codes[h] == 1) R(rowNumbering[h], columnNumbering[g]) = v;
    }
  return R;
}

int nonZeroElements(const talvix::MatV &A) {
  int k = 0;
  for (int r = 0; r < A.rows(); ++r)
    for (int c = 0; c < A.cols(); ++c) k += std::fabs(A(r, c)) > 1e-16;
  return k;
}

int nonZeroElements(const talvix::SymMatV &A) {
  int k = 0;
  // Starting at the diagonal counts each symmetric pair once: a full 3 × 3 matrix gives 6, not 9.
  for (int r = 0; r < A.size(); ++r)
    for (int c = r; c < A.size(); ++c) k += std::fabs(A(r, c)) > 1e-16;
  return k;
}

} // namespace JorvakGUI
