// The spatial element's generalized forces: gravity minus ∂V/∂q, V the elastic energy of
// the strains measured in the frame of the chord, e1 = d/|d| (d = r2 − r1), e2 the
// horizontal e_z × d normalised, e3 = e1 × e2:
//   ε = r'·e1 − 1, κ_y = −r''·e3, κ_z = r''·e2, τ = e1_z·κ_z,
//   V = ∫ ½EAε² + ½EI1(κ_y − 1/R1)² + ½EI2(κ_z − 1/R2)² + ½GI0τ² ds.
// With the chord coordinates a_k = q_k·e1, b_k = q_k·e2, c_k = q_k·e3 of the groups q_k the
// integrals are the Hermite integrals K1 = ∫N'N'ᵀ and K2 = ∫N''N''ᵀ, exact; the gradient
// runs through the chord coordinates directly and through the frame, whose derivatives
// reduce to D(d) and D(e_z × d) applied to a few 3-vectors.
#include <cmath>
#include <string>

#include "modules/flexiblebody/ancf/finite_element_1s33_ancf.h"
#include "modules/flexiblebody/ancf/normalized_vector.h"

using talvix::Vec;

namespace JorvakFlexibleBody {

namespace {

inline void cross(const double a[3], const double b[3], double c[3]) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

inline double dot(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void apply3(const double D[9], const double x[3], double y[3]) {
  for (int i = 0; i < 3; ++i) y[i] = D[3 * i] * x[0] + D[3 * i + 1] * x[1] + D[3 * i + 2] * x[2];
}

} // namespace

void FiniteElement1s33ANCF::computeh(const Vec &q, const Vec &) {
  const ancf::HermiteIntegrals &I = integrals;
  double p[4][3];
  for (int k = 0; k < 4; ++k)
    for (int i = 0; i < 3; ++i) p[k][i] = q(3 * k + i);
  const double d[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
  const double v[3] = {-d[1], d[0], 0};
  const double dd = std::sqrt(dot(d, d)), vv = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  if (!(vv > 0) || !std::isfinite(dd))
    throw DegenerateGeometry(std::string("(FiniteElement1s33ANCF::computeh): the chord is ") +
                             (dd > 0 ? "vertical" : "of zero length") + ", its frame is undefined.");
  double e1[3], e2[3], e3[3];
  for (int i = 0; i < 3; ++i) {
    e1[i] = d[i] / dd;
    e2[i] = v[i] / vv;
  }
  cross(e1, e2, e3);

  // Chord coordinates and the integrals of strain times shape-function derivatives:
  // alpha_k = ∫ε N_k', beta_k = ∫(κ_z − 1/R2) N_k'', gamma_k = ∫(r''·e3 + 1/R1) N_k''.
  double a[4], b[4], c[4];
  for (int k = 0; k < 4; ++k) {
    a[k] = dot(p[k], e1);
    b[k] = dot(p[k], e2);
    c[k] = dot(p[k], e3);
  }
  double alpha[4], beta0[4], gam[4], kappa2 = 0;
  for (int k = 0; k < 4; ++k) {
    double sa = 0, sb = 0, sc = 0;
    for (int m = 0; m < 4; ++m) {
      sa += I.K1[k][m] * a[m];
      sb += I.K2[k][m] * b[m];
      sc += I.K2[k][m] * c[m];
    }
    alpha[k] = sa - ancf::integralFirst[k];
    beta0[k] = sb;
    gam[k] = sc + wr1 * ancf::integralSecond[k];
    kappa2 += b[k] * sb;  // ∫κ_z²
  }
  const double EA = E * A, EIy = E * I1, EIz = E * I2, GIt = G * I0, ez = e1[2];
  // Coefficients of e1, e2, e3 in each group's block, and the sensitivities W1, W2, W3 to
  // the frame vectors (∂V/∂e1, ∂V/∂e2, ∂V/∂e3).
  double ca[4], cb[4], cc[4], W1[3] = {0, 0, 0}, W2[3] = {0, 0, 0}, W3[3] = {0, 0, 0};
  for (int k = 0; k < 4; ++k) {
    ca[k] = EA * alpha[k];
    cb[k] = EIz * (beta0[k] - wr2 * ancf::integralSecond[k]) + GIt * ez * ez * beta0[k];
    cc[k] = EIy * gam[k];
    for (int i = 0; i < 3; ++i) {
      W1[i] += ca[k] * p[k][i];
      W2[i] += cb[k] * p[k][i];
      W3[i] += cc[k] * p[k][i];
    }
  }
  W1[2] += GIt * ez * kappa2;
  // e3 = e1 × e2: its sensitivity moves to e1 (by e2 × W3) and e2 (by −e1 × W3).
  double x[3];
  cross(e2, W3, x);
  for (int i = 0; i < 3; ++i) W1[i] += x[i];
  cross(e1, W3, x);
  for (int i = 0; i < 3; ++i) W2[i] -= x[i];
  // Through the frame: ∂e1/∂r2 = −∂e1/∂r1 = D(d); e2 through v = (−d_y, d_x, 0).
  double D[9], y1[3], y2[3];
  ancf::normalizedDerivative<3>(d, D);
  apply3(D, W1, y1);
  ancf::normalizedDerivative<3>(v, D);
  apply3(D, W2, y2);
  const double frameB[3] = {y1[0] + y2[1], y1[1] - y2[0], y1[2]};

  const double rhoA = rho * A;
  for (int k = 0; k < 4; ++k) {
    const double sign = k == 0 ? -1 : (k == 2 ? 1 : 0);
    for (int i = 0; i < 3; ++i) {
      const double dV = ca[k] * e1[i] + cb[k] * e2[i] + cc[k] * e3[i] + sign * frameB[i];
      h(3 * k + i) = rhoA * I.gamma[k] * g(i) - dV;
    }
  }
}

} // namespace JorvakFlexibleBody
