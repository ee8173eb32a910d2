#ifndef JORVAK_HYDRAULICS_PRESSURE_LOSS_H
#define JORVAK_HYDRAULICS_PRESSURE_LOSS_H

// The abstract kinds of pressure-loss law: functions of the flow Q (m³/s) through a line
// returning the loss Δp (Pa), positive against a positive flow. The line that owns a law
// accepts only its kind (a rigid line a LinePressureLoss, and so on); the concrete laws are
// registered by their own units.

#include "kernel/core/function.h"
#include "modules/hydraulics/export.h"

namespace JorvakHydraulics {

class HLine;

class JORVAK_HYDRAULICS_EXPORT PressureLoss : public Jorvak::Function<double(double)> {
 public:
  ~PressureLoss() override;
  virtual void setLine(const HLine *line_) { line = line_; }

 protected:
  const HLine *line{nullptr};
  bool constantsReady{false};
};

class JORVAK_HYDRAULICS_EXPORT LinePressureLoss : public PressureLoss {
 public:
  ~LinePressureLoss() override;
};

class JORVAK_HYDRAULICS_EXPORT ClosablePressureLoss : public PressureLoss {
 public:
  ~ClosablePressureLoss() override;
};

class JORVAK_HYDRAULICS_EXPORT UnidirectionalPressureLoss : public PressureLoss {
 public:
  ~UnidirectionalPressureLoss() override;
};

} // namespace JorvakHydraulics

#endif
