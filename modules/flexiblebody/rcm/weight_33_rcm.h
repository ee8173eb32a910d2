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
// Jacobians' gradients, φ-integrals) are held as vectors.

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
  talvix::Vec computewcoef(double a, double b, double c, double d) const;
  // (w_c(s), w_c'(s)).
  talvix::Vec computew(const talvix::Vec &c, double s) const;
  // ∫w_c, ∫w_c', ∫s·w_c, ∫s·w_c', ∫w_c·w_d, ∫w_c'·w_d', ∫(w_c'' − k)², ∫w_c·φ, ∫w_c'·φ',
  // ∫(w_c'' − k)·φ'' over the element, in closed form.
  double intv(const talvix::Vec &c) const;
  double intvx(const talvix::Vec &c) const;
  double intxv(const talvix::Vec &c) const;
  double intxvx(const talvix::Vec &c) const;
  double intvw(const talvix::Vec &c, const talvix::Vec &d) const;
  double intvxwx(const talvix::Vec &c, const talvix::Vec &d) const;
  double intvxxvxx(const talvix::Vec &c, double k) const;
  talvix::Vec intvwwt(const talvix::Vec &c) const;
  talvix::Vec intvxwxwt(const talvix::Vec &c) const;
  talvix::Vec intvxxwxxwt(const talvix::Vec &c, double k) const;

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

  const talvix::Vec &getvvt() const { return vvt; }
  const talvix::Vec &getvxvt() const { return vxvt; }
  const talvix::Vec &getxvvt() const { return xvvt; }
  const talvix::Vec &getxvxvt() const { return xvxvt; }
  const talvix::SymMat &getvvtwwt() const { return vvtwwt; }
  const talvix::SymMat &getvxvtwxwt() const { return vxvtwxwt; }
  const talvix::Vec &getxGauss() const { return xGauss; }
  const talvix::Vec &getwGauss() const { return wGauss; }
  const talvix::Vec &getw1coef() const { return w1coef; }
  const talvix::Vec &getw2coef() const { return w2coef; }
  const talvix::Vec &getwh1coef() const { return wh1coef; }
  const talvix::Vec &getwh2coef() const { return wh2coef; }
  const talvix::Vec &getwh1tcoef() const { return wh1tcoef; }
  const talvix::Vec &getwh2tcoef() const { return wh2tcoef; }
  const talvix::Mat &getwh1coefqI() const { return wh1coefqI; }
  const talvix::Mat &getwh2coefqI() const { return wh2coefqI; }
  const talvix::Mat &getwh1tcoefqI() const { return wh1tcoefqI; }
  const talvix::Mat &getwh2tcoefqI() const { return wh2tcoefqI; }
  double getomgt() const { return omgt; }
  const talvix::Vec &getomgtqI() const { return omgtqI; }
  const talvix::Vec &getomgtqIt() const { return omgtqIt; }
  double getTomg() const { return Tomg; }
  const talvix::Vec &getTomgqI() const { return TomgqI; }
  double getintw1() const { return intw1; }
  double getintw1w1() const { return intw1w1; }
  double getintw1xw1x() const { return intw1xw1x; }
  double getintw1xxk() const { return intw1xxk; }

 private:
  std::shared_ptr<Trafo33RCM> tf;
  double l0, l0h2, l0h3, l0h4, l0h5, l0h7, l0h9, l0h11;
  talvix::Vec vvt, vxvt, xvvt, xvxvt;
  talvix::SymMat vvtwwt, vxvtwxwt;
  double intw1{0}, intw2{0}, intw1t{0}, intw2t{0}, intxw1{0}, intxw2{0}, intxw1t{0}, intxw2t{0}, intw1tw1{0},
      intw1tw2{0}, intw1tw1t{0}, intw1w1{0}, intw1w2t{0}, intw1w2{0}, intw2tw2t{0}, intw2tw2{0}, intw2w2{0},
      intw1tw2t{0};
  talvix::Vec intw1phi, intw1tphi, intw2phi, intw2tphi;
  double intw1xw1x{0}, intw2xw2x{0}, intw1xxk{0}, intw2xxk{0};
  talvix::Vec intw1xphix, intw2xphix, intw1xxphixx, intw2xxphixx;
  talvix::Vec w1coef, w2coef, w1tcoef, w2tcoef, wh1coef, wh2coef, wh1tcoef, wh2tcoef;
  talvix::Mat w1coefqI, w2coefqI, wh1coefqI, wh2coefqI, wh1tcoefqI, wh2tcoefqI;  // 4 × 16
  talvix::Mat wh1coefqIDtH, wh2coefqIDtH;                                      // 16 × 4
  talvix::Mat tqI, nqI, bqI, tqIDt, nqIDt, bqIDt, ntilqI, btilqI;              // 3 × 16
  talvix::Mat nntilqI, nbtilqI, bntilqI, bbtilqI;                              // 1 × 16
  double omgt{0};
  talvix::Vec omgtqI, omgtqIt, omgtqItDtH;
  double Tomg{0};
  talvix::Vec TomgqI;
  talvix::SymMat TomgqItqIt;
  talvix::Vec TomgqItDt;
  talvix::Vec wGauss, xGauss;
  double halfl0;
  talvix::Mat dpS, dpSH;

  void computewcoefPosD();
  void computedpS();
};

} // namespace JorvakFlexibleBody

#endif
