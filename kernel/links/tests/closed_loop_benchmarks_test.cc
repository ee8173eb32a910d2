// Closed loops against the IFToMM library of computational benchmarks (group A), and a loop
// that cannot close at the start.
//
// The orthogonal Bricard linkage ("Bricard's mechanism", group A): five rods of 1 m and 1 kg
// on a unit cube's edges, the sixth revolute joint closing the loop with one dependent row,
// released at rest under gravity for 5 s. The library's reference: the energy 29.43 J kept,
// the first joint's angle at 5 s −0.230215 rad (the reference solution of the benchmark's
// page, which RADAU5 at 1e-8 … 1e-12 and DOPRI5 at 1e-12 give to all six digits).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "closed_loops.h"
#include "testsupport/allocation_counter.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/daspk_integrator.h"
#include "kernel/integrators/lsodi_integrator.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/phem56_integrator.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_ssc_integrator.h"

using namespace Jorvak;
using namespace links_test;

namespace {

const double bricardEnergy = 29.43, bricardEndAngle = -0.230215, bricardEnd = 5;

struct LoopRun {
  double largestEnergyChange{0};
  double largestClosureGap{0};    // of the closing joint's three position rows
  double largestClosureAngle{0};  // of its moment rows
  double endAngle{NAN}, endTime{NAN};
};

// The linkage from rest to 5 s, the energy of every plot row compared with the start's.
LoopRun runBricard(const std::function<void(DynamicSystemSolver &)> &integrate,
                   DynamicSystemSolver::Solver solver = DynamicSystemSolver::fixedpoint, int momentRows = 2,
                   bool momentAboutYFirst = false) {
  ClosedLoop l = bricardLinkage(solver, momentRows, momentAboutYFirst);
  const double start = loopEnergy(l);
  EXPECT_NEAR(start, bricardEnergy, 1e-9);
  LoopRun r;
  l.sys->onPlot = [&] {
    r.largestEnergyChange = std::max(r.largestEnergyChange, std::fabs(loopEnergy(l) - start));
    const auto &gap = l.closure->evalGeneralizedRelativePosition();
    for (int i = 0; i < 3; ++i) r.largestClosureGap = std::max(r.largestClosureGap, std::fabs(gap(i)));
    for (int i = 3; i < gap.size(); ++i) r.largestClosureAngle = std::max(r.largestClosureAngle, std::fabs(gap(i)));
  };
  integrate(*l.sys);
  keepLastRow(*l.sys, r);
  return r;
}

template <class Code> std::function<void(DynamicSystemSolver &)> atTolerance(double tol) {
  return runUntil<Code>(bricardEnd, tol);
}

struct ToleranceCase {
  const char *code;
  std::function<void(DynamicSystemSolver &)> (*run)(double);
};

class BricardLinkage : public WarningsTest {};

// Each code at each tolerance keeps the energy and ends at the reference angle within bounds
// that scale with the tolerance (the motion without the dependent row does as well; with it,
// the least-squares force along the drift-sized direction changed the energy by 19 … 61 J),
// and keeps the loop closed within a hundred times the tolerance (the closure solved over the
// rank drifted to 8e-6 m at 1e-8 under DOPRI5, to 5.6e-5 m under LSODE: the rows held turn
// with the state, and the drift they leave feeds itself).
TEST_F(BricardLinkage, KeepsEnergyAndEndAngleUnderEveryCode) {
  const ToleranceCase codes[] = {{"DOPRI5", &atTolerance<DOPRI5Integrator>},
                                 {"RADAU5", &atTolerance<RADAU5Integrator>},
                                 {"LSODE", &atTolerance<LSODEIntegrator>}};
  for (const auto &c : codes)
    for (double tol : {1e-6, 1e-8, 1e-10}) {
      SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(tol));
      const LoopRun r = runBricard(c.run(tol));
      EXPECT_DOUBLE_EQ(r.endTime, bricardEnd);
      EXPECT_NEAR(r.endAngle, bricardEndAngle, 2e4 * tol);
      EXPECT_LT(r.largestEnergyChange, 5e5 * tol);
      EXPECT_LT(r.largestClosureGap, 1e-8 + 100 * tol);
      EXPECT_EQ(warnings->str(), "");
      warnings->str("");
    }
}

// The five angles and their five rates of every plot row (a row each millisecond) of the linkage
// closed by its three force rows and `momentRows` rows of its moments, from rest to 5 s.
std::vector<std::array<double, 10>> bricardRows(const std::function<void(DynamicSystemSolver &)> &integrate,
                                                int momentRows) {
  ClosedLoop l = bricardLinkage(DynamicSystemSolver::fixedpoint, momentRows);
  std::vector<std::array<double, 10>> rows;
  l.sys->onPlot = [&] {
    std::array<double, 10> qu;
    for (int i = 0; i < 5; ++i) {
      qu[i] = l.sys->getq().e(i);
      qu[5 + i] = l.sys->getu().e(i);
    }
    rows.push_back(qu);
  };
  integrate(*l.sys);
  return rows;
}

template <class Code> std::function<void(DynamicSystemSolver &)> everyMillisecond(double tol) {
  return [tol](DynamicSystemSolver &sys) {
    Code integ;
    jorvak_test::runAtTolerance(integ, sys, bricardEnd, 1e-3, tol);
  };
}

// The rows plotted near the passages are the solution's as the steps' ends are: against DOPRI5
// at 1e-13, each row's error stands within 50·tol of the mean of the errors of the rows beside
// it (a code's error changes smoothly from row to row), its rates' within 1e3·tol (their
// errors near a passage, up to a few hundred times the tolerance, move with the drift the
// code carries there along the vanishing direction over that direction's gradient), the linkage closed by four rows (the
// moment about z alone) and by its five, whose dependent row has its closure held to the joint's
// own tolerance at the steps' ends. Before, the drift a passage leaves along the direction that
// vanishes showed in the rows of the step whose end its projection took back onto the loop: one
// row 7.7e-9 rad (RADAU5 at 1e-11), 1.1e-9 rad (DOPRI5 and LSODE at 1e-11) off the rows beside
// it; within the projection's tolerance, where that drift misses the loop by itself times the
// vanishing pivot only, one row 2.1e-10 rad off (RADAU5 at 1e-12; and the reference's own row
// at the passage near 3.643 s, as DOP853's at 1e-13, where LSODE's and RADAU5's fourth
// differences ran smooth). The five rows under LSODE at 1e-11 plotted rows 1.1e-8 rad apart
// across the step whose end took the closure's drift back. RADAU5 at 1e-13 plotted its row at
// the passage near 3.643 s 7e-12 rad off the rows beside it (70·tol, DOPRI5, DOP853 and LSODE
// at 1e-13 smooth there): inside the passage its drift along the vanishing direction opened the
// closing moment by 1.7e-15 only, which the row's projection took for rounding, and the rates
// projected there stood 2.5e-7 rad/s off (2.5e6·tol). Left at 36·tol:
// the passage near 1.855 s, where each code's error steps by what its exit projection, taking
// back the drift the passage left (5.5e-9 rad under RADAU5 at 1e-13, 2.2e-9 under DOPRI5),
// moves the state along the loop (2.4e-11 rad, and the rows' references step by 1e-12 there).
TEST_F(BricardLinkage, RowsNearAPassageStandWithTheRowsBesideThem) {
  const auto reference = bricardRows(everyMillisecond<DOPRI5Integrator>(1e-13), 1);
  const struct {
    const char *code;
    std::function<void(DynamicSystemSolver &)> (*run)(double);
    double tol;
    int momentRows;
  } cases[] = {{"RADAU5", &everyMillisecond<RADAU5Integrator>, 1e-11, 1},
               {"RADAU5", &everyMillisecond<RADAU5Integrator>, 1e-12, 1},
               {"RADAU5", &everyMillisecond<RADAU5Integrator>, 1e-13, 1},
               {"DOPRI5", &everyMillisecond<DOPRI5Integrator>, 1e-11, 1},
               {"DOPRI5", &everyMillisecond<DOPRI5Integrator>, 1e-12, 1},
               {"LSODE", &everyMillisecond<LSODEIntegrator>, 1e-11, 1},
               {"LSODE", &everyMillisecond<LSODEIntegrator>, 1e-12, 1},
               {"LSODE", &everyMillisecond<LSODEIntegrator>, 1e-11, 2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(c.tol) + ", moment rows " +
                 std::to_string(c.momentRows));
    const auto rows = bricardRows(c.run(c.tol), c.momentRows);
    ASSERT_EQ(rows.size(), reference.size());
    double anglesOff = 0, ratesOff = 0;
    for (std::size_t k = 1; k + 1 < rows.size(); ++k)
      for (int i = 0; i < 10; ++i) {
        const auto error = [&](std::size_t j) { return rows[j][i] - reference[j][i]; };
        double &off = i < 5 ? anglesOff : ratesOff;
        off = std::max(off, std::fabs(error(k) - 0.5 * (error(k - 1) + error(k + 1))));
      }
    EXPECT_LT(anglesOff, 50 * c.tol);
    EXPECT_LT(ratesOff, 1e3 * c.tol);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// With the drift projected after every step past 1e-8 (toleranceForPositionConstraints), the
// projection meets the closing joint: before, its Newton steps along the moment rows' rates
// moved the small-angle positions of a joint turned past 90° away from it, and its iteration
// took the dependent row's drift-sized eigenvalue for a freedom: "no convergence in projection
// of generalized positions" and the run went on off the loop.
TEST_F(BricardLinkage, DriftProjectionClosesTheLoop) {
  const LoopRun r = runBricard([](DynamicSystemSolver &sys) {
    DOPRI5Integrator integ;
    integ.setToleranceForPositionConstraints(1e-8);
    jorvak_test::runAtTolerance(integ, sys, bricardEnd, 0.01, 1e-8);
  });
  EXPECT_DOUBLE_EQ(r.endTime, bricardEnd);
  EXPECT_NEAR(r.endAngle, bricardEndAngle, 1e-6);
  // The rows inside a step come from its drifting dense output: within a step's drift of it.
  EXPECT_LT(r.largestClosureGap, 2e-8);
  EXPECT_LT(r.largestEnergyChange, 1e-4);
  EXPECT_EQ(warnings->str(), "");
}

// Time stepping, first order in its step, at 1 ms and 0.1 ms, whether the impulses are solved
// directly or by the default fixed-point iteration (the closing joint's block, its dependent row
// seen, takes its impulses over its rank without iterating), and no warning. The loop stays
// closed: the positions of each step, moved along the tangent of its start, are projected back
// where they drift far past the joint's gap tolerance (before, the loop opened to 2.7e-2 m at
// 1 ms and 4.7e-3 m at 0.1 ms). The energy keeps the scheme's first-order gain, 4.6 J and
// 0.87 J of 29.43 J (0.086 J at 0.01 ms): within 400 times the step of it per second. Before,
// the iteration could not meet its tolerance on the dependent row's drift-sized residual: from
// 0.03 s on every step ran its 10,001 iterations, said so, and went on with impulses that held
// the linkage near its start (the first joint stuck about -0.16 rad) and took up to 3.8 J of
// its energy. Closed by four rows (the moment about z alone, full rank), the linkage loses rank
// at its flat position twice a period: there the iteration's impulses take those of the rows'
// solve over their rank, the direction that vanishes left out where its impulse would add
// energy. Before, the sweeps slowed as the smallest pivot fell, past 1,000 iterations at 1.2e-2
// and to their limit of 10,000 at 1.2e-3: from 0.87 s on steps said "no convergence in impact
// solver" and went on with what the iteration left.
TEST_F(BricardLinkage, TimeSteppingKeepsItsClosureAndEnergyToItsOrder) {
  for (const int momentRows : {2, 1})
    for (const auto solver : {DynamicSystemSolver::direct, DynamicSystemSolver::fixedpoint})
      for (double dt : {1e-3, 1e-4}) {
        SCOPED_TRACE(std::string(solver == DynamicSystemSolver::direct ? "direct" : "fixedpoint") + " step " +
                     std::to_string(dt) + ", moment rows " + std::to_string(momentRows));
        const LoopRun r = runBricard(
            [dt](DynamicSystemSolver &sys) {
              TimeSteppingIntegrator integ;
              integ.setSystem(&sys);
              integ.setEndTime(bricardEnd);
              integ.setPlotStepSize(0.01);
              integ.setStepSize(dt);
              integ.integrate();
            },
            solver, momentRows);
        EXPECT_NEAR(r.endTime, bricardEnd, 1e-9);
        const double held = DynamicSystemSolver::jointDriftShareOfGapTolerance * Link::defaultGapTolerance;
        EXPECT_LE(r.largestClosureGap, held);
        EXPECT_LT(r.largestEnergyChange, 400 * dt * bricardEnergy);
        EXPECT_EQ(warnings->str(), "");
        warnings->str("");
      }
}

// Time stepping with step-size control holds its joints on the level of velocities, as time
// stepping does, and moves each sub-step's positions along the tangent of its start: a loop
// drifts off its closure by the square of its turn a step, which the error estimate of the
// sub-step paths does not see (each path drifts alike). The closing joints' position rows stay
// within the bound time stepping holds them to, a hundred times their gap tolerance, over 5 s
// at 1e-8 (steps of at most 0.1 ms): the four-bars and the parallel cranks through their
// passages (on the parallelogram's branch their tips drift alike, the joints hardly at all),
// Bricard's linkage closed by five rows and by four. Before, nothing took the drift back:
// Bricard's linkage opened to 1.2e-3 m by five rows and 4.2e-4 m by four.
class StepSizeControlledLoops : public WarningsTest {};

TEST_F(StepSizeControlledLoops, KeepEachLoopClosedAsTimeSteppingDoes) {
  struct Loop {
    ClosedLoop loop;
    std::vector<Joint *> closing;  // the joints whose position rows close the loop
    int positionRows;              // of each: its force rows, in metres
  };
  const auto fourBars = [](FourBars l) {
    std::vector<Joint *> joints = l.joints;
    return Loop{std::move(l), joints, 2};
  };
  const auto bricard = [](int momentRows) {
    ClosedLoop l = bricardLinkage(DynamicSystemSolver::fixedpoint, momentRows);
    Joint *closure = l.closure;
    return Loop{std::move(l), {closure}, 3};
  };
  const struct {
    const char *name;
    std::function<Loop()> make;
  } loops[] = {{"four-bars", [&] { return fourBars(nFourBar(2)); }},
               {"Bricard by five rows", [&] { return bricard(2); }},
               {"Bricard by four rows", [&] { return bricard(1); }},
               {"parallel cranks", [&] { return fourBars(redundantParallelCranks(2)); }}};
  for (const auto &c : loops) {
    SCOPED_TRACE(c.name);
    Loop l = c.make();
    double largestGap = 0;
    l.loop.sys->onPlot = [&] {
      for (Joint *j : l.closing) {
        const auto &gap = j->evalGeneralizedRelativePosition();
        for (int i = 0; i < l.positionRows; ++i) largestGap = std::max(largestGap, std::fabs(gap(i)));
      }
    };
    TimeSteppingSSCIntegrator integ;
    integ.setMaximumStepSize(1e-4);
    jorvak_test::runAtTolerance(integ, *l.loop.sys, 5, 0.01, 1e-8);
    EXPECT_NEAR(l.loop.sys->rows.back().t, 5, 1e-9);
    EXPECT_LE(largestGap, DynamicSystemSolver::jointDriftShareOfGapTolerance * Link::defaultGapTolerance);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// The look at the closure each accepted step takes allocates nothing: the four-bars, whose
// joints hardly drift on their branch, stepped between their passages.
TEST_F(StepSizeControlledLoops, StepsAllocateNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  FourBars l = nFourBar(2);
  TimeSteppingSSCIntegrator integ;
  integ.setSystem(l.sys.get());
  integ.setEndTime(1);
  // One plot row only: the test system records its rows in memory.
  integ.setPlotStepSize(100);
  integ.setAbsoluteTolerance(1e-8);
  integ.setRelativeTolerance(1e-8);
  integ.setMaximumStepSize(1e-4);
  integ.preIntegrate();
  integ.subIntegrate(1e-3);
  EXPECT_EQ(jorvak_test::allocationsOf([&] { integ.subIntegrate(0.05); }), 0);
}

// The linkage under the code in the index form `form` at tol.
template <class Code, typename Code::Formalism form> std::function<void(DynamicSystemSolver &)> indexForm(double tol) {
  return [tol](DynamicSystemSolver &sys) {
    Code integ;
    integ.setFormalism(form);
    jorvak_test::runAtTolerance(integ, sys, bricardEnd, 0.01, tol);
  };
}

// The codes that solve the constraints as equations of an index form take the dependent row
// with its equation replaced by its force being zero: the closing joint's other rows imply it.
// Each form keeps the energy and ends at the reference angle within the bounds of the codes of
// the ODE form, the loop closed within 100·tol at every row, its moments' angles too, in either
// order of the moment rows. Before, each stopped at its start: "the constraint directions of
// /Link[Closure] depend on each other (rank 4 of their 5 rows), which an index form cannot
// solve". Then, with the moment about y first, LSODI's and DASPK's index-2 forms, which hold the
// velocity constraints alone, left the closure's angles to drift past that, unsaid (LSODI's to
// 3.2e-6 rad): their closure is now held at their accepted steps, as their ODE forms hold it.
TEST_F(BricardLinkage, IndexFormsKeepEnergyAndClosure) {
  const double tol = 1e-8;
  const std::pair<const char *, std::function<void(DynamicSystemSolver &)>> forms[] = {
      {"PHEM56", atTolerance<PHEM56Integrator>(tol)},
      {"LSODI DAE2", indexForm<LSODIIntegrator, LSODIIntegrator::DAE2>(tol)},
      {"DASPK DAE2", indexForm<DASPKIntegrator, DASPKIntegrator::DAE2>(tol)},
      {"RADAU5 DAE1", indexForm<RADAU5Integrator, RADAU5Integrator::DAE1>(tol)},
      {"RADAU5 DAE2", indexForm<RADAU5Integrator, RADAU5Integrator::DAE2>(tol)},
      {"RADAU5 DAE3", indexForm<RADAU5Integrator, RADAU5Integrator::DAE3>(tol)},
      {"RADAU5 GGL", indexForm<RADAU5Integrator, RADAU5Integrator::GGL>(tol)}};
  for (const bool momentAboutYFirst : {false, true})
    for (const auto &[name, run] : forms) {
      SCOPED_TRACE(std::string(name) + (momentAboutYFirst ? ", the moment about y first" : ""));
      LoopRun r;
      try {
        r = runBricard(run, DynamicSystemSolver::fixedpoint, 2, momentAboutYFirst);
      } catch (const std::exception &e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      // DASPK's grid adds up its plot steps: its last row within their rounding of the end.
      EXPECT_NEAR(r.endTime, bricardEnd, 1e-9);
      EXPECT_NEAR(r.endAngle, bricardEndAngle, 2e4 * tol);
      EXPECT_LT(r.largestEnergyChange, 5e5 * tol);
      EXPECT_LT(r.largestClosureGap, 1e-8 + 100 * tol);
      EXPECT_LT(r.largestClosureAngle, 1e-8 + 100 * tol);
      EXPECT_EQ(warnings->str(), "");
      warnings->str("");
    }
}

// An index form's code looks at its held rows at every accepted step (dependentRowsWorn): once
// the blocks' sizes settled, the look allocates nothing, on Bricard's linkage closed by five
// rows (one block, its moment's row held) and on three parallel cranks (two rows held), each
// at states along its motion, off the loop by what a step drifts.
TEST(HeldRows, LookAtEachStepAllocatesNothing) {
  if (!jorvak_test::allocationsCounted()) GTEST_SKIP() << "allocations are not counted in this build";
  const struct {
    const char *name;
    std::function<ClosedLoop()> make;
    std::size_t held;
  } loops[] = {{"Bricard by five rows", [] { return bricardLinkage(DynamicSystemSolver::fixedpoint, 2); }, 1},
               {"three parallel cranks", [] { return ClosedLoop(redundantParallelCranks(3)); }, 2}};
  for (const auto &c : loops) {
    SCOPED_TRACE(c.name);
    ClosedLoop l = c.make();
    DynamicSystemSolver &s = *l.sys;
    s.evalz0();
    s.resetUpToDate();
    s.evalzd();
    s.resetUpToDate();
    s.evalIndexFormForces();
    ASSERT_EQ(s.getDependentForceRows().size(), c.held);
    const auto stepTo = [&](int k) {
      s.getState()(0) += 1e-3 * k;
      s.resetUpToDate();
      EXPECT_FALSE(s.dependentRowsWorn()) << "at state " << k;
    };
    stepTo(1);
    EXPECT_EQ(jorvak_test::allocationsOf([&] {
                for (int k = 2; k < 12; ++k) stepTo(k);
              }),
              0);
  }
}

// The isosceles slider crank through its two passages in 4 s under the codes of many steps, in
// their ODE forms: at every row the joint closed within 100·tol, the slider on x = 2 cos θ (the
// branch its velocity is on) within 1e3·tol and the energy kept within 1e4·tol. Before, LSODE
// at 1e-8 closed it to 1.8e-6 m and lost 6.4e-4 J near a passage, at 1e-6 turned onto the
// folded branch (the slider 2 m off), LSODA lost 1.3e-4 J, and LSODI's and DASPK's ODE forms
// closed it to 3.4e-6 and 2.5e-6 m: the drift they gathered before a passage turned the motion
// there, and each projection restarted them at their first order.
class IsoscelesCrankLoop : public WarningsTest {};

template <class Code, typename Code::Formalism form> std::function<void(DynamicSystemSolver &)> odeForm(double tol) {
  return [tol](DynamicSystemSolver &sys) {
    Code integ;
    integ.setFormalism(form);
    jorvak_test::runAtTolerance(integ, sys, 4, 1e-3, tol);
  };
}

// What the rows show of the crank's branch: the joint's largest gap, the slider's largest
// distance from x = 2 cos θ, the energy's largest change and the last row's time.
// Lengths are read in the crank's (`unit`), the energy in unit² (see isoscelesCrank).
struct IsoscelesRows {
  double closure{0}, branch{0}, energyChange{0}, start{NAN}, lastTime{NAN};
  double unit{1};

  void watch(IsoscelesCrank &l) {
    l.sys->onPlot = [this, &l] {
      const double theta = l.crank->getq().e(0), beta = theta + l.coupler->getq().e(0);
      const double x = l.slider->getq().e(0) / unit, omega = l.crank->getu().e(0);
      closure = std::max(closure, std::hypot(std::cos(theta) + std::cos(beta) - x, std::sin(theta) + std::sin(beta)));
      branch = std::max(branch, std::fabs(x - 2 * std::cos(theta)));
      const double energy = (2. / 3 + 6 * std::sin(theta) * std::sin(theta)) * omega * omega / 2;
      if (std::isnan(start)) start = energy;
      energyChange = std::max(energyChange, std::fabs(energy - start));
      lastTime = l.sys->getTime();
    };
  }
  void expectOnTheBranchThroughout(double tol) const {
    EXPECT_NEAR(lastTime, 4, 1e-9);
    EXPECT_LT(closure, 1e-8 + 100 * tol);
    EXPECT_LT(branch, 1e-8 + 1e3 * tol);
    EXPECT_LT(energyChange, 1e-8 + 1e4 * tol);
  }
};

TEST_F(IsoscelesCrankLoop, CodesOfManyStepsKeepClosureBranchAndEnergyThroughThePassages) {
  struct Case {
    const char *code;
    std::function<void(DynamicSystemSolver &)> run;
    double tol;
  };
  const Case cases[] = {{"LSODE", runUntil<LSODEIntegrator>(4, 1e-6), 1e-6},
                        {"LSODE", runUntil<LSODEIntegrator>(4, 1e-8), 1e-8},
                        {"LSODE", runUntil<LSODEIntegrator>(4, 1e-10), 1e-10},
                        {"LSODA", runUntil<LSODAIntegrator>(4, 1e-8), 1e-8},
                        {"LSODI ODE", odeForm<LSODIIntegrator, LSODIIntegrator::ODE>(1e-8), 1e-8},
                        {"DASPK ODE", odeForm<DASPKIntegrator, DASPKIntegrator::ODE>(1e-8), 1e-8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " at 1e" + std::to_string(std::lround(std::log10(c.tol))));
    IsoscelesCrank l = isoscelesCrank();
    IsoscelesRows rows;
    rows.watch(l);
    c.run(*l.sys);
    rows.expectOnTheBranchThroughout(c.tol);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// The rows plotted about each passage keep the energy of the rows beside them to the code's
// tolerance, as its steps' ends do: every row within 5 ms of a passage stands within 20·tol of
// the energy (in parts of it) from the median of the rows 5 to 10 ms from the passage on both
// sides. Before, a row near a passage kept the positions its code's drift left along the
// vanishing direction where their gap stood at its rounding, and its velocities, projected
// there, turned off the branch by that drift over the vanishing pivot: under RADAU5 at 1e-10 a
// row stood 48·tol of the energy off the rows beside it (8·tol now; the sweep's crank, of other
// inertias, 240·tol, its row 4e-4 rad past the second passage, where the steps' ends kept it
// within 2·tol). Farther from a passage than the rows compared, the drift a code gathers since
// the last passage turns the crank's motion too, steps' ends and rows alike (up to 2.5e-5 J under
// DOPRI5 at 1e-8 in the sweep's crank), until the projection that enters the passage's
// neighbourhood takes it back.
template <class Code> std::function<void(DynamicSystemSolver &)> everyMillisecondFor4s(double tol) {
  return [tol](DynamicSystemSolver &sys) {
    Code integ;
    jorvak_test::runAtTolerance(integ, sys, 4, 1e-3, tol);
  };
}

TEST_F(IsoscelesCrankLoop, RowsAboutAPassageKeepTheEnergyOfTheRowsBesideThem) {
  struct Case {
    const char *code;
    std::function<void(DynamicSystemSolver &)> (*run)(double);
    double tol;
  };
  const Case cases[] = {{"DOPRI5", &everyMillisecondFor4s<DOPRI5Integrator>, 1e-8},
                        {"DOPRI5", &everyMillisecondFor4s<DOPRI5Integrator>, 1e-10},
                        {"LSODE", &everyMillisecondFor4s<LSODEIntegrator>, 1e-8},
                        {"LSODE", &everyMillisecondFor4s<LSODEIntegrator>, 1e-10},
                        {"RADAU5", &everyMillisecondFor4s<RADAU5Integrator>, 1e-8},
                        {"RADAU5", &everyMillisecondFor4s<RADAU5Integrator>, 1e-10}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " at 1e" + std::to_string(std::lround(std::log10(c.tol))));
    IsoscelesCrank l = isoscelesCrank();
    std::vector<double> times, angles, energies;
    l.sys->onPlot = [&] {
      const double theta = l.crank->getq().e(0), omega = l.crank->getu().e(0);
      times.push_back(l.sys->getTime());
      angles.push_back(theta);
      energies.push_back((2. / 3 + 6 * std::sin(theta) * std::sin(theta)) * omega * omega / 2);
    };
    c.run(c.tol)(*l.sys);
    ASSERT_NEAR(times.back(), 4, 1e-9);
    // The crank upright (θ = π/2 + kπ) between two rows.
    std::vector<double> passages;
    for (std::size_t k = 1; k < angles.size(); ++k)
      if (std::floor((angles[k] - M_PI / 2) / M_PI) != std::floor((angles[k - 1] - M_PI / 2) / M_PI))
        passages.push_back(times[k]);
    ASSERT_EQ(passages.size(), 2u);
    double worst = 0;
    for (double passage : passages) {
      std::vector<double> beside;
      for (std::size_t k = 0; k < times.size(); ++k) {
        const double from = std::fabs(times[k] - passage);
        if (from > 5.5e-3 && from < 10.5e-3) beside.push_back(energies[k]);
      }
      ASSERT_GE(beside.size(), 8u);
      std::nth_element(beside.begin(), beside.begin() + beside.size() / 2, beside.end());
      const double reference = beside[beside.size() / 2];
      for (std::size_t k = 0; k < times.size(); ++k)
        if (std::fabs(times[k] - passage) < 5.5e-3)
          worst = std::max(worst, std::fabs(energies[k] - reference) / reference);
    }
    EXPECT_LT(worst, 20 * c.tol);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// LSODI's index forms either pass x = 0 on the branch, as above, or stop near the passage
// saying that the velocity left it, naming the joint and what to set. Its index-2 form holds
// the drift of the positions, and with steps that resolve the drift's window it followed the
// hyperbola of the vanishing row onto the folded branch: at 1e-8 the slider stopped at x = 0
// (2 m off x = 2 cos θ), the crank went on at 2.67 rad/s where it turns at 0.85, status 0.
TEST_F(IsoscelesCrankLoop, LsodiIndexFormsPassOnTheBranchOrStopSayingTheyLeftIt) {
  struct Case {
    const char *form;
    LSODIIntegrator::Formalism formalism;
    double tol;
  };
  const Case cases[] = {{"DAE2", LSODIIntegrator::DAE2, 1e-6},
                        {"DAE2", LSODIIntegrator::DAE2, 1e-8},
                        {"GGL", LSODIIntegrator::GGL, 1e-6},
                        {"GGL", LSODIIntegrator::GGL, 1e-8}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string("LSODI ") + c.form + " at 1e" + std::to_string(std::lround(std::log10(c.tol))));
    IsoscelesCrank l = isoscelesCrank();
    IsoscelesRows rows;
    rows.watch(l);
    try {
      LSODIIntegrator integ;
      integ.setFormalism(c.formalism);
      jorvak_test::runAtTolerance(integ, *l.sys, 4, 1e-3, c.tol);
      rows.expectOnTheBranchThroughout(c.tol);
    } catch (const IntegrationFailure &e) {
      const std::string text = e.what();
      EXPECT_NE(text.find("its velocity left the branch it was on"), std::string::npos) << text;
      EXPECT_NE(text.find("the constraints of /Link[Loop] lose rank"), std::string::npos) << text;
      EXPECT_NE(text.find("integrate it in the ODE form (formalism \"ODE\")"), std::string::npos) << text;
      // Stopped at the passage, the crank upright.
      EXPECT_LT(std::fabs(std::remainder(l.crank->getq().e(0) - M_PI / 2, M_PI)), 0.1);
    }
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// LSODI's index-2 form decides the first passage of the isosceles crank alike whenever it
// starts and in whatever unit of length: every row closed, then a stop within the steps near
// the singular position, at its time, that names the loop, the crank upright. Before, started at 1e6 or 1e8 s it failed its error test at
// 1.138 s, before the passage, saying neither (the code's own first step, bounded by the
// clock, was 440 times the first step of the run started at 0, and every restart after a
// projection took other steps again); in hectometres it failed the error test at 1.150 s with
// no word of the passage.
TEST_F(IsoscelesCrankLoop, LsodiIndex2FormDecidesItsPassageAlikeAtEveryStartTimeAndLength) {
  struct Case {
    double startTime, unit;
  };
  const Case cases[] = {{0, 1}, {1e6, 1}, {1e8, 1}, {0, 1e-3}, {0, 1e2}};
  const double tol = 1e-8;
  for (const Case &c : cases) {
    SCOPED_TRACE("from t = " + std::to_string(c.startTime) + " s, lengths of " + std::to_string(c.unit) + " m");
    IsoscelesCrank l = isoscelesCrank(c.unit);
    IsoscelesRows rows;
    rows.unit = c.unit;
    rows.watch(l);
    LSODIIntegrator integ;
    integ.setFormalism(LSODIIntegrator::DAE2);
    integ.setSystem(l.sys.get());
    integ.setStartTime(c.startTime);
    integ.setEndTime(c.startTime + 4);
    integ.setPlotStepSize(1e-3);
    // As the sweep gives it: with the lengths where they shrink, kept where they grow.
    integ.setAbsoluteTolerance(tol * std::min(c.unit, 1.0));
    integ.setRelativeTolerance(tol);
    std::string text;
    try {
      integ.integrate();
    } catch (const IntegrationFailure &e) {
      text = e.what();
    }
    EXPECT_NE(text.find("Integrator LSODI stopped: "), std::string::npos) << text;
    EXPECT_NE(text.find("within its steps near a singular position of the constraints"), std::string::npos) << text;
    EXPECT_NE(text.find("the constraints of /Link[Loop] "), std::string::npos) << text;
    EXPECT_NE(text.find("integrate it in the ODE form (formalism \"ODE\")"), std::string::npos) << text;
    EXPECT_LT(std::fabs(l.crank->getq().e(0) - M_PI / 2), 0.05);
    EXPECT_NEAR(rows.lastTime - c.startTime, 1.17, 0.03);
    EXPECT_LT(rows.closure, 1e-8 + 100 * tol);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// RADAU5 in its ODE form keeps the isosceles crank on its branch, closed and at its energy
// through both passages in every unit of length, its absolute tolerance as the sweep gives it
// (with the lengths where they shrink, kept where they grow), the energy in parts of the
// crank's length squared. Before, each of the code's new calls after a projection ended its
// first step off the loop's velocity constraint, its Newton iterations taken for converged after
// two (the slider's place, at 1e-8 m beside a crank of a kilometre, ruled their norm): in
// kilometres the energy rose by 1.05e-4 over the rows (5.2e-6 now), in lengths of 100 m by
// 8.8e-5 (1.2e-5), in metres by 4e-5 (8.1e-6).
TEST_F(IsoscelesCrankLoop, Radau5KeepsClosureBranchAndEnergyThroughThePassagesInEveryLength) {
  const double tol = 1e-8;
  for (const double unit : {1e-3, 1.0, 1e2, 1e3}) {
    SCOPED_TRACE("lengths of " + std::to_string(unit) + " m");
    IsoscelesCrank l = isoscelesCrank(unit);
    IsoscelesRows rows;
    rows.unit = unit;
    rows.watch(l);
    // The most the energy rises over any span of rows (the sweep's gain).
    double lowest = HUGE_VAL, gain = 0;
    l.sys->onPlot = [&, watched = l.sys->onPlot] {
      watched();
      const double theta = l.crank->getq().e(0), omega = l.crank->getu().e(0);
      const double energy = (2. / 3 + 6 * std::sin(theta) * std::sin(theta)) * omega * omega / 2;
      lowest = std::min(lowest, energy);
      gain = std::max(gain, energy - lowest);
    };
    RADAU5Integrator integ;
    integ.setSystem(l.sys.get());
    integ.setEndTime(4);
    integ.setPlotStepSize(1e-3);
    integ.setAbsoluteTolerance(tol * std::min(unit, 1.0));
    integ.setRelativeTolerance(tol);
    integ.integrate();
    rows.expectOnTheBranchThroughout(tol);
    EXPECT_LT(gain, 1e-8 + 1e4 * tol);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// A loop too short to close is refused at the start at its closing joint with the amount it
// misses by: the rod 0.6 m on the crank of 1 m reach 0.4 m short of the slider's line at the
// best, so the nearest iterate misses by no less; before, the projection warned of its
// iterations and the run went on from a state that violates the joint.
class LoopStart : public WarningsTest {};

TEST_F(LoopStart, SliderCrankTooShortIsRefusedAtItsJoint) {
  ClosedLoop l = sliderCrank(0.6);
  try {
    jorvak_test::runDOPRI5(*l.sys, 1, 0.1, 1e-8);
    ADD_FAILURE() << "ran";
  } catch (const JorvakError &e) {
    const std::string text = e.what();
    EXPECT_NE(text.find("The constraint cannot be closed at the start"), std::string::npos) << text;
    EXPECT_NE(text.find("/Link[Closure]"), std::string::npos) << text;
    const std::string said = "still misses by ";
    const auto at = text.find(said);
    ASSERT_NE(at, std::string::npos) << text;
    const double miss = std::stod(text.substr(at + said.size()));
    EXPECT_GE(miss, 0.4 - 1e-8);
    EXPECT_LT(miss, 1.0);
  }
}

} // namespace
