#ifndef JORVAK_HYDRAULICS_RIGID_LINES_H
#define JORVAK_HYDRAULICS_RIGID_LINES_H

// Round rigid pipes: diameter d, fluid column mass ρ·L/A (A = π·d²/4), Reynolds number
// |Q|·d/(ν·A). The pressure-loss law along the line is optional; the closable line adds a
// valve closed below a minimal check size, the unidirectional line a one-way law. Each line
// creates the links that apply its laws (RigidLinePressureLoss) at resolveStringRef, named
// after it with the suffix of the law's kind, beside it in its parent system.

#include "modules/hydraulics/hline.h"
#include "modules/hydraulics/pressure_loss.h"

namespace JorvakHydraulics {

class RigidLinePressureLoss;
class PressureLoss;

//! A new pressure-loss link of line (named after it with suffix) in the line's parent system.
RigidLinePressureLoss *addPressureLossLink(RigidHLine &line, const char *suffix,
                                                                    PressureLoss *law, bool bilateral,
                                                                    bool unilateral);

class JORVAK_HYDRAULICS_EXPORT RigidLine : public RigidHLine {
 public:
  explicit RigidLine(const std::string &name = "");
  ~RigidLine() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  // Its values go stale by the evaluation clock: the solver does not visit it.
  void resetUpToDate() final { RigidHLine::resetUpToDate(); }
  bool needsResetVisit() const final { return false; }
  //! Into the network's part of the flat form without a law, a gravity head or dependencies.
  bool addToFlatForm(Jorvak::FlatForm &form) override;

  //! Takes the law (owned; parent the line, named "PressureLoss").
  void setLinePressureLoss(LinePressureLoss *law);
  void setDiameter(double d) { diameter = d; }
  double getDiameter() const { return diameter; }
  double getReynoldsFactor() const { return reynoldsFactor; }
  LinePressureLoss *getLinePressureLoss() const { return linePressureLoss; }

 protected:
  double diameter{0};
  LinePressureLoss *linePressureLoss{nullptr};
  double reynoldsFactor{0};
};

class JORVAK_HYDRAULICS_EXPORT ClosableRigidLine : public RigidLine {
 public:
  explicit ClosableRigidLine(const std::string &name = "");
  ~ClosableRigidLine() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;

  void setClosablePressureLoss(ClosablePressureLoss *law);
  void setFunction(Jorvak::Function<double(double)> *f);
  void setMinimalChecksizeValue(double v) { minimalChecksizeValue = v; }
  void setSetValued(bool b) { setValued = b; }
  //! Closed when the check size at the system time is strictly below the minimal value.
  bool isClosed() const;
  //! The check size the closable laws see: the minimal value when closed.
  double evalRegularizedValue() const;
  //! The check size at the system time.
  double evalChecksize() const { return (*checksizeFunction)(getTime()); }
  double getMinimalChecksizeValue() const { return minimalChecksizeValue; }
  bool isSetValued() const { return setValued; }
  ClosablePressureLoss *getClosablePressureLoss() const { return closablePressureLoss; }

 protected:
  ClosablePressureLoss *closablePressureLoss{nullptr};
  Jorvak::Function<double(double)> *checksizeFunction{nullptr};
  double minimalChecksizeValue{0};
  bool setValued{false};
};

class JORVAK_HYDRAULICS_EXPORT UnidirectionalRigidLine : public RigidLine {
 public:
  explicit UnidirectionalRigidLine(const std::string &name = "");
  ~UnidirectionalRigidLine() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;

  //! Takes the law (owned, parent the line: a law without a parent could not resolve paths).
  void setUnidirectionalPressureLoss(UnidirectionalPressureLoss *law);
  void setMinimalPressureDrop(double dp) { minimalPressureDrop = dp; }
  double getMinimalPressureDrop() const { return minimalPressureDrop; }
  UnidirectionalPressureLoss *getUnidirectionalPressureLoss() const { return unidirectionalPressureLoss; }

 protected:
  UnidirectionalPressureLoss *unidirectionalPressureLoss{nullptr};
  double minimalPressureDrop{0};
};

} // namespace JorvakHydraulics

#endif
