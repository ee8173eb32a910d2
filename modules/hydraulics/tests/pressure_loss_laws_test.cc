// The pressure-loss laws, made by the object factory from XML and evaluated on lines built in
// code (d 0.01 m, L 1 m, ρ 850 kg/m³, ν 1e-5 m²/s): one table of cases per family against
// closed forms, Colebrook's friction factor against SciPy's brentq, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/hydraulics/closable_pressure_losses.h"
#include "modules/hydraulics/tests/hydraulic_test_system.h"
#include "modules/hydraulics/leakage_lines.h"
#include "modules/hydraulics/leakage_pressure_losses.h"
#include "modules/hydraulics/leakages_without_state.h"
#include "modules/hydraulics/line_pressure_losses.h"
#include "modules/hydraulics/rigid_lines.h"
#include "testsupport/function_fixture.h"
#include "testsupport/python_reference.h"

using namespace JorvakHydraulics;
using hydraulics_test::SettableValue;

namespace {

constexpr double pi = 3.141592653589793;
constexpr double d = 0.01, L = 1, rho = 850, nu = 1e-5, eta = rho * nu;
// A loss coefficient ζ gives Δp = ζ · kZeta · Q · |Q|. With A = 7.854e-5 m², kZeta is about
// 6.89e10, so ζ = 1 at 1e-4 m³/s loses about 689 Pa.
const double A = pi * d * d / 4, kZeta = rho / (2 * A * A);

// Each helper builds a new system in sys, puts the law into a line, initialises and returns the
// law. The next helper call replaces sys, so a reference from an earlier call must not be used
// after it; tests keep plain numbers when they compare two laws.
class Laws : public hydraulics_test::HydraulicXml {
 protected:
  // The line between two nodes at 1 bar, initialised; its law is made of xml.
  template <class Line>
  Line *lineBetweenNodes(Line *line) {
    sys = hydraulics_test::fluidSystem(rho, nu);
    line->setLength(L);
    sys->addObject(line);
    hydraulics_test::pressureNode(*sys, "a", 1e5)->addOutFlow(line);
    hydraulics_test::pressureNode(*sys, "b", 1e5)->addInFlow(line);
    return line;
  }
  // The law and the diameter are given to the line before initialize, so that both are in place
  // when the line is set up.
  LinePressureLoss &lineLaw(const std::string &xml) {
    auto *line = new RigidLine("line");
    line->setDiameter(d);
    line->setLinePressureLoss(make<LinePressureLoss>(xml));
    lineBetweenNodes(line);
    sys->initialize();
    return *line->getLinePressureLoss();
  }
  // A closable line whose opening the test sets through `opening`.
  ClosablePressureLoss &closableLaw(const std::string &xml, double minimal = 1e-6) {
    auto *line = new ClosableRigidLine("line");
    line->setDiameter(d);
    line->setClosablePressureLoss(make<ClosablePressureLoss>(xml));
    // The line reads its opening from this object, and the fixture keeps the pointer to change v
    // between evaluations. Every call makes a new object starting at 1, so a test must set the
    // opening after closableLaw and not before.
    opening = new SettableValue(1);
    line->setFunction(opening);
    // The default of 1e-6 lies below every opening the tests set, the smallest being 5e-5.
    line->setMinimalChecksizeValue(minimal);
    lineBetweenNodes(line);
    sys->initialize();
    return *line->getClosablePressureLoss();
  }
  UnidirectionalPressureLoss &unidirectionalLaw(const std::string &xml, double dpMin) {
    auto *line = new UnidirectionalRigidLine("line");
    line->setDiameter(d);
    line->setUnidirectionalPressureLoss(make<UnidirectionalPressureLoss>(xml));
    // dpMin is the pressure drop at which the law cuts off forward flow.
    line->setMinimalPressureDrop(dpMin);
    lineBetweenNodes(line);
    sys->initialize();
    return *line->getUnidirectionalPressureLoss();
  }
  // A plane gap without state (flow mode) of width w, height h and length l.
  LeakagePressureLoss &planeLeakage(double w, double h, double l) {
    auto *line = new PlaneLeakage0DOF("gap");
    line->setGapWidth(w);
    line->setGapHeight(h);
    line->setPlaneLeakagePressureLoss(make<PlaneLeakagePressureLoss>("<h:PlaneLeakagePressureLoss/>"));
    // lineBetweenNodes sets the length to L, so the gap's own length has to be set after it and
    // before initialize.
    lineBetweenNodes(line)->setLength(l);
    sys->initialize();
    return *line->getLeakagePressureLoss();
  }
  // The XML chooses which circular law is tested, while the geometry comes from the arguments. As
  // with the plane gap, l replaces the length L.
  LeakagePressureLoss &circularLeakage(const std::string &xml, double ri, double h, double l) {
    auto *line = new CircularLeakage0DOF("gap");
    line->setInnerRadius(ri);
    line->setGapHeight(h);
    line->setCircularLeakagePressureLoss(make<CircularLeakagePressureLoss>(xml));
    lineBetweenNodes(line)->setLength(l);
    sys->initialize();
    return *line->getLeakagePressureLoss();
  }

  std::unique_ptr<jorvak_test::EventSystem> sys;
  // Belongs to the line of the latest closableLaw call; the other helpers leave it as it was.
  SettableValue *opening{nullptr};
};

// These strings, like A and kZeta above, are initialised at run time in the order of their
// definition. The case tables below copy them while they are themselves initialised, so the
// strings must stay above the tables.
const std::string zeta1 = "<h:ZetaLinePressureLoss><h:zeta>1</h:zeta></h:ZetaLinePressureLoss>";
const std::string zeta2 = "<h:ZetaLinePressureLoss><h:zeta>2</h:zeta></h:ZetaLinePressureLoss>";
const std::string smoothTurbulent =
    "<h:TurbulentTubeFlowLinePressureLoss><h:referenceDiameter>0.01</h:referenceDiameter>"
    "<h:hydraulicDiameter>0.01</h:hydraulicDiameter><h:surfaceRoughness>0</h:surfaceRoughness>"
    "</h:TurbulentTubeFlowLinePressureLoss>";
// The flow of a Reynolds number through the line (d_h = d_ref = d).
double flowAt(double Re) { return Re * A * nu / d; }

// ---- Rigid lines ------------------------------------------------------------------------

struct LineCase {
  const char *name;
  std::string xml;
  double Q;
  double expected;
  // Multiplied by |expected| to give the tolerance. A case that expects 0 therefore demands
  // exactly 0, and a relTol of 0 demands the exact value.
  double relTol;
};

// Worked values: at Re 1000 the speed is 1 m/s and λ = 64/1000, so Δp = 0.064 · 850 / (2 · 0.01) =
// 2720 Pa. Two parallel paths take Q/2 each, which quarters a quadratic loss but leaves 2720 Pa
// when twice that flow is sent through. At Re 1862 the laminar formula would give about 5065 Pa;
// the expected 6006 Pa shows that the transition has begun. The curve fit is Re · (a + b · Re) =
// 100 · 53 = 5300 Pa, and the linear function gives 7 + 2e6 · 1e-4 = 207 Pa.
const std::vector<LineCase> lineCases = {
    {"laminar at 1e-5 m3/s", "<h:LaminarTubeFlowLinePressureLoss/>", 1e-5, 346.3212, 2e-7},
    {"laminar doubles", "<h:LaminarTubeFlowLinePressureLoss/>", 2e-5, 2 * 128 * eta * L * 1e-5 / (pi * std::pow(d, 4)),
     1e-14},
    {"zeta", zeta2, -1e-4, -2 * kZeta * 1e-8, 1e-14},
    {"serial 1 + 2 = 3", "<h:SerialResistanceLinePressureLoss>" + zeta1 + zeta2 + "</h:SerialResistanceLinePressureLoss>",
     1e-4, 3 * kZeta * 1e-8, 1e-14},
    {"serial without children", "<h:SerialResistanceLinePressureLoss/>", 1e-4, 0, 0},
    {"parallel 2: a quarter",
     "<h:ParallelResistanceLinePressureLoss><h:number>2</h:number>" + zeta1 + "</h:ParallelResistanceLinePressureLoss>",
     1e-4, kZeta * 1e-8 / 4, 1e-14},
    {"parallel 1: the child",
     "<h:ParallelResistanceLinePressureLoss><h:number>1</h:number>" + zeta1 + "</h:ParallelResistanceLinePressureLoss>",
     1e-4, kZeta * 1e-8, 1e-14},
    {"parallel around turbulent (solver handed on)",
     "<h:ParallelResistanceLinePressureLoss><h:number>2</h:number>" + smoothTurbulent +
         "</h:ParallelResistanceLinePressureLoss>",
     2 * flowAt(1000), 2720.000, 1e-9},
    {"ZetaPosNeg forward", "<h:ZetaPosNegLinePressureLoss><h:zetaPos>2</h:zetaPos><h:zetaNeg>5</h:zetaNeg></h:ZetaPosNegLinePressureLoss>",
     1e-4, 2 * kZeta * 1e-8, 1e-14},
    {"ZetaPosNeg backward: -zeta-/zeta+ of forward",
     "<h:ZetaPosNegLinePressureLoss><h:zetaPos>2</h:zetaPos><h:zetaNeg>5</h:zetaNeg></h:ZetaPosNegLinePressureLoss>",
     -1e-4, -5. / 2 * 2 * kZeta * 1e-8, 1e-14},
    {"turbulent laminar range Re 1000", smoothTurbulent, flowAt(1000), 2720.000, 1e-9},
    {"turbulent laminar range odd", smoothTurbulent, -flowAt(1000), -2720.000, 1e-9},
    {"turbulent transition Re 1862", smoothTurbulent, flowAt(1862), 6006.339, 1e-6},
    {"turbulent at rest", smoothTurbulent, 0, 0, 0},
    {"curve-fitted forward",
     "<h:CurveFittedLinePressureLoss><h:referenceDiameter>0.01</h:referenceDiameter><h:hydraulicDiameter>0.01</h:hydraulicDiameter>"
     "<h:aPositive>3</h:aPositive><h:bPositive>0.5</h:bPositive><h:aNegative>3</h:aNegative><h:bNegative>0.5</h:bNegative>"
     "</h:CurveFittedLinePressureLoss>",
     flowAt(100), 100 * (3 + 0.5 * 100), 1e-12},
    {"curve-fitted odd",
     "<h:CurveFittedLinePressureLoss><h:referenceDiameter>0.01</h:referenceDiameter><h:hydraulicDiameter>0.01</h:hydraulicDiameter>"
     "<h:aPositive>3</h:aPositive><h:bPositive>0.5</h:bPositive><h:aNegative>3</h:aNegative><h:bNegative>0.5</h:bNegative>"
     "</h:CurveFittedLinePressureLoss>",
     -flowAt(100), -100 * (3 + 0.5 * 100), 1e-12},
    {"curve-fitted at rest",
     "<h:CurveFittedLinePressureLoss><h:referenceDiameter>0.01</h:referenceDiameter><h:hydraulicDiameter>0.01</h:hydraulicDiameter>"
     "<h:aPositive>3</h:aPositive><h:bPositive>0.5</h:bPositive><h:aNegative>3</h:aNegative><h:bNegative>0.5</h:bNegative>"
     "</h:CurveFittedLinePressureLoss>",
     0, 0, 0},
    {"tabular f(0)", "<h:TabularLinePressureLoss><h:function><j:LinearFunction><j:a0>7</j:a0><j:a1>2e6</j:a1></j:LinearFunction></h:function></h:TabularLinePressureLoss>",
     0, 7, 0},
    {"tabular f(Q)", "<h:TabularLinePressureLoss><h:function><j:LinearFunction><j:a0>7</j:a0><j:a1>2e6</j:a1></j:LinearFunction></h:function></h:TabularLinePressureLoss>",
     1e-4, 207, 1e-14},
};

TEST_F(Laws, RigidLineLawsAgainstClosedForms) {
  for (const auto &c : lineCases) {
    SCOPED_TRACE(c.name);
    auto &law = lineLaw(c.xml);
    const double dp = law(c.Q);
    EXPECT_NEAR(dp, c.expected, c.relTol * std::abs(c.expected)) << dp;
    // The constants are formed in the first evaluation, so the second takes another path through
    // the law and must give the identical number.
    EXPECT_EQ(law(c.Q), dp) << "a second evaluation differs";
  }
}

TEST_F(Laws, UnidirectionalZetaIsCutAtTheMinimalPressureDrop) {
  auto &law = unidirectionalLaw("<h:UnidirectionalZetaPressureLoss><h:zeta>1</h:zeta></h:UnidirectionalZetaPressureLoss>",
                                1e5);
  // The flow at which the loss reaches 1e5 Pa, about 1.205e-3 m³/s. At 0.99 of it the loss is
  // still 98010 Pa. Backward flow is not cut: at three times this flow the loss is -9e5 Pa.
  const double Qcut = std::sqrt(1e5 / kZeta);
  for (double Q : {0.5 * Qcut, 0.99 * Qcut, -3 * Qcut}) EXPECT_NEAR(law(Q), kZeta * Q * std::abs(Q), 1e-9) << Q;
  // Just above the limit the loss drops to exactly 0 instead of staying at the minimal pressure
  // drop.
  EXPECT_EQ(law(1.01 * Qcut), 0);
  EXPECT_EQ(law(10 * Qcut), 0);
}

// The table's nodes are Colebrook's roots; between them the interpolation stays within 1e-3,
// beyond them λ stays at the last value.
TEST_F(Laws, TurbulentFrictionFactorsAreColebrooksRoots) {
  // A smooth pipe and one whose roughness is a hundredth of the diameter.
  for (double roughness : {0., 1e-4}) {
    SCOPED_TRACE(roughness);
    // lambda is asked of the concrete law, and the reference cast throws if the factory made
    // another type.
    auto &law = dynamic_cast<TurbulentTubeFlowLinePressureLoss &>(
        lineLaw("<h:TurbulentTubeFlowLinePressureLoss><h:referenceDiameter>0.01</h:referenceDiameter>"
                "<h:hydraulicDiameter>0.01</h:hydraulicDiameter><h:surfaceRoughness>" +
                jorvak_test::exactText(roughness) + "</h:surfaceRoughness></h:TurbulentTubeFlowLinePressureLoss>"));
    // Each row holds its kind, a Reynolds number and the reference λ, computed for the same
    // roughness and diameter as the law's.
    const auto lines = jorvak_test::pythonLines(COLEBROOK_REFERENCE, {jorvak_test::exactText(roughness), "0.01", "80"});
    // Stops the test here on a short output, since row 20 is read below and a loop over no rows
    // would pass.
    ASSERT_EQ(lines.size(), 160u);
    for (const auto &l : lines) {
      const double Re = std::stod(l[1]), expected = std::stod(l[2]);
      // Rows of kind node must match to 1e-8 absolute; the others may differ by the interpolation
      // error of one part in a thousand.
      EXPECT_NEAR(law.lambda(Re), expected, l[0] == "node" ? 1e-8 : 1e-3 * expected) << l[0] << " Re " << Re;
    }
    // Δp = λ·ρ·L/(2·d·A²)·Q² at a table node.
    const double Q = flowAt(std::stod(lines[20][1]));
    EXPECT_NEAR(law(Q), std::stod(lines[20][2]) * rho * L / (2 * d * A * A) * Q * Q, 1e-7 * law(Q));
    // Both Reynolds numbers lie far beyond the table, so equality shows that λ is held and not
    // extrapolated.
    EXPECT_EQ(law.lambda(1e40), law.lambda(1e39));
  }
}

TEST_F(Laws, ColebrookRootOutsideTheBracketIsAnErrorOfTheLaw) {
  // A roughness of a tenth of the diameter has λ ≈ 0.1 and more at every Reynolds number.
  auto &law = lineLaw("<h:TurbulentTubeFlowLinePressureLoss><h:referenceDiameter>0.01</h:referenceDiameter>"
                      "<h:hydraulicDiameter>0.01</h:hydraulicDiameter><h:surfaceRoughness>0.003</h:surfaceRoughness>"
                      "</h:TurbulentTubeFlowLinePressureLoss>");
  // lineLaw has already initialised the system outside this block, so the refusal is expected from
  // the evaluation. The relative roughness is 0.003 / 0.01 = 0.3, for which Colebrook's λ is about
  // 0.21, above the upper end 0.1 of the bracket.
  try {
    law(flowAt(5000));
    FAIL() << "accepted";
  } catch (const std::exception &e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("lies outside [0.0001, 0.1]"), std::string::npos) << m;
    EXPECT_NE(m.find("PressureLoss"), std::string::npos) << "names the law: " << m;
  }
}

// ---- Closable lines -----------------------------------------------------------------------

struct ClosableCase {
  const char *name;
  std::string xml;
  double x1, Q1;  // the loss at (x1, Q1) ...
  double x2, Q2;  // ... is `ratio` times the loss at (x2, Q2)
  // A negative ratio states that the loss changes sign with the flow.
  double ratio;
};

const std::string relativeArea = "<h:RelativeAreaZetaClosablePressureLoss><h:zeta>2</h:zeta></h:RelativeAreaZetaClosablePressureLoss>";
const std::string relativeAlpha = "<h:RelativeAlphaClosablePressureLoss><h:alpha>0.7</h:alpha></h:RelativeAlphaClosablePressureLoss>";
const std::string gapHeight = "<h:GapHeightClosablePressureLoss><h:length>0.02</h:length><h:width>0.01</h:width></h:GapHeightClosablePressureLoss>";
// The angle is π/6, that is 30°, and the ball radius equals half the line's diameter. α is left
// open because a test below compares two values of it.
std::string gamma(double alpha) {
  return "<h:GammaCheckvalveClosablePressureLoss><h:ballRadius>0.005</h:ballRadius><h:alpha>" +
         jorvak_test::exactText(alpha) + "</h:alpha><h:gamma>" + jorvak_test::exactText(pi / 6) +
         "</h:gamma></h:GammaCheckvalveClosablePressureLoss>";
}

const std::vector<ClosableCase> closableRatios = {
    {"relative area 0.5: four times", relativeArea, 0.5, 1e-4, 1, 1e-4, 4},
    {"relative area odd", relativeArea, 0.7, -1e-4, 0.7, 1e-4, -1},
    {"relative alpha above 1 counts as 1", relativeAlpha, 1.5, 1e-4, 1, 1e-4, 1},
    {"gap height halved: eight times", gapHeight, 5e-5, 1e-6, 1e-4, 1e-6, 8},
    {"gap height linear in Q", gapHeight, 1e-4, 3e-6, 1e-4, 1e-6, 3},
};

TEST_F(Laws, ClosableLawsScaleWithTheOpening) {
  for (const auto &c : closableRatios) {
    SCOPED_TRACE(c.name);
    auto &law = closableLaw(c.xml);
    // The same law object is evaluated at two openings, so this also shows that the opening is
    // read at each evaluation and not frozen with the constants.
    opening->v = c.x2;
    const double reference = law(c.Q2);
    opening->v = c.x1;
    EXPECT_NEAR(law(c.Q1), c.ratio * reference, 1e-13 * std::abs(reference));
    // With a reference of 0 the comparison above would hold for any ratio.
    EXPECT_NE(reference, 0);
  }
}

struct ClosableValue {
  const char *name;
  std::string xml;
  double x, Q;
  // A function rather than a number, so that a longer closed form can name its intermediate values
  // next to its case.
  std::function<double()> expected;
};

TEST_F(Laws, ClosableLawsAgainstClosedForms) {
  // Worked values: relative area 0.5 gives 2 · 689 / 0.25, about 5512 Pa. Relative alpha gives (1
  // / (0.7² · 0.5²) - 1) · 689, about 4935 Pa; the -1 makes the loss vanish at α = 1 fully open.
  // The gap gives 12 · 0.0085 · 2 · 1e-6 / 1e-12 = 2.04e5 Pa. A zetaNegative of 0 is a real value:
  // backward flow then loses nothing.
  const std::vector<ClosableValue> values = {
      {"relative area zetaNegative 0", "<h:RelativeAreaZetaClosablePressureLoss><h:zeta>2</h:zeta><h:zetaNegative>0</h:zetaNegative></h:RelativeAreaZetaClosablePressureLoss>",
       0.5, -1e-4, [] { return 0.; }},
      {"relative area", relativeArea, 0.5, 1e-4, [] { return 2 * kZeta * 1e-8 / 0.25; }},
      {"relative alpha 1 fully open: no loss",
       "<h:RelativeAlphaClosablePressureLoss><h:alpha>1</h:alpha></h:RelativeAlphaClosablePressureLoss>", 1, 1e-4,
       [] { return 0.; }},
      {"relative alpha", relativeAlpha, 0.5, 1e-4, [] { return (1 / (0.49 * 0.25) - 1) * kZeta * 1e-8; }},
      {"gap height", gapHeight, 1e-4, 1e-6, [] { return 12 * eta * 0.02 / 0.01 * 1e-6 / 1e-12; }},
      {"Reynolds at rest", "<h:ReynoldsClosablePressureLoss/>", 0.005, 0, [] { return 0.; }},
      {"Reynolds turbulent", "<h:ReynoldsClosablePressureLoss/>", 0.005, 1e-4,
       [] {
         // The opening is itself the flow diameter here. At 5 mm the Reynolds number is about 2546
         // and Blasius' formula 0.3164 · Re^-0.25 gives λ of about 0.0445.
         const double Ax = pi * 0.005 * 0.005 / 4, Re = 1e-4 * 0.005 / (Ax * nu);
         return 0.3164 * std::pow(Re, -0.25) * rho * L / 2 / 0.005 * 1e-8 / (Ax * Ax);
       }},
      {"Idelchick at h = 1: zeta 2.04",
       "<h:IdelchickCheckvalveClosablePressureLoss><h:ballRadius>0.006</h:ballRadius></h:IdelchickCheckvalveClosablePressureLoss>",
       d, 1e-4, [] { return 2.04 * kZeta * 1e-8; }},
      {"Gamma", gamma(0.6), 1e-3, 1e-4,
       [] {
         // π · a is the free area between ball and seat at lift x. Here a is about 6.44e-6 m²,
         // which with α² = 0.36 gives a loss of about 2.88e4 Pa.
         const double s = std::sin(pi / 6), c = std::cos(pi / 6), x = 1e-3;
         const double a = x * (2 * 0.005 * s / c + x * s / (c * c));
         return rho / (2 * 0.36 * pi * pi) / (a * a) * 1e-8;
       }},
      {"cone", "<h:ConeCheckvalveClosablePressureLoss><h:ballRadius>0.006</h:ballRadius><h:alpha>0.6</h:alpha></h:ConeCheckvalveClosablePressureLoss>",
       1e-3, 1e-4,
       [] {
         // s is the height of the ball's centre above the edge of the bore when seated:
         // sqrt(3.6e-5 - 2.5e-5), about 3.32e-3 m. After a lift x, the squared distance from the
         // centre to that edge is (s + x)² + d²/4 = x² + 2·s·x + r², the numerator below.
         const double r = 0.006, s = std::sqrt(r * r - d * d / 4), x = 1e-3;
         return rho / (2 * 0.36 * pi * pi) * (x * x + 2 * s * x + r * r) / ((x * x + 4 * s * x + 4 * s * s) * std::pow(x, 4)) *
                1e-8;
       }},
  };
  for (const auto &c : values) {
    SCOPED_TRACE(c.name);
    auto &law = closableLaw(c.xml);
    // Set after closableLaw, which has just replaced the object behind opening.
    opening->v = c.x;
    const double e = c.expected();
    EXPECT_NEAR(law(c.Q), e, 1e-12 * std::abs(e));
  }
  // 0.3164 · 0.1^-0.25 = 0.56265. The value a hair below 0.1 must agree, so λ has no jump there.
  EXPECT_NEAR(ReynoldsClosablePressureLoss::lambda(0.1), 0.5626476, 1e-7);
  EXPECT_NEAR(ReynoldsClosablePressureLoss::lambda(0.1 - 1e-15), 0.5626476, 1e-7);
}

TEST_F(Laws, BallForceAreas) {
  auto &g = dynamic_cast<CheckvalveClosablePressureLoss &>(closableLaw(gamma(0.6)));
  // About 1.963e-5 m². The other two check-valve laws, tested next, answer -1 instead of an area.
  EXPECT_NEAR(g.calcBallForceArea(), pi * 0.005 * 0.005 / 4, 1e-18);
  for (const char *other : {"<h:IdelchickCheckvalveClosablePressureLoss><h:ballRadius>0.006</h:ballRadius></h:IdelchickCheckvalveClosablePressureLoss>",
                            "<h:ConeCheckvalveClosablePressureLoss><h:ballRadius>0.006</h:ballRadius><h:alpha>0.6</h:alpha></h:ConeCheckvalveClosablePressureLoss>"})
    EXPECT_EQ(dynamic_cast<CheckvalveClosablePressureLoss &>(closableLaw(other)).calcBallForceArea(), -1) << other;
  // Doubling α divides the loss by 4.
  auto &g2 = closableLaw(gamma(1.2));
  opening->v = 1e-3;
  // Kept as a number, because the next closableLaw call replaces the system that g2 belongs to.
  // The loss goes with 1/α², and α = 1.2 is not limited to 1 as in the relative alpha law.
  const double doubled = g2(1e-4);
  auto &g1 = closableLaw(gamma(0.6));
  opening->v = 1e-3;
  EXPECT_NEAR(g1(1e-4), 4 * doubled, 1e-12 * g1(1e-4));
}

// A law whose optional child is left out loses what it loses with that child at its default
// or at a value that stands for it, for the flow the child governs; another value differs.
TEST_F(Laws, LeftOutChildrenStandForTheirDefaults) {
  struct Case {
    const char *name;
    // Builds the whole law with the given child text spliced in, possibly none, and returns its
    // loss at one fixed flow.
    std::function<double(const std::string &child)> loss;
    std::vector<std::string> standIns;
    std::string other;
  };
  // Both children govern backward flow, hence the negative flows; with forward flow even the
  // differing value would leave the loss unchanged. A diameter of 1e-9 stands for the hydraulic
  // diameter 0.008, and any of the negative zetaNegative values stands for zeta = 2.
  const std::vector<Case> cases = {
      {"negativeHydraulicDiameter: the hydraulic diameter",
       [&](const std::string &child) {
         return lineLaw("<h:TurbulentTubeFlowLinePressureLoss><h:referenceDiameter>0.01</h:referenceDiameter>"
                        "<h:hydraulicDiameter>0.008</h:hydraulicDiameter>" + child +
                        "<h:surfaceRoughness>1e-5</h:surfaceRoughness></h:TurbulentTubeFlowLinePressureLoss>")(
             -flowAt(5000));
       },
       {"<h:negativeHydraulicDiameter>0.008</h:negativeHydraulicDiameter>",
        "<h:negativeHydraulicDiameter>1e-9</h:negativeHydraulicDiameter>"},
       "<h:negativeHydraulicDiameter>0.006</h:negativeHydraulicDiameter>"},
      {"zetaNegative: zeta",
       [&](const std::string &child) {
         auto &law = closableLaw("<h:RelativeAreaZetaClosablePressureLoss><h:zeta>2</h:zeta>" + child +
                                 "</h:RelativeAreaZetaClosablePressureLoss>");
         opening->v = 0.5;
         return law(-1e-4);
       },
       {"<h:zetaNegative>-1</h:zetaNegative>", "<h:zetaNegative>-5</h:zetaNegative>", "<h:zetaNegative>2</h:zetaNegative>"},
       "<h:zetaNegative>3</h:zetaNegative>"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const double leftOut = c.loss("");
    EXPECT_NE(leftOut, 0);
    for (const auto &child : c.standIns) EXPECT_EQ(c.loss(child), leftOut) << child;
    // Guards against a law that ignores the child, which would pass every comparison above.
    EXPECT_NE(c.loss(c.other), leftOut) << c.other;
  }
}

// A ball smaller than the bore: NaN before, now an error naming the law.
TEST_F(Laws, ConeLawRefusesABallThatFallsThroughItsSeat) {
  auto &law = closableLaw(
      "<h:ConeCheckvalveClosablePressureLoss><h:ballRadius>0.004</h:ballRadius><h:alpha>0.6</h:alpha></h:ConeCheckvalveClosablePressureLoss>");
  // The system was initialised without complaint; the refusal comes with the first evaluation.
  // With r = 0.004 the term under the root, r² - d²/4 = 1.6e-5 - 2.5e-5, is negative.
  try {
    law(1e-4);
    FAIL() << "accepted";
  } catch (const std::exception &e) {
    const std::string m = e.what();
    EXPECT_NE(m.find("ballRadius 0.004 m is smaller than half the line diameter 0.01 m"), std::string::npos) << m;
    EXPECT_NE(m.find("cpL"), std::string::npos) << "names the law: " << m;
  }
}

// ---- Leakages -----------------------------------------------------------------------------

TEST_F(Laws, LeakageLawsAgainstClosedForms) {
  const double w = 0.01, h = 1e-5, l = 0.01, etaLeak = 850 * 1e-5;
  auto &plane = planeLeakage(w, h, l);
  // Δ = p_to − p_from = −1e5 Pa drives a positive flow.
  const double Q = plane(-1e5);
  EXPECT_NEAR(Q, 9.8039e-10, 1e-14);
  EXPECT_NEAR(Q * 6e4, 5.8824e-5, 1e-9);
  EXPECT_NEAR(Q, w * h * h * h * 1e5 / (12 * etaLeak * l), 1e-22);
  EXPECT_TRUE(plane.isFlowMode());
  // The flow goes with h³, so twice the height gives 8 times the flow. This call replaces the
  // system, and plane is not used after it.
  EXPECT_NEAR(planeLeakage(w, 2 * h, l)(-1e5), 8 * Q, 1e-20);
  EXPECT_EQ(planeLeakage(w, h, l)(0), 0);

  // Eccentric e = 0 is the plane gap of width 2πr_i; e = 1 conducts 2.5 times as much.
  const double ri = 0.01, hc = 1e-4;
  const std::string ecc = "<h:EccentricCircularLeakagePressureLoss><h:eccentricity>";
  const double planeOfAnnulus = planeLeakage(2 * pi * ri, hc, l)(-1e5);
  EXPECT_NEAR(circularLeakage(ecc + "0</h:eccentricity></h:EccentricCircularLeakagePressureLoss>", ri, hc, l)(-1e5),
              planeOfAnnulus, 1e-12 * planeOfAnnulus);
  EXPECT_NEAR(circularLeakage(ecc + "1</h:eccentricity></h:EccentricCircularLeakagePressureLoss>", ri, hc, l)(-1e5),
              2.5 * planeOfAnnulus, 1e-12 * planeOfAnnulus);

  // The exact annulus approaches the thin gap.
  auto &real = dynamic_cast<RealCircularLeakagePressureLoss &>(
      circularLeakage("<h:RealCircularLeakagePressureLoss/>", ri, hc, l));
  // The conductance is read after an evaluation, because the law forms its constants in the first
  // one.
  real(0);
  EXPECT_NEAR(real.getConductance(), 6.19e-13, 0.005e-13);
  // The thin-gap formula gives 6.16e-13 against 6.19e-13 for the exact annulus, about half a
  // percent apart at a gap of one hundredth of the radius.
  EXPECT_NEAR(2 * pi * ri * std::pow(hc, 3) / (12 * etaLeak), 6.16e-13, 0.005e-13);
}

// The same laws in pressure-loss mode on a line with a flow state; the Couette flow of moving
// surfaces needs no pressure.
TEST_F(Laws, LeakageLineIsInPressureLossMode) {
  auto *line = new PlaneLeakageLine("gap");
  line->setGapWidth(0.01);
  line->setGapHeight(1e-5);
  line->setSurface1VelocityFunction(new Jorvak::ConstantFunction<double(double)>(0.3));
  line->setSurface2VelocityFunction(new Jorvak::ConstantFunction<double(double)>(0.1));
  line->setPlaneLeakagePressureLoss(make<PlaneLeakagePressureLoss>("<h:PlaneLeakagePressureLoss/>"));
  lineBetweenNodes(line)->setLength(0.01);
  sys->initialize();
  auto &law = *line->getLeakagePressureLoss();
  // The flow dragged along by the surfaces is w · h / 2 · (v1 + v2) = 0.01 · 1e-5 / 2 · 0.4 = 2e-8
  // m³/s.
  const double couette = 0.01 * 1e-5 / 2 * 0.4;
  EXPECT_EQ(law(couette), 0);
  EXPECT_FALSE(law.isFlowMode());
  // The flow beyond the Couette part is what the same gap lets through at 1e5 Pa in flow mode, so
  // the two modes are inverse to each other.
  EXPECT_NEAR(law(couette + 9.8039215686e-10), 1e5, 1e-3);
}

TEST_F(Laws, CircularLeakageLineGapArea) {
  auto *line = new CircularLeakageLine("gap");
  line->setInnerRadius(0.01);
  line->setGapHeight(1e-4);
  line->setCircularLeakagePressureLoss(make<CircularLeakagePressureLoss>("<h:RealCircularLeakagePressureLoss/>"));
  // The length stays at L = 1 m here, which enters the mass checked below.
  lineBetweenNodes(line);
  sys->initialize();
  EXPECT_NEAR(line->getOuterRadius(), 0.0101, 1e-15);
  const double area = pi * (0.0101 * 0.0101 - 0.01 * 0.01);
  EXPECT_NEAR(area, 6.3146e-6, 1e-10);
  // The fluid column's mass ρ·L/A_gap.
  EXPECT_NEAR(sys->evalM()(0, 0), rho * L / area, 1e-6 * rho * L / area);
}

// ---- What every law shares ----------------------------------------------------------------

TEST_F(Laws, CommonBehaviour) {
  // The helper returns an empty text when the error matches, so a failure prints what differed.
  EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                [&] { make<LinePressureLoss>("<h:LaminarTubeFlowLinePressureLoss name=\"x\"/>"); },
                "No 'name' attribute allowed for Function's.", "LaminarTubeFlowLinePressureLoss"),
            "");
  auto &law = lineLaw("<h:LaminarTubeFlowLinePressureLoss/>");
  try {
    law.parDer(1e-5);
    FAIL() << "a derivative";
  } catch (const std::exception &e) {
    // The whole text is compared: the law is called directly, and nothing is expected to be added
    // to the message.
    EXPECT_EQ(std::string(e.what()), "parDer must be overloaded by derived class.");
  }
  // The constants are those of the first evaluation.
  const double before = law(1e-5);
  // Twice the viscosity would double the laminar loss from about 346 to 693 Pa if the law read the
  // fluid data again.
  sys->getEnvironment<HydraulicEnvironment>()->setConstantKinematicViscosity(2e-5);
  sys->getEnvironment<HydraulicEnvironment>()->initializeFluidData();
  EXPECT_EQ(law(1e-5), before);
  // Only the kind a line asks for.
  EXPECT_THROW(make<CircularLeakagePressureLoss>("<h:PlaneLeakagePressureLoss/>"), std::exception);
  EXPECT_THROW(make<LinePressureLoss>(relativeArea), std::exception);
}

TEST_F(Laws, ParallelNumberMustBePositive) {
  for (const char *n : {"0", "-2"}) {
    SCOPED_TRACE(n);
    // Read from XML, the number is refused while the law is being made, and the error is tied to
    // the number element.
    EXPECT_EQ(jorvak_test::factoryErrorMismatch(
                  [&] {
                    make<LinePressureLoss>(std::string("<h:ParallelResistanceLinePressureLoss><h:number>") + n +
                                           "</h:number>" + zeta1 + "</h:ParallelResistanceLinePressureLoss>");
                  },
                  std::string("number must be ≥ 1, not ") + n, "number"),
              "");
  }
  // Set in code, the number is refused with its value as well.
  ParallelResistanceLinePressureLoss p;
  try {
    // This path bypasses the XML reader, so the setter's own check has to catch the value; its
    // wording differs from the reader's.
    p.setLinePressureLoss(new ZetaLinePressureLoss, 0);
    ADD_FAILURE() << "no error";
  } catch (const std::exception &e) {
    EXPECT_NE(std::string(e.what()).find("number must be > 0, not 0"), std::string::npos) << e.what();
  }
}

} // namespace
