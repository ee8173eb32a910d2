// The node-set contour on a chain body (node i at (i + q(i), 0, 0), moving along x with
// u(i)) and its contacts with a plane and a cylinder: node numbers to indices, the frames it
// hands out, the refused frames and widths, the gaps and frames in closed form, the number
// of single contacts and which acceleration terms the laws let change.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "kernel/bodies/contour_frame.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/sphere.h"
#include "kernel/core/object_factory.h"
#include "xmlhelper/namespaces.h"
#include "modules/flexiblebody/contours/contact_pairing_flexible.h"
#include "modules/flexiblebody/contours/nodes_contacts.h"
#include "modules/flexiblebody/contours/nodes_contour.h"
#include "modules/flexiblebody/tests/test_bodies.h"
#include "modules/flexiblebody/tests/vectors.h"
#include "testsupport/contact_point_fixture.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using namespace JorvakFlexibleBody;
using jorvak_test::errorOf;
using jorvak_test::vec3;
using talvix::SqrMat3;
using talvix::Vec3;

namespace {

void expectNear(const Vec3 &a, const Vec3 &b, double tol) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a(i), b(i), tol) << "component " << i;
}

Vec3 column(const SqrMat3 &A, int j) { return vec3(A(0, j), A(1, j), A(2, j)); }

class NodesContourTest : public jorvak_test::KernelTempDirTest {
 protected:
  void build(int n, const std::vector<int> &numbers) {
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    body = new flexiblebody_test::ChainBody("chain", n, 1, 1);
    contour = new NodesContour("N");
    contour->setNodes(numbers);
    body->addContour(contour);
    sys->addObject(body);
  }
  void setState(const std::vector<double> &z) {
    for (size_t i = 0; i < z.size(); ++i) sys->getState()(static_cast<int>(i)) = z[i];
    sys->resetUpToDate();
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  flexiblebody_test::ChainBody *body{nullptr};
  NodesContour *contour{nullptr};
};

TEST_F(NodesContourTest, NodeNumbersBecomeIndicesAndUnknownOnesAreRefused) {
  build(6, {2, 4, 6});
  sys->initialize();
  EXPECT_EQ(contour->getNodes(), (std::vector<int>{1, 3, 5}));
  build(6, {2, 99, 6});
  const std::string text = errorOf([&] { sys->initialize(); });
  EXPECT_NE(text.find("(NodesContour::init): entry 2 of nodeNumbers, 99, is not a node of body \"chain\"."),
            std::string::npos)
      << text;
  EXPECT_EQ(contour->getNodes(), (std::vector<int>{2, 99, 6}));
}

// Frame i stands for entry i whatever its name; the nodes' velocities, Jacobians (set 0 for
// every set) and gyroscopic terms; frames it did not make, one frame too many and a frame of
// another width are refused.
TEST_F(NodesContourTest, FramesStandForTheEntriesInCreationOrder) {
  build(4, {4, 2});
  sys->initialize();
  setState({0.1, 0.2, 0.3, 0.4, 1, 2, 3, 4});
  std::unique_ptr<Jorvak::ContourFrame> a(contour->createContourFrame("z")), b(contour->createContourFrame("a"));
  EXPECT_EQ(a->evalVelocity()(0), 4);
  EXPECT_EQ(b->evalVelocity()(0), 2);
  expectNear(contour->evalPosition(0), vec3(3.4, 0, 0), 1e-15);
  b->getJacobianOfTranslation(1, false).resize(4);
  const talvix::Mat3xV &J = b->evalJacobianOfTranslation(1);
  EXPECT_EQ(J(0, 1), 1);
  EXPECT_EQ(J(0, 3), 0);
  EXPECT_EQ(errorOf([&] { contour->createContourFrame("third"); }),
            "(NodesContour::createContourFrame): the contour has 2 nodes and has handed out a frame for each; frame "
            "\"third\" would stand for none.");
  Jorvak::FloatingContourFrame stranger("S");
  stranger.setContourOfReference(contour);
  EXPECT_EQ(errorOf([&] { stranger.evalVelocity(); }),
            "(NodesContour::updateVelocities): frame \"S\" was not created by this contour and stands for none of its "
            "nodes.");
  a->getJacobianOfTranslation(0, false).resize(3);
  EXPECT_EQ(errorOf([&] { a->evalJacobianOfTranslation(0); }),
            "(NodesContour::updateJacobians): frame \"z\" has Jacobians of width 3, the nodes' have width 4.");
  EXPECT_EQ(errorOf([&] { a->evalAcceleration(); }), "(NodesContour::updateAccelerations): not implemented");
  Jorvak::FixedContourFrame fixed("F", talvix::Vec2(), contour);
  EXPECT_EQ(errorOf([&] { fixed.evalPosition(); }), "(NodesContour::updatePositions): not implemented");
}

// The pair for a node set and a plane or cylinder, in either order of the contours; one
// single contact per node whatever maximum was set before.
TEST_F(NodesContourTest, OneSingleContactPerNode) {
  std::vector<int> numbers(12);
  for (int i = 0; i < 12; ++i) numbers[i] = i + 1;
  build(12, numbers);
  sys->initialize();
  Jorvak::Frame R("R");
  Jorvak::Plane plane("plane", &R);
  Jorvak::Cylinder cylinder("cylinder", 1, 1, &R);
  for (Jorvak::Contour *rigid : {static_cast<Jorvak::Contour *>(&plane), static_cast<Jorvak::Contour *>(&cylinder)})
    for (bool nodesFirst : {true, false}) {
      std::unique_ptr<Jorvak::ContactKinematics> k(findContactPairingFlexible(typeid(*contour), typeid(*rigid)));
      ASSERT_NE(k, nullptr);
      EXPECT_EQ(findContactPairingFlexible(typeid(*rigid), typeid(*contour)), nullptr);
      k->setMaximumNumberOfContacts(3);
      if (nodesFirst)
        k->assignContours(contour, rigid);
      else
        k->assignContours(rigid, contour);
      EXPECT_EQ(k->getMaximumNumberOfContacts(), 12);
      EXPECT_EQ(static_cast<ContactKinematicsNodesRigid *>(k.get())->getNodesIndex(), nodesFirst ? 0 : 1);
    }
}

// Plane through (0, −0.3, 0) with normal y: every node 0.3 above it. Cylinder of radius 1
// about z: nodes at 1.5 and 0.8 from the axis, and one on it (no normal: open).
TEST_F(NodesContourTest, GapsAndFramesInClosedForm) {
  build(3, {1, 2, 3});
  sys->initialize();
  setState({1.5, -0.2, -2, 0, 0, 0});
  jorvak_test::UniformBody base;
  base.r0 = vec3(0, -0.3, 0);
  base.A0 = SqrMat3();
  base.A0(1, 0) = 1;
  base.A0(0, 1) = -1;
  base.A0(2, 2) = 1;
  base.at(0);
  Jorvak::Plane plane("plane", &base.frame);
  std::vector<jorvak_test::TestContactPoint> points(3);
  ContactKinematicsNodesPlane onPlane;
  onPlane.assignContours(contour, &plane);
  onPlane.updateg(points);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(points[i].gap, 0.3, 1e-15);
    const Vec3 P = contour->evalPosition(i);
    expectNear(points[i].frame[0].getPosition(false), P, 0);
    expectNear(points[i].frame[1].getPosition(false), P - vec3(0, 0.3, 0), 1e-15);
    expectNear(column(points[i].frame[0].getOrientation(false), 0), vec3(0, -1, 0), 0);
    expectNear(column(points[i].frame[1].getOrientation(false), 0), vec3(0, 1, 0), 0);
  }
  jorvak_test::UniformBody axis;
  axis.r0 = vec3(0, 0, 0.25);
  axis.at(0);
  Jorvak::Cylinder cylinder("cylinder", 1, 1, &axis.frame);
  ContactKinematicsNodesCylinder onCylinder;
  onCylinder.assignContours(&cylinder, contour);
  onCylinder.updateg(points);
  EXPECT_NEAR(points[0].gap, 0.5, 1e-15);
  EXPECT_NEAR(points[1].gap, -0.2, 1e-15);
  EXPECT_EQ(points[2].gap, 1);
  expectNear(points[0].frame[0].getPosition(false), vec3(1, 0, 0), 1e-15);  // the mantle
  EXPECT_NEAR(points[0].frame[0].getXi(), -0.25, 1e-15);                     // the node's axial place
  EXPECT_NEAR(points[0].frame[0].getEta(), 0, 1e-15);
  expectNear(points[1].frame[1].getPosition(false), vec3(0.8, 0, 0), 0);
}

// With a turning plane and a moving node frame: no set-valued law leaves wb alone; a
// set-valued normal law changes wb(0) only, by −n·(ω × (Δv + Δv_t)) (Δv_t: the tangential
// part); set-valued spatial friction while sticking changes the two entries after it.
TEST_F(NodesContourTest, AccelerationTermsFollowTheLaws) {
  build(1, {1});
  sys->initialize();
  setState({0.5, 0});
  jorvak_test::UniformBody base, node;
  base.w = vec3(0.3, -0.2, 0.7);
  base.v = vec3(0.1, 0, 0);
  node.v = vec3(0.4, -0.9, 0.25);
  base.at(0);
  node.at(0);
  Jorvak::Plane plane("plane", &base.frame);
  ContactKinematicsNodesPlane k;
  k.assignContours(contour, &plane);
  const struct {
    bool normal, tangential, sticking;
    bool changed[3];
  } cases[] = {
      {false, false, true, {false, false, false}},
      {true, false, true, {true, false, false}},
      {true, true, false, {true, false, false}},
      {true, true, true, {true, true, true}},
      {false, true, true, {true, true, false}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.normal << c.tangential << c.sticking);
    std::vector<jorvak_test::TestContactPoint> points(1);
    auto &p = points[0];
    p.attach(&node.frame, &base.frame);
    p.normalSetValued = c.normal;
    p.tangentialSetValued = c.tangential;
    p.sticking = c.sticking;
    k.updateg(points);
    p.frame[0].updatePositions();
    p.frame[1].updatePositions();
    k.updatewb(points);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(p.wb(i) != 0, c.changed[i]) << i;
    if (c.normal) {
      const SqrMat3 &A = p.frame[1].getOrientation(false);
      const Vec3 n = column(A, 0), dv = p.frame[0].evalVelocity() - p.frame[1].evalVelocity();
      const Vec3 dvt = dv - (n(0) * dv(0) + n(1) * dv(1) + n(2) * dv(2)) * n;
      const Vec3 om = p.frame[1].evalAngularVelocity();
      const Vec3 s = flexiblebody_test::cross(om, dv + dvt);
      EXPECT_NEAR(p.wb(0), -(n(0) * s(0) + n(1) * s(1) + n(2) * s(2)), 1e-14);
    }
  }
}

// Created by the object factory from its element; the nodes are required and must convert.
TEST_F(NodesContourTest, ReadFromItsElement) {
  const std::string ns = Plexary::jorvakFlexibleBodyURI;
  std::unique_ptr<NodesContour> c(Jorvak::ObjectFactory::createAndInit<NodesContour>(
      parse("<NodesContour xmlns='" + ns + "' name='N'><nodeNumbers>[3;1;2]</nodeNumbers><enableGlimra/></NodesContour>")));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getNodes(), (std::vector<int>{3, 1, 2}));
  EXPECT_NE(c->getGlimraPointSet(), nullptr);
  const struct {
    const char *body, *found;
  } bad[] = {{"", "'nodeNumbers' is missing"}, {"\n<nodeNumbers>[1;x]</nodeNumbers>", "n.xml:2"}};
  for (const auto &b : bad) {
    NodesContour d;
    const std::string text = errorOf(
        [&] { d.initializeUsingXML(parse("<NodesContour xmlns='" + ns + "' name='D'>" + std::string(b.body) + "</NodesContour>", "n.xml")); });
    EXPECT_NE(text.find(b.found), std::string::npos) << text;
  }
}

} // namespace
