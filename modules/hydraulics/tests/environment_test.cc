// The hydraulic environment's laws and summary, and the oil bulk modulus, built in code.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include "modules/hydraulics/hydraulic_environment.h"
#include "modules/hydraulics/prescribed_flow_lines.h"
#include "testsupport/captured_messages.h"

using JorvakHydraulics::HydraulicEnvironment;
using JorvakHydraulics::OilBulkModulus;

TEST(HydraulicEnvironment, SummaryAt40DegC) {
  plexary_test::CapturedMessages info;
  HydraulicEnvironment env;
  env.setConstantSpecificMass(850);
  env.setConstantKinematicViscosity(4e-5);
  // The summary prints this as T=40, which holds for an offset of 273.16; subtracting 273.15 would
  // print 40.01 and break the comparison.
  env.setFluidTemperature(313.16);
  env.setKappa(1.4);
  env.setEnvironmentPressure(1e5);
  const std::string rule(47, '=');
  // The values are converted from SI units: 4e-5 m^2/s gives 40 mm^2/s, eta is nu times rho, 4e-5
  // * 850 = 0.034 Pa*s or 34 mPa*s, and 1e5 Pa is 1 bar. The text is compared whole, so padding
  // and blank lines count too.
  const std::string expected = "\n" + rule + "\n" +
                               "initializing hydraulic environment at T=40 [degC]\n"
                               "            with kinematic viscosity nu=40 [mm^2/s]\n"
                               "                      specific mass rho=850 [kg/m^3]\n"
                               "                  dynamic viscosity eta=34 [mPa*s]\n"
                               "                                  kappa=1.4 [-]\n"
                               "                      boundary pressure=1 [bar]\n" +
                               rule + "\n\n\n\n";
  env.initializeFluidData();
  EXPECT_EQ(info.str(), expected);
}

TEST(HydraulicEnvironment, WalterUbbelohdeThroughItsTwoPoints) {
  HydraulicEnvironment env;
  env.setWalterUbbelohdeKinematicViscosity(313.15, 46e-6, 373.15, 6.8e-6);
  EXPECT_NEAR(env.calcWalterUbbelohdeKinematicViscosity(313.15), 46e-6, 1e-15);
  EXPECT_NEAR(env.calcWalterUbbelohdeKinematicViscosity(373.15), 6.8e-6, 1e-15);
  // Both given points would also lie on a wrong curve through them; a temperature in between tests
  // the shape of the law.
  EXPECT_NEAR(env.calcWalterUbbelohdeKinematicViscosity(333.15), 2.069815e-5, 1e-11);
  // Two equal temperatures cannot determine a slope, so the setter rejects them.
  EXPECT_THROW(env.setWalterUbbelohdeKinematicViscosity(313.15, 46e-6, 313.15, 6.8e-6), std::invalid_argument);
}

TEST(HydraulicEnvironment, TemperatureLawsOfTheSpecificMass) {
  HydraulicEnvironment env;
  env.setVolumeDependingOnTemperature(0, 870, 288);
  EXPECT_EQ(env.calcVolumeDependingOnTemperature(350), 870);
  env.setVolumeDependingOnTemperature(7e-4, 870, 288);
  // The result is a specific mass although the law describes the volume: 10 K above the reference
  // the volume has grown by 1 + 7e-4 * 10, and 870 is divided by that.
  EXPECT_DOUBLE_EQ(env.calcVolumeDependingOnTemperature(298), 870 / (1 + 7e-3));
  env.setSpecificMassDependingOnTemperature(-0.6, 870, 288);
  // Here the coefficient acts on the specific mass itself, linearly: 870 - 0.6 * 10 = 864.
  EXPECT_DOUBLE_EQ(env.calcSpecificMassDependingOnTemperature(298), 864);
}

TEST(HydraulicEnvironment, NoLawChosenIsAnError) {
  HydraulicEnvironment env;
  EXPECT_THROW(env.initializeFluidData(), std::runtime_error);
}

// The guard speaks once, at the first pressure near zero, and counts the others: a pressure that
// stays near zero must not write a line per evaluation. Without air the law reads no pressure.
TEST(OilBulkModulus, ClosedFormAndLowPressureGuard) {
  const double E0 = 2e9, p0 = 1e5, kappa = 1.4, f = 1e-3;
  plexary_test::CapturedMessages warn;
  {
    // The inner block ends E's life while warn still captures, because the closing count is
    // written only then.
    OilBulkModulus E("n", E0, p0, kappa, f);
    // At p0 a fraction of 0.001 of air already lowers the modulus from 2e9 to about 1.31e8 Pa.
    EXPECT_NEAR(E(p0), E0 * (1 + f) / (1 + f * E0 / (kappa * p0)), 1e-6);
    OilBulkModulus pure("pure", E0, p0, kappa, 0);
    EXPECT_EQ(pure(3e7), E0);
    EXPECT_EQ(pure(-5), E0);
    EXPECT_EQ(warn.str(), "");

    const double atZero = E(0);
    EXPECT_EQ(atZero, E(0.1));
    E(-3);
    E(0.1000001);
    // The bound is inclusive: 0, 0.1 and -3 count, 0.1000001 does not.
    EXPECT_EQ(E.getNearZeroCount(), 3u);
    EXPECT_EQ(warn.str(), "OilBulkModulus of \"n\": pressure near zero! Continuing anyway, using p=0.1 Pa (the pressure "
                          "is 0 Pa; further occurrences are counted and their number is said at the end)\n");
  }
  EXPECT_NE(warn.str().find("OilBulkModulus of \"n\": the pressure was near zero 2 more times after the first"),
            std::string::npos)
      << warn.str();
}

// The regularised root meets √dp at 10⁴ Pa with value and slope.
TEST(StatelessOrifice, RegularizedRootIsSmoothAtItsJoint) {
  using JorvakHydraulics::StatelessOrifice;
  EXPECT_EQ(StatelessOrifice::regularizedSqrt(0), 0);
  EXPECT_NEAR(StatelessOrifice::regularizedSqrt(1e4), 100, 1e-12);
  const double h = 1e-3;
  // The difference is taken backwards so that it measures the slope on the regularised side, to
  // match 1/(2√dp) = 0.005 of the plain root.
  const double below = (StatelessOrifice::regularizedSqrt(1e4) - StatelessOrifice::regularizedSqrt(1e4 - h)) / h;
  EXPECT_NEAR(below, 0.5 / 100, 1e-6);
  // Steps of 250 Pa run from 0 across the joint up to 2e4 Pa, so a dip on either side would show.
  for (double dp = 0; dp < 2e4; dp += 250)
    EXPECT_LT(StatelessOrifice::regularizedSqrt(dp), StatelessOrifice::regularizedSqrt(dp + 250)) << dp;
}
