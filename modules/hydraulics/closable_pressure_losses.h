#ifndef JORVAK_HYDRAULICS_CLOSABLE_PRESSURE_LOSSES_H
#define JORVAK_HYDRAULICS_CLOSABLE_PRESSURE_LOSSES_H

// Pressure-loss laws of closable lines: Δp(Q, x) with x the line's regularized opening
// (ClosableRigidLine::evalRegularizedValue, never below the line's minimal value), read at
// every evaluation. What x is (relative area, relative flow coefficient, gap height, opening
// diameter, ball lift) is the law's business. The check-valve laws refuse a ball that falls
// through its seat (ball radius below half the line diameter).

#include "modules/hydraulics/pressure_loss.h"

namespace JorvakHydraulics {

//! x is the relative opening area: ζ·k_ζ·Q·|Q|/x², ζ⁻ for Q < 0 (ζ⁻ < 0: ζ⁻ = ζ).
class JORVAK_HYDRAULICS_EXPORT RelativeAreaZetaClosablePressureLoss : public ClosablePressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &Q) override;

 private:
  double zeta{0}, zetaNegative{-1};
};

//! x is the relative flow coefficient: (1/(α²·x̂²) − 1)·k_ζ·Q·|Q|, x̂ = min(x, 1).
class JORVAK_HYDRAULICS_EXPORT RelativeAlphaClosablePressureLoss : public ClosablePressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &Q) override;
  void setAlpha(double a) { alpha = a; }
  double getAlpha() const { return alpha; }

 private:
  double alpha{0}, alpha2{0}, kZeta{0};
};

//! x is the height of a gap of its own length l and width w: 12·η·l/w·Q/x³.
class JORVAK_HYDRAULICS_EXPORT GapHeightClosablePressureLoss : public ClosablePressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &Q) override;

 private:
  double length{0}, width{0}, K{0};
};

//! x is the opening's diameter: Darcy–Weisbach over the line length with Blasius' λ (its
//! tangent below Re 0.1, so that λ stays finite at rest).
class JORVAK_HYDRAULICS_EXPORT ReynoldsClosablePressureLoss : public ClosablePressureLoss {
 public:
  double operator()(const double &Q) override;
  static double lambda(double Re);

 private:
  double nu{0}, halfRhoL{0};
};

//! Idelchick's ball valve: ζ(h) = 2.7 − 0.8/h + 0.14/h², h = x/d, x the ball lift.
class JORVAK_HYDRAULICS_EXPORT IdelchickCheckvalveClosablePressureLoss : public CheckvalveClosablePressureLoss {
 public:
  double operator()(const double &Q) override;
  static double zeta(double h) { return 2.7 - 0.8 / h + 0.14 / (h * h); }

 private:
  double d{0}, kZeta{0};
};

//! A ball in a conical seat at the end of the line (flow coefficient α), x the ball lift.
class JORVAK_HYDRAULICS_EXPORT ConeCheckvalveClosablePressureLoss : public CheckvalveClosablePressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &Q) override;

 private:
  double alpha{0}, r2{0}, s2{0}, s4{0}, ss4{0}, Kb{0};
};

//! A ball in a seat of half angle γ (flow coefficient α), x the ball lift; the ball's force
//! area is π·r²·sin²γ.
class JORVAK_HYDRAULICS_EXPORT GammaCheckvalveClosablePressureLoss : public CheckvalveClosablePressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double calcBallForceArea() override;
  double operator()(const double &Q) override;

 private:
  double alpha{0}, gamma{0}, sinGamma{0}, cosGamma{0}, Kb{0};
};

} // namespace JorvakHydraulics

#endif
