#include "editor/flexiblebodytool/core/beam_element.h"

#include <vector>

namespace JorvakGUI {

namespace {

using Block = std::vector<std::vector<double>>;

// The element DOFs of the index groups a (tension), v (bending about z), w (bending about
// y) and θ (torsion); empty when switched off.
struct Groups {
  std::vector<int> a, v, w, t;
};

Groups groupsOf(const BeamElementInput &in, int &ndof, int &nt, int &nr) {
  const BeamNodeDofs n = beamNodeDofs(in.tension, in.bendingAboutZAxis, in.bendingAboutYAxis, in.torsion);
  const int ux = n.ux, uy = n.uy, uz = n.uz, px = n.phix, py = n.phiy, pz = n.phiz;
  ndof = n.count;
  nt = in.tension + in.bendingAboutZAxis + in.bendingAboutYAxis;
  nr = in.torsion + in.bendingAboutYAxis + in.bendingAboutZAxis;
  Groups g;
  if (in.tension) g.a = {ux, ndof + ux};
  if (in.bendingAboutZAxis) g.v = {uy, pz, ndof + uy, ndof + pz};
  if (in.bendingAboutYAxis) g.w = {uz, py, ndof + uz, ndof + py};
  if (in.torsion) g.t = {px, ndof + px};
  return g;
}

Block scaled(const Block &B, double s) {
  Block R = B;
  for (auto &row : R)
    for (auto &x : row) x *= s;
  return R;
}

// diag(1, −1, 1, −1) from the left or the right: the rotation members change sign.
Block signLeft(const Block &B) {
  Block R = B;
  for (size_t r = 1; r < R.size(); r += 2)
    for (auto &x : R[r]) x = -x;
  return R;
}
Block signRight(const Block &B) {
  Block R = B;
  for (auto &row : R)
    for (size_t c = 1; c < row.size(); c += 2) row[c] = -row[c];
  return R;
}

// Z(g1, g2) = B; in a symmetric target only positions on or above the diagonal are set
// (the caller mirrors), a block on two groups also setting its transpose there.
template <class M> void setBlock(M &Z, const std::vector<int> &g1, const std::vector<int> &g2, const Block &B) {
  if (g1.empty() || g2.empty()) return;
  for (size_t p = 0; p < g1.size(); ++p)
    for (size_t q = 0; q < g2.size(); ++q) Z(g1[p], g2[q]) = B[p][q];
}
void setSymBlock(talvix::SqrMatV &Z, const std::vector<int> &g1, const std::vector<int> &g2, const Block &B) {
  if (g1.empty() || g2.empty()) return;
  for (size_t p = 0; p < g1.size(); ++p)
    for (size_t q = 0; q < g2.size(); ++q) {
      const int r = g1[p], c = g2[q];
      if (r <= c) Z(r, c) = B[p][q];
      else Z(c, r) = B[p][q];
    }
}
void mirrorUpper(talvix::SqrMatV &Z) {
  for (int r = 0; r < Z.rows(); ++r)
    for (int c = 0; c < r; ++c) Z(r, c) = Z(c, r);
}
void setRow(talvix::Mat3xV &Z, int row, const std::vector<int> &g, const std::vector<double> &values) {
  for (size_t p = 0; p < g.size(); ++p) Z(row, g[p]) = values[p];
}

} // namespace

BeamNodeDofs beamNodeDofs(bool tension, bool bendingAboutZAxis, bool bendingAboutYAxis, bool torsion) {
  // Node-local numbers of the present DOFs, in the fixed order ux, uy, uz, φx, φy, φz.
  BeamNodeDofs d;
  int next = 0;
  if (tension) d.ux = next++;
  if (bendingAboutZAxis) d.uy = next++;
  if (bendingAboutYAxis) d.uz = next++;
  if (torsion) d.phix = next++;
  if (bendingAboutYAxis) d.phiy = next++;
  if (bendingAboutZAxis) d.phiz = next++;
  d.count = next;
  return d;
}

BeamElementData beamElementMatrices(const BeamElementInput &in) {
  BeamElementData d;
  const Groups g = groupsOf(in, d.dofsPerNode, d.translationalDofsPerNode, d.rotationalDofsPerNode);
  const int n = 2 * d.dofsPerNode;
  const double le = in.length, me = in.mass, rho = in.density, E = in.youngsModulus;
  const double I1 = in.momentOfInertia(0), I2 = in.momentOfInertia(1), I3 = in.momentOfInertia(2);
  const double le2 = le * le, le3 = le * le * le;

  const Block L = {{1. / 3, 1. / 6}, {1. / 6, 1. / 3}};
  const Block T = {{1, -1}, {-1, 1}};
  // The Hermite mass per unit mass, with the constants as the element mass multiplies them.
  const Block Hm = {{0.37142857142857144 * me, 0.05238095238095238 * me * le, 0.12857142857142856 * me, -0.030952380952380953 * me * le},
                    {0.05238095238095238 * me * le, me * le2 / 105, 0.030952380952380953 * me * le, -me * le2 / 140},
                    {0.12857142857142856 * me, 0.030952380952380953 * me * le, 0.37142857142857144 * me, -0.05238095238095238 * me * le},
                    {-0.030952380952380953 * me * le, -me * le2 / 140, -0.05238095238095238 * me * le, me * le2 / 105}};
  const Block R = scaled({{36, 3 * le, -36, 3 * le}, {3 * le, 4 * le2, -3 * le, -le2}, {-36, -3 * le, 36, -3 * le}, {3 * le, -le2, -3 * le, 4 * le2}},
                         1 / (30 * le));
  const Block Kb = {{12 / le3, 6 / le2, -12 / le3, 6 / le2},
                    {6 / le2, 4 / le, -6 / le2, 2 / le},
                    {-12 / le3, -6 / le2, 12 / le3, -6 / le2},
                    {6 / le2, 2 / le, -6 / le2, 4 / le}};
  const Block C = {{0.35, 0.05 * le, 0.15, -le / 30}, {0.15, le / 30, 0.35, -0.05 * le}};
  const Block D = {{0.5, 0.5}, {-le / 12, le / 12}, {-0.5, -0.5}, {le / 12, -le / 12}};

  d.K.resize(n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c <= r; ++c) d.K(r, c) = 0;
  // K(v, w) lies in rows of v and columns of w: v's DOFs precede w's in each node, but the
  // second node's v DOFs follow the first node's w DOFs, so both triangles occur; the
  // symmetric store takes either.
  setBlock(d.K, g.a, g.a, scaled(T, E * in.area / le));
  setBlock(d.K, g.v, g.v, scaled(Kb, E * I2));
  setBlock(d.K, g.w, g.w, scaled(signLeft(signRight(Kb)), E * I1));
  setBlock(d.K, g.v, g.w, scaled(signRight(Kb), -E * I3));
  setBlock(d.K, g.t, g.t, scaled(T, E / 2 * (I1 + I2) / le));

  d.F.resize(n);
  setRow(d.F, 0, g.a, {me / 2, me / 2});
  setRow(d.F, 1, g.v, {me / 2, me * le / 12, me / 2, -me * le / 12});
  setRow(d.F, 2, g.w, {me / 2, -me * le / 12, me / 2, me * le / 12});

  const double i = in.index;
  for (auto &G : d.G) G.resize(n);
  setRow(d.G[0], 0, g.a, {le * me * (i / 2 + 1. / 6), le * me * (i / 2 + 1. / 3)});
  setRow(d.G[0], 1, g.v,
         {le * me * (i / 2 + 0.15), le * me * (le / 30 + i * le / 12), le * me * (i / 2 + 0.35), -le * me * (le / 20 + i * le / 12)});
  setRow(d.G[0], 2, g.w,
         {le * me * (i / 2 + 0.15), -le * me * (le / 30 + i * le / 12), le * me * (i / 2 + 0.35), le * me * (le / 20 + i * le / 12)});
  setRow(d.G[1], 0, g.v, {rho * I2, 0, -rho * I2, 0});
  setRow(d.G[1], 0, g.w, {-rho * I3, 0, rho * I3, 0});
  setRow(d.G[1], 1, g.t, {rho * I3 * le / 2, rho * I3 * le / 2});
  setRow(d.G[1], 2, g.t, {rho * I2 * le / 2, rho * I2 * le / 2});
  setRow(d.G[2], 0, g.v, {-rho * I3, 0, rho * I3, 0});
  setRow(d.G[2], 0, g.w, {rho * I1, 0, -rho * I1, 0});
  setRow(d.G[2], 1, g.t, {-rho * I1 * le / 2, -rho * I1 * le / 2});
  setRow(d.G[2], 2, g.t, {-rho * I3 * le / 2, -rho * I3 * le / 2});

  for (int k = 0; k < 3; ++k)
    for (int l = k; l < 3; ++l) d.Q[k][l] = talvix::SqrMatV(n);
  auto &Q = d.Q;
  setSymBlock(Q[0][0], g.a, g.a, scaled(L, me));
  setSymBlock(Q[0][0], g.v, g.v, scaled(R, rho * I2));
  setSymBlock(Q[0][0], g.w, g.w, scaled(signLeft(signRight(R)), rho * I1));
  setSymBlock(Q[0][0], g.v, g.w, scaled(signRight(R), -rho * I3));
  setSymBlock(Q[1][1], g.v, g.v, Hm);
  setSymBlock(Q[1][1], g.t, g.t, scaled(L, rho * I1 * le));
  setSymBlock(Q[2][2], g.w, g.w, signLeft(signRight(Hm)));
  setSymBlock(Q[2][2], g.t, g.t, scaled(L, rho * I2 * le));
  for (int k = 0; k < 3; ++k) mirrorUpper(Q[k][k]);
  setBlock(Q[0][1], g.a, g.v, scaled(C, me));
  setBlock(Q[0][1], g.v, g.t, scaled(D, rho * I3));
  setBlock(Q[0][1], g.w, g.t, scaled(signLeft(D), -rho * I1));
  setBlock(Q[0][2], g.a, g.w, scaled(signRight(C), me));
  setBlock(Q[0][2], g.v, g.t, scaled(D, rho * I2));
  setBlock(Q[0][2], g.w, g.t, scaled(signLeft(D), -rho * I3));
  setBlock(Q[1][2], g.v, g.w, signRight(Hm));
  setBlock(Q[1][2], g.t, g.t, scaled(L, rho * I3 * le));
  return d;
}

} // namespace JorvakGUI
