/*
 * Turns the end values and slopes of two bending directions into polynomial coefficients, combines
 * these along the element frame and integrates them. Data runs one way: the shared transformation
 * supplies end values, frame vectors and rates, from which come w1coef and w2coef, then the wh
 * coefficients, their Jacobians and last the integrals. Results stay in members, so a step without
 * arguments works on whatever earlier steps left there. The torsional integrals stay zero until
 * setGauss has succeeded.
 */
#include "modules/flexiblebody/rcm/weight_33_rcm.h"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "modules/flexiblebody/rcm/small_dense.h"


using talvix::SymMat;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using namespace rcm_dense;

namespace {

using talvix::Mat4x16;
using talvix::Vec16;
using talvix::Vec4;

Vec4 vec4(double a, double b, double c, double d) {
  Vec4 v;
  v(0) = a;
  v(1) = b;
  v(2) = c;
  v(3) = d;
  return v;
}

// A·c for a 4 × 16 A and c of 16.
Vec4 apply(const Mat4x16 &A, const Vec &c) {
  // The sums add into r without clearing it, which relies on a default-constructed Vec4 starting
  // at zero; slopeRow counts on the same for Vec16.
  Vec4 r;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 16; ++k) r(i) += A(i, k) * c(k);
  return r;
}

Vec4 comb(double a, const Vec4 &x, double b, const Vec4 &y) {
  Vec4 r;
  for (int i = 0; i < 4; ++i) r(i) = a * x(i) + b * y(i);
  return r;
}

// c ⊗ r: 4 × 16 from a column of 4 and a row of 16.
Mat4x16 outer4(const Vec4 &c, const Fix<1, 16> &r) {
  Mat4x16 M;
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 16; ++k) M(i, k) = c(i) * r(0, k);
  return M;
}

// φ'(s)·A for a 4 × 16 A: a row of 16 as a vector.
Vec16 slopeRow(double s, const Mat4x16 &A) {
  // Derivatives of s⁵, s⁴, s³ and s²; they vanish at s = 0, so the whole row is zero there.
  const double dphi[4] = {5 * s * s * s * s, 4 * s * s * s, 3 * s * s, 2 * s};
  Vec16 r;
  for (int k = 0; k < 16; ++k)
    for (int i = 0; i < 4; ++i) r(k) += dphi[i] * A(i, k);
  return r;
}

double dot16(const Vec16 &a, const Vec &b) {
  double v = 0;
  for (int i = 0; i < 16; ++i) v += a(i) * b(i);
  return v;
}

// Gives the vector a 16 × 1 shape so that it can stand in products such as mul(nqI, qIt).
Fix<16, 1> asMatCol(const Vec &v) {
  Fix<16, 1> M;
  for (int i = 0; i < 16; ++i) M(i, 0) = v(i);
  return M;
}

Fix<3, 1> asMatCol(const Vec3 &v) {
  Fix<3, 1> M;
  for (int i = 0; i < 3; ++i) M(i, 0) = v(i);
  return M;
}

} // namespace

// l0h2_ and l0h3_ are taken as l0² and l0³ without a check, and the higher powers are built from
// them in declaration order: l0h5 has to be set before l0h7, and so on. tf must be non-null and
// already hold V, because computewcoefPosD reads it here. l0 must not be zero, since computewcoef
// divides by its powers.
Weight33RCM::Weight33RCM(double l0_, double l0h2_, double l0h3_, std::shared_ptr<Trafo33RCM> tf_)
    : tf(std::move(tf_)), l0(l0_), l0h2(l0h2_), l0h3(l0h3_), l0h4(l0_ * l0h3_), l0h5(l0h3_ * l0h2_),
      l0h7(l0h5 * l0h2_), l0h9(l0h7 * l0h2_), l0h11(l0h9 * l0h2_), vvtwwt(4), vxvtwxwt(4), TomgqItqIt(16),
      halfl0(0.5 * l0_) {
  // The constant integrals of the basis (odd powers vanish).
  vvt(1) = l0h5 / 80;
  // An even power sⁿ integrates to 2·(l0/2)ⁿ⁺¹/(n + 1) over the element: s⁴ gives l0⁵/80 and s²
  // gives l0³/12. The other divisors follow from the same rule.
  vvt(3) = l0h3 / 12;
  vxvt(0) = 0.0625 * l0h5;
  vxvt(2) = 0.25 * l0h3;
  xvvt(0) = l0h7 / 448;
  xvvt(2) = l0h5 / 80;
  xvxvt(1) = l0h5 / 20;
  xvxvt(3) = l0h3 / 6;
  vvtwwt(0, 0) = l0h11 / 11264;
  // Both entries integrate s⁸, once as s⁵·s³ and once as s⁴·s⁴. In a symmetric matrix one of each
  // mirrored pair is enough.
  vvtwwt(0, 2) = vvtwwt(1, 1) = l0h9 / 2304;
  vvtwwt(1, 3) = vvtwwt(2, 2) = l0h7 / 448;
  vvtwwt(3, 3) = l0h5 / 80;
  vxvtwxwt(0, 0) = 25 * l0h9 / 2304;
  vxvtwxwt(0, 2) = 15 * l0h7 / 448;
  // The factors of φ' enter here: (4s³)² = 16·s⁶, and 16/448 = 1/28.
  vxvtwxwt(1, 1) = l0h7 / 28;
  vxvtwxwt(1, 3) = l0h5 / 10;
  vxvtwxwt(2, 2) = 9 * l0h5 / 80;
  vxvtwxwt(3, 3) = l0h3 / 3;
  computewcoefPosD();
  computedpS();
}

Weight33RCM::~Weight33RCM() = default;

// Row n − 1 of each table holds the n-point rule, and the copy loop stops before the zeros that
// pad it. As the resize precedes the range check, a rejected n also wipes the earlier rule, and
// computeT then yields zeros.
void Weight33RCM::setGauss(int n) {
  xGauss <<= Vec(n < 0 ? 0 : n);
  wGauss <<= Vec(n < 0 ? 0 : n);
  if (n < 1 || n > 5) throw std::runtime_error("(Weight33RCM::setGauss): Maximum of 5 Gauss points supported");
  static const double x[5][5] = {{0},
                                 {-0.57735026918962576, 0.57735026918962576},
                                 {-0.77459666924148338, 0, 0.77459666924148338},
                                 {-0.86113631159405258, -0.33998104358485626, 0.33998104358485626, 0.86113631159405258},
                                 {-0.90617984593866399, -0.53846931010568309, 0, 0.53846931010568309, 0.90617984593866399}};
  static const double w[5][5] = {{2},
                                 {1, 1},
                                 {0.55555555555555556, 0.88888888888888889, 0.55555555555555556},
                                 {0.34785484513745386, 0.65214515486254614, 0.65214515486254614, 0.34785484513745386},
                                 {0.23692688505618909, 0.47862867049936647, 0.56888888888888889, 0.47862867049936647,
                                  0.23692688505618909}};
  for (int i = 0; i < n; ++i) {
    xGauss(i) = x[n - 1][i];
    wGauss(i) = w[n - 1][i];
  }
}

// Splits w into an odd part (s⁵, s³), fixed by a − b and c + d, and an even part (s⁴, s²), fixed
// by a + b and c − d. With l0 = 2, a = b = 1 and c = d = 0 the result is (0, −1, 0, 2): w = 2s² −
// s⁴, which is 1 with zero slope at s = ±1.
Vec4 Weight33RCM::computewcoef(double a, double b, double c, double d) const {
  return vec4((4 * l0 * (c + d) + 24 * (a - b)) / l0h5, (-2 * l0 * (c - d) - 8 * (a + b)) / l0h4,
              (-l0 * (c + d) - 10 * (a - b)) / l0h3, (l0 * (c - d) + 8 * (a + b)) / (2 * l0h2));
}

talvix::Vec2 Weight33RCM::computew(const Vec4 &c, double s) const {
  talvix::Vec2 r;
  // Horner form; the outer factors s² here and s below make value and slope vanish at the middle.
  r(0) = (((c(0) * s + c(1)) * s + c(2)) * s + c(3)) * s * s;
  r(1) = (2 * c(3) + (3 * c(2) + (4 * c(1) + 5 * c(0) * s) * s) * s) * s;
  return r;
}

// Odd powers cancel over the symmetric range, so c(0) and c(2) drop out here. For w = 2s² − s⁴ and
// l0 = 2 this gives −32/80 + 16/12 ≈ 0.933.
double Weight33RCM::intv(const Vec4 &c) const { return c(1) * l0h5 / 80 + c(3) * l0h3 / 12; }
double Weight33RCM::intvx(const Vec4 &c) const { return 0.0625 * c(0) * l0h5 + 0.25 * c(2) * l0h3; }
double Weight33RCM::intxv(const Vec4 &c) const { return c(0) * l0h7 / 448 + c(2) * l0h5 / 80; }
double Weight33RCM::intxvx(const Vec4 &c) const { return c(1) * l0h5 / 20 + c(3) * l0h3 / 6; }

// This is cᵀ·vvtwwt·d written out, so c and d may be swapped.
double Weight33RCM::intvw(const Vec4 &c, const Vec4 &d) const {
  return c(0) * d(0) * l0h11 / 11264 + (c(0) * d(2) + c(2) * d(0) + c(1) * d(1)) * l0h9 / 2304 +
         (c(1) * d(3) + c(3) * d(1) + c(2) * d(2)) * l0h7 / 448 + c(3) * d(3) * l0h5 / 80;
}

double Weight33RCM::intvxwx(const Vec4 &c, const Vec4 &d) const {
  return 25 * c(0) * d(0) * l0h9 / 2304 + (15 * c(2) * d(0) / 448 + c(1) * d(1) / 28 + 15 * c(0) * d(2) / 448) * l0h7 +
         (9 * c(2) * d(2) / 80 + c(1) * d(3) / 10 + c(3) * d(1) / 10) * l0h5 + c(3) * d(3) * l0h3 / 3;
}

// Squares w'' − k = 20c(0)s³ + 12c(1)s² + 6c(2)s + (2c(3) − k) and keeps the even powers. The
// coefficients (0, 0, 0, k/2) have curvature k everywhere and give 0.
double Weight33RCM::intvxxvxx(const Vec4 &c, double k) const {
  return (k * k - 4 * k * c(3) + 4 * c(3) * c(3)) * l0 + (9 * c(1) * c(1) / 5 + 3 * c(0) * c(2)) * l0h5 +
         25 * c(0) * c(0) / 28 * l0h7 + (4 * c(1) * c(3) + 3 * c(2) * c(2) - 2 * c(1) * k) * l0h3;
}

// The product vvtwwt·c: its scalar product with d equals intvw(c, d), and it is half the gradient
// of intvw(c, c).
Vec4 Weight33RCM::intvwwt(const Vec4 &c) const {
  return vec4(c(0) * l0h11 / 11264 + c(2) * l0h9 / 2304, c(1) * l0h9 / 2304 + c(3) * l0h7 / 448,
              c(0) * l0h9 / 2304 + c(2) * l0h7 / 448, c(1) * l0h7 / 448 + c(3) * l0h5 / 80);
}

Vec4 Weight33RCM::intvxwxwt(const Vec4 &c) const {
  return vec4(25 * c(0) * l0h9 / 2304 + 15 * c(2) * l0h7 / 448, c(1) * l0h7 / 28 + c(3) * l0h5 / 10,
              15 * c(0) * l0h7 / 448 + 9 * c(2) * l0h5 / 80, c(1) * l0h5 / 10 + c(3) * l0h3 / 3);
}

// Half the gradient of intvxxvxx by c. k appears just in the entries of s⁴ and s², whose second
// derivatives are even.
Vec4 Weight33RCM::intvxxwxxwt(const Vec4 &c, double k) const {
  return vec4(25 * c(0) * l0h7 / 28 + 1.5 * c(2) * l0h5, 9 * c(1) * l0h5 / 5 + (2 * c(3) - k) * l0h3,
              1.5 * c(0) * l0h5 + 3 * c(2) * l0h3, (4 * c(3) - 2 * k) * l0 + 2 * c(1) * l0h3);
}

// be(3…6) belong to the first direction and be(7…10) to the second, each ordered as computewcoef
// expects: both end values, then both slopes.
void Weight33RCM::computewcoefPos() {
  const Vec &be = tf->getbe();
  w1coef = computewcoef(be(3), be(4), be(5), be(6));
  w2coef = computewcoef(be(7), be(8), be(9), be(10));
}

// The coefficients are linear in the end values, so the same formula applied to the rates gives
// the rates of the coefficients.
void Weight33RCM::computewcoefVel() {
  const Vec &bet = tf->getbet();
  w1tcoef = computewcoef(bet(3), bet(4), bet(5), bet(6));
  w2tcoef = computewcoef(bet(7), bet(8), bet(9), bet(10));
}

void Weight33RCM::computewcoefPosD() {
  const auto &V = tf->getV();
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) {
      // Each weight depends on its own four end coordinates: columns 7…10 for the first, 11…14 for
      // the second.
      w1coefqI(i, 7 + k) = V(i, k);
      w2coefqI(i, 11 + k) = V(i, k);
    }
}

void Weight33RCM::computewhcoefPos() {
  computewcoefPos();
  wh1coef = comb(tf->getnntil(), w1coef, tf->getnbtil(), w2coef);
  wh2coef = comb(tf->getbntil(), w1coef, tf->getbbtil(), w2coef);
}

// Product rule on the sums in computewhcoefPos. It refreshes none of its inputs: w1coef, w2coef
// and their rates must belong to the current state, or two states get mixed silently.
void Weight33RCM::computewhcoefVel() {
  const Trafo33RCM &T = *tf;
  for (int i = 0; i < 4; ++i) {
    wh1tcoef(i) = T.getnntilt() * w1coef(i) + T.getnbtilt() * w2coef(i) + T.getnntil() * w1tcoef(i) +
                  T.getnbtil() * w2tcoef(i);
    wh2tcoef(i) = T.getbntilt() * w1coef(i) + T.getbbtilt() * w2coef(i) + T.getbntil() * w1tcoef(i) +
                  T.getbbtil() * w2tcoef(i);
  }
}

// A selector for entries 3, 4 and 5 of qI: multiplying a 3 × 3 derivative by dpS spreads it over
// 16 columns, with zeros elsewhere.
void Weight33RCM::computedpS() {
  dpS(0, 3) = dpS(1, 4) = dpS(2, 5) = 1;
  dpSH = transposed(dpS);
}

void Weight33RCM::computewhcoefPosD() {
  computewhcoefPos();
  const Trafo33RCM &T = *tf;
  tqI = mul(asMat(T.gettq()), dpS);
  nqI = mul(asMat(T.getnq()), dpS);
  bqI = mul(asMat(T.getbq()), dpS);
  ntilqI = mul(asMat(T.getntilq()), dpS);
  btilqI = mul(asMat(T.getbtilq()), dpS);
  // The derivative of the scalar product n·ntil is nᵀ·ntilqI + ntilᵀ·nqI, a row of 16; the next
  // three follow the same pattern.
  nntilqI = sum(mul(asRow(T.getn()), ntilqI), mul(asRow(T.getntil()), nqI));
  nbtilqI = sum(mul(asRow(T.getn()), btilqI), mul(asRow(T.getbtil()), nqI));
  bntilqI = sum(mul(asRow(T.getb()), ntilqI), mul(asRow(T.getntil()), bqI));
  bbtilqI = sum(mul(asRow(T.getb()), btilqI), mul(asRow(T.getbtil()), bqI));
  wh1coefqI = sum(outer4(w1coef, nntilqI), outer4(w2coef, nbtilqI), scaled(T.getnntil(), w1coefqI),
                   scaled(T.getnbtil(), w2coefqI));
  wh2coefqI = sum(outer4(w1coef, bntilqI), outer4(w2coef, bbtilqI), scaled(T.getbntil(), w1coefqI),
                   scaled(T.getbbtil(), w2coefqI));
}

// The order of the first three calls is binding: computewhcoefVel needs the coefficients from
// computewhcoefPosD and the rates from computewcoefVel. The transformation must already hold
// position and velocity quantities.
void Weight33RCM::computewhcoefVelD() {
  computewhcoefPosD();
  computewcoefVel();
  computewhcoefVel();
  const Trafo33RCM &T = *tf;
  talvix::Mat3x16 ntilqIDt, btilqIDt;
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) {
      // Writing columns 3…5 directly has the effect of a product with dpS.
      tqIDt(i, 3 + k) = T.gettqt()(i, k);
      nqIDt(i, 3 + k) = T.getnqt()(i, k);
      bqIDt(i, 3 + k) = T.getbqt()(i, k);
      ntilqIDt(i, 3 + k) = T.getntilqt()(i, k);
      btilqIDt(i, 3 + k) = T.getbtilqt()(i, k);
    }
  const auto nT = asRow(T.getn()), bT = asRow(T.getb()), ntilT = asRow(T.getntil()), btilT = asRow(T.getbtil());
  const auto ntT = asRow(T.getnt()), btT = asRow(T.getbt()), ntiltT = asRow(T.getntilt()), btiltT = asRow(T.getbtilt());
  // Derivative by qI of the rate n'·ntil + n·ntil', hence four products.
  const auto Dnntil = sum(mul(ntilT, nqIDt), mul(ntT, ntilqI), mul(ntiltT, nqI), mul(nT, ntilqIDt));
  const auto Dnbtil = sum(mul(btilT, nqIDt), mul(ntT, btilqI), mul(btiltT, nqI), mul(nT, btilqIDt));
  const auto Dbntil = sum(mul(ntilT, bqIDt), mul(btT, ntilqI), mul(ntiltT, bqI), mul(bT, ntilqIDt));
  const auto Dbbtil = sum(mul(btilT, bqIDt), mul(btT, btilqI), mul(btiltT, bqI), mul(bT, btilqIDt));
  // Two of the eight product-rule terms drop out, because w1tcoef and w2tcoef depend on the end
  // rates and not on qI.
  wh1tcoefqI = sum(outer4(w1coef, Dnntil), outer4(w2coef, Dnbtil), scaled(T.getnntilt(), w1coefqI),
                    scaled(T.getnbtilt(), w2coefqI), outer4(w1tcoef, nntilqI), outer4(w2tcoef, nbtilqI));
  wh2tcoefqI = sum(outer4(w1coef, Dbntil), outer4(w2coef, Dbbtil), scaled(T.getbntilt(), w1coefqI),
                    scaled(T.getbbtilt(), w2coefqI), outer4(w1tcoef, bntilqI), outer4(w2tcoef, bbtilqI));
  // The rates of step 6 and 7 formed from qIt.
  const auto qIt = asMatCol(T.getqIt());
  const auto nqIH = transposed(nqI), bqIH = transposed(bqI);
  const auto n = asMatCol(T.getn()), b = asMatCol(T.getb()), ntil = asMatCol(T.getntil()), btil = asMatCol(T.getbtil());
  const auto ntilqtT = transposed(asMat(T.getntilqt())), btilqtT = transposed(asMat(T.getbtilqt())),
            nqtT = transposed(asMat(T.getnqt())), bqtT = transposed(asMat(T.getbqt()));
  // The same four products as Dnntil in column form, with the rates of n and ntil taken as nqI·qIt
  // and ntilqI·qIt. The inner products with qIt come first, so no 16 × 16 matrix is formed.
  const auto Enntil = sum(mul(dpSH, mul(ntilqtT, n)), mul(transposed(ntilqI), mul(nqI, qIt)),
                          mul(dpSH, mul(nqtT, ntil)), mul(nqIH, mul(ntilqI, qIt)));
  const auto Enbtil = sum(mul(dpSH, mul(btilqtT, n)), mul(transposed(btilqI), mul(nqI, qIt)),
                          mul(dpSH, mul(nqtT, btil)), mul(nqIH, mul(btilqI, qIt)));
  const auto Ebntil = sum(mul(dpSH, mul(ntilqtT, b)), mul(transposed(ntilqI), mul(bqI, qIt)),
                          mul(dpSH, mul(bqtT, ntil)), mul(bqIH, mul(ntilqI, qIt)));
  const auto Ebbtil = sum(mul(dpSH, mul(btilqtT, b)), mul(transposed(btilqI), mul(bqI, qIt)),
                          mul(dpSH, mul(bqtT, btil)), mul(bqIH, mul(btilqI, qIt)));
  const double nnt = mul(nntilqI, qIt)(0, 0), nbt = mul(nbtilqI, qIt)(0, 0), bnt = mul(bntilqI, qIt)(0, 0),
               bbt = mul(bbtilqI, qIt)(0, 0);
  const auto w1t = apply(w1coefqI, T.getqIt()), w2t = apply(w2coefqI, T.getqIt());
  // Time derivative of wh1coefqI; w1coefqI and w2coefqI are constant and add no terms of their
  // own.
  wh1coefqIDt = sum(outer4(w1coef, transposed(Enntil)), outer4(w2coef, transposed(Enbtil)), scaled(nnt, w1coefqI),
                    scaled(nbt, w2coefqI), outer4(w1t, nntilqI), outer4(w2t, nbtilqI));
  wh2coefqIDt = sum(outer4(w1coef, transposed(Ebntil)), outer4(w2coef, transposed(Ebbtil)), scaled(bnt, w1coefqI),
                    scaled(bbt, w2coefqI), outer4(w1t, bntilqI), outer4(w2t, bbtilqI));
}

// Evaluates one position s and overwrites the previous result; w1coef, w2coef and w2tcoef must be
// current. At s = 0 the slopes vanish and omgt reduces to ad − sb·gd.
void Weight33RCM::computeomgt(double s) {
  const Trafo33RCM &T = *tf;
  const double beta = T.gettheta()(1), sb = std::sin(beta), cb = std::cos(beta);
  const double ad = T.getthetat()(0), bd = T.getthetat()(1), gd = T.getthetat()(2), taud = T.getk0t();
  const double w1x = computew(w1coef, s)(1), w2x = computew(w2coef, s)(1), w2tx = computew(w2tcoef, s)(1);
  const Vec16 p1 = slopeRow(s, w1coefqI), p2 = slopeRow(s, w2coefqI);
  omgt = s * taud + ad + cb * bd * w2x + sb * w2tx - (w2tx + gd) * (cb * w1x + sb);
  const double a1 = -(gd + w2tx) * (cb - sb * w1x);
  for (int k = 0; k < 16; ++k) omgtqI(k) = a1 * (p1(k) + (k == 4)) + cb * bd * p2(k) + (k == 4) * (cb * w2tx - sb * bd * w2x);
  // omgt is linear in the rates: places 3, 4, 5 and 15 stand for ad, bd, gd and taud, and p2
  // carries w2tx. With matching rates, omgtqIt·qIt gives omgt again.
  for (int k = 0; k < 16; ++k)
    omgtqIt(k) = -(cb * w1x + sb) * (p2(k) + (k == 5)) + (k == 3) + sb * p2(k) + s * (k == 15) + cb * w2x * (k == 4);
  const double p1q = dot16(p1, T.getqIt()), p2q = dot16(p2, T.getqIt());
  for (int k = 0; k < 16; ++k)
    omgtqItDtH(k) = -(p1q + bd) * (cb - sb * w1x) * (p2(k) + (k == 5)) + cb * bd * p2(k) +
                    (cb * p2q - sb * w2x * bd) * (k == 4);
}

void Weight33RCM::computeT() {
  // The loop below accumulates, so results of the last state have to be cleared first.
  Tomg = 0;
  for (int k = 0; k < 16; ++k) {
    TomgqI(k) = TomgqItDt(k) = 0;
    for (int j = 0; j <= k; ++j) TomgqItqIt(k, j) = 0;
  }
  const Vec &qIt = tf->getqIt();
  for (int i = 0; i < wGauss.size(); ++i) {
    // l0/2 scales both point and weight from [−1, 1] to the element. One point samples just the
    // middle and gives Tomg = l0·omgt². Five points are exact up to degree 9, whereas omgt² can
    // reach degree 16 through w2tx·w1x, so the integral is approximate in general.
    computeomgt(halfl0 * xGauss(i));
    const double g = halfl0 * wGauss(i);
    Tomg += g * omgt * omgt;
    const double Iq = dot16(omgtqI, qIt);
    for (int k = 0; k < 16; ++k) {
      TomgqI(k) += g * omgt * omgtqI(k);
      // One triangle is enough for the symmetric matrix.
      for (int j = 0; j <= k; ++j) TomgqItqIt(k, j) += g * omgtqIt(k) * omgtqIt(j);
      TomgqItDt(k) += g * (omgtqIt(k) * Iq + omgt * omgtqItDtH(k));
    }
  }
}

// Expects the wh coefficients and their rates in place. k10 and k20 are read at call time, so a
// change to them shows from the next evaluation.
void Weight33RCM::computeint() {
  computeT();
  const talvix::Vec4 &wh1 = wh1coef, &wh2 = wh2coef, &wh1t = wh1tcoef, &wh2t = wh2tcoef;
  intw1 = intv(wh1);
  intw2 = intv(wh2);
  intw1t = intv(wh1t);
  intw2t = intv(wh2t);
  intxw1 = intxv(wh1);
  intxw2 = intxv(wh2);
  intxw1t = intxv(wh1t);
  intxw2t = intxv(wh2t);
  intw1tw1 = intvw(wh1t, wh1);
  intw1tw2 = intvw(wh1t, wh2);
  intw1tw1t = intvw(wh1t, wh1t);
  intw1w1 = intvw(wh1, wh1);
  intw1w2t = intvw(wh1, wh2t);
  intw1w2 = intvw(wh1, wh2);
  intw2tw2t = intvw(wh2t, wh2t);
  intw2tw2 = intvw(wh2t, wh2);
  intw2w2 = intvw(wh2, wh2);
  intw1tw2t = intvw(wh1t, wh2t);
  intw1xw1x = intvxwx(wh1, wh1);
  intw2xw2x = intvxwx(wh2, wh2);
  intw1xxk = intvxxvxx(wh1, k10);
  intw2xxk = intvxxvxx(wh2, k20);
}

// Each step reads what the one before it stored, so the transformation comes first and the
// φ-integrals follow the coefficients.
void Weight33RCM::computeintD(const Vec &qG, const Vec &qGt) {
  tf->computeTrafo(qG, qGt);
  computewhcoefVelD();
  computeint();
  intw1phi = intvwwt(wh1coef);
  intw1tphi = intvwwt(wh1tcoef);
  intw2phi = intvwwt(wh2coef);
  intw2tphi = intvwwt(wh2tcoef);
  intw1xxphixx = intvxxwxxwt(wh1coef, k10);
  intw2xxphixx = intvxxwxxwt(wh2coef, k20);
  intw1xphix = intvxwxwt(wh1coef);
  intw2xphix = intvxwxwt(wh2coef);
}

void Weight33RCM::computewcoefPos(const Vec &qG) {
  tf->computeqI(qG);
  computewcoefPos();
}

// Refreshes the rate coefficients alone; w1coef and w2coef keep their earlier state.
void Weight33RCM::computewcoefVel(const Vec &qG, const Vec &qGt) {
  tf->computezI(qG, qGt);
  computewcoefVel();
}

void Weight33RCM::computewhcoefPos(const Vec &qG) {
  tf->computeqI(qG);
  computewhcoefPos();
}

void Weight33RCM::computewhcoefVel(const Vec &qG, const Vec &qGt) {
  tf->computeCOSYt(qG, qGt);
  computewhcoefPos();
  computewcoefVel();
  computewhcoefVel();
}

void Weight33RCM::computewhcoefPosD(const Vec &qG) {
  tf->computeJIG(qG);
  computewhcoefPosD();
}

// Leaves out the wh Jacobians and the φ-integrals, which keep the state of their last computation.
// computeT manages without them, using w1coefqI and w2coefqI from construction.
void Weight33RCM::computeint(const Vec &qG, const Vec &qGt) {
  computewhcoefVel(qG, qGt);
  computeint();
}

} // namespace JorvakFlexibleBody
