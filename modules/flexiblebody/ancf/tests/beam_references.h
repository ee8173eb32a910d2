#ifndef JORVAK_FLEXIBLEBODY_ANCF_TESTS_BEAM_REFERENCES_H
#define JORVAK_FLEXIBLEBODY_ANCF_TESTS_BEAM_REFERENCES_H

// References of the beam tests computed independently of the elements: 5-point Gauss–
// Legendre quadrature on [0, L], cubic Hermite functions written out, central differences.

#include <array>
#include <cmath>
#include <functional>
#include <random>

#include "matrix/matrices.h"
#include "testsupport/test_seed.h"

namespace ancf_test {

// ∫₀ᴸ f(s) ds by 5-point Gauss–Legendre.
inline double gauss5(double L, const std::function<double(double)> &f) {
  static const double x[5] = {0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
  static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                              0.2369268850561891};
  double sum = 0;
  for (int i = 0; i < 5; ++i) sum += w[i] * f(L / 2 * (1 + x[i]));
  return sum * L / 2;
}

// Hermite function k (0…3) or its derivative of order d (0…2) at s.
inline double hermite(int k, int d, double s, double L) {
  const double x = s / L;
  switch (d) {
    case 0: {
      const double v[4] = {1 - 3 * x * x + 2 * x * x * x, L * (x - 2 * x * x + x * x * x), 3 * x * x - 2 * x * x * x,
                           L * (x * x * x - x * x)};
      return v[k];
    }
    case 1: {
      const double v[4] = {6 * (x * x - x) / L, 1 - 4 * x + 3 * x * x, 6 * (x - x * x) / L, 3 * x * x - 2 * x};
      return v[k];
    }
    default: {
      const double v[4] = {(12 * x - 6) / (L * L), (6 * x - 4) / L, (6 - 12 * x) / (L * L), (6 * x - 2) / L};
      return v[k];
    }
  }
}

// Component i (of dim) of the d-th derivative of the interpolated curve at s.
inline double curve(const talvix::Vec &q, int dim, int i, int d, double s, double L) {
  double v = 0;
  for (int k = 0; k < 4; ++k) v += hermite(k, d, s, L) * q(dim * k + i);
  return v;
}

// ∇f at x by central differences of step delta.
inline talvix::Vec gradient(const std::function<double(const talvix::Vec &)> &f, const talvix::Vec &x,
                            double delta = 1e-6) {
  talvix::Vec g(x.size());
  for (int i = 0; i < x.size(); ++i) {
    talvix::Vec a(x), b(x);
    a(i) += delta;
    b(i) -= delta;
    g(i) = (f(a) - f(b)) / (2 * delta);
  }
  return g;
}

inline talvix::Vec vec(std::initializer_list<double> v) { return talvix::Vec(v); }

// A vector of n entries, each uniform in [-a, a], from the program's seeded generator.
inline talvix::Vec randomVec(int n, double a) {
  std::uniform_real_distribution<double> dist(-a, a);
  talvix::Vec v(n);
  for (int i = 0; i < n; ++i) v(i) = dist(jorvak_test::randomEngine());
  return v;
}

inline double maxAbs(const talvix::Vec &v) {
  double m = 0;
  for (int i = 0; i < v.size(); ++i) m = std::max(m, std::fabs(v(i)));
  return m;
}

} // namespace ancf_test

#endif
