#include "kernel/links/mechanical_link.h"

#include "kernel/core/plot_feature.h"

using namespace talvix;

namespace Jorvak {

MechanicalLink::MechanicalLink(const std::string &name) : Link(name) {}

MechanicalLink::~MechanicalLink() = default;

void MechanicalLink::updateGeneralizedForces() {
  if (updlaF) updatelaF();
  for (int i = iF.start(), k = 0; i <= iF.end(); ++i, ++k) lambda(i) = lambdaF(k);
  if (updlaM) updatelaM();
  for (int i = iM.start(), k = 0; i <= iM.end(); ++i, ++k) lambda(i) = lambdaM(k);
  updla = false;
}

void MechanicalLink::resetUpToDate() {
  Link::resetUpToDate();
  updF = updM = updRMV = updlaF = updlaM = true;
}

void MechanicalLink::init(InitStage stage, const InitConfigSet &config) {
  if (stage == plotting && getPlotFeature(plotRecursive)) {
    if (getPlotFeature(force))
      for (size_t i = 0; i < F.size(); ++i) addToPlot("force " + std::to_string(i), {"x", "y", "z"});
    if (getPlotFeature(moment))
      for (size_t i = 0; i < M.size(); ++i) addToPlot("moment " + std::to_string(i), {"x", "y", "z"});
  }
  Link::init(stage, config);
}

void MechanicalLink::plot() {
  if (getPlotFeature(plotRecursive)) {
    if (getPlotFeature(force))
      for (size_t i = 0; i < F.size(); ++i) Element::plot(evalForce(static_cast<int>(i)));
    if (getPlotFeature(moment))
      for (size_t i = 0; i < M.size(); ++i) Element::plot(evalMoment(static_cast<int>(i)));
  }
  Link::plot();
}

} // namespace Jorvak
