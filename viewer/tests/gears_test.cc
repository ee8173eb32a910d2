// The gear shapes from the gear fixture, opened in a real main window: every point against
// numpy's evaluation of the gear formulas (1e-6 of the gear's size), the list sizes and the
// radii the flanks span.
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoShapeHints.h>
#include <algorithm>
#include <cmath>
#include "testsupport/python_reference.h"
#include "viewer/objects/bevel_gear.h"
#include "viewer/tests/shape_fixture.h"
#include "visualisation/gears.h"

namespace {

using glimra_test::ShapeTest;

// Doubles as scene lookup and test label: body names the gear in the fixture file and the test
// instance, reference is the argument handed to the Python script. The faces and lines counts are
// entries of the index lists, with the -1 end markers included, not numbers of polygons.
struct GearCase {
    const char *body, *reference;
    int points, faces, lines;
};

class Gear : public ShapeTest, public testing::WithParamInterface<GearCase> {};

TEST_P(Gear, PointsAndListsFollowTheFormulas) {
  const GearCase &c = GetParam();
  open("gears");
  GlimraGUI::RigidBody *gear = body(c.body);
  ASSERT_NE(gear, nullptr);
  auto *coord = nodes<SoCoordinate3>(gear).at(0);
  auto *faces = nodes<SoIndexedFaceSet>(gear).at(0);
  auto *lines = nodes<SoIndexedLineSet>(gear).at(0);
  ASSERT_TRUE(coord && faces && lines);
  EXPECT_EQ(coord->point.getNum(), c.points);
  EXPECT_EQ(faces->coordIndex.getNum(), c.faces);
  EXPECT_EQ(lines->coordIndex.getNum(), c.lines);
  // In Inventor index lists -1 ends a face or polyline, so the last entry must be -1 and each
  // other entry must name an existing point.
  for (const SoMFInt32 *list : {&faces->coordIndex, &lines->coordIndex}) {
    EXPECT_EQ((*list)[list->getNum() - 1], -1);
    for (int i = 0; i < list->getNum(); ++i)
      ASSERT_TRUE((*list)[i] >= -1 && (*list)[i] < c.points) << i;
  }

  auto reference = jorvak_test::pythonLines(GLIMRA_SHAPE_REFERENCE, {c.reference});
  if (std::string(c.reference) == "bevel") {
    // The eight solves, against scipy's brentq on the same residual.
    const double expected[8] = {-0.185491, -0.213324, 0.239314, 0.260379, -0.239314, -0.260379, 0.185491, 0.213324};
    for (int i = 0; i < 8; ++i)
      EXPECT_NEAR(std::stod(reference[0].at(i)), expected[i], 1e-6);
    // With the row of solves gone, row i again belongs to point i; left in, the count would be 763
    // against 762 and each comparison one row off.
    reference.erase(reference.begin());
  }
  ASSERT_EQ(static_cast<int>(reference.size()), c.points);
  // The largest absolute coordinate sets the scale of the tolerance, so a coordinate near zero is
  // not held to a fraction of itself.
  float size = 0;
  for (int i = 0; i < c.points; ++i)
    for (int k = 0; k < 3; ++k)
      size = std::max(size, std::abs(coord->point[i][k]));
  for (int i = 0; i < c.points; ++i)
    for (int k = 0; k < 3; ++k)
      ASSERT_TRUE(nearRel(coord->point[i][k], std::stod(reference[i][k]), size))
        << c.body << " point " << i << " axis " << k << ": " << coord->point[i][k] << " vs " << reference[i][k];
}

// The last argument turns the body's name into the test's suffix, so the names must be unique and
// hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, Gear,
                         testing::Values(GearCase{"external", "cylindrical", 572, 2985, 810},
                                         GearCase{"internal", "internal", 660, 4020, 960},
                                         GearCase{"planar", "planar", 302, 1110, 480},
                                         GearCase{"rack", "rack", 16, 60, 48},
                                         GearCase{"bevel", "bevel", 38 * 20 + 2, 199 * 20, 60 * 20}),
                         [](const testing::TestParamInfo<GearCase> &i) { return std::string(i.param.body); });

// Distance from the z axis; z is left out, so points on either face of a gear compare alike.
double radius(const SbVec3f &p) { return std::hypot(p[0], p[1]); }

TEST_F(ShapeTest, CylindricalGearFlanksRunFromBaseToTipCircle) {
  open("gears");
  auto *external = nodes<SoCoordinate3>(body("external")).at(0);
  for (int j = 0; j < 32; ++j)
    EXPECT_TRUE(radius(external->point[j]) > 0.112763 - 1e-6 && radius(external->point[j]) < 0.136 + 1e-6) << j;
  // Taken in runs of eight points, 0 and 8 open a run while 23 and 31 close one: two flanks run
  // outwards and two inwards.
  for (int j : {0, 8, 23, 31})
    EXPECT_NEAR(radius(external->point[j]), 0.112763, 1e-6);
  EXPECT_NEAR(radius(external->point[36 * 15]), 0.104, 1e-6);
  // Comparing the whole list also demands exactly one SOLID hint per gear. Inventor culls back
  // faces of solids by this ordering, so a wrong one would hide the visible side.
  auto solid = [this](const char *name) {
    std::vector<int> orderings;
    for (SoShapeHints *h : nodes<SoShapeHints>(body(name)))
      if (h->shapeType.getValue() == SoShapeHints::SOLID)
        orderings.push_back(h->vertexOrdering.getValue());
    return orderings;
  };
  EXPECT_EQ(solid("external"), std::vector<int>{SoShapeHints::COUNTERCLOCKWISE});
  EXPECT_EQ(solid("internal"), std::vector<int>{SoShapeHints::CLOCKWISE});

  // A helical gear: both faces still run from the base to the tip circle.
  auto helical = add<Glimra::CylindricalGear>("helical");
  helical->setHelixAngle(0.3);
  auto *h = nodes<SoCoordinate3>(place(helical)).at(0);
  float lo = 1, hi = 0;
  for (int j = 0; j < 32; ++j) {
    lo = std::min<float>(lo, radius(h->point[j]));
    hi = std::max<float>(hi, radius(h->point[j]));
    // The 32 points are spread over both faces, hence the absolute value.
    EXPECT_NEAR(std::abs(h->point[j][2]), 0.025, 1e-7);
  }
  // The radii agree with a pitch radius of 0.12 grown by the helix: 0.12 / cos(0.3) = 0.12561, and
  // 0.016 more gives the tip's 0.14161.
  EXPECT_NEAR(lo, 0.11738, 1e-5);
  EXPECT_NEAR(hi, 0.14161, 1e-5);
}

TEST_F(ShapeTest, BevelGearFlankAAtTheLargeEnd) {
  open("gears");
  auto *coord = nodes<SoCoordinate3>(body("bevel")).at(0);
  const SbVec3f foot(-0.9315f, -10.0261f, 1.1201f), tip(-0.4008f, -11.3559f, 0.3608f);
  // Points 0 and 7 are the two ends of flank A. Point 23 is compared with the foot, not the tip,
  // because flank B is listed from tip to foot.
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(coord->point[0][k], foot[k], 1e-4);
    EXPECT_NEAR(coord->point[7][k], tip[k], 1e-4);
    // Flank B mirrors flank A in the plane x = 0.
    EXPECT_NEAR(coord->point[23][k], k == 0 ? -foot[k] : foot[k], 1e-4);
  }
}

// A pitch angle of 0 makes the root finder fail: caught and reported, nothing drawn.
TEST(BevelGearMesh, FlatConeIsRefusedWithAReason) {
  auto gear = Glimra::ObjectFactory::create<Glimra::BevelGear>();
  GlimraGUI::GearMesh mesh;
  std::string problem;
  EXPECT_FALSE(GlimraGUI::BevelGear::mesh(*gear, mesh, problem));
  EXPECT_NE(problem.find("pitch angle"), std::string::npos) << problem;
  EXPECT_TRUE(mesh.points.empty());
  gear->setPitchAngle(0.5);
  gear->setPressureAngle(1.5); // no flank reaches the tip cone
  // The refusal above left its reason in the string; kept, it would make a successful second call
  // look like a failure.
  problem.clear();
  const bool drawn = GlimraGUI::BevelGear::mesh(*gear, mesh, problem);
  // Either outcome passes, provided that a reason is given exactly when the mesh is refused.
  EXPECT_EQ(drawn, problem.empty());
}

}
