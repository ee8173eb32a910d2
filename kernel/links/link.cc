#include "kernel/links/link.h"
#include "kernel/core/dynamic_system.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/plot_group.h"
#include "kernel/core/views.h"

#include "timeseries/group.h"
#include "timeseries/simple_dataset.h"

using namespace talvix;

namespace Jorvak {

Link::Link(const std::string &name) : Element(name) {}

Link::~Link() = default;

// The checks of the system solver's reader, whatever path the value arrives by.
#define JORVAK_CHECKED_SETTING(setter, check, name, field)                    \
  double Link::setter(double value) {                                          \
    if (const std::string problem = DynamicSystem::check(name, value); !problem.empty()) \
      throwError(problem);                                                     \
    return field = value;                                                      \
  }
JORVAK_CHECKED_SETTING(setGeneralizedRelativePositionTolerance, toleranceProblem,
                       "generalizedRelativePositionTolerance", gTol)
JORVAK_CHECKED_SETTING(setGeneralizedRelativeVelocityTolerance, toleranceProblem,
                       "generalizedRelativeVelocityTolerance", gdTol)
JORVAK_CHECKED_SETTING(setGeneralizedRelativeAccelerationTolerance, toleranceProblem,
                       "generalizedRelativeAccelerationTolerance", gddTol)
JORVAK_CHECKED_SETTING(setGeneralizedForceTolerance, toleranceProblem, "generalizedForceTolerance", laTol)
JORVAK_CHECKED_SETTING(setGeneralizedImpulseTolerance, toleranceProblem, "generalizedImpulseTolerance", LaTol)
JORVAK_CHECKED_SETTING(setGeneralizedRelativePositionCorrectionValue, positionCorrectionProblem,
                       "generalizedRelativePositionCorrectionValue", gCorr)
JORVAK_CHECKED_SETTING(setGeneralizedRelativeVelocityCorrectionValue, correctionProblem,
                       "generalizedRelativeVelocityCorrectionValue", gdCorr)
#undef JORVAK_CHECKED_SETTING

void Link::createPlotGroup() {
  plotGroup = createPlotGroupIn(this, parent->getLinksPlotGroup());
  plotColumns.insert(plotColumns.begin(), "time");
}

void Link::updatexRef(Vec &ref) { bindView(x, ref, xInd, xSize); }
void Link::updatexdRef(Vec &ref) { bindView(xd, ref, xInd, xSize); }
void Link::updatedxRef(Vec &ref) { bindView(dx, ref, xInd, xSize); }
void Link::updatewbRef(Vec &ref) { bindView(wb, ref, laInd, laSize); }
void Link::updatelaRef(Vec &ref) { bindView(la, ref, laInd, laSize); }
void Link::updateLaRef(Vec &ref) { bindView(La, ref, laInd, laSize); }
void Link::updategRef(Vec &ref) { bindView(g, ref, gInd, gSize); }
void Link::updategdRef(Vec &ref) { bindView(gd, ref, gdInd, gdSize); }
void Link::updateresRef(Vec &ref) { bindView(res, ref, laInd, laSize); }
void Link::updaterFactorRef(Vec &ref) { bindView(rFactor, ref, rFactorInd, rFactorSize); }
void Link::updatecorrRef(Vec &ref) { bindView(corr, ref, corrInd, corrSize); }
void Link::updatesvRef(Vec &ref) { bindView(sv, ref, svInd, svSize); }
void Link::updatesvRateRef(Vec &ref) { bindView(svRate, ref, svInd, svSize); }
void Link::updatejsvRef(VecInt &ref) { bindView(jsv, ref, svInd, svSize); }
void Link::updateLinkStatusRef(VecInt &ref) { bindView(LinkStatus, ref, LinkStatusInd, LinkStatusSize); }
void Link::updateLinkStatusRegRef(VecInt &ref) {
  bindView(LinkStatusReg, ref, LinkStatusRegInd, LinkStatusRegSize);
}
void Link::updateInternalStateRef(Vec &curis_, Vec &nextis_) {
  bindView(curis, curis_, isInd, isSize);
  bindView(nextis, nextis_, isInd, isSize);
}
void Link::updatebRef(Mat &ref) { bindView(b, ref, bInd, bSize, laInd, laSize); }

void Link::updatecorr(int j) {
  (void)j;
  corr.init(0);
}

void Link::decreaserFactors() {
  for (int i = 0; i < rFactorUnsure.size(); ++i)
    if (rFactorUnsure(i)) rFactor(i) *= 0.9;
}

void Link::savela() { la0 <<= la; }
void Link::initla() {
  if (la0.size() == la.size())
    la = la0;
  else
    la.init(0);
}
void Link::saveLa() { La0 <<= La; }
void Link::initLa() {
  if (La0.size() == La.size())
    La = La0;
  else
    La.init(0);
}

void Link::initz() {
  if (x0.size() == 0) {
    x.init(0);
    return;
  }
  if (x0.size() != x.size())
    throwError("(Link::initz): size of x0 does not match, must be " + std::to_string(x.size()) + ": the initial state " +
               "given has " + std::to_string(x0.size()) + " values, the link's state x " + std::to_string(x.size()) + ".");
  x = x0;
}

void Link::updatedx() {
  updatexd();
  const double dt = getStepSize();
  for (int i = 0; i < dx.size(); ++i) dx(i) = xd(i) * dt;
}

void Link::deletelaRef() {
  Vec own(la.size());
  la.ref(own, RangeV(0, la.size() - 1));
}

void Link::notImplemented(const char *op) const {
  throwError(std::string("(Link::") + op + "): Not implemented.");
}
void Link::solveConstraintsFixpointSingle() { notImplemented("solveConstraintsFixpointSingle"); }
void Link::solveImpactsFixpointSingle() { notImplemented("solveImpactsFixpointSingle"); }
void Link::solveConstraintsGaussSeidel() { notImplemented("solveConstraintsGaussSeidel"); }
void Link::solveImpactsGaussSeidel() { notImplemented("solveImpactsGaussSeidel"); }
void Link::solveConstraintsRootFinding() { notImplemented("solveConstraintsRootFinding"); }
void Link::solveImpactsRootFinding() { notImplemented("solveImpactsRootFinding"); }
void Link::jacobianConstraints() { notImplemented("jacobianConstraints"); }
void Link::jacobianImpacts() { notImplemented("jacobianImpacts"); }
void Link::checkConstraintsForTermination() { notImplemented("checkConstraintsForTermination"); }
void Link::checkImpactsForTermination() { notImplemented("checkImpactsForTermination"); }
void Link::updaterFactors() { notImplemented("updaterFactors"); }

const Vec &Link::evalg() {
  if (dynamicSystemSolver->getUpdateg()) dynamicSystemSolver->updateg();
  return g;
}
const Vec &Link::evalgd() {
  if (dynamicSystemSolver->getUpdategd()) dynamicSystemSolver->updategd();
  return gd;
}
const Vec &Link::evalla() {
  if (dynamicSystemSolver->getUpdatela()) dynamicSystemSolver->updatela();
  return la;
}
const Vec &Link::evalLa() {
  if (dynamicSystemSolver->getUpdateLa()) dynamicSystemSolver->updateLa();
  return La;
}
const Vec &Link::evalwb() {
  if (dynamicSystemSolver->getUpdatewb()) dynamicSystemSolver->updatewb();
  return wb;
}
const Vec &Link::evalxd() {
  if (dynamicSystemSolver->getUpdatezd()) dynamicSystemSolver->updatezd();
  return xd;
}

void Link::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit) {
    if (updSize) calcSize();
    rrel <<= VecV(ng);
    vrel <<= VecV(ngd);
    lambda <<= VecV(nla);
  } else if (stage == plotting) {
    if (getPlotFeature(plotRecursive)) {
      if (getPlotFeature(generalizedRelativePosition)) addToPlot("generalized relative position", rrel.size());
      if (getPlotFeature(generalizedRelativeVelocity)) addToPlot("generalized relative velocity", vrel.size());
      if (getPlotFeature(generalizedForce)) addToPlot("generalized force", lambda.size());
    }
  } else if (stage == unknownStage) {
    rFactorUnsure <<= VecInt(rFactorSize);
  }
  Element::init(stage, config);
}

void Link::plot() {
  if (getPlotFeature(plotRecursive)) {
    if (getPlotFeature(generalizedRelativePosition)) Element::plot(evalGeneralizedRelativePosition());
    if (getPlotFeature(generalizedRelativeVelocity)) Element::plot(evalGeneralizedRelativeVelocity());
    if (getPlotFeature(generalizedForce)) Element::plot(evalGeneralizedForce());
  }
  Element::plot();
}

void Link::writez(H5::GroupBase *group) {
  if (xSize > 0) group->createChildObject<H5::SimpleDataset<std::vector<double>>>("x0")(x.size())->write(x);
}

void Link::readz0(H5::GroupBase *group) {
  if (xSize > 0) x0 <<= Vec(group->openChildObject<H5::SimpleDataset<std::vector<double>>>("x0")->read());
}

void Link::resetUpToDate() {
  updrrel = true;
  updvrel = true;
  updla = true;
}

void refuseConnectionToItself(const Element &owner, const Element &connected, const std::string &kind,
                              const std::string &kinds) {
  owner.throwError("connects the " + kind + " " + connected.getPath() + " to itself: ref1 and ref2 must name two "
                   "different " + kinds + ".");
}

} // namespace Jorvak
