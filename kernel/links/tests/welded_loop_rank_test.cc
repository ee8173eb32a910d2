// A parallelogram (the four-bar of one loop) with a light part welded on its coupler's centre,
// under the time-stepping schemes. The part's rows share the loop's block of G, their diagonal
// its 1/m beside the loop's rows' of the rods: how near the loop is to a singular position is a
// matter of the loop's own rows, and the part, of whatever mass, must not change it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "closed_loops.h"
#include "kernel/integrators/theta_time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_ssc_integrator.h"

using namespace Jorvak;
using namespace links_test;

namespace {

// A part of `ratio` of the coupler's mass and inertia (1 kg, 1/12 kg m² about z), in x, y and
// its angle, welded on the coupler's centre, where the loop started at `tilt` puts it.
std::function<void(FourBars &)> partWeldedOnTheCoupler(double ratio, double tilt) {
  return [ratio, tilt](FourBars &l) {
    RigidBody *coupler = l.rods.back();
    auto *part = planarBody("Part", ratio, ratio / 12);
    // The crank's tip at (−sin tilt, cos tilt), turning at −1 rad/s; the coupler level, translating.
    part->setGeneralizedInitialPosition(Vec({0.5 - std::sin(tilt), std::cos(tilt), 0}));
    part->setGeneralizedInitialVelocity(Vec({std::cos(tilt), std::sin(tilt), 0}));
    l.sys->addObject(part);
    l.sys->addLink(planarWeld("Weld", coupler->getFrameC(), part->getFrameC()));
  };
}

using Stepping = void (*)(DynamicSystemSolver &, double end);

void steppingSSC(DynamicSystemSolver &sys, double end) {
  TimeSteppingSSCIntegrator integ;
  integ.setSystem(&sys);
  integ.setEndTime(end);
  integ.setPlotStepSize(0.01);
  integ.setAbsoluteTolerance(1e-8);
  integ.setRelativeTolerance(1e-8);
  integ.setMaximumStepSize(1e-4);
  integ.integrate();
}

// What the rows told of the run: the smallest measure of nearness to a singular position the
// looks found (the squared pivot of the blocks in their rows' own scale), and the time of the
// first row whose step lay near one (NaN where none did).
struct RankReading {
  double smallestMeasure{HUGE_VAL};
  double firstNear{NAN};
};

RankReading readRun(double partRatio, double tilt, Stepping run, double end) {
  FourBars l = nFourBar(1, DynamicSystemSolver::fixedpoint, tilt,
                        partRatio > 0 ? partWeldedOnTheCoupler(partRatio, tilt) : std::function<void(FourBars &)>());
  DynamicSystemSolver &sys = *l.sys;
  RankReading r;
  l.sys->onPlot = [&] {
    const double measure = sys.singularPositionMeasure();
    if (!std::isnan(measure)) r.smallestMeasure = std::min(r.smallestMeasure, measure);
    if (std::isnan(r.firstNear) && sys.lastStepNearSingularPosition()) r.firstNear = sys.getTime();
  };
  run(sys, end);
  EXPECT_FALSE(l.sys->rows.empty());
  if (!l.sys->rows.empty()) {
    EXPECT_NEAR(l.sys->rows.back().t, end, 1e-9);
  }
  return r;
}

class WeldedLoopRank : public WarningsTest {};

// Hanging, the loop swings 17° either way, its smallest squared pivot 0.8; upright, it falls to
// its flat position, its step first near it at 0.69 s. With a part of 1e-2 … 1e-8 of the
// coupler welded on, each scheme reads the loop as it does without: hanging, the same smallest
// measure (the part moves the motion by its share, no more) and no step near; upright, the
// first step near within a row of the same time. Before, the loop's rows were read against the
// part's diagonal in one block: hanging, the pivot of 0.8 read as three times the part's share
// (3e-2 at 1e-2, below the bound where impulses are taken over the rank, 3e-8 at 1e-8), and
// from a part of 1e-4 on every step was near a singular position and projected; upright, near
// from the first row, or at 1e-2 from 0.6 s.
TEST_F(WeldedLoopRank, APartWeldedOnTheCouplerLeavesTheLoopsNearnessAsWithout) {
  const struct {
    const char *code;
    Stepping run;
  } codes[] = {{"TimeStepping", &stepUntil<TimeSteppingIntegrator>},
               {"TimeSteppingSSC", &steppingSSC},
               {"ThetaTimeStepping", &stepUntil<ThetaTimeSteppingIntegrator>}};
  const struct {
    const char *start;
    double tilt, end;
    bool throughFlatPosition;
  } starts[] = {{"hanging", M_PI, 0.5, false}, {"upright", 0, 0.8, true}};
  for (const auto &c : codes)
    for (const auto &s : starts) {
      const RankReading without = readRun(0, s.tilt, c.run, s.end);
      ASSERT_EQ(std::isnan(without.firstNear), !s.throughFlatPosition) << c.code << " " << s.start << ", the loop alone";
      for (const double ratio : {1e-2, 1e-4, 1e-6, 1e-8}) {
        std::ostringstream trace;
        trace << c.code << " " << s.start << ", a part of " << ratio;
        SCOPED_TRACE(trace.str());
        const RankReading with = readRun(ratio, s.tilt, c.run, s.end);
        if (s.throughFlatPosition) {
          EXPECT_NEAR(with.firstNear, without.firstNear, 0.01 + 1e-9);
        } else {
          EXPECT_TRUE(std::isnan(with.firstNear)) << "first near at " << with.firstNear;
          EXPECT_NEAR(with.smallestMeasure / without.smallestMeasure, 1, 10 * ratio + 1e-3);
        }
      }
      EXPECT_EQ(warnings->str(), "");
      warnings->str("");
    }
}

} // namespace
