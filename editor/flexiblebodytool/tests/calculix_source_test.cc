/*
 * Feeds the CalculiX source a generated result file of one ten-node tetrahedron together with its
 * mass and stiffness triplets, and checks what calculix() leaves in the core's state. The three
 * files share the stem tet and a directory, and the core is given just the .frd path. The error
 * cases edit the good result text by search and replace, so they depend on the exact spacing that
 * the generator writes. Values are chosen per node, component or DOF so that a misplaced one
 * shows.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "editor/flexiblebodytool/core/flexible_body_tool_core.h"
#include "testsupport/temp_directory.h"

namespace {

using JorvakGUI::FlexibleBodyToolCore;

// Four corners, then the midpoints of the edges 1-2, 2-3, 1-3, 1-4, 2-4 and 3-4.
const double tetNodes[10][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0},   {0, 0, 1},   {0.5, 0, 0},
                                {0.5, 0.5, 0}, {0, 0.5, 0}, {0, 0, 0.5}, {0.5, 0, 0.5}, {0, 0.5, 0.5}};

// A negative value such as -1.00000E+00 fills all 12 columns, while a positive one leaves a
// leading blank. That is how a number comes to touch the field before it.
std::string e12(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%12.5E", v);
  return b;
}

// The result file of one C3D10 (CalculiX type 6) with one mode, in the fixed-width layout
// where a negative number follows the node number without a blank.
std::string tetResultFile(int resultNodes, bool stress) {
  // resultNodes sets the count and the rows of the displacement block, while the mesh and the
  // stress block stay at ten nodes. A value other than 10 thus contradicts the mesh.
  std::ostringstream f;
  f << "    1C\n    2C                          10                                     1\n";
  for (int i = 0; i < 10; ++i) {
    // The edits in BadResultsAreLocatedErrors search for this run of blanks; a change of spacing
    // has to be made there too.
    f << " -1" << std::string(9, ' ') << i + 1;
    // x coordinates written as the negative of a negative zero would touch; use −x.
    for (int d = 0; d < 3; ++d) f << e12(d == 0 ? -tetNodes[i][d] : tetNodes[i][d]);
    f << "\n";
  }
  f << " -3\n    3C                           1                                     1\n";
  // An element takes one −1 line with its number and type and here two −2 lines, with nine nodes
  // and one.
  f << " -1         1    6    0    1\n -2         1         2         3         4         5         6         7         8         9\n";
  f << " -2        10\n -3\n";
  f << "  100CL  101 1.00000E+00          " << resultNodes << "                     2    1           1\n";
  f << " -4  DISP        4    1\n -5  D1          1    2    1    0\n -5  D2          1    2    2    0\n"
    << " -5  D3          1    2    3    0\n -5  ALL         1    2    0    0    1ALL\n";
  // Node n moves by (−0.1 n, 0, 0.5), so the x value tells the nodes apart.
  for (int i = 0; i < resultNodes; ++i) f << " -1" << std::string(9, ' ') << i + 1 << e12(-0.1 * (i + 1)) << e12(0) << e12(0.5) << "\n";
  f << " -3\n";
  if (stress) {
    f << "  100CL  102 1.00000E+00          10                     2    1           1\n";
    f << " -4  STRESS      6    1\n";
    for (const char *c : {"SXX", "SYY", "SZZ", "SXY", "SYZ", "SZX"}) f << " -5  " << c << "         1    4    1    1\n";
    for (int i = 0; i < 10; ++i) {
      f << " -1" << std::string(9, ' ') << i + 1;
      // Component c of node i + 1 is c + 0.01 · i, which makes the 60 stresses distinct.
      for (int c = 0; c < 6; ++c) f << e12(c + 0.01 * i);
      f << "\n";
    }
    f << " -3\n";
  }
  f << "9999\n";
  return f.str();
}

// Mass and stiffness triplets: a diagonal model of 30 DOFs.
void writeMatrices(const jorvak_test::TestDirectory &dir, int rows = 30) {
  // With rows = 0 each matrix file still gets one entry; this goes with the case of the empty
  // result file.
  if (rows == 0) {
    jorvak_test::writeFile(dir / "tet.mas", "1 1 0.25\n");
    jorvak_test::writeFile(dir / "tet.sti", "1 1 100\n");
    return;
  }
  std::ostringstream m, k;
  for (int g = 1; g <= rows; ++g) {
    m << g << " " << g << " 0.25\n";
    k << g << " " << g << " " << 100 * g << "\n";
  }
  jorvak_test::writeFile(dir / "tet.mas", m.str());
  jorvak_test::writeFile(dir / "tet.sti", k.str());
}

TEST(CalculixSource, TetrahedronResult) {
  jorvak_test::TestDirectory dir("fbt-ccx-");
  jorvak_test::writeFile(dir / "tet.frd", tetResultFile(10, true));
  writeMatrices(dir);
  FlexibleBodyToolCore core;
  // The path is passed in quotes here and bare in the other tests; both forms have to work.
  core.calculix({"\"" + dir / "tet.frd" + "\""});
  const auto &s = core.getState();
  ASSERT_EQ(s.numberOfNodes(), 10);
  EXPECT_EQ(s.nodalRelativePosition[1](0), -1);  // "1-1.00000E+00" read as two numbers
  EXPECT_EQ(s.modeShapeMatrix.rows(), 30);
  EXPECT_EQ(s.modeShapeMatrix.cols(), 1);
  // Row 3 · 4 is the x DOF of node 5, hence −0.1 · 5.
  EXPECT_DOUBLE_EQ(s.modeShapeMatrix(3 * 4, 0), -0.5);
  EXPECT_EQ(s.stressMatrix.rows(), 60);
  // Six components per node: row 6 · 2 + 3 is SXY of node 3, 3 + 0.01 · 2 = 3.02.
  EXPECT_DOUBLE_EQ(s.stressMatrix(6 * 2 + 3, 0), 3.02);
  // Each face lists its three corners, zero-based, and ends with −1; four faces make 16 entries.
  const std::vector<int> firstFaces = {1, 2, 3, -1, 0, 1, 3, -1};
  ASSERT_EQ(s.glimraIndices.size(), 16u);
  EXPECT_EQ(std::vector<int>(s.glimraIndices.begin(), s.glimraIndices.begin() + 8), firstFaces);
  EXPECT_EQ(s.sparseStiffnessMatrix.size(), 30);
  EXPECT_EQ(s.massMatrixParts[0](4, 4), 0.25);
}

// Each triplet of the .mas file lands at its own (row, column), whatever the order of the
// .sti file's lines.
TEST(CalculixSource, MassTripletsInTheirOwnOrder) {
  jorvak_test::TestDirectory dir("fbt-ccx-");
  jorvak_test::writeFile(dir / "tet.frd", tetResultFile(10, true));
  std::ostringstream m, k;
  for (int g = 1; g <= 30; ++g) {
    // The lines run from DOF 30 down to 1, against the order of the stiffness file. Placed by
    // line, DOF 1 would get 15 instead of 0.5.
    m << 31 - g << " " << 31 - g << " " << 0.5 * (31 - g) << "\n";
    k << g << " " << g << " 100\n";
  }
  jorvak_test::writeFile(dir / "tet.mas", m.str());
  jorvak_test::writeFile(dir / "tet.sti", k.str());
  FlexibleBodyToolCore core;
  core.calculix({dir / "tet.frd"});
  for (int g : {0, 4, 29}) EXPECT_EQ(core.getState().massMatrixParts[0](g, g), 0.5 * (g + 1)) << g;
}

TEST(CalculixSource, BadResultsAreLocatedErrors) {
  struct Case {
    const char *name;
    std::string frd;
    int matrixRows;
    std::string message;
  };
  std::string unknownType = tetResultFile(10, true);
  // The search text reaches as far as the type column, because the line of node 1 begins with the
  // same marker and number.
  unknownType.replace(unknownType.find(" -1         1    6"), 18, " -1         1    1");
  // The node block's count (line 2) and a coordinate of node 2 (line 4) changed.
  const auto withNodeCount = [](const std::string &count) {
    std::string f = tetResultFile(10, true);
    // Just the two digits of the count are replaced, so a longer number pushes the rest of the
    // line to the right.
    return f.replace(f.find("10                                     1"), 2, count);
  };
  std::string nanCoordinate = tetResultFile(10, true);
  // Node 1 has -0.00000E+00 as its x, so the first match is the x of node 2. The new text is 12
  // wide as well and leaves the other columns in place.
  nanCoordinate.replace(nanCoordinate.find("-1.00000E+00"), 12, "         nan");
  std::string twice = tetResultFile(10, true);
  twice.replace(twice.find(" -1         2"), 13, " -1         1");
  // An empty message marks a case that has to succeed. With 31 rows both matrix files run past DOF
  // 30, and the error is expected to name the stiffness file.
  const std::vector<Case> cases = {
      {"node count of a result block", tetResultFile(9, true), 30, "Number of nodes does not match."},
      {"element type", unknownType, 30, "Unknown element type."},
      {"no stress for the mode", tetResultFile(10, false) + "", 30, ""},
      {"stiffness beyond the DOFs", tetResultFile(10, true), 31, "tet.sti:31: the entry (31, 31) lies outside the model's DOFs 1 ... 30"},
      {"NaN coordinate", nanCoordinate, 30, "tet.frd:4: 'nan' is not a finite number"},
      {"node count of 2e9", withNodeCount("2000000000"), 30, "tet.frd:2: the node count 2000000000 is not 0 ... "},
      {"negative node count", withNodeCount("-5"), 30, "tet.frd:2: the node count -5 is not 0 ... "},
      {"node count beyond an int", withNodeCount("99999999999"), 30, "tet.frd:2: field 2 '99999999999' is out of the range of an int"},
      {"node given twice", twice, 30, "tet.frd: node number 1 is given twice."},
      {"empty result file", "", 0, "tet.frd: no nodes"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    jorvak_test::TestDirectory dir("fbt-ccx-");
    jorvak_test::writeFile(dir / "tet.frd", c.frd);
    writeMatrices(dir, c.matrixRows);
    FlexibleBodyToolCore core;
    if (c.message.empty()) {
      core.calculix({dir / "tet.frd"});
      // A result without a stress block is accepted and leaves the stress matrix empty.
      EXPECT_EQ(core.getState().stressMatrix.rows(), 0);
      continue;
    }
    try {
      core.calculix({dir / "tet.frd"});
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error &e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

} // namespace
