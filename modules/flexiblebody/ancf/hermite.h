#ifndef JORVAK_FLEXIBLEBODY_ANCF_HERMITE_H
#define JORVAK_FLEXIBLEBODY_ANCF_HERMITE_H

// The cubic Hermite functions of the beam elements in absolute nodal coordinates over one
// element of length L, in the order of the coordinate groups (r1, r1', r2, r2'), with their
// first and second derivatives by the arc length s, and the exact integrals over [0, L]
// that the closed-form forces need. Plain arrays: nothing here allocates.

#include <cmath>

namespace JorvakFlexibleBody {
namespace ancf {

struct Hermite {
  double N[4], d1[4], d2[4];
};

// ξ² and ξ³ formed as s²/L² and s³/L³.
inline void hermiteValues(double s, double L, double N[4]) {
  const double x = s / L, x2 = s * s / (L * L), x3 = s * s * s / (L * L * L);
  N[0] = 1 - 3 * x2 + 2 * x3;
  N[1] = L * (x - 2 * x2 + x3);
  N[2] = 3 * x2 - 2 * x3;
  N[3] = L * (x3 - x2);
}

inline void hermiteFirst(double s, double L, double d[4]) {
  const double x = s / L, x2 = s * s / (L * L);
  d[0] = 6 * (x2 - x) / L;
  d[1] = 1 - 4 * x + 3 * x2;
  d[2] = 6 * (x - x2) / L;
  d[3] = 3 * x2 - 2 * x;
}

inline void hermiteSecond(double s, double L, double d[4]) {
  const double x = s / L;
  d[0] = (12 * x - 6) / (L * L);
  d[1] = (6 * x - 4) / L;
  d[2] = (6 - 12 * x) / (L * L);
  d[3] = (6 * x - 2) / L;
}

// The integrals of one element, fixed by its length.
struct HermiteIntegrals {
  explicit HermiteIntegrals(double L);
  double gamma[4];     // ∫ N_i
  double K1[4][4];     // ∫ N_i' N_j'
  double K2[4][4];     // ∫ N_i'' N_j''
  double C1[4][4];     // ∫ N_i N_j'
  double C2[4][4];     // ∫ N_i N_j''
  double B[4][4];      // ∫ N_i N_j (the mass matrix per unit mass and length)
};

inline HermiteIntegrals::HermiteIntegrals(double L) {
  const double L2 = L * L, L3 = L2 * L;
  const double g[4] = {L / 2, L2 / 12, L / 2, -L2 / 12};
  const double k1[4][4] = {{36, 3 * L, -36, 3 * L}, {3 * L, 4 * L2, -3 * L, -L2}, {-36, -3 * L, 36, -3 * L},
                           {3 * L, -L2, -3 * L, 4 * L2}};
  const double k2[4][4] = {{12, 6 * L, -12, 6 * L}, {6 * L, 4 * L2, -6 * L, 2 * L2}, {-12, -6 * L, 12, -6 * L},
                           {6 * L, 2 * L2, -6 * L, 4 * L2}};
  const double c1[4][4] = {{-0.5, L / 10, 0.5, -L / 10}, {-L / 10, 0, L / 10, -L2 / 60}, {-0.5, -L / 10, 0.5, L / 10},
                           {L / 10, L2 / 60, -L / 10, 0}};
  const double c2[4][4] = {{-6 / (5 * L), -1.1, 6 / (5 * L), -0.1}, {-0.1, -2 * L / 15, 0.1, L / 30},
                           {6 / (5 * L), 0.1, -6 / (5 * L), 1.1}, {-0.1, L / 30, 0.1, -2 * L / 15}};
  const double b[4][4] = {{13 * L / 35, 11 * L2 / 210, 9 * L / 70, -13 * L2 / 420},
                          {11 * L2 / 210, L3 / 105, 13 * L2 / 420, -L3 / 140},
                          {9 * L / 70, 13 * L2 / 420, 13 * L / 35, -11 * L2 / 210},
                          {-13 * L2 / 420, -L3 / 140, -11 * L2 / 210, L3 / 105}};
  for (int i = 0; i < 4; ++i) {
    gamma[i] = g[i];
    for (int j = 0; j < 4; ++j) {
      K1[i][j] = k1[i][j] / (30 * L);
      K2[i][j] = k2[i][j] / L3;
      C1[i][j] = c1[i][j];
      C2[i][j] = c2[i][j];
      B[i][j] = b[i][j];
    }
  }
}

// ∫ N_i' = (−1, 0, 1, 0) and ∫ N_i'' = (0, −1, 0, 1).
constexpr double integralFirst[4] = {-1, 0, 1, 0};
constexpr double integralSecond[4] = {0, -1, 0, 1};

// (I − v vᵀ/|v|²)/|v| for v of n entries into D (row-major n × n): the derivative of v/|v|.
template <int n>
inline void normalizedDerivative(const double *v, double *D) {
  double nu2 = 0;
  for (int i = 0; i < n; ++i) nu2 += v[i] * v[i];
  const double nu = std::sqrt(nu2);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) D[i * n + k] = ((i == k ? 1.0 : 0.0) - v[i] * v[k] / nu2) / nu;
}

} // namespace ancf
} // namespace JorvakFlexibleBody

#endif
