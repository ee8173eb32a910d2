/*
 * Checks each finite element type through the interface that `FiniteElementType::create` returns
 * for a kind name. One test walks through the four kinds and compares shape functions,
 * derivatives, weights and extrapolation coefficients with identities that hold without reference
 * data. The others compare single table entries with decimal values, integrate monomials with the
 * mass rule, and compare the two 20-node kinds with each other. The random points come from one
 * seeded generator.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "editor/flexiblebodytool/core/finite_element_type.h"
#include "testsupport/test_seed.h"

namespace {

using JorvakGUI::FiniteElementType;

// The order matters: the first test reads its reference volumes with the same index.
const std::vector<std::string> kinds = {"C3D10", "C3D15", "C3D20", "C3D20R"};

// A point inside the reference volume of the kind.
std::vector<double> samplePoint(const std::string &kind, std::mt19937 &rng) {
  std::uniform_real_distribution<double> u(0, 1);
  // Three coordinates below 1/3 keep a + b + c below 1, the slanted face of the tetrahedron.
  if (kind == "C3D10") {
    const double a = u(rng) / 3, b = u(rng) / 3, c = u(rng) / 3;
    return {a, b, c};
  }
  // The first two coordinates stay below 1/2, so their sum is inside the triangle; the third runs
  // along the prism from -1 to 1.
  if (kind == "C3D15") return {u(rng) / 2, u(rng) / 2, 2 * u(rng) - 1};
  return {2 * u(rng) - 1, 2 * u(rng) - 1, 2 * u(rng) - 1};
}

// Partition of unity, Kronecker property at the nodes, derivatives against central
// differences, weights summing to the reference volume, extrapolation of constants.
TEST(FiniteElementTypes, ShapeFunctionsRulesAndTables) {
  std::mt19937 rng(jorvak_test::testSeed());
  // In the order of `kinds`: tetrahedron 1/6, prism 1/2 * 2 = 1, cube 2^3 = 8. The rounded 1/24
  // puts the first value about 1.3e-15 off 1/6, well within the 1e-14 allowed below.
  const std::vector<double> volume = {4 * 0.041666666666667, 1, 8, 8};
  for (size_t t = 0; t < kinds.size(); ++t) {
    SCOPED_TRACE(kinds[t]);
    const auto type = FiniteElementType::create(kinds[t]);
    ASSERT_TRUE(type);
    const int n = type->getNumberOfNodes();
    for (int trial = 0; trial < 5; ++trial) {
      const auto q = samplePoint(kinds[t], rng);
      double sum = 0, dsum[3] = {0, 0, 0};
      for (int i = 0; i < n; ++i) {
        sum += type->N(i, q[0], q[1], q[2]);
        for (int j = 0; j < 3; ++j) {
          dsum[j] += type->dNdq(i, j, q[0], q[1], q[2]);
          std::vector<double> p = q, m = q;
          p[j] += 1e-6;
          m[j] -= 1e-6;
          // With a step of 1e-6 the truncation error is of order 1e-12 and the round-off of order
          // 1e-10, so 1e-8 leaves room for both.
          const double fd = (type->N(i, p[0], p[1], p[2]) - type->N(i, m[0], m[1], m[2])) / 2e-6;
          EXPECT_NEAR(type->dNdq(i, j, q[0], q[1], q[2]), fd, 1e-8) << "node " << i << " direction " << j;
        }
      }
      EXPECT_NEAR(sum, 1, 1e-14);
      // The shape functions sum to the constant 1, so their derivatives must cancel in each
      // direction.
      for (double d : dsum) EXPECT_NEAR(d, 0, 1e-13);
    }
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const auto &x = type->getNaturalCoordinates(j);
        EXPECT_NEAR(type->N(i, x(0), x(1), x(2)), i == j ? 1 : 0, 1e-15) << i << ", " << j;
      }
    double w = 0;
    for (int k = 0; k < type->getNumberOfIntegrationPoints(); ++k) w += type->getWeight(k);
    EXPECT_NEAR(w, volume[t], 1e-14);
    for (int j = 0; j < type->getNumberOfExtrapolationPoints(); ++j) {
      // A field of 1 at the integration points must extrapolate to 1. The tolerance is wide
      // because the coefficients are rounded: C3D20R at node 0 gives 2.549 - 3 * 0.683 + 3 * 0.183
      // - 0.04904 = 0.99996.
      double column = 0;
      for (int k = 0; k < type->getNumberOfIntegrationPoints(); ++k) column += type->getExtrapolationCoefficient(k, j);
      EXPECT_NEAR(column, 1, 1e-4) << j;
    }
  }
}

// The tables against their rounded published values.
TEST(FiniteElementTypes, ExtrapolationTablesMatchTheirRoundedValues) {
  struct Entry {
    const char *kind;
    int point, node;
    double value;
  };
  const std::vector<Entry> entries = {
      {"C3D10", 0, 0, 1.92705},   {"C3D10", 1, 0, -0.30902},  {"C3D15", 0, 0, 1.63138},  {"C3D15", 0, 3, -0.52027},
      {"C3D15", 4, 1, 0.55556},   {"C3D15", 8, 2, -0.52027},  {"C3D20", 0, 0, 2.37499},  {"C3D20", 0, 6, 0.11575},
      {"C3D20", 0, 8, 0.32628},   {"C3D20", 1, 8, 1.28439},   {"C3D20", 1, 14, -0.00661}, {"C3D20", 4, 0, -0.48824},
      {"C3D20", 4, 16, -0.22222}, {"C3D20", 13, 0, -0.2963}, {"C3D20", 13, 19, -0.11111}, {"C3D20R", 0, 0, 2.549},
      {"C3D20R", 0, 1, -0.683},   {"C3D20R", 0, 2, 0.183},    {"C3D20R", 0, 6, -0.04904}};
  for (const auto &e : entries) {
    const auto type = FiniteElementType::create(e.kind);
    // Exact comparison: the table must hold the same rounded decimals, and a coefficient with more
    // digits would fail here.
    EXPECT_EQ(type->getExtrapolationCoefficient(e.point, e.node), e.value) << e.kind << " " << e.point << " " << e.node;
  }
  EXPECT_EQ(FiniteElementType::create("C3D20")->getExtrapolationIndex(3, 1), 0);
  EXPECT_EQ(FiniteElementType::create("C3D10")->getExtrapolationIndex(5, 1), 3);
  // An unknown kind gives an empty result instead of an exception, so callers have to test it
  // before use.
  EXPECT_FALSE(FiniteElementType::create("C3D8"));
}

// The mass rule integrates the monomials up to degree 4 exactly on the reference volumes,
// so the consistent mass matrices of straight-sided elements are exact.
TEST(FiniteElementTypes, MassRuleIsExactToDegreeFour) {
  auto fact = [](int k) {
    double f = 1;
    for (int i = 2; i <= k; ++i) f *= i;
    return f;
  };
  auto line = [](int a) { return a % 2 ? 0.0 : 2.0 / (a + 1); };  // ∫_{−1}^{1} x^a
  for (const auto &kind : kinds) {
    const auto type = FiniteElementType::create(kind);
    for (int a = 0; a <= 4; ++a)
      for (int b = 0; a + b <= 4; ++b)
        for (int c = 0; a + b + c <= 4; ++c) {
          // On the tetrahedron x^2 y gives 2! * 1! * 0! / 6! = 1/360. The prism multiplies the
          // triangle's formula by the line integral over its third coordinate.
          double exact;
          if (kind == "C3D10")
            exact = fact(a) * fact(b) * fact(c) / fact(a + b + c + 3);
          else if (kind == "C3D15")
            exact = fact(a) * fact(b) / fact(a + b + 2) * line(c);
          else
            exact = line(a) * line(b) * line(c);
          double got = 0;
          for (int k = 0; k < type->getNumberOfMassPoints(); ++k) {
            const auto &p = type->getMassPoint(k);
            // `std::pow(0, 0)` is 1, so exponent 0 also works at points with a zero coordinate.
            got += type->getMassWeight(k) * std::pow(p(0), a) * std::pow(p(1), b) * std::pow(p(2), c);
          }
          EXPECT_NEAR(got, exact, 1e-15 * (1 + exact)) << kind << " " << a << b << c;
        }
  }
}

// The reduced kind differs in its integration rule, 8 points instead of 27, while faces and shape
// functions must agree exactly.
TEST(FiniteElementTypes, HexahedraShareNodesAndFaces) {
  const auto full = FiniteElementType::create("C3D20"), reduced = FiniteElementType::create("C3D20R");
  EXPECT_EQ(full->getFaces(), reduced->getFaces());
  EXPECT_EQ(full->getNumberOfIntegrationPoints(), 27);
  EXPECT_EQ(reduced->getNumberOfIntegrationPoints(), 8);
  EXPECT_EQ(full->N(13, 0.1, 0.2, 0.3), reduced->N(13, 0.1, 0.2, 0.3));
}

} // namespace
