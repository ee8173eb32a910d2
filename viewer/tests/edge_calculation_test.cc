// Edge calculation over small meshes: unique vertices, edge counts, crease, boundary and
// silhouette edges, and the shared cache with a second user that waits for the first.
#include <Inventor/nodes/SoCoordinate3.h>
#include <Inventor/nodes/SoIndexedFaceSet.h>
#include <Inventor/nodes/SoIndexedLineSet.h>
#include <Inventor/nodes/SoSeparator.h>
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>
#include "matrix/atom.h"
#include "viewer/scene/edge_calculation.h"
#include "viewer/tests/message_capture.h"

namespace {

using GlimraGUI::EdgeCalculation;

struct Mesh {
    std::vector<SbVec3f> points;
    std::vector<int32_t> triangles; // three indices per triangle
};

// A separator with the mesh as one indexed face set (referenced by the caller).
SoSeparator *build(const Mesh &m) {
  auto *sep = new SoSeparator;
  auto *coord = new SoCoordinate3;
  coord->point.setValues(0, static_cast<int>(m.points.size()), m.points.data());
  sep->addChild(coord);
  auto *faces = new SoIndexedFaceSet;
  std::vector<int32_t> index;
  for (std::size_t i = 0; i < m.triangles.size(); i += 3)
    index.insert(index.end(), {m.triangles[i], m.triangles[i + 1], m.triangles[i + 2], -1});
  faces->coordIndex.setValues(0, static_cast<int>(index.size()), index.data());
  sep->addChild(faces);
  sep->ref();
  return sep;
}

Mesh closedCube() {
  Mesh m;
  for (int i = 0; i < 8; ++i)
    m.points.emplace_back(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
  // Two triangles per side, counter-clockwise from outside.
  m.triangles = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                 2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
  return m;
}

// Two triangles sharing the edge (0,0,0)-(1,0,0), folded by angle (0: flat).
Mesh folded(double angle) {
  Mesh m;
  m.points = {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0},
              {0.5f, static_cast<float>(-std::cos(angle)), static_cast<float>(std::sin(angle))}};
  m.triangles = {0, 1, 2, 1, 0, 3};
  return m;
}

struct EdgeCase {
    const char *name;
    std::function<Mesh()> mesh;
    double creaseAngle;
    int vertices, edges, boundary, creases;
};

class Edges : public testing::TestWithParam<EdgeCase> {};

TEST_P(Edges, CountsOfMesh) {
  const EdgeCase &c = GetParam();
  SoSeparator *sep = build(c.mesh());
  EdgeCalculation calc(sep, false);
  calc.preproces(c.name);
  calc.calcCreaseEdges(c.creaseAngle);
  calc.calcBoundaryEdges();
  EXPECT_EQ(calc.uniqueVertexCount(), c.vertices);
  EXPECT_EQ(calc.edgeCount(), c.edges);
  EXPECT_EQ(calc.getBoundaryEdges().size(), 3u * c.boundary);
  EXPECT_EQ(calc.getCreaseEdges().size(), 3u * c.creases);
  EXPECT_EQ(calc.getCoordinates()->point.getNum(), c.vertices);
  EXPECT_EQ(calc.getSoCreaseEdge()->coordIndex.getNum(), 3 * c.creases);
  sep->unref();
}

INSTANTIATE_TEST_SUITE_P(
  EdgeCalculation, Edges,
  testing::Values(EdgeCase{"triangle", [] { return Mesh{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}}; }, 0.5, 3, 3, 3, 0},
                  // 12 cube edges fold by 90 degrees, the 6 face diagonals are flat.
                  EdgeCase{"closedCube", closedCube, 0.5, 8, 18, 0, 12},
                  EdgeCase{"fold90At1rad", [] { return folded(M_PI / 2); }, 1, 4, 5, 4, 1},
                  EdgeCase{"fold90At2rad", [] { return folded(M_PI / 2); }, 2, 4, 5, 4, 0},
                  EdgeCase{"flatNeverCrease", [] { return folded(0); }, 0, 4, 5, 4, 0},
                  // The second copy of a corner differs in its last bit: no merge, a seam.
                  EdgeCase{"lastBitSeam",
                           [] {
                             Mesh m = folded(0);
                             m.points.push_back({std::nextafter(1.0f, 2.0f), 0, 0});
                             m.triangles = {0, 1, 2, 4, 0, 3};
                             return m;
                           },
                           0.5, 5, 6, 6, 0},
                  // An edge of three triangles is neither crease nor boundary.
                  EdgeCase{"threeOnOneEdge",
                           [] {
                             Mesh m = folded(M_PI / 2);
                             m.points.push_back({0.5f, 0, -1});
                             m.triangles.insert(m.triangles.end(), {0, 1, 4});
                             return m;
                           },
                           0.1, 5, 7, 6, 0}),
  [](const testing::TestParamInfo<EdgeCase> &info) { return std::string(info.param.name); });

TEST(EdgeCalculation, CreaseEdgesTwiceListedTwice) {
  SoSeparator *sep = build(closedCube());
  EdgeCalculation calc(sep, false);
  calc.preproces("cube");
  calc.calcCreaseEdges(0.5);
  calc.calcCreaseEdges(0.5);
  EXPECT_EQ(calc.getCreaseEdges().size(), 2u * 3 * 12);
  sep->unref();
}

TEST(EdgeCalculation, SilhouetteOfCubeAlongZ) {
  SoSeparator *sep = build(closedCube());
  EdgeCalculation calc(sep, false);
  calc.preproces("cube");
  calc.calcShilouetteEdges(SbVec3f(0, 0, -1));
  // Seen along z, the four side faces are edge-on (product 0: they count) and the outline is
  // the ring of the four side-to-side edges plus the edges between front/back and the sides.
  const int n = calc.getSoShilouetteEdge()->coordIndex.getNum() / 3;
  EXPECT_GE(n, 4);
  // Every silhouette edge borders one side face, so none lies inside the front or back face.
  const SbVec3f *p = calc.getCoordinates()->point.getValues(0);
  const int32_t *idx = calc.getSoShilouetteEdge()->coordIndex.getValues(0);
  for (int e = 0; e < n; ++e) {
    const SbVec3f a = p[idx[3 * e]], b = p[idx[3 * e + 1]];
    EXPECT_FALSE(a[2] == b[2] && a[0] != b[0] && a[1] != b[1]) << "a face diagonal";
  }
  sep->unref();
}

TEST(EdgeCalculation, NotFiniteCornerSkipsItsTriangle) {
  Mesh m = folded(M_PI / 2);
  m.points.push_back({std::numeric_limits<float>::quiet_NaN(), 0, 0});
  m.triangles.insert(m.triangles.end(), {0, 1, 4});
  SoSeparator *sep = build(m);
  EdgeCalculation calc(sep, false);
  calc.preproces("nan");
  calc.calcCreaseEdges(1);
  EXPECT_EQ(calc.uniqueVertexCount(), 4);
  EXPECT_EQ(calc.getCreaseEdges().size(), 3u);
  sep->unref();
}

TEST(EdgeCalculation, EmptyGroupGivesEmptyData) {
  auto *sep = new SoSeparator;
  sep->ref();
  EdgeCalculation calc(sep, false);
  calc.preproces("empty");
  calc.calcCreaseEdges(0);
  calc.calcBoundaryEdges();
  EXPECT_EQ(calc.uniqueVertexCount(), 0);
  EXPECT_EQ(calc.getCoordinates()->point.getNum(), 0);
  sep->unref();
}

using InfoCapture = glimra_test::MessageCapture;

// Two users of one group with the cache, constructed on this thread (as the Inventor body
// does) and preprocessed at the same time on two threads: one computes, the other waits for the
// published entry and gets the same coordinate node. Whichever comes first, the gate closed on
// this thread is opened by the computing one.
TEST(EdgeCalculation, SecondCachedUserWaitsForTheFirst) {
  SoSeparator *sep = build(closedCube());
  for (int round = 0; round < 20; ++round) {
    std::unique_ptr<EdgeCalculation> a, b;
    InfoCapture infoA(talvix::Atom::Info);
    a = std::make_unique<EdgeCalculation>(sep, true);
    {
      InfoCapture infoB(talvix::Atom::Info);
      b = std::make_unique<EdgeCalculation>(sep, true);
      std::thread other([&] { a->preproces("cube", true); });
      b->preproces("cube", true);
      other.join();
      const std::string computed = "Calculating edges for cube!";
      const std::string waited = "Use cached data! Waiting for cached data to get ready!";
      const std::string ta = infoA.text(), tb = infoB.text();
      const bool aComputed = ta.find(computed) != std::string::npos;
      EXPECT_NE(aComputed, tb.find(computed) != std::string::npos) << ta << "|" << tb;
      EXPECT_NE((aComputed ? tb : ta).find(waited), std::string::npos) << ta << "|" << tb;
    }
    EXPECT_EQ(a->getCoordinates(), b->getCoordinates());
    EXPECT_EQ(b->edgeCount(), 18);
    EXPECT_EQ(a->edgeCount(), 18);
    a.reset();
    b.reset();
    EdgeCalculation::clearCache();
  }
  sep->unref();
}

}
