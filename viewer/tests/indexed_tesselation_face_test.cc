// Tessellation of planar contours into triangles, and the node's file form.
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/SoOutput.h>
#include <Inventor/SoPrimitiveVertex.h>
#include <Inventor/actions/SoCallbackAction.h>
#include <Inventor/actions/SoWriteAction.h>
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <Inventor/nodes/SoShape.h>
#include <Inventor/nodes/SoTriangleStripSet.h>
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>
#include "viewer/scene/indexed_tesselation_face.h"
#include "viewer/tests/coin_helpers.h"
#include "viewer/tests/message_capture.h"

namespace {

using GlimraGUI::IndexedTesselationFace;

// The area the node's triangles cover in the x-y plane.
double area(SoNode *node) {
  // Sums the size of every triangle regardless of its orientation, so triangles that overlap add
  // up instead of cancelling out. A wrong double cover therefore shows as too large an area.
  double sum = 0;
  SoCallbackAction cba;
  cba.addTriangleCallback(
    SoShape::getClassTypeId(),
    [](void *data, SoCallbackAction *, const SoPrimitiveVertex *a, const SoPrimitiveVertex *b,
       const SoPrimitiveVertex *c) {
      // Half the cross product of two edges, with z ignored: corners (0,0), (4,0), (4,4) give |4*4
      // - 0*4| / 2 = 8, half of the outer square.
      const SbVec3f u = b->getPoint() - a->getPoint(), v = c->getPoint() - a->getPoint();
      *static_cast<double *>(data) += std::abs(u[0] * v[1] - u[1] * v[0]) / 2;
    },
    &sum);
  cba.apply(node);
  return sum;
}

// Builds a node and tessellates it at once. The fields have to be set before readChildren, which
// makes the children from them. The caller receives the node with one reference held and must
// unref it.
IndexedTesselationFace *face(const std::vector<SbVec3d> &points, const std::vector<int32_t> &index, int rule) {
  auto *f = new IndexedTesselationFace;
  f->ref();
  f->windingRule = rule;
  f->coordinate.setValues(0, static_cast<int>(points.size()), points.data());
  f->coordIndex.setValues(0, static_cast<int>(index.size()), index.data());
  f->readChildren(nullptr);
  return f;
}

// Squares of side 4 and (inside it) 2, both counter-clockwise unless `reverse`.
std::vector<SbVec3d> squares(bool reverseInner) {
  // The outer corners take indices 0 to 3 and the inner ones 4 to 7, which is the numbering
  // twoContours relies on.
  std::vector<SbVec3d> p = {{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}, {-2, 2, 0}};
  std::vector<SbVec3d> inner = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
  // Reversing the inner contour changes the winding number inside it from 1 + 1 = 2 to 1 - 1 = 0,
  // while the ring around it keeps 1.
  if (reverseInner)
    std::reverse(inner.begin(), inner.end());
  p.insert(p.end(), inner.begin(), inner.end());
  return p;
}

struct WindingCase {
    const char *name;
    std::vector<SbVec3d> points;
    std::vector<int32_t> index;
    // A plain int, so that a case can also pass a number outside the enumeration.
    int rule; // a WindingRule, or a value of none
    double area;
};

class Winding : public testing::TestWithParam<WindingCase> {};

TEST_P(Winding, AreaCovered) {
  const WindingCase &c = GetParam();
  IndexedTesselationFace *f = face(c.points, c.index, c.rule);
  EXPECT_NEAR(area(f), c.area, 1e-5);
  f->unref();
}

const std::vector<int32_t> twoContours = {0, 1, 2, 3, -1, 4, 5, 6, 7, -1};

// The expected areas come from 4 * 4 = 16 for the outer square and 2 * 2 = 4 for the inner. Odd
// winding leaves the ring, 16 - 4 = 12; nonzero fills all 16 unless the inner contour runs the
// other way. The names become part of the test names, so they must be unique and hold no spaces or
// dashes.
INSTANTIATE_TEST_SUITE_P(
  IndexedTesselationFace, Winding,
  testing::Values(WindingCase{"ringOdd", squares(false), twoContours, IndexedTesselationFace::ODD, 12},
                  WindingCase{"filledNonzero", squares(false), twoContours, IndexedTesselationFace::NONZERO, 16},
                  WindingCase{"ringNonzeroOpposite", squares(true), twoContours, IndexedTesselationFace::NONZERO, 12},
                  // Crossing contours need new vertices, which only a combine callback could
                  // make: the tessellator gives up and the node stays empty.
                  WindingCase{"crossingContoursGiveNothing",
                              {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}, {3, 1, 0}, {3, 3, 0}, {1, 3, 0}},
                              twoContours,
                              IndexedTesselationFace::ABS_GEQ_TWO,
                              0},
                  // No closing -1: the contour ends with the list; leading and double -1 change nothing.
                  WindingCase{"openEndAndExtraSeparators", squares(false), {-1, 0, 1, 2, 3, -1, -1, 4, 5, 6, 7},
                              IndexedTesselationFace::ODD, 12},
                  // An unknown rule counts as ABS_GEQ_TWO: of the nested squares the inner one.
                  WindingCase{"outOfRangeWindingRule", squares(false), twoContours,
                              9, 4}),
  [](const testing::TestParamInfo<WindingCase> &info) { return std::string(info.param.name); });

TEST(IndexedTesselationFace, DefaultFieldsGiveNoChildren) {
  auto *f = new IndexedTesselationFace;
  f->ref();
  f->readChildren(nullptr);
  EXPECT_EQ(f->getNumChildren(), 0);
  f->unref();
}

TEST(IndexedTesselationFace, TrianglesAsStripsOfThreeAndSinglePrecision) {
  IndexedTesselationFace *f = face({{0, 0, 0}, {1, 0, 0}, {0.1, 1, 0}}, {0, 1, 2}, IndexedTesselationFace::ODD);
  // One tessellation gives two children: the coordinates first, then the shape that uses them.
  ASSERT_EQ(f->getNumChildren(), 2);
  auto *coord = dynamic_cast<SoCoordinate3 *>(f->getChild(0));
  ASSERT_NE(coord, nullptr);
  ASSERT_EQ(coord->point.getNum(), 3);
  bool found = false;
  // The points are doubles in the field but floats in the child node. The cast is needed because
  // 0.1 as a float differs from 0.1 as a double. All three points are searched, so their order
  // does not matter.
  for (int i = 0; i < 3; ++i)
    found |= coord->point[i][0] == static_cast<float>(0.1);
  EXPECT_TRUE(found);
  // Either shape is accepted for the single triangle: a strip of 3 vertices, or a face set with 3
  // indices and the closing -1, hence 4 entries.
  if (auto *strip = dynamic_cast<SoTriangleStripSet *>(f->getChild(1))) {
    ASSERT_EQ(strip->numVertices.getNum(), 1);
    EXPECT_EQ(strip->numVertices[0], 3);
  } else {
    auto *fan = dynamic_cast<SoIndexedFaceSet *>(f->getChild(1));
    ASSERT_NE(fan, nullptr);
    EXPECT_EQ(fan->coordIndex.getNum(), 4);
  }
  // A second call appends a second tessellation.
  f->readChildren(nullptr);
  EXPECT_EQ(f->getNumChildren(), 4);
  f->unref();
}

TEST(IndexedTesselationFace, IndexPastThePointsIsSkippedWithWarning) {
  // Has to exist before face() runs, since the tessellation there issues the warning.
  glimra_test::MessageCapture warn(talvix::Atom::Warn);
  IndexedTesselationFace *f = face(squares(false), {0, 1, 2, 99, 3, -1}, IndexedTesselationFace::ODD);
  // Without the entry 99 the contour is 0, 1, 2, 3, the whole outer square. The inner points are
  // in the list but no index uses them.
  EXPECT_NEAR(area(f), 16, 1e-5);
  EXPECT_NE(warn.text().find("coordIndex entries not below the 8 points"), std::string::npos) << warn.text();
  f->unref();
}

TEST(IndexedTesselationFace, WrittenWithFieldsOnlyAndRebuiltOnRead) {
  IndexedTesselationFace *f = face(squares(false), twoContours, IndexedTesselationFace::ODD);
  const int children = f->getNumChildren();
  ASSERT_GT(children, 0);
  const std::string text = glimra_test::writeToString(f);
  EXPECT_NE(text.find("IndexedTesselationFace"), std::string::npos);
  EXPECT_NE(text.find("coordIndex"), std::string::npos);
  EXPECT_EQ(text.find("Coordinate3"), std::string::npos) << text;
  // Leaving the children out of the text must not remove them from the node in memory.
  EXPECT_EQ(f->getNumChildren(), children);

  SoInput in;
  in.setBuffer(text.data(), text.size());
  SoSeparator *read = SoDB::readAll(&in);
  ASSERT_NE(read, nullptr);
  // Keeps the scene alive while it is examined; the matching unref also releases the node read
  // from it.
  read->ref();
  auto *back = dynamic_cast<IndexedTesselationFace *>(read->getChild(0));
  ASSERT_NE(back, nullptr);
  // No readChildren call is made here: reading the text alone must have rebuilt the children from
  // the fields.
  EXPECT_EQ(back->getNumChildren(), children);
  EXPECT_NEAR(area(back), 12, 1e-5);
  read->unref();
  f->unref();
}

}
