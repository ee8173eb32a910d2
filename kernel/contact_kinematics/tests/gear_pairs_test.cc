// The gear pairs: the pairing table's rows, the worked meshes (gap 0 without backlash, the
// backlash and a larger center distance on both flank sides) in both orders of the
// contours, the normal velocity against the central difference of the gap and the normal
// acceleration term against the central difference of the normal velocity less the
// gyroscopic term, the position warning, the friction refusal, two contact points, and the
// configurations without a defined mesh.

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/contact_kinematics/cylindrical_gear_contacts.h"
#include "kernel/contact_kinematics/tests/pair_cases.h"
#include "kernel/contact_kinematics/contact_pairing.h"
#include "kernel/contours/cylindrical_gear.h"
#include "kernel/contours/gear_contour.h"
#include "kernel/contours/rack.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/dynamic_system_solver.h"
#include "testsupport/error_text.h"

using namespace jorvak_test;
using namespace Jorvak;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace {

const double alpha20 = 20 * M_PI / 180;  // the default pressure angle, 20 degrees

struct GearSpec {
  int N;
  double beta{0};
  bool external{true};
  double backlash{0};
  double module{0.016};
};

ContourMaker cylindrical(GearSpec s) {
  return [=](Frame *R) {
    auto g = std::make_unique<CylindricalGear>("G");
    g->setFrameOfReference(R);
    g->setNumberOfTeeth(s.N);
    g->setHelixAngle(s.beta);
    g->setExternalToothed(s.external);
    g->setBacklash(s.backlash);
    g->setModule(s.module);
    g->init(Element::preInit, InitConfigSet());
    return std::unique_ptr<RigidContour>(std::move(g));
  };
}

ContourMaker rack(double beta = 0, double backlash = 0) {
  return [=](Frame *R) {
    auto r = std::make_unique<Rack>("R");
    r->setFrameOfReference(R);
    r->setHelixAngle(beta);
    r->setBacklash(backlash);
    r->init(Element::preInit, InitConfigSet());
    return std::unique_ptr<RigidContour>(std::move(r));
  };
}

GearPairKinematics &gears(PairRun &run) { return dynamic_cast<GearPairKinematics &>(*run.kin); }

// The contour that is the case's first contour in this run.
int first(bool swapped) { return swapped ? 1 : 0; }

struct Mesh {
  std::string name;
  ContourMaker make0, make1;
  Vec3 r1;
  double g;
  // The contact point on the case's first contour for flank +1; flank -1 gives it mirrored
  // at the x-z plane (the worked configurations are symmetric). Empty: not looked at.
  std::vector<double> P;
};

void PrintTo(const Mesh &m, std::ostream *os) { *os << m.name; }

PairCase caseOf(const Mesh &m) {
  PairCase c;
  c.name = m.name;
  c.make0 = m.make0;
  c.make1 = m.make1;
  c.r1 = m.r1;
  return c;
}

const double halfPitch16 = M_PI * 0.016 / 2;

std::vector<Mesh> meshes() {
  return {
      // N0 = 20 and N1 = 30 at their center distance 0.4: both flank sides touch.
      {"ExternalSpurPair", cylindrical({20}), cylindrical({30}), vec3(0.4, 0, 0), 0,
       {0.1640387537, -0.0110963845, 0}},
      // At 0.41 the working pressure angle grows by 0.0618051438 rad.
      {"ExternalSpurPairApart", cylindrical({20}), cylindrical({30}), vec3(0.41, 0, 0),
       0.0037180809, {}},
      // A backlash of 0.001 on both: 0.001 cos(alpha) on each side.
      {"ExternalSpurPairWithBacklash", cylindrical({20, 0, true, 0.001}), cylindrical({30, 0, true, 0.001}),
       vec3(0.4, 0, 0), 0.001 * std::cos(alpha20), {}},
      // The rack's tooth space at the gear's tooth 0: both sides touch; 0.01 farther away
      // both gaps are 0.01 sin(alpha).
      {"GearOnRack", cylindrical({20}), rack(), vec3(-halfPitch16, -0.16, 0), 0, {}},
      {"GearOffRack", cylindrical({20}), rack(), vec3(-halfPitch16, -0.17, 0),
       0.01 * std::sin(alpha20), {}},
  };
}

class WorkedMesh : public ::testing::TestWithParam<Mesh> {};

TEST_P(WorkedMesh, GapFramesAndSelectionInBothOrders) {
  const Mesh &m = GetParam();
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    PairRun run(caseOf(m), swapped);
    ASSERT_TRUE(run.kin);
    ASSERT_EQ(run.points.size(), 1u);
    TestContactPoint &p = run.points[0];
    EXPECT_NEAR(p.gap, m.g, 1e-10);
    ASSERT_TRUE(finiteFrames(p));
    // The gap is n0 . (P1 - P0) with n0 the normal of the gap's own gear, whichever frame
    // comes first; at contact the normals oppose each other.
    const int a = first(swapped);
    const int reference = dynamic_cast<Rack *>(run.contour[1 - a].get()) ? 1 - a : a; // the rack, else gear 0
    const int other = 1 - reference;
    const Vec3 n = ContactTestDetail::column(p.frame[reference].getOrientation(false), 0);
    EXPECT_NEAR(ContactTestDetail::dot(n, p.frame[other].getPosition(false) - p.frame[reference].getPosition(false)),
                p.gap, 1e-12);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(ContactTestDetail::orthonormal(p.frame[i].getOrientation(false)));
    if (m.g == 0)
      for (int r = 0; r < 3; ++r) {
        EXPECT_NEAR(p.frame[0].getPosition(false)(r), p.frame[1].getPosition(false)(r), 1e-10);
        EXPECT_NEAR(p.frame[0].getOrientation(false)(r, 0), -p.frame[1].getOrientation(false)(r, 0), 1e-10);
      }
    const int flank = gears(run).getSavedFlank(0);
    if (!m.P.empty()) {
      const Vec3 P = p.frame[a].getPosition(false);
      EXPECT_NEAR(P(0), m.P[0], 1e-10);
      EXPECT_NEAR(P(1), flank * m.P[1], 1e-10);
      EXPECT_NEAR(P(2), m.P[2], 1e-10);
    }
    // Both sides give the same gap: the kinematics took one of the two.
    EXPECT_TRUE(flank == 1 || flank == -1);
  }
}

INSTANTIATE_TEST_SUITE_P(Gears, WorkedMesh, ::testing::ValuesIn(meshes()),
                         [](const ::testing::TestParamInfo<Mesh> &i) { return i.param.name; });

// The teeth of the worked external pair: k1 = rnd(-7.25) = -7 for flank +1 and
// rnd(-7.75) = -8 for flank -1, k0 = 5; for the rack k_r = 0 and 1, k_g = 0 (rack teeth
// second in the saved pair). The saved flank tells which side won.
TEST(GearPairs, WorkedTeeth) {
  const std::vector<Mesh> m = meshes();
  PairRun pair(caseOf(m[0]), false);
  const int flank = gears(pair).getSavedFlank(0);
  EXPECT_EQ(gears(pair).getSavedTooth(0, 0), 5);
  EXPECT_EQ(gears(pair).getSavedTooth(0, 1), flank == 1 ? -7 : -8);
  PairRun onRack(caseOf(m[3]), true);
  const int rackFlank = gears(onRack).getSavedFlank(0);
  EXPECT_EQ(gears(onRack).getSavedTooth(0, 0), 0);
  EXPECT_EQ(gears(onRack).getSavedTooth(0, 1), rackFlank == 1 ? 0 : 1);
}

// The profile parameters of the worked pair: eta0 = iota (Delta + pi/40) and
// eta1 = iota (Delta - pi/60), Delta = acos(cos(alpha) a / d) - alpha the working-angle shift
// (0 at the center distance, 0.0618051438 at 0.41); xi = 0 for spur gears.
TEST(GearPairs, ProfileParametersShiftWithTheWorkingAngle) {
  const std::vector<Mesh> m = meshes();
  for (int k : {0, 1}) {
    const double Delta = k == 0 ? 0 : 0.0618051438;
    EXPECT_NEAR(std::acos(std::cos(alpha20) * 0.4 / 0.41) - alpha20, 0.0618051438, 1e-10);
    PairRun run(caseOf(m[k]), false);
    const int flank = gears(run).getSavedFlank(0);
    const Vec2 &z0 = run.points[0].frame[0].getZeta(false), &z1 = run.points[0].frame[1].getZeta(false);
    EXPECT_NEAR(z0(0), flank * (Delta + M_PI / 40), 1e-10) << m[k].name;
    EXPECT_NEAR(z1(0), flank * (Delta - M_PI / 60), 1e-10) << m[k].name;
    EXPECT_EQ(z0(1), 0);
    EXPECT_EQ(z1(1), 0);
  }
}

// A gear without a frame of reference is the contour's located error, not a crash.
TEST(GearPairs, GearWithoutFrameOfReference) {
  Frame R("R");
  auto placed = cylindrical({20})(&R), loose = cylindrical({30})(nullptr);
  auto onRack = rack()(nullptr);
  TestContactPoint p;
  ContactKinematicsCylindricalGearCylindricalGear k;
  k.assignContours(placed.get(), loose.get());
  EXPECT_NE(errorOf([&] { k.updateg(p, 0); }).find("contour \"G\" has no frame of reference"), std::string::npos);
  ContactKinematicsCylindricalGearRack kr;
  kr.assignContours(placed.get(), onRack.get());
  EXPECT_NE(errorOf([&] { kr.updateg(p, 0); }).find("contour \"R\" has no frame of reference"), std::string::npos);
}

// The pairing table: gear-gear and gear-rack in this order only, one contact point each.
TEST(GearPairs, PairingTableRows) {
  std::unique_ptr<ContactKinematics> k(findContactPairingRigidRigid(typeid(CylindricalGear), typeid(CylindricalGear)));
  ASSERT_TRUE(dynamic_cast<ContactKinematicsCylindricalGearCylindricalGear *>(k.get()));
  EXPECT_EQ(k->getMaximumNumberOfContacts(), 1);
  k.reset(findContactPairingRigidRigid(typeid(CylindricalGear), typeid(Rack)));
  ASSERT_TRUE(dynamic_cast<ContactKinematicsCylindricalGearRack *>(k.get()));
  EXPECT_EQ(k->getMaximumNumberOfContacts(), 1);
  EXPECT_EQ(findContactPairingRigidRigid(typeid(Rack), typeid(CylindricalGear)), nullptr);
  EXPECT_EQ(findContactPairingRigidRigid(typeid(Rack), typeid(Rack)), nullptr);
  // A contact connected as rack then gear finds the pair through its reversed look-up.
  Frame R0("R0"), R1("R1");
  auto r = rack()(&R0);
  auto g = cylindrical({20})(&R1);
  EXPECT_TRUE(dynamic_cast<ContactKinematicsCylindricalGearRack *>(pairingFor(*r, *g).get()));
}

// Which gear has which role: the external one is gear 0 (its frame index first), an internal
// gear makes the pair internal with the center distance (N1 - N0) m_t / 2.
TEST(GearPairs, ExternalGearIsGearZero) {
  Frame R0("R0"), R1("R1");
  auto ring = cylindrical({50, 0, false})(&R0), pinion = cylindrical({20})(&R1), other = cylindrical({30})(&R0);
  ContactKinematicsCylindricalGearCylindricalGear k;
  k.assignContours(ring.get(), pinion.get());
  EXPECT_EQ(k.getGearIndex(0), 1);
  EXPECT_EQ(k.getGearIndex(1), 0);
  EXPECT_EQ(k.getPairSign(), -1);
  EXPECT_DOUBLE_EQ(k.getCenterDistance(), (50 - 20) * 0.016 / 2);
  k.assignContours(pinion.get(), ring.get());
  EXPECT_EQ(k.getGearIndex(0), 0);
  EXPECT_EQ(k.getPairSign(), -1);
  k.assignContours(other.get(), pinion.get());
  EXPECT_EQ(k.getPairSign(), 1);
  EXPECT_DOUBLE_EQ(k.getCenterDistance(), 0.4);
  ContactKinematicsCylindricalGearRack kr;
  auto rk = rack()(&R1);
  kr.assignContours(rk.get(), pinion.get());
  EXPECT_EQ(kr.getGearIndex(), 1);
  EXPECT_EQ(kr.getRackIndex(), 0);
  // Contours of other kinds are refused with a message instead of being taken for gears.
  EXPECT_EQ(errorOf([&] { k.assignContours(rk.get(), pinion.get()); }),
            "(ContactKinematicsCylindricalGearCylindricalGear::assignContours): contour 0 is no cylindrical gear");
}

} // namespace

namespace {

// A mesh with one flank side closed: gear 0 (the case's first contour) turned about its
// axis until the gap of the side that closes first is 0 (secant steps; the gap is linear in
// the angle while one side stays the nearer).
PairCase closedOnOneSide(PairCase c) {
  auto gapAt = [&](double theta) {
    PairCase k = c;
    k.setValued = false; // probing: a set-valued contact refuses the overlapping poses
    k.A0 = rotation(vec3(0, 0, theta)) * c.A0;
    return PairRun(k, false).points[0].gap;
  };
  double t0 = 1e-4, t1 = 2e-4, g0 = gapAt(t0), g1 = gapAt(t1);
  for (int it = 0; it < 4 && g1 != g0; ++it) {
    const double t2 = t1 - g1 * (t1 - t0) / (g1 - g0);
    t0 = t1, g0 = g1;
    t1 = t2, g1 = gapAt(t1);
  }
  c.A0 = rotation(vec3(0, 0, t1)) * c.A0;
  return c;
}

struct MotionCase {
  std::string name;
  PairCase c;
  // The normal term of wb is exact for spur flanks (to 1e-11 here). For helical flanks it
  // leaves out the contact points' drift along the tooth (the rates of xi) and the mixed
  // derivative of the flank, a few per cent of the term in these cases.
  double wbTolerance{1e-6};
};

void PrintTo(const MotionCase &m, std::ostream *os) { *os << m.name; }

MotionCase moving(const std::string &name, ContourMaker make0, ContourMaker make1, const Vec3 &r1, double wbTol = 1e-6,
                  const SqrMat3 &A1 = SqrMat3(talvix::EYE)) {
  PairCase c;
  c.name = name;
  c.make0 = make0;
  c.make1 = make1;
  c.r1 = r1;
  c.A1 = A1;
  c = closedOnOneSide(c);
  // Neither turning at the gear ratio nor resting: the gap changes.
  c.w0 = vec3(0, 0, 1.1);
  c.v0 = vec3(0.01, -0.02, 0);
  c.w1 = vec3(0, 0, -0.4);
  c.v1 = vec3(-0.03, 0.01, 0);
  c.g = {0};
  return {name, c, wbTol};
}

std::vector<MotionCase> motions() {
  const double a = 0.4;
  return {
      moving("SpurPair", cylindrical({20, 0, true, 0.001}), cylindrical({30, 0, true, 0.001}), vec3(a, 0, 0)),
      moving("SpurPairApart", cylindrical({20}), cylindrical({30}), vec3(0.3, 0.27, 0)),
      moving("HelicalPair", cylindrical({20, 0.3, true, 0.001}), cylindrical({30, -0.3, true, 0.001}),
             vec3(0.4 / std::cos(0.3), 0, 0), 5e-3),
      moving("PinionInRing", cylindrical({20, 0, true, 0.001}), cylindrical({50, 0, false, 0.001}),
             vec3(0.24 * std::cos(0.7), 0.24 * std::sin(0.7), 0)),
      moving("RingAroundPinion", cylindrical({50, 0, false, 0.001}), cylindrical({20, 0, true, 0.001}),
             vec3(-0.24, 0, 0)),
      moving("SpurGearOnRack", cylindrical({20, 0, true, 0.001}), rack(), vec3(-halfPitch16 + 0.003, -0.162, 0)),
      moving("HelicalGearOnRack", cylindrical({20, 0.3}), rack(-0.3, 0.001), vec3(0.01, -0.16 / std::cos(0.3), 0),
             5e-3),
      moving("GearOnTurnedRack", cylindrical({20}), rack(0, 0.001), vec3(0.1, -0.16, 0), 1e-6,
             rotation(vec3(0, 0, 0.1))),
  };
}

class GearMotion : public ::testing::TestWithParam<MotionCase> {};

TEST_P(GearMotion, NormalVelocityAndAccelerationTermInBothOrders) {
  const PairCase &c = GetParam().c;
  const double delta = 1e-5;
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    PairRun run(c, swapped);
    ASSERT_TRUE(run.kin);
    run.at(delta);
    const double gPlus = run.points[0].gap, gdPlus = run.points[0].relativeVelocity()(0);
    run.at(-delta);
    const double gMinus = run.points[0].gap, gdMinus = run.points[0].relativeVelocity()(0);
    run.at(0);
    TestContactPoint &p = run.points[0];
    EXPECT_NEAR(p.gap, 0, 1e-12);
    const double gd = p.relativeVelocity()(0);
    EXPECT_GT(std::fabs(gd), 1e-3) << "the gap should change";
    EXPECT_NEAR(gd, (gPlus - gMinus) / (2 * delta), 1e-8) << "normal velocity";
    p.tangentialSetValued = false;
    p.wb.init(0);
    run.kin->updatewb(p, 0);
    const double expected = (gdPlus - gdMinus) / (2 * delta) - p.gyroscopicDifference()(0);
    EXPECT_NEAR(p.wb(0), expected, GetParam().wbTolerance) << "normal acceleration term";
    EXPECT_EQ(p.wb(1), 0);
    EXPECT_EQ(p.wb(2), 0);
    // A regularized normal law: nothing added.
    p.normalSetValued = false;
    p.wb.init(0);
    run.kin->updatewb(p, 0);
    EXPECT_EQ(p.wb(0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Gears, GearMotion, ::testing::ValuesIn(motions()),
                         [](const ::testing::TestParamInfo<MotionCase> &i) { return i.param.name; });

} // namespace

namespace {

// What f writes to the warn streams of objects made inside it.
std::string warningsOf(const std::function<void()> &f) {
  auto text = std::make_shared<std::ostringstream>();
  talvix::Atom current;
  talvix::AdoptCurrentMessageStreamsUntilScopeExit restore(&current);
  talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), text);
  f();
  return text->str();
}

// A gear pair misplaced along the axis (or a gear off the rack's plane) by more than 1e-8
// warns at every update and is computed all the same; the time comes from the system.
TEST(GearPairs, MisplacedPairsWarn) {
  const std::vector<Mesh> m = meshes();
  const std::string once = "Large devitation detected at t=0\nContact kinematics may be wrong!\n";
  struct Case {
    const Mesh &mesh;
    double offset;
    bool warns;
  };
  for (const Case &k : {Case{m[0], 2e-8, true}, Case{m[0], -2e-8, true}, Case{m[0], 5e-9, false},
                        Case{m[3], 2e-8, true}, Case{m[3], -5e-9, false}}) {
    SCOPED_TRACE(k.mesh.name + " " + std::to_string(k.offset));
    PairCase c = caseOf(k.mesh);
    c.r1(2) += k.offset;
    double gap = 0;
    const std::string text = warningsOf([&] {
      PairRun run(c, false); // one update
      run.at(0);
      gap = run.points[0].gap;
    });
    EXPECT_EQ(text, k.warns ? once + once : "");
    EXPECT_NEAR(gap, k.mesh.g, 1e-10);
  }
  // Inside a system the message carries its time.
  PairCase c = caseOf(m[3]);
  c.r1(2) = 1e-6;
  DynamicSystemSolver sys("S");
  sys.setTime(1.25);
  const std::string text = warningsOf([&] {
    PairRun run(c, true);
    run.contour[0]->setDynamicSystemSolver(&sys);
    run.contour[1]->setDynamicSystemSolver(&sys);
    run.at(0);
  });
  EXPECT_EQ(text, once + "Large devitation detected at t=1.25\nContact kinematics may be wrong!\n");
}

// A set-valued friction law on a sticking gear contact is refused, after the normal term was
// added; a regularized friction law, no friction or sliding pass.
TEST(GearPairs, SetValuedFrictionIsRefusedWhileSticking) {
  for (const MotionCase &mc : motions()) {
    if (mc.name != "SpurPair" && mc.name != "SpurGearOnRack") continue;
    SCOPED_TRACE(mc.name);
    PairRun run(mc.c, false);
    TestContactPoint &p = run.points[0];
    p.wb.init(0);
    EXPECT_EQ(errorOf([&] { run.kin->updatewb(p, 0); }),
              "Tangential force law must be single valued for gear to gear contacts");
    const double normal = p.wb(0);
    EXPECT_NE(normal, 0);
    for (int variant = 0; variant < 3; ++variant) {
      p.tangentialSetValued = variant != 0;
      p.frictionDirections = variant == 1 ? 0 : 2;
      p.sticking = variant != 2;
      p.wb.init(0);
      EXPECT_EQ(errorOf([&] { run.kin->updatewb(p, 0); }), "") << variant;
      EXPECT_EQ(p.wb(0), normal);
    }
  }
}

// Two contact points: the second never takes the teeth of the first, whatever the flank
// side; each takes the smallest gap among its own candidates (teeth within the flank limits).
TEST(GearPairs, TwoContactPoints) {
  for (const Mesh &m : meshes()) {
    SCOPED_TRACE(m.name);
    PairCase c = caseOf(m);
    auto make1 = c.make1;
    PairRun one(c, false);
    // The kinematics with two points: the contact raises the count before assigning.
    std::unique_ptr<ContactKinematics> kin(pairingFor(*one.contour[0], *one.contour[1]));
    kin->setMaximumNumberOfContacts(2);
    kin->assignContours(one.contour[0].get(), one.contour[1].get());
    std::vector<TestContactPoint> points(2);
    for (auto &p : points) p.attach(&one.body[0].frame, &one.body[1].frame);
    kin->updateg(points);
    auto &k = dynamic_cast<GearPairKinematics &>(*kin);
    EXPECT_FALSE(k.getSavedTooth(0, 0) == k.getSavedTooth(1, 0) && k.getSavedTooth(0, 1) == k.getSavedTooth(1, 1));
    // The nearest pair of the first point is the single point's pair or as close.
    EXPECT_LE(points[0].gap, one.points[0].gap + 1e-12);
    EXPECT_LE(points[0].gap, points[1].gap);
    EXPECT_LT(points[1].gap, 1e10);
    (void)make1;
  }
}

// Gear 1's axis along x: columns (0, 0, -1), (0, 1, 0), (1, 0, 0).
SqrMat3 axisAlongX() {
  SqrMat3 A;
  A(2, 0) = -1;
  A(1, 1) = 1;
  A(0, 2) = 1;
  return A;
}

// No defined mesh: gear centres on top of each other (no direction to the partner), gears
// pushed deep into each other (base circles overlapping), an axis along the center line. The
// contact stays open (gap 1e10), nothing is computed from undefined angles, and the
// acceleration term of a point never in mesh adds nothing.
TEST(GearPairs, ConfigurationsWithoutAMesh) {
  const std::vector<Mesh> m = meshes();
  struct Case {
    std::string name;
    Vec3 r1;
    SqrMat3 A1;
  };
  for (const Case &k : {Case{"coincident centres", vec3(0, 0, 0), SqrMat3(talvix::EYE)},
                        Case{"base circles overlap", vec3(0.3, 0, 0), SqrMat3(talvix::EYE)},
                        Case{"axis along the center line", vec3(0.4, 0, 0), axisAlongX()}}) {
    SCOPED_TRACE(k.name);
    PairCase c = caseOf(m[0]);
    c.setValued = false; // a set-valued contact is refused at such a start
    c.r1 = k.r1;
    c.A1 = k.A1;
    for (int n : {1, 2}) {
      PairRun run(c, false);
      run.kin->setMaximumNumberOfContacts(n);
      run.kin->assignContours(run.contour[0].get(), run.contour[1].get());
      run.points = std::vector<TestContactPoint>(n);
      for (auto &p : run.points) p.attach(&run.body[0].frame, &run.body[1].frame);
      run.at(0);
      EXPECT_EQ(run.points[0].gap, 1e10) << n;
      run.points[0].frictionDirections = 0;
      run.points[0].wb.init(0);
      run.kin->updatewb(run.points[0], 0);
      EXPECT_EQ(run.points[0].wb(0), 0);
    }
  }
}

} // namespace

namespace {

// Gear 0 turned about its axis in small steps over more than a tooth pitch, gear 1 (or the
// rack) held: the gap of a pair without backlash at its center distance is a continuous tent
// that never opens (one flank side always touches or overlaps), changing by at most the base
// radius of gear 0 times the step. The pair nearest the centre line may reach beyond a flank
// while the side is in mesh on the next pair; dropping that side once made the gap jump to the
// other side's opening gap and, half a pitch on, to a penetration of half a base pitch.
struct Turning {
  std::string name;
  ContourMaker make0, make1;
  Vec3 r1;
  double baseRadius0; // of the turned gear
};

void PrintTo(const Turning &t, std::ostream *os) { *os << t.name; }

const double m4 = 0.004;

std::vector<Turning> turnings() {
  const double cosAlpha = std::cos(alpha20);
  return {
      {"TenOnTwentyFive", cylindrical({10, 0, true, 0, m4}), cylindrical({25, 0, true, 0, m4}), vec3(35 * m4 / 2, 0, 0),
       5 * m4 * cosAlpha},
      {"TwentyOnThirty", cylindrical({20}), cylindrical({30}), vec3(0.4, 0, 0), 0.16 * cosAlpha},
      {"TenInRingOfThirty", cylindrical({10, 0, true, 0, m4}), cylindrical({30, 0, false, 0, m4}),
       vec3(20 * m4 / 2, 0, 0), 5 * m4 * cosAlpha},
      {"TenOnRack", cylindrical({10}), rack(), vec3(-halfPitch16, -0.08, 0), 0.08 * cosAlpha},
  };
}

class TurnedMesh : public ::testing::TestWithParam<Turning> {};

TEST_P(TurnedMesh, GapIsContinuousAndNeverOpens) {
  const Turning &t = GetParam();
  PairCase c;
  c.setValued = false; // the overlapping poses of a set-valued contact are refused at its start
  c.make0 = t.make0;
  c.make1 = t.make1;
  c.r1 = t.r1;
  const double h = 2e-3, scale = t.baseRadius0 * h;
  double previous = 0;
  for (int k = 0; k <= 1000; ++k) {
    const double theta = -1 + k * h;
    c.A0 = rotation(vec3(0, 0, theta));
    PairRun run(c, false);
    const double g = run.points[0].gap;
    ASSERT_LT(g, 1e9) << "open at " << theta;
    EXPECT_LE(g, 1e-9 * scale) << "opened at " << theta;
    if (k > 0) {
      EXPECT_LE(std::fabs(g - previous), scale * (1 + 1e-6)) << "jumped at " << theta;
    }
    previous = g;
  }
}

INSTANTIATE_TEST_SUITE_P(Gears, TurnedMesh, ::testing::ValuesIn(turnings()),
                         [](const ::testing::TestParamInfo<Turning> &i) { return i.param.name; });

// Both wheels of the 10/25 pair at their zero angle: the wheel's tooth on the centre line sits a
// quarter pitch off the pinion's tooth space, so its flank overlaps the pinion's tooth by a
// quarter of the base pitch, pi m cos(alpha) / 4 (2.95 mm at m = 4 mm), which the gap shows.
TEST(GearPairs, ZeroAnglesOfTheTenOnTwentyFivePairOverlap) {
  const Turning t = turnings()[0];
  PairCase c;
  c.setValued = false; // a set-valued contact started so is refused
  c.make0 = t.make0;
  c.make1 = t.make1;
  c.r1 = t.r1;
  for (bool swapped : {false, true}) {
    PairRun run(c, swapped);
    EXPECT_NEAR(run.points[0].gap, -M_PI * m4 * std::cos(alpha20) / 4, 1e-12) << swapped;
  }
}

} // namespace

namespace {

// Helical teeth in conjugate motion: gear 0 turned through more than a tooth pitch, the wheel
// turned back at the ratio (or the rack moved at the pitch speed), both started half a pitch
// into mesh. Without backlash both flank sides stay shut at every angle (gap 0), and the
// contact point stays on the face, |z| <= width / 2 (0.025 m), at every helix angle: a
// point past the face edge measures the gap where there are no teeth.
struct HelicalMeshCase {
  std::string name;
  double beta;
  bool onRack;
};

void PrintTo(const HelicalMeshCase &c, std::ostream *os) { *os << c.name; }

class HelicalMesh : public ::testing::TestWithParam<HelicalMeshCase> {};

TEST_P(HelicalMesh, StaysShutOnTheFaceThroughAPitch) {
  const HelicalMeshCase &h = GetParam();
  const double mt = 0.016 / std::cos(h.beta), r0 = 10 * mt, halfWidth = 0.025;
  PairCase c;
  c.make0 = cylindrical({20, h.beta});
  c.make1 = h.onRack ? rack(-h.beta) : cylindrical({40, -h.beta});
  const double pitch = 2 * M_PI / 20, step = pitch / 200;
  for (int k = 0; k <= 300; ++k) {
    const double theta = k * step;
    c.A0 = rotation(vec3(0, 0, theta));
    if (h.onRack) {
      c.r1 = vec3(M_PI * mt / 2 + r0 * theta, -r0, 0);
    } else {
      c.r1 = vec3(30 * mt, 0, 0);
      c.A1 = rotation(vec3(0, 0, M_PI / 40 - theta / 2));
    }
    PairRun run(c, false);
    TestContactPoint &p = run.points[0];
    ASSERT_NEAR(p.gap, 0, 1e-12) << "at " << theta;
    for (int i = 0; i < 2; ++i)
      ASSERT_LE(std::fabs(p.frame[i].getPosition(false)(2)), halfWidth * (1 + 1e-12)) << "at " << theta;
  }
}

const double degree = M_PI / 180;

// Each angle on the wheel and on the rack; -40 degrees the other hand.
std::vector<HelicalMeshCase> helicalMeshes() {
  std::vector<HelicalMeshCase> cases;
  for (bool onRack : {false, true})
    for (int degrees : {15, 28, 30, 35, 40, 60, 80, 89, -40})
      cases.push_back({std::string(onRack ? "Rack" : "Wheel") + (degrees < 0 ? "LeftHand" : "") +
                           std::to_string(std::abs(degrees)),
                       degrees * degree, onRack});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Gears, HelicalMesh, ::testing::ValuesIn(helicalMeshes()),
                         [](const ::testing::TestParamInfo<HelicalMeshCase> &i) { return i.param.name; });

} // namespace

namespace {

// Tooth lines that cross where the gears touch are refused when the pair is assigned: the
// second helix angle must be the first's of the opposite sign (external pair, rack) or the
// same (ring and pinion) within 1e-9 rad, which angles given in different words keep.
TEST(GearPairs, CrossedToothLinesAreRefused) {
  const double beta = 0.3;
  struct Case {
    const char *what;
    ContourMaker first, second;
    bool refused;
  };
  const Case cases[] = {
      {"opposite hands", cylindrical({20, beta}), cylindrical({30, -beta}), false},
      {"opposite hands within 1e-9", cylindrical({20, beta}), cylindrical({30, -beta + 0.9e-9}), false},
      {"opposite hands off by 1.1e-9", cylindrical({20, beta}), cylindrical({30, -beta + 1.1e-9}), true},
      {"one hand", cylindrical({20, beta}), cylindrical({30, beta}), true},
      {"spur and helical", cylindrical({20}), cylindrical({30, beta}), true},
      {"ring of the pinion's hand", cylindrical({20, beta}), cylindrical({50, beta, false}), false},
      {"ring of the other hand", cylindrical({50, -beta, false}), cylindrical({20, beta}), true},
      {"rack of the other hand", cylindrical({20, beta}), rack(-beta), false},
      {"rack of the gear's hand", rack(beta), cylindrical({20, beta}), true},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    Frame R0("R0"), R1("R1");
    auto a = k.first(&R0), b = k.second(&R1);
    std::unique_ptr<ContactKinematics> kin(pairingFor(*a, *b));
    const std::string e = errorOf([&] { kin->assignContours(a.get(), b.get()); });
    if (k.refused)
      EXPECT_NE(e.find("have tooth lines that cross at"), std::string::npos) << e;
    else
      EXPECT_EQ(e, "");
  }
  // A spur gear is asked for as such.
  Frame R0("R0"), R1("R1");
  auto spur = cylindrical({20})(&R0), helical = cylindrical({30, beta})(&R1);
  ContactKinematicsCylindricalGearCylindricalGear k;
  const std::string e = errorOf([&] { k.assignContours(spur.get(), helical.get()); });
  EXPECT_NE(e.find("Give Contour[G] the helixAngle 0."), std::string::npos) << e;
}

} // namespace

namespace {

// The distance of a contact ratio of 1 against the kinematics: spur gears of 10 and 25 teeth
// (m = 4 mm), a 10-tooth gear on a rack and a 10-tooth pinion in a 40-tooth ring, one flank
// side closed and turned on at the ratio (the rack at the pitch speed) through two pitches.
// Just inside that distance the closed side stays shut from one tooth pair to the next; just
// beyond it (for the ring: nearer its centre), it opens between them. The distance is
// sqrt((ra0' + ra1' - pb)^2 + (rb0 + rb1)^2) with ra' = sqrt(ra^2 - rb^2) and the base pitch
// pb = pi m cos(alpha); for the rack, r0 + m - sin(alpha) (pb - ra0' + r0 sin(alpha)); for the
// ring, whose tip circle is r1 - m, sqrt((pb + ra1' - ra0')^2 + (rb1 - rb0)^2).
struct ContactRatioLimit {
  std::string name;
  ContourMaker make0, make1;
  double limit;
  bool onRack;
  double ratio{-10.0 / 25}; // gear 1's turn for gear 0's
};

void PrintTo(const ContactRatioLimit &c, std::ostream *os) { *os << c.name; }

std::vector<ContactRatioLimit> contactRatioLimits() {
  const double ca = std::cos(alpha20), sa = std::sin(alpha20), pb = M_PI * m4 * ca;
  const auto reach = [&](double r) { return std::sqrt((r + m4) * (r + m4) - r * r * ca * ca); };
  const auto ringReach = [&](double r) { return std::sqrt((r - m4) * (r - m4) - r * r * ca * ca); };
  const double r0 = 5 * m4, r1 = 12.5 * m4, ring = 20 * m4;
  return {{"TenOnTwentyFive", cylindrical({10, 0, true, 0, m4}), cylindrical({25, 0, true, 0, m4}),
           std::hypot(reach(r0) + reach(r1) - pb, (r0 + r1) * ca), false},
          {"TenOnRack", cylindrical({10, 0, true, 0, m4}), [](Frame *R) {
             auto r = std::make_unique<Rack>("R");
             r->setFrameOfReference(R);
             r->setModule(m4);
             r->init(Element::preInit, InitConfigSet());
             return std::unique_ptr<RigidContour>(std::move(r));
           },
           r0 + m4 - sa * (pb - reach(r0) + r0 * sa), true},
          {"TenInForty", cylindrical({10, 0, true, 0, m4}), cylindrical({40, 0, false, 0, m4}),
           std::hypot(pb + ringReach(ring) - reach(r0), (ring - r0) * ca), false, 10.0 / 40}};
}

class ContactRatioOfOne : public ::testing::TestWithParam<ContactRatioLimit> {};

TEST_P(ContactRatioOfOne, HoldsTheMeshJustInsideAndLosesItJustBeyond) {
  const ContactRatioLimit &l = GetParam();
  const bool ring = l.ratio > 0; // it meshes out from the limit
  for (double factor : {1 - 1e-3, 1 + 1e-3}) {
    SCOPED_TRACE(factor);
    PairCase c;
    c.make0 = l.make0;
    c.make1 = l.make1;
    c.setValued = false; // beyond the limit a set-valued contact is refused at its start
    const double d = l.limit * factor;
    c.r1 = l.onRack ? vec3(-M_PI * m4 / 2, -d, 0) : vec3(d, 0, 0);
    c = closedOnOneSide(c);
    const SqrMat3 A0 = c.A0, A1 = c.A1;
    const Vec3 r1 = c.r1;
    double widest = -1;
    for (int k = 0; k <= 400; ++k) {
      const double theta = k * (2 * M_PI / 10) / 200;
      c.A0 = rotation(vec3(0, 0, theta)) * A0;
      if (l.onRack)
        c.r1 = r1 + vec3(5 * m4 * theta, 0, 0);
      else
        c.A1 = rotation(vec3(0, 0, theta * l.ratio)) * A1;
      widest = std::max(widest, PairRun(c, false).points[0].gap);
    }
    if ((factor < 1) != ring)
      EXPECT_LT(widest, 1e-9) << "opened inside the limit";
    else
      EXPECT_GT(widest, 1e-6) << "held beyond the limit";
  }
}

INSTANTIATE_TEST_SUITE_P(Gears, ContactRatioOfOne, ::testing::ValuesIn(contactRatioLimits()),
                         [](const ::testing::TestParamInfo<ContactRatioLimit> &i) { return i.param.name; });

// Beyond that distance the pairs mesh only where their teeth reach: on the stretch of the line
// of action within both tip circles (the rack's tip line; a ring's tip circle r1 - m), of the
// length p (pb and the reaches ra' as above, e the rack's distance beyond r0, d the centre
// distance)
//   external: ra0' + ra1' - sqrt(d^2 - (rb0 + rb1)^2),
//   rack:     (m - e) / sin(alpha) + ra0' - r0 sin(alpha),
//   ring:     ra0' - ra1' + sqrt(d^2 - (rb1 - rb0)^2),
// so that a flank side shut and held, turned on at the ratio through a pitch, is measured over
// the fraction p / pb of it (all of it from p = pb on), shut wherever it is measured, with each
// contact point on its own gear's flank: no flank past its tooth's tip. Once the tips part (a
// ring: no line of action), no flank pair ever shuts.
struct ReachCase {
  std::string name;
  size_t limit;  // the row of contactRatioLimits
  double beyond; // m past the limit, away from the mesh
};

void PrintTo(const ReachCase &c, std::ostream *os) { *os << c.name; }

class MeshWithinReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(MeshWithinReach, IsShutOnlyWhereBothTeethReach) {
  const ReachCase &k = GetParam();
  const ContactRatioLimit l = contactRatioLimits()[k.limit];
  const bool ring = l.ratio > 0;
  const double ca = std::cos(alpha20), sa = std::sin(alpha20), pb = M_PI * m4 * ca;
  const double r0 = 5 * m4, ra0 = r0 + m4, rb0 = r0 * ca;
  const double reach0 = std::sqrt(ra0 * ra0 - rb0 * rb0);
  const double d = l.limit + (ring ? -k.beyond : k.beyond);
  double path, r1 = 0;
  if (l.onRack) {
    path = (m4 - (d - r0)) / sa + reach0 - r0 * sa;
  } else if (!ring) {
    r1 = 12.5 * m4;
    const double rb1 = r1 * ca, ra1 = r1 + m4;
    path = reach0 + std::sqrt(ra1 * ra1 - rb1 * rb1) - std::sqrt(d * d - (rb0 + rb1) * (rb0 + rb1));
  } else {
    r1 = 20 * m4;
    const double rb1 = r1 * ca, ra1 = r1 - m4, rbd = rb1 - rb0;
    path = d > rbd ? reach0 - std::sqrt(ra1 * ra1 - rb1 * rb1) + std::sqrt(d * d - rbd * rbd) : -1;
  }
  PairCase c;
  c.make0 = l.make0;
  c.make1 = l.make1;
  c.setValued = false;
  c.r1 = l.onRack ? vec3(-M_PI * m4 / 2, -d, 0) : vec3(d, 0, 0);
  if (path > 0) {
    c = closedOnOneSide(c);
    ASSERT_NEAR(PairRun(c, false).points[0].gap, 0, 1e-12);
  }
  c.w0 = vec3(0, 0, 1);
  if (l.onRack)
    c.v1 = vec3(r0, 0, 0);
  else
    c.w1 = vec3(0, 0, l.ratio);
  PairRun run(c, false);
  TestContactPoint &p = run.points[0];
  p.closedConstraint = path > 0;
  const int n = 4000;
  const double dt = 2 * M_PI / 10 / n;
  int measured = 0, shut = 0;
  for (int j = 1; j <= n; ++j) {
    run.at(j * dt);
    if (!(p.gap < 1)) continue;
    ++measured;
    shut += p.gap < 1e-9;
    const Vec3 on0 = p.frame[0].getPosition(false) - run.body[0].frame.evalPosition();
    EXPECT_LE(std::hypot(on0(0), on0(1)), ra0 * (1 + 1e-12)) << "past the pinion's tip at step " << j;
    const Vec3 on1 = p.frame[1].getPosition(false) - run.body[1].frame.evalPosition();
    if (l.onRack)
      EXPECT_LE(on1(1), m4 * (1 + 1e-12)) << "past the rack's tip at step " << j;
    else if (ring)
      EXPECT_GE(std::hypot(on1(0), on1(1)), (r1 - m4) * (1 - 1e-12)) << "past the ring's tip at step " << j;
    else
      EXPECT_LE(std::hypot(on1(0), on1(1)), (r1 + m4) * (1 + 1e-12)) << "past the wheel's tip at step " << j;
  }
  if (path > 0) {
    EXPECT_EQ(shut, measured) << "the shut side opened in mesh";
    EXPECT_NEAR(static_cast<double>(measured) / n, std::min(path / pb, 1.0), 3.0 / n)
        << "path " << path << ", base pitch " << pb;
  } else {
    EXPECT_EQ(shut, 0) << "a flank pair shut where the teeth do not reach";
  }
}

std::vector<ReachCase> reachCases() {
  // Where the tips part: the wheels' tip circles touching, the rack's tip line on the gear's
  // tip circle; the ring has no line of action 0.6 mm nearer than its limit.
  const double tipsPart[] = {6 * m4 + 13.5 * m4, 5 * m4 + 2 * m4};
  const auto limit = [](size_t i) { return contactRatioLimits()[i].limit; };
  return {{"TenOnTwentyFiveAtTheLimit", 0, 0},
          {"TenOnTwentyFiveOneMillimetreBeyond", 0, 1e-3},
          {"TenOnTwentyFiveThreeMillimetresBeyond", 0, 3e-3},
          {"TenOnTwentyFiveBeyondWhereTheTipsPart", 0, tipsPart[0] - limit(0) + 1e-3},
          {"TenOnRackAtTheLimit", 1, 0},
          {"TenOnRackOneMillimetreBeyond", 1, 1e-3},
          {"TenOnRackBeyondWhereTheTipsPart", 1, tipsPart[1] - limit(1) + 1e-3},
          {"TenInFortyAtTheLimit", 2, 0},
          {"TenInFortyTwoTenthsOfAMillimetreNearer", 2, 2e-4},
          {"TenInFortyWithoutALineOfAction", 2, 1e-3}};
}

INSTANTIATE_TEST_SUITE_P(Gears, MeshWithinReach, ::testing::ValuesIn(reachCases()),
                         [](const ::testing::TestParamInfo<ReachCase> &i) { return i.param.name; });

// A set-valued contact holds a flank pair until its force lets go, which a pair running out of
// reach with no other in reach never does: beyond the distance of a contact ratio of 1 (1 mm,
// for the ring nearer its centre) it is refused at its start with the range; placed just
// inside and drawn out of mesh while held (the wheel or rack moving away at 0.05 m/s, the
// gear turning on), it is refused where its held pair runs out of reach, instead of carrying
// the flanks on past their tips.
TEST(GearPairs, SetValuedContactThatCannotHoldItsPairIsRefused) {
  for (const ContactRatioLimit &l : contactRatioLimits()) {
    SCOPED_TRACE(l.name);
    const bool ring = l.ratio > 0;
    const auto placed = [&](double beyond) {
      PairCase c;
      c.make0 = l.make0;
      c.make1 = l.make1;
      const double d = l.limit + (ring ? -beyond : beyond);
      c.r1 = l.onRack ? vec3(-M_PI * m4 / 2, -d, 0) : vec3(d, 0, 0);
      return c;
    };
    const std::string atStart = errorOf([&] { PairRun run(placed(1e-3), false); });
    EXPECT_NE(atStart.find("do not hold the mesh from one pair to the next, or do not reach. Place them within that "
                           "range. A set-valued normal force law holds a flank pair until its force lets go"),
              std::string::npos) << atStart;
    PairCase c = closedOnOneSide(placed(-1e-4));
    c.w0 = vec3(0, 0, 1);
    const Vec3 away = l.onRack ? vec3(0, -0.05, 0) : vec3(ring ? -0.05 : 0.05, 0, 0);
    if (l.onRack)
      c.v1 = vec3(5 * m4, 0, 0) + away;
    else {
      c.v1 = away;
      c.w1 = vec3(0, 0, l.ratio);
    }
    PairRun run(c, false);
    TestContactPoint &p = run.points[0];
    p.closedConstraint = true;
    p.frictionDirections = 0;
    std::string lost;
    for (int k = 1; k <= 2000 && lost.empty(); ++k) {
      run.at(k * 1e-4);
      lost = errorOf([&] { run.kin->updatewb(p, 0); });
      if (lost.empty()) {
        EXPECT_LT(p.gap, 1) << "out of reach and not refused at " << k * 1e-4;
      }
    }
    EXPECT_NE(lost.find("runs past a tooth's tip with no other pair in reach: "), std::string::npos) << lost;
    EXPECT_NE(lost.find("A set-valued normal force law cannot let go of a held pair there"), std::string::npos)
        << lost;
  }
}

} // namespace

namespace {

// The start warning against the kinematics' own gap: the worked 20/30 pair with a backlash of
// 0.001 on each gear, at its symmetric pose, shuts both flanks at the distance where the gap
// (bisected) is 0, 0.3971753 m: 1e-6 farther nothing is said, 1e-4 closer the overlap of both
// flanks is warned with the range. Without a contact the warning names no location.
TEST(GearPairs, StartCloserThanBothFlanksShutIsWarned) {
  PairCase c = caseOf(meshes()[2]);
  c.setValued = false; // a set-valued contact is refused there (below)
  const auto gapAt = [&](double d) {
    c.r1 = vec3(d, 0, 0);
    return PairRun(c, false).points[0].gap;
  };
  double lo = 0.39, hi = 0.4;
  warningsOf([&] {
    for (int k = 0; k < 60; ++k) (gapAt(0.5 * (lo + hi)) < 0 ? lo : hi) = 0.5 * (lo + hi);
  });
  const double shut = 0.5 * (lo + hi);
  EXPECT_NEAR(shut, 0.3971753, 1e-7);
  const auto warnedAt = [&](double d) {
    return warningsOf([&] {
      c.r1 = vec3(d, 0, 0);
      PairRun run(c, false);
      run.at(0); // said once, at the first evaluation
    });
  };
  EXPECT_EQ(warnedAt(shut * (1 + 1e-6)), "");
  const std::string closer = warnedAt(shut * (1 - 1e-4));
  EXPECT_NE(closer.find("the gears Contour[G] and Contour[G] mesh at centre distances from 0.39717528"), std::string::npos)
      << closer;
  EXPECT_NE(closer.find("their teeth overlap on both flanks. Place them within that range.\n"), std::string::npos)
      << closer;
  EXPECT_EQ(closer.find("Large devitation"), std::string::npos) << closer;
}

} // namespace

namespace {

// A 20-tooth pinion in a 50-tooth ring (m 16 mm) with a backlash of 0.001 on each, the ring
// turned by half a pitch to face the pinion's tooth with a space: nearer the ring's centre
// than a contact ratio of 1, sqrt((pb + ra1' - ra0')^2 + (rb1 - rb0)^2) (the ring's tip circle
// r1 - m), or farther out than both flanks shut (the kinematics' own gap bisected, against
// inv(alpha_w) = inv(alpha) + (b0 + b1) / (2 a), a = (rb1 - rb0) / cos(alpha_w)), the start is
// warned with the range; 1e-6 inside either end nothing is said.
TEST(GearPairs, RingStartOutsideItsMeshingRangeIsWarned) {
  PairCase c;
  c.setValued = false; // a set-valued contact short of the range is refused (below)
  c.make0 = cylindrical({20, 0, true, 0.001});
  c.make1 = cylindrical({50, 0, false, 0.001});
  c.A1 = rotation(vec3(0, 0, M_PI / 50));
  const double ca = std::cos(alpha20), pb = M_PI * 0.016 * ca, rb0 = 0.16 * ca, rb1 = 0.4 * ca;
  const double first = std::hypot(pb + std::sqrt(0.384 * 0.384 - rb1 * rb1) - std::sqrt(0.176 * 0.176 - rb0 * rb0),
                                  rb1 - rb0);
  const auto involute = [](double a) { return std::tan(a) - a; };
  double lo = alpha20, hi = 0.5;
  for (int k = 0; k < 60; ++k)
    (involute(0.5 * (lo + hi)) < involute(alpha20) + 0.002 / (2 * 0.24) ? lo : hi) = 0.5 * (lo + hi);
  const double shut = (rb1 - rb0) / std::cos(0.5 * (lo + hi));
  const auto gapAt = [&](double d) {
    c.r1 = vec3(d, 0, 0);
    return PairRun(c, false).points[0].gap;
  };
  double near = 0.24, far = 0.245;
  warningsOf([&] {
    for (int k = 0; k < 60; ++k) (gapAt(0.5 * (near + far)) > 0 ? near : far) = 0.5 * (near + far);
  });
  EXPECT_NEAR(0.5 * (near + far), shut, 1e-9);
  const auto warnedAt = [&](double d) {
    return warningsOf([&] {
      c.r1 = vec3(d, 0, 0);
      PairRun run(c, false);
      run.at(0); // said once, at the first evaluation
    });
  };
  std::ostringstream from, to; // to seven digits
  from.precision(7);
  to.precision(7);
  from << "the gears Contour[G] and Contour[G] mesh at centre distances from " << first;
  to << " m (a contact ratio of 1) to " << shut;
  const std::string overlap = "their teeth overlap on both flanks. Place them within that range.\n";
  const std::string shortOfIt = "their teeth do not hold the mesh from one pair to the next, or do not reach. Place";
  const struct {
    double d;
    const std::string *said; // null: nothing
  } cases[] = {{shut * (1 - 1e-6), nullptr},     {shut * (1 + 1e-4), &overlap},    {shut + 0.01, &overlap},
               {first * (1 + 1e-6), nullptr},    {first * (1 - 1e-4), &shortOfIt}, {first - 0.01, &shortOfIt}};
  for (const auto &k : cases) {
    SCOPED_TRACE(k.d);
    const std::string text = warnedAt(k.d);
    if (!k.said) {
      EXPECT_EQ(text, "");
      continue;
    }
    EXPECT_EQ(text.find(from.str()), 0u) << from.str() << "\n" << text;
    EXPECT_NE(text.find(to.str()), std::string::npos) << to.str() << "\n" << text;
    EXPECT_NE(text.find(*k.said), std::string::npos) << text;
    EXPECT_EQ(text.find("Large devitation"), std::string::npos) << text;
  }
}

} // namespace

namespace {

// Teeth that overlap at the start are said once, with the depth, when deeper than the
// contact's gap tolerance (1e-8 here): gear 1 of the worked pair turned so that one flank
// side overlaps by 0.5e-8 (nothing said), 2e-7 and a tenth of a module. (Up to ten gap
// tolerances the first evaluation keeps flank +1, open by as much, as one without backlash.)
TEST(GearPairs, ToothInToothAtTheStartIsWarnedBeyondTheGapTolerance) {
  const double rb1 = 0.24 * std::cos(alpha20);
  for (double depth : {0.5e-8, 2e-7, 1.6e-3}) {
    SCOPED_TRACE(depth);
    PairCase c = caseOf(meshes()[0]);
    c.setValued = false; // a set-valued contact is refused there (below)
    c.A1 = rotation(vec3(0, 0, depth / rb1));
    std::unique_ptr<PairRun> run;
    warningsOf([&] { run = std::make_unique<PairRun>(c, false); });
    std::vector<TestContactPoint> points(1);
    points[0].attach(&run->body[0].frame, &run->body[1].frame);
    points[0].gapTolerance = 1e-8;
    points[0].normalSetValued = false;
    const std::string text = warningsOf([&] { // the kinematics made inside, for its warn stream
      std::unique_ptr<ContactKinematics> kin(pairingFor(*run->contour[0], *run->contour[1]));
      kin->assignContours(run->contour[0].get(), run->contour[1].get());
      kin->updateg(points);
      kin->updateg(points); // said once
    });
    EXPECT_NEAR(std::fabs(points[0].gap), depth, 1e-6 * depth);
    if (depth < 1e-8) {
      EXPECT_EQ(text, "");
    } else {
      const std::string said = "the teeth of Contour[G] and Contour[G] overlap by ";
      ASSERT_EQ(text.find(said), 0u) << text;
      EXPECT_NEAR(std::stod(text.substr(said.size())), depth, 1e-6 * depth) << text;
      EXPECT_EQ(text.find("overlap by", text.find("overlap by") + 1), std::string::npos) << text;
    }
  }
}

} // namespace


namespace {

// Teeth that start inside each other, closer than where both flanks shut (the 20/30 pair 1 %
// nearer, the gear 5 mm into the rack), with both wheels on one axis, or a tooth standing in
// a tooth (a tenth of a module deep): a set-valued contact would hold them at that depth and
// let them pass through each other, so it is refused at its start; a regularized one pushes
// them apart and is warned.
TEST(GearPairs, RigidPairStartedWithTeethInEachOtherIsRefused) {
  const double rb1 = 0.24 * std::cos(alpha20);
  const struct {
    const char *name;
    PairCase c;
    const char *said;
  } cases[] = {
      {"nearer than both flanks shut",
       [] {
         PairCase c = caseOf(meshes()[0]);
         c.r1 = vec3(0.396, 0, 0);
         return c;
       }(),
       "their teeth overlap on both flanks"},
      {"on one axis",
       [] {
         PairCase c = caseOf(meshes()[0]);
         c.r1 = vec3(0, 0, 0);
         return c;
       }(),
       "both gears turn about one axis"},
      {"tooth in tooth",
       [&] {
         PairCase c = caseOf(meshes()[0]);
         c.A1 = rotation(vec3(0, 0, 1.6e-3 / rb1));
         return c;
       }(),
       "a tooth stands in a tooth of the other gear"},
      {"gear into the rack",
       [] {
         PairCase c = caseOf(meshes()[3]);
         c.r1 = vec3(-halfPitch16, -0.155, 0);
         return c;
       }(),
       "the teeth overlap on both flanks"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    PairCase rigid = k.c;
    const std::string refused = errorOf([&] { PairRun run(rigid, false); });
    EXPECT_NE(refused.find(k.said), std::string::npos) << refused;
    EXPECT_NE(refused.find("A set-valued normal force law holds the teeth at the depth they start with"),
              std::string::npos)
        << refused;
    PairCase regularized = k.c;
    regularized.setValued = false;
    std::string error;
    const std::string warned = warningsOf([&] { error = errorOf([&] { PairRun run(regularized, false); }); });
    EXPECT_EQ(error, "");
    EXPECT_NE(warned.find(k.said), std::string::npos) << warned;
  }
}

// A planet of 16 teeth in a ring of 52 (m 16 mm), tooth on tooth: both at their zero angle
// the planet's tooth on the centre line meets a tooth space of the ring (they mesh), so the
// planet turned by half its pitch meets the ring's tooth, tip to tip. The pair turned as a
// whole about the ring's axis (the planets of a set at 0, 120 and 240 degrees, and between)
// is the same pair: the same gap and the same warning. The flanks of the teeth tip to tip
// cross past their tips, so the pairs beside them are measured, each side open by half a
// base pitch: before, that was read as apart wherever rounding took the pair beside.
TEST(GearPairs, ToothOnToothIsFoundAtEveryPlacementOfThePair) {
  double gap0 = 0;
  for (double degrees : {0.0, 120.0, 240.0, 45.0, 200.0}) {
    SCOPED_TRACE(degrees);
    const double a = degrees * M_PI / 180;
    PairCase c;
    c.setValued = false;
    c.make0 = cylindrical({16});
    c.make1 = cylindrical({52, 0, false});
    c.A0 = rotation(vec3(0, 0, a + M_PI / 16));
    c.A1 = rotation(vec3(0, 0, a));
    // The planet's centre on the ring's turned -y axis, (52 - 16) m / 2 from the ring's.
    c.r0 = vec3(0.288 * std::sin(a), -0.288 * std::cos(a), 0);
    std::unique_ptr<PairRun> run;
    const std::string warned = warningsOf([&] { run = std::make_unique<PairRun>(c, false); });
    const double g = run->points[0].gap;
    if (degrees == 0) gap0 = g;
    EXPECT_NEAR(g, gap0, 1e-9);
    EXPECT_NE(warned.find("stand tip to tip at the start, a tooth on a tooth of the other gear"), std::string::npos)
        << warned;
    c.setValued = true;
    const std::string refused = errorOf([&] { PairRun rigid(c, false); });
    EXPECT_NE(refused.find("A set-valued normal force law holds the teeth at the depth they start with"),
              std::string::npos)
        << refused;
  }
}

} // namespace

namespace {

// Pairs no teeth can mesh in, refused when the pair is made, in the modeller's words: a ring
// with fewer teeth than the gear in it (or as many), and two gears, or a gear and a rack, of
// different pressure angles (20 and 25 degrees).
TEST(GearPairs, PairsThatCannotMeshAreRefusedSayingWhatToSet) {
  const auto withPressureAngle = [](ContourMaker make, double alpha) {
    return [=](Frame *R) {
      std::unique_ptr<RigidContour> c = make(R);
      dynamic_cast<GearContour &>(*c).setPressureAngle(alpha);
      return c;
    };
  };
  const double alpha25 = 25 * M_PI / 180;
  const struct {
    const char *name;
    ContourMaker make0, make1;
    const char *said;
  } cases[] = {
      {"ring of fewer teeth", cylindrical({20}), cylindrical({16, 0, false}),
       "has 16 teeth and the gear Contour[G] in it 20: a gear fits inside a ring gear only with fewer teeth"},
      {"ring of as many teeth", cylindrical({20}), cylindrical({20, 0, false}), "Give the ring more teeth"},
      {"pressure angles of a pair", cylindrical({20}), withPressureAngle(cylindrical({30}), alpha25),
       "have different pressure angles: gears mesh only with equal ones"},
      {"pressure angles of a gear and a rack", withPressureAngle(cylindrical({20}), alpha25), rack(),
       "have different pressure angles: gears mesh only with equal ones"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.name);
    for (bool swapped : {false, true}) {
      PairCase c;
      c.make0 = k.make0;
      c.make1 = k.make1;
      c.r1 = vec3(0.4, 0, 0);
      const std::string refused = errorOf([&] { PairRun run(c, swapped); });
      EXPECT_NE(refused.find(k.said), std::string::npos) << refused;
    }
  }
}

} // namespace
