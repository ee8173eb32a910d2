/*
 * Builds, in closed form, the constant stiffness and mass integrals of a four-node annular sector
 * plate element, with w, α, β of node k at positions 3k, 3k+1, 3k+2. Integrands split into a
 * radial factor, integrated by RadialMoments against powers of r and the thickness polynomial d0 +
 * d1·r + d2·r², and an angular factor written out by hand. The compute methods read only geometry
 * and material set by the constructor and store their result in a member, so the matrices can be
 * requested in any order. Functions that evaluate a state (positions, energies, forces) end in
 * notImplemented.
 */
#include "modules/flexiblebody/plates/mindlin_element.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "modules/flexiblebody/not_implemented.h"
#include "modules/flexiblebody/plates/sector_integrals.h"

using namespace talvix;

namespace JorvakFlexibleBody {

using plates::Radial;
using plates::RadialMoments;

namespace {

[[noreturn]] void notImplemented(const char *op) {
  // The qualification is needed: an unqualified name would find this one-argument function first
  // and hide the two-argument one in the enclosing namespace.
  JorvakFlexibleBody::notImplemented(std::string("FiniteElement2s13MFRMindlin::") + op, "!");
}

// Radial index (0 inner, 1 outer) and angular index (0 at φ1, 1 at φ2) of the four nodes.
constexpr int radialIndex[4] = {0, 1, 1, 0};
// Together with radialIndex this numbers the nodes around the sector: (r1, φ1), (r2, φ1), (r2,
// φ2), (r1, φ2). The table sigma in computeStiffnessMatrix follows the same order and must change
// with it.
constexpr int angularIndex[4] = {0, 0, 1, 1};

Radial shape(int a) { return a == 0 ? Radial::R0 : Radial::R1; }
Radial slope(int a) { return a == 0 ? Radial::dR0 : Radial::dR1; }

// Angular factors of the in-plane mass blocks, ∫ P_c·P_d·t(φ) dφ for t = cos², sin², sin·cos,
// index pair cd = 00, 01 (= 10), 11 mapped to 0, 1, 2.
struct AngularWeights {
  double cc[3], ss[3], sc[3];
};

// Uses cos² = (1 + cos 2φ)/2, sin² = (1 − cos 2φ)/2 and sin·cos = sin 2φ/2, with P_0 falling
// linearly from 1 at p1 to 0 at p2 and P_1 = 1 − P_0. Requires p2 ≠ p1, since D divides.
AngularWeights angularWeights(double p1, double p2) {
  const double D = p2 - p1;
  const double s1 = std::sin(2 * p1), c1 = std::cos(2 * p1), s2 = std::sin(2 * p2), c2 = std::cos(2 * p2);
  const double I[3] = {D / 3, D / 6, D / 3};
  const double ds = (s2 - s1) / (4 * D * D), dc = (c2 - c1) / (4 * D * D);
  // Jc and Js are ∫ P_c·P_d·cos 2φ dφ and ∫ P_c·P_d·sin 2φ dφ, integrated by parts twice. Because
  // P_0 + P_1 = 1, entry 0 plus twice entry 1 plus entry 2 must give the plain integral: for p1 =
  // 0, p2 = π/2, cc is about 0.421, 0.131, 0.103, which sums to π/4.
  const double Jc[3] = {-s1 / 2 + c1 / (2 * D) - ds, -(c1 + c2) / (4 * D) + ds, s2 / 2 + c2 / (2 * D) - ds};
  const double Js[3] = {c1 / 2 + s1 / (2 * D) + dc, -(s1 + s2) / (4 * D) - dc, -c2 / 2 + s2 / (2 * D) + dc};
  AngularWeights w{};
  for (int k = 0; k < 3; ++k) {
    w.cc[k] = (I[k] + Jc[k]) / 2;
    w.ss[k] = (I[k] - Jc[k]) / 2;
    w.sc[k] = Js[k] / 2;
  }
  return w;
}

// The sum maps 00 to 0, 01 and 10 to 1, and 11 to 2, so a pair and its mirror share one stored
// integral.
int pairIndex(int a, int b) { return a + b; }

} // namespace

FiniteElement2s13MFRMindlin::FiniteElement2s13MFRMindlin(double E, double nu, double rho, double d0_, double d1_,
                                                         double d2_, const Vec &corners_)
    : youngsModulus(E), poissonRatio(nu), shearModulus(E / (2 * (1 + nu))), d0(d0_), d1(d1_), d2(d2_),
      density(rho), shearCorrectionFactor(5. / 6.), corners(corners_) {
  // The corner vector is ordered r1, φ1, r2, φ2, and every integral below unpacks it this way. The
  // radii must differ, as the mean thickness divides by r2 − r1.
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  // Mean of the thickness polynomial along the radius, each radius weighted equally rather than by
  // area.
  const double hMean = d0 + d1 * (r1 + r2) / 2 + d2 * (r2 * r2 * r2 - r1 * r1 * r1) / (3 * (r2 - r1));
  // Perimeter of the sector (two arcs and two radial edges) over π, that is, the diameter of a
  // circle with the same perimeter.
  const double L = ((r2 + r1) * (p2 - p1) + 2 * (r2 - r1)) / M_PI;
  const double ratio = hMean / L;
  // Thin elements get a shear factor reduced with the square of the ratio, which keeps the shear
  // stiffness from dominating the bending stiffness. The two branches meet at 0.2. Example: r1 =
  // 0.1, r2 = 0.2, an angle of 1 and a thickness of 0.01 give L ≈ 0.159, a ratio of 0.063 and a
  // factor of about 0.082 instead of 0.833.
  if (ratio < 0.2) shearCorrectionFactor = 5. / 6. * std::pow(hMean / (0.2 * L), 2);
}

FiniteElement2s13MFRMindlin::~FiniteElement2s13MFRMindlin() = default;

// These bodies need no return statement, even with a reference as return type, because the local
// notImplemented is marked noreturn.
const SymMat &FiniteElement2s13MFRMindlin::getM() const { notImplemented("getM"); }
const Vec &FiniteElement2s13MFRMindlin::geth() const { notImplemented("geth"); }
const SqrMat &FiniteElement2s13MFRMindlin::getdhdq() const { notImplemented("getdhdq"); }
const SqrMat &FiniteElement2s13MFRMindlin::getdhdu() const { notImplemented("getdhdu"); }
void FiniteElement2s13MFRMindlin::computeM(const Vec &) { notImplemented("computeM"); }
void FiniteElement2s13MFRMindlin::computeh(const Vec &, const Vec &) { notImplemented("computeh"); }
void FiniteElement2s13MFRMindlin::computedhdz(const Vec &, const Vec &) { notImplemented("computedhdz"); }
double FiniteElement2s13MFRMindlin::computeKineticEnergy(const Vec &, const Vec &) {
  notImplemented("computeKineticEnergy");
}
double FiniteElement2s13MFRMindlin::computeGravitationalEnergy(const Vec &) {
  notImplemented("computeGravitationalEnergy");
}
double FiniteElement2s13MFRMindlin::computeElasticEnergy(const Vec &) { notImplemented("computeElasticEnergy"); }
Vec3 FiniteElement2s13MFRMindlin::getPosition(const Vec &, const Vec2 &) { notImplemented("getPosition"); }
SqrMat3 FiniteElement2s13MFRMindlin::getOrientation(const Vec &, const Vec2 &) { notImplemented("getOrientation"); }
Vec3 FiniteElement2s13MFRMindlin::getVelocity(const Vec &, const Vec &, const Vec2 &) {
  notImplemented("getVelocity");
}
Vec3 FiniteElement2s13MFRMindlin::getAngularVelocity(const Vec &, const Vec &, const Vec2 &) {
  notImplemented("getAngularVelocity");
}
Mat FiniteElement2s13MFRMindlin::getJacobianOfMotion(const Vec &, const Vec2 &) {
  notImplemented("computeJacobianOfMotion");
}
Mat FiniteElement2s13MFRMindlin::JGeneralized(const Vec &, const Vec2 &) { notImplemented("JGeneralized"); }

// Requires r1 > 0, since some integrals carry r⁻¹, and a Poisson ratio other than 0.5, where the
// denominator of lambda vanishes. The shear factor is the one fixed in the constructor.
void FiniteElement2s13MFRMindlin::computeStiffnessMatrix() {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const double nu = poissonRatio, E = youngsModulus;
  const double G = E / (2 * (1 + nu));
  const double lambda = E * nu / ((1 + nu) * (1 - 2 * nu));
  const double A = lambda + 2 * G;
  const double S = shearCorrectionFactor * G;
  const double Lp = p2 - p1;
  const RadialMoments M(r1, r2);
  const double h[3] = {d0, d1, d2};
  // Cubing the quadratic thickness gives a polynomial of degree 6, hence the 7 coefficients passed
  // with h3 against 3 with h. Bending terms use h3 and the divisor 12, shear terms use h.
  const auto h3 = plates::thicknessCubed(d0, d1, d2);
  constexpr int sigma[4] = {-1, -1, 1, 1};

  auto result = std::make_unique<SymMat>(nodeDofs * elementNodeCount);
  SymMat &Km = *result;
  for (int m = 0; m < 4; ++m) {
    const Radial Rm = shape(radialIndex[m]), dRm = slope(radialIndex[m]);
    // Only pairs n ≥ m are visited, as SymMat holds an entry and its mirror as one. A diagonal
    // pair sets 6 entries and an off-diagonal pair 9, together 4·6 + 6·9 = 78, the full triangle
    // of a 12 × 12 matrix.
    for (int n = m; n < 4; ++n) {
      const Radial Rn = shape(radialIndex[n]), dRn = slope(radialIndex[n]);
      const double Phi0 = angularIndex[m] == angularIndex[n] ? Lp / 3 : Lp / 6;
      // sigma/Lp is the constant slope of the angular function, so the product of two slopes over
      // the length Lp leaves a single 1/Lp. A slope times a function integrates to sigma/2, the
      // source of the halves in the mixed terms.
      const double Phi2 = sigma[m] * sigma[n] / Lp;
      const double X1 = M.integral(h, 3, 1, dRm, dRn);
      const double V = M.integral(h, 3, 1, Rm, Rn);
      const double W = M.integral(h, 3, 0, Rm, Rn);
      const double Z1 = M.integral(h, 3, -1, Rm, Rn);
      const double X3 = M.integral(h3.data(), 7, 1, dRm, dRn);
      // In the mixed integrals the first index carries the radial slope: Y3mn differentiates node
      // m, Y3nm node n. Swapping them breaks the α–β coupling.
      const double Y3mn = M.integral(h3.data(), 7, 0, dRm, Rn);
      const double Y3nm = M.integral(h3.data(), 7, 0, dRn, Rm);
      const double Z3 = M.integral(h3.data(), 7, -1, Rm, Rn);
      const double Umn = M.integral(h, 3, 1, dRm, Rn);
      const double Unm = M.integral(h, 3, 1, dRn, Rm);
      const int wm = 3 * m, am = wm + 1, bm = wm + 2;
      const int wn = 3 * n, an = wn + 1, bn = wn + 2;
      const double aa = (A * (X3 + Z3) * Phi0 + lambda * (Y3mn + Y3nm) * Phi0 + G * Z3 * Phi2) / 12 + S * V * Phi0;
      // β points against the direction of increasing φ, so the hoop curvature is (α − ∂β/∂φ)/r and
      // the twist is (∂α/∂φ + β)/r − ∂β/∂r. The minus signs here and in ab and ba come from that.
      const double bb = (A * Z3 * Phi2 + G * (X3 - Y3mn - Y3nm + Z3) * Phi0) / 12 + S * V * Phi0;
      // K(α_m, β_n) and, for the mirrored pair, K(α_n, β_m).
      const double ab = (G * sigma[m] * (Z3 - Y3nm) - sigma[n] * (A * Z3 + lambda * Y3mn)) / 24;
      const double ba = (G * sigma[n] * (Z3 - Y3mn) - sigma[m] * (A * Z3 + lambda * Y3nm)) / 24;
      // The w rows follow from the shear strains ∂w/∂r + α and (∂w/∂φ)/r − β.
      Km(wm, wn) = S * (X1 * Phi0 + Z1 * Phi2);
      Km(wm, an) = S * Umn * Phi0;
      Km(wm, bn) = -S * W * sigma[m] / 2;
      Km(am, an) = aa;
      Km(am, bn) = ab;
      Km(bm, bn) = bb;
      // For m ≠ n, the couplings with the roles of the two nodes exchanged are separate entries.
      // For m = n they would be the ones just written.
      if (n != m) {
        Km(wn, am) = S * Unm * Phi0;
        Km(wn, bm) = -S * W * sigma[n] / 2;
        Km(an, bm) = ba;
      }
    }
  }
  K = std::move(result);
}

void FiniteElement2s13MFRMindlin::computeM_RR() {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const RadialMoments M(r1, r2);
  const double h[3] = {d0, d1, d2};
  const double m = density * (p2 - p1) * M.integral(h, 3, 1, Radial::One, Radial::One);
  auto result = std::make_unique<SymMat>(3);
  // The translational mass is the same in each direction. Off-diagonal entries are not written and
  // rely on a new SymMat starting at zero.
  for (int i = 0; i < 3; ++i) (*result)(i, i) = m;
  M_RR = std::move(result);
}

void FiniteElement2s13MFRMindlin::computeN_compl() {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const RadialMoments M(r1, r2);
  const double h[3] = {d0, d1, d2};
  auto result = std::make_unique<Mat>(3, nodeDofs * elementNodeCount);
  // Only w moves the centre of mass to first order, along z. The rotations displace material in
  // proportion to its height above the mid-plane, which cancels over the thickness. (p2 − p1)/2 is
  // the integral of either angular function.
  for (int a = 0; a < 4; ++a)
    (*result)(2, 3 * a) = density * ((p2 - p1) / 2) * M.integral(h, 3, 1, shape(radialIndex[a]), Radial::One);
  N_compl = std::move(result);
}

void FiniteElement2s13MFRMindlin::computeR_compl() {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const RadialMoments M(r1, r2);
  const double h[3] = {d0, d1, d2};
  // The weight is r², one factor from the area element and one from the lever arm. A sector from 0
  // to π/2 gets density·S3 in both x and y.
  const double S3 = M.integral(h, 3, 2, Radial::One, Radial::One);
  auto result = std::make_unique<Vec>(3);
  (*result)(0) = density * S3 * (std::sin(p2) - std::sin(p1));
  (*result)(1) = density * S3 * (std::cos(p1) - std::cos(p2));
  R_compl = std::move(result);
}

void FiniteElement2s13MFRMindlin::computeR_ij() {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const RadialMoments M(r1, r2);
  const double h[3] = {d0, d1, d2};
  // Here the weight is r³, for two lever arms and the area element. From 0 to π/2 the diagonal
  // terms are density·S4·π/4 and the mixed term is density·S4/2.
  const double S4 = M.integral(h, 3, 3, Radial::One, Radial::One);
  const double D = p2 - p1;
  const double sc2 = std::sin(p2) * std::cos(p2), sc1 = std::sin(p1) * std::cos(p1);
  auto result = std::make_unique<SymMat>(3);
  (*result)(0, 0) = density * S4 * (D + sc2 - sc1) / 2;
  (*result)(1, 0) = density * S4 * (std::pow(std::cos(p1), 2) - std::pow(std::cos(p2), 2)) / 2;
  (*result)(1, 1) = density * S4 * (D - sc2 + sc1) / 2;
  R_ij = std::move(result);
}

void FiniteElement2s13MFRMindlin::computeN_ij(int i, int j) {
  if (i < 0 || i > 2 || j < 0 || j > 2)
    throw std::runtime_error("(FiniteElement2s13MFRMindlin::computeN_ij): component index out of 0 … 2");
  // The matrix is allocated before the dispatch because computeN_11 and its siblings write through
  // this pointer, so call them by way of this method. Index pairs without a branch keep the matrix
  // as constructed.
  N_ij[i][j] = std::make_unique<Mat>(nodeDofs * elementNodeCount, nodeDofs * elementNodeCount);
  if (i == 0 && j == 0) computeN_11();
  else if (i == 0 && j == 1) computeN_12();
  else if (i == 1 && j == 0) computeN_21();
  else if (i == 1 && j == 1) computeN_22();
  else if (i == 2 && j == 2) computeN_33();
}

void FiniteElement2s13MFRMindlin::computeNR_ij(int i, int j) {
  if (i < 0 || i > 2 || j < 0 || j > 2)
    throw std::runtime_error("(FiniteElement2s13MFRMindlin::computeNR_ij): component index out of 0 … 2");
  // Same scheme as computeN_ij: allocate first, then fill. Only (0, 2) and (1, 2) have a branch.
  NR_ij[i][j] = std::make_unique<RowVec>(nodeDofs * elementNodeCount);
  if (i == 0 && j == 2) computeNR_13();
  else if (i == 1 && j == 2) computeNR_23();
}

void FiniteElement2s13MFRMindlin::computeN_11() { fillRotationBlock(*N_ij[0][0], 0, 0); }
void FiniteElement2s13MFRMindlin::computeN_12() { fillRotationBlock(*N_ij[0][1], 0, 1); }
void FiniteElement2s13MFRMindlin::computeN_21() { fillRotationBlock(*N_ij[1][0], 1, 0); }
void FiniteElement2s13MFRMindlin::computeN_22() { fillRotationBlock(*N_ij[1][1], 1, 1); }

void FiniteElement2s13MFRMindlin::fillRotationBlock(Mat &N, int i, int j) const {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const RadialMoments M(r1, r2);
  const auto h3 = plates::thicknessCubed(d0, d1, d2);
  double Gr[3];
  for (int a = 0; a <= 1; ++a)
    for (int b = a; b <= 1; ++b) Gr[a + b] = M.integral(h3.data(), 7, 1, shape(a), shape(b));
  const AngularWeights w = angularWeights(p1, p2);
  // The 27 distinct products ρ·(G_aa'/12)·A^t_bb', formed once so that equal products are the
  // same double wherever they appear (N_21 = N_12ᵀ bit for bit).
  double prod[3][3][3];
  const double *weights[3] = {w.cc, w.ss, w.sc};
  for (int t = 0; t < 3; ++t)
    for (int rp = 0; rp < 3; ++rp)
      for (int ap = 0; ap < 3; ++ap) prod[t][rp][ap] = density * (Gr[rp] / 12) * weights[t][ap];
  // Trigonometric factor and sign of component c (0 x, 1 y) at rotation type k (0 α, 1 β):
  // x: α cos, β sin; y: α sin, β −cos (trig 0 cos, 1 sin).
  constexpr int trig[2][2] = {{0, 1}, {1, 0}};
  // Example: for i = 0, j = 1 the α–α entry is cos·sin with sign +, and the β–β entry is
  // sin·(−cos), hence −sc. In N_11 + N_22 the α–β entries cancel, as +sc meets −sc.
  constexpr int sign[2][2] = {{1, 1}, {1, -1}};
  for (int m = 0; m < 4; ++m)
    for (int n = 0; n < 4; ++n) {
      const int rp = pairIndex(radialIndex[m], radialIndex[n]);
      const int ap = pairIndex(angularIndex[m], angularIndex[n]);
      for (int k = 0; k < 2; ++k)
        for (int l = 0; l < 2; ++l) {
          const int ti = trig[i][k], tj = trig[j][l];
          // Differing factors select sc, whichever comes first; equal ones select cc or ss.
          const int t = ti != tj ? 2 : (ti == 0 ? 0 : 1);
          const int s = sign[i][k] * sign[j][l];
          const double v = prod[t][rp][ap];
          N(3 * m + 1 + k, 3 * n + 1 + l) = s > 0 ? v : -v;
        }
    }
}

void FiniteElement2s13MFRMindlin::computeN_33() {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const RadialMoments M(r1, r2);
  const double h[3] = {d0, d1, d2};
  const double D = p2 - p1;
  // Writes into the matrix allocated by computeN_ij and touches only the w entries. The rotations
  // have their inertia in the blocks from fillRotationBlock.
  Mat &N = *N_ij[2][2];
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) {
      const double radial = M.integral(h, 3, 1, shape(radialIndex[a]), shape(radialIndex[b]));
      const double angular = angularIndex[a] == angularIndex[b] ? D / 3 : D / 6;
      N(3 * a, 3 * b) = density * radial * angular;
    }
}

namespace {
// ∫ P_b(φ)·cos φ dφ and ∫ P_b(φ)·sin φ dφ, b = 0, 1.
void angularFirstMoments(double p1, double p2, double Lc[2], double Ls[2]) {
  // One integration by parts each; D must not be zero. The two entries of Lc add up to sin p2 −
  // sin p1: for 0 to π/2 they are about 0.637 and 0.363, together 1.
  const double D = p2 - p1;
  const double c1 = std::cos(p1), c2 = std::cos(p2), s1 = std::sin(p1), s2 = std::sin(p2);
  Lc[0] = (c1 - c2 - D * s1) / D;
  Lc[1] = (c2 - c1 + D * s2) / D;
  Ls[0] = (s1 - s2 + D * c1) / D;
  Ls[1] = (s2 - s1 - D * c2) / D;
}
} // namespace

void FiniteElement2s13MFRMindlin::computeNR_13() { fillCoupling(*NR_ij[0][2], 0); }
void FiniteElement2s13MFRMindlin::computeNR_23() { fillCoupling(*NR_ij[1][2], 1); }

// Mass integral of the in-plane coordinate (x for component 0, otherwise y) times each node's w
// shape function. The lever arm raises the radial weight to r². Entries for α and β are not
// written.
void FiniteElement2s13MFRMindlin::fillCoupling(RowVec &v, int component) const {
  const double r1 = corners(0), p1 = corners(1), r2 = corners(2), p2 = corners(3);
  const RadialMoments M(r1, r2);
  const double h[3] = {d0, d1, d2};
  double Lc[2], Ls[2];
  angularFirstMoments(p1, p2, Lc, Ls);
  const double *L = component == 0 ? Lc : Ls;
  for (int k = 0; k < 4; ++k)
    v(3 * k) = density * M.integral(h, 3, 2, shape(radialIndex[k]), Radial::One) * L[angularIndex[k]];
}

} // namespace JorvakFlexibleBody
