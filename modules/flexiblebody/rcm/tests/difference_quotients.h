#ifndef JORVAK_FLEXIBLEBODY_RCM_TESTS_DIFFERENCE_QUOTIENTS_H
#define JORVAK_FLEXIBLEBODY_RCM_TESTS_DIFFERENCE_QUOTIENTS_H

// Central difference quotients and random states for the tests of the beam elements.

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "matrix/matrices.h"
#include "testsupport/test_seed.h"

namespace rcm_test {

// D(i, k) = ∂f_i/∂x_k by central differences of step delta; f returns m values.
inline std::vector<std::vector<double>> centralJacobian(const std::function<std::vector<double>(const talvix::Vec &)> &f,
                                                        const talvix::Vec &x, double delta = 1e-6) {
  const int n = x.size();
  std::vector<std::vector<double>> D;
  for (int k = 0; k < n; ++k) {
    talvix::Vec xp(x), xm(x);
    xp.e(k) += delta;
    xm.e(k) -= delta;
    const std::vector<double> fp = f(xp), fm = f(xm);
    if (D.empty()) D.assign(fp.size(), std::vector<double>(n));
    for (size_t i = 0; i < fp.size(); ++i) D[i][k] = (fp[i] - fm[i]) / (2 * delta);
  }
  return D;
}

// Largest |entry| of a matrix given by its entries.
inline double maxAbs(const std::vector<std::vector<double>> &A) {
  double m = 0;
  for (const auto &row : A)
    for (double v : row) m = std::max(m, std::fabs(v));
  return m;
}

inline std::vector<double> values(const talvix::Vec &v) {
  std::vector<double> r(v.size());
  for (int i = 0; i < v.size(); ++i) r[i] = v.e(i);
  return r;
}

template <class M>
std::vector<double> values(const M &A) {
  std::vector<double> r;
  for (int i = 0; i < A.rows(); ++i)
    for (int k = 0; k < A.cols(); ++k) r.push_back(A(i, k));
  return r;
}

// Uniform in [-a, a] from the test program's seeded engine.
inline double uniform(double a) {
  std::uniform_real_distribution<double> d(-a, a);
  return d(jorvak_test::randomEngine());
}

inline talvix::Vec randomVector(int n, double a) {
  talvix::Vec v(n);
  for (int i = 0; i < n; ++i) v.e(i) = uniform(a);
  return v;
}

} // namespace rcm_test

#endif
