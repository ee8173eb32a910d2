/*
 * Turns global element coordinates into internal ones by solving eleven equations for be, whose
 * first three entries are the frame angles and whose other eight are the end values and slopes of
 * the two bending polynomials. The frame, reference point, strain and torsion are then read off
 * that solution. The Jacobian solves a linear system with the matrix dF/dbe, and its time
 * derivative solves another with the same stored factors. Intermediate results pass between the
 * steps through members, so each step relies on the earlier ones having run for the same state.
 * The last be also survives as the start of the next solve.
 */
#include "modules/flexiblebody/rcm/trafo_33_rcm.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "kernel/numerics/epsroot.h"
#include "modules/flexiblebody/rcm/position_function.h"
#include "modules/flexiblebody/rcm/small_dense.h"

using talvix::SqrMat3;
using talvix::Vec;
using talvix::Vec3;

namespace JorvakFlexibleBody {

using namespace rcm_dense;


// Fills the entries of startSystem and residualJacobian that depend on l0 alone. The
// state-dependent ones are written by computes0 and computebeqG, which leave the constants set
// here untouched. be starts at zero, which makes the first computebe use the linearised start.
Trafo33RCM::Trafo33RCM(std::shared_ptr<RevCardan> angles_, double l0_)
    : angles(std::move(angles_)), l0(l0_), l0h2(l0_ * l0_), l0h3(l0h2 * l0_), l0h4(l0h3 * l0_), l0h5(l0h4 * l0_),
      lq(0.25 * l0_), lqh2(lq * lq), lqh3(lq * lqh2), be(11), residualFactor(), residualPivots(), JIG(16), JIGt(16),
      qIt(16), bet(11) {
  auto &S = startSystem;
  S(0, 2) = -1;
  S(0, 3) = 1;
  S(1, 6) = -1;
  S(1, 7) = 1;
  // Weights of end values and slopes (left, right, left, right) in the quarter-point sum w(−l0/4)
  // + w(l0/4), and in r5 the difference w(l0/4) − w(−l0/4). For w = s² the sum gives 0.4375·l0²/2
  // − 6·l0²/64 = l0²/8, which is twice (l0/4)².
  const double r4[4] = {0.4375, 0.4375, 3 * l0 * 0.015625, -3 * l0 * 0.015625};
  const double r5[4] = {-0.265625, 0.265625, -3 * l0 * 0.0078125, -3 * l0 * 0.0078125};
  for (int k = 0; k < 4; ++k) {
    S(4, k) = S(6, 4 + k) = r4[k];
    S(5, k) = S(7, 4 + k) = r5[k];
  }
  // V has to be filled before the quarter-point rows of the residual Jacobian are built from it.
  computeV();
  auto &R = residualJacobian;
  R(0, 0) = 1;
  R(1, 1) = 1;
  R(1, 5) = R(1, 6) = 0.5;
  R(2, 2) = 1;
  R(2, 9) = R(2, 10) = 0.5;
  R(3, 6) = 1;
  R(3, 5) = -1;
  R(4, 10) = 1;
  R(4, 9) = -1;
  for (int k = 0; k < 4; ++k) {
    // The same quarter-point sums and differences expressed through V: only even powers survive in
    // the sum, 2·(c1·lq⁴ + c3·lq²), and only odd ones in the difference, 2·(c0·lq⁵ + c2·lq³).
    R(7, 3 + k) = R(9, 7 + k) = 2 * lqh2 * (lqh2 * V(1, k) + V(3, k));
    R(8, 3 + k) = R(10, 7 + k) = 2 * lqh3 * (lqh2 * V(0, k) + V(2, k));
  }
  // Columns from 11 on belong to qG, so column 11 + j is coordinate j: 14 and 24 are the first
  // angles of the two nodes, qG(3) and qG(13).
  R(0, 14) = R(0, 24) = 0.5;
  R(1, 15) = R(1, 25) = 0.5;
  R(2, 16) = R(2, 26) = 0.5;
  R(3, 15) = -1;
  R(3, 25) = 1;
  R(4, 16) = -1;
  R(4, 26) = 1;
  R(7, 17) = R(7, 18) = 1;
  R(8, 17) = -1;
  R(8, 18) = 1;
  R(9, 19) = R(9, 20) = 1;
  R(10, 19) = -1;
  R(10, 20) = 1;
  computedrRdrL();
  for (int k = 0; k < 3; ++k) thetabe(k, k) = 1;
  correction = std::make_unique<PositionFunction>(angles, l0, Vec3(), Vec3(), 0, 0, 0, 0, drT);
  correctionJacobian = std::make_unique<PositionJacobian>(angles, l0, drT, thetabe);
}

// Defined here because the header only forward-declares PositionFunction and PositionJacobian, and
// unique_ptr needs the complete types to delete them.
Trafo33RCM::~Trafo33RCM() = default;

// V maps left value, right value, left slope and right slope to the coefficients c0…c3. For w = s²
// the inputs are l0²/4, l0²/4, −l0 and l0; the last row then gives 1 + 1 − 1/2 − 1/2 = 1, and the
// other rows give 0.
void Trafo33RCM::computeV() {
  const double v[4][4] = {{24 / l0h5, -24 / l0h5, 4 / l0h4, 4 / l0h4},
                          {-8 / l0h4, -8 / l0h4, -2 / l0h3, 2 / l0h3},
                          {-10 / l0h3, 10 / l0h3, -1 / l0h2, -1 / l0h2},
                          {4 / l0h2, 4 / l0h2, 1 / (2 * l0), -1 / (2 * l0)}};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k) V(i, k) = v[i][k];
}

// Constant derivatives of r1 + r2 and r2 − r1 with respect to qG. Being constant, they contribute
// no rate terms in computeJIGt.
void Trafo33RCM::computedrRdrL() {
  for (int k = 0; k < 3; ++k) {
    rSumqG(k, k) = rSumqG(k, 10 + k) = 1;
    rDiffqG(k, k) = -1;
    rDiffqG(k, 10 + k) = 1;
  }
}

// Stores the chord r2 − r1, which the correction, the strain and the Jacobians read later, so it
// must be refreshed before computebe.
void Trafo33RCM::computeprelim(const Vec &qG) {
  for (int k = 0; k < 3; ++k) drT(k) = qG(10 + k) - qG(k);
}

// Linearises the correction about the mean of the node angles and solves eight equations for the
// end values and slopes. The three frame angles follow by back substitution. Needs drT from
// computeprelim.
talvix::Vec11 Trafo33RCM::computes0(const Vec &qG) {
  Vec3 thm;
  for (int k = 0; k < 3; ++k) thm(k) = 0.5 * (qG(3 + k) + qG(13 + k));
  const Vec3 nm = angles->computen(thm), bm = angles->computeb(thm), ntm = angles->computentil(thm),
             btm = angles->computebtil(thm);
  const SqrMat3 nqm = angles->computenq(thm), bqm = angles->computebq(thm);
  Vec3 dr;
  for (int k = 0; k < 3; ++k) dr(k) = drT(k);
  double p[3], qq[3];
  for (int k = 0; k < 3; ++k) {
    // Half the derivative of the chord's projection with respect to each angle. The half belongs
    // to the relation that a frame angle is the mean node angle minus half a sum of end slopes.
    p[k] = 0.5 * (dr(0) * nqm(0, k) + dr(1) * nqm(1, k) + dr(2) * nqm(2, k));
    qq[k] = 0.5 * (dr(0) * bqm(0, k) + dr(1) * bqm(1, k) + dr(2) * bqm(2, k));
  }
  const double s1 = std::sin(thm(1));
  auto &S = startSystem;
  for (int row = 2; row <= 3; ++row) {
    const Vec3 &v = row == 2 ? nm : bm;
    const double *pp = row == 2 ? p : qq;
    const double cn = dot(v, ntm), cb = dot(v, btm);
    const double r[8] = {-cn, cn, pp[1], pp[1], -cb, cb, s1 * pp[0] + pp[2], s1 * pp[0] + pp[2]};
    for (int k = 0; k < 8; ++k) S(row, k) = r[k];
  }
  S(0, 8) = qG(14) - qG(4);
  S(1, 8) = qG(15) - qG(5);
  S(2, 8) = dot(dr, nm);
  S(3, 8) = dot(dr, bm);
  S(4, 8) = qG(6) + qG(7);
  S(5, 8) = qG(7) - qG(6);
  S(6, 8) = qG(8) + qG(9);
  S(7, 8) = qG(9) - qG(8);
  // The solver works in place and column by column, so the system is copied and the constant rows
  // of startSystem survive for the next start.
  double A[8 * 8], x[8];
  for (int i = 0; i < 8; ++i) {
    x[i] = S(i, 8);
    for (int k = 0; k < 8; ++k) A[i + 8 * k] = S(i, k);
  }
  if (!luSolveInPlace<8>(A, 1, x))
    throw std::runtime_error("(TRAFO33RCM:computes0): Singular system of the linearised bending correction.");
  talvix::Vec11 s;
  for (int k = 0; k < 8; ++k) s(3 + k) = x[k];
  // s(1) has to be known before s(0), whose correction uses its sine.
  s(1) = ((qG(4) + qG(14)) - (x[2] + x[3])) / 2;
  s(2) = ((qG(5) + qG(15)) - (x[6] + x[7])) / 2;
  s(0) = ((qG(3) + qG(13)) - std::sin(s(1)) * (x[6] + x[7])) / 2;
  return s;
}

namespace {

double maxNorm11(const double *r) {
  double m = 0;
  // A NaN entry must not get lost in the maximum: std::max(m, x) returns m when the comparison is
  // false, so once m is NaN it stays NaN. Swapping the arguments would drop it.
  for (int k = 0; k < 11; ++k) m = std::isnan(r[k]) ? r[k] : std::max(m, std::fabs(r[k]));
  return m;
}

} // namespace

void Trafo33RCM::computebe(const Vec &qG) {
  correction->setState(part3(qG, 3), part3(qG, 13), qG(6), qG(7), qG(8), qG(9), drT);
  correctionJacobian->setChord(drT);
  const PositionFunction &F = *correction;
  const PositionJacobian &dF = *correctionJacobian;
  // Damped Newton from the previous solution (the linearised start the first time): a step
  // is halved until the residual's maximum norm falls (at most 50 times); converged at a
  // norm of 1e-10, failed after 10 iterations, on a residual that is not a number or when
  // the norm stalls.
  const double tol = 1e-10, macheps = 2.220446049250313e-16;
  double x[11], r[11], J[121], dx[11], xOld[11];
  double startNorm = 0;
  for (int k = 0; k < 11; ++k) startNorm += be(k) * be(k);
  // A solution of practically zero length counts as no solution. That covers a new object, and
  // also an element whose last solution was straight and unrotated.
  if (std::sqrt(startNorm) < Jorvak::epsroot) {
    const talvix::Vec11 s0 = computes0(qG);
    for (int k = 0; k < 11; ++k) x[k] = s0(k);
  } else
    for (int k = 0; k < 11; ++k) x[k] = be(k);
  F.evaluate(x, r);
  double norm = maxNorm11(r);
  bool converged = norm <= tol;
  for (int iter = 0; !converged && iter <= 10; ++iter) {
    dF.evaluate(x, J);
    for (int k = 0; k < 11; ++k) {
      dx[k] = r[k];
      xOld[k] = x[k];
    }
    // On success dx holds the Newton step in place of the residual. A singular matrix leaves
    // converged false and ends in the exception below.
    if (!luSolveInPlace<11>(J, 1, dx)) break;
    double alpha = 1, normNew = 1;
    for (int d = 0; d < 50; ++d) {
      for (int k = 0; k < 11; ++k) x[k] = xOld[k] - alpha * dx[k];
      F.evaluate(x, r);
      normNew = maxNorm11(r);
      // A NaN norm compares false, so a step into an undefined region is halved like one that
      // fails to reduce the residual.
      if (normNew < norm) break;
      alpha /= 2;
    }
    if (std::isnan(normNew) || std::fabs(norm - normNew) < macheps) {
      norm = normNew;
      break;
    }
    norm = normNew;
    converged = norm <= tol;
  }
  // The iteration works on the local x, so a failed solve throws with the previous be still in
  // place.
  if (!converged)
    throw std::runtime_error("(TRAFO33RCM:computebe): No convergence of Newton method during bending correction.");
  // One more step from the converged point: a start within the tolerance (1e-10) is taken
  // as it is, so states a small step apart (difference quotients, computedhdz's step of
  // 1.5e-8) would share one stale solution; the extra step brings the residual to rounding.
  dF.evaluate(x, J);
  // If this last factorisation fails, the already converged x is kept.
  if (luSolveInPlace<11>(J, 1, r))
    for (int k = 0; k < 11; ++k) x[k] -= r[k];
  for (int k = 0; k < 11; ++k) be(k) = x[k];
}

// Evaluates the frame and its angle derivatives at the solved angles, together with the four
// scalar products that the position equations and their derivatives share. Valid only after
// computebe.
void Trafo33RCM::computeCOSY() {
  theta = part3(be, 0);
  t = angles->computet(theta);
  n = angles->computen(theta);
  b = angles->computeb(theta);
  ntil = angles->computentil(theta);
  btil = angles->computebtil(theta);
  tq = angles->computetq(theta);
  nq = angles->computenq(theta);
  bq = angles->computebq(theta);
  ntilq = angles->computentilq(theta);
  btilq = angles->computebtilq(theta);
  nbtil = dot(n, btil);
  nntil = dot(n, ntil);
  bbtil = dot(b, btil);
  bntil = dot(b, ntil);
}

// The reference point is the midpoint of the nodes less half the summed end deflections, sn along
// n and sb along b. The strain compares the chord's projection on t with l0: a chord of 1.02·l0
// along a unit t gives 0.02.
void Trafo33RCM::computerSepstk0(const Vec &qG) {
  const double sn = (be(3) + be(4)) * nntil + (be(7) + be(8)) * nbtil;
  const double sb = (be(3) + be(4)) * bntil + (be(7) + be(8)) * bbtil;
  for (int k = 0; k < 3; ++k) rS(k) = 0.5 * (qG(k) + qG(10 + k) - sn * n(k) - sb * b(k));
  eps = (drT(0) * t(0) + drT(1) * t(1) + drT(2) * t(2)) / l0 - 1;
  k0 = ((qG(13) - qG(3)) - std::sin(theta(1)) * (be(10) - be(9))) / l0;
}

void Trafo33RCM::computeqI(const Vec &qG) {
  computeprelim(qG);
  computebe(qG);
  computeCOSY();
  computerSepstk0(qG);
}

// Differentiates the solved correction implicitly: dF/dbe · beqG = −dF/dqG, both blocks lying side
// by side in residualJacobian. Requires the frame and be of the current state, so computeqI comes
// first.
void Trafo33RCM::computebeqG() {
  nbe = mul(asMat(nq), thetabe);
  bbe = mul(asMat(bq), thetabe);
  ntilbe = mul(asMat(ntilq), thetabe);
  btilbe = mul(asMat(btilq), thetabe);
  nbtilbe = sum(mul(asRow(btil), nbe), mul(asRow(n), btilbe));
  nntilbe = sum(mul(asRow(ntil), nbe), mul(asRow(n), ntilbe));
  bbtilbe = sum(mul(asRow(btil), bbe), mul(asRow(b), btilbe));
  bntilbe = sum(mul(asRow(ntil), bbe), mul(asRow(b), ntilbe));
  auto &R = residualJacobian;
  R(0, 1) = 0.5 * std::cos(theta(1)) * (be(9) + be(10));
  R(0, 9) = R(0, 10) = 0.5 * std::sin(theta(1));
  const auto d = asRow(drT);
  // Rows 5 and 6 first get the part that acts through the frame angles. The direct derivatives
  // with respect to the end deflections be(3), be(4), be(7) and be(8) are added afterwards; since
  // the loop assigns the whole row, nothing accumulates between calls.
  const auto r5 = sum(scaled(-1, mul(d, nbe)), scaled(be(8) - be(7), nbtilbe), scaled(be(4) - be(3), nntilbe));
  const auto r6 = sum(scaled(-1, mul(d, bbe)), scaled(be(8) - be(7), bbtilbe), scaled(be(4) - be(3), bntilbe));
  for (int k = 0; k < 11; ++k) {
    R(5, k) = r5(0, k);
    R(6, k) = r6(0, k);
  }
  R(5, 4) += nntil;
  R(5, 3) -= nntil;
  R(5, 8) += nbtil;
  R(5, 7) -= nbtil;
  R(6, 4) += bntil;
  R(6, 3) -= bntil;
  R(6, 8) += bbtil;
  R(6, 7) -= bbtil;
  const auto n5 = mul(asRow(n), rDiffqG), b6 = mul(asRow(b), rDiffqG);
  for (int k = 0; k < 16; ++k) {
    R(5, 11 + k) = n5(0, k);
    R(6, 11 + k) = b6(0, k);
  }
  double rhs[11 * 16];
  for (int i = 0; i < 11; ++i) {
    for (int k = 0; k < 11; ++k) residualFactor[i + 11 * k] = R(i, k);
    for (int k = 0; k < 16; ++k) rhs[i + 11 * k] = R(i, 11 + k);
  }
  // The factors stay for the rates (computeJIGt solves with the same matrix).
  if (!luFactor<11>(residualFactor, residualPivots))
    throw std::runtime_error("(TRAFO33RCM:computebeqG): Singular Jacobian of the bending correction.");
  luSolve<11>(residualFactor, residualPivots, 16, rhs);
  for (int i = 0; i < 11; ++i)
    for (int k = 0; k < 16; ++k) beqG(i, k) = rhs[i + 11 * k];
}

// The frame depends on qG only through the three angles, so the first three rows of beqG suffice
// for the chain rule.
void Trafo33RCM::computeCOSYqG() {
  const auto Th = rows<0, 3>(beqG);
  tqG = mul(asMat(tq), Th);
  nqG = mul(asMat(nq), Th);
  bqG = mul(asMat(bq), Th);
  ntilqG = mul(asMat(ntilq), Th);
  btilqG = mul(asMat(btilq), Th);
  nntilqG = sum(mul(asRow(ntil), nqG), mul(asRow(n), ntilqG));
  nbtilqG = sum(mul(asRow(btil), nqG), mul(asRow(n), btilqG));
  bntilqG = sum(mul(asRow(ntil), bqG), mul(asRow(b), ntilqG));
  bbtilqG = sum(mul(asRow(btil), bqG), mul(asRow(b), btilqG));
}

namespace {

// Row i + row j of A.
Fix<1, 16> rowSum(const Fix<11, 16> &A, int i, int j) {
  Fix<1, 16> r;
  for (int k = 0; k < 16; ++k) r(0, k) = A(i, k) + A(j, k);
  return r;
}

} // namespace

void Trafo33RCM::computeJIG(const Vec &qG) {
  computeqI(qG);
  computebeqG();
  computeCOSYqG();
  const double sn = (be(3) + be(4)) * nntil + (be(7) + be(8)) * nbtil;
  const double sb = (be(3) + be(4)) * bntil + (be(7) + be(8)) * bbtil;
  // Gradients of sn and sb by the product rule: one part from the changing end deflections, one
  // from the changing frame products.
  const auto Sn = sum(scaled(nbtil, rowSum(beqG, 7, 8)), scaled(nntil, rowSum(beqG, 3, 4)),
                      scaled(be(7) + be(8), nbtilqG), scaled(be(3) + be(4), nntilqG));
  const auto Sb = sum(scaled(bbtil, rowSum(beqG, 7, 8)), scaled(bntil, rowSum(beqG, 3, 4)),
                      scaled(be(7) + be(8), bbtilqG), scaled(be(3) + be(4), bntilqG));
  const auto r02 =
      scaled(0.5, sum(rSumqG, scaled(-1, outer(n, Sn)), scaled(-sn, nqG), scaled(-1, outer(b, Sb)), scaled(-sb, bqG)));
  const auto r6 = scaled(1 / l0, sum(mul(asRow(drT), tqG), mul(asRow(t), rDiffqG)));
  const double s1 = std::sin(theta(1)), c1 = std::cos(theta(1));
  Fix<1, 16> r15;
  for (int k = 0; k < 16; ++k) r15(0, k) = (-s1 * (beqG(10, k) - beqG(9, k)) - c1 * (be(10) - be(9)) * beqG(1, k)) / l0;
  // The torsion also depends directly on the first node angles through (qG(13) − qG(3))/l0, in
  // addition to the path through be.
  r15(0, 3) -= 1 / l0;
  r15(0, 13) += 1 / l0;
  // Rows follow the order of qI. The strain sits at row 6, so be(0…2) go to rows 3…5 while
  // be(3…10) shift by one more to rows 7…14.
  for (int k = 0; k < 16; ++k) {
    for (int i = 0; i < 3; ++i) JIG(i, k) = r02(i, k);
    for (int i = 0; i < 3; ++i) JIG(3 + i, k) = beqG(i, k);
    JIG(6, k) = r6(0, k);
    for (int i = 3; i < 11; ++i) JIG(4 + i, k) = beqG(i, k);
    JIG(15, k) = r15(0, k);
  }
}

void Trafo33RCM::computezI(const Vec &qG, const Vec &qGt) {
  computeJIG(qG);
  for (int i = 0; i < 16; ++i) {
    double v = 0;
    for (int k = 0; k < 16; ++k) v += JIG(i, k) * qGt(k);
    qIt(i) = v;
  }
  rSt = part3(qIt, 0);
  thetat = part3(qIt, 3);
  epst = qIt(6);
  // Undoes the row shift of JIG: bet(3) comes from qIt(7), because qIt(6) is the strain rate.
  for (int k = 0; k < 3; ++k) bet(k) = qIt(3 + k);
  for (int k = 3; k < 11; ++k) bet(k) = qIt(4 + k);
  k0t = qIt(15);
}

// Every rate here needs thetat, which computezI provides. The matrices with suffix qt are rates of
// the angle derivatives, used in computeJIGt.
void Trafo33RCM::computeCOSYt(const Vec &qG, const Vec &qGt) {
  computezI(qG, qGt);
  tt = times(tq, thetat);
  nt = times(nq, thetat);
  bt = times(bq, thetat);
  ntilt = times(ntilq, thetat);
  btilt = times(btilq, thetat);
  tqt = angles->computetqt(theta, thetat);
  nqt = angles->computenqt(theta, thetat);
  bqt = angles->computebqt(theta, thetat);
  ntilqt = angles->computentilqt(theta, thetat);
  btilqt = angles->computebtilqt(theta, thetat);
  nbtilt = dot(nt, btil) + dot(btilt, n);
  nntilt = dot(nt, ntil) + dot(ntilt, n);
  bbtilt = dot(bt, btil) + dot(btilt, b);
  bntilt = dot(bt, ntil) + dot(ntilt, b);
}

// Differentiates the linear system of computebeqG in time. With R·beqG = Q this gives R·beqGt = Qt
// − Rt·beqG, and the product rule then yields the rates of the remaining rows.
void Trafo33RCM::computeJIGt(const Vec &qGt) {
  talvix::RowVec3 drt;
  for (int k = 0; k < 3; ++k) drt(k) = qGt(10 + k) - qGt(k);
  const auto dr = asRow(drt), d = asRow(drT);
  const auto nbet = mul(asMat(nqt), thetabe), bbet = mul(asMat(bqt), thetabe), ntilbet = mul(asMat(ntilqt), thetabe),
            btilbet = mul(asMat(btilqt), thetabe);
  const auto nbtilbet = sum(mul(asRow(btilt), nbe), mul(asRow(btil), nbet), mul(asRow(nt), btilbe), mul(asRow(n), btilbet));
  const auto nntilbet = sum(mul(asRow(ntilt), nbe), mul(asRow(ntil), nbet), mul(asRow(nt), ntilbe), mul(asRow(n), ntilbet));
  const auto bbtilbet = sum(mul(asRow(btilt), bbe), mul(asRow(btil), bbet), mul(asRow(bt), btilbe), mul(asRow(b), btilbet));
  const auto bntilbet = sum(mul(asRow(ntilt), bbe), mul(asRow(ntil), bbet), mul(asRow(bt), ntilbe), mul(asRow(b), ntilbet));
  const double s1 = std::sin(theta(1)), c1 = std::cos(theta(1)), th1t = thetat(1);
  // Only rows 0, 5 and 6 of dF/dbe depend on the state, so only these have entries in Rt.
  Fix<11, 11> Rt;
  Rt(0, 1) = 0.5 * (-s1 * th1t * (be(9) + be(10)) + c1 * (bet(9) + bet(10)));
  Rt(0, 9) = Rt(0, 10) = 0.5 * c1 * th1t;
  const auto r5 = sum(scaled(-1, mul(dr, nbe)), scaled(-1, mul(d, nbet)), scaled(bet(8) - bet(7), nbtilbe),
                      scaled(be(8) - be(7), nbtilbet), scaled(bet(4) - bet(3), nntilbe), scaled(be(4) - be(3), nntilbet));
  const auto r6 = sum(scaled(-1, mul(dr, bbe)), scaled(-1, mul(d, bbet)), scaled(bet(8) - bet(7), bbtilbe),
                      scaled(be(8) - be(7), bbtilbet), scaled(bet(4) - bet(3), bntilbe), scaled(be(4) - be(3), bntilbet));
  for (int k = 0; k < 11; ++k) {
    Rt(5, k) = r5(0, k);
    Rt(6, k) = r6(0, k);
  }
  Rt(5, 4) += nntilt;
  Rt(5, 3) -= nntilt;
  Rt(5, 8) += nbtilt;
  Rt(5, 7) -= nbtilt;
  Rt(6, 4) += bntilt;
  Rt(6, 3) -= bntilt;
  Rt(6, 8) += bbtilt;
  Rt(6, 7) -= bbtilt;
  auto rhs = scaled(-1, mul(Rt, beqG));
  // On the right-hand side only rows 5 and 6 vary, through the turning n and b.
  const auto q5 = mul(asRow(nt), rDiffqG), q6 = mul(asRow(bt), rDiffqG);
  for (int k = 0; k < 16; ++k) {
    rhs(5, k) += q5(0, k);
    rhs(6, k) += q6(0, k);
  }
  double x[11 * 16];
  for (int i = 0; i < 11; ++i)
    for (int k = 0; k < 16; ++k) x[i + 11 * k] = rhs(i, k);
  // Uses the factors left by computebeqG; they must belong to the same qG as the frame rates,
  // otherwise the result mixes two states.
  luSolve<11>(residualFactor, residualPivots, 16, x);
  Fix<11, 16> beqGt;
  for (int i = 0; i < 11; ++i)
    for (int k = 0; k < 16; ++k) beqGt(i, k) = x[i + 11 * k];
  for (int k = 0; k < 16; ++k) {
    for (int i = 0; i < 3; ++i) JIGt(3 + i, k) = beqGt(i, k);
    for (int i = 3; i < 11; ++i) JIGt(4 + i, k) = beqGt(i, k);
  }
  const auto Th = rows<0, 3>(beqG), Tht = rows<0, 3>(beqGt);
  const auto tqGt = sum(mul(asMat(tqt), Th), mul(asMat(tq), Tht));
  const auto nqGt = sum(mul(asMat(nqt), Th), mul(asMat(nq), Tht));
  const auto bqGt = sum(mul(asMat(bqt), Th), mul(asMat(bq), Tht));
  const auto ntilqGt = sum(mul(asMat(ntilqt), Th), mul(asMat(ntilq), Tht));
  const auto btilqGt = sum(mul(asMat(btilqt), Th), mul(asMat(btilq), Tht));
  const auto nntilqGt = sum(mul(asRow(ntilt), nqG), mul(asRow(ntil), nqGt), mul(asRow(nt), ntilqG), mul(asRow(n), ntilqGt));
  const auto nbtilqGt = sum(mul(asRow(btilt), nqG), mul(asRow(btil), nqGt), mul(asRow(nt), btilqG), mul(asRow(n), btilqGt));
  const auto bntilqGt = sum(mul(asRow(ntilt), bqG), mul(asRow(ntil), bqGt), mul(asRow(bt), ntilqG), mul(asRow(b), ntilqGt));
  const auto bbtilqGt = sum(mul(asRow(btilt), bqG), mul(asRow(btil), bqGt), mul(asRow(bt), btilqG), mul(asRow(b), btilqGt));
  const auto r6t = scaled(1 / l0, sum(mul(d, tqGt), mul(dr, tqG), mul(asRow(tt), rDiffqG)));
  const double sn = (be(3) + be(4)) * nntil + (be(7) + be(8)) * nbtil;
  const double sb = (be(3) + be(4)) * bntil + (be(7) + be(8)) * bbtil;
  const auto Sn = sum(scaled(nbtil, rowSum(beqG, 7, 8)), scaled(nntil, rowSum(beqG, 3, 4)),
                      scaled(be(7) + be(8), nbtilqG), scaled(be(3) + be(4), nntilqG));
  const auto Sb = sum(scaled(bbtil, rowSum(beqG, 7, 8)), scaled(bntil, rowSum(beqG, 3, 4)),
                      scaled(be(7) + be(8), bbtilqG), scaled(be(3) + be(4), bntilqG));
  const double snt = (bet(3) + bet(4)) * nntil + (be(3) + be(4)) * nntilt + (bet(7) + bet(8)) * nbtil +
                     (be(7) + be(8)) * nbtilt;
  const double sbt = (bet(3) + bet(4)) * bntil + (be(3) + be(4)) * bntilt + (bet(7) + bet(8)) * bbtil +
                     (be(7) + be(8)) * bbtilt;
  const auto Snt = sum(scaled(nbtilt, rowSum(beqG, 7, 8)), scaled(nbtil, rowSum(beqGt, 7, 8)),
                       scaled(nntilt, rowSum(beqG, 3, 4)), scaled(nntil, rowSum(beqGt, 3, 4)),
                       scaled(bet(7) + bet(8), nbtilqG), scaled(be(7) + be(8), nbtilqGt),
                       scaled(bet(3) + bet(4), nntilqG), scaled(be(3) + be(4), nntilqGt));
  const auto Sbt = sum(scaled(bbtilt, rowSum(beqG, 7, 8)), scaled(bbtil, rowSum(beqGt, 7, 8)),
                       scaled(bntilt, rowSum(beqG, 3, 4)), scaled(bntil, rowSum(beqGt, 3, 4)),
                       scaled(bet(7) + bet(8), bbtilqG), scaled(be(7) + be(8), bbtilqGt),
                       scaled(bet(3) + bet(4), bntilqG), scaled(be(3) + be(4), bntilqGt));
  // The constant rSumqG term has dropped out, and each of the other four products of the position
  // row gives two terms.
  const auto r02 = scaled(-0.5, sum(outer(nt, Sn), outer(n, Snt), scaled(snt, nqG), scaled(sn, nqGt), outer(bt, Sb),
                                     outer(b, Sbt), scaled(sbt, bqG), scaled(sb, bqGt)));
  for (int k = 0; k < 16; ++k) {
    for (int i = 0; i < 3; ++i) JIGt(i, k) = r02(i, k);
    JIGt(6, k) = r6t(0, k);
    // Rate of the torsion row; its constant entries ∓1/l0 vanish.
    JIGt(15, k) = (-c1 * th1t * (beqG(10, k) - beqG(9, k)) + s1 * th1t * (be(10) - be(9)) * beqG(1, k) -
                   c1 * (bet(10) - bet(9)) * beqG(1, k) - c1 * (be(10) - be(9)) * beqGt(1, k) -
                   s1 * (beqGt(10, k) - beqGt(9, k))) /
                  l0;
  }
}

void Trafo33RCM::computeTrafo(const Vec &qG, const Vec &qGt) {
  computeCOSYt(qG, qGt);
  computeJIGt(qGt);
}

// Assembles the results of the last computeqI in the order of JIG's rows; be(0…2) appear as theta.
Vec Trafo33RCM::getqI() const {
  Vec qI(16);
  for (int k = 0; k < 3; ++k) {
    qI(k) = rS(k);
    qI(3 + k) = theta(k);
  }
  qI(6) = eps;
  for (int k = 3; k < 11; ++k) qI(4 + k) = be(k);
  qI(15) = k0;
  return qI;
}

} // namespace JorvakFlexibleBody
