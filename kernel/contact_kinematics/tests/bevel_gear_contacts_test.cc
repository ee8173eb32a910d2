// Bevel gear pairs and a bevel gear with a planar gear: the pairing rows, gaps, contact points
// and frames at chosen rotations (references computed with NumPy), the normal velocity
// against the central difference of the gap and the acceleration term against the central
// difference of the normal velocity less the gyroscopic term, the deviation warning, the
// refusal of sticking set-valued friction, and several contact points.

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/contact_kinematics/bevel_gear_contacts.h"
#include "kernel/contact_kinematics/tests/pair_cases.h"
#include "kernel/contours/bevel_gear.h"
#include "kernel/contact_kinematics/contact_pairing.h"
#include "kernel/contours/planar_gear.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/core/dynamic_system_solver.h"
#include "testsupport/error_text.h"

using namespace Jorvak;
using namespace jorvak_test;
using talvix::SqrMat3;
using talvix::Vec2;
using talvix::Vec3;

namespace {

struct Gear {
  char kind; // 'b' bevel, 'p' planar
  int N;
  double pitchAngle, helixAngle, backlash;
  double width{0}; // 0: the contour's default
};

std::unique_ptr<RigidContour> make(const Gear &s, Frame *R) {
  if (s.kind == 'b') {
    auto g = std::make_unique<BevelGear>("B", R);
    g->setNumberOfTeeth(s.N);
    g->setPitchAngle(s.pitchAngle);
    g->setHelixAngle(s.helixAngle);
    g->setBacklash(s.backlash);
    if (s.width > 0) g->setWidth(s.width);
    g->init(Element::preInit, InitConfigSet());
    return g;
  }
  auto g = std::make_unique<PlanarGear>("P", R);
  g->setNumberOfTeeth(s.N);
  g->setHelixAngle(s.helixAngle);
  g->setBacklash(s.backlash);
  g->init(Element::preInit, InitConfigSet());
  return g;
}

SqrMat3 columns(const Vec3 &x, const Vec3 &y, const Vec3 &z) {
  SqrMat3 A;
  for (int i = 0; i < 3; ++i) A(i, 0) = x(i), A(i, 1) = y(i), A(i, 2) = z(i);
  return A;
}

// Both pairs in the poses of the tests: the pinion (20 teeth) on the world z axis with its
// apex at the origin; the wheel (40 teeth, pitch angle atan 2) on the y axis, or the planar
// gear (40 teeth) at the origin with the pinion (pitch angle pi/6) tilted about x.
double mtScale(double helix) { return 1 / std::cos(helix); }

struct GearCase {
  std::string name;
  Gear gear0, gear1;
  double turn0; // extra turn of gear 0 about its axis
  double g;     // expected gap
  int flank;    // expected flank side
  Vec3 P;       // expected contact point of the gear whose normal defines the gap
  double w{0};        // meshing angular velocity of the bevel gear (0: at rest)
  double w0Alone{0};  // angular velocity of gear 0 alone
  double relTol{0};   // relative tolerance of the rates out of mesh
};

// Poses and motions of a case in the order of its gears.
void pose(const GearCase &c, Vec3 r[2], SqrMat3 A[2], Vec3 w[2]) {
  if (c.gear1.kind == 'b') {
    const double s = mtScale(c.gear0.helixAngle);
    r[0] = vec3(0, 0, 0.32 * s);
    A[0] = rotation(vec3(0, 0, M_PI / 20 + c.turn0));
    r[1] = vec3(0, 0.16 * s, 0);
    // A meshing case keeps the wheel in mesh with the turned pinion.
    A[1] = rotation(vec3(0, c.w != 0 ? -0.5 * c.turn0 : 0, 0)) * columns(vec3(1, 0, 0), vec3(0, 0, -1), vec3(0, 1, 0));
    w[0] = vec3(0, 0, c.w + c.w0Alone);
    w[1] = vec3(0, -0.5 * c.w, 0);
  } else {
    const double s = mtScale(c.gear0.helixAngle), c6 = std::cos(M_PI / 6);
    const Vec3 zb = vec3(0, 0.5, c6);
    const double hb = 20 * 0.016 * s / (2 * std::tan(M_PI / 6));
    r[0] = zb * hb;
    A[0] = rotation(zb * c.turn0) * columns(vec3(1, 0, 0), vec3(0, c6, -0.5), zb);
    r[1] = vec3(0, 0, 0);
    A[1] = rotation(vec3(0, M_PI / 40 + (c.w != 0 ? 0.5 * c.turn0 : 0), 0));
    w[0] = zb * (c.w + c.w0Alone);
    w[1] = vec3(0, 0.5 * c.w, 0);
  }
}

PairCase pairCase(const GearCase &c) {
  PairCase p;
  p.name = c.name;
  p.make0 = [c](Frame *R) { return make(c.gear0, R); };
  p.make1 = [c](Frame *R) { return make(c.gear1, R); };
  Vec3 r[2], w[2];
  SqrMat3 A[2];
  pose(c, r, A, w);
  p.r0 = r[0], p.r1 = r[1], p.A0 = A[0], p.A1 = A[1], p.w0 = w[0], p.w1 = w[1];
  // Poses with the teeth in each other, which a set-valued contact refuses at its start.
  p.setValued = false;
  return p;
}

const Gear pinion{'b', 20, std::atan(0.5), 0, 0}, wheel{'b', 40, std::atan(2.0), 0, 0};
const Gear pinion30{'b', 20, M_PI / 6, 0, 0}, planar{'p', 40, 0, 0, 0};
Gear with(Gear g, double helix, double backlash = 0) {
  g.helixAngle = helix;
  g.backlash = backlash;
  return g;
}

std::vector<GearCase> geometryCases() {
  return {
      {"BevelPairInMesh", pinion, wheel, 0, 0, 1, vec3(-0.011094103034958175, 0.15631055198403032, 0.32165574736075925)},
      {"BevelPairPinionTurned", pinion, wheel, 0.01, -0.001503517000579857, -1,
       vec3(0.009682032664565757, 0.1567890128361483, 0.3214615691050956)},
      // Both flank sides touch: which one is taken is a matter of rounding.
      {"BevelPairHelical", with(pinion, 0.3), with(wheel, -0.3), 0, 0, 0, Vec3()},
      {"BevelPairHelicalPinionTurned", with(pinion, 0.3), with(wheel, -0.3), 0.01, -0.001502466965662976, -1,
       vec3(0.010010346815395605, 0.16397624560828705, 0.33656612696583693)},
      {"BevelPlanarPinionTurned", pinion30, planar, 0.01, -0.0015035214064852288, -1,
       vec3(0.011093532713468482, -0.0040408310348461485, 0.31981103266555416)},
      {"BevelPlanarWithBacklash", with(pinion30, 0, 0.001), with(planar, 0, 0.001), 0, 0.0009396846118397927, 1,
       vec3(-0.011534689713762395, -0.004201786019225645, 0.3197957000465931)},
      {"BevelPlanarHelicalPinionTurned", with(pinion30, 0.3), with(planar, -0.3), 0.01, -0.0015049406445015066, -1,
       vec3(0.011501136475247059, -0.004332501086862019, 0.33476707327444316)},
  };
}

class BevelGeometry : public ::testing::TestWithParam<GearCase> {};

TEST_P(BevelGeometry, GapContactPointAndFrames) {
  const GearCase &c = GetParam();
  const bool planarPair = c.gear1.kind == 'p';
  // The planar pair does not depend on the order of the contours; a bevel pair's gap is
  // measured along the first gear's normal.
  for (bool swapped : {false, true}) {
    if (swapped && !planarPair) continue;
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    PairRun run(pairCase(c), swapped);
    ASSERT_TRUE(run.kin);
    ASSERT_EQ(run.points.size(), 1u);
    TestContactPoint &p = run.points[0];
    EXPECT_NEAR(p.gap, c.g, 1e-12);
    auto *pair = dynamic_cast<GearPairKinematics *>(run.kin.get());
    ASSERT_TRUE(pair);
    // The frame of the gear whose normal defines the gap.
    const int ig = planarPair ? (swapped ? 0 : 1) : 0;
    ContourFrame &F = p.frame[ig], &G = p.frame[1 - ig];
    if (c.flank != 0) {
      EXPECT_EQ(pair->getSavedFlank(0), c.flank);
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(F.getPosition(false)(r), c.P(r), 1e-12) << r;
    }
    const Vec3 n = ContactTestDetail::column(F.getOrientation(false), 0);
    EXPECT_NEAR(ContactTestDetail::dot(n, G.getPosition(false) - F.getPosition(false)), p.gap, 1e-14);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(ContactTestDetail::orthonormal(p.frame[i].getOrientation(false)));
    // Near the mesh the flank normals oppose each other.
    const Vec3 m = ContactTestDetail::column(G.getOrientation(false), 0);
    EXPECT_NEAR(ContactTestDetail::dot(n, m), -1, 1e-4);
  }
}

INSTANTIATE_TEST_SUITE_P(BevelGears, BevelGeometry, ::testing::ValuesIn(geometryCases()),
                         [](const ::testing::TestParamInfo<GearCase> &i) { return i.param.name; });

std::vector<GearCase> motionCases() {
  std::vector<GearCase> cases = {
      {"BevelPairMeshing", pinion, wheel, 0.02, 0, 1, Vec3(), 1.5},
      {"BevelPairHelicalMeshing", with(pinion, 0.3), with(wheel, -0.3), -0.05, 0, 1, Vec3(), -2},
      // Out of mesh the two contact points lie apart across the normal: the gap along
      // gear 0's normal then changes a little faster than the normal relative velocity of the
      // two material points says, and the acceleration term follows that velocity.
      {"BevelPairPinionAlone", pinion, wheel, 0.01, 0, 1, Vec3(), 0, 0.7, 2e-5},
      {"BevelPlanarMeshing", pinion30, planar, 0.03, 0, 1, Vec3(), 1.2},
      {"BevelPlanarHelicalMeshing", with(pinion30, 0.3), with(planar, -0.3), -0.04, 0, 1, Vec3(), 0.8},
      {"BevelPlanarPinionAlone", pinion30, planar, 0.01, 0, 1, Vec3(), 0, -0.9, 1e-2},
  };
  return cases;
}

class BevelMotion : public ::testing::TestWithParam<GearCase> {};

TEST_P(BevelMotion, NormalVelocityAndAccelerationTerm) {
  const GearCase &c = GetParam();
  const double delta = 1e-5;
  for (bool swapped : {false, true}) {
    SCOPED_TRACE(swapped ? "swapped" : "in order");
    PairRun run(pairCase(c), swapped);
    TestContactPoint &p = run.points[0];
    p.normalSetValued = true; // past its start: the normal term of a set-valued law
    p.frictionDirections = 0; // frictionless: the normal term only
    run.at(delta);
    const double gPlus = p.gap, gdPlus = p.relativeVelocity()(0);
    run.at(-delta);
    const double gMinus = p.gap, gdMinus = p.relativeVelocity()(0);
    run.at(0);
    ASSERT_LT(std::fabs(p.gap), 0.01);
    const double dg = (gPlus - gMinus) / (2 * delta);
    EXPECT_NEAR(p.relativeVelocity()(0), dg, 1e-7 + c.relTol * std::fabs(dg)) << "normal velocity";
    const double gyro = p.gyroscopicDifference()(0);
    p.wb.init(0);
    run.kin->updatewb(p, 0);
    const double dgd = (gdPlus - gdMinus) / (2 * delta) - gyro;
    EXPECT_NEAR(p.wb(0), dgd, 1e-6 + c.relTol * std::fabs(dgd)) << "wb";
    EXPECT_EQ(p.wb(1), 0);
    // A regularized normal law: nothing added.
    p.normalSetValued = false;
    p.wb.init(0);
    run.kin->updatewb(p, 0);
    EXPECT_EQ(p.wb(0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(BevelGears, BevelMotion, ::testing::ValuesIn(motionCases()),
                         [](const ::testing::TestParamInfo<GearCase> &i) { return i.param.name; });

} // namespace

namespace {

// The pinion turned about its axis in small steps over more than a tooth pitch, the wheel or
// the planar gear held: the gap of a pair without backlash in its meshing pose is a continuous
// tent that never opens (one flank side always touches or overlaps), changing by at most the
// pinion's outside radius times the step. The pair nearest the centre line may reach beyond
// a flank while the side is in mesh on the next pair; dropping that side would make the gap
// jump to the other side's opening gap.
struct Turning {
  std::string name;
  Gear pinion, other;
};

void PrintTo(const Turning &t, std::ostream *os) { *os << t.name; }

// The pair of the poses above for any numbers of teeth, the pinion turned by theta: the
// pinion on the z axis, a bevel wheel on the y axis, or a planar gear in the x-z plane with
// the pinion tilted about x; all apexes at the origin.
PairCase turnedPair(const Turning &t, double theta) {
  PairCase p;
  p.setValued = false; // turned through poses with the teeth in each other
  p.make0 = [t](Frame *R) { return make(t.pinion, R); };
  p.make1 = [t](Frame *R) { return make(t.other, R); };
  const double m = 0.016, h0 = t.pinion.N * m / (2 * std::tan(t.pinion.pitchAngle));
  if (t.other.kind == 'b') {
    p.r0 = vec3(0, 0, h0);
    p.A0 = rotation(vec3(0, 0, theta));
    p.r1 = vec3(0, t.other.N * m / (2 * std::tan(t.other.pitchAngle)), 0);
    p.A1 = columns(vec3(1, 0, 0), vec3(0, 0, -1), vec3(0, 1, 0));
  } else {
    const double d = t.pinion.pitchAngle;
    const Vec3 zb = vec3(0, std::sin(d), std::cos(d));
    p.r0 = zb * h0;
    p.A0 = rotation(zb * theta) * columns(vec3(1, 0, 0), vec3(0, std::cos(d), -std::sin(d)), zb);
  }
  return p;
}

class TurnedBevelMesh : public ::testing::TestWithParam<Turning> {};

TEST_P(TurnedBevelMesh, GapIsContinuousAndNeverOpens) {
  const Turning &t = GetParam();
  const double pitch = 2 * M_PI / t.pinion.N, h = pitch / 300;
  const double outsideRadius = (t.pinion.N + 2) * 0.016 / 2, scale = outsideRadius * h;
  // Off the grid as well: at 0 and within rounding of it a pinion tooth stands on a tooth
  // of the other gear, the tie between two pairs (where the angle of the pose, from an
  // acos, is exactly 0 up to about 1e-8).
  std::vector<double> turns = {0, 1e-12, -1e-12, 1e-9, -1e-9};
  for (int k = 0; k <= 450; ++k) turns.push_back(-pitch + (k + 1.0 / 3) * h);
  std::sort(turns.begin(), turns.end());
  double previous = 0;
  for (size_t k = 0; k < turns.size(); ++k) {
    const double theta = turns[k];
    PairRun run(turnedPair(t, theta), false);
    const double g = run.points[0].gap;
    ASSERT_LT(g, 1e9) << "open at " << theta;
    EXPECT_LE(g, 1e-9 * scale) << "opened at " << theta;
    if (k > 0) {
      EXPECT_LE(std::fabs(g - previous), scale) << "jumped at " << theta;
    }
    previous = g;
  }
}

INSTANTIATE_TEST_SUITE_P(
  BevelGears, TurnedBevelMesh,
  ::testing::Values(Turning{"TwentyOnForty", pinion, wheel},
                    Turning{"FifteenOnTwentyFive", {'b', 15, std::atan(0.6), 0, 0, 0.02}, {'b', 25, std::atan(5.0 / 3), 0, 0, 0.02}},
                    Turning{"TwentyOnPlanarForty", pinion30, planar},
                    Turning{"FifteenOnPlanarTwentyFive", {'b', 15, std::asin(0.6), 0, 0}, {'p', 25, 0, 0, 0}}),
  [](const ::testing::TestParamInfo<Turning> &i) { return i.param.name; });

TEST(BevelGearPairing, RowsGiveTheirClassWithOneContactPoint) {
  std::unique_ptr<ContactKinematics> bp(findContactPairingRigidRigid(typeid(BevelGear), typeid(PlanarGear)));
  ASSERT_TRUE(dynamic_cast<ContactKinematicsBevelGearPlanarGear *>(bp.get()));
  EXPECT_EQ(bp->getMaximumNumberOfContacts(), 1);
  std::unique_ptr<ContactKinematics> bb(findContactPairingRigidRigid(typeid(BevelGear), typeid(BevelGear)));
  ASSERT_TRUE(dynamic_cast<ContactKinematicsBevelGearBevelGear *>(bb.get()));
  EXPECT_EQ(bb->getMaximumNumberOfContacts(), 1);
  // The other order is the contact's second look-up.
  EXPECT_EQ(findContactPairingRigidRigid(typeid(PlanarGear), typeid(BevelGear)), nullptr);
  EXPECT_EQ(findContactPairingRigidRigid(typeid(PlanarGear), typeid(PlanarGear)), nullptr);
}

TEST(BevelGearPairing, PlanarGearFirstTakesFrameZero) {
  PairRun run(pairCase(geometryCases()[4]), true);
  auto *k = dynamic_cast<ContactKinematicsBevelGearPlanarGear *>(run.kin.get());
  ASSERT_TRUE(k);
  EXPECT_EQ(k->getPlanarIndex(), 0);
  EXPECT_EQ(k->getBevelIndex(), 1);
}

// The warn stream captured while the kinematics exists.
struct Warnings {
  std::shared_ptr<std::ostringstream> text = std::make_shared<std::ostringstream>();
  talvix::Atom current;
  talvix::AdoptCurrentMessageStreamsUntilScopeExit restore{&current};
  Warnings() { talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), text); }
};

TEST(BevelGearPairing, MisplacedApexesWarnAtEveryUpdate) {
  const std::string once = "Large devitation detected at t=0.25\nContact kinematics may be wrong!\n";
  for (int pairIndex : {0, 4}) {
    for (const double offset : {2e-8, -2e-8, 5e-9}) {
      SCOPED_TRACE(std::to_string(pairIndex) + " " + std::to_string(offset));
      Warnings w;
      PairCase c = pairCase(geometryCases()[pairIndex]);
      c.r1(0) += offset;
      PairRun run(c, false);
      DynamicSystemSolver solver("S");
      solver.setTime(0.25);
      run.contour[0]->setDynamicSystemSolver(&solver);
      run.contour[1]->setDynamicSystemSolver(&solver);
      w.text->str("");
      run.at(0);
      run.at(0);
      EXPECT_EQ(w.text->str(), std::fabs(offset) > 1e-8 ? once + once : "");
      // The contact frames are written all the same.
      EXPECT_TRUE(finiteFrames(run.points[0]));
      EXPECT_LT(std::fabs(run.points[0].gap), 0.01);
    }
  }
}

// Apexes apart by more than the deviation tolerance (1e-8 m) at the start are said once at the
// first evaluation (after its deviation warning), with the distance and where each apex lies:
// the wheel or the planar gear moved along x by 5e-9 (nothing said of the apexes), 2e-8 and
// 1 mm. (The planar gear's origin stands for its apex.)
TEST(BevelGearPairing, ApexesApartAtTheStartAreSaid) {
  struct Pair {
    int index;
    const char *said, *apexes; // the warning's start, the apexes' text
  };
  const Pair pairs[] = {
      {0, "the bevel gears Contour[B] and Contour[B] mesh only with the apexes of their pitch cones at one point "
          "(within 1e-08 m), and the apexes are ",
       "m apart at the start: the apex of Contour[B] lies on its frame's -z axis, N m_t / (2 tan pitchAngle) = "
       "0.32 m from its origin, the apex of Contour[B] lies on its frame's -z axis, N m_t / (2 tan pitchAngle) = "
       "0.16 m from its origin. Place the gears so that the apexes meet.\n"},
      {5, "the planar gear Contour[P] meshes with the bevel gear Contour[B] only with its frame's origin at the apex "
          "of the bevel gear's pitch cone (within 1e-08 m), and they are ",
       "m apart at the start: the apex of Contour[B] lies on its frame's -z axis, N m_t / (2 tan pitchAngle) = "
       "0.27712812921102 m from its origin. Place the planar gear's origin there.\n"},
  };
  for (const Pair &p : pairs) {
    for (const double offset : {5e-9, 2e-8, 1e-3}) {
      SCOPED_TRACE(std::to_string(p.index) + " " + std::to_string(offset));
      PairCase c = pairCase(geometryCases()[p.index]);
      c.r1(0) += offset;
      Warnings w;
      PairRun run(c, false);
      run.at(0); // said once
      const std::string text = w.text->str();
      const size_t at = text.find(p.said);
      if (offset < 1e-8) {
        EXPECT_EQ(text.find("apex"), std::string::npos) << text;
        continue;
      }
      ASSERT_NE(at, std::string::npos) << text;
      const std::string rest = text.substr(at + std::string(p.said).size());
      EXPECT_NEAR(std::stod(rest), offset, 1e-6 * offset) << text;
      EXPECT_EQ(rest.find(p.apexes), rest.find(' ') + 1) << text;
      EXPECT_EQ(rest.find(p.said), std::string::npos) << text;
    }
  }
}

TEST(BevelGearPairing, StickingSetValuedFrictionIsRefusedAfterTheNormalTerm) {
  for (int pairIndex : {0, 3}) {
    PairRun run(pairCase(motionCases()[pairIndex]), false);
    TestContactPoint &p = run.points[0];
    p.normalSetValued = true; // past its start
    p.wb.init(0);
    EXPECT_EQ(errorOf([&] { run.kin->updatewb(p, 0); }),
              "Tangential force law must be single valued for gear to gear contacts");
    EXPECT_NE(p.wb(0), 0);
    // Sliding, or a regularized friction law: accepted.
    p.sticking = false;
    EXPECT_NO_THROW(run.kin->updatewb(p, 0));
    p.sticking = true;
    p.tangentialSetValued = false;
    EXPECT_NO_THROW(run.kin->updatewb(p, 0));
  }
}

TEST(BevelGearPairing, SeveralContactPointsTakeDifferentTeeth) {
  for (int pairIndex : {0, 4}) {
    for (int n : {2, 3}) {
      SCOPED_TRACE(std::to_string(pairIndex) + " with " + std::to_string(n));
      PairCase c = pairCase(geometryCases()[pairIndex]);
      UniformBody body[2];
      body[0].r0 = c.r0, body[0].A0 = c.A0, body[1].r0 = c.r1, body[1].A0 = c.A1;
      auto g0 = c.make0(&body[0].frame), g1 = c.make1(&body[1].frame);
      std::unique_ptr<ContactKinematics> kin(pairingFor(*g0, *g1));
      kin->setMaximumNumberOfContacts(n);
      kin->assignContours(g0.get(), g1.get());
      std::vector<TestContactPoint> points(n);
      for (auto &p : points) {
        p.attach(&body[0].frame, &body[1].frame);
        p.normalSetValued = c.setValued;
      }
      body[0].at(0);
      body[1].at(0);
      kin->updateg(points);
      auto *pair = dynamic_cast<GearPairKinematics *>(kin.get());
      // Contact point 0 finds the same contact as a single one.
      EXPECT_NEAR(points[0].gap, geometryCases()[pairIndex].g, 1e-12);
      for (int i = 1; i < n; ++i) {
        const bool same =
            pair->getSavedTooth(i, 0) == pair->getSavedTooth(0, 0) && pair->getSavedTooth(i, 1) == pair->getSavedTooth(0, 1);
        EXPECT_FALSE(same) << i;
        EXPECT_GE(points[i].gap, points[0].gap);
        EXPECT_TRUE(points[i].gap == 1e10 || finiteFrames(points[i]));
      }
    }
  }
}

} // namespace
