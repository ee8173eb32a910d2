/*
 * Checks the beam element matrices against closed-form values, one deformation type at a time, and
 * then with all of them switched on through physical properties such as rigid motions and total
 * mass. The tests share one element builder, so expected values are computed from its inputs
 * rather than typed in. The switches decide how many DOFs a node has, and with them the row and
 * column numbers used in the assertions.
 */
#include <gtest/gtest.h>

#include <vector>

#include "editor/flexiblebodytool/core/beam_element.h"

namespace {

using JorvakGUI::BeamElementInput;
using JorvakGUI::beamElementMatrices;

// The three moments of inertia differ so that a mix-up between them changes a result. The mass
// follows from the other inputs: 7800·0.002·0.5 = 7.8.
BeamElementInput element(bool t, bool bz, bool by, bool to, int index = 0) {
  BeamElementInput in;
  in.tension = t;
  in.bendingAboutZAxis = bz;
  in.bendingAboutYAxis = by;
  in.torsion = to;
  in.length = 0.5;
  in.density = 7800;
  in.area = 2e-3;
  in.mass = in.density * in.area * in.length;
  in.youngsModulus = 2e11;
  in.momentOfInertia(0) = 3e-6;
  in.momentOfInertia(1) = 5e-6;
  in.momentOfInertia(2) = 1e-6;
  in.index = index;
  return in;
}

// Compares exactly, without tolerance; an empty matrix passes as well.
template <class M> bool allZero(const M &A) {
  for (int r = 0; r < A.rows(); ++r)
    for (int c = 0; c < A.cols(); ++c)
      if (A(r, c) != 0) return false;
  return true;
}

TEST(BeamElement, TensionAlone) {
  const auto in = element(true, false, false, false, 2);
  const auto d = beamElementMatrices(in);
  ASSERT_EQ(d.dofsPerNode, 1);
  const double EAl = in.youngsModulus * in.area / in.length, me = in.mass, le = in.length;
  EXPECT_DOUBLE_EQ(d.K(0, 0), EAl);
  EXPECT_DOUBLE_EQ(d.K(0, 1), -EAl);
  EXPECT_DOUBLE_EQ(d.F(0, 0), me / 2);
  EXPECT_DOUBLE_EQ(d.F(0, 1), me / 2);
  // G[0] weights the shape functions with x measured from the start of the beam. Element 2 starts
  // at 2·le, which adds 2·le·me/2 = le·me to the local parts le·me/6 and le·me/3.
  EXPECT_DOUBLE_EQ(d.G[0](0, 0), le * me * (1 + 1. / 6));
  EXPECT_DOUBLE_EQ(d.G[0](0, 1), le * me * (1 + 1. / 3));
  EXPECT_DOUBLE_EQ(d.Q[0][0](0, 0), me / 3);
  EXPECT_DOUBLE_EQ(d.Q[0][0](1, 0), me / 6);
  for (auto [k, l] : std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 1}, {1, 2}, {2, 2}})
    EXPECT_TRUE(allZero(d.Q[k][l])) << k << l;
  // The first element starts at x = 0, so only the local part remains.
  EXPECT_DOUBLE_EQ(beamElementMatrices(element(true, false, false, false, 0)).G[0](0, 0), le * me / 6);
}

TEST(BeamElement, TorsionAlone) {
  const auto in = element(false, false, false, true);
  const auto d = beamElementMatrices(in);
  ASSERT_EQ(d.dofsPerNode, 1);
  const double I1 = in.momentOfInertia(0), I2 = in.momentOfInertia(1), I3 = in.momentOfInertia(2);
  // The shear modulus enters as E/2, and the polar moment as I1 + I2.
  EXPECT_DOUBLE_EQ(d.K(0, 0), in.youngsModulus / 2 * (I1 + I2) / in.length);
  // Twisting leaves the beam axis in place, so no net translation and no motion along x arise.
  EXPECT_TRUE(allZero(d.F));
  EXPECT_TRUE(allZero(d.Q[0][0]));
  EXPECT_DOUBLE_EQ(d.Q[1][1](0, 0), in.density * I1 * in.length / 3);
  EXPECT_DOUBLE_EQ(d.Q[2][2](0, 1), in.density * I2 * in.length / 6);
  EXPECT_DOUBLE_EQ(d.Q[1][2](1, 0), in.density * I3 * in.length / 6);
}

TEST(BeamElement, BendingAboutYCarriesTheSignsOfItsRotation) {
  const auto in = element(false, false, true, false);
  const auto d = beamElementMatrices(in);
  ASSERT_EQ(d.dofsPerNode, 2);
  const double le = in.length, me = in.mass;
  // A positive turn about y lowers uz along x, so terms coupling uz with φy have the opposite sign
  // to those of bending about z.
  EXPECT_DOUBLE_EQ(d.K(0, 1), -6 * in.youngsModulus * in.momentOfInertia(0) / (le * le));
  EXPECT_DOUBLE_EQ(d.F(2, 0), me / 2);
  EXPECT_DOUBLE_EQ(d.F(2, 1), -me * le / 12);
  EXPECT_DOUBLE_EQ(d.F(2, 3), me * le / 12);
}

// With every switch on: the node order ux, uy, uz, φx, φy, φz; rigid translations and turns
// of the element give no elastic force; the three diagonal Q blocks add to a mass matrix that
// moves the element's mass in a rigid translation; uncoupled bending planes without I3
// except through Q[1][2].
TEST(BeamElement, AllSwitchesOn) {
  const auto in = element(true, true, true, true);
  const auto d = beamElementMatrices(in);
  ASSERT_EQ(d.dofsPerNode, 6);
  ASSERT_EQ(d.K.size(), 12);
  const double le = in.length;
  EXPECT_DOUBLE_EQ(d.K(2, 4), -6 * in.youngsModulus * in.momentOfInertia(0) / (le * le));
  EXPECT_DOUBLE_EQ(d.K(3, 9), -in.youngsModulus / 2 * (in.momentOfInertia(0) + in.momentOfInertia(1)) / le);
  // Rigid motions: x of the nodes 0 and le.
  std::vector<std::vector<double>> rigid = {
      {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},  {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0},  {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
      {0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0},  {0, 0, 0, 0, 0, 1, 0, le, 0, 0, 0, 1}, {0, 0, 0, 0, 1, 0, 0, 0, -le, 0, 1, 0}};
  // The last two motions are turns about z and y through node 0, where the far node moves by +le
  // in y or −le in z. The tolerance is absolute: stiffness entries reach 8e8, so 1e-3 leaves room
  // for round-off only.
  for (size_t m = 0; m < rigid.size(); ++m)
    for (int r = 0; r < 12; ++r) {
      double f = 0;
      for (int c = 0; c < 12; ++c) f += d.K(r, c) * rigid[m][c];
      EXPECT_NEAR(f, 0, 1e-3) << "mode " << m << " row " << r;
    }
  // The first three motions are unit translations, for which both tᵀ·M·t and the matching row of F
  // times t must return the element mass.
  for (int dir = 0; dir < 3; ++dir) {
    const auto &t = rigid[dir];
    double T = 0, F = 0;
    for (int r = 0; r < 12; ++r) {
      F += d.F(dir, r) * t[r];
      for (int c = 0; c < 12; ++c) T += t[r] * (d.Q[0][0](r, c) + d.Q[1][1](r, c) + d.Q[2][2](r, c)) * t[c];
    }
    EXPECT_NEAR(T, in.mass, 1e-12 * in.mass) << dir;
    EXPECT_NEAR(F, in.mass, 1e-12 * in.mass) << dir;
  }
  // Exact equality is demanded, so mirrored entries must come out bit for bit the same.
  for (int k = 0; k < 3; ++k)
    for (int r = 0; r < 12; ++r)
      for (int c = 0; c < 12; ++c) EXPECT_EQ(d.Q[k][k](r, c), d.Q[k][k](c, r));

  auto noI3 = element(true, true, true, true);
  noI3.momentOfInertia(2) = 0;
  const auto u = beamElementMatrices(noI3);
  // v holds uy and φz of both nodes, w holds uz and φy: the DOFs of the two bending planes.
  const std::vector<int> v = {1, 5, 7, 11}, w = {2, 4, 8, 10};
  bool coupledInQ12 = false;
  for (int a : v)
    for (int b : w) {
      EXPECT_EQ(u.K(a, b), 0);
      EXPECT_EQ(u.Q[0][0](a, b), 0);
      // One non-zero entry is enough; it comes from the product of y and z displacements, which
      // does not need I3.
      coupledInQ12 = coupledInQ12 || u.Q[1][2](a, b) != 0;
    }
  EXPECT_TRUE(coupledInQ12);
}

// Without a deformation type the element has no DOFs, and the result must be empty matrices rather
// than zero-filled ones.
TEST(BeamElement, NoSwitchNoMatrices) {
  const auto d = beamElementMatrices(element(false, false, false, false));
  EXPECT_EQ(d.dofsPerNode, 0);
  EXPECT_EQ(d.K.size(), 0);
  EXPECT_EQ(d.F.cols(), 0);
}

} // namespace
