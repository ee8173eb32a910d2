/*
 * Checks the helper routines of the ODEPACK solvers one at a time against values worked out by
 * hand: method coefficients, error weights, the weighted norm, interpolation, and saving the
 * common block. The routines number arrays from 1 and store them by columns, so the tests shift
 * indices or lay out their arrays to match. Interpolation and the save routine work on the global
 * record dls001_, which the tests change. The interpolation fixture puts it back after each test,
 * and the save test does so through the restore call it is checking.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/integrators/published/odepack/odepack.h"
#include "kernel/integrators/published/odepack/tests/odepack_test_util.h"

namespace {

using odepack_test::captured;
using odepack_test::line80;

// ---- Coefficient tables -----------------------------------------------------------

struct Tables {
  // The order comes first in the C array, which matches a Fortran table of 13 rows and 12 columns.
  // L and T take the 1-based Fortran indices.
  double el[12][13] = {};
  double ts[12][3] = {};
  double L(int i, int q) const { return el[q - 1][i - 1]; }
  double T(int i, int q) const { return ts[q - 1][i - 1]; }
};

// meth 1 selects the Adams tables and 2 the BDF tables. Orders that the routine does not fill keep
// the zeros of Tables.
Tables tables_for(int meth) {
  Tables t;
  dcfode_(&meth, &t.el[0][0], &t.ts[0][0]);
  return t;
}

struct CoefficientCase {
  const char* name;
  int meth, q;
  std::vector<double> l;       // LTAB(1..q+1, q)
  double t1, t2, t3;           // TTAB(1..3, q); NaN: not checked
};

// NaN marks an entry without an expected value. It has to be detected with isnan, since it
// compares unequal even to itself.
const double kNo = std::nan("");

// For bdf2, (x+1)(x+2) = 2 + 3x + x^2 divided by 3 gives 2/3, 1, 1/3. Its second and third test
// constants are 3 and 4 divided by 2/3, that is 4.5 and 6.
const CoefficientCase kCoefficientCases[] = {
    // BDF: l from (x+1)...(x+q) divided by its linear coefficient.
    {"bdf1", 2, 1, {1.0, 1.0}, 1.0, 2.0, 3.0},
    {"bdf2", 2, 2, {2.0 / 3, 1.0, 1.0 / 3}, 1.0, 4.5, 6.0},
    {"bdf3", 2, 3, {6.0 / 11, 1.0, 6.0 / 11, 1.0 / 11}, 0.5, 22.0 / 3, 55.0 / 6},
    {"bdf5", 2, 5, {120.0 / 274, 1.0, 225.0 / 274, 85.0 / 274, 15.0 / 274, 1.0 / 274},
     1.0 / 24, 6 * 274.0 / 120, 7 * 274.0 / 120},
    // Adams-Moulton: trapezoidal rule (error constant 1/12), order 3 (1/24).
    {"adams1", 1, 1, {1.0, 1.0}, 0.0, 2.0, 12.0},
    {"adams2", 1, 2, {0.5, 1.0, 0.5}, 1.0, 12.0, 24.0},
    {"adams3", 1, 3, {5.0 / 12, 1.0, 0.75, 1.0 / 6}, kNo, 24.0, kNo},
};

class Dcfode : public testing::TestWithParam<CoefficientCase> {};

TEST_P(Dcfode, GivesTheMethodCoefficients) {
  const CoefficientCase& c = GetParam();
  const Tables t = tables_for(c.meth);
  for (size_t i = 0; i < c.l.size(); ++i) {
    EXPECT_NEAR(t.L(static_cast<int>(i) + 1, c.q), c.l[i], 1e-14) << "LTAB(" << i + 1 << ")";
  }
  const double expected[3] = {c.t1, c.t2, c.t3};
  for (int i = 0; i < 3; ++i) {
    if (!std::isnan(expected[i])) {
      // The tolerance is relative, so an expected 0, as in adams1, must be met exactly.
      EXPECT_NEAR(t.T(i + 1, c.q), expected[i], 1e-12 * std::fabs(expected[i])) << "TTAB(" << i + 1 << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Dcfode, testing::ValuesIn(kCoefficientCases),
                         [](const testing::TestParamInfo<CoefficientCase>& i) { return i.param.name; });

TEST(DcfodeTables, ConsistentAcrossOrders) {
  const Tables adams = tables_for(1);
  for (int q = 1; q <= 12; ++q) EXPECT_EQ(adams.L(2, q), 1.0) << q;
  // The test constant for q+1 at order q is the one for q at order q+1.
  for (int q = 1; q < 12; ++q) EXPECT_EQ(adams.T(3, q), adams.T(2, q + 1)) << q;
  // There is no order 13 to raise to, so this entry stays zero.
  EXPECT_EQ(adams.T(3, 12), 0.0);
  // The leading coefficient of the Adams vector of order q is 1/q!.
  double qfac = 1.0;
  for (int q = 2; q <= 12; ++q) {
    // At q = 2 the factorial is 2 and the coefficient 0.5. Order 1 needs no pass here, its leading
    // coefficient being the L(2, 1) checked above.
    qfac *= q;
    EXPECT_NEAR(adams.L(q + 1, q) * qfac, 1.0, 1e-14) << q;
  }
  const Tables bdf = tables_for(2);
  for (int q = 1; q <= 5; ++q) {
    EXPECT_EQ(bdf.L(2, q), 1.0) << q;
    // Ties the two tables together: for order 2, 4.5 * 2/3 = 3 = q + 1.
    EXPECT_NEAR(bdf.T(2, q) * bdf.L(1, q), q + 1.0, 1e-13) << q;
  }
}

// ---- Weights and norm ----------------------------------------------------------------

TEST(Dewset, ScalarOrVectorTolerancesByItol) {
  const int n = 2;
  const double rtol[2] = {0.1, 0.2};
  const double atol[2] = {1.0, 2.0};
  const double y[2] = {-10.0, 20.0};
  struct Case {
    int itol;
    double w1, w2;
  };
  // Each weight is rtol |y| + atol, so the -10 counts as 10. ITOL 2 and 4 use atol per component,
  // 3 and 4 use rtol per component, and values outside 1 to 4 act like 1.
  const Case cases[] = {
      {1, 0.1 * 10 + 1.0, 0.1 * 20 + 1.0}, {2, 0.1 * 10 + 1.0, 0.1 * 20 + 2.0},
      {3, 0.1 * 10 + 1.0, 0.2 * 20 + 1.0}, {4, 0.1 * 10 + 1.0, 0.2 * 20 + 2.0},
      {7, 0.1 * 10 + 1.0, 0.1 * 20 + 1.0}, {0, 0.1 * 10 + 1.0, 0.1 * 20 + 1.0},
  };
  for (const Case& c : cases) {
    double w[2] = {};
    dewset_(&n, &c.itol, rtol, atol, y, w);
    EXPECT_DOUBLE_EQ(w[0], c.w1) << "ITOL " << c.itol;
    EXPECT_DOUBLE_EQ(w[1], c.w2) << "ITOL " << c.itol;
  }
}

TEST(Dvnorm, IsTheWeightedRootMeanSquare) {
  const int n = 4;
  const double v[4] = {3.0, -4.0, 0.0, 2.0};
  const double w[4] = {1.0, 1.0, 5.0, 0.5};
  EXPECT_DOUBLE_EQ(dvnorm_(&n, v, w), std::sqrt((9.0 + 16.0 + 0.0 + 1.0) / 4.0));
}

// ---- Dense output -------------------------------------------------------------------

// A history of order 2 for one component: y(t) = a + b s + c s^2, s = (t - TCUR)/H.
class DintdyTest : public testing::Test {
 protected:
  // Sets up a last step from 0.9 to 1.0. The whole record is saved first because other tests in
  // the same process use it.
  void SetUp() override {
    saved_ = dls001_;
    dls001_.nord = 2;
    dls001_.neqn = 1;
    dls001_.tcur = 1.0;
    dls001_.h = 0.1;
    dls001_.hu = 0.1;
    dls001_.uround = std::ldexp(1.0, -52);
  }
  void TearDown() override { dls001_ = saved_; }

  // Rows: 2 (NYHIST larger than NEQN), columns: 3.
  double yh_[6] = {2.0, -99.0, 3.0, -99.0, 5.0, -99.0};
  // The stride between columns of yh_. The -99 entries lie in the unused second row, so a routine
  // that stepped by NEQN instead would pick them up.
  const int nyh_ = 2;
  Dls001Record saved_;

  int call(double t, int k, double* dky) {
    // Starts at a value that is no valid outcome, so a 0 must come from the routine.
    int iflag = 7;
    jorvak_dintdy_(&t, &k, yh_, &nyh_, dky, &iflag);
    return iflag;
  }
};

TEST_F(DintdyTest, EvaluatesThePolynomialAndItsDerivatives) {
  const double h = 0.1;
  for (double t : {1.0, 0.95, 0.9, 0.93}) {
    // s runs from 0 at TCUR to -1 at the old end of the step. At t = 0.9 the value is 2 - 3 + 5 =
    // 4, the first derivative -7 / 0.1 = -70 and the second 1000; the tolerances widen with the
    // powers of 1/h.
    const double s = (t - 1.0) / h;
    double dky[1] = {0.0};
    ASSERT_EQ(call(t, 0, dky), 0);
    EXPECT_NEAR(dky[0], 2.0 + 3.0 * s + 5.0 * s * s, 1e-14) << t;
    ASSERT_EQ(call(t, 1, dky), 0);
    EXPECT_NEAR(dky[0], (3.0 + 10.0 * s) / h, 1e-12) << t;
    ASSERT_EQ(call(t, 2, dky), 0);
    EXPECT_NEAR(dky[0], 2.0 * 5.0 / (h * h), 1e-10) << t;
  }
  double dky[1] = {0.0};
  ASSERT_EQ(call(1.0, 0, dky), 0);
  EXPECT_EQ(dky[0], 2.0);  // T = TCUR gives column 1 exactly
}

TEST_F(DintdyTest, RejectsAnIllegalOrderWithMessage51) {
  // One below the lowest order and one above NORD = 2. The 42 in dky shows that a rejected call
  // writes no result.
  for (int k : {-1, 3}) {
    double dky[1] = {42.0};
    int iflag = 0;
    const std::string out = captured([&] { iflag = call(1.0, k, dky); });
    EXPECT_EQ(iflag, -1);
    EXPECT_EQ(dky[0], 42.0);
    EXPECT_EQ(out, line80("DINTDY-  K (=I1) illegal      ") + odepack_test::int_line(k));
  }
}

TEST_F(DintdyTest, RejectsATimeOutsideTheLastStep) {
  double dky[1] = {42.0};
  int iflag = 0;
  const std::string out = captured([&] { iflag = call(1.5, 0, dky); });
  EXPECT_EQ(iflag, -2);
  EXPECT_EQ(dky[0], 42.0);
  EXPECT_EQ(out, line80("DINTDY-  T (=R1) illegal      ") +
                     "      In above message,  R1 =  0.1500000000000D+01\n" +
                     line80("      T not in interval TCUR - HU (= R1) to TCUR (=R2)      ") +
                     "      In above,  R1 =  0.9000000000000D+00   R2 =  0.1000000000000D+01\n");
  // The old end of the step is accepted, a little beyond it is not.
  EXPECT_EQ(call(0.9, 0, dky), 0);
  // Run inside captured so that the expected error message does not reach the test output.
  captured([&] { EXPECT_EQ(call(0.9 - 1e-12, 0, dky), -2); });
}

TEST_F(DintdyTest, BeforeTheFirstStepOnlyTcurIsAccepted) {
  // With HU = 0 the interval shrinks to TCUR and a rounding margin: 50 units of 2^-52, about
  // 1.1e-14, pass, while 1e-10 does not.
  dls001_.hu = 0.0;
  double dky[1] = {0.0};
  EXPECT_EQ(call(1.0, 0, dky), 0);
  EXPECT_EQ(call(1.0 - 50.0 * std::ldexp(1.0, -52), 0, dky), 0);
  captured([&] { EXPECT_EQ(call(1.0 - 1e-10, 0, dky), -2); });
}

TEST_F(DintdyTest, BackwardIntegrationMirrorsTheInterval) {
  // With a negative step the last interval runs from 1.1 down to 1.0, so 0.99 lies beyond the
  // current time.
  dls001_.h = -0.1;
  dls001_.hu = -0.1;
  double dky[1] = {0.0};
  EXPECT_EQ(call(1.1, 0, dky), 0);
  EXPECT_EQ(call(1.05, 0, dky), 0);
  captured([&] { EXPECT_EQ(call(0.99, 0, dky), -2); });
}

// ---- Save and restore -------------------------------------------------------------------

TEST(Dsrcom, SaveThenRestoreLeavesTheRecordUnchanged) {
  const Dls001Record before = dls001_;
  double rsav[218];
  int isav[37];
  const int save = 1, restore = 2;
  dsrcom_(rsav, isav, &save);
  EXPECT_EQ(rsav[211], dls001_.h);
  EXPECT_EQ(isav[33], dls001_.nst);
  dls001_.h = -123.0;
  dls001_.nst = 999;
  dls001_.nordu = 77;
  dsrcom_(rsav, isav, &restore);
  // Compares the 218 doubles and 37 ints that the save arrays cover, 1892 bytes in all, and
  // nothing behind them. Equality also means the next test finds the record as it was.
  EXPECT_EQ(std::memcmp(&before, &dls001_, 218 * 8 + 37 * 4), 0);
}

}  // namespace
