/*
 * Reduces a finite element model to a few shape columns, each giving the motion of all ng DOFs.
 * componentModeSynthesis splits the DOFs with partitionDofs, then fetches M and K blocks through
 * blocks and coupling, which hide the two storage forms that fullModel tells apart. Static columns
 * come from linear solves, normal columns from eigenvectors, and both are scattered back to global
 * rows through the lists of the partition. The order matters: the kinematic branch leaves T, Kc
 * and Mc for the constrained eigenproblem, and its V is read again for the shape rows of the
 * single nodes.
 */
#include "editor/flexiblebodytool/core/component_mode_synthesis.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "editor/flexiblebodytool/core/matrix_text.h"
#include "matrix/linear_algebra.h"
#include "matrix/sparse_linear_algebra.h"

namespace JorvakGUI {

namespace {

// M and K of the full model in one sparse form with one pattern.
struct FullModel {
  // Both stay empty when rowMaps is true; blocks and coupling then read the row maps of the state
  // instead.
  talvix::SymSparseMat M, K;
  bool rowMaps{false};
};

// A filled massMatrixRows selects the row map form; otherwise the three parts of the mass matrix
// are summed and K is copied. Entry counts and sizes are compared first, because later code uses
// one position for the same entry in M and K.
FullModel fullModel(const FlexibleBodyToolState &s) {
  FullModel f;
  if (!s.massMatrixRows.empty()) {
    f.rowMaps = true;
    return f;
  }
  const auto &P = s.massMatrixParts;
  if (P[0].nonZeroElements() != s.sparseStiffnessMatrix.nonZeroElements() || P[0].size() != s.sparseStiffnessMatrix.size())
    throw std::runtime_error("The mass and stiffness matrices of the model do not share one pattern.");
  f.M = P[0];
  for (int k = 1; k < 3; ++k) {
    // An empty part contributes nothing; without this skip its entry count of 0 would fail the
    // pattern test below.
    if (P[k].nonZeroElements() == 0 && P[k].size() == 0) continue;
    if (P[k].nonZeroElements() != P[0].nonZeroElements())
      throw std::runtime_error("The parts of the mass matrix do not share one pattern.");
    for (int p = 0; p < f.M.nonZeroElements(); ++p) f.M()[p] += P[k]()[p];
  }
  f.K = s.sparseStiffnessMatrix;
  return f;
}

// The blocks of M and K on the DOFs of `code` (one shared pattern).
void blocks(const FlexibleBodyToolState &s, const FullModel &f, int n, const std::vector<int> &codes, const std::vector<int> &numbering,
            int code, talvix::SymSparseMat &Kr, talvix::SymSparseMat &Mr) {
  if (f.rowMaps) {
    Kr = createSymSparseMat(reduceMat(s.stiffnessMatrixRows, n, codes, numbering, code));
    Mr = createSymSparseMat(reduceMat(s.massMatrixRows, n, codes, numbering, code));
    // The constrained problem reads Mii with positions taken from Kii, so a differing number of
    // entries has to stop here.
    if (Mr.nonZeroElements() != Kr.nonZeroElements())
      throw std::runtime_error("The mass and stiffness matrix files of the model do not list the same entries.");
  } else
    reduceMat(s, f.K, f.M, Kr, Mr, n, codes, numbering, code);
}

// Returns the dense nI × nB block between inner and interface DOFs. The caller passes the same
// matrix in both forms: A is ignored with row maps, rows is ignored without them.
talvix::MatV coupling(const FlexibleBodyToolState &s, const FullModel &f, const talvix::SymSparseMat &A, const RowAssembly &rows,
                      const DofPartition &p) {
  const int nI = static_cast<int>(p.innerList.size()), nB = static_cast<int>(p.interfaceList.size());
  return f.rowMaps ? reduceMat(rows, nI, nB, p.code, p.innerNumbering, p.interfaceNumbering)
                   : reduceMat(s, A, nI, nB, p.code, p.innerNumbering, p.interfaceNumbering);
}

talvix::Mat toMat(const talvix::MatV &A) {
  talvix::Mat B(A.rows(), A.cols());
  for (int r = 0; r < A.rows(); ++r)
    for (int c = 0; c < A.cols(); ++c) B(r, c) = A(r, c);
  return B;
}

// K⁻¹·B for a sparse K.
talvix::Mat solve(const talvix::SymSparseMat &K, const talvix::MatV &B) {
  // With no interface DOFs or no inner DOFs there is nothing to solve, but the result keeps its
  // shape so that the callers' loops simply run zero times.
  if (B.cols() == 0 || K.size() == 0) return talvix::Mat(K.size(), B.cols());
  try {
    return talvix::slvLU(K, toMat(B));
  } catch (const std::exception &e) {
    throw std::runtime_error(std::string("component mode synthesis: the static modes could not be solved: ") + e.what());
  }
}

// Returns at least the first nev eigenvectors as columns, with rows in the numbering of K. The
// eigen solve must be asked for fewer modes than DOFs, so a problem of 10 DOFs yields mode 9 at
// most.
talvix::Mat eigenvectors(const talvix::SymSparseMat &K, const talvix::SymSparseMat &M, int nev, const char *problem) {
  if (nev >= K.size())
    throw std::runtime_error(std::string("component mode synthesis: mode ") + std::to_string(nev) + " asked of the " + problem +
                             " problem of " + std::to_string(K.size()) + " DOFs (at most " + std::to_string(K.size() - 1) + ").");
  // Stays true only if each stored mass entry is exactly zero; one nonzero entry is enough to go
  // on.
  bool massless = true;
  for (int p = 0; p < M.nonZeroElements(); ++p) massless = massless && M()[p] == 0;
  if (massless)
    throw std::runtime_error(std::string("component mode synthesis: the mass matrix of the ") + problem +
                             " problem is zero (a lumped mass file gives no consistent mass for normal modes).");
  talvix::Mat V;
  talvix::Vec w;
  const int info = talvix::eigvec(K, M, nev, 1.0, V, w, 0.01);
  if (info != 0)
    throw std::runtime_error(std::string("component mode synthesis: the eigen solve of the ") + problem +
                             " problem failed (status " + std::to_string(info) + ").");
  return V;
}

// Single nodes are numbered after the model's nodes, and each one already appended raises the
// result. With 8 nodes and no single node yet, the first gets 9 and the next 10.
int nextSingleNodeNumber(const FlexibleBodyToolState &s) {
  return static_cast<int>(s.nodeNumbers.size() + s.singleInterfaceNodeNumbers.size()) + 1;
}

talvix::Vec3 positionOf(const FlexibleBodyToolState &s, int number) { return s.nodalRelativePosition[nodeIndexOf(s, number, "interface")]; }

} // namespace

void componentModeSynthesis(const CMSInput &in, FlexibleBodyToolState &s) {
  std::vector<std::vector<int>> interfaceNodes;
  for (const auto &e : in.interfaces) interfaceNodes.push_back(e.nodeNumbers);
  // This also validates the node numbers and rejects a node shared by two interfaces, which the
  // per-interface loops below rely on.
  const DofPartition p = partitionDofs(s, in.boundaryConditions, interfaceNodes);
  const int nen = p.dofsPerNode, ng = p.nodes * nen;
  const int nI = static_cast<int>(p.innerList.size()), nB = static_cast<int>(p.interfaceList.size());
  for (int m : in.normalModeNumbers)
    if (m < 1) throw std::runtime_error("component mode synthesis: normal mode number " + std::to_string(m) + " is not 1 or more.");
  for (const auto &e : in.interfaces)
    for (int d : e.degreesOfFreedom)
      if (d < 1 || d > 6)
        throw std::runtime_error("component mode synthesis: single interface node DOF " + std::to_string(d) + " is not in 1 ... 6.");

  const FullModel f = fullModel(s);
  talvix::SymSparseMat Kii, Mii;
  blocks(s, f, nI, p.code, p.innerNumbering, 1, Kii, Mii);
  const talvix::MatV Kib = coupling(s, f, f.K, s.stiffnessMatrixRows, p);

  const bool anyFlag = std::any_of(in.interfaces.begin(), in.interfaces.end(), [](const CMSInterface &e) { return e.reduceToSingleNode; });
  const bool allFlags = std::all_of(in.interfaces.begin(), in.interfaces.end(), [](const CMSInterface &e) { return e.reduceToSingleNode; });
  // For an empty interface list all_of is true but any_of is false, so a model without interfaces
  // passes and takes the plain static branch with zero columns.
  if (anyFlag && !allFlags)
    throw std::runtime_error("component mode synthesis: either every interface is reduced to a single interface node or none.");
  if (anyFlag && (s.translationalDofsPerNode != 3 || s.rotationalDofsPerNode != 0))
    throw std::runtime_error("component mode synthesis: single interface nodes need models of 3 translational DOFs per node.");

  // Offsets of the interfaces' DOF lists (0-based DOFs).
  std::vector<std::vector<int>> D;
  std::vector<int> offset;
  int nS = 0;
  // Each interface owns a run of static columns starting at its offset. Interfaces with 6 and 3
  // DOFs get offsets 0 and 6, and nS ends at 9.
  for (const auto &e : in.interfaces) {
    offset.push_back(nS);
    D.emplace_back();
    for (int d : e.degreesOfFreedom) D.back().push_back(d - 1);
    nS += static_cast<int>(e.degreesOfFreedom.size());
  }

  talvix::MatV Phis;  // ng × static modes
  talvix::MatV T;     // nB × nS (kinematic)
  talvix::SymSparseMat Kc, Mc;
  if (!anyFlag) {
    Phis.resize(ng, nB);
    // Plain static modes: one interface DOF is moved by 1 while the others are held. Equilibrium
    // of the unloaded inner DOFs, Kii·x + Kib = 0, gives x = −Kii⁻¹·Kib, hence the minus sign
    // below.
    const talvix::Mat X = solve(Kii, Kib);
    for (int r = 0; r < nI; ++r)
      for (int c = 0; c < nB; ++c) Phis(p.innerList[r], c) = -X(r, c);
    // The interface rows form an identity, so the coordinate of static mode k is the displacement
    // of interface DOF k itself.
    for (int k = 0; k < nB; ++k) Phis(p.interfaceList[k], k) = 1;
  } else if (in.kinematicCoupling) {
    // T maps the motion of the single nodes to the interface DOFs as a rigid body would move them.
    T.resize(nB, nS);
    for (size_t e = 0; e < in.interfaces.size(); ++e) {
      const auto &entry = in.interfaces[e];
      // The number is worked out before it is appended, so the count used for it does not include
      // this interface.
      s.singleInterfaceNodeNumbers.push_back(entry.singleInterfaceNodeNumber >= 0 ? entry.singleInterfaceNodeNumber : nextSingleNodeNumber(s));
      talvix::Vec3 r0;
      if (!entry.positionOfReferenceNode.empty()) {
        if (entry.positionOfReferenceNode.size() != 3)
          throw std::runtime_error("component mode synthesis: a reference position needs 3 coordinates.");
        for (int d = 0; d < 3; ++d) r0(d) = entry.positionOfReferenceNode[d];
      } else if (!entry.nodeNumbers.empty()) {
        for (int number : entry.nodeNumbers) r0 += positionOf(s, number);
        r0 = r0 / static_cast<double>(entry.nodeNumbers.size());
      }
      s.singleInterfaceNodePositions.push_back(r0);
      for (int number : entry.nodeNumbers) {
        const talvix::Vec3 d = positionOf(s, number) - r0;
        const talvix::SqrMat3 dt = talvix::tilde(d);
        const int b0 = p.interfaceNumbering[nodeIndexOf(s, number, "interface") * nen];
        for (int r = 0; r < 3; ++r)
          for (size_t c = 0; c < D[e].size(); ++c) {
            const int col = D[e][c];
            // A translation moves the node along its own axis only. A rotation θ moves it by θ × d
            // = −tilde(d)·θ: for d = (1, 0, 0) and a unit rotation about z (col 5), −dt(1, 2) = 1,
            // a move along y.
            T(b0 + r, offset[e] + static_cast<int>(c)) = col < 3 ? (col == r ? 1.0 : 0.0) : -dt(r, col - 3);
          }
      }
    }
    talvix::SymSparseMat Kbb, Mbb;
    blocks(s, f, nB, p.code, p.interfaceNumbering, 2, Kbb, Mbb);
    // Stiffness and mass of the interface DOFs, condensed to the single node DOFs; they become the
    // lower right corner of the constrained problem.
    const talvix::SymMatV TKT = talvix::JTMJ(Kbb, T), TMT = talvix::JTMJ(Mbb, T);
    const talvix::MatV Mib = coupling(s, f, f.M, s.massMatrixRows, p);
    const talvix::MatV KibT = Kib * T, MibT = Mib * T;
    Phis.resize(ng, nS);
    // Same condensation as for the plain modes, but the imposed interface motion is a column of T
    // instead of a single unit displacement.
    const talvix::Mat X = solve(Kii, KibT);
    for (int r = 0; r < nI; ++r)
      for (int c = 0; c < nS; ++c) Phis(p.innerList[r], c) = -X(r, c);
    for (int k = 0; k < nB; ++k)
      for (int c = 0; c < nS; ++c) Phis(p.interfaceList[k], c) = T(k, c);
    if (in.normalModes == CMSInput::NormalModes::constrainedBoundary) {
      // The constrained problem on (inner DOFs, single node DOFs), stiffness pattern.
      RowAssembly kc(nI + nS), mc(nI + nS);
      // Single node DOFs are numbered after the nI inner ones, so the coupling block lies to the
      // right of Kii and only the upper triangle is written.
      for (int r = 0; r < nI; ++r) {
        for (int q = Kii.Ip()[r]; q < Kii.Ip()[r + 1]; ++q) {
          kc[r][Kii.Jp()[q]] = Kii()[q];
          mc[r][Kii.Jp()[q]] = Mii()[q];
        }
        // The stiffness value alone decides whether an entry is stored, and the mass entry goes to
        // the same place, which keeps Kc and Mc on one pattern.
        for (int c = 0; c < nS; ++c)
          if (std::fabs(KibT(r, c)) > 1e-16) {
            kc[r][nI + c] = KibT(r, c);
            mc[r][nI + c] = MibT(r, c);
          }
      }
      for (int a = 0; a < nS; ++a)
        for (int b = a; b < nS; ++b)
          if (std::fabs(TKT(a, b)) > 1e-16) {
            kc[nI + a][nI + b] = TKT(a, b);
            mc[nI + a][nI + b] = TMT(a, b);
          }
      Kc = createSymSparseMat(kc);
      Mc = createSymSparseMat(mc);
    }
  } else {
    Phis.resize(ng, nS);
    for (size_t e = 0; e < in.interfaces.size(); ++e) {
      const auto &entry = in.interfaces[e];
      // The load case: every free DOF except those of the other interfaces' nodes.
      std::vector<int> load(ng);
      // Start from all free DOFs, this interface's nodes included, since here they carry loads
      // instead of prescribed motion. The nodes of the other interfaces are then held, so the
      // stiffness block differs for each interface and is solved anew.
      for (int g = 0; g < ng; ++g) load[g] = p.freeMask[g] != 0;
      for (size_t o = 0; o < in.interfaces.size(); ++o)
        if (o != e)
          for (int number : in.interfaces[o].nodeNumbers)
            for (int j = 0; j < nen; ++j) load[nodeIndexOf(s, number, "interface") * nen + j] = 0;
      // L lists the global DOFs of the load case and pe is its inverse, giving the row of a global
      // DOF in Ke.
      std::vector<int> L, pe(ng, 0);
      for (int g = 0; g < ng; ++g)
        if (load[g]) {
          pe[g] = static_cast<int>(L.size());
          L.push_back(g);
        }
      const int nL = static_cast<int>(L.size());
      talvix::SymSparseMat Ke, Me;
      blocks(s, f, nL, load, pe, 1, Ke, Me);
      s.singleInterfaceNodeNumbers.push_back(entry.singleInterfaceNodeNumber >= 0 ? entry.singleInterfaceNodeNumber : nextSingleNodeNumber(s));
      const int nodes = static_cast<int>(entry.nodeNumbers.size());
      std::vector<double> w(nodes, 1.0);
      if (!entry.weights.empty()) {
        if (static_cast<int>(entry.weights.size()) != nodes)
          throw std::runtime_error("component mode synthesis: " + std::to_string(entry.weights.size()) + " weights for " +
                                   std::to_string(nodes) + " interface nodes.");
        w = entry.weights;
      }
      double W = 0;
      for (double x : w) W += x;
      // Catches a zero sum, which an interface without nodes also gives, and through isfinite a
      // NaN or infinite one. Below this point dividing by W is well defined.
      if (!(W != 0) || !std::isfinite(W))
        throw std::runtime_error("component mode synthesis: the weights of an interface sum to " + std::to_string(W) + ".");
      talvix::Vec3 r0;
      // The reference point of a distributing interface is the weighted mean of its nodes, so the
      // weighted distances from it sum to zero.
      for (int k = 0; k < nodes; ++k) r0 += positionOf(s, entry.nodeNumbers[k]) * (w[k] / W);
      // Weighted sum of tilde(d)ᵀ·tilde(d), the rotational inertia of the weights about r0. A node
      // at d = (1, 0, 0) adds its share to the y and z diagonal terms and nothing to x. Only the
      // lower triangle is filled.
      talvix::SymMat A(3);
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j <= i; ++j) A(i, j) = 0;
      std::vector<talvix::SqrMat3> dts;
      for (int k = 0; k < nodes; ++k) {
        dts.push_back(talvix::tilde(talvix::Vec3(positionOf(s, entry.nodeNumbers[k]) - r0)));
        for (int i = 0; i < 3; ++i)
          for (int j = 0; j <= i; ++j) {
            double v = 0;
            for (int l = 0; l < 3; ++l) v += dts[k](l, i) * dts[k](l, j);
            A(i, j) += w[k] / W * v;
          }
      }
      talvix::MatV R(nL, 6);
      for (int k = 0; k < nodes; ++k) {
        const int rho0 = pe[nodeIndexOf(s, entry.nodeNumbers[k], "interface") * nen];
        talvix::Mat rhs(3, 3);
        for (int a = 0; a < 3; ++a)
          for (int b = 0; b < 3; ++b) rhs(a, b) = w[k] / W * dts[k](b, a);
        const talvix::Mat X = talvix::slvLL(A, rhs);
        for (int a = 0; a < 3; ++a) {
          // A unit force on the single node is split among the nodes by weight: weights 1, 1 and 2
          // give shares 0.25, 0.25 and 0.5, which add up to 1.
          R(rho0 + a, a) = w[k] / W;
          for (int b = 0; b < 3; ++b) R(rho0 + a, 3 + b) = X(a, b);
        }
      }
      // R has a column for each of the six node DOFs; Re keeps the requested ones in the order the
      // interface lists them.
      talvix::MatV Re(nL, static_cast<int>(D[e].size()));
      for (int r = 0; r < nL; ++r)
        for (size_t c = 0; c < D[e].size(); ++c) Re(r, static_cast<int>(c)) = R(r, D[e][c]);
      // These modes are displacements under a unit load, not under a prescribed motion, so they
      // enter Phis without a sign change.
      const talvix::Mat Psi = solve(Ke, Re);
      for (int r = 0; r < nL; ++r)
        for (size_t c = 0; c < D[e].size(); ++c) Phis(L[r], offset[e] + static_cast<int>(c)) = Psi(r, static_cast<int>(c));
    }
  }

  // Normal modes.
  const int nM = static_cast<int>(in.normalModeNumbers.size());
  talvix::MatV Phin(ng, nM);
  // Declared outside the branches because the shape rows of the single nodes read it after the
  // normal modes are done.
  talvix::Mat V;
  if (nM > 0) {
    // The solve has to reach the highest number asked for, after which the wanted columns are
    // picked. For the list 7, 9 nine modes are requested and columns 6 and 8 are copied.
    const int mmax = *std::max_element(in.normalModeNumbers.begin(), in.normalModeNumbers.end());
    using NM = CMSInput::NormalModes;
    if (in.normalModes == NM::freeBoundary) {
      // Interface DOFs have code 2 in the partition but are free in this problem, so a separate
      // code array marks all free DOFs with 1.
      std::vector<int> freeCodes(ng);
      for (int g = 0; g < ng; ++g) freeCodes[g] = p.freeMask[g] != 0;
      talvix::SymSparseMat Kf, Mf;
      blocks(s, f, static_cast<int>(p.freeList.size()), freeCodes, p.freeNumbering, 1, Kf, Mf);
      V <<= eigenvectors(Kf, Mf, mmax, "free boundary");
      for (int c = 0; c < nM; ++c)
        for (size_t q = 0; q < p.freeList.size(); ++q) Phin(p.freeList[q], c) = V(static_cast<int>(q), in.normalModeNumbers[c] - 1);
    } else if (in.normalModes == NM::fixedBoundary) {
      // Reuses the inner blocks: the interface DOFs are held, and their rows in Phin are not
      // written.
      V <<= eigenvectors(Kii, Mii, mmax, "fixed boundary");
      for (int c = 0; c < nM; ++c)
        for (int q = 0; q < nI; ++q) Phin(p.innerList[q], c) = V(q, in.normalModeNumbers[c] - 1);
    } else {
      // T, Kc and Mc are filled only in the kinematic branch, so no other setup has a constrained
      // problem to solve.
      if (!anyFlag || !in.kinematicCoupling)
        throw std::runtime_error("component mode synthesis: constrained boundary normal modes need kinematically coupled single interface nodes.");
      V <<= eigenvectors(Kc, Mc, mmax, "constrained boundary");
      for (int c = 0; c < nM; ++c) {
        const int m = in.normalModeNumbers[c] - 1;
        for (int q = 0; q < nI; ++q) Phin(p.innerList[q], c) = V(q, m);
        // The eigenvector holds single node DOFs instead of interface DOFs; multiplying that part
        // by T recovers the motion of the interface nodes.
        for (int k = 0; k < nB; ++k) {
          double v = 0;
          for (int a = 0; a < nS; ++a) v += T(k, a) * V(nI + a, m);
          Phin(p.interfaceList[k], c) = v;
        }
      }
    }
  }

  // Shape rows of kinematic single interface nodes.
  if (anyFlag && in.kinematicCoupling) {
    for (size_t e = 0; e < in.interfaces.size(); ++e) {
      talvix::Mat6xV S(nS + nM);
      for (size_t c = 0; c < D[e].size(); ++c) {
        // A static column moves its own single node DOF by exactly 1, in the row of that DOF (0 to
        // 2 translations, 3 to 5 rotations).
        S(D[e][c], offset[e] + static_cast<int>(c)) = 1;
        // Only the constrained eigenvectors have rows for the single nodes, found behind the nI
        // inner rows at the interface's offset.
        if (in.normalModes == CMSInput::NormalModes::constrainedBoundary)
          for (int k = 0; k < nM; ++k) S(D[e][c], nS + k) = V(nI + offset[e] + static_cast<int>(c), in.normalModeNumbers[k] - 1);
      }
      talvix::Mat3xV Tr(nS + nM), Ro(nS + nM);
      for (int c = 0; c < nS + nM; ++c)
        for (int r = 0; r < 3; ++r) {
          Tr(r, c) = S(r, c);
          Ro(r, c) = S(3 + r, c);
        }
      s.singleInterfaceNodeTranslationShapes.push_back(Tr);
      s.singleInterfaceNodeRotationShapes.push_back(Ro);
      // Appended even though no stress values are computed here, so that the shape lists grow
      // together by one entry per interface.
      s.singleInterfaceNodeStressShapes.push_back(talvix::Mat6xV(nS + nM));
    }
  }

  const int ns = Phis.cols();
  // With neither static nor normal modes the result is an identity on the free DOFs, one column
  // each, and fixed DOFs have no column.
  if (ns + nM == 0) {
    s.modeShapeMatrix.resize(ng, static_cast<int>(p.freeList.size()));
    for (size_t q = 0; q < p.freeList.size(); ++q) s.modeShapeMatrix(p.freeList[q], static_cast<int>(q)) = 1;
    return;
  }
  // Static columns come first and normal modes follow from column ns on, the same order as in the
  // single node shape rows.
  s.modeShapeMatrix.resize(ng, ns + nM);
  for (int r = 0; r < ng; ++r) {
    for (int c = 0; c < ns; ++c) s.modeShapeMatrix(r, c) = Phis(r, c);
    for (int c = 0; c < nM; ++c) s.modeShapeMatrix(r, ns + c) = Phin(r, c);
  }
}

} // namespace JorvakGUI
