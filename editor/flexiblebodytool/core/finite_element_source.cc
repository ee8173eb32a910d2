/*
 * Integrates mass, stiffness and the related integrals of an elastic solid over its elements, and
 * derives stresses at the nodes from mode shapes. buildFiniteElementModel checks the node numbers,
 * renumbers the referenced nodes, lays out the sparse patterns and then adds element after element
 * into them. The patterns must be complete before that loop, since entries are looked up there and
 * not inserted. nodalStressesFromElements works on the element types, connectivity, positions and
 * reference counts left in the state, so it needs a built model and its mode shape matrix first.
 */
#include "editor/flexiblebodytool/core/finite_element_source.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>

#include "editor/flexiblebodytool/core/external_source.h"
#include "editor/flexiblebodytool/core/finite_element_type.h"
#include "editor/flexiblebodytool/core/input_checks.h"
#include "editor/flexiblebodytool/core/matrix_text.h"

namespace JorvakGUI {

namespace {

[[noreturn]] void fail(const std::string &file, int line, const std::string &what) {
  throw std::runtime_error(file + ":" + std::to_string(line) + ": " + what);
}

// J(j, c) = Σ_a ∂N_a/∂q_j · X_a[c] from tabulated derivatives G[a][j]; determinant, inverse.
struct Jacobian {
  // With J[j][c] = ∂x_c/∂q_j, inv[c][j] is ∂q_j/∂x_c, the factor that turns natural derivatives
  // into spatial ones.
  double J[3][3], inv[3][3], det;
};

// The determinant is not tested here, although the inverse divides by it. With a zero determinant
// the inverse holds infinities or NaN, so a caller must look at det before using inv.
template <class Positions> Jacobian jacobian(const Positions &X, int n, const double (*G)[3]) {
  Jacobian r{};
  for (int j = 0; j < 3; ++j)
    for (int c = 0; c < 3; ++c) {
      double v = 0;
      for (int a = 0; a < n; ++a) v += G[a][j] * X[a](c);
      r.J[j][c] = v;
    }
  const double(&J)[3][3] = r.J;
  r.det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) - J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
          J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
  // adj(J)/det.
  r.inv[0][0] = (J[1][1] * J[2][2] - J[1][2] * J[2][1]) / r.det;
  r.inv[0][1] = (J[0][2] * J[2][1] - J[0][1] * J[2][2]) / r.det;
  r.inv[0][2] = (J[0][1] * J[1][2] - J[0][2] * J[1][1]) / r.det;
  r.inv[1][0] = (J[1][2] * J[2][0] - J[1][0] * J[2][2]) / r.det;
  r.inv[1][1] = (J[0][0] * J[2][2] - J[0][2] * J[2][0]) / r.det;
  r.inv[1][2] = (J[0][2] * J[1][0] - J[0][0] * J[1][2]) / r.det;
  r.inv[2][0] = (J[1][0] * J[2][1] - J[1][1] * J[2][0]) / r.det;
  r.inv[2][1] = (J[0][1] * J[2][0] - J[0][0] * J[2][1]) / r.det;
  r.inv[2][2] = (J[0][0] * J[1][1] - J[0][1] * J[1][0]) / r.det;
  return r;
}

// The derivatives of a kind at one of its points (own rule or mass rule) into G.
void derivativesAtPoint(const FiniteElementType &t, int k, bool massRule, int n, double (*G)[3]) {
  for (int a = 0; a < n; ++a)
    for (int j = 0; j < 3; ++j) G[a][j] = massRule ? t.massPointdNdq(k, a, j) : t.pointdNdq(k, a, j);
}

// Value of a compressed row at column c (the pattern holds it). The columns of a row ascend;
// a symmetric row starts with its diagonal, its smallest column.
template <class Sparse> double &at(Sparse &A, int r, int c) {
  // The binary search needs ascending columns. For a column missing from the row it would yield
  // the slot of the next larger one, so the pattern must cover each position that the assembly
  // touches.
  int *first = A.Jp() + A.Ip()[r], *last = A.Jp() + A.Ip()[r + 1];
  return A()[std::lower_bound(first, last, c) - A.Jp()];
}

// The open interval for Poisson's ratio matters for the arithmetic: the elastic constants divide
// by 1 + ν and by 1 − 2ν, which vanish at −1 and 0.5.
void requireMaterial(const FEInput &in) {
  requireFinitePositive("finite elements", "youngsModulus", in.youngsModulus);
  requireStrictlyWithin("finite elements", "poissonsRatio", in.poissonsRatio, -1, 0.5);
  requireFinitePositive("finite elements", "density", in.density);
}

} // namespace

// Element types and connectivity are appended, and mass, positionIntegral and
// positionPositionIntegral are added to, without a reset here. The state passed in therefore has
// to start with these empty and zero.
void buildFiniteElementModel(const FEInput &in, FlexibleBodyToolState &s) {
  requireMaterial(in);
  const std::string nodesFile = unquoted(in.nodes);
  if (nodesFile.empty()) throw std::runtime_error("finite elements: no nodes file given.");
  const talvix::MatV nodes = readMat(nodesFile);
  if (nodes.cols() != 3 && nodes.cols() != 4)
    fail(nodesFile, 1, std::to_string(nodes.cols()) + " columns; expected \"x y z\" or \"number x y z\"");

  // Element data: the kind and its rows of node numbers.
  std::vector<std::string> elementFiles;
  for (const auto &entry : in.elementData) {
    const std::string kind = unquoted(entry.elementType), file = unquoted(entry.elements);
    // An entry without a file is skipped before its kind is looked at, so an unknown kind raises
    // an error only when a file is named.
    if (file.empty()) continue;
    auto type = FiniteElementType::create(kind);
    if (!type) throw std::runtime_error("finite elements: '" + kind + "': Unknown element type.");
    const talvix::MatV rows = readMat(file);
    const int n = type->getNumberOfNodes();
    if (rows.cols() != n && rows.cols() != n + 1)
      fail(file, 1, std::to_string(rows.cols()) + " columns; a " + kind + " element has " + std::to_string(n) + " node numbers (or " +
                        std::to_string(n + 1) + " with an element number first)");
    // Skips the optional element number in front: a C3D10 file with 11 columns gives o = 1, one
    // with 10 gives 0.
    const int o = rows.cols() - n;
    talvix::MatVI conn(rows.rows(), n);
    for (int e = 0; e < rows.rows(); ++e)
      for (int a = 0; a < n; ++a) {
        const double v = rows(e, o + a);
        // NaN fails the comparison with its own floor and infinity exceeds the bound, so the cast
        // below receives a value that fits an int.
        if (v != std::floor(v) || v < 0 || v > 2e9) fail(file, e + 1, "node number " + std::to_string(v) + " is not a whole number 0 or more");
        conn(e, a) = static_cast<int>(v);
        // The assembly depends on distinct nodes within an element. It adds each pair a < b once,
        // as an off-diagonal block; with a repeated node that pair would fall on the diagonal,
        // where both orders of the pair would have to count.
        for (int b = 0; b < a; ++b)
          if (conn(e, b) == conn(e, a)) fail(file, e + 1, "node " + std::to_string(conn(e, a)) + " is listed twice in one element");
      }
    // The type, its connectivity and its file name are pushed together, so one index t finds all
    // three in the loops below.
    s.elementTypes.push_back(std::move(type));
    s.elementConnectivity.push_back(conn);
    elementFiles.push_back(file);
  }

  // Node numbers: the table size S, reference counts, indices in order of numbers.
  int S = 1;
  // Numbers 1 ... rows need rows + 1 slots, because the tables are indexed by the number itself
  // and slot 0 stays unused.
  if (nodes.cols() == 3) S = nodes.rows() + 1;
  else
    for (int r = 0; r < nodes.rows(); ++r) {
      const double v = nodes(r, 0);
      if (v != std::floor(v) || v < 0 || v > 2e9) fail(nodesFile, r + 1, "node number " + std::to_string(v) + " is not a whole number");
      if (v > largestNodeNumber) fail(nodesFile, r + 1, nodeNumberTooLarge(static_cast<int>(v)));
      // The tables grow with the largest number, not the count of nodes: numbers 10, 20, 30 give S
      // = 31.
      S = std::max(S, static_cast<int>(v) + 1);
    }
  std::vector<bool> listed(S, nodes.cols() == 3);
  if (nodes.cols() == 4)
    for (int r = 0; r < nodes.rows(); ++r) listed[static_cast<int>(nodes(r, 0))] = true;
  if (nodes.cols() == 3) listed[0] = false;
  // Counts by node number, not by node index. It decides which nodes take part and later gives the
  // averaging weight in nodalStressesFromElements.
  s.nodeElementCount.assign(S, 0);
  for (size_t t = 0; t < s.elementConnectivity.size(); ++t) {
    const auto &conn = s.elementConnectivity[t];
    for (int e = 0; e < conn.rows(); ++e)
      for (int a = 0; a < conn.cols(); ++a) {
        const int u = conn(e, a);
        // The size test comes first, as listed has only S entries.
        if (u >= S || !listed[u]) fail(elementFiles[t], e + 1, "node " + std::to_string(u) + " is not in the nodes file " + nodesFile);
        ++s.nodeElementCount[u];
      }
  }
  s.nodeNumberToIndex.assign(S, -1);
  int N = 0;
  // Walking the numbers upwards makes the indices follow their order, whatever the order of the
  // lines. If elements use 10 and 30 out of 10, 20, 30, these get indices 0 and 1 while 20 keeps
  // -1.
  for (int u = 0; u < S; ++u)
    if (s.nodeElementCount[u] > 0) s.nodeNumberToIndex[u] = N++;
  s.nodeNumbers.assign(N, 0);
  s.nodalRelativePosition.assign(N, talvix::Vec3());
  for (int r = 0; r < nodes.rows(); ++r) {
    const int u = nodes.cols() == 4 ? static_cast<int>(nodes(r, 0)) : r + 1;
    const int o = nodes.cols() == 4 ? 1 : 0;
    // Nodes without an element have index -1 and must be passed over before the tables are
    // written.
    if (s.nodeElementCount[u] == 0) continue;
    const int k = s.nodeNumberToIndex[u];
    s.nodeNumbers[k] = u;
    for (int d = 0; d < 3; ++d) s.nodalRelativePosition[k](d) = nodes(r, o + d);
  }

  // Connectivity: the pattern of the symmetric matrices and of the coupling parts.
  s.nodeConnectivity.assign(N, {});
  // Holds each node's neighbours in both directions and the node itself, for the coupling parts
  // with their full rows. nodeConnectivity keeps just the larger neighbour under the smaller one,
  // which suffices for symmetric storage.
  std::vector<std::set<int>> neighbourhood(N);
  for (const auto &conn : s.elementConnectivity)
    for (int e = 0; e < conn.rows(); ++e)
      for (int p = 0; p < conn.cols(); ++p)
        for (int q = 0; q < conn.cols(); ++q) {
          const int a = s.nodeNumberToIndex[conn(e, p)], b = s.nodeNumberToIndex[conn(e, q)];
          neighbourhood[a].insert(b);
          if (p < q && a != b) s.nodeConnectivity[std::min(a, b)][std::max(a, b)] = 1;
        }
  s.translationalDofsPerNode = 3;
  s.rotationalDofsPerNode = 0;

  // The node-block patterns, written straight into compressed rows: row 3r + d holds its
  // node's DOFs d … 2, then 3 columns per connected node (symmetric matrices); 3 columns per
  // node of its neighbourhood, itself included (coupling parts).
  const int ng = 3 * N;
  std::vector<int> symStarts(ng + 1, 0), couplingStarts(ng + 1, 0);
  for (int r = 0; r < N; ++r)
    for (int d = 0; d < 3; ++d) {
      // For d = 1 and two connected nodes the symmetric row has 2 + 6 = 8 entries: the rest of its
      // own node block from the diagonal on, then three per neighbour.
      symStarts[3 * r + d + 1] = symStarts[3 * r + d] + (3 - d) + 3 * static_cast<int>(s.nodeConnectivity[r].size());
      couplingStarts[3 * r + d + 1] = couplingStarts[3 * r + d] + 3 * static_cast<int>(neighbourhood[r].size());
    }
  // Created without initial values, since starts, columns and values are all written below.
  talvix::SymSparseMat pattern(ng, symStarts[ng], talvix::NONINIT);
  talvix::SparseMat couplingPattern(ng, ng, couplingStarts[ng], talvix::NONINIT);
  for (int g = 0; g <= ng; ++g) {
    pattern.Ip()[g] = symStarts[g];
    couplingPattern.Ip()[g] = couplingStarts[g];
  }
  for (int r = 0; r < N; ++r)
    for (int d = 0; d < 3; ++d) {
      int *J = pattern.Jp() + symStarts[3 * r + d];
      // The node's own block starts at the diagonal. Connected nodes have larger indices than r,
      // so appending them afterwards keeps the columns ascending, as at() requires.
      for (int c = d; c < 3; ++c) *J++ = 3 * r + c;
      for (const auto &[node, unused] : s.nodeConnectivity[r]) {
        (void)unused;
        for (int c = 0; c < 3; ++c) *J++ = 3 * node + c;
      }
      int *C = couplingPattern.Jp() + couplingStarts[3 * r + d];
      for (int node : neighbourhood[r])
        for (int c = 0; c < 3; ++c) *C++ = 3 * node + c;
    }
  // The element loop only adds, so the values must be zero before the pattern is handed to the
  // individual matrices.
  pattern.init(0.0);
  couplingPattern.init(0.0);
  for (auto &M : s.massMatrixParts) M = pattern;
  s.sparseStiffnessMatrix = pattern;
  for (auto &C : s.couplingMassParts) C = couplingPattern;
  s.shapeFunctionIntegral.resize(ng);
  for (auto &G : s.positionShapeFunctionIntegral) G.resize(ng);
  s.nodalTranslationOperators.resize(N);
  for (int k = 0; k < N; ++k) {
    RowAssembly T(3);
    // A 3 × ng matrix that picks node k's three displacements out of the full DOF vector.
    for (int d = 0; d < 3; ++d) T[d][3 * k + d] = 1;
    s.nodalTranslationOperators[k] = createSparseMat(T, ng);
  }
  s.glimraIndices.clear();

  const double E = in.youngsModulus, nu = in.poissonsRatio, rho = in.density;
  // Lamé's λ divided by E/(1+ν); μ in the same unit is 0.5. For ν = 0.3, c1 = 0.3 / 0.4 = 0.75.
  const double c1 = nu / (1 - 2 * nu);
  // Work arrays for up to 20 nodes, the count of the largest kinds, and 60 = 3 · 20 DOFs.
  double G[20][3], m[20][20], k[60][60], P[20], R[20][3];
  talvix::Vec3 X[20];
  for (size_t t = 0; t < s.elementConnectivity.size(); ++t) {
    const FiniteElementType &type = *s.elementTypes[t];
    const auto &conn = s.elementConnectivity[t];
    const int n = type.getNumberOfNodes();
    for (int e = 0; e < conn.rows(); ++e) {
      int idx[20];
      for (int a = 0; a < n; ++a) {
        idx[a] = s.nodeNumberToIndex[conn(e, a)];
        X[a] = s.nodalRelativePosition[idx[a]];
      }
      for (int a = 0; a < n; ++a) {
        P[a] = 0;
        for (int c = 0; c < 3; ++c) R[a][c] = 0;
        for (int b = 0; b < n; ++b) m[a][b] = 0;
      }
      for (int r = 0; r < 3 * n; ++r)
        for (int c = 0; c < 3 * n; ++c) k[r][c] = 0;
      // Mass integrals with the rule exact on straight-sided elements.
      for (int p = 0; p < type.getNumberOfMassPoints(); ++p) {
        derivativesAtPoint(type, p, true, n, G);
        const Jacobian J = jacobian(X, n, G);
        // Written as a negation so that a NaN determinant is refused as well.
        if (!(J.det > 0))
          fail(elementFiles[t], e + 1, "the element is inverted or degenerate (Jacobian determinant " + std::to_string(J.det) +
                                           "): check its node order");
        // The mass that this point stands for: density times the volume share of its weight.
        const double dm = rho * J.det * type.getMassWeight(p);
        double Na[20];
        talvix::Vec3 r;
        for (int a = 0; a < n; ++a) {
          Na[a] = type.massPointN(p, a);
          r += X[a] * Na[a];
        }
        s.mass += dm;
        s.positionIntegral += r * dm;
        // Only entries with j >= i are filled.
        for (int i = 0; i < 3; ++i)
          for (int j = i; j < 3; ++j) s.positionPositionIntegral(i, j) += dm * r(i) * r(j);
        for (int a = 0; a < n; ++a) {
          P[a] += dm * Na[a];
          for (int c = 0; c < 3; ++c) R[a][c] += dm * Na[a] * r(c);
          // The element mass is symmetric, so only b >= a is computed; the assembly below restores
          // the other half where a matrix needs it.
          for (int b = a; b < n; ++b) m[a][b] += dm * Na[a] * Na[b];
        }
      }
      // Stiffness with the kind's own rule.
      for (int p = 0; p < type.getNumberOfIntegrationPoints(); ++p) {
        derivativesAtPoint(type, p, false, n, G);
        const Jacobian J = jacobian(X, n, G);
        // Tested again because the determinant can vary inside an element: being positive at the
        // mass points does not settle its sign at these points.
        if (!(J.det > 0))
          fail(elementFiles[t], e + 1, "the element is inverted or degenerate (Jacobian determinant " + std::to_string(J.det) +
                                           "): check its node order");
        const double sc = E / (1 + nu) * J.det * type.getWeight(p);
        double g[20][3];
        for (int a = 0; a < n; ++a)
          for (int c = 0; c < 3; ++c) g[a][c] = J.inv[c][0] * G[a][0] + J.inv[c][1] * G[a][1] + J.inv[c][2] * G[a][2];
        for (int a = 0; a < n; ++a)
          for (int b = a; b < n; ++b) {
            const double *ga = g[a], *hb = g[b];
            const double dot = ga[0] * hb[0] + ga[1] * hb[1] + ga[2] * hb[2];
            for (int u = 0; u < 3; ++u)
              for (int v = 0; v < 3; ++v) {
                // λ g hᵀ + μ h gᵀ + μ (g·h) I in units of E/(1+ν) (c2 = c1 + 1).
                k[3 * a + u][3 * b + v] += sc * (c1 * ga[u] * hb[v] + 0.5 * ga[v] * hb[u] + (u == v ? 0.5 * dot : 0));
              }
          }
      }
      for (const auto &face : type.getFaces()) {
        for (int corner : face) s.glimraIndices.push_back(idx[corner]);
        // Ends the face, so faces with different numbers of corners can share one flat list.
        s.glimraIndices.push_back(-1);
      }
      for (int a = 0; a < n; ++a) {
        const int i = idx[a];
        for (int d = 0; d < 3; ++d) {
          // Each displacement direction sees the same shape function, so the value goes to the
          // three positions where row and DOF direction agree.
          s.shapeFunctionIntegral(d, 3 * i + d) += P[a];
          for (int c = 0; c < 3; ++c) s.positionShapeFunctionIntegral[c](d, 3 * i + d) += R[a][c];
        }
        for (int b = a; b < n; ++b) {
          const int j = idx[b];
          // Each part holds one direction's mass. Ordering the two indices keeps the entry in the
          // stored upper half, since element order says nothing about index order.
          for (int d = 0; d < 3; ++d) at(s.massMatrixParts[d], 3 * std::min(i, j) + d, 3 * std::max(i, j) + d) += m[a][b];
          // Parts 0, 1 and 2 couple x with y, x with z and y with z.
          at(s.couplingMassParts[0], 3 * i, 3 * j + 1) += m[a][b];
          at(s.couplingMassParts[1], 3 * i, 3 * j + 2) += m[a][b];
          at(s.couplingMassParts[2], 3 * i + 1, 3 * j + 2) += m[a][b];
          // The coupling parts store full rows, so a pair of different nodes is entered both ways.
          // For i == j both ways are the same entry, and adding twice would double it.
          if (i != j) {
            at(s.couplingMassParts[0], 3 * j, 3 * i + 1) += m[a][b];
            at(s.couplingMassParts[1], 3 * j, 3 * i + 2) += m[a][b];
            at(s.couplingMassParts[2], 3 * j + 1, 3 * i + 2) += m[a][b];
          }
          for (int u = 0; u < 3; ++u)
            for (int v = 0; v < 3; ++v) {
              if (i == j) {
                // The diagonal block's lower half has no slot in the symmetric pattern and is left
                // out.
                if (v >= u) at(s.sparseStiffnessMatrix, 3 * i + u, 3 * i + v) += k[3 * a + u][3 * b + v];
              } else if (i < j)
                at(s.sparseStiffnessMatrix, 3 * i + u, 3 * j + v) += k[3 * a + u][3 * b + v];
              else
                at(s.sparseStiffnessMatrix, 3 * j + v, 3 * i + u) += k[3 * a + u][3 * b + v];
            }
        }
      }
    }
  }
}

void nodalStressesFromElements(const FEInput &material, FlexibleBodyToolState &s) {
  const int N = s.numberOfNodes(), nm = s.modeShapeMatrix.cols();
  s.nodalStressMatrix.assign(N, talvix::Mat6xV(nm));
  // Without elements the result is sized but nothing is computed, and the material is not checked.
  if (s.elementConnectivity.empty()) return;
  requireMaterial(material);
  const double E = material.youngsModulus, nu = material.poissonsRatio;
  // The isotropic stiffness constants: λ, the shear modulus μ and c = λ + 2μ. In units of E/(1+ν)
  // with ν = 0.3 they are 0.75, 0.5 and 1.75.
  const double lambda = nu / (1 - 2 * nu) * E / (1 + nu), Gs = 0.5 * E / (1 + nu), c = (1 - nu) / (1 - 2 * nu) * E / (1 + nu);
  const talvix::MatV &Phi = s.modeShapeMatrix;
  double G[20][3];
  talvix::Vec3 X[20];
  // One flat block per element node: stress component row of mode j sits at row · nm + j, so the
  // later steps can treat all modes in a single loop.
  std::vector<std::vector<double>> A(20, std::vector<double>(6 * nm));
  std::vector<double> Si(6 * nm);
  for (size_t t = 0; t < s.elementConnectivity.size(); ++t) {
    const FiniteElementType &type = *s.elementTypes[t];
    const auto &conn = s.elementConnectivity[t];
    const int n = type.getNumberOfNodes(), pe = type.getNumberOfExtrapolationPoints();
    for (int e = 0; e < conn.rows(); ++e) {
      int idx[20];
      for (int a = 0; a < n; ++a) {
        idx[a] = s.nodeNumberToIndex[conn(e, a)];
        X[a] = s.nodalRelativePosition[idx[a]];
      }
      // Only the first pe blocks are summed into; the remaining ones are assigned outright further
      // down.
      for (int p = 0; p < pe; ++p) std::fill(A[p].begin(), A[p].end(), 0.0);
      for (int i = 0; i < type.getNumberOfIntegrationPoints(); ++i) {
        derivativesAtPoint(type, i, false, n, G);
        const Jacobian J = jacobian(X, n, G);
        std::fill(Si.begin(), Si.end(), 0.0);
        for (int a = 0; a < n; ++a) {
          double b[3];
          for (int k = 0; k < 3; ++k) b[k] = J.inv[k][0] * G[a][0] + J.inv[k][1] * G[a][1] + J.inv[k][2] * G[a][2];
          const int g0 = 3 * idx[a];
          for (int j = 0; j < nm; ++j) {
            const double ux = Phi(g0, j), uy = Phi(g0 + 1, j), uz = Phi(g0 + 2, j);
            // Stress at the integration point for each mode, in the order xx, yy, zz, xy, yz, xz.
            // Each element node adds its displacement's share through its spatial derivatives b.
            Si[0 * nm + j] += c * b[0] * ux + lambda * b[1] * uy + lambda * b[2] * uz;
            Si[1 * nm + j] += lambda * b[0] * ux + c * b[1] * uy + lambda * b[2] * uz;
            Si[2 * nm + j] += lambda * b[0] * ux + lambda * b[1] * uy + c * b[2] * uz;
            Si[3 * nm + j] += Gs * (b[1] * ux + b[0] * uy);
            Si[4 * nm + j] += Gs * (b[2] * uy + b[1] * uz);
            Si[5 * nm + j] += Gs * (b[2] * ux + b[0] * uz);
          }
        }
        for (int p = 0; p < pe; ++p) {
          const double w = type.getExtrapolationCoefficient(i, p);
          for (int q = 0; q < 6 * nm; ++q) A[p][q] += w * Si[q];
        }
      }
      for (int m = 0; m < n - pe; ++m) {
        const int q = type.getExtrapolationIndex(m, 0), r = type.getExtrapolationIndex(m, 1);
        // Nodes beyond the extrapolated ones take the mean of the two nodes paired with them, so
        // this has to follow the extrapolation over all integration points.
        for (int x = 0; x < 6 * nm; ++x) A[pe + m][x] = 0.5 * (A[q][x] + A[r][x]);
      }
      for (int a = 0; a < n; ++a) {
        // The count is looked up by node number, hence conn(e, a) and not idx[a]. A node shared by
        // four elements receives a quarter of each one's value, which adds up to the mean; the
        // count is at least 1 because this element itself was counted.
        const double share = 1.0 / s.nodeElementCount[conn(e, a)];
        for (int row = 0; row < 6; ++row)
          for (int j = 0; j < nm; ++j) s.nodalStressMatrix[idx[a]](row, j) += A[a][row * nm + j] * share;
      }
    }
  }
}

} // namespace JorvakGUI
