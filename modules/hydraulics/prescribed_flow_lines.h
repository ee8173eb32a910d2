#ifndef JORVAK_HYDRAULICS_PRESCRIBED_FLOW_LINES_H
#define JORVAK_HYDRAULICS_PRESCRIBED_FLOW_LINES_H

// Lines without state whose flow is a function of time, evaluated when read: a constrained
// line and a pump (Q = f(t)), and an orifice Q = sign·area·α·√(2/ρ)·√dp between two pressures
// given over time. They have no velocities, mass or force; the nodes only receive their flow.
// The plot features volumeFlow and pressure of the module are defined with them.

#include "kernel/core/function.h"
#include "kernel/core/plot_feature.h"
#include "modules/hydraulics/hline.h"

namespace JorvakHydraulics {

extern JORVAK_HYDRAULICS_EXPORT const Jorvak::PlotFeatureEnum volumeFlow;
extern JORVAK_HYDRAULICS_EXPORT const Jorvak::PlotFeatureEnum pressure;

using TimeFunction = Jorvak::Function<double(double)>;

//! Q = f(t); one connected node suffices.
class JORVAK_HYDRAULICS_EXPORT ConstrainedLine : public HLine {
 public:
  explicit ConstrainedLine(const std::string &name = "");
  ~ConstrainedLine() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void calcqSize() override { qSize = 0; }
  void calcuSize(int j = 0) override { uSize[j] = 0; }
  void calcSize() override { nu = 0; updSize = false; }
  void updateQ() override;
  // Its values go stale by the evaluation clock: the solver does not visit it.
  void resetUpToDate() final { HLine::resetUpToDate(); }
  bool needsResetVisit() const final { return false; }
  //! A source of the network's part of the flat form, its function evaluated at each time.
  bool addToFlatForm(Jorvak::FlatForm &form) override;
  //! Takes the function (owned; parent the line, named "Q").
  void setQFunction(TimeFunction *f);

 protected:
  TimeFunction *QFunction{nullptr};
  const char *functionName{"Q"};
};

//! The same for a pump; its function keeps its own name.
class JORVAK_HYDRAULICS_EXPORT FluidPump : public ConstrainedLine {
 public:
  explicit FluidPump(const std::string &name = "");
  ~FluidPump() override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
};

class JORVAK_HYDRAULICS_EXPORT StatelessOrifice : public HLine {
 public:
  explicit StatelessOrifice(const std::string &name = "");
  ~StatelessOrifice() override;
  void plot() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDynamicSystemSolver(Jorvak::DynamicSystemSolver *sys) override;
  void calcqSize() override { qSize = 0; }
  void calcuSize(int j = 0) override { uSize[j] = 0; }
  void calcSize() override { nu = 0; updSize = false; }
  void updateQ() override;

  //! Functions of time (owned, parent the orifice): pressures in Pa, opening in m.
  void setInflowPressureFunction(TimeFunction *f);
  void setOutflowPressureFunction(TimeFunction *f);
  void setOpeningFunction(TimeFunction *f);
  void setDiameter(double d) { diameter = d; }
  void setAlpha(double a) { alpha = a; }
  //! 0: conical seat at 45°, 1: cylinder π·D·h; anything else is refused at preInit.
  void setAreaModus(int m) { areaModus = m; }

  //! The regularised root: √dp above 10⁴ Pa, dp·(3 − dp/10⁴)/200 below, so that value and
  //! slope are continuous at 10⁴ Pa.
  static double regularizedSqrt(double dp);

 protected:
  TimeFunction *pInFunction{nullptr}, *pOutFunction{nullptr}, *openingFunction{nullptr};
  double diameter{0}, alpha{0};
  int areaModus{0};
  double pIn{0}, pOut{0}, dp{0}, sign{1}, opening{0}, area{0}, sqrtdp{0};
};

} // namespace JorvakHydraulics

#endif
