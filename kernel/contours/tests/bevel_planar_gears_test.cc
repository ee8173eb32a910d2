// The bevel and the planar gear: flank points against closed-form values (computed with
// NumPy), the tangents against central differences, tooth and flank selection, the flank
// limits solved at preInit with their warning and failure, and reading from XML.

#include <cmath>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "kernel/contours/bevel_gear.h"
#include "kernel/contours/planar_gear.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/contours/tests/shapes_test_util.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/object_factory.h"
#include "visualisation/gears.h"

using namespace Jorvak;
using namespace contours_test;
using talvix::Vec2;
using talvix::Vec3;

namespace {

// The common settings of a gear contour.
struct PlanarSettings {
  int N;
  double width, beta, m, alpha, backlash;
};

void setUp(GearContour &g, const PlanarSettings &s) {
  g.setNumberOfTeeth(s.N);
  g.setWidth(s.width);
  g.setHelixAngle(s.beta);
  g.setModule(s.m);
  g.setPressureAngle(s.alpha);
  g.setBacklash(s.backlash);
}

// ... and the pitch angle of a bevel gear.
struct BevelSettings {
  int N;
  double width, beta, delta, m, alpha, backlash;
};

void setUp(BevelGear &g, const BevelSettings &s) {
  setUp(g, PlanarSettings{s.N, s.width, s.beta, s.m, s.alpha, s.backlash});
  g.setPitchAngle(s.delta);
}

void preInit(Element &e) { e.init(Element::preInit, InitConfigSet()); }

// A solver that only serves its iteration settings; the warn stream captured meanwhile.
struct SolverAndWarnings {
  DynamicSystemSolver solver{"S"};
  std::shared_ptr<std::ostringstream> text = std::make_shared<std::ostringstream>();
  talvix::Atom current;
  talvix::AdoptCurrentMessageStreamsUntilScopeExit restore{&current};
  SolverAndWarnings() {
    talvix::Atom::setCurrentMessageStream(talvix::Atom::Warn, std::make_shared<bool>(true), text);
  }
};

// The number of lines of text, each expected to begin with prefix.
int linesBeginningWith(const std::string &text, const std::string &prefix) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  for (; std::getline(lines, line); ++n) EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
  return n;
}

Vec3 centralDifference(const std::function<Vec3(const Vec2 &)> &f, Vec2 z, int j) {
  const double h = 1e-6;
  Vec2 zp = z, zm = z;
  zp(j) += h;
  zm(j) -= h;
  return scale(sub(f(zp), f(zm)), 1 / (2 * h));
}

// The defaults: a pitch angle of 45 degrees, a pressure angle of 20 degrees.
const double pitch45 = M_PI / 4, alpha20 = 20 * M_PI / 180;

const BevelSettings helicalBevel{20, 0.04, 0.3, 0.6, 0.01, 0.35, 0.0005};

} // namespace

TEST(BevelGear, DerivedValues) {
  BevelGear g("B");
  setUp(g, helicalBevel);
  preInit(g);
  // 20 teeth of module 0.01 at helix angle 0.3 and pitch angle 0.6, backlash 0.0005: the
  // transverse pitch radius N m / (2 cos 0.3), a tooth of half a pitch less the backlash.
  const double r = 20 * 0.01 / (2 * std::cos(0.3));
  EXPECT_NEAR(g.getHalfToothAngle(), (M_PI / 2 - 0.0005 * std::cos(0.3) / 0.01) / 20, 1e-15);
  EXPECT_NEAR(g.getPitchRadius(), r, 1e-15);
  EXPECT_NEAR(g.getConeDistance(), r / std::sin(0.6), 1e-15);
  EXPECT_NEAR(g.getApexHeight(), r / std::tan(0.6), 1e-14);
  // Defaults: half tooth angle pi/30, pitch radius 0.12, apex as high as the pitch radius.
  BevelGear d("D");
  preInit(d);
  EXPECT_NEAR(d.getHalfToothAngle(), M_PI / 30, 1e-15);
  EXPECT_NEAR(d.getPitchRadius(), 0.12, 1e-15);
  EXPECT_NEAR(d.getConeDistance(), 0.12 * std::sqrt(2.0), 1e-15);
  EXPECT_NEAR(d.getApexHeight(), 0.12, 1e-14);
}

TEST(BevelGear, FlankPointsAgainstClosedForm) {
  BevelGear g("B");
  setUp(g, helicalBevel);
  preInit(g);
  const struct {
    double eta, xi;
    int flank, tooth;
    Vec3 K;
  } cases[] = {
      {0.1, 0.01, 1, 0, Vec3({-0.00958675247682447, -0.11436364923250285, 0.005287156207118254})},
      {-0.2, -0.015, -1, 3, Vec3({0.088609156159916, -0.05429095524809584, -0.01795695329638905})},
      {0.05, 0.0, 1, -7, Vec3({-0.08146194651883312, 0.06832470444297786, -0.0008934782023247712})},
  };
  for (const auto &c : cases) {
    g.setFlank(c.flank);
    g.setTooth(c.tooth);
    expectNear(g.evalKrPS(Vec2({c.eta, c.xi})), c.K, 1e-15, "KrPS at tooth " + std::to_string(c.tooth));
  }
  // Straight teeth: at eta = 0 the point lies on the pitch cone, R0 + xi from the apex.
  BevelGear s("S");
  preInit(s);
  s.setFlank(1);
  const Vec3 P = s.evalKrPS(Vec2({0, 0.02}));
  const Vec3 apex({0, 0, -s.getApexHeight()});
  EXPECT_NEAR(std::sqrt(P(0) * P(0) + P(1) * P(1)) / (P(2) + s.getApexHeight()), std::tan(s.getPitchAngle()), 1e-14);
  EXPECT_NEAR(std::sqrt(std::pow(P(0), 2) + std::pow(P(1), 2) + std::pow(P(2) - apex(2), 2)),
              s.getConeDistance() + 0.02, 1e-14);
}

TEST(BevelGear, TangentsAreTheDerivativesOfTheFlankPoint) {
  for (const BevelSettings &settings : {helicalBevel, BevelSettings{15, 0.05, 0, M_PI / 4, 0.016, alpha20, 0}}) {
    BevelGear g("B");
    setUp(g, settings);
    preInit(g);
    for (int flank : {1, -1})
      for (int tooth : {0, 4, -9}) {
        g.setFlank(flank);
        g.setTooth(tooth);
        for (const Vec2 &z : {Vec2({0.12, 0.01}), Vec2({-0.2, -0.015}), Vec2({0, 0})}) {
          const std::string what = "flank " + std::to_string(flank) + " tooth " + std::to_string(tooth);
          auto K = [&](const Vec2 &x) { return g.evalKrPS(x); };
          auto Ks = [&](const Vec2 &x) { return g.evalKs(x); };
          expectNear(g.evalKs(z), centralDifference(K, z, 0), 1e-9, what + " Ks");
          expectNear(g.evalKt(z), centralDifference(K, z, 1), 1e-9, what + " Kt");
          expectNear(g.evalParDer1Ks(z), centralDifference(Ks, z, 0), 1e-8, what + " ParDer1Ks");
          // The mixed and second xi derivatives are left out.
          expectNear(g.evalParDer2Ks(z), Vec3(), 0, what + " ParDer2Ks");
          expectNear(g.evalParDer1Kt(z), Vec3(), 0, what + " ParDer1Kt");
          expectNear(g.evalParDer2Kt(z), Vec3(), 0, what + " ParDer2Kt");
        }
      }
  }
}

TEST(BevelGear, ToothAndFlankSelection) {
  BevelGear g("B");
  setUp(g, helicalBevel);
  preInit(g);
  const Vec2 z({0.07, 0.005});
  const double pitch = 2 * M_PI / 20;
  for (int flank : {1, -1}) {
    g.setFlank(flank);
    g.setTooth(2);
    const Vec3 P2 = g.evalKrPS(z);
    g.setTooth(3);
    // Tooth k + 1 is tooth k turned by 2 pi / N about z; tooth k + N is tooth k.
    expectNear(g.evalKrPS(z), BasicRotAKIz(-pitch) * P2, 1e-15, "next tooth");
    g.setTooth(22);
    expectNear(g.evalKrPS(z), P2, 1e-15, "tooth k + N");
  }
  // Flank -1 mirrors flank +1 for straight teeth: the sign of c and of the tooth offset flip.
  BevelGear s("S");
  preInit(s);
  s.setFlank(1);
  const Vec3 Pp = s.evalKrPS(Vec2({0.1, 0.01}));
  s.setFlank(-1);
  const Vec3 Pm = s.evalKrPS(Vec2({-0.1, 0.01}));
  expectNear(Pm, Vec3({-Pp(0), Pp(1), Pp(2)}), 1e-15, "mirror");
  // A backlash thins the tooth: deltaH drops by b_l cos(beta) / (m N).
  BevelGear b("L");
  b.setBacklash(0.001);
  preInit(b);
  EXPECT_NEAR(M_PI / 30 - b.getHalfToothAngle(), 0.001 / (0.016 * 15), 1e-15);
}

TEST(BevelGear, FlankLimits) {
  const struct {
    const char *name;
    BevelSettings settings;
    double maxOuter[2], maxInner[2], minOuter[2], minInner[2], maxEdge[2], minEdge[2];
  } cases[] = {
      {"defaults",
       {15, 0.05, 0, pitch45, 0.016, alpha20, 0},
       {0.3445133163167162, 0.3712387060973081},
       {0.22377718441040204, 0.29049299533540224},
       {-0.3712387060971298, -0.3445133163167323},
       {-0.2904929953353762, -0.22377718441071492},
       {-0.025, -0.025},
       {-0.025, -0.025}},
      {"helix 0.3",
       {15, 0.05, 0.3, pitch45, 0.016, alpha20, 0},
       {0.2688685318451971, 0.33889010917254536},
       {0.2603925824688018, 0.2910292365939448},
       {-0.40009707074129236, -0.3250483752802187},
       {-0.2147060178867143, -0.1394455713895814},
       {0.025, 0.025},
       {-0.025, -0.025}},
      {"helical with backlash",
       helicalBevel,
       {0.21130698151970492, 0.2749475355556239},
       {0.1414547605535428, 0.19981490591255704},
       {-0.31706711847984553, -0.2510815883677021},
       {-0.15971007180773816, -0.09521137020117572},
       {0.02, 0.02},
       {-0.02, -0.02}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SolverAndWarnings s;
    BevelGear g("B");
    g.setDynamicSystemSolver(&s.solver);
    setUp(g, c.settings);
    preInit(g);
    for (int q = 0; q < 2; ++q) {
      EXPECT_NEAR(g.getTauMaxOuter()[q], c.maxOuter[q], 1e-9) << q;
      EXPECT_NEAR(g.getTauMaxInner()[q], c.maxInner[q], 1e-9) << q;
      EXPECT_NEAR(g.getTauMinOuter()[q], c.minOuter[q], 1e-9) << q;
      EXPECT_NEAR(g.getTauMinInner()[q], c.minInner[q], 1e-9) << q;
      EXPECT_EQ(g.getTauMaxFaceEdge()[q], c.maxEdge[q]) << q;
      EXPECT_EQ(g.getTauMinFaceEdge()[q], c.minEdge[q]) << q;
    }
    EXPECT_EQ(s.text->str(), "");
  }
}

// Every solve counts at least one iteration, so with highNumberOfIterations 0 each solve
// warns once and the limits come out as usual; without iterations the first solve fails, as
// an error of the gear (not a bare exception that would end the process).
TEST(GearFlankLimits, SlowSolvesWarnAndFailedSolvesAreErrorsOfTheGear) {
  const struct {
    const char *warning, *failure;
    int solves;
    std::function<std::unique_ptr<GearContour>()> make;
    std::function<double(GearContour &)> limit;
    double value;
  } cases[] = {
      {"high number of iterations in BevelGear::getEtaMax: ",
       "a bevel gear of 15 teeth: the roll angle at which flank +1 meets the cone 0.016 above the pitch cone at the "
       "width position 0.025 was not found",
       8, [] { return std::make_unique<BevelGear>("B"); },
       [](GearContour &g) { return static_cast<BevelGear &>(g).getTauMaxOuter()[0]; }, 0.3445133163167162},
      {"high number of iterations in PlanarGear::getPhiMax: ",
       "a planar gear of 15 teeth: the tooth angle at which the flank point at tooth height 0.016 and face position "
       "0.025 is in mesh was not found",
       4, [] { return std::make_unique<PlanarGear>("P"); },
       [](GearContour &g) { return static_cast<PlanarGear &>(g).getPhiMaxOuter(); }, 0.48268886689455676},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.warning);
    {
      SolverAndWarnings s;
      s.solver.setHighNumberOfIterations(0);
      auto g = c.make();
      g->setDynamicSystemSolver(&s.solver);
      preInit(*g);
      EXPECT_EQ(linesBeginningWith(s.text->str(), c.warning), c.solves);
      EXPECT_NEAR(c.limit(*g), c.value, 1e-9);
    }
    SolverAndWarnings s;
    s.solver.setMaximumNumberOfIterations(0);
    auto g = c.make();
    g->setDynamicSystemSolver(&s.solver);
    const std::string e = errorOf([&] { preInit(*g); });
    EXPECT_EQ(e.rfind(c.failure, 0), 0u) << e;
  }
}

// Few teeth on a flat pitch cone: at one face end the flank turns back before it reaches the
// cone half a module below the pitch cone, so that solve has no root. The gear says so with
// its number of teeth, the flank and the face end; a steeper cone takes the same teeth.
TEST(BevelGear, FlankThatMissesTheRootConeIsAnErrorOfTheGear) {
  const struct {
    int N;
    double delta;
    const char *error; // empty: the limits are found
  } cases[] = {
      {15, std::atan(0.5), "a bevel gear of 15 teeth: the roll angle at which flank -1 meets the cone 0.008 below the "
                           "pitch cone at the width position -0.025 was not found"},
      {10, M_PI / 6, "a bevel gear of 10 teeth: the roll angle at which flank +1 meets the cone 0.008 below the pitch "
                     "cone at the width position 0.025 was not found"},
      {12, M_PI / 6, "a bevel gear of 12 teeth: the roll angle at which flank +1 meets the cone 0.008 below the pitch "
                     "cone at the width position 0.025 was not found"},
      {12, pitch45, "a bevel gear of 12 teeth: the roll angle at which flank +1 meets the cone 0.008 below the pitch "
                    "cone at the width position -0.025 was not found"},
      {10, M_PI / 3, ""},
      {12, M_PI / 3, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.N) + " teeth at " + std::to_string(c.delta));
    BevelGear g("B");
    g.setNumberOfTeeth(c.N);
    g.setPitchAngle(c.delta);
    const std::string e = errorOf([&] { preInit(g); });
    if (*c.error == 0) {
      EXPECT_EQ(e, "");
    } else {
      EXPECT_EQ(e.rfind(c.error, 0), 0u) << e;
      EXPECT_NE(e.find("give more teeth, a larger pitch angle or a narrower face"), std::string::npos) << e;
    }
  }
}

TEST(BevelGear, WarningTextCarriesTheIterationCount) {
  SolverAndWarnings s;
  s.solver.setHighNumberOfIterations(3);
  BevelGear g("B");
  g.setDynamicSystemSolver(&s.solver);
  preInit(g);
  // The default gear's solves take four or five iterations, in the order of the solves.
  std::string expected;
  for (int n : {4, 4, 4, 5, 4, 5, 4, 4}) expected += "high number of iterations in BevelGear::getEtaMax: " + std::to_string(n) + "\n";
  EXPECT_EQ(s.text->str(), expected);
}

TEST(PlanarGear, DerivedValuesAndLimits) {
  const struct {
    const char *name;
    PlanarSettings settings;
    double halfToothAngle, pitchRadius, maxOuter, maxInner, maxEdge, minOuter, minInner, minEdge;
  } cases[] = {
      {"defaults", {15, 0.05, 0, 0.016, alpha20, 0}, M_PI / 30, 0.12, 0.48268886689455676,
       0.33072234016389795, -0.025, -0.48268886689351803, -0.33072234016340213, -0.025},
      {"helical with backlash", {24, 0.03, -0.25, 0.012, 0.38, 0.0004},
       (M_PI / 2 - 0.0004 / 0.012 * std::cos(-0.25)) / 24, 24 * 0.012 / (2 * std::cos(-0.25)),
       0.23797748153059992, 0.2351087382000516, 0.015, -0.26240693525281605, -0.1749037672764663, -0.015},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SolverAndWarnings s;
    PlanarGear g("P");
    g.setDynamicSystemSolver(&s.solver);
    setUp(g, c.settings);
    preInit(g);
    EXPECT_NEAR(g.getHalfToothAngle(), c.halfToothAngle, 1e-15);
    EXPECT_NEAR(g.getPitchRadius(), c.pitchRadius, 1e-15);
    EXPECT_NEAR(g.getPhiMaxOuter(), c.maxOuter, 1e-9);
    EXPECT_NEAR(g.getPhiMaxInner(), c.maxInner, 1e-9);
    EXPECT_EQ(g.getPhiMaxFaceEdge(), c.maxEdge);
    EXPECT_NEAR(g.getPhiMinOuter(), c.minOuter, 1e-9);
    EXPECT_NEAR(g.getPhiMinInner(), c.minInner, 1e-9);
    EXPECT_EQ(g.getPhiMinFaceEdge(), c.minEdge);
    EXPECT_EQ(s.text->str(), "");
  }
  // Without width the start value is the root; the ties go to the +w/2 side.
  PlanarGear z("Z");
  z.setWidth(0);
  preInit(z);
  const double a = std::atan(0.016 / (0.12 * std::sin(alpha20) * std::cos(alpha20)));
  EXPECT_NEAR(z.getPhiMaxOuter(), a, 1e-15);
  EXPECT_EQ(z.getPhiMaxInner(), z.getPhiMaxOuter());
  EXPECT_NEAR(z.getPhiMinOuter(), -a, 1e-15);
  EXPECT_EQ(z.getPhiMaxFaceEdge(), 0);
  EXPECT_EQ(z.getPhiMinFaceEdge(), 0);
}

TEST(PlanarGear, FlanksAgainstClosedForm) {
  PlanarGear g("P");
  setUp(g, PlanarSettings{24, 0.03, -0.25, 0.012, 0.38, 0.0004});
  preInit(g);
  const struct {
    double eta, xi;
    int flank, tooth;
    Vec3 K;
  } cases[] = {
      {0.004, 0.01, 1, 0, Vec3({0.006214258468711337, 0.0037146585423060412, 0.1578684685669934})},
      {-0.006, -0.012, -1, 5, Vec3({0.13194474340935394, 0.005571987813459062, 0.03918132148030277})},
  };
  for (const auto &c : cases) {
    g.setFlank(c.flank);
    g.setTooth(c.tooth);
    expectNear(g.evalKrPS(Vec2({c.eta, c.xi})), c.K, 1e-15, "KrPS");
    auto K = [&](const Vec2 &x) { return g.evalKrPS(x); };
    expectNear(g.evalKs(Vec2()), centralDifference(K, Vec2({c.eta, c.xi}), 0), 1e-9, "Ks");
    expectNear(g.evalKt(Vec2()), centralDifference(K, Vec2({c.eta, c.xi}), 1), 1e-9, "Kt");
    // The normal is a unit vector out of the tooth: towards the flank's side and the tips.
    const Vec3 n = g.evalKn(Vec2());
    const double phi = 2 * M_PI * c.tooth / 24 + c.flank * g.getHalfToothAngle();
    EXPECT_NEAR(n(0) * std::cos(phi) - n(2) * std::sin(phi), c.flank * std::cos(0.38) * std::cos(-0.25), 1e-15);
    EXPECT_NEAR(n(1), std::sin(0.38), 1e-15);
  }
  // (0, 0) of tooth k, flank iota lies on the pitch circle at 2 pi k / N + iota deltaH.
  PlanarGear d("D");
  preInit(d);
  for (int tooth : {0, 4, -3, 18})
    for (int flank : {1, -1}) {
      d.setTooth(tooth);
      d.setFlank(flank);
      const double phi = 2 * M_PI * tooth / 15 + flank * M_PI / 30;
      expectNear(d.evalKrPS(Vec2()), Vec3({0.12 * std::sin(phi), 0, 0.12 * std::cos(phi)}), 1e-15, "pitch point");
    }
  // The flanks are planes: no parameter derivatives of the tangents.
  EXPECT_EQ(errorOf([&] { d.evalParDer1Ks(Vec2()); }).find("(RigidContour::evalParDer1Ks): Not implemented."), 0u);
}

using BevelPlanarXml = XmlShapesTest;

TEST_F(BevelPlanarXml, BevelGearSettings) {
  auto g = read<BevelGear>(
      "<j:BevelGear name='B'><j:numberOfTeeth>20</j:numberOfTeeth><j:width>0.04</j:width>"
      "<j:helixAngle>0.3</j:helixAngle><j:pitchAngle>0.6</j:pitchAngle><j:module>0.01</j:module>"
      "<j:pressureAngle>0.35</j:pressureAngle><j:backlash>0.0005</j:backlash>"
      "<j:enableGlimra><j:transparency>0.2</j:transparency></j:enableGlimra></j:BevelGear>");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->getName(), "B");
  EXPECT_EQ(g->getNumberOfTeeth(), 20);
  EXPECT_EQ(g->getWidth(), 0.04);
  EXPECT_EQ(g->getHelixAngle(), 0.3);
  EXPECT_EQ(g->getPitchAngle(), 0.6);
  EXPECT_EQ(g->getModule(), 0.01);
  EXPECT_EQ(g->getPressureAngle(), 0.35);
  EXPECT_EQ(g->getBacklash(), 0.0005);
  auto drawn = std::dynamic_pointer_cast<Glimra::BevelGear>(g->getGlimraRigidBody());
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->getTransparency(), 0.2);
  // Left out: the defaults, and no drawing.
  auto d = read<BevelGear>("<j:BevelGear name='D'><j:numberOfTeeth>15</j:numberOfTeeth><j:width>0.05</j:width></j:BevelGear>");
  EXPECT_EQ(d->getHelixAngle(), 0);
  EXPECT_NEAR(d->getPitchAngle(), pitch45, 1e-15);
  EXPECT_EQ(d->getModule(), 0.016);
  EXPECT_NEAR(d->getPressureAngle(), alpha20, 1e-15);
  EXPECT_EQ(d->getBacklash(), 0);
  EXPECT_FALSE(d->getGlimraRigidBody());
}

TEST_F(BevelPlanarXml, PlanarGearSettings) {
  auto g = read<PlanarGear>(
      "<j:PlanarGear name='P'><j:numberOfTeeth>40</j:numberOfTeeth><j:height>0.02</j:height><j:width>0.03</j:width>"
      "<j:helixAngle>-0.25</j:helixAngle><j:module>0.012</j:module><j:pressureAngle>0.38</j:pressureAngle>"
      "<j:backlash>0.0004</j:backlash><j:enableGlimra/></j:PlanarGear>");
  ASSERT_TRUE(g);
  EXPECT_EQ(g->getNumberOfTeeth(), 40);
  EXPECT_EQ(g->getHeight(), 0.02);
  EXPECT_EQ(g->getWidth(), 0.03);
  EXPECT_EQ(g->getHelixAngle(), -0.25);
  EXPECT_EQ(g->getModule(), 0.012);
  EXPECT_EQ(g->getPressureAngle(), 0.38);
  EXPECT_EQ(g->getBacklash(), 0.0004);
  EXPECT_TRUE(std::dynamic_pointer_cast<Glimra::PlanarGear>(g->getGlimraRigidBody()));
}

TEST_F(BevelPlanarXml, MissingAndBadSettingsAreLocated) {
  const std::string missing = errorOf([&] {
    read<PlanarGear>("<j:PlanarGear name='P'><j:numberOfTeeth>40</j:numberOfTeeth><j:width>0.03</j:width></j:PlanarGear>");
  });
  EXPECT_NE(missing.find("height"), std::string::npos) << missing;
  const std::string bad = errorOf([&] {
    read<BevelGear>("<j:BevelGear name='B'><j:numberOfTeeth>15</j:numberOfTeeth><j:width>0.05</j:width>"
                    "<j:pitchAngle>steep</j:pitchAngle></j:BevelGear>");
  });
  EXPECT_NE(bad.find("pitchAngle"), std::string::npos) << bad;
}

// A gear read from a model file whose flank limits cannot be found is refused at its
// element's line, with its name.
TEST_F(BevelPlanarXml, FlankThatMissesTheRootConeIsRefusedAtTheGearsLine) {
  auto g = read<BevelGear>("\n\n<j:BevelGear name='Pinion'><j:numberOfTeeth>12</j:numberOfTeeth><j:width>0.05</j:width>"
                           "<j:pitchAngle>0.5236</j:pitchAngle></j:BevelGear>");
  ASSERT_TRUE(g);
  std::string what;
  try {
    preInit(*g);
  } catch (const JorvakError &e) {
    what = e.what();
  }
  EXPECT_EQ(what.find("model.xml:3: a bevel gear of 12 teeth: "), 0u) << what;
  EXPECT_NE(what.find("Contour[Pinion]"), std::string::npos) << what;
}

// The drawings receive the settings at plotting when the glimra feature is on.
TEST_F(BevelPlanarXml, Drawings) {
  auto bevel = read<BevelGear>(
      "<j:BevelGear name='B'><j:numberOfTeeth>20</j:numberOfTeeth><j:width>0.04</j:width>"
      "<j:helixAngle>0.3</j:helixAngle><j:pitchAngle>0.6</j:pitchAngle><j:module>0.01</j:module>"
      "<j:pressureAngle>0.35</j:pressureAngle><j:backlash>0.0005</j:backlash><j:enableGlimra/></j:BevelGear>");
  auto planar = read<PlanarGear>(
      "<j:PlanarGear name='P'><j:numberOfTeeth>40</j:numberOfTeeth><j:height>0.02</j:height><j:width>0.03</j:width>"
      "<j:helixAngle>-0.25</j:helixAngle><j:module>0.012</j:module><j:pressureAngle>0.38</j:pressureAngle>"
      "<j:backlash>0.0004</j:backlash><j:enableGlimra/></j:PlanarGear>");
  auto off = read<PlanarGear>("<j:PlanarGear name='O'><j:numberOfTeeth>9</j:numberOfTeeth><j:height>0.03</j:height>"
                              "<j:width>0.02</j:width><j:enableGlimra/></j:PlanarGear>");
  auto bd = std::dynamic_pointer_cast<Glimra::BevelGear>(bevel->getGlimraRigidBody());
  auto pd = std::dynamic_pointer_cast<Glimra::PlanarGear>(planar->getGlimraRigidBody());
  auto od = std::dynamic_pointer_cast<Glimra::PlanarGear>(off->getGlimraRigidBody());
  ASSERT_TRUE(bd && pd && od);
  EXPECT_EQ(bd->getPitchAngle(), 0); // the visualisation's default until plotting
  {
    DynamicSystemSolver sys("TS");
    sys.setMessageStreamActive(talvix::Atom::Info, false);
    off->setPlotFeature(glimra, false);
    sys.addContour(bevel.release());
    sys.addContour(planar.release());
    sys.addContour(off.release());
    sys.initialize();
    EXPECT_FALSE(bd->getParent().expired());
    EXPECT_FALSE(pd->getParent().expired());
    EXPECT_TRUE(od->getParent().expired());
  }
  EXPECT_EQ(bd->getNumberOfTeeth(), 20);
  EXPECT_EQ(bd->getWidth(), 0.04);
  EXPECT_EQ(bd->getHelixAngle(), 0.3);
  EXPECT_EQ(bd->getPitchAngle(), 0.6);
  EXPECT_EQ(bd->getModule(), 0.01);
  EXPECT_EQ(bd->getPressureAngle(), 0.35);
  EXPECT_EQ(bd->getBacklash(), 0.0005);
  EXPECT_EQ(pd->getNumberOfTeeth(), 40);
  EXPECT_EQ(pd->getHeight(), 0.02);
  EXPECT_EQ(pd->getWidth(), 0.03);
  EXPECT_EQ(pd->getHelixAngle(), -0.25);
  EXPECT_EQ(pd->getModule(), 0.012);
  EXPECT_EQ(pd->getPressureAngle(), 0.38);
  EXPECT_EQ(pd->getBacklash(), 0.0004);
  EXPECT_EQ(od->getNumberOfTeeth(), 15);
}
