/*
 * Turns a few beam parameters into the full finite element model held in the shared tool state.
 * After the input checks, node tables and rigid-body integrals come from closed formulas, while
 * the matrices from beamElementMatrices are summed into global row tables. Operators that pick out
 * one node's motion or stress follow. The row tables become sparse matrices only once the last
 * element is added, since an inner node receives parts from two elements.
 */
#include "editor/flexiblebodytool/core/beam_source.h"

#include <cmath>
#include <stdexcept>

#include "editor/flexiblebodytool/core/beam_element.h"
#include "editor/flexiblebodytool/core/input_checks.h"
#include "editor/flexiblebodytool/core/matrix_text.h"

namespace JorvakGUI {

namespace {

// Adds v at column c of the row, inserting the column (with 0) first: every position an
// element block covers gets an entry, so all symmetric matrices share one pattern.
void add(RowAssembly &rows, int r, int c, double v) { rows[r][c] += v; }

} // namespace

void buildBeamModel(const BeamInput &in, FlexibleBodyToolState &s) {
  const int n = in.numberOfNodes;
  // At least one element is needed: with a single node the divisions by n - 1 below would be by
  // zero.
  requireCountAtLeast("beam", "numberOfNodes", n, 2);
  requireFinitePositive("beam", "length", in.length);
  requireFinitePositive("beam", "crossSectionArea", in.crossSectionArea);
  requireFinitePositive("beam", "youngsModulus", in.youngsModulus);
  requireFinitePositive("beam", "density", in.density);
  if (!in.tension && !in.bendingAboutZAxis && !in.bendingAboutYAxis && !in.torsion)
    throw std::runtime_error("beam: no deformation is switched on (tension, bendingAboutZAxis, bendingAboutYAxis, torsion).");

  const double l = in.length, A = in.crossSectionArea, rho = in.density, E = in.youngsModulus;
  const double le = l / (n - 1), m = A * rho * l, me = m / (n - 1);
  const double I1 = in.momentOfInertia(0), I2 = in.momentOfInertia(1), I3 = in.momentOfInertia(2);

  BeamElementInput el;
  el.tension = in.tension;
  el.bendingAboutZAxis = in.bendingAboutZAxis;
  el.bendingAboutYAxis = in.bendingAboutYAxis;
  el.torsion = in.torsion;
  el.length = le;
  el.mass = me;
  el.density = rho;
  el.area = A;
  el.youngsModulus = E;
  el.momentOfInertia = in.momentOfInertia;
  // This first call serves only for the DOF counts that size everything below. They do not depend
  // on the index, which the assembly loop sets before computing the matrices again.
  BeamElementData d = beamElementMatrices(el);
  const int ndof = d.dofsPerNode, N = n * ndof, ne = 2 * ndof;

  s.nodeNumberToIndex.assign(n + 1, 0);
  s.nodeNumbers.resize(n);
  for (int k = 1; k <= n; ++k) s.nodeNumberToIndex[k] = k - 1;
  for (int i = 0; i < n; ++i) s.nodeNumbers[i] = i + 1;
  s.translationalDofsPerNode = d.translationalDofsPerNode;
  s.rotationalDofsPerNode = d.rotationalDofsPerNode;

  s.mass = m;
  s.positionIntegral(0) = m * l / 2;
  s.positionPositionIntegral(0, 0) = m / 3 * l * l;
  s.positionPositionIntegral(1, 1) = rho * l * I2;
  s.positionPositionIntegral(2, 2) = rho * l * I1;
  // I3 stands for the negative integral of y·z, so the minus sign gives the positive product
  // integral.
  s.positionPositionIntegral(1, 2) = -rho * l * I3;

  s.shapeFunctionIntegral.resize(N);
  for (auto &G : s.positionShapeFunctionIntegral) G.resize(N);
  s.stiffnessMatrixRows.assign(N, {});
  RowAssembly diagonal[3], coupling[3];
  for (int k = 0; k < 3; ++k) {
    diagonal[k].assign(N, {});
    coupling[k].assign(N, {});
  }
  static const int couplingBlocks[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int i = 0; i < n - 1; ++i) {
    el.index = i;
    d = beamElementMatrices(el);
    // Neighbouring elements share a node, so their blocks overlap by ndof positions. With ndof =
    // 3, element 0 covers DOFs 0 to 5 and element 1 covers 3 to 8; DOFs 3 to 5 must sum both
    // parts, so entries are added and not assigned.
    const int o = i * ndof;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < ne; ++c) {
        s.shapeFunctionIntegral(r, o + c) += d.F(r, c);
        for (int k = 0; k < 3; ++k) s.positionShapeFunctionIntegral[k](r, o + c) += d.G[k](r, c);
      }
    for (int r = 0; r < ne; ++r) {
      for (int c = r; c < ne; ++c) {
        add(s.stiffnessMatrixRows, o + r, o + c, d.K(r, c));
        for (int k = 0; k < 3; ++k) add(diagonal[k], o + r, o + c, d.Q[k][k](r, c));
      }
      // The mixed blocks are not symmetric, so they need the columns left of the diagonal as well.
      for (int c = 0; c < ne; ++c)
        for (int k = 0; k < 3; ++k) add(coupling[k], o + r, o + c, d.Q[couplingBlocks[k][0]][couplingBlocks[k][1]](r, c));
    }
  }

  const BeamNodeDofs local = beamNodeDofs(in.tension, in.bendingAboutZAxis, in.bendingAboutYAxis, in.torsion);
  const int ux = local.ux, uy = local.uy, uz = local.uz, px = local.phix, py = local.phiy, pz = local.phiz;
  s.nodalRelativePosition.assign(n, talvix::Vec3());
  s.nodalTranslationOperators.resize(n);
  s.nodalRotationOperators.resize(n);
  s.nodalStressOperators.resize(n);
  for (int i = 0; i < n; ++i) {
    s.nodalRelativePosition[i](0) = i * le;
    RowAssembly translation(3), rotation(3), stress(6);
    const int o = i * ndof;
    // A switched-off DOF has the local number -1 and leaves its row empty, so that motion reads as
    // zero.
    if (ux >= 0) translation[0][o + ux] = 1;
    if (uy >= 0) translation[1][o + uy] = 1;
    if (uz >= 0) translation[2][o + uz] = 1;
    if (px >= 0) rotation[0][o + px] = 1;
    if (py >= 0) rotation[1][o + py] = 1;
    if (pz >= 0) rotation[2][o + pz] = 1;
    // The stress is E times the slope of ux. With E = 200, le = 0.5 and ux = 0.01 and 0.02 at the
    // first two nodes, the first node gets 200 · 0.01 / 0.5 = 4. Inside, the difference spans two
    // elements, hence 2 * le.
    if (ux >= 0) {
      // Normal stress along x: one-sided differences at the ends, central inside.
      if (i == 0) {
        stress[0][ux] = -E / le;
        stress[0][ndof + ux] = E / le;
      } else if (i == n - 1) {
        stress[0][(n - 2) * ndof + ux] = -E / le;
        stress[0][(n - 1) * ndof + ux] = E / le;
      } else {
        stress[0][(i - 1) * ndof + ux] = -E / (2 * le);
        stress[0][(i + 1) * ndof + ux] = E / (2 * le);
      }
    }
    s.nodalTranslationOperators[i] = createSparseMat(translation, N);
    s.nodalRotationOperators[i] = createSparseMat(rotation, N);
    s.nodalStressOperators[i] = createSparseMat(stress, N);
  }
  s.glimraIndices.clear();
  // Each element is a line of two node indices ended by -1: three nodes give 0 1 -1 1 2 -1.
  for (int i = 0; i < n - 1; ++i) s.glimraIndices.insert(s.glimraIndices.end(), {i, i + 1, -1});
  s.sparseStiffnessMatrix = createSymSparseMat(s.stiffnessMatrixRows);
  for (int k = 0; k < 3; ++k) {
    s.massMatrixParts[k] = createSymSparseMat(diagonal[k]);
    s.couplingMassParts[k] = createSparseMat(coupling[k], N);
  }
  s.nodeConnectivity.assign(n, {});
  for (int i = 0; i < n - 1; ++i) s.nodeConnectivity[i][i + 1] = 1;
}

} // namespace JorvakGUI
