#ifndef JORVAK_FLEXIBLEBODY_PLATES_TESTS_PLATE_CHECKS_H
#define JORVAK_FLEXIBLEBODY_PLATES_TESTS_PLATE_CHECKS_H

// Checks shared by the plate body tests.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "matrix/linear_algebra.h"
#include "matrix/matrices.h"

namespace plates_test {

// J_T·u = v and J_R·u = ω (1e-12).
inline void expectJacobiansGiveVelocities(const talvix::Vec &u, const talvix::Vec3 &v, const talvix::Vec3 &om,
                                          const talvix::Mat3xV &JT, const talvix::Mat3xV &JR, const std::string &what) {
  for (int r = 0; r < 3; ++r) {
    double jt = 0, jr = 0;
    for (int c = 0; c < JT.cols(); ++c) jt += JT(r, c) * u(c), jr += JR(r, c) * u(c);
    EXPECT_NEAR(jt, v(r), 1e-12) << what << " v" << r;
    EXPECT_NEAR(jr, om(r), 1e-12) << what << " ω" << r;
  }
}

// The lowest modes of K·x = ω²·M·x over the coordinates after the first `skip` (the reference
// motion held), as λ² = ω·Ra²·√(ρh/D) with D = E·h³/(12(1 − ν²)), against `expected` (1e-3).
inline void expectBendingModes(const talvix::SymMat &M, const talvix::SymMat &K, int skip, double E, double nu,
                               double rho, double h, double Ra, const std::vector<double> &expected) {
  const int n = M.size() - skip;
  talvix::SymMat Me(n), Ke(n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) Me(i, j) = M(i + skip, j + skip), Ke(i, j) = K(i + skip, j + skip);
  talvix::SqrMat V(n);
  talvix::Vec w(n);
  ASSERT_EQ(talvix::eigvec(Ke, Me, V, w), 0);
  const double D = E * std::pow(h, 3) / (12 * (1 - nu * nu));
  for (size_t i = 0; i < expected.size(); ++i) {
    const double lambda2 = std::sqrt(w(static_cast<int>(i))) * Ra * Ra * std::sqrt(rho * h / D);
    EXPECT_NEAR(lambda2, expected[i], 1e-3 * expected[i]) << "mode " << i;
  }
}

} // namespace plates_test

#endif
