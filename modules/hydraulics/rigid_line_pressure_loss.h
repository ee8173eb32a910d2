#ifndef JORVAK_HYDRAULICS_RIGID_LINE_PRESSURE_LOSS_H
#define JORVAK_HYDRAULICS_RIGID_LINE_PRESSURE_LOSS_H

// The link that applies a rigid line's pressure drop to the line's flow Q: h −= Jᵀ·Δp with
// Δp = law(Q) (Pa) while open. Two kinds are also set-valued on the one scalar Q:
// - bilateral (a closable line marked set-valued): closed while the check size is below the
//   line's minimal value, then Q = 0 is a bilateral constraint whose force is Δp;
// - unilateral (a unidirectional line without a law): Q ≥ 0, and while closed the
//   constraint pressure stays above −minimalPressureDrop; while open no drop acts.
// Lines create it at resolveStringRef (named after the line with a suffix of their kind) and
// add it to their parent system; the line owns the law, the link only uses it. The stop
// vector is in bar (closed unilateral) or l/min (open), the velocity tolerance given in l/min.

#include <cmath>
#include <string>

#include "modules/hydraulics/rigid_nodes.h"

namespace JorvakHydraulics {

class RigidHLine;
class PressureLoss;
class LinePressureLoss;
class ClosablePressureLoss;
class LeakagePressureLoss;
class UnidirectionalPressureLoss;

class JORVAK_HYDRAULICS_EXPORT RigidLinePressureLoss : public SetValued<Jorvak::Link> {
 public:
  //! The law (or none, for the unilateral kind) is told its line and kept by its kind.
  RigidLinePressureLoss(const std::string &name, RigidHLine *line, PressureLoss *law, bool bilateral,
                        bool unilateral);
  ~RigidLinePressureLoss() override;

  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void calcSize() override;
  void updategd() override;
  void updateW(int j = 0) override;
  void updateh(int j = 0) override;
  void updateStopVector() override;
  void updateWRef(talvix::Mat &WParent, int j = 0) override;
  void updateVRef(talvix::Mat &VParent, int j = 0) override;
  void updatehRef(talvix::Vec &hParent, int j = 0) override;
  void updaterRef(talvix::Vec &rParent, int j = 0) override;
  void calclaSize(int j) override { laSize = j == 5 ? 0 : (active ? 1 : 0); }
  void calcgdSize(int) override { gdSize = active ? 1 : 0; }
  void calcrFactorSize(int) override { rFactorSize = active ? 1 : 0; }
  void calcsvSize() override { svSize = isSetValued() ? 1 : 0; }
  void calccorrSize(int j) override { corrSize = j == 1 || j == 2 ? 0 : (active ? 1 : 0); }
  bool isSetValued() const override { return unilateral || bilateral; }
  bool isSingleValued() const override { return !(unilateral && std::abs(pressureMin) <= 1e-6); }
  bool isActive() const override { return active; }
  bool gActiveChanged() override;
  void checkActive(int j) override;
  void checkRoot() override;
  void updateGeneralizedForces() override;
  // Its values go stale by the evaluation clock: the solver does not visit it.
  void resetUpToDate() final { SetValued<Jorvak::Link>::resetUpToDate(); }
  bool needsResetVisit() const final { return false; }
  //! Into the network's part of the flat form when it is a line pressure loss, single-valued.
  bool addToFlatForm(Jorvak::FlatForm &form) override;

  bool isUnilateral() const { return unilateral; }
  bool isBilateral() const { return bilateral; }
  double getMinimalPressure() const { return pressureMin; }

 protected:
  bool bounded() const override { return unilateral; }
  double lowerBound() const override { return pressureMin; }

 private:
  RigidHLine *line;
  bool active{false}, active0{false}, unilateral, bilateral;
  double pressureMin{0};
  LinePressureLoss *linePressureLoss{nullptr};
  ClosablePressureLoss *closablePressureLoss{nullptr};
  LeakagePressureLoss *leakagePressureLoss{nullptr};
  UnidirectionalPressureLoss *unidirectionalPressureLoss{nullptr};
  PressureLoss *law{nullptr};  // the one of the four that is set
};

} // namespace JorvakHydraulics

#endif
