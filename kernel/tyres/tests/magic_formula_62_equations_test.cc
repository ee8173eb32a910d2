// The Magic Formula 6.2 equations on the small property file against values of a separate
// implementation of the same formulas, and the closed forms of their simple cases.

#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "kernel/tyres/magic_formula_62_equations.h"
#include "kernel/tyres/magic_formula_62_property_file.h"

using namespace Jorvak;

namespace {

MagicFormula62Coefficients smallFile() {
  MagicFormula62Coefficients c;
  std::ostringstream warnings;
  readMagicFormula62PropertyFile(TYRE_FIXTURE_DIR "/mf62_small.prop", c, MagicFormula62FileNeeds(), warnings);
  EXPECT_EQ(warnings.str(), "");
  return c;
}

MagicFormula62Forces evaluate(const MagicFormula62Coefficients &c, double Fz, double kappa, double alpha, double gamma,
                              MagicFormula62State *stateOut = nullptr, MagicFormula62Settings s = {}) {
  MagicFormula62Inputs in;
  in.Fz = Fz;
  in.Fz0p = c.FNOMIN * c.LFZO;
  in.p = c.INFLPRES;
  in.kappa = kappa;
  in.alpha = in.alphaStar = alpha;
  in.gamma = gamma;
  in.Vx = 10;
  in.Vc = 10;
  MagicFormula62State state;
  MagicFormula62Forces out;
  evaluateMagicFormula62(c, s, in, state, out);
  if (stateOut) *stateOut = state;
  return out;
}

void expectRelative(double value, double reference, const char *what) {
  if (reference == 0)
    EXPECT_NEAR(value, 0, 1e-9) << what;
  else
    EXPECT_NEAR(value, reference, 1e-8 * std::fabs(reference)) << what;
}

} // namespace

TEST(MagicFormula62Equations, SmallFileAgainstReferences) {
  struct Case {
    double Fz, kappa, alpha, gamma;
    double Fx, Fy, Mx, Mz;
  };
  // From a separate implementation of the formulas in numpy.
  const Case cases[] = {
      {4000, 0.05, 0, 0, 3386.727516, 0, 0, 22.72036509},
      {4000, 0, -0.05, 0, 0, 2421.022176, 36.31533264, -57.91999292},
      {6000, 0.1, 0.08, 0, 4668.00553, -3390.040596, -76.2759134, 36.78218248},
      {4000, -0.03, 0.05, 0.05, -1935.7461, -2477.078348, -67.15617522, 40.02261065},
  };
  const MagicFormula62Coefficients c = smallFile();
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << "Fz " << k.Fz << ", kappa " << k.kappa << ", alpha " << k.alpha << ", gamma " << k.gamma);
    const MagicFormula62Forces f = evaluate(c, k.Fz, k.kappa, k.alpha, k.gamma);
    expectRelative(f.Fx, k.Fx, "Fx");
    expectRelative(f.Fy, k.Fy, "Fy");
    expectRelative(f.Mx, k.Mx, "Mx");
    expectRelative(f.Mz, k.Mz, "Mz");
    expectRelative(f.My, -0.003 * k.Fz, "My");
  }
}

TEST(MagicFormula62Equations, NoSlipNoForce) {
  const MagicFormula62Coefficients c = smallFile();
  const MagicFormula62Forces f = evaluate(c, 4000, 0, 0, 0);
  EXPECT_EQ(f.Fx, 0);
  EXPECT_EQ(f.Fy, 0);
}

// The XML factor of Fx scales it, the rolling resistance through QSY2 and the s·Fx part of Mz.
TEST(MagicFormula62Equations, LongitudinalFactorScalesFxAndItsMoments) {
  MagicFormula62Coefficients c = smallFile();
  c.QSY2 = 0.02;
  MagicFormula62Settings s;
  const MagicFormula62Forces one = evaluate(c, 4000, 0.05, 0, 0, nullptr, s);
  s.lambdaFx = 2;
  const MagicFormula62Forces two = evaluate(c, 4000, 0.05, 0, 0, nullptr, s);
  EXPECT_NEAR(two.Fx, 2 * one.Fx, 1e-9 * one.Fx);
  const double R0 = c.UNLOADED_RADIUS, Fz0 = c.FNOMIN;
  EXPECT_NEAR(two.My - one.My, -R0 * Fz0 * c.QSY2 * one.Fx / Fz0, 1e-9);
  EXPECT_NEAR(two.Mz - one.Mz, R0 * c.SSZ1 * one.Fx, 1e-9);
}

// Given relaxation lengths are kept; missing ones come from the structural stiffnesses.
TEST(MagicFormula62Equations, RelaxationLengths) {
  MagicFormula62Coefficients c = smallFile();
  c.LONGITUDINAL_STIFFNESS = 4e5;
  c.LATERAL_STIFFNESS = 2e5;
  MagicFormula62State st;
  evaluate(c, 4000, 0.01, 0.01, 0, &st);
  EXPECT_NEAR(st.sigmaKappa, 4000 * 22 / 4e5, 1e-12);
  const double Kya0 = -16 * 4000 * std::sin(2 * std::atan(1 / 1.8));
  EXPECT_NEAR(st.sigmaAlpha, std::fabs(Kya0 / 2e5), 1e-12);
  MagicFormula62Settings given;
  given.sigmaKappaGiven = given.sigmaAlphaGiven = true;
  evaluate(c, 4000, 0.01, 0.01, 0, &st, given);
  EXPECT_EQ(st.sigmaKappa, -1);
  EXPECT_EQ(st.sigmaAlpha, -1);
}

// With turn slip on, zeta0 = 0 removes the camber part of SHy and of Dr; all results finite,
// also where the ratio of zeta7's acos exceeds 1.
TEST(MagicFormula62Equations, TurnSlipStaysFinite) {
  MagicFormula62Coefficients c = smallFile();
  c.PECP1 = 0.5;
  c.PDXP1 = c.PDYP1 = c.PKYP1 = c.PHYP1 = c.PHYP2 = 1;
  c.QDTP1 = c.QBRP1 = c.QDRP1 = 1;
  c.QCRP1 = c.QCRP2 = 1;
  c.QDZ8 = 0.1;
  MagicFormula62Settings s;
  s.turnSlip = true;
  MagicFormula62Inputs in;
  in.Fz = in.Fz0p = 4000;
  in.p = c.INFLPRES;
  in.kappa = 0.02;
  in.alpha = in.alphaStar = 0.03;
  in.gamma = 0.05;
  in.Vx = in.Vc = 10;
  in.Omega = 33;
  in.psiDot = 1e3;
  MagicFormula62State st;
  MagicFormula62Forces out;
  evaluateMagicFormula62(c, s, in, st, out);
  EXPECT_EQ(st.zeta[0], 0);
  for (double v : {out.Fx, out.Fy, out.Mx, out.My, out.Mz}) EXPECT_TRUE(std::isfinite(v));
  for (double z : st.zeta) EXPECT_TRUE(std::isfinite(z));
}
