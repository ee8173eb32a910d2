#ifndef JORVAK_HYDRAULICS_PRESSURE_LOSS_H
#define JORVAK_HYDRAULICS_PRESSURE_LOSS_H

// The abstract kinds of pressure-loss law. A law of a line with a flow state maps the flow Q
// (m³/s, positive from the line's fromNode to its toNode) to the loss Δp (Pa, positive
// against a positive flow); a leakage law of a line without state maps p_to − p_from (Pa)
// to Q (flow mode). The line that owns a law accepts only its kind (a rigid line a
// LinePressureLoss, and so on); the concrete laws are in line_pressure_losses.h,
// closable_pressure_losses.h and leakage_pressure_losses.h.
//
// A law reads nothing while the model is read or initialised: its first evaluation takes the
// line's geometry and the fluid's ρ and ν, caches its constant factors and keeps them for the
// rest of the run. Evaluations allocate nothing (the turbulent law builds its table at the
// first one). No law has a derivative: asking for one throws the function template's error.

#include "kernel/core/function.h"
#include "modules/hydraulics/export.h"

namespace JorvakHydraulics {

class HLine;
class HydraulicEnvironment;
class LeakageGap;

class JORVAK_HYDRAULICS_EXPORT PressureLoss : public Jorvak::Function<double(double)> {
 public:
  ~PressureLoss() override;
  //! The line whose geometry and flow the law reads (not owned).
  virtual void setLine(const HLine *line_) { line = line_; }
  const HLine *getLine() const { return line; }

 protected:
  //! The line as the kind the law needs; an error naming the law when it has none or
  //! another kind (`kind` names the one wanted).
  template <class L>
  const L &lineAs(const char *kind) const {
    const auto *l = dynamic_cast<const L *>(line);
    if (!l) noLineOfKind(kind);
    return *l;
  }
  //! The fluid of the line (ρ, ν); an error naming the law when there is none yet.
  const HydraulicEnvironment &fluid() const;
  [[noreturn]] void noLineOfKind(const char *kind) const;

  const HLine *line{nullptr};
  bool constantsReady{false};
};

class JORVAK_HYDRAULICS_EXPORT LinePressureLoss : public PressureLoss {
 public:
  ~LinePressureLoss() override;
};

class ClosableRigidLine;

class JORVAK_HYDRAULICS_EXPORT ClosablePressureLoss : public PressureLoss {
 public:
  ~ClosablePressureLoss() override;

 protected:
  //! The line, looked up once (the first evaluation); `closable` is set from then on.
  const ClosableRigidLine &closableLine();
  const ClosableRigidLine *closable{nullptr};
};

//! The laws of a ball check valve: the ball radius (m) sizes the valve's ball and seat.
class JORVAK_HYDRAULICS_EXPORT CheckvalveClosablePressureLoss : public ClosablePressureLoss {
 public:
  ~CheckvalveClosablePressureLoss() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  //! The area (m²) the pressure difference pushes the ball with; −1: the law has none and
  //! the valve takes its line's cross-section.
  virtual double calcBallForceArea() { return -1; }
  void setBallRadius(double r) { ballRadius = r; }
  double getBallRadius() const { return ballRadius; }

 protected:
  double ballRadius{0};
};

//! Laminar gap flow, in pressure-loss mode (a leakage line with a flow state) or in flow mode
//! (a leakage without state: argument p_to − p_from, result Q); the mode is fixed at the
//! first evaluation by whether the line's Jacobian has a row.
class JORVAK_HYDRAULICS_EXPORT LeakagePressureLoss : public PressureLoss {
 public:
  ~LeakagePressureLoss() override;
  bool isFlowMode() const { return flowMode; }

 protected:
  //! At the first evaluation: the mode (pressure loss when the line's Jacobian has a row)
  //! and the line's gap, an error naming the law when the line has none.
  const LeakageGap &bindGap();
  //! The mode's result of the argument, Couette flow C, conductance G and the gap length.
  double apply(double arg, double C, double G) const;

  bool flowMode{true};
  const LeakageGap *gap{nullptr};
};

class JORVAK_HYDRAULICS_EXPORT CircularLeakagePressureLoss : public LeakagePressureLoss {
 public:
  ~CircularLeakagePressureLoss() override;
};

class JORVAK_HYDRAULICS_EXPORT UnidirectionalPressureLoss : public PressureLoss {
 public:
  ~UnidirectionalPressureLoss() override;
};

} // namespace JorvakHydraulics

#endif
