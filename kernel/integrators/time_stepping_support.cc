#include "kernel/integrators/time_stepping_support.h"

#include <climits>
#include <cmath>
#include <ctime>
#include <exception>
#include <iomanip>

#include "kernel/core/dynamic_system_solver.h"
#include "kernel/links/link.h"
#include "matrix/linear_algebra.h"

using namespace talvix;

namespace Jorvak {
namespace TimeStepping {

int plotInterval(double plotStepSize, double dt) {
  // The largest int, not an undefined conversion.
  const double quotient = plotStepSize / dt + 0.5;
  return quotient >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(quotient);
}

namespace {
// The forces' sets of a level: the sizes of la and of the relaxation factors, the views of W,
// V, la and the factors on them.
void bindForceSets(DynamicSystemSolver &s, int level) {
  s.calclaSize(level);
  s.calcrFactorSize(level);
  s.updateWRef(s.getWParent(0), 0);
  s.updateVRef(s.getVParent(0), 0);
  s.updatelaRef(s.getlaParent());
  s.updaterFactorRef(s.getrFactorParent());
}
} // namespace

void resizeActiveSet(DynamicSystemSolver &s, bool bindResiduals) {
  s.calcgdSize(2);
  bindForceSets(s, 2);
  s.updateLaRef(s.getLaParent());
  s.updategdRef(s.getgdParent());
  if (bindResiduals && s.getImpactSolver() == DynamicSystemSolver::rootfinding) s.updateresRef(s.getresParent());
}

void solveForcesOfInitialState(DynamicSystemSolver &s, bool bindResiduals) {
  try {
    // Once more where a contact held on one side of several whose force let go is handed to
    // another (each such contact has one other side).
    for (int round = 0; round < 2; ++round) {
      s.checkActive(2);
      // The sets of the forces at the start (closed on velocity level, friction only while
      // sticking); what was evaluated on the other sets (the forces' right-hand side) is of
      // their sizes.
      bindForceSets(s, 3);
      s.resetUpToDate();
      s.setUpdatela(true);
      s.evalla();
      bool handed = false;
      for (Link *link : s.getSetValuedLinks()) handed = link->handOverWhereForceLetsGo() || handed;
      if (!handed) break;
    }
  } catch (const std::exception &) {
    restoreStepSets(s, bindResiduals);
    s.setUpdatela(true);
  }
}

void restoreStepSets(DynamicSystemSolver &s, bool bindResiduals) {
  s.checkActive(1);
  resizeActiveSet(s, bindResiduals);
  s.forgetConstraintBlocks();
  s.resetUpToDate();
}

bool openContactsJustClosed(DynamicSystemSolver &s, bool watchOpened) {
  bool any = false;
  for (Link *link : s.getLinksWithStopVector()) any = link->openForStepWhereJustClosed(watchOpened) || any;
  return any;
}

bool watchTurnsWithinStep(DynamicSystemSolver &s) {
  bool any = false;
  for (Link *link : s.getLinksWithStopVector()) any = link->watchTurnWithinStep() || any;
  return any;
}

void noteGrazingGaps(DynamicSystemSolver &s, bool atStepEnd) {
  s.resetUpToDate();
  for (Link *link : s.getLinksWithStopVector()) link->noteGrazingGap(atStepEnd);
}

namespace {
// The system's values evaluated afresh, each link closes what close says (true where one did).
template <class Close>
bool closeAfterVelocities(DynamicSystemSolver &s, Close close) {
  s.resetUpToDate();
  bool any = false;
  for (Link *link : s.getLinksWithStopVector()) any = close(*link) || any;
  // One that was open where the activity was decided joins the active links (and their pattern).
  if (any) s.setUpActiveLinks();
  return any;
}
} // namespace

bool closeContactsNotGrazingAfter(DynamicSystemSolver &s) {
  return closeAfterVelocities(s, [](Link &link) { return link.closeWhereNotGrazing(); });
}

bool watchContactsJustOpened(DynamicSystemSolver &s) {
  bool any = false;
  for (Link *link : s.getLinksWithStopVector()) any = link->watchWhereJustOpened() || any;
  return any;
}

bool closeContactsHeadingBackIn(DynamicSystemSolver &s, double h) {
  return closeAfterVelocities(s, [h](Link &link) { return link.closeWhereHeadingBackIn(h); });
}

bool projectClosureWhereDrifted(DynamicSystemSolver &s) {
  if (!s.closedEqualitiesDrifted()) return false;
  s.projectGeneralizedPositions(3, true);
  return true;
}

void predictImpactRightHandSide(DynamicSystemSolver &s, double dt, Vec &work, GapRates rates) {
  const Mat &W = s.evalW(0);
  Vec &bi = s.getbi();
  if (W.cols() == 0) {
    // No closed contact: bi is empty, and the solve with the whole mass matrix is saved.
    if (bi.size() != 0) bi.resize(0, NONINIT);
    s.setUpdatebi(false);
    return;
  }
  const Vec &h = s.evalh(0);
  if (work.size() != h.size()) work.resize(h.size(), NONINIT);
  for (int i = 0; i < h.size(); ++i) work.e(i) = h.e(i);
  s.solveMinv(work);
  const Vec &gd = s.evalgd();
  if (bi.size() != W.cols()) bi.resize(W.cols(), NONINIT);
  for (int c = 0; c < W.cols(); ++c) {
    double sum = 0;
    for (int i = 0; i < W.rows(); ++i) sum += W.e(i, c) * work.e(i);
    bi.e(c) = sum * dt + gd.e(c);
  }
  if (rates != GapRates::none)
    for (Link *link : s.getSetValuedLinks()) link->addGapClosingRates(bi, dt, rates == GapRates::ofClosedAgain);
  s.setUpdatebi(false);
}

const Vec &scaled(Vec &out, const Vec &v, double factor) {
  if (out.size() != v.size()) out.resize(v.size(), NONINIT);
  for (int i = 0; i < v.size(); ++i) out.e(i) = factor * v.e(i);
  return out;
}

void copyInto(Vec &to, const Vec &from) {
  for (int i = 0; i < to.size() && i < from.size(); ++i) to.e(i) = from.e(i);
}

double processorClock() { return static_cast<double>(std::clock()); }

void accumulateProcessorTime(double &cpuTime, double &mark) {
  const double c = processorClock();
  cpuTime += (c - mark) / 1e6;
  mark = c;
}

bool mayBeLastPlot(double nextPlotTime, double dt, double tStop) { return !(nextPlotTime + dt < tStop); }

void accumulateProcessorTimeAtLastPlot(double &cpuTime, double &mark, double nextPlotTime, double dt, double tStop) {
  if (mayBeLastPlot(nextPlotTime, dt, tStop)) accumulateProcessorTime(cpuTime, mark);
}

void writeStatusLine(std::ostream &status, double t, double dt, int iter) {
  status << "   t = " << t << ",\tdt = " << dt << ",\titer = " << std::setw(5) << std::setiosflags(std::ios::left)
         << iter << std::resetiosflags(std::ios::left) << std::flush;
}

void writeSummary(std::ostream &info, double endTime, double cpuTime, int steps, const char *extraLabel,
                  double extraValue, int maxIterations, long long sumIterations) {
  const char *stars = "******************************";
  info << std::endl << std::endl << stars << std::endl;
  info << "INTEGRATION SUMMARY: " << std::endl;
  info << "End time [s]: " << endTime << std::endl;
  info << "Integration time [s]: " << cpuTime << std::endl;
  info << "Integration steps: " << steps << std::endl;
  if (extraLabel) info << extraLabel << extraValue << std::endl;
  info << "Maximum number of iterations: " << maxIterations << std::endl;
  info << "Average number of iterations: " << static_cast<double>(sumIterations) / steps << std::endl;
  info << stars << std::endl << std::flush;
}

} // namespace TimeStepping
} // namespace Jorvak
