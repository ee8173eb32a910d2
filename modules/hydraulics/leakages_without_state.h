#ifndef JORVAK_HYDRAULICS_LEAKAGES_WITHOUT_STATE_H
#define JORVAK_HYDRAULICS_LEAKAGES_WITHOUT_STATE_H

// Lines without a state: no generalized position or velocity, no inertia; the flow is an
// algebraic function of the two node pressures, recomputed when a node or the plot asks.
// Leakage0DOF takes it from a leakage law in flow mode, Q = law(p_to − p_from). Nodes whose
// pressure is a set-valued force (RigidNode, RigidNodeMec) are refused at either end.

#include "modules/hydraulics/hline.h"
#include "modules/hydraulics/leakage_gap.h"
#include "modules/hydraulics/pressure_loss.h"

namespace JorvakHydraulics {

class PlaneLeakagePressureLoss;

class JORVAK_HYDRAULICS_EXPORT DimensionlessLine : public HLine {
 public:
  explicit DimensionlessLine(const std::string &name);
  ~DimensionlessLine() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void calcSize() override {
    nu = 0;
    updSize = false;
  }
  void calcqSize() override { qSize = 0; }
  void calcuSize(int j = 0) override { uSize[j] = 0; }
  talvix::VecV getInflowFactor() override { return talvix::VecV(1, talvix::INIT, -1.); }
  talvix::VecV getOutflowFactor() override { return talvix::VecV(1, talvix::INIT, 1.); }
  void setLength(double l) { length = l; }
  double getLength() const { return length; }

 protected:
  double length{0};
};

class JORVAK_HYDRAULICS_EXPORT Leakage0DOF : public DimensionlessLine, public LeakageGap {
 public:
  explicit Leakage0DOF(const std::string &name);
  ~Leakage0DOF() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  //! Q = law(p_to − p_from); QIn = Q, QOut = −Q.
  void updateQ() override;
  LeakagePressureLoss *getLeakagePressureLoss() const { return law; }

 protected:
  //! Takes the law (owned, parent the leakage) and tells it its line.
  void setLeakagePressureLoss(LeakagePressureLoss *l);
  double lineLength() const override { return length; }

  LeakagePressureLoss *law{nullptr};
};

class JORVAK_HYDRAULICS_EXPORT PlaneLeakage0DOF : public Leakage0DOF {
 public:
  explicit PlaneLeakage0DOF(const std::string &name = "");
  ~PlaneLeakage0DOF() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setPlaneLeakagePressureLoss(PlaneLeakagePressureLoss *l);
};

class JORVAK_HYDRAULICS_EXPORT CircularLeakage0DOF : public Leakage0DOF {
 public:
  explicit CircularLeakage0DOF(const std::string &name = "");
  ~CircularLeakage0DOF() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setCircularLeakagePressureLoss(CircularLeakagePressureLoss *l);
};

} // namespace JorvakHydraulics

#endif
