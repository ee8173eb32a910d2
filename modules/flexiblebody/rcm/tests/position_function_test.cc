// The bending correction's residual and Jacobian: the zero state, the rows that do not see
// the angles, the constants of the quarter-point rows, and the Jacobian against central
// differences at random points.
#include <gtest/gtest.h>

#include <memory>

#include "modules/flexiblebody/rcm/position_function.h"
#include "modules/flexiblebody/rcm/tests/difference_quotients.h"

using JorvakFlexibleBody::PositionFunction;
using JorvakFlexibleBody::PositionJacobian;
using JorvakFlexibleBody::RevCardan;
using talvix::Vec;

namespace {

// Selects the three angles, which are the first of the eleven unknowns: the product with x is
// (x(0), x(1), x(2)).
talvix::Mat angleSelection() {
  talvix::Mat M(3, 11);
  for (int k = 0; k < 3; ++k) M(k, k) = 1;
  return M;
}

talvix::Vec3 vec3(const Vec &v) {
  talvix::Vec3 r;
  for (int k = 0; k < 3; ++k) r(k) = v(k);
  return r;
}

TEST(PositionFunction, ZeroStateSolvesTheCorrection) {
  auto angles = std::make_shared<RevCardan>();
  // With zero node angles, deflections and chord difference, x = 0 must give a residual of exactly
  // zero; h = 0.5 plays no part in that.
  PositionFunction r(angles, 0.5, talvix::Vec3(), talvix::Vec3(), 0, 0, 0, 0, talvix::RowVec3());
  const Vec res = r(Vec(11));
  for (int i = 0; i < 11; ++i) EXPECT_EQ(res(i), 0) << i;
}

TEST(PositionFunction, JacobianConstantsAndDifferenceQuotients) {
  auto angles = std::make_shared<RevCardan>();
  PositionJacobian J64(angles, 64, talvix::RowVec3(), angleSelection());
  const talvix::SqrMat J = J64(Vec(11));
  // The expected entries are exact binary fractions, such as 0.4375 = 7/16 and 0.265625 = 17/64,
  // and h = 64 is a power of two, so equality can be tested without a tolerance.
  const double row7[4] = {0.4375, 0.4375, 3, -3}, row8[4] = {-0.265625, 0.265625, -1.5, -1.5};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(J(7, 3 + k), row7[k]) << k;
    EXPECT_EQ(J(8, 3 + k), row8[k]) << k;
  }
  EXPECT_EQ(J(0, 1), 0);
  for (int trial = 0; trial < 4; ++trial) {
    const Vec A = rcm_test::randomVector(3, 1), B = rcm_test::randomVector(3, 1), d = rcm_test::randomVector(3, 1);
    talvix::RowVec3 dr;
    for (int k = 0; k < 3; ++k) dr(k) = d(k);
    const double h = 0.3 + rcm_test::uniform(0.2);
    PositionFunction r(angles, h, vec3(A), vec3(B), rcm_test::uniform(0.1), rcm_test::uniform(0.1),
                       rcm_test::uniform(0.1), rcm_test::uniform(0.1), dr);
    // The Jacobian gets the same angles, h and dr as the residual; with other values the quotients
    // would belong to a different function.
    PositionJacobian dr_dx(angles, h, dr, angleSelection());
    const Vec x = rcm_test::randomVector(11, 1);
    // Column k of D comes from moving x(k) both ways, so D[i][k] stands for the derivative of
    // residual i by unknown k, the same layout as Jx(i, k).
    const auto D = rcm_test::centralJacobian([&](const Vec &y) { return rcm_test::values(r(y)); }, x);
    const talvix::SqrMat Jx = dr_dx(x);
    for (int i = 0; i < 11; ++i)
      for (int k = 0; k < 11; ++k) EXPECT_NEAR(Jx(i, k), D[i][k], 1e-8) << i << ", " << k;
    // Rows 7 … 10 do not see the angles, rows 0 … 4 and 7 … 10 not the chord.
    for (int i = 7; i < 11; ++i)
      for (int k = 0; k < 3; ++k) EXPECT_EQ(Jx(i, k), 0) << i << ", " << k;
  }
}

} // namespace
