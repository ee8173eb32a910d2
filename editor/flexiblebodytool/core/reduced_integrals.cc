/*
 * Projects full-model matrices onto the mode shapes and leaves small matrices with one column per
 * mode in the shared state. consistentMassIntegrals multiplies nodal operators and mass parts
 * already held by the state with the mode shapes, while lumpedMassIntegrals picks rows out of the
 * mode shapes and sums over weighted nodes. Both check sizes, fill the nodal translation shapes
 * and only then call createSingleInterfaceNodes, which averages those shapes. The stiffness takes
 * the same sparse projection on both routes. Many sums use += on freshly constructed matrices, so
 * they depend on construction leaving zeros.
 */
#include "editor/flexiblebodytool/core/reduced_integrals.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "editor/flexiblebodytool/core/finite_element_source.h"
#include "matrix/linear_algebra.h"

namespace JorvakGUI {

namespace {

// The text in what continues the message: with 12 rows, 18 expected and "the stiffness matrix" it
// ends "has 12 rows, the stiffness matrix 18."
void requireRows(int rows, int expected, const std::string &what) {
  if (rows != expected)
    throw std::runtime_error("The mode shape matrix has " + std::to_string(rows) + " rows, " + what + " " + std::to_string(expected) +
                             ".");
}

// C = A·B for a symmetric sparse A (first stored entry of a row its diagonal).
talvix::MatV symmetricProduct(const talvix::SymSparseMat &A, const talvix::MatV &B) {
  // One triangle is stored, so an off-diagonal entry a at (r, c) serves twice: a·B(c, j) goes to
  // row r and a·B(r, j) to row c. For A = [2 1; 1 3] and B = (1, 1), row 0 gives C(0) = 2 + 1 = 3
  // and C(1) = 1, then row 1 adds 3 to reach C(1) = 4.
  const int m = A.size(), n = B.cols();
  talvix::MatV C(m, n);
  for (int r = 0; r < m; ++r) {
    const int first = A.Ip()[r];
    // A row without entries has no diagonal to read; it still receives the mirrored terms of other
    // rows.
    if (first == A.Ip()[r + 1]) continue;
    // The diagonal is taken out of the loop below because mirroring it would count it twice.
    const double a0 = A()[first];
    const int c0 = A.Jp()[first];
    for (int j = 0; j < n; ++j) C(r, j) += a0 * B(c0, j);
    for (int q = first + 1; q < A.Ip()[r + 1]; ++q) {
      const int c = A.Jp()[q];
      const double a = A()[q];
      for (int j = 0; j < n; ++j) {
        C(r, j) += a * B(c, j);
        C(c, j) += a * B(r, j);
      }
    }
  }
  return C;
}

// A is a general matrix here, so a stored entry contributes once, to its own row only.
talvix::MatV sparseProduct(const talvix::SparseMat &A, const talvix::MatV &B) {
  talvix::MatV C(A.rows(), B.cols());
  for (int r = 0; r < A.rows(); ++r)
    for (int q = A.Ip()[r]; q < A.Ip()[r + 1]; ++q)
      for (int j = 0; j < B.cols(); ++j) C(r, j) += A()[q] * B(A.Jp()[q], j);
  return C;
}

// Φᵀ·C, n × n.
talvix::SqrMatV transposeTimes(const talvix::MatV &Phi, const talvix::MatV &C) {
  const int n = Phi.cols();
  talvix::SqrMatV R(n);
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      double v = 0;
      for (int r = 0; r < Phi.rows(); ++r) v += Phi(r, a) * C(r, b);
      R(a, b) = v;
    }
  return R;
}

talvix::SymMatV reducedStiffness(const FlexibleBodyToolState &s) {
  // The two triangles of Φᵀ·K·Φ may differ by round-off; copying just j ≥ i gives one definite
  // symmetric result.
  const talvix::SqrMatV K = transposeTimes(s.modeShapeMatrix, symmetricProduct(s.sparseStiffnessMatrix, s.modeShapeMatrix));
  talvix::SymMatV R(K.rows());
  for (int i = 0; i < K.rows(); ++i)
    for (int j = i; j < K.rows(); ++j) R(i, j) = K(i, j);
  return R;
}

// Small appears only in the return type, so callers must name it. Its fixed row count has to match
// the rows of A: 3 for translation and rotation operators, 6 for stress operators.
template <class Small> Small timesModes(const talvix::SparseMat &A, const talvix::MatV &Phi) {
  const talvix::MatV P = sparseProduct(A, Phi);
  Small R(Phi.cols());
  for (int r = 0; r < P.rows(); ++r)
    for (int c = 0; c < P.cols(); ++c) R(r, c) = P(r, c);
  return R;
}

// Calls without a template argument land here, with a dense 3×nDOF matrix whose columns match the
// rows of Phi.
talvix::Mat3xV timesModes(const talvix::Mat3xV &A, const talvix::MatV &Phi) {
  talvix::Mat3xV R(Phi.cols());
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < Phi.cols(); ++c) {
      double v = 0;
      for (int k = 0; k < A.cols(); ++k) v += A(r, k) * Phi(k, c);
      R(r, c) = v;
    }
  return R;
}


} // namespace

// Needs nodalShapeMatrixOfTranslation filled for the current modes. Results are appended, one
// entry per reduced interface in input order, and nothing is cleared first.
void createSingleInterfaceNodes(const CMSInput &in, FlexibleBodyToolState &s) {
  if (in.kinematicCoupling) return;
  const int n = s.modeShapeMatrix.cols();
  for (const auto &entry : in.interfaces) {
    if (!entry.reduceToSingleNode) continue;
    const int p = static_cast<int>(entry.nodeNumbers.size());
    // Without given weights the nodes count equally.
    std::vector<double> w(p, 1.0);
    if (!entry.weights.empty()) {
      if (static_cast<int>(entry.weights.size()) != p)
        throw std::runtime_error("single interface node: " + std::to_string(entry.weights.size()) + " weights for " + std::to_string(p) +
                                 " nodes.");
      w = entry.weights;
    }
    double W = 0;
    for (double x : w) W += x;
    // Dividing by W needs a finite non-zero sum; a NaN passes the first test and is caught by
    // isfinite.
    if (!(W != 0) || !std::isfinite(W)) throw std::runtime_error("single interface node: the weights sum to " + std::to_string(W) + ".");
    std::vector<int> k(p);
    talvix::Vec3 x0;
    talvix::Mat3xV T(n);
    for (int i = 0; i < p; ++i) {
      k[i] = nodeIndexOf(s, entry.nodeNumbers[i], "single interface node");
      // Weights are normalised, so their scale does not matter: weights 1 and 3 at x = 0 and x = 4
      // give c = 0.25 and 0.75, and x0 = 3.
      const double c = w[i] / W;
      x0 += s.nodalRelativePosition[k[i]] * c;
      for (int r = 0; r < 3; ++r)
        for (int j = 0; j < n; ++j) T(r, j) += c * s.nodalShapeMatrixOfTranslation[k[i]](r, j);
    }
    talvix::SymMat S(3);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b <= a; ++b) S(a, b) = 0;
    talvix::Mat B(3, n);
    for (int i = 0; i < p; ++i) {
      const double c = w[i] / W;
      // Offsets are taken from the finished centre x0, which is why this is a second loop over the
      // nodes.
      const talvix::SqrMat3 dt = talvix::tilde(talvix::Vec3(s.nodalRelativePosition[k[i]] - x0));
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b <= a; ++b) {
          double v = 0;
          for (int l = 0; l < 3; ++l) v += dt(l, a) * dt(l, b);
          // S = Σ c·d̃ᵀ·d̃ is the matrix of the least-squares normal equations; only its lower
          // triangle is set.
          S(a, b) += c * v;
        }
      for (int a = 0; a < 3; ++a)
        for (int j = 0; j < n; ++j) {
          double v = 0;
          // The mean translation need not be subtracted: the weighted offsets from x0 sum to zero,
          // so a common translation cancels in B. In the example above, 0.25·(−3) + 0.75·1 = 0.
          for (int l = 0; l < 3; ++l) v += dt(a, l) * s.nodalShapeMatrixOfTranslation[k[i]](l, j);
          B(a, j) += c * v;
        }
    }
    // Solves S·R = B for all modes at once. Nodes on one line leave S singular, as turning about
    // that line moves none of them.
    const talvix::Mat R = talvix::slvLL(S, B);
    talvix::Mat3xV Rot(n);
    for (int a = 0; a < 3; ++a)
      for (int j = 0; j < n; ++j) Rot(a, j) = R(a, j);
    s.singleInterfaceNodePositions.push_back(x0);
    s.singleInterfaceNodeTranslationShapes.push_back(T);
    s.singleInterfaceNodeRotationShapes.push_back(Rot);
    // Adds a stress entry too, so the four lists stay parallel.
    s.singleInterfaceNodeStressShapes.push_back(talvix::Mat6xV(n));
  }
}

// The full-model integrals in the state are overwritten by their reduced forms, so they must have
// nDOF columns on entry and have to be rebuilt before another run. The mass, positionIntegral and
// positionPositionIntegral are not touched.
void consistentMassIntegrals(const CMSInput &interfaces, const FEInput &material, FlexibleBodyToolState &s) {
  const talvix::MatV &Phi = s.modeShapeMatrix;
  const int N = s.numberOfNodes(), nDOF = s.sparseStiffnessMatrix.size();
  requireRows(Phi.rows(), nDOF, "the stiffness matrix");
  requireRows(s.shapeFunctionIntegral.cols(), nDOF, "columns of the full-model shape function integral; the model has");
  s.nodalShapeMatrixOfTranslation.clear();
  for (int k = 0; k < N; ++k) s.nodalShapeMatrixOfTranslation.push_back(timesModes<talvix::Mat3xV>(s.nodalTranslationOperators.at(k), Phi));
  createSingleInterfaceNodes(interfaces, s);
  if (!s.nodalRotationOperators.empty()) {
    s.nodalShapeMatrixOfRotation.clear();
    for (int k = 0; k < N; ++k) s.nodalShapeMatrixOfRotation.push_back(timesModes<talvix::Mat3xV>(s.nodalRotationOperators[k], Phi));
  }
  if (s.nodalStressOperators.empty()) {
    nodalStressesFromElements(material, s);
  } else {
    s.nodalStressMatrix.clear();
    for (int k = 0; k < N; ++k) s.nodalStressMatrix.push_back(timesModes<talvix::Mat6xV>(s.nodalStressOperators[k], Phi));
  }
  s.shapeFunctionIntegral = timesModes(s.shapeFunctionIntegral, Phi);
  auto &Q = s.shapeFunctionShapeFunctionIntegral;
  for (int i = 0; i < 3; ++i) {
    s.positionShapeFunctionIntegral[i] = timesModes(s.positionShapeFunctionIntegral[i], Phi);
    Q[i][i] = transposeTimes(Phi, symmetricProduct(s.massMatrixParts[i], Phi));
  }
  // Coupling parts 0, 1, 2 belong to the blocks (0,1), (0,2), (1,2). These blocks need not be
  // symmetric, hence the general sparse product; the blocks below the diagonal are not computed.
  Q[0][1] = transposeTimes(Phi, sparseProduct(s.couplingMassParts[0], Phi));
  Q[0][2] = transposeTimes(Phi, sparseProduct(s.couplingMassParts[1], Phi));
  Q[1][2] = transposeTimes(Phi, sparseProduct(s.couplingMassParts[2], Phi));
  s.stiffnessMatrix = reducedStiffness(s);
}

// The mass, positionIntegral and positionPositionIntegral are added to rather than set, so they
// must be zero on entry.
void lumpedMassIntegrals(const CMSInput &interfaces, FlexibleBodyToolState &s) {
  const talvix::MatV &Phi = s.modeShapeMatrix;
  const int N = s.numberOfNodes(), nsd = s.dofsPerNode(), n = Phi.cols();
  requireRows(Phi.rows(), N * nsd, "the model's DOFs");
  requireRows(Phi.rows(), s.sparseStiffnessMatrix.size(), "the stiffness matrix");
  const int massColumns = s.inputMassMatrix.cols();
  if (massColumns != 1 && massColumns != 3) throw std::runtime_error("lumped mass approach not available");
  s.nodalShapeMatrixOfTranslation.clear();
  for (int k = 0; k < N; ++k) {
    talvix::Mat3xV T(n);
    // Rotational DOFs are skipped and directions the model lacks stay zero. With six DOFs per
    // node, node 2 reads rows 12 to 14.
    for (int r = 0; r < 3 && r < nsd; ++r)
      for (int j = 0; j < n; ++j) T(r, j) = Phi(k * nsd + r, j);
    s.nodalShapeMatrixOfTranslation.push_back(T);
  }
  createSingleInterfaceNodes(interfaces, s);
  if (s.stressMatrix.rows() > 0) {
    requireRows(s.stressMatrix.rows(), 6 * N, "stress rows; six per node make");
    if (s.stressMatrix.cols() != n)
      throw std::runtime_error("The stress matrix has " + std::to_string(s.stressMatrix.cols()) + " columns, the mode shape matrix " +
                               std::to_string(n) + ".");
    s.nodalStressMatrix.clear();
    for (int k = 0; k < N; ++k) {
      talvix::Mat6xV S(n);
      for (int r = 0; r < 6; ++r)
        for (int j = 0; j < n; ++j) S(r, j) = s.stressMatrix(6 * k + r, j);
      s.nodalStressMatrix.push_back(S);
    }
  }
  s.stiffnessMatrix = reducedStiffness(s);

  std::vector<double> w(N, 0.0);
  if (massColumns == 3) {
    const talvix::SymSparseMat &A = s.massMatrixParts[0];
    if (A.size() != N * nsd)
      throw std::runtime_error("The assembled mass matrix has " + std::to_string(A.size()) + " rows, the model " + std::to_string(N * nsd) +
                               " DOFs.");
    double D = 0;
    for (int k = 0; k < N; ++k) {
      const int r = k * nsd;
      if (A.Ip()[r] == A.Ip()[r + 1]) continue;
      // The x-translation row of a node starts with its diagonal, which becomes the provisional
      // weight. Off-diagonal entries count twice in the total because their mirror images are not
      // stored.
      w[k] = A()[A.Ip()[r]];
      s.mass += w[k];
      for (int q = A.Ip()[r] + 1; q < A.Ip()[r + 1]; ++q) s.mass += 2 * A()[q];
      D += w[k];
    }
    if (!(D > 0)) throw std::runtime_error("The mass matrix has no positive mass in the x translations of the nodes.");
    // Scales the diagonals to keep the total mass: diagonals 2 and 6 with one off-diagonal 1 give
    // a mass of 10 and D = 8, so the weights become 2.5 and 7.5.
    for (int k = 0; k < N; ++k) w[k] = w[k] / D * s.mass;
  } else {
    if (s.inputMassMatrix.rows() != N)
      throw std::runtime_error("The lumped mass file has " + std::to_string(s.inputMassMatrix.rows()) + " rows, the model " +
                               std::to_string(N) + " nodes.");
    for (int k = 0; k < N; ++k) {
      w[k] = s.inputMassMatrix(k, 0);
      s.mass += w[k];
    }
  }
  s.shapeFunctionIntegral.resize(n);
  for (auto &G : s.positionShapeFunctionIntegral)
    if (G.cols() != n) G.resize(n);
  auto &Q = s.shapeFunctionShapeFunctionIntegral;
  for (auto &row : Q)
    for (auto &B : row)
      if (B.rows() != n) B = talvix::SqrMatV(n);
  for (int k = 0; k < N; ++k) {
    const talvix::Vec3 &r = s.nodalRelativePosition[k];
    const talvix::Mat3xV &P = s.nodalShapeMatrixOfTranslation[k];
    s.positionIntegral += r * w[k];
    for (int a = 0; a < 3; ++a)
      for (int b = a; b < 3; ++b) s.positionPositionIntegral(a, b) += w[k] * r(a) * r(b);
    for (int a = 0; a < 3; ++a)
      for (int j = 0; j < n; ++j) s.shapeFunctionIntegral(a, j) += w[k] * P(a, j);
    for (int i = 0; i < 3; ++i) {
      for (int a = 0; a < 3; ++a)
        for (int j = 0; j < n; ++j) s.positionShapeFunctionIntegral[i](a, j) += w[k] * r(i) * P(a, j);
      // Only blocks with j ≥ i are summed; the block (j, i) would be the transpose of (i, j).
      for (int j = i; j < 3; ++j)
        for (int a = 0; a < n; ++a)
          for (int b = 0; b < n; ++b) Q[i][j](a, b) += w[k] * P(i, a) * P(j, b);
    }
  }
}

} // namespace JorvakGUI
