#ifndef JORVAK_FLEXIBLEBODY_RCM_TRAFO_33_RCM_H
#define JORVAK_FLEXIBLEBODY_RCM_TRAFO_33_RCM_H

// Trafo33RCM: the coordinate transformation of one spatial beam element in redundant
// coordinates. Global element coordinates qG (16): r1 (0…2), the reversed Cardan angles a1 of
// node 1 (3…5), the quarter-point deflections w1(−l0/4), w1(l0/4), w2(−l0/4), w2(l0/4)
// (6…9), r2 (10…12), a2 (13…15). Internal coordinates qI (16): the reference point rS at the
// middle (0…2), the frame angles θ (3…5), the axial strain (6), the end values and slopes of
// the two bending polynomials w(s) = c0·s⁵ + c1·s⁴ + c2·s³ + c3·s² (7…14) and the torsion k0
// (15). qI follows from qG through the bending correction (eleven nonlinear equations,
// PositionFunction), solved by Newton's method from the previous solution (from a
// linearised start the first time); JIG = dqI/dqG, qIt = JIG·qGt and JIGt = dJIG/dt follow
// by implicit differentiation of the correction.
//
// Every evaluation works in fixed-size storage and allocates nothing.
//
// Call chains: computeqI; computeJIG (includes computeqI); computezI (computeJIG, qIt);
// computeCOSYt (computezI, frame rates); computeJIGt needs computeCOSYt of the same qG, qGt;
// computeTrafo does all. Results stay in the object; one evaluation at a time.
// A bending correction that does not converge in 10 Newton steps throws
// "(TRAFO33RCM:computebe): No convergence of Newton method during bending correction.".

#include <memory>

#include "matrix/matrices.h"
#include "modules/flexiblebody/angles.h"
#include "modules/flexiblebody/export.h"

namespace JorvakFlexibleBody {

class PositionFunction;
class PositionJacobian;

class JORVAK_FLEXIBLEBODY_EXPORT Trafo33RCM {
 public:
  Trafo33RCM(std::shared_ptr<RevCardan> angles, double l0);
  virtual ~Trafo33RCM();

  void computeqI(const talvix::Vec &qG);
  void computeJIG(const talvix::Vec &qG);
  void computezI(const talvix::Vec &qG, const talvix::Vec &qGt);
  void computeCOSYt(const talvix::Vec &qG, const talvix::Vec &qGt);
  void computeJIGt(const talvix::Vec &qGt);
  void computeTrafo(const talvix::Vec &qG, const talvix::Vec &qGt);

  void computeprelim(const talvix::Vec &qG);
  void computebe(const talvix::Vec &qG);
  talvix::Vec11 computes0(const talvix::Vec &qG);
  void computeCOSY();
  void computerSepstk0(const talvix::Vec &qG);
  void computebeqG();
  void computeCOSYqG();

  // qI as one vector (rS, θ, eps, be(3…10), k0).
  talvix::Vec getqI() const;
  const talvix::Vec &getbe() const { return be; }
  const talvix::Vec &getbet() const { return bet; }
  const talvix::Vec3 &getrS() const { return rS; }
  const talvix::Vec3 &getrSt() const { return rSt; }
  const talvix::Vec3 &gettheta() const { return theta; }
  double geteps() const { return eps; }
  double getk0() const { return k0; }
  double getepst() const { return epst; }
  double getk0t() const { return k0t; }
  const talvix::Vec &getqIt() const { return qIt; }
  const talvix::SqrMat &getJIG() const { return JIG; }
  const talvix::SqrMat &getJIGt() const { return JIGt; }
  const talvix::SqrMat4 &getV() const { return V; }
  // The frame at θ, its angle derivatives, the frame products and their rates.
  const talvix::Vec3 &gett() const { return t; }
  const talvix::Vec3 &getn() const { return n; }
  const talvix::Vec3 &getb() const { return b; }
  const talvix::Vec3 &getntil() const { return ntil; }
  const talvix::Vec3 &getbtil() const { return btil; }
  const talvix::SqrMat3 &gettq() const { return tq; }
  const talvix::SqrMat3 &getnq() const { return nq; }
  const talvix::SqrMat3 &getbq() const { return bq; }
  const talvix::SqrMat3 &getntilq() const { return ntilq; }
  const talvix::SqrMat3 &getbtilq() const { return btilq; }
  const talvix::SqrMat3 &gettqt() const { return tqt; }
  const talvix::SqrMat3 &getnqt() const { return nqt; }
  const talvix::SqrMat3 &getbqt() const { return bqt; }
  const talvix::SqrMat3 &getntilqt() const { return ntilqt; }
  const talvix::SqrMat3 &getbtilqt() const { return btilqt; }
  const talvix::Vec3 &gettt() const { return tt; }
  const talvix::Vec3 &getnt() const { return nt; }
  const talvix::Vec3 &getbt() const { return bt; }
  const talvix::Vec3 &getntilt() const { return ntilt; }
  const talvix::Vec3 &getbtilt() const { return btilt; }
  const talvix::Vec3 &getthetat() const { return thetat; }
  double getnntil() const { return nntil; }
  double getnbtil() const { return nbtil; }
  double getbntil() const { return bntil; }
  double getbbtil() const { return bbtil; }
  double getnntilt() const { return nntilt; }
  double getnbtilt() const { return nbtilt; }
  double getbntilt() const { return bntilt; }
  double getbbtilt() const { return bbtilt; }
  const std::shared_ptr<RevCardan> &getAngles() const { return angles; }

 private:
  std::shared_ptr<RevCardan> angles;
  double l0, l0h2, l0h3, l0h4, l0h5, lq, lqh2, lqh3;
  double eps{0}, k0{0};
  talvix::Vec3 rS, theta;
  talvix::RowVec3 drT;
  talvix::Vec be;
  talvix::Vec3 t, n, b, ntil, btil;
  talvix::SqrMat3 tq, nq, bq, ntilq, btilq;
  double nbtil{0}, nntil{0}, bbtil{0}, bntil{0};
  template <int R, int C> using Fix = talvix::Matrix<talvix::General, talvix::Fixed<R>, talvix::Fixed<C>, double>;
  Fix<11, 27> residualJacobian;  // [dF/dbe | −dF/dqG]
  double residualFactor[11 * 11];  // LU factors of dF/dbe (column-major), for the rates
  int residualPivots[11];
  talvix::SqrMat4 V;
  talvix::Mat3x16 rSumqG, rDiffqG;
  talvix::Mat3x11 thetabe;
  Fix<8, 9> startSystem;
  talvix::Mat3x11 nbe, bbe, ntilbe, btilbe;
  Fix<1, 11> nbtilbe, nntilbe, bbtilbe, bntilbe;
  Fix<11, 16> beqG;
  talvix::Mat3x16 tqG, nqG, bqG, ntilqG, btilqG;
  Fix<1, 16> nntilqG, nbtilqG, bntilqG, bbtilqG;
  talvix::SqrMat JIG, JIGt;
  double k0t{0}, epst{0};
  talvix::Vec qIt;
  talvix::Vec3 rSt;
  talvix::Vec bet;
  talvix::Vec3 thetat, tt, nt, bt, ntilt, btilt;
  talvix::SqrMat3 tqt, nqt, bqt, ntilqt, btilqt;
  double nbtilt{0}, nntilt{0}, bbtilt{0}, bntilt{0};

  std::unique_ptr<PositionFunction> correction;
  std::unique_ptr<PositionJacobian> correctionJacobian;

  void computeV();
  void computedrRdrL();
};

} // namespace JorvakFlexibleBody

#endif
