// Ansatz function sets against functions and integrals computed independently with SciPy
// (BSpline.basis_element, quad), and the closed forms the cubic B-splines keep for few
// intervals.

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "kernel/utils/ansatz_functions.h"
#include "kernel/utils/tests/scipy_reference.h"

namespace {

std::unique_ptr<ansatz_function> make(const std::string &family, int n, double L) {
  if (family == "harmonic")
    return std::make_unique<ansatz_function_harmonic>(n, L);
  if (family == "polynom")
    return std::make_unique<ansatz_function_polynom>(n, L);
  if (family == "bspline3")
    return std::make_unique<ansatz_function_BSplineOrd3>(n, L);
  return std::make_unique<ansatz_function_BSplineOrd4>(n, L);
}

TEST(AnsatzFunctions, AgreeWithSciPy) {
  struct Case {
    const char *family;
    int n;
    double L, dim;
  } cases[] = {
      {"harmonic", 1, 2.0, 3}, {"harmonic", 3, 0.7, 7},  {"polynom", 2, 1.0, 3},  {"polynom", 5, 1.5, 6},
      {"bspline3", 2, 2.0, 4}, {"bspline3", 3, 2.0, 5}, {"bspline3", 7, 1.3, 9}, {"bspline4", 4, 3.0, 7},
      {"bspline4", 5, 3.0, 8}, {"bspline4", 9, 0.8, 12},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.family) + " n = " + std::to_string(c.n));
    auto f = make(c.family, c.n, c.L);
    ASSERT_EQ(f->dim(), c.dim);
    EXPECT_EQ(f->order(), c.n);
    talvix::SymMat WW = f->MatIntWWT(), WsWs = f->MatIntWSWST();
    talvix::Vec W0 = f->VecW0(), WL = f->VecWL(), IntW = f->VecIntW();
    int checked = 0;
    for (auto &w : kernel_utils_test::scipyLines("scipy_ansatz.py", {c.family, std::to_string(c.n),
                                                                         std::to_string(c.L)})) {
      const std::string &kind = w[0];
      double expected = std::stod(w.back());
      int i = std::stoi(w[kind == "w" || kind == "ws" ? 2 : 1]);
      double got;
      if (kind == "intw")
        got = IntW(i);
      else if (kind == "w0")
        got = W0(i);
      else if (kind == "wL")
        got = WL(i);
      else if (kind == "intww")
        got = WW(i, std::stoi(w[2]));
      else if (kind == "intwsws")
        got = WsWs(i, std::stoi(w[2]));
      else if (kind == "w")
        got = f->VecW(std::stod(w[1]))(i);
      else
        got = f->VecWS(std::stod(w[1]))(i);
      EXPECT_NEAR(got, expected, 1e-11 * std::max(1.0, std::fabs(expected))) << w[0] << " " << w[1] << " " << w[2];
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
}

// With few intervals the end functions of the cubic B-splines meet the rules of both ends;
// the first rule of the list decides (and the closed form is no longer the integral).
TEST(AnsatzFunctions, CubicBSplinesWithFewIntervalsKeepTheFirstRule) {
  ansatz_function_BSplineOrd4 one(1, 2.0); // h = 2, functions 0 … 3, e = 3
  talvix::SymMat WW = one.MatIntWWT(), WsWs = one.MatIntWSWST();
  EXPECT_DOUBLE_EQ(WW(1, 1), 151.0 * 2 / 630); // (1, 1) before (e - 2, e - 2)
  EXPECT_DOUBLE_EQ(WW(2, 1), 59.0 * 2 / 280);  // (1, 2) before |i - j| = 1
  EXPECT_DOUBLE_EQ(WW(3, 0), 2.0 / 5040);      // |i - j| = 3
  EXPECT_DOUBLE_EQ(WsWs(2, 2), 0.5 / 3);       // (2, 2) is (e - 1, e - 1): k/3
  EXPECT_DOUBLE_EQ(one.Intwi(1), 1.0);         // h/2
}

// Interior rows of the cubic B-splines sum to h (products) and 0 (derivatives); the values
// are a partition of unity.
TEST(AnsatzFunctions, CubicBSplinesPartitionUnity) {
  const int n = 8;
  const double L = 2.4, h = L / n;
  ansatz_function_BSplineOrd4 f(n, L);
  talvix::SymMat WW = f.MatIntWWT(), WsWs = f.MatIntWSWST();
  for (int i = 3; i < f.dim() - 3; ++i) {
    double rowWW = 0, rowWsWs = 0;
    for (int j = 0; j < f.dim(); ++j)
      rowWW += WW(i, j), rowWsWs += WsWs(i, j);
    EXPECT_NEAR(rowWW, h, 1e-14) << i;
    EXPECT_NEAR(rowWsWs, 0, 1e-13) << i;
  }
  for (double xi = 0; xi <= 1; xi += 1.0 / 64) {
    talvix::Vec w = f.VecW(xi);
    double sum = 0;
    for (int i = 0; i < f.dim(); ++i)
      sum += w(i);
    EXPECT_NEAR(sum, 1, 1e-14) << xi;
  }
}

}
