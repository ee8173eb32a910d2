#ifndef JORVAK_HYDRAULICS_LEAKAGE_PRESSURE_LOSSES_H
#define JORVAK_HYDRAULICS_LEAKAGE_PRESSURE_LOSSES_H

// Laminar flow through a gap whose walls slide along it: Q = C − (G/l)·Δ with the
// conductance G (m⁴/(Pa·s)), the drag (Couette) flow C of the surface velocities v₁, v₂, the
// gap length l and Δ = p_to − p_from (flow mode); Δp = (Q − C)·l/G for a line with a flow
// state. The gap is the owning line's (leakage_gap.h); G and the Couette coefficients are
// fixed at the first evaluation, l, v₁ and v₂ read at every one.

#include "modules/hydraulics/pressure_loss.h"

namespace JorvakHydraulics {

//! G = w·h³/(12·η), C = (w·h/2)·(v₁ + v₂).
class JORVAK_HYDRAULICS_EXPORT PlaneLeakagePressureLoss : public LeakagePressureLoss {
 public:
  double operator()(const double &arg) override;
  double getConductance() const { return G; }

 private:
  double G{0}, couette{0};
};

//! A plane gap of width 2·π·r_i whose conductance eccentricity e raises by (1 + 1.5·e³).
class JORVAK_HYDRAULICS_EXPORT EccentricCircularLeakagePressureLoss : public CircularLeakagePressureLoss {
 public:
  void initializeUsingXML(xercesc::DOMElement *element) override;
  double operator()(const double &arg) override;
  void setEccentricity(double e) { eccentricity = e; }
  double getConductance() const { return G; }

 private:
  double eccentricity{0}, G{0}, couette{0};
};

//! The exact annulus between r_i and r_o: G = π/(8·η)·(r_o⁴ − r_i⁴ − (r_o² − r_i²)²/ln(r_o/r_i)),
//! C = K₁·v₁ + K₂·v₂ (inner and outer surface).
class JORVAK_HYDRAULICS_EXPORT RealCircularLeakagePressureLoss : public CircularLeakagePressureLoss {
 public:
  double operator()(const double &arg) override;
  double getConductance() const { return G; }

 private:
  double G{0}, K1{0}, K2{0};
};

} // namespace JorvakHydraulics

#endif
