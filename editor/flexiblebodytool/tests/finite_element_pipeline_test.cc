/*
 * Tests the finite element source with two meshes written to text files: a single quadratic
 * tetrahedron with exact integrals, and a bar of ten quadratic bricks with known frequencies. The
 * tetrahedron goes through fe() alone, then through fma() with a hand-made mode, and through the
 * whole run with a coupled interface node. The bar goes through run() with its rigid body modes
 * removed, and once more through fe() with reduced integration. Bad meshes and material values
 * have to end in an error that carries the expected text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "editor/flexiblebodytool/core/finite_element_type.h"
#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"
#include "matrix/linear_algebra.h"
#include "testsupport/temp_directory.h"

namespace {

using JorvakGUI::FEInput;
using JorvakGUI::FlexibleBodyToolCore;

// The inputs below keep the default density of FEInput, so rho has to agree with it.
const double rho = 7870, E = 2e11;

// One C3D10 on the unit corners with mid-side nodes at the edge midpoints.
FEInput unitTetrahedron(const jorvak_test::TestDirectory &dir) {
  // Three columns per line: the nodes are numbered by their line, 1 to 10. The element then names
  // them in the order corners first, mid-side nodes after.
  jorvak_test::writeFile(dir / "tet_nodes.asc",
                         "0 0 0\n1 0 0\n0 1 0\n0 0 1\n0.5 0 0\n0.5 0.5 0\n0 0.5 0\n0 0 0.5\n0.5 0 0.5\n0 0.5 0.5\n");
  jorvak_test::writeFile(dir / "tet_elements.asc", "1 2 3 4 5 6 7 8 9 10\n");
  FEInput in;
  in.nodes = dir / "tet_nodes.asc";
  in.elementData = {{"\"C3D10\"", dir / "tet_elements.asc"}};
  return in;
}

// Filling the lower triangle is enough for the symmetric type. The eigenvalue routine gets the
// matrix in this dense form.
talvix::SymMat dense(const talvix::SymSparseMat &A) {
  talvix::SymMat D(A.size());
  for (int i = 0; i < A.size(); ++i)
    for (int j = 0; j <= i; ++j) D(i, j) = A(i, j);
  return D;
}

// Mass and its integrals, the rank of the consistent mass, the six rigid modes of K, and a
// uniform strain ε_xx = 1e-3: its energy and the stresses at the nodes.
TEST(FiniteElementSource, UnitTetrahedron) {
  jorvak_test::TestDirectory dir("fbt-fe-");
  FlexibleBodyToolCore core;
  core.fe(unitTetrahedron(dir));
  auto &s = core.getState();
  const double V = 1. / 6;
  // The volume is 1/6 and the centroid lies at 1/4 in each direction, so the first moments are rho
  // / 6 / 4 = rho / 24.
  EXPECT_NEAR(s.mass, rho * V, 1e-12 * rho);
  for (int d = 0; d < 3; ++d) EXPECT_NEAR(s.positionIntegral(d), rho / 24, 1e-12 * rho);
  // A quadratic tetrahedron integrates its corner functions to −V/20 and its mid-side functions to
  // V/5. The ten add up to V: −4/20 + 6/5 = 1.
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(s.shapeFunctionIntegral(0, 3 * i), i < 4 ? -rho * V / 20 : rho * V / 5, 1e-10 * rho) << i;
  // M_s of the x DOFs has full rank; K has exactly six zero eigenvalues.
  talvix::SymMat Ms(10);
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j <= i; ++j) Ms(i, j) = s.massMatrixParts[0](3 * i, 3 * j);
  const talvix::Vec m = talvix::eigval(Ms);
  // The eigenvalues come in ascending order, so this compares the smallest with the largest. A
  // bound relative to the largest does not depend on the units.
  EXPECT_GT(m(0), 1e-6 * m(9));
  const talvix::Vec k = talvix::eigval(dense(s.sparseStiffnessMatrix));
  int zeros = 0;
  // Rounding leaves the rigid modes slightly off zero, on either side, hence the absolute value
  // and a limit relative to the largest eigenvalue.
  for (int i = 0; i < k.size(); ++i) zeros += std::fabs(k(i)) < 1e-6 * k(k.size() - 1);
  EXPECT_EQ(zeros, 6);

  // u_x = 1e-3·x as the one mode.
  s.modeShapeMatrix.resize(30, 1);
  // The shape is written into the core's own state through the reference and takes the place of a
  // computed mode. fma() then reduces the matrices that fe() assembled, so fe() has to run first.
  for (int i = 0; i < 10; ++i) s.modeShapeMatrix(3 * i, 0) = 1e-3 * s.nodalRelativePosition[i](0);
  FEInput material;
  core.fma(JorvakGUI::CMSInput(), material);
  // The strain energy form gives stress · strain · volume = 2.6923e8 · 1e-3 / 6 ≈ 44871.8.
  EXPECT_NEAR(s.stiffnessMatrix(0, 0), 44871.79487, 1e-5);
  for (int i = 0; i < 10; ++i) {
    // With a Poisson's ratio of 0.3 the uniaxial strain gives σ_xx = 2e11 · 0.7 / (1.3 · 0.4) ·
    // 1e-3 ≈ 2.692e8 and σ_yy = 0.3 / 0.7 of that, ≈ 1.154e8. The strain is uniform, so every node
    // has to show the same values; row 3 is a shear stress and stays zero.
    EXPECT_NEAR(s.nodalStressMatrix[i](0, 0), 2.692280769e8, 1e-9 * 2.7e8) << i;
    EXPECT_NEAR(s.nodalStressMatrix[i](1, 0), 1.153834615e8, 1e-9 * 2.7e8) << i;
    EXPECT_NEAR(s.nodalStressMatrix[i](3, 0), 0, 1e-9 * 2.7e8) << i;
  }
  // Four faces of three corners, each closed by an end mark.
  EXPECT_EQ(s.glimraIndices.size(), 16u);
}

// The face of nodes 1, 2, 3, 5, 6, 7 reduced to one kinematically coupled node: it sits at
// their mean; each face node moves with [I | −(r_k − r0)~] of the six static modes, and the
// single node turns with [0 | I].
TEST(FiniteElementSource, KinematicSingleInterfaceNodeOfTheTetrahedron) {
  jorvak_test::TestDirectory dir("fbt-fe-");
  JorvakGUI::PipelineInput in;
  in.source = JorvakGUI::PipelineInput::Source::finiteElement;
  in.finiteElements = unitTetrahedron(dir);
  in.cms.kinematicCoupling = true;
  in.cms.interfaces.resize(1);
  // These are one-based numbers of the nodes with z = 0; the loop further down uses the same nodes
  // zero-based.
  in.cms.interfaces[0].nodeNumbers = {1, 2, 3, 5, 6, 7};
  in.cms.interfaces[0].reduceToSingleNode = true;
  in.output.inputDataFileName = dir / "tet";
  FlexibleBodyToolCore core;
  core.run(in);
  const auto &s = core.getState();
  ASSERT_EQ(s.singleInterfaceNodePositions.size(), 1u);
  // The x values of the six nodes are 0, 1, 0, 0.5, 0.5 and 0, whose mean is 2/6. All have z = 0,
  // so that coordinate is compared exactly.
  EXPECT_NEAR(s.singleInterfaceNodePositions[0](0), 1. / 3, 1e-15);
  EXPECT_NEAR(s.singleInterfaceNodePositions[0](1), 1. / 3, 1e-15);
  EXPECT_EQ(s.singleInterfaceNodePositions[0](2), 0);
  // The new node takes the number after the ten of the mesh.
  EXPECT_EQ(s.singleInterfaceNodeNumbers, std::vector<int>{11});
  for (int k : {0, 1, 2, 4, 5, 6}) {
    talvix::Vec3 d = s.nodalRelativePosition[k] - s.singleInterfaceNodePositions[0];
    // dt is the cross product matrix of d. For node 2, d = (2/3, −1/3, 0), and the last column of
    // −dt is (1/3, 2/3, 0), the displacement under a unit turn about z.
    const double dt[3][3] = {{0, -d(2), d(1)}, {d(2), 0, -d(0)}, {-d(1), d(0), 0}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(s.modeShapeMatrix(3 * k + r, c), c < 3 ? (r == c ? 1.0 : 0.0) : -dt[r][c - 3], 1e-14) << k << r << c;
  }
  const auto &rot = s.singleInterfaceNodeRotationShapes[0];
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(rot(r, c), c == r + 3 ? 1 : 0);
}

// A bar 1 × 0.1 × 0.1 of ten C3D20 along x (nodes numbered by position, unsorted in the file).
FEInput bar(const jorvak_test::TestDirectory &dir, const std::string &kind) {
  // Nodes are recognised by integer grid positions instead of coordinates, so those on a shared
  // face get one number without comparing doubles. The natural coordinates of a C3D20 are −1, 0 or
  // 1, which makes the casts exact and the key run from 0 to 20 in x and from 0 to 2 in y and z.
  const auto type = JorvakGUI::FiniteElementType::create("C3D20");
  std::map<std::tuple<int, int, int>, int> numbers;
  std::ostringstream elements, nodes;
  nodes.precision(17);
  for (int e = 0; e < 10; ++e) {
    for (int a = 0; a < 20; ++a) {
      const auto &q = type->getNaturalCoordinates(a);
      // Positions in units of 0.05: x from the element, y and z over the section.
      const auto key = std::make_tuple(2 * e + static_cast<int>(q(0)) + 1, static_cast<int>(q(1)) + 1, static_cast<int>(q(2)) + 1);
      auto it = numbers.find(key);
      // Numbers count down from 1000 in the order in which the elements meet the nodes. The map is
      // written out by position, so the file is unsorted and its numbers leave a gap below; the
      // reader has to go by number, not by line.
      if (it == numbers.end()) it = numbers.emplace(key, 1000 - static_cast<int>(numbers.size())).first;
      elements << it->second << (a < 19 ? " " : "\n");
    }
  }
  for (const auto &[key, number] : numbers)
    nodes << number << " " << 0.05 * std::get<0>(key) << " " << 0.05 * std::get<1>(key) << " " << 0.05 * std::get<2>(key) << "\n";
  jorvak_test::writeFile(dir / "bar_nodes.asc", nodes.str());
  jorvak_test::writeFile(dir / "bar_elements.asc", elements.str());
  FEInput in;
  in.nodes = dir / "bar_nodes.asc";
  in.elementData = {{kind, dir / "bar_elements.asc"}};
  return in;
}

TEST(FiniteElementPipeline, FrequenciesOfAHexahedronBar) {
  jorvak_test::TestDirectory dir("fbt-fe-");
  JorvakGUI::PipelineInput in;
  in.source = JorvakGUI::PipelineInput::Source::finiteElement;
  in.finiteElements = bar(dir, "C3D20");
  // Six of the twelve modes are rigid motions near 0 Hz, below the threshold of 100 Hz, so six
  // elastic ones remain.
  for (int m = 1; m <= 12; ++m) in.cms.normalModeNumbers.push_back(m);
  in.damping.removeRigidBodyModes = true;
  in.damping.numberOfRigidBodyModes = 6;
  in.damping.frequencyThreshold = 100;
  in.output.inputDataFileName = dir / "bar";
  FlexibleBodyToolCore core;
  core.run(in);
  const auto &s = core.getState();
  ASSERT_EQ(s.stiffnessMatrix.size(), 6);
  // The square section bends alike in both planes, which is why the first two frequencies come in
  // pairs. The sixth mode is not compared.
  const double expected[5] = {501.97053, 501.97053, 1315.27885, 1315.27885, 1563.19762};
  for (int i = 0; i < 5; ++i) {
    double m = 0;
    for (int k = 0; k < 3; ++k) m += s.shapeFunctionShapeFunctionIntegral[k][k](i, i);
    EXPECT_NEAR(std::sqrt(s.stiffnessMatrix(i, i) / m) / (2 * M_PI), expected[i], 1e-7 * expected[i]) << i;
  }
  // With reduced integration the stiffness changes, the consistent mass keeps full rank.
  FlexibleBodyToolCore reduced;
  reduced.fe(bar(dir, "\"C3D20R\""));
  const auto &r = reduced.getState();
  talvix::SymMat Ms(r.numberOfNodes());
  for (int i = 0; i < r.numberOfNodes(); ++i)
    for (int j = 0; j <= i; ++j) Ms(i, j) = r.massMatrixParts[0](3 * i, 3 * j);
  // The smallest eigenvalue being positive is what shows the full rank.
  EXPECT_GT(talvix::eigval(Ms)(0), 0);
}

struct BadCase {
  const char *name;
  std::string file, text, message;
};

TEST(FiniteElementSource, BadInputIsALocatedError) {
  // The inverted element swaps corners 1 and 2 and, to match, the mid-side nodes 6 with 7 and 8
  // with 9. Each mid-side node thus still sits on its edge, and the orientation is the one thing
  // wrong.
  const std::vector<BadCase> cases = {
      {"seven columns", "tet_elements.asc", "1 2 3 4 5 6 7\n", "tet_elements.asc:1: 7 columns"},
      {"node beyond the nodes", "tet_elements.asc", "1 2 3 4 5 6 7 8 9 11\n", "tet_elements.asc:1: node 11 is not in the nodes file"},
      {"inverted", "tet_elements.asc", "2 1 3 4 5 7 6 9 8 10\n", "tet_elements.asc:1: the element is inverted"},
      {"node twice", "tet_elements.asc", "1 2 3 4 5 6 7 8 9 9\n", "node 9 is listed twice"},
      // Not a table of 2e9 entries for one line.
      {"node number beyond the table", "tet_nodes.asc", "1 0 0 0\n2000000000 1 0 0\n",
       "tet_nodes.asc:2: node number 2000000000 is beyond 10000000, the largest node number taken"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    jorvak_test::TestDirectory dir("fbt-fe-");
    // The good files come first and the case then overwrites one of them, so the other stays
    // valid.
    FEInput in = unitTetrahedron(dir);
    jorvak_test::writeFile(dir / c.file, c.text);
    FlexibleBodyToolCore core;
    try {
      core.fe(in);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  jorvak_test::TestDirectory dir("fbt-fe-");
  FEInput unknown = unitTetrahedron(dir);
  unknown.elementData[0].elementType = "\"C3D8\"";
  FlexibleBodyToolCore core;
  try {
    core.fe(unknown);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("Unknown element type."), std::string::npos) << e.what();
  }
  FEInput half = unitTetrahedron(dir);
  // The range is open at 0.5, where the factor 1 − 2ν in the denominator of the elastic constants
  // becomes zero.
  half.poissonsRatio = 0.5;
  try {
    FlexibleBodyToolCore().fe(half);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "finite elements: poissonsRatio must lie in (-1, 0.5), not 0.5");
  }
  FEInput soft = unitTetrahedron(dir);
  // The small value also fixes the number form of the message, -2.5e-07 with a two-digit exponent.
  soft.youngsModulus = -2.5e-7;
  try {
    FlexibleBodyToolCore().fe(soft);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_STREQ(e.what(), "finite elements: youngsModulus must be finite and > 0, not -2.5e-07");
  }
}

} // namespace
