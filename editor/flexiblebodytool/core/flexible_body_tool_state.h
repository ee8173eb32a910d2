#ifndef JORVAKGUI_FLEXIBLEBODYTOOL_STATE_H
#define JORVAKGUI_FLEXIBLEBODYTOOL_STATE_H

// The flexible body tool's state: the members through which its steps pass their results
// on. A run starts from a fresh state (FlexibleBodyToolCore::run), so nothing of an earlier
// or failed run leaks into the next.
//
// Conventions the steps share:
// - N nodes, addressed by node index 0 … N−1 (the order of nodalRelativePosition and
//   nodeNumbers); input files name them by node number (nodeNumberToIndex maps back, −1
//   where a number names no node).
// - nt + nr degrees of freedom per node, numbered node by node: DOF d of node k is
//   k·(nt + nr) + d, the translational ones first.
// - n modal coordinates: the column count of shapeFunctionIntegral.
// - Directions x, y, z; stress components xx, yy, zz, xy, yz, xz.
// - Symmetric sparse matrices: row r stores its diagonal first (also a 0), then the entries
//   right of it in ascending column order; nothing below the diagonal.

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "matrix/matrices.h"

namespace JorvakGUI {

class FiniteElementType;

// One ordered map (column → value) per row.
using RowAssembly = std::vector<std::map<int, double>>;

struct FlexibleBodyToolState {
  talvix::MatV inputMassMatrix;
  talvix::MatV inputStiffnessMatrix;
  // nDOF × n, column j mode shape j.
  talvix::MatV modeShapeMatrix;
  // 6N × n stress mode shapes; empty when not given.
  talvix::MatV stressMatrix;
  talvix::VecV modalDamping;
  talvix::Vec2 proportionalDamping;
  talvix::SymMatV stiffnessMatrix;
  // Order 0: no damping.
  talvix::SymMatV dampingMatrix;
  double mass{0};
  talvix::Vec3 positionIntegral;
  talvix::SymMat3 positionPositionIntegral;
  // 3 × n; the full-model form 3 × nDOF before the integrals step reduces it.
  talvix::Mat3xV shapeFunctionIntegral;
  std::array<talvix::Mat3xV, 3> positionShapeFunctionIntegral;
  // Block (i, j), i ≤ j meaningful: n × n.
  std::array<std::array<talvix::SqrMatV, 3>, 3> shapeFunctionShapeFunctionIntegral;
  std::vector<talvix::Vec3> nodalRelativePosition;
  std::vector<talvix::Mat3xV> nodalShapeMatrixOfTranslation;
  std::vector<talvix::Mat3xV> nodalShapeMatrixOfRotation;
  std::vector<talvix::Mat6xV> nodalStressMatrix;
  std::array<talvix::SymSparseMat, 3> massMatrixParts;
  talvix::SymSparseMat sparseStiffnessMatrix;
  // Direction pairs (x, y), (x, z), (y, z).
  std::array<talvix::SparseMat, 3> couplingMassParts;
  std::vector<talvix::SparseMat> nodalTranslationOperators;
  std::vector<talvix::SparseMat> nodalRotationOperators;
  std::vector<talvix::SparseMat> nodalStressOperators;
  RowAssembly massMatrixRows;
  RowAssembly stiffnessMatrixRows;
  std::vector<int> nodeNumberToIndex;
  std::vector<int> nodeElementCount;
  std::vector<int> nodeNumbers;
  std::vector<int> glimraIndices;
  std::vector<int> singleInterfaceNodeNumbers;
  int translationalDofsPerNode{0};
  int rotationalDofsPerNode{0};
  std::vector<talvix::MatVI> elementConnectivity;
  std::vector<std::unique_ptr<FiniteElementType>> elementTypes;
  std::vector<std::map<int, int>> nodeConnectivity;
  std::vector<talvix::Vec3> singleInterfaceNodePositions;
  std::vector<talvix::Mat3xV> singleInterfaceNodeTranslationShapes;
  std::vector<talvix::Mat3xV> singleInterfaceNodeRotationShapes;
  std::vector<talvix::Mat6xV> singleInterfaceNodeStressShapes;

  FlexibleBodyToolState();
  ~FlexibleBodyToolState();
  FlexibleBodyToolState(FlexibleBodyToolState &&) noexcept;
  FlexibleBodyToolState &operator=(FlexibleBodyToolState &&) noexcept;

  int dofsPerNode() const { return translationalDofsPerNode + rotationalDofsPerNode; }
  int numberOfNodes() const { return static_cast<int>(nodalRelativePosition.size()); }
};

} // namespace JorvakGUI

#endif
