// The spatial element's weight functions: end conditions of the weight polynomial, the
// closed-form integrals against quadrature, the constant integrals, the Gauss tables and
// their refusals, the torsional angular velocity's special cases, and the normal and
// binormal coefficients' Jacobian and rate against difference quotients.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/flexiblebody/rcm/tests/difference_quotients.h"
#include "modules/flexiblebody/rcm/weight_33_rcm.h"
#include "testsupport/error_text.h"

using JorvakFlexibleBody::RevCardan;
using JorvakFlexibleBody::Trafo33RCM;
using JorvakFlexibleBody::Weight33RCM;
using talvix::Vec;

namespace {

// Pairs a transformation with the weight functions that use it. Members are initialised in
// declaration order, so trafo must stay declared before weight, whose constructor takes the
// pointer.
struct Element {
  explicit Element(double l0_)
      : l0(l0_), trafo(std::make_shared<Trafo33RCM>(std::make_shared<RevCardan>(), l0_)),
        weight(l0_, l0_ * l0_, l0_ * l0_ * l0_, trafo) {}
  double l0;
  std::shared_ptr<Trafo33RCM> trafo;
  Weight33RCM weight;
};

// ∫ f over [−l0/2, l0/2], composite Simpson (exact enough for polynomials of degree 10).
double integral(const std::function<double(double)> &f, double l0) {
  // Simpson's rule needs an even number of intervals. The weights 1, 4, 2, …, 4, 1 sum to 3n =
  // 12000, so f = 1 gives 12000·h/3 = l0.
  const int n = 4000;
  const double h = l0 / n;
  double sum = f(-l0 / 2) + f(l0 / 2);
  for (int i = 1; i < n; ++i) sum += (i % 2 ? 4 : 2) * f(-l0 / 2 + i * h);
  return sum * h / 3;
}

// Independent evaluation of the d-th derivative of c0·s⁵ + c1·s⁴ + c2·s³ + c3·s². Row d of the
// table holds the differentiated powers, so d must be 0, 1 or 2; c = (0, 0, 0, 1) at s = 0.5 gives
// 0.25, 1 and 2.
double w(const Vec &c, double s, int d) {
  const double p[3][4] = {{std::pow(s, 5), std::pow(s, 4), s * s * s, s * s},
                          {5 * std::pow(s, 4), 4 * s * s * s, 3 * s * s, 2 * s},
                          {20 * s * s * s, 12 * s * s, 6 * s, 2}};
  return p[d][0] * c(0) + p[d][1] * c(1) + p[d][2] * c(2) + p[d][3] * c(3);
}

TEST(Weight33RCM, WeightPolynomialEndConditions) {
  Element e(0.8);
  const double h = e.l0 / 2;
  for (int trial = 0; trial < 4; ++trial) {
    const Vec v = rcm_test::randomVector(4, 1);
    const Vec c = e.weight.computewcoef(v(0), v(1), v(2), v(3));
    EXPECT_NEAR(w(c, -h, 0), v(0), 1e-13);
    EXPECT_NEAR(w(c, h, 0), v(1), 1e-13);
    EXPECT_NEAR(w(c, -h, 1), v(2), 1e-12);
    EXPECT_NEAR(w(c, h, 1), v(3), 1e-12);
    const Vec at0 = e.weight.computew(c, 0);
    // The lowest power is s², so value and slope both carry a factor s and the comparison at 0 can
    // be exact.
    EXPECT_EQ(at0(0), 0);
    EXPECT_EQ(at0(1), 0);
    const Vec at = e.weight.computew(c, 0.3);
    EXPECT_NEAR(at(0), w(c, 0.3, 0), 1e-14);
    EXPECT_NEAR(at(1), w(c, 0.3, 1), 1e-14);
  }
}

TEST(Weight33RCM, IntegralsAgreeWithQuadrature) {
  Element e(0.9);
  const double l0 = e.l0, k = 0.7;
  const Vec c = rcm_test::randomVector(4, 2), d = rcm_test::randomVector(4, 2);
  const Weight33RCM &W = e.weight;
  struct Case {
    std::string name;
    double value;
    std::function<double(double)> f;
  };
  // Each closed form stands next to the integrand it must equal. The lambdas capture c, d and k by
  // reference, so these must outlive the list.
  const std::vector<Case> cases = {
      {"intv", W.intv(c), [&](double s) { return w(c, s, 0); }},
      {"intvx", W.intvx(c), [&](double s) { return w(c, s, 1); }},
      {"intxv", W.intxv(c), [&](double s) { return s * w(c, s, 0); }},
      {"intxvx", W.intxvx(c), [&](double s) { return s * w(c, s, 1); }},
      {"intvw", W.intvw(c, d), [&](double s) { return w(c, s, 0) * w(d, s, 0); }},
      {"intvxwx", W.intvxwx(c, d), [&](double s) { return w(c, s, 1) * w(d, s, 1); }},
      {"intvxxvxx", W.intvxxvxx(c, k), [&](double s) { return std::pow(w(c, s, 2) - k, 2); }},
  };
  for (const Case &cs : cases) EXPECT_NEAR(cs.value, integral(cs.f, l0), 1e-12) << cs.name;
  // The unit vector ej turns w(ej, s, 0) into the single basis function s^(5−j), so the vector
  // integrals are checked one component at a time: j = 0 tests against s⁵, j = 3 against s².
  for (int j = 0; j < 4; ++j) {
    Vec ej(4);
    ej(j) = 1;
    EXPECT_NEAR(W.intvwwt(c)(j), integral([&](double s) { return w(c, s, 0) * w(ej, s, 0); }, l0), 1e-12) << j;
    EXPECT_NEAR(W.intvxwxwt(c)(j), integral([&](double s) { return w(c, s, 1) * w(ej, s, 1); }, l0), 1e-12) << j;
    EXPECT_NEAR(W.intvxxwxxwt(c, k)(j), integral([&](double s) { return (w(c, s, 2) - k) * w(ej, s, 2); }, l0), 1e-11)
        << j;
  }
  // With zero coefficients only the constant −k remains under the square, so the integral is
  // 0.49·0.9 = 0.441.
  EXPECT_NEAR(W.intvxxvxx(Vec(4), k), k * k * l0, 1e-15);
}

TEST(Weight33RCM, ConstantIntegralsOfTheBasis) {
  Element e(2);
  // For l0 = 2 the range is [−1, 1]: the odd powers s⁵ and s³ integrate to 0, s⁴ to 2/5 and s² to
  // 2/3. The product entry (0, 0) below is ∫s¹⁰ = 2/11.
  const std::vector<double> vvt = {0, 0.4, 0, 2.0 / 3};
  for (int j = 0; j < 4; ++j) EXPECT_NEAR(e.weight.getvvt()(j), vvt[j], 1e-15) << j;
  EXPECT_NEAR(e.weight.getvvtwwt()(0, 0), 2.0 / 11, 1e-15);
}

TEST(Weight33RCM, GaussTables) {
  Element e(1);
  for (int n = 1; n <= 5; ++n) {
    e.weight.setGauss(n);
    ASSERT_EQ(e.weight.getxGauss().size(), n);
    // Exact for degree 2n − 1: ∫x^(2n−2) over [−1, 1] = 2/(2n − 1).
    double sum = 0, weights = 0;
    for (int i = 0; i < n; ++i) {
      sum += e.weight.getwGauss()(i) * std::pow(e.weight.getxGauss()(i), 2 * n - 2);
      weights += e.weight.getwGauss()(i);
      if (i) {
        EXPECT_LT(e.weight.getxGauss()(i - 1), e.weight.getxGauss()(i));
      }
    }
    EXPECT_NEAR(sum, 2.0 / (2 * n - 1), 1e-15) << n;
    EXPECT_NEAR(weights, 2, 1e-15) << n;
  }
  // The values just outside 1…5 are refused with the same message. The refused call still leaves a
  // point vector of length n filled with zeros; for n = 0 the inner loop has nothing to check.
  for (int n : {0, 6}) {
    EXPECT_EQ(jorvak_test::errorOf([&] { e.weight.setGauss(n); }),
              "(Weight33RCM::setGauss): Maximum of 5 Gauss points supported");
    EXPECT_EQ(e.weight.getxGauss().size(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(e.weight.getxGauss()(i), 0);
  }
}

// A bent, moving element.
struct State {
  Vec qG, qGt;
};
// Starts from equal angles at both nodes and a chord of 1.02·l0 along computet(a), then disturbs
// every coordinate. Deflections 6…9 are lengths and get the scale 0.01·l0, which is 0.006 for l0 =
// 0.6; the others get 0.05.
State randomState(double l0) {
  const RevCardan angles;
  talvix::Vec3 a;
  for (int k = 0; k < 3; ++k) a(k) = rcm_test::uniform(1);
  const talvix::Vec3 t = angles.computet(a);
  State s{Vec(16), rcm_test::randomVector(16, 1)};
  for (int k = 0; k < 3; ++k) {
    s.qG(10 + k) = 1.02 * l0 * t(k);
    s.qG(3 + k) = s.qG(13 + k) = a(k);
  }
  for (int k = 0; k < 16; ++k) s.qG(k) += (k >= 6 && k <= 9 ? 0.01 * l0 : 0.05) * rcm_test::uniform(1);
  return s;
}

TEST(Weight33RCM, TorsionalAngularVelocity) {
  Element e(0.6);
  // Before any table the Gauss sums stay zero.
  const State st = randomState(e.l0);
  e.weight.computeint(st.qG, st.qGt);
  EXPECT_EQ(e.weight.getTomg(), 0);
  // At rest there is no torsional angular velocity.
  e.weight.computeint(st.qG, Vec(16));
  e.weight.computeomgt(0.1);
  EXPECT_EQ(e.weight.getomgt(), 0);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(e.weight.getomgtqI()(k), 0) << k;
  // One Gauss point: the middle, weight 2.
  e.weight.setGauss(1);
  e.weight.computeint(st.qG, st.qGt);
  const double T = e.weight.getTomg();
  e.weight.computeomgt(0);
  // The single point s = 0 with weight 2 and the interval factor l0/2 leaves l0·ω(0)², so the sum
  // must match the pointwise value.
  EXPECT_NEAR(T, e.l0 * e.weight.getomgt() * e.weight.getomgt(), 1e-14);
  // Straight along x with β = 0: ∂ω/∂q̇I = e_3 + s·e_15.
  // (A new element: the correction of the unrelated bent state could lead to another root.)
  Element f(0.6);
  Vec straight(16);
  straight(10) = f.l0;
  f.weight.computeint(straight, st.qGt);
  f.weight.computeomgt(0.2);
  for (int k = 0; k < 16; ++k) EXPECT_NEAR(f.weight.getomgtqIt()(k), k == 3 ? 1 : k == 15 ? 0.2 : 0, 1e-14) << k;
}

TEST(Weight33RCM, FrameCoefficientsAgainstDifferenceQuotients) {
  const double l0 = 0.6;
  for (int trial = 0; trial < 3; ++trial) {
    const State st = randomState(l0);
    // d(wh)/dqG = wh_qI·JIG; the coefficients from fresh transformations.
    const auto coefficients = [&](const Vec &qG) {
      // computebe starts Newton from the last solution held by the transformation, so a new
      // Element per call keeps each difference quotient independent of the evaluation order.
      Element p(l0);
      p.weight.computewhcoefPos(qG);
      std::vector<double> v = rcm_test::values(p.weight.getwh1coef());
      for (double x : rcm_test::values(p.weight.getwh2coef())) v.push_back(x);
      return v;
    };
    const auto D = rcm_test::centralJacobian(coefficients, st.qG);
    // The rate is the derivative along qGt: the scalar s moves qG to qG + s·qGt and is
    // differentiated at 0.
    const auto Dt = rcm_test::centralJacobian([&](const Vec &s) { return coefficients(st.qG + s(0) * st.qGt); }, Vec(1));
    Element e(l0);
    e.weight.computeintD(st.qG, st.qGt);
    const talvix::SqrMat &JIG = e.trafo->getJIG();
    for (int i = 0; i < 8; ++i) {
      const talvix::Mat &whqI = i < 4 ? e.weight.getwh1coefqI() : e.weight.getwh2coefqI();
      const double rate = (i < 4 ? e.weight.getwh1tcoef() : e.weight.getwh2tcoef())(i % 4);
      // Adding 1 to the largest entry of the row makes the bound relative for large derivatives
      // and absolute for small ones.
      const double scale = 1 + rcm_test::maxAbs({D[i]});
      for (int k = 0; k < 16; ++k) {
        double v = 0;
        for (int j = 0; j < 16; ++j) v += whqI(i % 4, j) * JIG(j, k);
        EXPECT_NEAR(v, D[i][k], 1e-6 * scale) << "coefficient " << i << ", qG " << k;
      }
      EXPECT_NEAR(rate, Dt[i][0], 1e-6 * (1 + std::fabs(Dt[i][0]))) << "rate of coefficient " << i;
    }
  }
}

} // namespace
