// The Mindlin sector element: its closed-form stiffness and mass integrals against the
// worked examples, against Gauss quadrature of the fields (numpy, plate_reference.py), and
// their exact relations; the refused run-time operations.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "matrix/linear_algebra.h"
#include "matrix/matrix_writer.h"
#include "modules/flexiblebody/plates/mindlin_element.h"
#include "testsupport/python_reference.h"
#include "testsupport/test_seed.h"

using namespace talvix;
using JorvakFlexibleBody::FiniteElement2s13MFRMindlin;

namespace {

// Polar corners in the order r1, φ1, r2, φ2, angles in radians. It stays an aggregate, so tests
// can pass a braced list such as {0.5, 0.2, 1.2, 1.3} in its place.
struct Sector {
  double r1, p1, r2, p2;
  Vec corners() const {
    Vec c(4);
    c(0) = r1, c(1) = p1, c(2) = r2, c(3) = p2;
    return c;
  }
};

// d0, d1, d2 are the coefficients of the thickness h(r) = d0 + d1·r + d2·r². All scalars are
// doubles, so the compiler cannot notice a density or thickness passed in the wrong position.
FiniteElement2s13MFRMindlin element(const Sector &s, double E, double nu, double rho, double d0, double d1,
                                    double d2) {
  return FiniteElement2s13MFRMindlin(E, nu, rho, d0, d1, d2, s.corners());
}

const Sector unitSector{1, 0, 2, 1};

TEST(MindlinStiffness, WorkedExampleWithKappaFiveSixths) {
  struct Case {
    double d1, d2;
    int i, j;
    double value;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 2.575295741e-2}, {0, 0, 0, 1, -7.407407407e-3}, {0, 0, 0, 2, 5.555555556e-3},
      {0, 0, 1, 1, 4.686691100e-3}, {0, 0, 1, 2, -7.580375925e-6}, {0, 0, 2, 2, 4.687695043e-3},
      {0, 0, 0, 6, -1.212352130e-2}, {0, 0, 1, 7, 1.361993795e-3}, {0, 0, 4, 10, 1.361993795e-3},
      {0, 0, 11, 11, 4.687695043e-3}, {0.02, -0.005, 0, 0, 3.038258704e-2}, {0.02, -0.005, 0, 1, -8.722222222e-3},
      {0.02, -0.005, 1, 1, 5.520339385e-3}, {0.02, -0.005, 1, 2, -1.256092156e-5},
      {0.02, -0.005, 2, 2, 5.520077214e-3},
  };
  for (const Case &c : cases) {
    // A new element per case, since the thickness is fixed at construction. The shear factor has
    // to be replaced before computeStiffnessMatrix(), which would otherwise use the one the
    // constructor derives from the shape.
    auto e = element(unitSector, 1, 0.25, 1, 0.1, c.d1, c.d2);
    e.setShearCorrectionFactor(5. / 6.);
    e.computeStiffnessMatrix();
    const SymMat &K = *e.getK();
    // The figures are given to ten digits.
    EXPECT_NEAR(K(c.i, c.j), c.value, 1e-9 * std::fabs(c.value) + 5e-13)
        << "d1 " << c.d1 << " d2 " << c.d2 << " entry (" << c.i << ", " << c.j << ")";
  }
  // (2·ln 2 − 1)/15 exactly.
  auto e = element(unitSector, 1, 0.25, 1, 0.1, 0, 0);
  e.setShearCorrectionFactor(5. / 6.);
  e.computeStiffnessMatrix();
  // The shear stiffness is κ·G·h = 5/6 · 0.4 · 0.1 = 1/30. The shape function (2 − r)(1 − φ)
  // contributes 1/2 from its radial slope and 4·ln 2 − 5/2 from its angular slope, together 4·ln 2
  // − 2, and a thirtieth of that is the expected value.
  EXPECT_NEAR((*e.getK())(0, 0), (2 * std::log(2.) - 1) / 15, 1e-16);
}

TEST(MindlinStiffness, ConstructorKappaOfASlenderSector) {
  auto e = element(unitSector, 1, 0.25, 1, 0.1, 0, 0);
  // With L = 5/π, h/L is 0.0628, below the limit 0.2, so 5/6 shrinks by (0.0628/0.2)² = π²/100 =
  // 0.0987 to 0.08225.
  EXPECT_NEAR(e.getShearCorrectionFactor(), 0.0822467033424113, 1e-15);
  e.computeStiffnessMatrix();
  const SymMat &K = *e.getK();
  // The deflection enters the energy through shear alone, so its rows scale with κ: 2.575295741e-2
  // from the worked example times 0.0987 gives this entry.
  EXPECT_NEAR(K(0, 0), 2.541715018e-3, 1e-12);
  EXPECT_NEAR(K(0, 1), -7.310818075e-4, 1e-13);
  EXPECT_NEAR(K(0, 6), -1.196543591e-3, 1e-12);
}

TEST(MindlinStiffness, ShearCorrectionFactorFromTheSectorShape) {
  // h̄/L at or above 0.2 keeps 5/6 exactly; half of it gives a quarter of that.
  const Sector s{1, 0, 2, 1};
  const double L = (3 * 1. + 2) / M_PI;
  // Exact equality, because at the limit the factor must be the plain constant and not a product
  // that rounds near it.
  EXPECT_EQ(element(s, 1, 0.3, 1, 0.2 * L, 0, 0).getShearCorrectionFactor(), 5. / 6.);
  EXPECT_NEAR(element(s, 1, 0.3, 1, 0.1 * L, 0, 0).getShearCorrectionFactor(), 5. / 6. * 0.25, 1e-15);
}

// Random well-shaped sectors against 20-point Gauss quadrature of BᵀCB; then the zero modes.
TEST(MindlinStiffness, EqualsQuadratureOfTheFieldsOnRandomSectors) {
  std::mt19937 &gen = jorvak_test::randomEngine();
  std::uniform_real_distribution<double> U(0, 1);
  struct Data {
    Sector s;
    double E, nu, d0, d1, d2, kappa;
  };
  std::vector<Data> data;
  std::vector<std::string> args;
  for (int n = 0; n < 6; ++n) {
    Data d;
    // The ranges keep the sector away from degenerate shapes: r2/r1 lies between 1.1 and 3.1 and
    // the opening between 0.05 and 1.55 rad. Poisson's ratio stays below 0.45, clear of the
    // incompressible limit.
    d.s.r1 = 0.05 + U(gen);
    d.s.r2 = d.s.r1 * (1.1 + 2 * U(gen));
    d.s.p1 = -3 + 6 * U(gen);
    d.s.p2 = d.s.p1 + 0.05 + 1.5 * U(gen);
    d.E = 1e3 * (0.5 + U(gen));
    d.nu = 0.45 * U(gen);
    d.d1 = 0.02 * (U(gen) - 0.5);
    d.d2 = 0.01 * (U(gen) - 0.5);
    // A thickness that stays positive over the sector.
    d.d0 = 0.01 + 0.1 * U(gen) + std::fabs(d.d1) * d.s.r2 + std::fabs(d.d2) * d.s.r2 * d.s.r2;
    // The first case switches shear off, which exercises the separate zero-mode count and the
    // empty deflection rows below; the others have κ of at least 0.1.
    d.kappa = n == 0 ? 0 : 0.1 + U(gen);
    data.push_back(d);
    std::ostringstream a;
    // Seventeen digits carry a double through text unchanged. With the default six, the script
    // would integrate a slightly different sector and the 1e-9 comparison would fail.
    a.precision(17);
    a << "K " << d.s.r1 << ' ' << d.s.p1 << ' ' << d.s.r2 << ' ' << d.s.p2 << ' ' << d.E << ' ' << d.nu << ' '
      << d.d0 << ' ' << d.d1 << ' ' << d.d2 << ' ' << d.kappa;
    args.push_back(a.str());
  }
  // All cases go to the script in one call. The answer is matched to the input by position, so the
  // count is asserted before anything is indexed.
  const auto lines = jorvak_test::pythonLines(PLATE_REFERENCE_SCRIPT, args);
  ASSERT_EQ(lines.size(), data.size());
  for (size_t n = 0; n < data.size(); ++n) {
    const Data &d = data[n];
    // The density is a plain 1 and is not sent to the script, since the stiffness does not depend
    // on it.
    auto e = element(d.s, d.E, d.nu, 1, d.d0, d.d1, d.d2);
    e.setShearCorrectionFactor(d.kappa);
    e.computeStiffnessMatrix();
    const SymMat &K = *e.getK();
    // Twelve by twelve entries, row by row, read below as 12·i + j.
    ASSERT_EQ(lines[n].size(), 144u);
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j) {
        const double ref = std::stod(lines[n][12 * i + j]);
        // For a positive semi-definite matrix this root bounds |K(i, j)|, so it is the natural
        // size of an entry that may itself be near zero. Without shear the deflection diagonals
        // vanish and the tolerance drops to about 1e-309, which requires the reference to be zero
        // there too.
        const double scale = std::sqrt(std::fabs(K(i, i) * K(j, j))) + 1e-300;
        EXPECT_NEAR(K(i, j), ref, 1e-9 * scale) << "case " << args[n] << " entry (" << i << ", " << j << ")";
      }
    // Positive semi-definite: one zero mode (uniform deflection), five without shear.
    const Vec lambda = eigval(K);
    // Relies on eigval returning the values in ascending order, so the last of the twelve is the
    // largest and sets the scale for both thresholds.
    const double top = lambda(11);
    int zeros = 0;
    for (int i = 0; i < 12; ++i) {
      // Rounding may push a zero eigenvalue slightly below zero; such a value passes here and
      // still counts as a zero mode in the next line.
      EXPECT_GT(lambda(i), -1e-10 * top);
      if (lambda(i) < 1e-12 * top) ++zeros;
    }
    // The five modes without shear are the four nodal deflections, which then have no stiffness at
    // all, and one rotation field that causes no bending.
    EXPECT_EQ(zeros, d.kappa == 0 ? 5 : 1) << args[n] << " eigenvalues " << lambda;
    // Coordinates 0, 3, 6 and 9 are the nodal deflections. Their rows must be exactly zero, not
    // merely small, as each of their terms carries the factor κ.
    if (d.kappa == 0)
      for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(K(0, i), 0.0);
        EXPECT_EQ(K(3, i), 0.0);
        EXPECT_EQ(K(6, i), 0.0);
        EXPECT_EQ(K(9, i), 0.0);
      }
  }
}

// Radially narrow sectors against their exact integrals (50 digits): the error of every entry,
// in units of sqrt(|K(i,i)·K(j,j)|), within the bounds of the closed form (r1 = 1, opening
// 0.1, h = 0.01, E = 2.1e11, ν = 0.3, κ = 5/6).
TEST(MindlinStiffness, NarrowSectorsWithinTheirAccuracyBounds) {
  struct Case {
    double width, phi1, bound;
  };
  // The bounds loosen as the sector narrows and as its start angle moves from 0 to 1: a width of
  // 1e-3 is allowed 3e-8 at angle 0 but 1e-5 at angle 1.
  const Case cases[] = {{1e-1, 0, 9e-13}, {1e-2, 0, 6e-10}, {1e-3, 0, 3e-8},
                        {1e-1, 1, 6e-10}, {1e-2, 1, 1e-7},  {1e-3, 1, 1e-5}};
  std::vector<std::string> args;
  for (const Case &c : cases) {
    std::ostringstream a;
    a.precision(17);
    // The sums 1 + width and φ1 + 0.1 are formed just as in the element call below, so both sides
    // get the same rounded corners. On a width of 1e-3 a different rounding would already be
    // visible in the error.
    a << "Kexact 1 " << c.phi1 << ' ' << 1 + c.width << ' ' << c.phi1 + 0.1 << " 2.1e11 0.3 0.01 0 0 "
      << 5. / 6.;
    args.push_back(a.str());
  }
  const auto lines = jorvak_test::pythonLines(PLATE_REFERENCE_SCRIPT, args);
  ASSERT_EQ(lines.size(), args.size());
  for (size_t n = 0; n < args.size(); ++n) {
    const Case &c = cases[n];
    auto e = element({1, c.phi1, 1 + c.width, c.phi1 + 0.1}, 2.1e11, 0.3, 1, 0.01, 0, 0);
    e.setShearCorrectionFactor(5. / 6.);
    e.computeStiffnessMatrix();
    const SymMat &K = *e.getK();
    double worst = 0;
    for (int i = 0; i < 12; ++i)
      for (int j = 0; j < 12; ++j) {
        const double ref = std::stod(lines[n][12 * i + j]);
        // The division needs nonzero diagonals, which holds here because κ = 5/6 gives the
        // deflections stiffness.
        worst = std::max(worst, std::fabs(K(i, j) - ref) / std::sqrt(std::fabs(K(i, i) * K(j, j))));
      }
    EXPECT_LE(worst, c.bound) << args[n];
    // Printed on success as well, so that a shrinking margin to the bound shows in the log before
    // the test fails.
    std::printf("narrow sector %s: worst %.1e (bound %.0e)\n", args[n].c_str(), worst, c.bound);
  }
}

// The mass integrals of one sector with a varying thickness, against figures computed with
// high precision.
class MindlinMass : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so matrices computed in one test are not
  // seen by another.
  FiniteElement2s13MFRMindlin e = element({0.5, 0.2, 1.2, 1.3}, 2e11, 0.3, 7800, 0.01, 0.002, -0.001);
};

TEST_F(MindlinMass, FiguresOfAVaryingThickness) {
  // Each compute call fills the matrix that the getter of the same name returns, so the calls come
  // before the reads.
  e.computeM_RR();
  e.computeN_ij(0, 0);
  e.computeN_ij(1, 0);
  e.computeN_ij(1, 1);
  e.computeNR_ij(0, 2);
  e.computeR_compl();
  // The figures carry thirteen significant digits.
  auto near = [](double v, double ref) { EXPECT_NEAR(v, ref, 5e-13 * std::fabs(ref)); };
  // m is known to nine digits.
  EXPECT_NEAR((*e.getM_RR())(0, 0), 55.9063505, 1e-7);
  EXPECT_EQ((*e.getM_RR())(1, 1), (*e.getM_RR())(0, 0));
  EXPECT_EQ((*e.getM_RR())(2, 2), (*e.getM_RR())(0, 0));
  EXPECT_EQ((*e.getM_RR())(1, 0), 0.0);
  near((*e.getNR_ij(0, 2))(0), 7.573997510195);
  near((*e.getN_ij(0, 0))(1, 1), 3.733288981857e-5);
  near((*e.getN_ij(1, 0))(4, 8), 1.769498298296e-5);
  near((*e.getN_ij(1, 1))(10, 11), -1.953484610430e-5);
  // These are the first mass moments about the centre of the ring, ∫ρ·h·r·cos φ and ∫ρ·h·r·sin φ
  // over the area. The third is exactly zero because the middle surface lies in the plane.
  near((*e.getR_compl())(0), 34.946441472989);
  near((*e.getR_compl())(1), 32.555981163879);
  EXPECT_EQ((*e.getR_compl())(2), 0.0);
}

TEST_F(MindlinMass, ExactRelationsBetweenTheBlocks) {
  // All nine cells are computed, including those without a closed form, because the last loop
  // reads them back.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e.computeN_ij(i, j);
  const Mat &N11 = *e.getN_ij(0, 0), &N12 = *e.getN_ij(0, 1), &N21 = *e.getN_ij(1, 0), &N22 = *e.getN_ij(1, 1);
  for (int u = 0; u < 12; ++u)
    for (int v = 0; v < 12; ++v) {
      EXPECT_EQ(N21(u, v), N12(v, u)) << u << ' ' << v;
      EXPECT_EQ(N11(u, v), N11(v, u)) << u << ' ' << v;
      EXPECT_EQ(N22(u, v), N22(v, u)) << u << ' ' << v;
      // Every third index is a nodal deflection. These three blocks couple in-plane displacements,
      // which come from the rotations only, so deflection rows and columns stay exactly zero.
      if (u % 3 == 0 || v % 3 == 0) {
        EXPECT_EQ(N11(u, v), 0.0);
        EXPECT_EQ(N12(u, v), 0.0);
        EXPECT_EQ(N22(u, v), 0.0);
      }
    }
  // The in-plane rows of S_y are those of S_x, turned: N_12(u, 3l+1) = N_11(u, 3l+2).
  for (int u = 0; u < 12; ++u)
    for (int l = 0; l < 4; ++l) {
      // The entries are of the order 1e-5, so 1e-17 still demands about twelve matching digits.
      EXPECT_NEAR(N12(u, 3 * l + 1), N11(u, 3 * l + 2), 1e-17);
      EXPECT_NEAR(N12(u, 3 * l + 2), -N11(u, 3 * l + 1), 1e-17);
    }
  // Cells without a closed form stay zero.
  for (auto ij : {std::make_pair(0, 2), std::make_pair(1, 2), std::make_pair(2, 0), std::make_pair(2, 1)})
    for (int u = 0; u < 12; ++u)
      for (int v = 0; v < 12; ++v) EXPECT_EQ((*e.getN_ij(ij.first, ij.second))(u, v), 0.0);
}

TEST(MindlinMassClosedForms, ConstantThicknessAndQuarterRing) {
  // ρ = 1, d0 = 1, r 1 … 2, φ 0 … π/2: N_21 and N_22 in closed form.
  auto e = element({1, 0, 2, M_PI / 2}, 1, 0.3, 1, 1, 0, 0);
  e.computeN_ij(1, 0);
  e.computeN_ij(1, 1);
  const Mat &N21 = *e.getN_ij(1, 0), &N22 = *e.getN_ij(1, 1);
  // Rotational inertia d0³/12 = 1/12 times the radial integral ∫(2 − r)²·r dr = 5/12. Nodes 0 and
  // 3 both lie on the inner radius and so share it; the brackets hold the angular integrals, for
  // example of (1 − 2φ/π)²·sin²φ in N22(1, 1).
  const double c = 5. / 144, pi = M_PI;
  EXPECT_NEAR(N21(1, 1), c * (0.25 - 1 / (pi * pi)), 1e-15);
  EXPECT_NEAR(N21(1, 2), c * (pi / 12 - 1 / (2 * pi)), 1e-15);
  EXPECT_NEAR(N21(2, 1), -c * (pi / 12 + 1 / (2 * pi)), 1e-15);
  EXPECT_EQ(N21(2, 2), -N21(1, 1));
  EXPECT_NEAR(N21(1, 10), c / (pi * pi), 1e-15);
  EXPECT_NEAR(N22(1, 1), c * (pi / 12 - 1 / (2 * pi)), 1e-15);
  EXPECT_NEAR(N22(2, 2), c * (pi / 12 + 1 / (2 * pi)), 1e-15);
  EXPECT_NEAR(N22(1, 2), -c * (0.25 - 1 / (pi * pi)), 1e-15);
  EXPECT_NEAR(N22(1, 10), c * pi / 24, 1e-15);
  EXPECT_NEAR(N22(1, 11), -c / (pi * pi), 1e-15);

  // N_33, N_compl of constant thickness.
  const double rho = 3, d0 = 0.2, r1 = 0.5, r2 = 0.9, D = 0.7;
  auto f = element({r1, 0.1, r2, 0.1 + D}, 1, 0.3, rho, d0, 0, 0);
  f.computeN_ij(2, 2);
  f.computeN_compl();
  const Mat &N33 = *f.getN_ij(2, 2), &Nc = *f.getN_compl();
  // The 36 is 12 from the radial integral (r2 − r1)(3·r1 + r2)/12 times 3 from the angular one,
  // D/3. N33(0, 0) is then 0.0046667 · 2.4 = 0.0112. Nodes at the same radius but opposite angles
  // have D/6 instead, hence half the value.
  const double base = rho * d0 * D * (r2 - r1) / 36;
  EXPECT_NEAR(N33(0, 0), base * (3 * r1 + r2), 1e-15);
  EXPECT_NEAR(N33(0, 3), base * (r1 + r2), 1e-15);
  EXPECT_NEAR(N33(0, 9), N33(0, 0) / 2, 1e-15);
  EXPECT_NEAR(N33(3, 3), base * (r1 + 3 * r2), 1e-15);
  EXPECT_NEAR(Nc(2, 0), rho * d0 * D * (r2 - r1) * (2 * r1 + r2) / 12, 1e-15);
  // The four deflection shape functions add up to one, so the sum is the mass of the sector: 3 ·
  // 0.2 · 0.7 · 0.56/2 = 0.1176.
  EXPECT_NEAR(Nc(2, 0) + Nc(2, 3) + Nc(2, 6) + Nc(2, 9), rho * d0 * D * (r2 * r2 - r1 * r1) / 2, 1e-15);

  // R_ij against its definition: ∫ h·x·x over the sector is the moment of the constant sheet.
  f.computeR_ij();
  const SymMat &R = *f.getR_ij();
  const double S4 = d0 * (std::pow(r2, 4) - std::pow(r1, 4)) / 4;
  const double p1 = 0.1, p2 = 0.1 + D;
  // In the trace cos² and sin² add to one, so the angle drops out and only ∫r³ dr times the
  // opening is left.
  EXPECT_NEAR(R(0, 0) + R(1, 1), rho * S4 * D, 1e-14);
  EXPECT_NEAR(R(1, 0), rho * S4 * (std::sin(p2) * std::sin(p2) - std::sin(p1) * std::sin(p1)) / 2, 1e-14);
  EXPECT_EQ(R(2, 2), 0.0);
}

TEST(MindlinElement, RefusesTheRunTimeOperations) {
  auto e = element(unitSector, 1, 0.3, 1, 0.1, 0, 0);
  EXPECT_EQ(e.getqSize(), 18);
  EXPECT_EQ(e.getuSize(), 18);
  const Vec q(18), u(18);
  const Vec2 s;
  // The label is the method name expected in the message, and for getJacobianOfMotion that is
  // computeJacobianOfMotion.
  const std::pair<std::string, std::function<void()>> ops[] = {
      {"getM", [&] { e.getM(); }},
      {"geth", [&] { e.geth(); }},
      {"getdhdq", [&] { e.getdhdq(); }},
      {"getdhdu", [&] { e.getdhdu(); }},
      {"computeM", [&] { e.computeM(q); }},
      {"computeh", [&] { e.computeh(q, u); }},
      {"computedhdz", [&] { e.computedhdz(q, u); }},
      {"computeKineticEnergy", [&] { e.computeKineticEnergy(q, u); }},
      {"computeGravitationalEnergy", [&] { e.computeGravitationalEnergy(q); }},
      {"computeElasticEnergy", [&] { e.computeElasticEnergy(q); }},
      {"getPosition", [&] { e.getPosition(q, s); }},
      {"getOrientation", [&] { e.getOrientation(q, s); }},
      {"getVelocity", [&] { e.getVelocity(q, u, s); }},
      {"getAngularVelocity", [&] { e.getAngularVelocity(q, u, s); }},
      {"computeJacobianOfMotion", [&] { e.getJacobianOfMotion(q, s); }},
      {"JGeneralized", [&] { e.JGeneralized(q, s); }},
  };
  for (const auto &op : ops) {
    try {
      op.second();
      // Reached only when nothing was thrown. The failure is recorded without leaving the loop, so
      // the remaining operations are still tried.
      ADD_FAILURE() << op.first << " did not throw";
    } catch (const std::runtime_error &err) {
      EXPECT_EQ(std::string(err.what()), "(FiniteElement2s13MFRMindlin::" + op.first + "): Not implemented!");
    }
  }
}

} // namespace
