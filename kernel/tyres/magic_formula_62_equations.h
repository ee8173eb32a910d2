#ifndef JORVAK_TYRES_MAGIC_FORMULA_62_EQUATIONS_H
#define JORVAK_TYRES_MAGIC_FORMULA_62_EQUATIONS_H

// The force and moment equations of the Magic Formula 6.2 (steady-state combined slip with
// turn slip). This model differs from the published form in: 1 - zeta8 (not zeta8 - 1) in the
// residual moment; the factor -1/(1 - epsilon_gamma) in the turn-slip argument z; the spin
// adding (1 - epsilon_gamma)·Omega·sin(gamma) to the yaw rate; Fy' of the aligning moment
// adding SVy0 without zeta2; sigma_alpha from the zero-camber cornering stiffness; the moments
// formed with the final Fx and Fy (the XML factors included).
//
// Pure arithmetic: allocates nothing. Outside the domain of a function (a zero Kya or Dx) the
// results are not finite; the caller checks them. The acos of zeta7 is taken of its ratio
// clamped to [-1, 1].

#include "kernel/export.h"
#include "kernel/tyres/magic_formula_62_coefficients.h"

namespace Jorvak {

struct JORVAK_EXPORT MagicFormula62Inputs {
  double Fz{0};         // vertical force after its limits
  double Fz0p{0};       // FNOMIN·LFZO
  double dpi{0};        // (p - p0)/p0
  double p{0};          // limited inflation pressure
  double kappa{0}, alpha{0}, gamma{0};  // after their limits (and the mirroring)
  double alphaStar{0};  // limited kinematic slip angle
  double Vx{0};         // longitudinal velocity of the wheel centre
  double Vc{1};         // contact velocity
  double Omega{0};      // spin about the wheel axis (turn slip only)
  double psiDot{0};     // yaw rate about the contact normal (turn slip only)
};

// The settings of the model the equations read.
struct JORVAK_EXPORT MagicFormula62Settings {
  bool turnSlip{false};
  bool sigmaKappaGiven{false}, sigmaAlphaGiven{false};
  double lambdaFx{1}, lambdaFy{1}, lambdaMz{1};
};

// What the equations carry from one evaluation to the next.
struct JORVAK_EXPORT MagicFormula62State {
  double zeta[9]{1, 1, 1, 1, 1, 1, 1, 1, 1};
  double Kya{0}, phit{0}, phi{0}, epsilonGamma{0};
  double sigmaKappa{-1}, sigmaAlpha{-1};
};

struct JORVAK_EXPORT MagicFormula62Forces {
  double Fx{0}, Fy{0}, Mx{0}, My{0}, Mz{0};
};

// What grips the road at the load, camber and pressure of `in`, before turn slip: the
// longitudinal slip stiffness Kxk, the friction coefficients mux and muy and the cornering
// stiffness Kya. The equations use these; a standing tyre is held by them.
struct JORVAK_EXPORT MagicFormula62Grip {
  double Kxk{0}, mux{0}, Kya{0}, muy{0};
};
JORVAK_EXPORT MagicFormula62Grip magicFormula62Grip(const MagicFormula62Coefficients &c, const MagicFormula62Inputs &in);

// The pure longitudinal force Fx0 at the slip kappa, with the grip of `in` and the turn-slip
// factor zeta1 (1 without turn slip).
JORVAK_EXPORT double magicFormula62PureLongitudinalForce(const MagicFormula62Coefficients &c,
                                                         const MagicFormula62Inputs &in, const MagicFormula62Grip &grip,
                                                         double zeta1, double kappa);

JORVAK_EXPORT void evaluateMagicFormula62(const MagicFormula62Coefficients &c, const MagicFormula62Settings &s,
                                          const MagicFormula62Inputs &in, MagicFormula62State &st,
                                          MagicFormula62Forces &out);

} // namespace Jorvak

#endif
