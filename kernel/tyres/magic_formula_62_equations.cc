/*
 * Turns load, slips, camber, pressure and speeds into the tyre's forces, moments and relaxation
 * lengths. The grip function supplies stiffnesses and friction first; evaluateMagicFormula62 then
 * builds the longitudinal force, the lateral force, the three moments and the relaxation lengths,
 * each from results before it. With turn slip, the zeta factors are filled in parts between these
 * stages, because later ones need the slip weighting and stiffnesses just found. Without it the
 * factors are read as the caller left them in the state, where the defaults (zeta 1, phi and
 * epsilonGamma 0) leave the formulas unchanged.
 */
#include "kernel/tyres/magic_formula_62_equations.h"

#include <algorithm>
#include <cmath>

namespace Jorvak {

namespace {

double sgn(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// D·sin(C·atan(B·x - E·(B·x - atan(B·x)))) without D.
double sineShape(double B, double C, double E, double x) {
  const double Bx = B * x;
  // For small x the E term vanishes to first order, so the slope at the origin is B·C whatever E
  // is; E reshapes the curve further out. With B = 10, C = 1.5, E = 0 and x = 0.1:
  // sin(1.5·atan(1)) = 0.924.
  return std::sin(C * std::atan(Bx - E * (Bx - std::atan(Bx))));
}

// The weighting cos(C·atan(B·x - E·(B·x - atan(B·x)))).
double cosineShape(double B, double C, double E, double x) {
  const double Bx = B * x;
  // Even in x for a fixed E and equal to 1 at x = 0. The callers divide by its value at the shift,
  // so the weight is exactly 1 when the other slip is zero.
  return std::cos(C * std::atan(Bx - E * (Bx - std::atan(Bx))));
}

constexpr double twoByPi = 2 / M_PI;

} // namespace

MagicFormula62Grip magicFormula62Grip(const MagicFormula62Coefficients &c, const MagicFormula62Inputs &in) {
  // dfz is the load relative to the nominal one: 6000 N against 4000 N gives 0.5. Fz0p must not be
  // 0.
  const double Fz = in.Fz, Fz0p = in.Fz0p, dfz = (Fz - Fz0p) / Fz0p, dpi = in.dpi;
  const double gamma2 = in.gamma * in.gamma, absGamma = std::fabs(in.gamma);
  MagicFormula62Grip g;
  g.Kxk = Fz * (c.PKX1 + c.PKX2 * dfz) * std::exp(c.PKX3 * dfz) * (1 + c.PPX1 * dpi + c.PPX2 * dpi * dpi) * c.LKX;
  g.mux = (c.PDX1 + c.PDX2 * dfz) * (1 + c.PPX3 * dpi + c.PPX4 * dpi * dpi) * (1 - c.PDX3 * gamma2) * c.LMUX;
  const double pressureKy = 1 + c.PPY1 * dpi, pressureFz = 1 + c.PPY2 * dpi;
  // The stiffness rises with load and then falls: with PKY4 = 2 and no camber or pressure change,
  // the sine peaks where Fz = PKY2·Fz0p.
  g.Kya = c.PKY1 * Fz0p * pressureKy * (1 - c.PKY3 * absGamma) *
          std::sin(c.PKY4 * std::atan(Fz / ((c.PKY2 + c.PKY5 * gamma2) * pressureFz * Fz0p))) * c.LKY;
  const double pressureMu = 1 + c.PPY3 * dpi + c.PPY4 * dpi * dpi;
  g.muy = (c.PDY1 + c.PDY2 * dfz) * pressureMu * (1 - c.PDY3 * gamma2) * c.LMUY;
  return g;
}

double magicFormula62PureLongitudinalForce(const MagicFormula62Coefficients &c, const MagicFormula62Inputs &in,
                                           const MagicFormula62Grip &grip, double zeta1, double kappa) {
  const double Fz = in.Fz, Fz0p = in.Fz0p, dfz = (Fz - Fz0p) / Fz0p;
  // Bx is chosen so that Bx·Cx·Dx = Kxk, the slope at the origin: 80000 / (1.6·4000) = 12.5. A
  // zeta1 below 1 lowers the peak and leaves this slope as it is.
  const double Dx = grip.mux * Fz * zeta1, Cx = c.PCX1 * c.LCX, Bx = grip.Kxk / (Cx * Dx);
  const double kappax = kappa + (c.PHX1 + c.PHX2 * dfz) * c.LHX;
  const double Ex = (c.PEX1 + c.PEX2 * dfz + c.PEX3 * dfz * dfz) * (1 - c.PEX4 * sgn(kappax)) * c.LEX;
  const double SVx = Fz * (c.PVX1 + c.PVX2 * dfz) * c.LVX * c.LMUX * zeta1;
  return Dx * sineShape(Bx, Cx, Ex, kappax) + SVx;
}

void evaluateMagicFormula62(const MagicFormula62Coefficients &c, const MagicFormula62Settings &s,
                            const MagicFormula62Inputs &in, MagicFormula62State &st, MagicFormula62Forces &out) {
  const double Fz = in.Fz, Fz0p = in.Fz0p, dfz = (Fz - Fz0p) / Fz0p, dpi = in.dpi;
  const double kappa = in.kappa, alpha = in.alpha, gamma = in.gamma, R0 = c.UNLOADED_RADIUS;
  const double gamma2 = gamma * gamma, absGamma = std::fabs(gamma);
  double *zeta = st.zeta;

  // Turn slip, part 1.
  if (s.turnSlip) {
    // phit holds the yaw rate alone, phi below adds the spin from camber. Both divide by Vc, which
    // must not be 0.
    st.phit = -in.psiDot / in.Vc;
    st.epsilonGamma = c.PECP1 * (1 + c.PECP2 * dfz);
    st.phi = -(in.psiDot + (1 - st.epsilonGamma) * in.Omega * std::sin(gamma)) / in.Vc;
    // cos(atan(x)) is 1/sqrt(1 + x²), so such a factor stays between 0 and 1: x = 0.75 gives 0.8.
    // zeta1 comes first because the longitudinal force needs it.
    zeta[1] = std::cos(std::atan(c.PDXP1 * (1 + c.PDXP2 * dfz) * std::cos(std::atan(c.PDXP3 * kappa)) * R0 * st.phi));
  }
  const double phi = st.phi, epsG = st.epsilonGamma;

  // Longitudinal force.
  const MagicFormula62Grip grip = magicFormula62Grip(c, in);
  const double Kxk = grip.Kxk;
  const double Fx0 = magicFormula62PureLongitudinalForce(c, in, grip, zeta[1], kappa);
  const double Bxa = (c.RBX1 + c.RBX3 * gamma2) * std::cos(std::atan(c.RBX2 * kappa)) * c.LXAL;
  const double Exa = c.REX1 + c.REX2 * dfz;
  const double Gxa = cosineShape(Bxa, c.RCX1, Exa, alpha + c.RHX1) / cosineShape(Bxa, c.RCX1, Exa, c.RHX1);
  const double Fx = Gxa * Fx0 * s.lambdaFx;

  // Turn slip, part 2.
  if (s.turnSlip) {
    // Switches off the camber terms in SHy and Dr; zeta4 and Dsp carry the camber effect instead,
    // so it is not counted twice.
    zeta[0] = 0;
    const double Byphi = c.PDYP1 * (1 + c.PDYP2 * dfz) * std::cos(std::atan(c.PDYP3 * std::tan(alpha)));
    const double R0phi = R0 * std::fabs(phi);
    zeta[2] = std::cos(std::atan(Byphi * (R0phi + c.PDYP4 * std::sqrt(R0phi))));
    zeta[3] = std::cos(std::atan(c.PKYP1 * R0 * R0 * phi * phi));
  }

  // Lateral force.
  const double pressureKy = 1 + c.PPY1 * dpi, pressureFz = 1 + c.PPY2 * dpi;
  // Contains zeta3, so part 2 must come before it. It is stored in the state and divides below.
  st.Kya = grip.Kya * zeta[3];
  const double Kya = st.Kya;
  const double SVyg = Fz * (c.PVY3 + c.PVY4 * dfz) * gamma * c.LKYC * c.LMUY * zeta[2];
  const double Kyg0 = Fz * (c.PKY6 + c.PKY7 * dfz) * (1 + c.PPY5 * dpi) * c.LKYC;
  const double SVy0 = Fz * (c.PVY1 + c.PVY2 * dfz) * c.LVY * c.LMUY;
  const double pressureMu = 1 + c.PPY3 * dpi + c.PPY4 * dpi * dpi;
  const double muy = grip.muy;
  // The zero-camber cornering stiffness (without zeta3), of the turn slip and of the trail.
  const double Kya0 = c.PKY1 * Fz0p * pressureKy * std::sin(c.PKY4 * std::atan(Fz / (c.PKY2 * pressureFz * Fz0p))) * c.LKY;
  if (s.turnSlip) {
    const double Dhyphi = c.PHYP2 + c.PHYP3 * dfz;
    // PHYP1 and Dhyphi cancel in the slope: for small phi the shift is -Kyg0·R0·phi / ((1 -
    // epsG)·Kya0), and Dhyphi just bounds it. Neither may be 0 here.
    const double z = -Kyg0 / ((1 - epsG) * Kya0 * c.PHYP1 * Dhyphi) * R0 * phi;
    zeta[4] = 1 + Dhyphi * std::sin(c.PHYP1 * std::atan(z - c.PHYP4 * (z - std::atan(z)))) - SVyg / Kya;
  }
  // Without turn slip zeta0 and zeta4 are 1, leaving the camber shift; with it zeta0 is 0 and
  // zeta4 - 1 takes its place.
  const double SHy = (c.PHY1 + c.PHY2 * dfz) * c.LHY + (Kyg0 * gamma - SVyg) / Kya * zeta[0] + zeta[4] - 1;
  const double alphay = alpha + SHy;
  const double Cy = c.PCY1 * c.LCY, Dy = muy * Fz * zeta[2], By = Kya / (Cy * Dy);
  const double Ey = (c.PEY1 + c.PEY2 * dfz) * (1 + c.PEY5 * gamma2 - (c.PEY3 + c.PEY4 * gamma) * sgn(alphay)) * c.LEY;
  const double SVy = SVy0 * zeta[2] + SVyg;
  const double Fy0 = Dy * sineShape(By, Cy, Ey, alphay) + SVy;
  const double Eyk = c.REY1 + c.REY2 * dfz, SHyk = c.RHY1 + c.RHY2 * dfz;
  const double cosAlphaShift = std::cos(std::atan(c.RBY2 * (alpha - c.RBY3)));
  const double Byk = (c.RBY1 + c.RBY4 * gamma2) * cosAlphaShift * c.LYKA;
  const double Gyk = cosineShape(Byk, c.RCY1, Eyk, kappa + SHyk) / cosineShape(Byk, c.RCY1, Eyk, SHyk);
  // Side force caused by longitudinal slip, 0 at kappa = 0. It is added after the Gyk weighting,
  // so it is not reduced with Fy0.
  const double SVyk = muy * Fz * (c.RVY1 + c.RVY2 * dfz + c.RVY3 * gamma) * std::cos(std::atan(c.RVY4 * alpha)) * zeta[2] *
                      std::sin(c.RVY5 * std::atan(c.RVY6 * kappa)) * c.LVYKA;
  const double Fy = (Gyk * Fy0 + SVyk) * s.lambdaFy;

  // Overturning moment.
  out.Mx = R0 * Fz * c.LMX *
               (c.QSX1 * c.LVMX - c.QSX2 * gamma * (1 + c.PPMX1 * dpi) + c.QSX3 * Fy / Fz0p +
                c.QSX4 * std::cos(c.QSX5 * std::atan(std::pow(c.QSX6 * Fz / Fz0p, 2))) *
                    std::sin(c.QSX7 * gamma + c.QSX8 * std::atan(c.QSX9 * Fy / Fz0p)) +
                c.QSX10 * std::atan(c.QSX11 * Fz / Fz0p) * gamma) +
           R0 * c.LMX * (Fy * (c.QSX13 + c.QSX14 * absGamma) - c.QSX12 * gamma * absGamma * Fz);

  // Rolling resistance moment. It resists the rolling: its sign follows the forward speed,
  // and below 1 m/s it fades linearly to 0 at rest, so that a wheel standing on a level road
  // is not driven and one rolling backwards is braked. From 1 m/s on the factor is exactly 1.
  const double VxByV0 = in.Vx / c.LONGVL;
  const double rolling = in.Vx / std::max(std::fabs(in.Vx), 1.0);
  // A negative base with a fractional exponent makes std::pow NaN, so the load and pressure ratios
  // must not be negative.
  out.My = -rolling * R0 * Fz0p * c.LMY *
           (c.QSY1 + c.QSY2 * Fx / Fz0p + c.QSY3 * std::fabs(VxByV0) + c.QSY4 * std::pow(VxByV0, 4) +
            (c.QSY5 + c.QSY6 * Fz / Fz0p) * gamma2) *
           std::pow(Fz / Fz0p, c.QSY7) * std::pow(in.p / c.NOMPRES, c.QSY8);

  // Turn slip, part 3.
  if (s.turnSlip) {
    zeta[5] = std::cos(std::atan(c.QDTP1 * R0 * phi));
    zeta[6] = std::cos(std::atan(c.QBRP1 * R0 * phi));
    const double Mzphiinf = c.QCRP1 * std::fabs(muy) * R0 * Fz * std::sqrt(Fz / Fz0p) * c.LMP;
    // Dividing by the sine makes Dsp tend to Mzphiinf as its atan approaches 90 degrees.
    const double Crphi = c.QDRP1, Drphi = Mzphiinf / std::sin(M_PI / 2 * Crphi);
    const double Kzgr0 = Fz * R0 * (c.QDZ8 + c.QDZ9 * dfz + (c.QDZ10 + c.QDZ11 * dfz) * absGamma) * c.LKZC;
    // Sets the slope of Dsp at zero spin to Kzgr0·R0 / (1 - epsG) per unit of phi.
    const double Brphi = Kzgr0 / ((1 - epsG) * Crphi * Drphi);
    const double Dsp = Drphi * std::sin(Crphi * std::atan(Brphi * R0 * phi));
    const double Mzphi90 = Mzphiinf * twoByPi * std::atan(c.QCRP2 * R0 * std::fabs(st.phit)) * Gyk;
    // A ratio beyond 1 in magnitude (rounding, or a moment at 90 degrees above the spin
    // moment) has no acos: it is clamped to its bound.
    zeta[7] = twoByPi * std::acos(std::max(-1.0, std::min(1.0, Mzphi90 / std::fabs(Dsp))));
    // Holds a moment, not a factor: the 1 - zeta8 in Dr turns it into -Dsp, and the default 1 into
    // no moment.
    zeta[8] = 1 + Dsp;
  }

  // Aligning moment.
  const double cosAlpha = std::cos(in.alphaStar);
  const double SHt = c.QHZ1 + c.QHZ2 * dfz + (c.QHZ3 + c.QHZ4 * dfz) * gamma, alphat = alpha + SHt;
  const double Bt = (c.QBZ1 + c.QBZ2 * dfz + c.QBZ3 * dfz * dfz) * (1 + c.QBZ4 * gamma + c.QBZ5 * absGamma) * c.LKY / c.LMUY;
  const double Ct = c.QCZ1;
  const double Et =
      (c.QEZ1 + c.QEZ2 * dfz + c.QEZ3 * dfz * dfz) * (1 + (c.QEZ4 + c.QEZ5 * gamma) * twoByPi * std::atan(Bt * Ct * alphat));
  const double Dt = Fz * (R0 / Fz0p) * (c.QDZ1 + c.QDZ2 * dfz) * (1 - c.PPZ1 * dpi) * (1 + c.QDZ3 * gamma + c.QDZ4 * gamma2) *
                    c.LTR * zeta[5];
  // Expresses kappa as a lateral slip through the stiffness ratio. With Kxk = 100000, Kya = 50000
  // and kappa = 0.1, k is 0.2; a tan(alphat) of 0.15 then gives an equivalent of sqrt(0.0225 +
  // 0.04) = 0.25.
  const double k = Kxk * kappa / Kya, k2 = k * k;
  const double tanAt = std::tan(alphat);
  const double alphateq = sgn(alphat) * std::atan(std::sqrt(tanAt * tanAt + k2));
  const double t = Dt * cosineShape(Bt, Ct, Et, alphateq) * cosAlpha;
  const double alphar = alpha + SHy + SVy / Kya, tanAr = std::tan(alphar);
  const double alphareq = sgn(alphar) * std::atan(std::sqrt(tanAr * tanAr + k2));
  const double Br = (c.QBZ9 * c.LKY / c.LMUY + c.QBZ10 * By * Cy) * zeta[6];
  const double Dr = Fz * R0 *
                        ((c.QDZ6 + c.QDZ7 * dfz) * c.LRES * zeta[2] +
                         ((c.QDZ8 + c.QDZ9 * dfz) * (1 + c.PPZ2 * dpi) + (c.QDZ10 + c.QDZ11 * dfz) * absGamma) * gamma *
                             c.LKZC * zeta[0]) *
                        c.LMUY * cosAlpha +
                    1 - zeta[8];
  const double Mzr = Dr * std::cos(zeta[7] * std::atan(Br * alphareq));
  // The lateral force at zero camber for the trail.
  const double Kyap = Kya0 * zeta[3];
  const double Dyp = (c.PDY1 + c.PDY2 * dfz) * pressureMu * c.LMUY * Fz * zeta[2], Byp = Kyap / (Cy * Dyp);
  const double alphayp = alpha + (c.PHY1 + c.PHY2 * dfz) * c.LHY + zeta[4] - 1;
  const double Eyp = (c.PEY1 + c.PEY2 * dfz) * (1 - c.PEY3 * sgn(alphayp)) * c.LEY;
  const double Fy0p = Dyp * sineShape(Byp, Cy, Eyp, alphayp) + SVy0;
  const double Bykp = c.RBY1 * cosAlphaShift * c.LYKA;
  const double Gykp = cosineShape(Bykp, c.RCY1, Eyk, kappa + SHyk) / cosineShape(Bykp, c.RCY1, Eyk, SHyk);
  const double Fyp = Gykp * Fy0p;
  const double sArm = R0 * (c.SSZ1 + c.SSZ2 * Fy / Fz0p + (c.SSZ3 + c.SSZ4 * dfz) * gamma) * c.LS;
  // The trail acts on the zero-camber force Fyp, while Fx acts through the arm sArm.
  out.Mz = (sArm * Fx + Mzr - t * Fyp) * s.lambdaMz;
  out.Fx = Fx;
  out.Fy = Fy;

  // Relaxation lengths.
  if (!s.sigmaKappaGiven)
    st.sigmaKappa = std::fabs(Kxk / (c.LONGITUDINAL_STIFFNESS * (1 + c.PCFX1 * dfz + c.PCFX2 * dfz * dfz) * (1 + c.PCFX3 * dpi)));
  // Stiffness over carcass stiffness: 100000 N/rad over 250000 N/m gives 0.4 m. The magnitude
  // keeps the length from going negative whatever the coefficient signs. A given length stays as
  // the caller put it in the state.
  if (!s.sigmaAlphaGiven)
    st.sigmaAlpha = std::fabs(Kyap / (c.LATERAL_STIFFNESS * (1 + c.PCFY1 * dfz + c.PCFY2 * dfz * dfz) * (1 + c.PCFY3 * dpi)));
}

} // namespace Jorvak
