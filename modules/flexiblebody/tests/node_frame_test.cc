// Node numbering of a node-based body and the node frames on it: the node map, the lookup
// of node numbers (unknown numbers refused, naming the frame), one node update per state for
// any number of frames, repeated acceleration copies, the Jacobians of one set, and the
// base's "Not implemented." updates.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "modules/flexiblebody/interface_node_frame.h"
#include "modules/flexiblebody/node_frame.h"
#include "modules/flexiblebody/tests/test_bodies.h"
#include "testsupport/allocation_counter.h"
#include "testsupport/error_text.h"
#include "testsupport/kernel_temp_dir_test.h"
#include "testsupport/kernel_test_objects.h"

using flexiblebody_test::ChainBody;
using JorvakFlexibleBody::NodeFrame;
using jorvak_test::errorOf;

namespace {

// The fixture holds one system, its three-node body and the frame "P" on it. build assembles them
// without initializing, so a test can add more frames first or catch the error that initialization
// raises. Once initialized, setState moves the body to a state, and the frame's eval calls then
// pull the node data from the body on demand.
class NodeFrameTest : public jorvak_test::KernelTempDirTest {
 protected:
  // A system with a three-node chain body (numbers as given, empty: 1, 2, 3) and a node
  // frame "P" on `node`.
  void build(const std::vector<int> &numbers, int node) {
    // Assigning a new system drops the one from an earlier build, so pointers into that one must
    // not be used afterwards. The system takes over the body; the body and frame members only
    // point into it.
    sys = std::make_unique<jorvak_test::EventSystem>("S");
    body = new ChainBody("B", 3, 1, 1);
    body->setNodeNumbers(numbers);
    frame = new NodeFrame("P", node);
    body->addFrame(frame);
    sys->addObject(body);
  }
  // z lists the positions of all nodes first, then their velocities: with three nodes, z[1] is the
  // position and z[4] the velocity of node 2. Writing the state does not by itself mark the
  // computed values as outdated; without the reset the next evaluation could return those of the
  // previous state.
  void setState(const std::vector<double> &z) {
    for (size_t i = 0; i < z.size(); ++i) sys->getState()(static_cast<int>(i)) = z[i];
    sys->resetUpToDate();
  }
  std::unique_ptr<jorvak_test::EventSystem> sys;
  ChainBody *body{nullptr};
  NodeFrame *frame{nullptr};
};

TEST_F(NodeFrameTest, NodeNumbersMapToIndices) {
  struct Case {
    std::vector<int> numbers;
    int node, index;
    std::vector<int> map;
  };
  // The map is indexed by node number and gives the place in the list, with -1 where no node has
  // that number. For 10, 4, 7 it needs 11 entries: entry 4 is 1, entry 7 is 2, entry 10 is 0.
  // Numbers left empty count from 1, so entry 0 stays -1.
  const std::vector<Case> cases = {
      {{}, 1, 0, {-1, 0, 1, 2}},
      {{}, 3, 2, {-1, 0, 1, 2}},
      {{10, 4, 7}, 4, 1, {-1, -1, -1, -1, 1, -1, -1, 2, -1, -1, 0}},
      {{10, 4, 7}, 10, 0, {-1, -1, -1, -1, 1, -1, -1, 2, -1, -1, 0}},
  };
  for (const Case &c : cases) {
    build(c.numbers, c.node);
    sys->initialize();
    // Before initialization the frame holds the node number, afterwards the index: number 4 of the
    // list 10, 4, 7 has become 1.
    EXPECT_EQ(frame->getNode(), c.index) << "node " << c.node;
    EXPECT_EQ(body->map(), c.map) << "node " << c.node;
    // Holds for the empty list too, so initialization has filled in the default numbers.
    EXPECT_EQ(body->getNodeNumbers().size(), 3u);
  }
}

TEST_F(NodeFrameTest, UnknownNodeNumbersAreRefusedNamingTheFrame) {
  struct Case {
    std::vector<int> numbers;
    int node;
  };
  // With 10, 4, 7 the number 5 falls in a gap of the map and 11 is one past its last entry. With
  // the default numbers 0 hits the unused front entry, 4 is just past the end and -1 lies before
  // the start, where an unchecked lookup would read outside the map.
  for (const Case &c : std::vector<Case>{{{10, 4, 7}, 5}, {{10, 4, 7}, 11}, {{}, 0}, {{}, 4}, {{}, -1}}) {
    build(c.numbers, c.node);
    const std::string text = errorOf([&] { sys->initialize(); });
    EXPECT_NE(text.find("Node number " + std::to_string(c.node) + " is not a node of this body"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Frame[P]"), std::string::npos) << text;
  }
}

TEST_F(NodeFrameTest, BodyListsAsManyNumbersAsNodes) {
  // Node 1 is in the list, so the frame's own lookup gives no reason to fail; only the count of
  // two numbers against three nodes does.
  build({1, 2}, 1);
  EXPECT_NE(errorOf([&] { sys->initialize(); }).find("lists 2 node numbers but has 3 nodes"), std::string::npos);
}

TEST_F(NodeFrameTest, FramesCopyTheirNodeComputedOncePerState) {
  build({}, 2);
  auto *second = new NodeFrame("Q", 2);
  body->addFrame(second);
  sys->initialize();
  for (double q : {0.25, -1.0}) {
    // Only node 2 is displaced and moving, with velocity 3. It has index 1, so it sits at 1 + q
    // and is turned by 0.1, which gives -sin(0.1) in row 0, column 1.
    setState({0, q, 0, 0, 3, 0});
    // The counter runs on through both states, so the test compares differences rather than
    // totals.
    const int before = body->positionUpdates;
    EXPECT_EQ(frame->evalPosition()(0), 1 + q);
    EXPECT_EQ(second->evalPosition()(0), 1 + q);
    EXPECT_NEAR(frame->evalOrientation()(0, 1), -std::sin(0.1), 1e-15);
    EXPECT_EQ(body->positionUpdates - before, 1);
    EXPECT_EQ(frame->evalVelocity()(0), 3);
    const int acc = body->accelerationUpdates;
    const double a = frame->evalAcceleration()(0);
    EXPECT_EQ(frame->evalAcceleration()(0), a);
    EXPECT_EQ(second->evalAcceleration()(0), a);
    EXPECT_EQ(body->accelerationUpdates - acc, 1);
    // The frame's flag stays set after an evaluation, so it copies the acceleration again on the
    // next request. The body's count still rises by just one, as the node itself is up to date.
    EXPECT_TRUE(frame->getUpdateAccelerations());
    // Mass and stiffness are both 1 and there is no damping, so q = 0.25 gives the acceleration
    // -0.25.
    EXPECT_NEAR(a, -(1 * q) / 1, 1e-15);
  }
}

TEST_F(NodeFrameTest, JacobiansOfOneSetLeaveTheOther) {
  build({}, 3);
  sys->initialize();
  setState({0, 0, 0, 0, 0, 0});
  const auto &J1 = frame->evalJacobianOfTranslation(1);
  ASSERT_EQ(J1.cols(), body->gethSize(1));
  // The update flags are kept per set: evaluating set 1 clears its own flag and must leave set 0
  // marked as outdated, or the request for set 0 below would return stale values.
  EXPECT_FALSE(frame->getUpdateJacobians(1));
  EXPECT_TRUE(frame->getUpdateJacobians(0));
  const auto &J0 = frame->evalJacobianOfTranslation(0);
  ASSERT_EQ(J0.cols(), 3);
  // Node 3 moves with the third coordinate alone, hence 1 in column 2 and 0 in column 0.
  EXPECT_EQ(J0(0, 2), 1);
  EXPECT_EQ(J0(0, 0), 0);
  EXPECT_NE(errorOf([&] { frame->evalJacobianOfTranslation(2); }).find("no Jacobians of the velocity set 2"),
            std::string::npos);
}

// A body that serves no node updates: the frame's first evaluation names the update.
class PlainNodeBody : public JorvakFlexibleBody::NodeBasedBody {
 public:
  PlainNodeBody() : NodeBasedBody("N") {}
  // The node count is all this body supplies; it is what lets the frame's node number 2 resolve to
  // index 1 during initialization.
  void calcSize() override {
    numberOfNodes = 2;
    updSize = false;
  }
};

TEST_F(NodeFrameTest, UpdatesOfTheBaseAreNotImplemented) {
  sys = std::make_unique<jorvak_test::EventSystem>("S");
  auto *plain = new PlainNodeBody;
  auto *p = new NodeFrame("P", 2);
  plain->addFrame(p);
  sys->addObject(plain);
  // Initialization succeeds because it only resolves node numbers; an update is first asked for by
  // the evaluations below.
  sys->initialize();
  EXPECT_EQ(p->getNode(), 1);
  EXPECT_EQ(errorOf([&] { p->evalPosition(); }), "(NodeBasedBody::updatePositions): Not implemented.");
  EXPECT_EQ(errorOf([&] { p->evalVelocity(); }), "(NodeBasedBody::updateVelocities): Not implemented.");
  EXPECT_EQ(errorOf([&] { p->evalAcceleration(); }), "(NodeBasedBody::updateAccelerations): Not implemented.");
  EXPECT_EQ(errorOf([&] { p->evalJacobianOfRotation(0); }), "(NodeBasedBody::updateJacobians): Not implemented.");
  EXPECT_EQ(errorOf([&] { p->evalGyroscopicAccelerationOfRotation(); }),
            "(NodeBasedBody::updateGyroscopicAccelerations): Not implemented.");
  EXPECT_EQ(errorOf([&] { plain->evalNodalStress(0); }), "(NodeBasedBody::updateStresses): Not implemented.");
}

TEST_F(NodeFrameTest, NodeNumberIsReadFromItsElement) {
  const std::string ns = Plexary::jorvakFlexibleBodyURI;
  NodeFrame f;
  EXPECT_EQ(f.getNode(), 1);
  f.initializeUsingXML(parse("<NodeFrame xmlns='" + ns + "' name='P'><nodeNumber>7</nodeNumber></NodeFrame>"));
  EXPECT_EQ(f.getNode(), 7);
  NodeFrame g;
  EXPECT_NE(errorOf([&] { g.initializeUsingXML(parse("<NodeFrame xmlns='" + ns + "' name='P'/>", "b.xml")); })
                .find("'nodeNumber' is missing"),
            std::string::npos);
  // A text that is no integer: the reader's located message, naming the file and line.
  NodeFrame h;
  try {
    // The line break before the nodeNumber element puts the bad text on the second line, which is
    // the line the message has to name.
    h.initializeUsingXML(parse("<NodeFrame xmlns='" + ns + "' name='P'>\n<nodeNumber>4x</nodeNumber></NodeFrame>", "c.xml"));
    FAIL() << "no error";
  } catch (const std::exception &e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("c.xml:2"), std::string::npos) << text;
    EXPECT_EQ(text.find("bad lexical cast"), std::string::npos) << text;
  }
}

// Interface node frames on the chain body's nodes (positions (i + q(i), 0, 0), node i
// turned by 0.1·i about z, angular velocity (0, 0, i)).
class InterfaceNodeFrameTest : public NodeFrameTest {
 protected:
  // Call after build, which sets the body, and before the system is initialized, when the node
  // numbers are resolved. Names run I1, I2 and so on.
  JorvakFlexibleBody::InterfaceNodeFrame *addInterface(const std::vector<int> &numbers, const std::vector<double> &w) {
    auto *f = new JorvakFlexibleBody::InterfaceNodeFrame("I" + std::to_string(++count));
    f->setNodeNumbers(numbers);
    f->setWeightingFactors(w);
    body->addFrame(f);
    return f;
  }
  int count{0};
};

TEST_F(InterfaceNodeFrameTest, WeightedMeansAndTheFirstNodesOrientation) {
  build({}, 1);
  // Weights count relative to their sum: 1, 3 and 2, 6 both mean 1/4 and 3/4. Empty weights give
  // the plain mean, and a single node's weight cancels out.
  auto *quarter = addInterface({1, 3}, {1, 3}), *same = addInterface({1, 3}, {2, 6});
  auto *mean = addInterface({2, 3}, {}), *single = addInterface({2}, {5}), *reversed = addInterface({3, 1}, {3, 1});
  sys->initialize();
  setState({0.5, 0.25, -1, 1, 2, 3});
  const double r1 = 0 + 0.5, r3 = 2 - 1;
  // Node 1 is at 0.5 and node 3 at 1, so the mean is (0.5 + 3) / 4 = 0.875.
  EXPECT_NEAR(quarter->evalPosition()(0), (r1 + 3 * r3) / 4, 1e-15);
  EXPECT_NEAR(same->evalPosition()(0), (r1 + 3 * r3) / 4, 1e-15);
  EXPECT_NEAR(reversed->evalPosition()(0), (r1 + 3 * r3) / 4, 1e-15);
  EXPECT_NEAR(mean->evalPosition()(0), (1.25 + 1) / 2, 1e-15);
  EXPECT_NEAR(single->evalPosition()(0), 1.25, 1e-15);
  EXPECT_NEAR(quarter->evalOrientation()(1, 0), 0, 1e-15);
  // Listing node 3 first keeps the mean position but takes over that node's orientation, turned by
  // 0.2 instead of 0.
  EXPECT_NEAR(reversed->evalOrientation()(1, 0), std::sin(0.2), 1e-15);
  EXPECT_NEAR(quarter->evalVelocity()(0), (1 + 3 * 3) / 4.0, 1e-15);
  EXPECT_NEAR(quarter->evalAngularVelocity()(2), (0 + 3 * 2) / 4.0, 1e-15);
  const auto &J = quarter->evalJacobianOfTranslation(0);
  EXPECT_NEAR(J(0, 0), 0.25, 1e-15);
  EXPECT_NEAR(J(0, 2), 0.75, 1e-15);
  EXPECT_EQ(J(0, 1), 0);
  const int acc = body->accelerationUpdates;
  const double a = quarter->evalAcceleration()(0);
  EXPECT_EQ(quarter->evalAcceleration()(0), a);
  // Two nodes are updated once each; the second request for the same state adds no update.
  EXPECT_EQ(body->accelerationUpdates - acc, 2);
}

// A state derivative of a body of 100 elements and evaluations of both frame kinds, after
// a first evaluation, allocate nothing.
TEST_F(InterfaceNodeFrameTest, EvaluationsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  sys = std::make_unique<jorvak_test::EventSystem>("S");
  body = new ChainBody("B", 100, 2, 8);
  body->setMassProportionalDamping(0.5);
  frame = new NodeFrame("P", 50);
  body->addFrame(frame);
  sys->addObject(body);
  auto *group = addInterface({1, 2, 3, 100}, {1, 2, 3, 4});
  sys->initialize();
  std::vector<double> z(200);
  auto evaluate = [&](double t) {
    for (int i = 0; i < 200; ++i) sys->getState()(i) = std::sin(t + i);
    sys->resetUpToDate();
    sys->evalzd();
    frame->evalPosition();
    frame->evalVelocity();
    frame->evalJacobianOfTranslation(0);
    group->evalPosition();
    group->evalVelocity();
    group->evalAcceleration();
    group->evalJacobianOfRotation(0);
    group->evalGyroscopicAccelerationOfTranslation();
  };
  // The first evaluation may allocate and is therefore kept out of the count. The four counted
  // ones use different times, so their states differ and nothing is answered from earlier results.
  evaluate(0);
  EXPECT_EQ(jorvak_test::allocationsOf([&] {
              for (int k = 1; k < 5; ++k) evaluate(0.1 * k);
            }),
            0);
}

TEST_F(InterfaceNodeFrameTest, BadNodesAndWeightsAreRefusedNamingTheFrame) {
  struct Case {
    std::vector<int> numbers;
    std::vector<double> weights;
    const char *message;
  };
  // The weights 1 and -1 are finite but sum to 0, so dividing by the sum would give no mean.
  const std::vector<Case> cases = {
      {{}, {}, "needs at least one node number"},
      {{1, 4}, {}, "Node number 4 is not a node of this body"},
      {{1, 2}, {1, 2, 3}, "has 2 node numbers but 3 weighting factors"},
      {{1, 2}, {1, -1}, "sum to 0.000000; a non-zero finite sum is needed"},
  };
  for (const Case &c : cases) {
    build({}, 1);
    // Restarting the count keeps the frame's name at I1 for each case, as the check below expects.
    count = 0;
    addInterface(c.numbers, c.weights);
    std::string text;
    try {
      sys->initialize();
    } catch (const std::exception &e) {
      text = e.what();
    }
    // If initialization raises no error the text stays empty, and both checks fail.
    EXPECT_NE(text.find(c.message), std::string::npos) << text;
    EXPECT_NE(text.find("Frame[I1]"), std::string::npos) << text;
  }
}

TEST_F(InterfaceNodeFrameTest, NodeNumbersAndWeightsAreReadFromItsElement) {
  const std::string ns = Plexary::jorvakFlexibleBodyURI;
  JorvakFlexibleBody::InterfaceNodeFrame f;
  f.initializeUsingXML(parse("<InterfaceNodeFrame xmlns='" + ns + "' name='I'><nodeNumbers>[3;1]</nodeNumbers>"
                             "<weightingFactors>[1;2]</weightingFactors></InterfaceNodeFrame>"));
  // The numbers keep the order of the element, which decides whose orientation the frame takes.
  // They are not yet indices, as nothing has been initialized.
  EXPECT_EQ(f.getNodes(), (std::vector<int>{3, 1}));
  JorvakFlexibleBody::InterfaceNodeFrame g;
  EXPECT_NE(errorOf([&] {
              g.initializeUsingXML(parse("<InterfaceNodeFrame xmlns='" + ns + "' name='I'><nodeNumbers>[1.5]</nodeNumbers>"
                                         "</InterfaceNodeFrame>",
                                         "b.xml"));
            }).find("Node numbers are integers; entry 1 is not."),
            std::string::npos);
}

} // namespace
