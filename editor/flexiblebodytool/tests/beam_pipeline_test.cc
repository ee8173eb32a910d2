/*
 * Checks the beam source of the flexible body tool, first on its own and then through the whole
 * reduction. The direct tests call beam() and compare the assembled matrices, or the text of a
 * refusal, with values worked out by hand. The pipeline test gives run() a finer beam and a
 * directory of its own per case, then turns the reduced stiffness and mass left in the core's
 * state into frequencies. The tests start from one set of default values and edit what they need.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"
#include "testsupport/temp_directory.h"

namespace {

using JorvakGUI::BeamInput;
using JorvakGUI::CMSInput;
using JorvakGUI::FlexibleBodyToolCore;
using JorvakGUI::PipelineInput;

// The beam page's defaults.
BeamInput defaultBeam() {
  // No deformation is switched on here, and beam() throws for the input as it stands; a caller
  // sets tension or bendingAboutZAxis first.
  BeamInput b;
  b.numberOfNodes = 3;
  b.length = 1;
  b.crossSectionArea = 1e-4;
  b.momentOfInertia(0) = 1e-10;
  b.momentOfInertia(1) = 1e-10;
  b.momentOfInertia(2) = 0;
  b.youngsModulus = 2e11;
  b.density = 7870;
  return b;
}

// Ip()[r] and Ip()[r + 1] bound the entries of row r, Jp() holds their columns. Going by the
// stored pattern keeps explicit zeros visible. Columns left of the diagonal do not turn up: row 1
// of the three-node beam lists columns 1 and 2, not 0.
std::map<int, double> rowOf(const talvix::SymSparseMat &A, int r) {
  std::map<int, double> row;
  for (int q = A.Ip()[r]; q < A.Ip()[r + 1]; ++q) row[A.Jp()[q]] = A()[q];
  return row;
}

// Three nodes with tension only: the rows of the stiffness and mass parts, the explicit
// zeros of the other parts' pattern and the central stress difference of the middle node.
TEST(BeamSource, TensionRows) {
  BeamInput b = defaultBeam();
  b.tension = true;
  FlexibleBodyToolCore core;
  core.beam(b);
  const auto &s = core.getState();
  // Two elements share the length 1, so le = 0.5, EAl = 4e7 and the element mass me = 0.3935. The
  // middle node collects both elements, hence 2 · EAl = 8e7 on its diagonal.
  const double le = 0.5, EAl = 2e11 * 1e-4 / le, me = 7870 * 1e-4 * 1 / 2;
  ASSERT_EQ(s.sparseStiffnessMatrix.size(), 3);
  EXPECT_EQ(rowOf(s.sparseStiffnessMatrix, 0), (std::map<int, double>{{0, EAl}, {1, -EAl}}));
  EXPECT_EQ(rowOf(s.sparseStiffnessMatrix, 1), (std::map<int, double>{{1, 2 * EAl}, {2, -EAl}}));
  EXPECT_EQ(rowOf(s.sparseStiffnessMatrix, 2), (std::map<int, double>{{2, EAl}}));
  const auto m0 = rowOf(s.massMatrixParts[0], 1);
  EXPECT_DOUBLE_EQ(m0.at(1), 2 * me / 3);
  EXPECT_DOUBLE_EQ(m0.at(2), me / 6);
  EXPECT_EQ(rowOf(s.massMatrixParts[1], 1), (std::map<int, double>{{1, 0}, {2, 0}}));
  EXPECT_EQ(s.couplingMassParts[0].nonZeroElements(), 7);  // two 2 × 2 blocks meeting at (1, 1)
  // The strain at the middle node is (u2 − u0) / (2 · le), which gives −2e11 and 2e11 and no entry
  // for the node itself.
  const auto &stress = s.nodalStressOperators[1];
  EXPECT_EQ(stress.Ip()[1] - stress.Ip()[0], 2);
  EXPECT_DOUBLE_EQ(stress(0, 0), -2e11 / (2 * le));
  EXPECT_DOUBLE_EQ(stress(0, 2), 2e11 / (2 * le));
  // Each element is a line of two zero-based nodes closed by −1.
  EXPECT_EQ(s.glimraIndices, (std::vector<int>{0, 1, -1, 1, 2, -1}));
  EXPECT_DOUBLE_EQ(s.mass, 7870 * 1e-4);
}

TEST(BeamSource, BadInputIsRefused) {
  FlexibleBodyToolCore core;
  BeamInput none = defaultBeam();
  EXPECT_THROW(core.beam(none), std::runtime_error);
  // Each value named with its range and itself, in the runner's number form.
  const struct {
    std::function<void(BeamInput &)> edit;
    const char *message;
  } cases[] = {
      {[](BeamInput &b) { b.numberOfNodes = 1; }, "beam: numberOfNodes must be ≥ 2, not 1"},
      {[](BeamInput &b) { b.length = 0; }, "beam: length must be finite and > 0, not 0"},
      {[](BeamInput &b) { b.crossSectionArea = -1e-9; }, "beam: crossSectionArea must be finite and > 0, not -1e-09"},
      {[](BeamInput &b) { b.youngsModulus = NAN; }, "beam: youngsModulus must be finite and > 0, not nan"},
      {[](BeamInput &b) { b.density = INFINITY; }, "beam: density must be finite and > 0, not inf"},
  };
  for (const auto &c : cases) {
    BeamInput in = defaultBeam();
    // Without tension the beam would already be refused for having no deformation, whatever the
    // edit.
    in.tension = true;
    c.edit(in);
    try {
      core.beam(in);
      ADD_FAILURE() << c.message << ": not refused";
    } catch (const std::runtime_error &e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The frequencies of the reduced body: its coordinates are the kept eigenvectors, so the
// reduced stiffness and mass are diagonal.
std::vector<double> frequencies(const JorvakGUI::FlexibleBodyToolState &s) {
  std::vector<double> f;
  for (int i = 0; i < s.stiffnessMatrix.size(); ++i) {
    // The shape function integrals are split by direction, so the modal mass is the sum of the xx,
    // yy and zz parts.
    double m = 0;
    for (int k = 0; k < 3; ++k) m += s.shapeFunctionShapeFunctionIntegral[k][k](i, i);
    f.push_back(std::sqrt(s.stiffnessMatrix(i, i) / m) / (2 * M_PI));
  }
  return f;
}

// The entries of expected are compared from the lowest frequency on; the list may be shorter than
// the computed one.
struct BeamCase {
  const char *name;
  std::vector<JorvakGUI::BoundaryCondition> boundaryConditions;
  std::vector<int> interfaceNodes;
  std::vector<int> modes;
  CMSInput::NormalModes kind;
  std::vector<double> expected;
};

// 11 nodes bending about z, the page's other defaults, removal of 2 modes below 1 Hz.
TEST(BeamPipeline, FrequenciesOfTheReducedBeam) {
  // The continuous beam confirms the numbers: EI = 20 and ρA = 0.787 give √(EI / ρA) ≈ 5.041, so
  // the free beam starts at 22.373 / 2π · 5.041 ≈ 17.95 Hz and the one held at node 1 at 3.516 /
  // 2π · 5.041 ≈ 2.82 Hz.
  const std::vector<BeamCase> cases = {
      {"free modes", {}, {}, {1, 2, 3, 4, 5, 6}, CMSInput::NormalModes::freeBoundary, {17.95070036, 49.49093332, 97.08330215, 160.7134354}},
      {"node 1 fixed", {{{1}, {1, 2}}}, {}, {1, 2, 3, 4, 5, 6}, CMSInput::NormalModes::freeBoundary, {2.82096617}},
      {"interface node 1, fixed modes", {}, {1}, {1, 2, 3, 4}, CMSInput::NormalModes::fixedBoundary, {17.95730362}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    jorvak_test::TestDirectory dir("fbt-beam-");
    PipelineInput in;
    in.source = PipelineInput::Source::beam;
    in.beam = defaultBeam();
    in.beam.numberOfNodes = 11;
    in.beam.bendingAboutZAxis = true;
    in.cms.boundaryConditions = c.boundaryConditions;
    if (!c.interfaceNodes.empty()) {
      in.cms.interfaces.emplace_back();
      in.cms.interfaces.back().nodeNumbers = c.interfaceNodes;
    }
    in.cms.normalModeNumbers = c.modes;
    in.cms.normalModes = c.kind;
    // Bending in one plane leaves a free beam two rigid motions, a shift and a turn, near 0 Hz and
    // so below the threshold. Held at node 1 it has none, and its 2.82 Hz mode has to stay.
    in.damping.removeRigidBodyModes = true;
    in.damping.numberOfRigidBodyModes = 2;
    in.damping.frequencyThreshold = 1;
    in.output.inputDataFileName = dir / "beam";
    FlexibleBodyToolCore core;
    std::vector<std::string> warnings;
    core.setWarningCallback([&](const std::string &w) { warnings.push_back(w); });
    // The name is given without an extension; run() returns it with .h5 added.
    EXPECT_EQ(core.run(in), dir / "beam.h5");
    const auto f = frequencies(core.getState());
    ASSERT_GE(f.size(), c.expected.size());
    for (size_t k = 0; k < c.expected.size(); ++k) EXPECT_NEAR(f[k], c.expected[k], 1e-8 * c.expected[k]) << k;
    if (c.boundaryConditions.empty()) {
      EXPECT_EQ(warnings.size(), 2u);
    } else {
      EXPECT_TRUE(warnings.empty());
    }
  }
}

} // namespace
