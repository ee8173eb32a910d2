#ifndef JORVAK_FLEXIBLEBODY_RCM_WEIGHT_33_RCM_H
#define JORVAK_FLEXIBLEBODY_RCM_WEIGHT_33_RCM_H

// Weight33RCM: the bending and torsion terms of one spatial beam element in redundant
// coordinates. Each bending direction deflects by a weight polynomial w_c(s) = φ(s)·c with
// φ(s) = (s⁵, s⁴, s³, s²), s from −l0/2 to l0/2 (w and w' vanish at the middle), fixed by its
// end values and slopes (the transformation's internal coordinates qI(7…14)). The class turns
// them into coefficients along the element frame's normal and binormal, integrates weights and
// their products over the element in closed form, and integrates the square of the torsional
// angular velocity by Gauss–Legendre quadrature (setGauss: 1 … 5 points).
//
// The operations without arguments read the shared transformation as last computed; the
// overloads with qG (and qGt) update it first. One evaluation at a time. Rows (the
// Jacobians' gradients, φ-integrals) are held as vectors. All storage is of fixed size but
// the Gauss tables: an evaluation allocates nothing.

#include <memory>

#include "matrix/matrices.h"
#include "modules/flexiblebody/export.h"
#include "modules/flexiblebody/rcm/trafo_33_rcm.h"

namespace JorvakFlexibleBody {

class FiniteElement1s33RCM;

class JORVAK_FLEXIBLEBODY_EXPORT Weight33RCM {
  // The element reads the coefficients, Jacobians and integrals directly.
  friend class FiniteElement1s33RCM;

 public:
  Weight33RCM(double l0, double l0h2, double l0h3, std::shared_ptr<Trafo33RCM> tf);
  virtual ~Weight33RCM();

  // n = 1 … 5 points on [−1, 1]; other counts throw
  // "(Weight33RCM::setGauss): Maximum of 5 Gauss points supported" (after sizing the tables
  // to n zeros, n ≥ 0).
  void setGauss(int n);

  // Coefficients with w(−l0/2) = a, w(l0/2) = b, w'(−l0/2) = c, w'(l0/2) = d.
  talvix::Vec4 computewcoef(double a, double b, double c, double d) const;
  // (w_c(s), w_c'(s)).
  talvix::Vec2 computew(const talvix::Vec4 &c, double s) const;
  // ∫w_c, ∫w_c', ∫s·w_c, ∫s·w_c', ∫w_c·w_d, ∫w_c'·w_d', ∫(w_c'' − k)², ∫w_c·φ, ∫w_c'·φ',
  // ∫(w_c'' − k)·φ'' over the element, in closed form.
  double intv(const talvix::Vec4 &c) const;
  double intvx(const talvix::Vec4 &c) const;
  double intxv(const talvix::Vec4 &c) const;
  double intxvx(const talvix::Vec4 &c) const;
  double intvw(const talvix::Vec4 &c, const talvix::Vec4 &d) const;
  double intvxwx(const talvix::Vec4 &c, const talvix::Vec4 &d) const;
  double intvxxvxx(const talvix::Vec4 &c, double k) const;
  talvix::Vec4 intvwwt(const talvix::Vec4 &c) const;
  talvix::Vec4 intvxwxwt(const talvix::Vec4 &c) const;
  talvix::Vec4 intvxxwxxwt(const talvix::Vec4 &c, double k) const;

  void computewcoefPos();
  void computewcoefPos(const talvix::Vec &qG);
  void computewcoefVel();
  void computewcoefVel(const talvix::Vec &qG, const talvix::Vec &qGt);
  void computewhcoefPos();
  void computewhcoefPos(const talvix::Vec &qG);
  void computewhcoefVel();
  void computewhcoefVel(const talvix::Vec &qG, const talvix::Vec &qGt);
  void computewhcoefPosD();
  void computewhcoefPosD(const talvix::Vec &qG);
  void computewhcoefVelD();
  // The torsional angular velocity at s and its derivatives by qI and qIt.
  void computeomgt(double s);
  void computeT();
  void computeint();
  void computeint(const talvix::Vec &qG, const talvix::Vec &qGt);
  void computeintD(const talvix::Vec &qG, const talvix::Vec &qGt);

  double k10{0}, k20{0};

  const talvix::Vec4 &getvvt() const { return vvt; }
  const talvix::Vec4 &getvxvt() const { return vxvt; }
  const talvix::Vec4 &getxvvt() const { return xvvt; }
  const talvix::Vec4 &getxvxvt() const { return xvxvt; }
  const talvix::SymMat &getvvtwwt() const { return vvtwwt; }
  const talvix::SymMat &getvxvtwxwt() const { return vxvtwxwt; }
  const talvix::Vec &getxGauss() const { return xGauss; }
  const talvix::Vec &getwGauss() const { return wGauss; }
  const talvix::Vec4 &getw1coef() const { return w1coef; }
  const talvix::Vec4 &getw2coef() const { return w2coef; }
  const talvix::Vec4 &getwh1coef() const { return wh1coef; }
  const talvix::Vec4 &getwh2coef() const { return wh2coef; }
  const talvix::Vec4 &getwh1tcoef() const { return wh1tcoef; }
  const talvix::Vec4 &getwh2tcoef() const { return wh2tcoef; }
  const talvix::Mat4x16 &getwh1coefqI() const { return wh1coefqI; }
  const talvix::Mat4x16 &getwh2coefqI() const { return wh2coefqI; }
  const talvix::Mat4x16 &getwh1tcoefqI() const { return wh1tcoefqI; }
  const talvix::Mat4x16 &getwh2tcoefqI() const { return wh2tcoefqI; }
  double getomgt() const { return omgt; }
  const talvix::Vec16 &getomgtqI() const { return omgtqI; }
  const talvix::Vec16 &getomgtqIt() const { return omgtqIt; }
  double getTomg() const { return Tomg; }
  const talvix::Vec16 &getTomgqI() const { return TomgqI; }
  double getintw1() const { return intw1; }
  double getintw1w1() const { return intw1w1; }
  double getintw1xw1x() const { return intw1xw1x; }
  double getintw1xxk() const { return intw1xxk; }

 private:
  std::shared_ptr<Trafo33RCM> tf;
  double l0, l0h2, l0h3, l0h4, l0h5, l0h7, l0h9, l0h11;
  talvix::Vec4 vvt, vxvt, xvvt, xvxvt;
  talvix::SymMat vvtwwt, vxvtwxwt;
  double intw1{0}, intw2{0}, intw1t{0}, intw2t{0}, intxw1{0}, intxw2{0}, intxw1t{0}, intxw2t{0}, intw1tw1{0},
      intw1tw2{0}, intw1tw1t{0}, intw1w1{0}, intw1w2t{0}, intw1w2{0}, intw2tw2t{0}, intw2tw2{0}, intw2w2{0},
      intw1tw2t{0};
  talvix::Vec4 intw1phi, intw1tphi, intw2phi, intw2tphi;
  double intw1xw1x{0}, intw2xw2x{0}, intw1xxk{0}, intw2xxk{0};
  talvix::Vec4 intw1xphix, intw2xphix, intw1xxphixx, intw2xxphixx;
  talvix::Vec4 w1coef, w2coef, w1tcoef, w2tcoef, wh1coef, wh2coef, wh1tcoef, wh2tcoef;
  talvix::Mat4x16 w1coefqI, w2coefqI, wh1coefqI, wh2coefqI, wh1tcoefqI, wh2tcoefqI;
  talvix::Mat4x16 wh1coefqIDt, wh2coefqIDt;
  talvix::Mat3x16 tqI, nqI, bqI, tqIDt, nqIDt, bqIDt, ntilqI, btilqI;
  talvix::Matrix<talvix::General, talvix::Fixed<1>, talvix::Fixed<16>, double> nntilqI, nbtilqI, bntilqI, bbtilqI;
  double omgt{0};
  talvix::Vec16 omgtqI, omgtqIt, omgtqItDtH;
  double Tomg{0};
  talvix::Vec16 TomgqI;
  talvix::SymMat TomgqItqIt;
  talvix::Vec16 TomgqItDt;
  talvix::Vec wGauss, xGauss;
  double halfl0;
  talvix::Mat3x16 dpS;
  talvix::Mat16x3 dpSH;

  void computewcoefPosD();
  void computedpS();
};

} // namespace JorvakFlexibleBody

#endif
