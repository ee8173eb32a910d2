#ifndef JORVAK_HYDRAULICS_LEAKAGE_LINES_H
#define JORVAK_HYDRAULICS_LEAKAGE_LINES_H

// Leakage lines: the flow through a narrow gap between two nodes as a rigid line (its flow a
// state with the inertia ρ·L/A_gap) whose pressure loss is a leakage law in pressure-loss
// mode, applied by the link "<line>_LeakagePressureLoss" the line creates at
// resolveStringRef. The line owns its law and its gap functions.

#include "modules/hydraulics/hline.h"
#include "modules/hydraulics/leakage_gap.h"
#include "modules/hydraulics/pressure_loss.h"

namespace JorvakHydraulics {

class PlaneLeakagePressureLoss;

class JORVAK_HYDRAULICS_EXPORT LeakageLine : public RigidHLine, public LeakageGap {
 public:
  explicit LeakageLine(const std::string &name);
  ~LeakageLine() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  LeakagePressureLoss *getLeakagePressureLoss() const { return law; }

 protected:
  //! Takes the law (owned, parent the line, named "lpl").
  void setLeakagePressureLoss(LeakagePressureLoss *l);
  //! The inertia of the gap's cross-section A (at preInit).
  void setGapInertia(double A);
  double lineLength() const override { return length; }

  LeakagePressureLoss *law{nullptr};
};

//! A plane gap of width w and height h.
class JORVAK_HYDRAULICS_EXPORT PlaneLeakageLine : public LeakageLine {
 public:
  explicit PlaneLeakageLine(const std::string &name = "");
  ~PlaneLeakageLine() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setPlaneLeakagePressureLoss(PlaneLeakagePressureLoss *l);
};

//! An annular gap of inner radius r_i and height h (r_o = r_i + h at preInit).
class JORVAK_HYDRAULICS_EXPORT CircularLeakageLine : public LeakageLine {
 public:
  explicit CircularLeakageLine(const std::string &name = "");
  ~CircularLeakageLine() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setCircularLeakagePressureLoss(CircularLeakagePressureLoss *l);
};

} // namespace JorvakHydraulics

#endif
