#ifndef JORVAK_FLEXIBLEBODY_PLATES_SECTOR_INTEGRALS_H
#define JORVAK_FLEXIBLEBODY_PLATES_SECTOR_INTEGRALS_H

// Exact integrals over an annular sector r1 ≤ r ≤ r2, φ1 ≤ φ ≤ φ2 of the plate elements:
// products of the bilinear shape functions (linear in r, linear in φ) with a polynomial
// thickness law and powers of r. The radial integrals are sums of the radial moments
// M(k) = ∫ r^k dr (k = −1 … 11); each difference r2^n − r1^n is formed as
// (r2 − r1)·Σ r2^i·r1^(n−1−i), so that narrow rings lose no digits there, and M(−1) as
// log1p((r2 − r1)/r1). Private to the plate elements.

#include <array>

namespace JorvakFlexibleBody {
namespace plates {

// Radial factors of the shape functions: R0 = (r2 − r)/(r2 − r1) (1 on the inner arc),
// R1 = (r − r1)/(r2 − r1) (1 on the outer arc), their derivatives, and the constant 1.
enum class Radial { R0, R1, dR0, dR1, One };

class RadialMoments {
 public:
  RadialMoments(double r1, double r2);
  // M(k), k = −1 … 11.
  double operator()(int k) const { return m[k + 1]; }
  // ∫ p(r)·r^q·f(r)·g(r) dr over r1 … r2, p(r) = Σ_j c[j]·r^j with n coefficients (n ≤ 7),
  // q ≥ −1; q + j + 2 ≤ 11 for every term.
  double integral(const double *c, int n, int q, Radial f, Radial g) const;
  double innerRadius() const { return r1; }
  double outerRadius() const { return r2; }

 private:
  double r1, r2;
  std::array<double, 13> m{};
};

// The coefficients of h(r)³ for h(r) = d0 + d1·r + d2·r² (seven of them).
std::array<double, 7> thicknessCubed(double d0, double d1, double d2);

} // namespace plates
} // namespace JorvakFlexibleBody

#endif
