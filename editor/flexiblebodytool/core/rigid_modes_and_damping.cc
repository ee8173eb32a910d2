/*
 * Solves the reduced eigenproblem when rigid modes are to go or modal damping is asked, chooses
 * the eigenvectors to keep, and re-expresses the reduced integrals, stiffness and nodal shapes in
 * them. The damping matrix comes last because it is built from the transformed mass and stiffness.
 * Modal damping ends the function early and so takes precedence over proportional damping, which
 * also works on an untransformed body. The reduced integrals must therefore be complete in the
 * state before the call.
 */
#include "editor/flexiblebodytool/core/rigid_modes_and_damping.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "matrix/linear_algebra.h"

namespace JorvakGUI {

namespace {

const double pi = 3.14159265358979323846;

// The modal mass is the sum of the three diagonal blocks, one per direction. Entries are read from
// the upper triangle and written to the lower one of the SymMat.
talvix::SymMat reducedMass(const FlexibleBodyToolState &s, int n) {
  talvix::SymMat M(n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) {
      double v = 0;
      for (int k = 0; k < 3; ++k) v += s.shapeFunctionShapeFunctionIntegral[k][k](i, j);
      M(j, i) = v;
    }
  return M;
}

talvix::SymMat reducedStiffness(const FlexibleBodyToolState &s, int n) {
  talvix::SymMat K(n);
  for (int i = 0; i < n; ++i)
    for (int j = i; j < n; ++j) K(j, i) = s.stiffnessMatrix(i, j);
  return K;
}

// M has a fixed row count and is constructed from its column count alone; A must have as many
// columns as T has rows.
template <class M> M timesT(const M &A, const talvix::MatV &T) {
  M R(T.cols());
  for (int r = 0; r < A.rows(); ++r)
    for (int c = 0; c < T.cols(); ++c) {
      double v = 0;
      for (int k = 0; k < T.rows(); ++k) v += A(r, k) * T(k, c);
      R(r, c) = v;
    }
  return R;
}

talvix::SqrMatV congruence(const talvix::SqrMatV &B, const talvix::MatV &T) {
  const int nk = T.cols();
  talvix::SqrMatV R(nk);
  // A block that was never filled is empty, and indexing it below would run outside it.
  if (B.rows() == 0) return R;
  for (int a = 0; a < nk; ++a)
    for (int b = 0; b < nk; ++b) {
      double v = 0;
      for (int i = 0; i < T.rows(); ++i)
        for (int j = 0; j < T.rows(); ++j) v += T(i, a) * B(i, j) * T(j, b);
      R(a, b) = v;
    }
  return R;
}

} // namespace

void removeRigidModesAndDamp(const DampingInput &in, FlexibleBodyToolState &s, const std::function<void(const std::string &)> &warn) {
  const int L = static_cast<int>(in.modalDamping.size());
  if (L > 0) {
    s.modalDamping.resize(L);
    for (int i = 0; i < L; ++i) s.modalDamping(i) = in.modalDamping[i];
  }
  s.proportionalDamping(0) = in.proportionalDampingAlpha;
  s.proportionalDamping(1) = in.proportionalDampingBeta;
  // With removal off the count is 0, so the index test below keeps all modes and modal damping
  // still gets its eigenvector basis.
  const int nrb = in.removeRigidBodyModes ? in.numberOfRigidBodyModes : 0;
  const int n = s.stiffnessMatrix.size();
  if (in.removeRigidBodyModes || L > 0) {
    const talvix::SymMat M = reducedMass(s, n), K = reducedStiffness(s, n);
    talvix::SqrMat V;
    talvix::Vec w;
    const int info = talvix::eigvec(K, M, V, w);
    if (info != 0)
      throw std::runtime_error("The reduced eigenproblem could not be solved (status " + std::to_string(info) +
                               "): the reduced mass matrix is not positive definite.");
    // Eigenvalues are squared angular frequencies, so the threshold in Hz is converted: 100 Hz
    // gives about 394784.
    const double limit = std::pow(2 * pi * in.frequencyThreshold, 2);
    std::vector<int> kept;
    for (int i = 0; i < n; ++i) {
      // Only the first nrb modes are candidates, which relies on eigenvalues in ascending order.
      // Even among them a mode above the threshold stays: at 100 Hz, λ = 400000 (about 100.7 Hz)
      // is kept.
      if (i >= nrb || w(i) > limit) {
        kept.push_back(i);
        continue;
      }
      char text[160];
      // Round-off can make the eigenvalue of a rigid mode slightly negative, hence fabs before the
      // root.
      std::snprintf(text, sizeof text, "Rigid body mode %d removed: frequency %.9g Hz.", i + 1,
                    std::sqrt(std::fabs(w(i))) / (2 * pi));
      if (warn) warn(text);
    }
    if (kept.empty()) throw std::runtime_error("All modes of the body would be removed as rigid body modes.");
    const int nk = static_cast<int>(kept.size());
    talvix::MatV T(n, nk);
    for (int c = 0; c < nk; ++c)
      for (int r = 0; r < n; ++r) T(r, c) = V(r, kept[c]);
    s.shapeFunctionIntegral = timesT(s.shapeFunctionIntegral, T);
    for (auto &G : s.positionShapeFunctionIntegral) G = timesT(G, T);
    for (auto &row : s.shapeFunctionShapeFunctionIntegral)
      for (auto &B : row) B = congruence(B, T);
    // A full copy is needed because congruence takes a square matrix, and it must be made before
    // the resize to nk.
    talvix::SqrMatV Kfull(n);
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) Kfull(i, j) = s.stiffnessMatrix(i, j);
    const talvix::SqrMatV Kt = congruence(Kfull, T);
    s.stiffnessMatrix.resize(nk);
    for (int i = 0; i < nk; ++i)
      for (int j = i; j < nk; ++j) s.stiffnessMatrix(i, j) = Kt(i, j);
    for (auto &P : s.nodalShapeMatrixOfTranslation) P = timesT(P, T);
    for (auto &P : s.nodalShapeMatrixOfRotation) P = timesT(P, T);
    for (auto &P : s.nodalStressMatrix) P = timesT(P, T);
    for (auto &P : s.singleInterfaceNodeTranslationShapes) P = timesT(P, T);
    for (auto &P : s.singleInterfaceNodeRotationShapes) P = timesT(P, T);
    if (L > 0) {
      s.dampingMatrix.resize(nk);
      // A modal stiffness that is zero in exact arithmetic (a rigid mode) comes out of the
      // eigensolver as round-off of either sign: within this of the largest it counts as zero.
      double largestStiffness = 0;
      for (int i = 0; i < nk; ++i) largestStiffness = std::max(largestStiffness, std::fabs(s.stiffnessMatrix(i, i)));
      const double zeroStiffness = rigidStiffnessTolerance * largestStiffness;
      for (int i = 0; i < nk; ++i) {
        for (int j = i; j < nk; ++j) s.dampingMatrix(i, j) = 0;
        double m = 0;
        for (int k = 0; k < 3; ++k) m += s.shapeFunctionShapeFunctionIntegral[k][k](i, i);
        // The comparison includes equality, so a body whose stiffnesses are all exactly zero, with
        // a limit of 0, gets zero damping too.
        if (std::fabs(s.stiffnessMatrix(i, i)) <= zeroStiffness) continue;
        const double mk = m * s.stiffnessMatrix(i, i);
        if (mk < 0)
          throw std::runtime_error("Modal damping of mode " + std::to_string(i + 1) + ": its modal mass times stiffness is negative (" +
                                   std::to_string(mk) + ").");
        // Ratios are counted over the kept modes, so after six removals the first ratio goes to
        // the former seventh mode. With ratios {0.01, 0.02}, the third and later kept modes use
        // 0.02. A mass of 4, stiffness of 9 and ratio of 0.1 give 2·0.1·6 = 1.2.
        s.dampingMatrix(i, i) = 2 * in.modalDamping[std::min(i, L - 1)] * std::sqrt(mk);
      }
      return;
    }
  }
  // Reached without modal damping, whether or not modes were removed. When neither factor is
  // positive, dampingMatrix is left as it was.
  if (in.proportionalDampingAlpha > 0 || in.proportionalDampingBeta > 0) {
    const int m = s.stiffnessMatrix.size();
    s.dampingMatrix.resize(m);
    for (int i = 0; i < m; ++i)
      for (int j = i; j < m; ++j) {
        double mass = 0;
        for (int k = 0; k < 3; ++k) mass += s.shapeFunctionShapeFunctionIntegral[k][k](i, j);
        s.dampingMatrix(i, j) = in.proportionalDampingAlpha * mass + in.proportionalDampingBeta * s.stiffnessMatrix(i, j);
      }
  }
}

} // namespace JorvakGUI
