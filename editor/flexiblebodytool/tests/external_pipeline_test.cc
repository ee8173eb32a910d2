/*
 * Runs the pipeline on models given as plain text files of nodes, masses and stiffness. Two small
 * models serve for this: two nodes on one spring with a given mode shape, and three nodes on
 * uncoupled chains whose eigenvalues are known in closed form. The good runs compare the
 * integrals, the reduced matrices and the damping in the core's state with hand calculation. The
 * bad ones change a file or a setting and look for a piece of the error text. The last test goes
 * below the pipeline and compares the partitioned stiffness blocks with the full matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/flexiblebodytool/core/dof_partition.h"
#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"
#include "testsupport/temp_directory.h"

namespace {

using JorvakGUI::FlexibleBodyToolCore;
using JorvakGUI::PipelineInput;

// Two nodes of 1 kg on a spring along x (k 100) and the one mode that stretches it.
struct TwoNodeFiles {
  // Writing the files is the whole effect, and the object keeps nothing. Constructing another one
  // on the same directory restores files that were overwritten in between.
  explicit TwoNodeFiles(const jorvak_test::TestDirectory &dir) {
    jorvak_test::writeFile(dir / "nodes.asc", "-0.5 0.2 0.1\n0.5 0.2 0.1\n");
    jorvak_test::writeFile(dir / "mass.asc", "1\n1\n");
    // One-based triplets of the upper triangle. DOFs without stiffness still get a diagonal entry
    // of 0, and the coupling (1, 4) is not repeated as (4, 1).
    jorvak_test::writeFile(dir / "stiffness.asc", "1 1 100\n1 4 -100\n2 2 0\n3 3 0\n4 4 100\n5 5 0\n6 6 0\n");
    // With h = 1/√2 the modal mass is h² + h² = 1. Writing 17 digits lets the double come back
    // unchanged from the text.
    const double h = 1 / std::sqrt(2.0);
    std::ostringstream mode;
    mode.precision(17);
    mode << -h << "\n0\n0\n" << h << "\n0\n0\n";
    jorvak_test::writeFile(dir / "mode.asc", mode.str());
    // One-based node numbers with 0 as the end mark; the core turns them into {0, 1, −1}.
    jorvak_test::writeFile(dir / "indices.asc", "1\n2\n0\n");
  }
};

// Turning component mode synthesis off makes the mode file the only source of shapes. The names go
// in with quotes around them, the output name too, while run() returns its path without any.
PipelineInput externalWithModeFile(const jorvak_test::TestDirectory &dir) {
  PipelineInput in;
  in.source = PipelineInput::Source::externalFE;
  in.external = {"\"" + dir / "nodes.asc" + "\"", "\"" + dir / "mass.asc" + "\"", "\"" + dir / "stiffness.asc" + "\""};
  in.componentModeSynthesis = false;
  in.modeShapes.modeShapeMatrix = "\"" + dir / "mode.asc" + "\"";
  in.glimra = {true, "\"" + dir / "indices.asc" + "\""};
  in.output.inputDataFileName = "\"" + dir / "two" + "\"";
  return in;
}

TEST(ExternalPipeline, LumpedMassesAndAGivenMode) {
  jorvak_test::TestDirectory dir("fbt-external-");
  TwoNodeFiles files(dir);
  FlexibleBodyToolCore core;
  EXPECT_EQ(core.run(externalWithModeFile(dir)), dir / "two.h5");
  const auto &s = core.getState();
  EXPECT_EQ(s.mass, 2);
  // Both nodes weigh 1 kg and share y = 0.2 and z = 0.1, so the first moments are 2 · 0.2 and 2 ·
  // 0.1.
  EXPECT_NEAR(s.positionIntegral(1), 0.4, 1e-15);
  EXPECT_NEAR(s.positionIntegral(2), 0.2, 1e-15);
  // Sums of m · r · rᵀ over the nodes: xx is 2 · 0.5² = 0.5, yy is 2 · 0.2² = 0.08 and yz is 2 ·
  // 0.2 · 0.1 = 0.04. The xy and xz terms cancel because x changes sign between the nodes.
  const double ppi[3][3] = {{0.5, 0, 0}, {0, 0.08, 0.04}, {0, 0.04, 0.02}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.positionPositionIntegral(i, j), ppi[i][j], 1e-15) << i << j;
  // The single nonzero term is x against the x motion: (−0.5)(−h) + 0.5 · h = h. With y or z as
  // the factor the two nodes cancel.
  for (int i = 0; i < 3; ++i)
    for (int d = 0; d < 3; ++d) EXPECT_NEAR(s.positionShapeFunctionIntegral[i](d, 0), i == 0 && d == 0 ? 0.70710678118654757 : 0, 1e-15);
  ASSERT_EQ(s.stiffnessMatrix.size(), 1);
  // The mode stretches the spring by 2h = √2, so the reduced stiffness is 100 · 2 = 200.
  EXPECT_NEAR(s.stiffnessMatrix(0, 0), 200, 1e-12);
  EXPECT_EQ(s.glimraIndices, (std::vector<int>{0, 1, -1}));
  // No damping is set in the input, so the matrix stays empty rather than becoming a 1 × 1 zero.
  EXPECT_EQ(s.dampingMatrix.size(), 0);
}

// Three nodes on springs along x, y and z (100, 200, 400) with unit masses: the free modes
// 4–7 of the nine are those of 100, 200, 300 and 400; modal and proportional damping.
void writeChains(const jorvak_test::TestDirectory &dir) {
  // The directions do not couple, so each is a free chain of three unit masses with the
  // eigenvalues 0, k and 3k. Together they give 0, 0, 0, 100, 200, 300, 400, 600 and 1200.
  jorvak_test::writeFile(dir / "nodes.asc", "0 0 0\n1 0 0\n2 0 0\n");
  std::ostringstream K, M;
  const double k[3] = {100, 200, 400};
  for (int node = 0; node < 3; ++node)
    for (int d = 0; d < 3; ++d) {
      const int g = 3 * node + d + 1;
      // The middle node hangs on two springs, the end nodes on one each.
      const double diagonal = node == 1 ? 2 * k[d] : k[d];
      K << g << " " << g << " " << diagonal << "\n";
      M << g << " " << g << " 1\n";
      if (node < 2) {
        K << g << " " << g + 3 << " " << -k[d] << "\n";
        // The zero couplings bring the mass file to the same 15 lines as the stiffness file, nine
        // diagonal entries and six couplings. A triplet mass file with fewer lines is refused.
        M << g << " " << g + 3 << " 0\n";
      }
    }
  jorvak_test::writeFile(dir / "stiffness.asc", K.str());
  jorvak_test::writeFile(dir / "mass.asc", M.str());
}

TEST(ExternalPipeline, ComponentModeSynthesisOfThreeChains) {
  jorvak_test::TestDirectory dir("fbt-external-");
  writeChains(dir);
  struct Case {
    const char *name;
    std::vector<double> modal;
    double beta;
  };
  // The cases separate the two kinds of damping: a single modal ratio that has to hold for all
  // four modes, or β with no modal ratio at all.
  for (const Case &c : {Case{"modal damping", {0.02}, 0}, Case{"proportional damping", {}, 1e-3}}) {
    SCOPED_TRACE(c.name);
    PipelineInput in;
    in.source = PipelineInput::Source::externalFE;
    in.external = {"\"" + dir / "nodes.asc" + "\"", "\"" + dir / "mass.asc" + "\"", "\"" + dir / "stiffness.asc" + "\""};
    // Mode numbers count from 1 in ascending order, so 1 to 3 are the rigid shifts and are left
    // out.
    in.cms.normalModeNumbers = {4, 5, 6, 7};
    in.damping.modalDamping = c.modal;
    in.damping.proportionalDampingBeta = c.beta;
    in.output.inputDataFileName = dir / "chains";
    FlexibleBodyToolCore core;
    core.run(in);
    const auto &s = core.getState();
    ASSERT_EQ(s.stiffnessMatrix.size(), 4);
    const double lambda[4] = {100, 200, 300, 400};
    for (int i = 0; i < 4; ++i) {
      double m = 0;
      for (int d = 0; d < 3; ++d) m += s.shapeFunctionShapeFunctionIntegral[d][d](i, i);
      EXPECT_NEAR(s.stiffnessMatrix(i, i) / m, lambda[i], 1e-9 * lambda[i]) << i;
      for (int j = 0; j < 4; ++j) {
        // Modal damping gives 2 · 0.02 · √λ for modes of unit modal mass, such as 0.4 for λ = 100,
        // and nothing off the diagonal. Proportional damping is β times the reduced stiffness, 0.1
        // for the same mode.
        const double expected = c.modal.empty() ? 1e-3 * s.stiffnessMatrix(i, j) : (i == j ? 0.04 * std::sqrt(lambda[i]) : 0);
        EXPECT_NEAR(s.dampingMatrix(i, j), expected, 1e-9) << i << ", " << j;
      }
    }
  }
}

struct BadCase {
  const char *name;
  std::string file, text, message;
  bool modeFile{true};
};

// Bad input stops the run with a message naming file and line or field; an earlier file
// of the output's name is kept.
TEST(ExternalPipeline, BadInputIsRefusedAndTheOldFileKept) {
  // The number of columns selects the format. Three columns in the nodes file are plain
  // coordinates and four begin with a node number; one column in the mass file holds lumped masses
  // and three hold triplets. The mass text with DOF 7 keeps seven lines like the stiffness file,
  // so it is not turned away for its length before the index is looked at.
  const std::vector<BadCase> cases = {
      {"triplet index 0", "stiffness.asc", "1 1 100\n0 4 -100\n6 6 0\n", "stiffness.asc:2: the entry (0, 4) lies outside"},
      {"triplet index beyond the DOFs", "stiffness.asc", "1 1 100\n1 7 -100\n", "stiffness.asc:2: the entry (1, 7) lies outside"},
      {"square mass", "mass.asc", "1 0\n0 1\n", "lumped mass approach not available"},
      {"mode rows", "mode.asc", "1\n0\n0\n", "mode.asc: 3 rows; the model has 6 DOFs"},
      {"nodes columns", "nodes.asc", "1 2\n3 4\n", "nodes.asc:1: 2 columns"},
      {"number in the nodes", "nodes.asc", "0 0 x\n", "nodes.asc:1: 'x' is not a number"},
      {"index beyond the nodes", "indices.asc", "1\n3\n0\n", "indices.asc:2: index 3 is no node"},
      {"mass triplet beyond the DOFs", "mass.asc", "1 1 1\n7 7 1\n2 2 0\n3 3 0\n4 4 1\n5 5 0\n6 6 0\n",
       "mass.asc:2: the entry (7, 7) lies outside the model's DOFs 1 ... 6"},
      {"unsymmetric mass", "mass.asc", "1 1 1\n1 4 0.5\n2 2 0\n4 1 0.25\n3 3 0\n4 4 1\n5 5 0\n6 6 0\n",
       "mass.asc:4: the mass matrix is not symmetric: the entry (4, 1) is 0.25, the entry (1, 4) on line 2 is 0.5"},
      {"coordinate beyond a double", "nodes.asc", "-0.5 0.2 0.1\n1e999 0.2 0.1\n",
       "nodes.asc:2: '1e999' is not a number (expected decimal numbers separated by blanks, ',' or ';'): it lies beyond the range"},
      {"node number beyond the table", "nodes.asc", "1 -0.5 0.2 0.1\n2000000000 0.5 0.2 0.1\n",
       "nodes.asc:2: node number 2000000000 is beyond 10000000"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    jorvak_test::TestDirectory dir("fbt-external-");
    TwoNodeFiles files(dir);
    FlexibleBodyToolCore core;
    // The same core does three runs: a good one, one with a single file overwritten, and another
    // good one with the files restored. What a failed run leaves in the state must therefore not
    // disturb the next.
    core.run(externalWithModeFile(dir));
    jorvak_test::writeFile(dir / c.file, c.text);
    try {
      core.run(externalWithModeFile(dir));
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    // The earlier file stays; a good run after the failure is as the first.
    TwoNodeFiles again(dir);
    core.run(externalWithModeFile(dir));
    EXPECT_EQ(core.getState().mass, 2);
  }
}

// Mass triplets in another order than the stiffness file's: each value at its own (row,
// column), not at the position of the stiffness entry of the same line.
TEST(ExternalPipeline, MassTripletsInTheirOwnOrder) {
  jorvak_test::TestDirectory dir("fbt-external-");
  TwoNodeFiles files(dir);
  // The rows that tell are 1 and 3. Taken by line, the value 2.5 of the third line would land on
  // the stiffness entry (2, 2), and (4, 4) would get the 0 of the fifth line.
  jorvak_test::writeFile(dir / "mass.asc", "4 4 2.5\n1 4 3.25\n1 1 2.5\n2 2 0\n3 3 0\n5 5 0\n6 6 0\n");
  FlexibleBodyToolCore core;
  core.extfe({dir / "nodes.asc", dir / "mass.asc", dir / "stiffness.asc"});
  const auto &rows = core.getState().massMatrixRows;
  ASSERT_EQ(rows.size(), 6u);
  // Rows and columns are zero-based and hold the upper triangle: the coupling 3.25 appears in row
  // 0 but not in row 3. A given 0 stays as an entry, as row 1 shows.
  EXPECT_EQ(rows[0], (std::map<int, double>{{0, 2.5}, {3, 3.25}}));
  EXPECT_EQ(rows[3], (std::map<int, double>{{3, 2.5}}));
  EXPECT_EQ(rows[1], (std::map<int, double>{{1, 0}}));
}

TEST(ExternalPipeline, ModeNumbersOutsideTheProblem) {
  jorvak_test::TestDirectory dir("fbt-external-");
  writeChains(dir);
  // The model has nine DOFs. Numbers start at 1, so 0 is refused, and 9 is refused as well.
  for (const std::vector<int> &modes : {std::vector<int>{0}, std::vector<int>{9}}) {
    PipelineInput in;
    in.source = PipelineInput::Source::externalFE;
    in.external = {dir / "nodes.asc", dir / "mass.asc", dir / "stiffness.asc"};
    in.cms.normalModeNumbers = modes;
    in.output.inputDataFileName = dir / "chains";
    FlexibleBodyToolCore core;
    EXPECT_THROW(core.run(in), std::runtime_error) << modes[0];
  }
}

} // namespace

namespace {

// Interface settings outside the model are refused before anything is computed from them.
TEST(ExternalPipeline, InterfaceSettingsOutsideTheModel) {
  jorvak_test::TestDirectory dir("fbt-external-");
  writeChains(dir);
  using JorvakGUI::CMSInterface;
  // Weights that are left out stay empty, which is accepted; a list that is given needs one weight
  // per node.
  auto entry = [](std::vector<int> nodes, bool single, std::vector<double> weights = {}) {
    CMSInterface e;
    e.nodeNumbers = nodes;
    e.reduceToSingleNode = single;
    e.weights = weights;
    return e;
  };
  struct Case {
    const char *name;
    std::vector<CMSInterface> interfaces;
    std::string message;
  };
  // Node numbers are one-based, so 4 is the first one outside the three-node model. In the last
  // case the nodes lie on the x axis: a turn about that axis moves none of them, the system for
  // the single node is singular, and LAPACK's dposv fails because its matrix is not positive
  // definite. The message is compared up to the equals sign, leaving the info value open.
  const std::vector<Case> cases = {
      {"node in two interfaces", {entry({1}, false), entry({1, 2}, false)}, "node 1 is listed more than once"},
      {"unknown node", {entry({4}, false)}, "node 4 is not a node of the model"},
      {"mixed single-node flags", {entry({1}, true), entry({3}, false)}, "either every interface is reduced"},
      {"weights of another count", {entry({1, 2, 3}, true, {1, 2})}, "2 weights for 3 interface nodes"},
      {"nodes on one line", {entry({1, 2, 3}, true)}, "dposv exited with info="},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    PipelineInput in;
    in.source = PipelineInput::Source::externalFE;
    in.external = {dir / "nodes.asc", dir / "mass.asc", dir / "stiffness.asc"};
    in.cms.interfaces = c.interfaces;
    in.output.inputDataFileName = dir / "chains";
    FlexibleBodyToolCore core;
    try {
      core.run(in);
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A triplet mass file shorter than the stiffness file.
  jorvak_test::writeFile(dir / "short.asc", "1 1 1\n2 2 1\n");
  // The stiffness file has 15 lines against two here; the error names the last line of the mass
  // file.
  PipelineInput in;
  in.source = PipelineInput::Source::externalFE;
  in.external = {dir / "nodes.asc", dir / "short.asc", dir / "stiffness.asc"};
  in.output.inputDataFileName = dir / "chains";
  try {
    FlexibleBodyToolCore().run(in);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("short.asc:2: the mass matrix has 2 lines"), std::string::npos) << e.what();
  }
}

// The blocks of the partition equal the dense matrix indexed by the DOF lists.
TEST(ExternalPipeline, BlocksEqualTheIndexedMatrix) {
  jorvak_test::TestDirectory dir("fbt-external-");
  writeChains(dir);
  FlexibleBodyToolCore core;
  core.extfe({dir / "nodes.asc", dir / "mass.asc", dir / "stiffness.asc"});
  auto &s = core.getState();
  // Of the nine DOFs, DOF 2 of node 3 is held and the three of node 2 form the interface. That
  // leaves five inner ones: three of node 1 and two of node 3.
  const JorvakGUI::DofPartition p = JorvakGUI::partitionDofs(s, {{{3}, {2}}}, {{2}});
  const int nI = static_cast<int>(p.innerList.size()), nB = static_cast<int>(p.interfaceList.size());
  ASSERT_EQ(nI, 5);
  ASSERT_EQ(nB, 3);
  // The two overloads differ in their result: the inner block comes back as sparse rows of its
  // upper triangle, the inner-interface block as a dense nI × nB matrix.
  const JorvakGUI::RowAssembly Kii = JorvakGUI::reduceMat(s.stiffnessMatrixRows, nI, p.code, p.innerNumbering, 1);
  const talvix::MatV Kib = JorvakGUI::reduceMat(s.stiffnessMatrixRows, nI, nB, p.code, p.innerNumbering, p.interfaceNumbering);
  auto full = [&](int r, int c) { return s.sparseStiffnessMatrix(r, c); };
  for (int a = 0; a < nI; ++a) {
    for (int b = a; b < nI; ++b) {
      const auto it = Kii[a].find(b);
      // A pair missing from the sparse row stands for zero, so it is compared as 0.0 rather than
      // skipped.
      EXPECT_EQ(it == Kii[a].end() ? 0.0 : it->second, full(p.innerList[a], p.innerList[b])) << a << ", " << b;
    }
    // The full rectangle is compared. For node 3 the pairs lie below the diagonal of the whole
    // matrix: zero-based (6, 3) has to give the −100 that the file holds as (3, 6).
    for (int b = 0; b < nB; ++b) EXPECT_EQ(Kib(a, b), full(p.innerList[a], p.interfaceList[b])) << a << ", " << b;
  }
}

} // namespace
