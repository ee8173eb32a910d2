// The neutral curve and surface contours of a linear external FFR body of twelve nodes on a
// wavy 4 × 3 grid with two random modes, in a turned frame of reference, at random states:
// frame velocities against J_T·u and time differences of the contour point, angular
// velocities against J_R·u and the floating frame, points at the node parameters; the
// neutral curves' and surfaces' own rules; the node-list files and the refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/bodies/contour_frame.h"
#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/utils/rotation.h"
#include "modules/flexiblebody/contours/neutral_linear_external_ffr_contours.h"
#include "modules/flexiblebody/contours/neutral_nurbs_curves.h"
#include "modules/flexiblebody/contours/neutral_nurbs_surfaces.h"
#include "modules/flexiblebody/ffr/flexible_body_linear_external_ffr.h"
#include "testsupport/captured_messages.h"
#include "testsupport/contour_frame_probe.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"
#include "testsupport/temp_directory.h"
#include "testsupport/test_seed.h"

using jorvak_test::errorOf;
using JorvakFlexibleBody::Contour1sNeutralLinearExternalFFR;
using JorvakFlexibleBody::Contour2sNeutralLinearExternalFFR;
using JorvakFlexibleBody::FlexibleBodyLinearExternalFFR;
using talvix::Mat3xV;
using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec2;
using talvix::Vec3;

namespace {

const int rowsU = 4, colsV = 3, nodeCount = rowsU * colsV, modes = 2;

// Node number of grid point (i, j): numbered from 1 along the rows.
int nodeOf(int i, int j) { return 1 + i * colsV + j; }

using jorvak_test::expectNear;
using jorvak_test::times;

class NeutralContoursTest : public jorvak_test::KernelTempDirTest {
 protected:
  SqrMat3 Q = Jorvak::BasicRotAKIy(0.4) * Jorvak::BasicRotAKIz(-0.7);
  std::unique_ptr<jorvak_test::EventSystem> sys;
  FlexibleBodyLinearExternalFFR *body{nullptr};
  Jorvak::FixedRelativeFrame *R{nullptr};
  Vec z;

  // The files of the body: nodes (i, j, 0.1·i·j), unit masses, random modes, springs on
  // every coordinate.
  static void writeFiles() {
    std::ostringstream u0, mij, phi, K;
    std::uniform_real_distribution<double> shape(-0.2, 0.2);
    for (int i = 0; i < rowsU; ++i)
      for (int j = 0; j < colsV; ++j) {
        u0 << i << " " << j << " " << 0.1 * i * j << "\n";
        mij << "1\n";
      }
    for (int r = 0; r < 3 * nodeCount; ++r)
      phi << shape(jorvak_test::randomEngine()) << " " << shape(jorvak_test::randomEngine()) << "\n";
    for (int k = 1; k <= nodeCount; ++k)
      for (int d = 1; d <= 3; ++d) K << k << "," << d << "," << k << "," << d << ",100\n";
    jorvak_test::writeFile("u0.dat", u0.str());
    jorvak_test::writeFile("mij.dat", mij.str());
    jorvak_test::writeFile("modeShapeMatrix.dat", phi.str());
    jorvak_test::writeFile("stiffnessMatrix.dat", K.str());
  }

  // The body in a turned, shifted frame of reference, ready for contours.
  void makeBody(int usedModes = modes) {
    writeFiles();
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    R = new Jorvak::FixedRelativeFrame("R", Vec3({0.3, -1, 2}), Q);
    sys->addFrame(R);
    body = new FlexibleBodyLinearExternalFFR("B");
    body->readFEMData(".", false);
    body->setNumberOfModes(usedModes);
    body->setFrameOfReference(R);
    sys->addObject(body);
  }
  // Initialised, at a random state: rigid motion, angles and modal coordinates and their rates.
  void randomState() {
    sys->initialize();
    std::uniform_real_distribution<double> any(-0.5, 0.5);
    const int n = body->getqSize();
    z.resize(2 * n);
    for (int i = 0; i < 2 * n; ++i) z(i) = any(jorvak_test::randomEngine());
    setState(z);
  }
  void setState(const Vec &state) { jorvak_test::setSystemState(*sys, state); }
  Vec velocities() const { return jorvak_test::velocityHalf(z); }
  std::unique_ptr<Jorvak::ContourFrame> frameOn(Jorvak::Contour *c, const Vec2 &zeta) {
    return jorvak_test::probeFrame(*c, zeta, body->getuSize(0));
  }
  // The frame's rates against the body: v = J_T·u = d/dt of the contour point at fixed
  // zeta, ω = J_R·u = the floating frame's.
  void expectRates(Jorvak::Contour *c, const Vec2 &zeta) {
    auto f = frameOn(c, zeta);
    const Vec u = velocities();
    const Vec3 v = f->evalVelocity();
    expectNear(times(f->evalJacobianOfTranslation(0), u), v, 1e-12, "J_T·u");
    const Vec3 om = body->getFloatingFrame()->evalAngularVelocity();
    expectNear(f->evalAngularVelocity(), om, 1e-15, "angular velocity");
    expectNear(times(f->evalJacobianOfRotation(0), u), om, 1e-12, "J_R·u");
    const Vec3 r0 = c->evalPosition(zeta);
    const double dt = 1e-7;
    Vec moved = z;
    for (int i = 0; i < u.size(); ++i) moved(i) += dt * u(i);
    setState(moved);
    expectNear((1 / dt) * (c->evalPosition(zeta) - r0), v, 1e-6, "time difference");
    setState(z);
  }
};

// The closed curve around the grid's boundary (ten nodes).
const std::vector<int> boundary = {nodeOf(0, 0), nodeOf(1, 0), nodeOf(2, 0), nodeOf(3, 0), nodeOf(3, 1),
                                   nodeOf(3, 2), nodeOf(2, 2), nodeOf(1, 2), nodeOf(0, 2), nodeOf(0, 1)};

talvix::VecInt vecInt(const std::vector<int> &v) {
  talvix::VecInt r(static_cast<int>(v.size()));
  for (size_t i = 0; i < v.size(); ++i) r(static_cast<int>(i)) = v[i];
  return r;
}

TEST_F(NeutralContoursTest, CurveFollowsTheBody) {
  struct Case {
    bool open;
    int modes;
  };
  // A body without modes: Jacobians of the six reference columns only.
  for (const Case &k : {Case{false, modes}, Case{true, modes}, Case{false, 0}}) {
    const bool open = k.open;
    SCOPED_TRACE(std::string(open ? "open" : "closed") + ", modes " + std::to_string(k.modes));
    makeBody(k.modes);
    auto *c = new Contour1sNeutralLinearExternalFFR("curve");
    c->setTransNodes(vecInt(boundary));
    c->setFrameOfReference(R);
    c->setOpenStructure(open);
    body->addContour(c);
    randomState();
    ASSERT_EQ(c->getModeShapeCurves().size(), static_cast<size_t>(k.modes));
    ASSERT_EQ(body->getuSize(0), 6 + k.modes);
    // No parameter grid of its own: everything is inside.
    EXPECT_TRUE(c->getEtaNodes().empty());
    EXPECT_FALSE(c->isZetaOutside(Vec2({-5, 0})));
    const int n = static_cast<int>(boundary.size());
    for (int i = 0; i < n; ++i) {
      const double eta = open ? static_cast<double>(i) / (n - 1) : static_cast<double>(i) / n;
      const int index = body->getNodeIndex(boundary[i]);
      expectNear(c->evalPosition(Vec2({eta, 0})), body->evalNodalPosition(index), 1e-12, "node " + std::to_string(i));
    }
    for (double eta : {0.0, 0.13, 0.5, 0.94}) {
      SCOPED_TRACE(eta);
      expectRates(c, Vec2({eta, 0}));
    }
    // The frame's columns: normal, unit tangent, second tangent; the binormal is minus R's z.
    auto f = frameOn(c, Vec2({0.3, 0}));
    const SqrMat3 &A = f->evalOrientation();
    const Vec3 t({A(0, 1), A(1, 1), A(2, 1)});
    expectNear(t, c->evalWs(Vec2({0.3, 0})), 1e-15, "tangent");
    EXPECT_NEAR(t(0) * t(0) + t(1) * t(1) + t(2) * t(2), 1, 1e-12);
  }
}

TEST_F(NeutralContoursTest, SurfaceFollowsTheBody) {
  for (bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "closed in u");
    makeBody();
    auto *c = new Contour2sNeutralLinearExternalFFR("surface");
    talvix::MatVI grid(rowsU, colsV);
    for (int i = 0; i < rowsU; ++i)
      for (int j = 0; j < colsV; ++j) grid(i, j) = nodeOf(i, j);
    c->setTransNodes(grid);
    c->setdegV(2);
    c->setOpenStructure(open);
    body->addContour(c);
    randomState();
    EXPECT_EQ(c->getuParameters().size(), open ? rowsU : rowsU + 3);
    EXPECT_EQ(c->getvParameters().size(), colsV);
    ASSERT_EQ(c->getModeShapeSurfaces().size(), static_cast<size_t>(modes));
    // Open: the nodes at their chord-length parameters.
    if (open)
      for (int i = 0; i < rowsU; ++i)
        for (int j = 0; j < colsV; ++j) {
          const Vec2 zeta({c->getuParameters()(i), c->getvParameters()(j)});
          expectNear(c->evalPosition(zeta), body->evalNodalPosition(nodeOf(i, j) - 1), 1e-12,
                     "node " + std::to_string(i) + "," + std::to_string(j));
        }
    for (const Vec2 &zeta : {Vec2({0.2, 0.3}), Vec2({0.7, 0.9}), Vec2({0.0, 0.5})}) {
      SCOPED_TRACE(zeta(0) + 10 * zeta(1));
      expectRates(c, zeta);
      auto f = frameOn(c, zeta);
      const SqrMat3 &A = f->evalOrientation();
      expectNear(Vec3({A(0, 0), A(1, 0), A(2, 0)}), c->evalWn(zeta), 1e-15, "normal column");
      expectNear(Vec3({A(0, 1), A(1, 1), A(2, 1)}), c->evalWs(zeta), 1e-15, "u column");
      expectNear(Vec3({A(0, 2), A(1, 2), A(2, 2)}), c->evalWt(zeta), 1e-15, "v column");
      // The columns are the directions of the parameter lines: central differences.
      const double h = 1e-6;
      for (int d = 0; d < 2; ++d) {
        Vec2 plus = zeta, minus = zeta;
        plus(d) += h;
        minus(d) -= h;
        Vec3 diff;
        if (zeta(d) < h) {  // at the edge one-sided, of second order as well
          Vec2 plus2 = zeta;
          plus2(d) += 2 * h;
          diff = 4.0 * c->evalPosition(plus) - c->evalPosition(plus2) - 3.0 * c->evalPosition(zeta);
        } else {
          diff = c->evalPosition(plus) - c->evalPosition(minus);
        }
        diff = (1 / std::sqrt(diff(0) * diff(0) + diff(1) * diff(1) + diff(2) * diff(2))) * diff;
        expectNear(diff, d == 0 ? c->evalWs(zeta) : c->evalWt(zeta), zeta(d) < h ? 1e-6 : 1e-7, "parameter line");
      }
    }
  }
}

// Node-list files: the curve takes the first column of the first line's matrix, the surface
// all of it; errors name the file.
TEST_F(NeutralContoursTest, NodeListFiles) {
  Contour1sNeutralLinearExternalFFR curve("curve");
  Contour2sNeutralLinearExternalFFR surface("surface");
  struct Case {
    const char *text;
    std::vector<int> curveNodes;
    int rows, cols;
  };
  for (const Case &k : {Case{"[4;5;6]\n[1;2]\n", {4, 5, 6}, 3, 1}, Case{"[4,5,6]", {4}, 1, 3},
                        Case{"[1,2,3;4,5,6]", {1, 4}, 2, 3}, Case{"[7,8,9]  \n", {7}, 1, 3}}) {
    SCOPED_TRACE(k.text);
    jorvak_test::writeFile("nodes.txt", k.text);
    curve.readTransNodes("nodes.txt");
    const talvix::VecInt got = curve.getTransNodes();
    ASSERT_EQ(got.size(), static_cast<int>(k.curveNodes.size()));
    for (int i = 0; i < got.size(); ++i) EXPECT_EQ(got(i), k.curveNodes[i]);
    surface.readTransNodes("nodes.txt");
    EXPECT_EQ(surface.getNumberOfTransNodesU(), k.rows);
    EXPECT_EQ(surface.getNumberOfTransNodesV(), k.cols);
  }
  EXPECT_EQ(errorOf([&] { curve.readTransNodes("absent.txt"); }), "Can not open file absent.txt");
  for (const char *bad : {"# nodes\n[1;2;3]\n", "[1;2] 3\n", "[1;x]\n"}) {
    SCOPED_TRACE(bad);
    jorvak_test::writeFile("bad.txt", bad);
    const std::string e = errorOf([&] { curve.readTransNodes("bad.txt"); });
    EXPECT_EQ(e.rfind("bad.txt:1: the node list is no integer matrix: ", 0), 0u) << e;
    EXPECT_EQ(curve.getTransNodes().size(), 1); // the last list, unchanged by the failure
  }
  talvix::MatVI same(2, 3);
  surface.setTransNodes(same);
  EXPECT_EQ(surface.getTransNodes()(1, 2), 0);
}

TEST_F(NeutralContoursTest, Refusals) {
  struct Case {
    const char *name;
    std::function<Jorvak::Contour *(Jorvak::Frame *)> contour;
    const char *message;
  };
  const Case cases[] = {
      {"curve node 99",
       [](Jorvak::Frame *R) {
         auto *c = new Contour1sNeutralLinearExternalFFR("curve");
         c->setTransNodes(vecInt({1, 2, 99, 4}));
         c->setFrameOfReference(R);
         return c;
       },
       "The node list names node 99 (entry 2), which the body does not have."},
      {"curve without frame of reference",
       [](Jorvak::Frame *) {
         auto *c = new Contour1sNeutralLinearExternalFFR("curve");
         c->setTransNodes(vecInt({1, 2, 3, 4}));
         return c;
       },
       "The neutral contour has no frame of reference (setFrameOfReference)."},
      {"surface node 99",
       [](Jorvak::Frame *) {
         auto *c = new Contour2sNeutralLinearExternalFFR("surface");
         talvix::MatVI grid(2, 2);
         grid(0, 0) = 1;
         grid(0, 1) = 2;
         grid(1, 0) = 99;
         grid(1, 1) = 4;
         c->setTransNodes(grid);
         return c;
       },
       "The node list names node 99 (row 1, column 0), which the body does not have."},
      {"surface without nodes", [](Jorvak::Frame *) { return new Contour2sNeutralLinearExternalFFR("surface"); },
       "(GeneralMatrix:: The number of rows or columns of the matrix is zero!)"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    makeBody();
    body->addContour(k.contour(R));
    EXPECT_EQ(errorOf([&] { sys->initialize(); }), k.message);
  }
}

// The neutral curves' own rules on the body's nodes.
TEST_F(NeutralContoursTest, NeutralCurveRules) {
  makeBody();
  randomState();
  const talvix::VecInt nodes = vecInt({1, 2, 3, 4, 5});
  // Node numbers are the body's: number 1 is its first node (index 0).
  JorvakFlexibleBody::NeutralNurbsPosition1s position(body, nodes, 0, 0, 1, 3, true);
  position.computeCurve(false);
  expectNear(position.evalPosition(0), body->evalNodalPosition(0), 1e-13, "first node");
  EXPECT_EQ(position.getuVec().size(), 5);
  // While the binormal is unset the second tangent is zero; one not perpendicular to the
  // tangent gives a second tangent shorter than 1.
  expectNear(position.evalWt(0.4), Vec3(), 0, "unset binormal");
  const Vec3 t = position.evalWs(0.4);
  position.setBinormalDir(Vec3({t(0) + 1, t(1), t(2)}));
  const Vec3 w = position.evalWt(0.4);
  EXPECT_LT(w(0) * w(0) + w(1) * w(1) + w(2) * w(2), 1);
  EXPECT_EQ(errorOf([&] { position.setBinormalDir(Vec3()); }),
            "(NeutralNurbsPosition1s::setBinormalDir): the binormal direction has no length or is not finite.");
  // A closed curve has n + degU parameters; a refit after a reset follows the new state, the
  // local-position curve is read without one.
  JorvakFlexibleBody::NeutralNurbsVelocity1s velocity(body, nodes, 0, 0, 1, 3, false);
  velocity.computeCurve(false);
  EXPECT_EQ(velocity.getuVec().size(), 8);
  // Each rebuild of the local-position list is written to the Info stream.
  plexary_test::CapturedMessages captured;
  JorvakFlexibleBody::NeutralNurbsLocalPosition1s local(body, nodes, 0, 0, 1, 3, true);
  local.computeCurve(false);
  EXPECT_EQ(captured.str().rfind("neutralLocalPosition[", 0), 0u) << captured.str();
  const Vec3 before = local.evalLocalPosition(0);
  Vec moved = z;
  moved(6) += 0.3;
  setState(moved);
  local.resetUpToDate();
  velocity.resetUpToDate();
  expectNear(local.evalLocalPosition(0), before, 0, "without refresh");
  expectNear(velocity.evalVelocity(0), body->evalNodalVelocity(0), 1e-13, "refit velocity");
  // Coinciding nodes have no tangent.
  JorvakFlexibleBody::NeutralNurbsPosition1s same(body, vecInt({1, 1, 1, 1}), 0, 0, 1, 3, true);
  same.computeCurve(false);
  const std::string noTangent = errorOf([&] { std::cout << same.evalWs(0.5)(0); });
  EXPECT_EQ(
      noTangent.rfind("(NeutralNurbsPosition1s::evalWs): the curve through the nodes has no tangent at s = 0.5", 0), 0u)
      << noTangent;
  // A node the body lacks; a degree too high for the nodes.
  JorvakFlexibleBody::NeutralNurbsPosition1s absent(body, vecInt({1, 2, 30, 4}), 0, 0, 1, 3, true);
  EXPECT_EQ(errorOf([&] { absent.computeCurve(false); }),
            "The neutral curve's node list names node 30 (entry 2), which the body does not have.");
  JorvakFlexibleBody::NeutralNurbsPosition1s few(body, vecInt({1, 2, 3}), 0, 0, 1, 3, true);
  EXPECT_EQ(errorOf([&] { few.computeCurve(false); }),
            "The degree specified should be smaller or equal than Q.rows()-1\n");
  // Surfaces: parameters that do not fit the grid, a grid without nodes.
  talvix::MatVI grid(2, 2);
  grid(0, 0) = 1;
  grid(0, 1) = 2;
  grid(1, 0) = 4;
  grid(1, 1) = 5;
  JorvakFlexibleBody::NeutralNurbsPosition2s surface(body, grid, 0, 1, 1, true);
  EXPECT_EQ(errorOf([&] { surface.computeCurve(false); }).rfind("(NurbsCurve::globalInterpH: In the U direction", 0),
            0u);
  // A grid of one node many times has no normal.
  talvix::MatVI one(2, 2);
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) one(i, j) = 1;
  JorvakFlexibleBody::NeutralNurbsPosition2s point(body, one, 0, 1, 1, true);
  talvix::VecV uk(2);
  uk(1) = 1;
  point.setuParameters(uk);
  point.setvParameters(uk);
  point.computeCurve(false);
  EXPECT_EQ(
      errorOf([&] {
        point.evalWn(Vec2({0.5, 0.5}));
      }).rfind("(NeutralNurbsPosition2s::evalWn): the surface through the nodes has no direction at (0.5, 0.5)", 0),
      0u);
  EXPECT_EQ(errorOf([&] { JorvakFlexibleBody::NeutralNurbsVelocity2s empty(body, talvix::MatVI(), 0, 1, 1, true); }),
            "(GeneralMatrix:: The number of rows or columns of the matrix is zero!)");
}

} // namespace
