// The N-four-bar mechanism of the IFToMM library of computational benchmarks (group A,
// "N-four-bar mechanism"): N four-bar linkages in a row, every rod 1 m and 1 kg, the cranks
// upright at the start and the tip B0 of the first at +1 m/s along x, gravity 9.81 along −y,
// 20 s. All rods lie on one line at each horizontal passage, a singular position where the
// crossed branch meets the parallelogram's; the motion stays on the parallelogram's.
//
// The reference, from energy and the parallelogram: on that branch every crank keeps the angle
// φ of crank 0 (from the vertical) and every coupler translates at the speed of a crank's tip.
// With thin rods a crank has the kinetic energy φ'²/6 (inertia 1/3 about its pivot) and its
// centre is at cos φ / 2, a coupler φ'²/2 at cos φ, so
//   E = a·φ'² + g·b·cos φ,  a = (N + 1)/6 + N/2,  b = (N + 1)/2 + N,
// and from φ = 0, φ' = −1 the crank has turned s = −φ in the time
//   t(s) = ∫₀ˢ dσ / √(1 + (g·b/a)·(1 − cos σ)),
// B0 then at (sin s, cos s). The benchmark's reference is B0's path over the run; the test
// solves t(s) = 20 s for s (Simpson's rule, Newton's iteration).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <sstream>

#include "closed_loops.h"
#include "kernel/contours/plane.h"
#include "kernel/contours/point.h"
#include "kernel/links/contact.h"
#include "kernel/integrators/daspk_integrator.h"
#include "kernel/integrators/dense_output_integrators.h"
#include "kernel/integrators/explicit_euler_integrator.h"
#include "kernel/integrators/hets2_integrator.h"
#include "kernel/integrators/implicit_euler_integrator.h"
#include "kernel/integrators/linearly_implicit_integrators.h"
#include "kernel/integrators/lsodi_integrator.h"
#include "kernel/integrators/odepack_integrators.h"
#include "kernel/integrators/phem56_integrator.h"
#include "kernel/integrators/radau_integrators.h"
#include "kernel/integrators/theta_time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_integrator.h"
#include "kernel/integrators/time_stepping_ssc_integrator.h"

using namespace Jorvak;
using namespace links_test;

namespace {

const double fourBarEnd = 20;

// The turned angle s at time t on the parallelogram's branch of a mechanism of the energy
// a·φ'² + g·b·cos φ.
double turnedAngleOf(double a, double b, double t) {
  const double k = gravity * b / a;
  const auto rate = [k](double s) { return std::sqrt(1 + k * (1 - std::cos(s))); };
  const auto timeTo = [&](double s) {
    const int intervals = 2 * static_cast<int>(2000 * (1 + s));
    const double h = s / intervals;
    double sum = 1 / rate(0) + 1 / rate(s);
    for (int i = 1; i < intervals; ++i) sum += (i % 2 ? 4 : 2) / rate(i * h);
    return sum * h / 3;
  };
  double s = t;
  for (int i = 0; i < 50; ++i) {
    const double ds = (t - timeTo(s)) * rate(s);
    s += ds;
    if (std::fabs(ds) < 1e-14) break;
  }
  return s;
}

double turnedAngle(int n, double t) { return turnedAngleOf((n + 1) / 6. + n / 2., (n + 1) / 2. + n, t); }

struct FourBarRun {
  double largestEnergyChange{0}, largestBranchDeparture{0};
  double endTime{NAN}, endAngle{NAN};
};

// The mechanism from its start to 20 s; at each plot row its energy against the first row's and
// the largest difference of a crank's angle from crank 0's.
FourBarRun runLoop(FourBars l, const std::function<void(DynamicSystemSolver &)> &integrate) {
  double start = NAN;
  FourBarRun r;
  l.sys->onPlot = [&] {
    if (std::isnan(start)) start = loopEnergy(l);
    r.largestEnergyChange = std::max(r.largestEnergyChange, std::fabs(loopEnergy(l) - start));
    const double phi = l.cranks[0]->getq().e(0);
    for (RigidBody *c : l.cranks)
      r.largestBranchDeparture = std::max(r.largestBranchDeparture, std::fabs(c->getq().e(0) - phi));
  };
  integrate(*l.sys);
  keepLastRow(*l.sys, r);
  return r;
}

FourBarRun runFourBar(int n, const std::function<void(DynamicSystemSolver &)> &integrate) {
  return runLoop(nFourBar(n), integrate);
}

template <class Code> std::function<void(DynamicSystemSolver &)> atTolerance(double tol) {
  return runUntil<Code>(fourBarEnd, tol);
}

// The code in the index form (or the ODE form) `form`.
template <class Code, typename Code::Formalism form> std::function<void(DynamicSystemSolver &)> inForm(double tol) {
  return [tol](DynamicSystemSolver &sys) {
    Code integ;
    integ.setFormalism(form);
    jorvak_test::runAtTolerance(integ, sys, fourBarEnd, 0.01, tol);
  };
}

struct FourBarCase {
  const char *code;
  std::function<void(DynamicSystemSolver &)> (*run)(double);
  int n;
  double tol;
};

class NFourBar : public WarningsTest {};

// A run through the 20 s on the parallelogram's branch: every crank within 1e3·tol of crank 0,
// B0 where the reference puts it within 1e5·tol (the codes' error grown over the run), the
// energy within 5e5·tol.
void expectOnTheBranch(const FourBarCase &c, const FourBarRun &r) {
  const double s = turnedAngle(c.n, fourBarEnd);
  // DASPK's grid adds up its plot steps: its last row within their rounding of the end.
  EXPECT_NEAR(r.endTime, fourBarEnd, 1e-9);
  // B0 = (−sin φ, cos φ) with φ = −s on the branch.
  EXPECT_LT(std::hypot(std::sin(s) + std::sin(r.endAngle), std::cos(s) - std::cos(r.endAngle)), 1e5 * c.tol);
  EXPECT_LT(r.largestBranchDeparture, 1e3 * c.tol);
  EXPECT_LT(r.largestEnergyChange, 5e5 * c.tol);
}

// A run stopped at a singular position says which joints lose rank, when, and what to set; the
// time it names lies at a horizontal passage of the reference (the cranks within 0.1 rad of
// horizontal).
void expectStoppedAtAPassage(const FourBarCase &c, const std::string &text,
                             const char *whatToSet = "integrate it in the ODE form (formalism \"ODE\")") {
  const std::string said = "the constraints of /Link[Loop1], /Link[Loop2] lose rank at t = ";
  const std::size_t at = text.find(said);
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_NE(text.find("a singular position of the mechanism"), std::string::npos) << text;
  EXPECT_NE(text.find(whatToSet), std::string::npos) << text;
  const double t = std::stod(text.substr(at + said.size()));
  const double fromHorizontal = std::remainder(turnedAngle(c.n, t) - M_PI / 2, M_PI);
  EXPECT_LT(std::fabs(fromHorizontal), 0.1) << "t = " << t;
}

// Each code at each tolerance through the 20 s (about 13 passages at N = 2, 12 at N = 40):
// every crank within 1e3·tol of crank 0, B0 where the reference puts it within 1e5·tol (the
// codes' error grown over the run), the energy within 5e5·tol, no warning. Before, every case
// left the parallelogram at some passage (cranks 2π … 3π apart, B0 0.5-0.7 m off), or DOPRI5
// stopped at N = 40 with "the step size became too small". The codes with step loops of their
// own (LSODI, DASPK) and those whose forces are their own unknowns (LSODI's index forms, PHEM56)
// left it as well (B0 1.4-2 m off, status 0).
// DASPK's index forms are in a table of their own (below).
TEST_F(NFourBar, StaysOnTheParallelogramThroughEveryHorizontalPassage) {
  const FourBarCase cases[] = {{"DOPRI5", &atTolerance<DOPRI5Integrator>, 2, 1e-6},
                               {"DOPRI5", &atTolerance<DOPRI5Integrator>, 2, 1e-8},
                               {"DOPRI5", &atTolerance<DOPRI5Integrator>, 2, 1e-10},
                               {"DOPRI5", &atTolerance<DOPRI5Integrator>, 40, 1e-6},
                               {"DOPRI5", &atTolerance<DOPRI5Integrator>, 40, 1e-8},
                               {"LSODE", &atTolerance<LSODEIntegrator>, 2, 1e-6},
                               {"LSODE", &atTolerance<LSODEIntegrator>, 2, 1e-8},
                               {"LSODE", &atTolerance<LSODEIntegrator>, 2, 1e-10},
                               {"LSODE", &atTolerance<LSODEIntegrator>, 40, 1e-6},
                               {"LSODE", &atTolerance<LSODEIntegrator>, 40, 1e-8},
                               {"LSODE", &atTolerance<LSODEIntegrator>, 40, 1e-10},
                               {"RADAU5", &atTolerance<RADAU5Integrator>, 2, 1e-6},
                               {"LSODI DAE2", &atTolerance<LSODIIntegrator>, 2, 1e-6},
                               {"LSODI DAE2", &atTolerance<LSODIIntegrator>, 2, 1e-8},
                               {"LSODI ODE", &inForm<LSODIIntegrator, LSODIIntegrator::ODE>, 2, 1e-6},
                               {"LSODI GGL", &inForm<LSODIIntegrator, LSODIIntegrator::GGL>, 2, 1e-6},
                               {"DASPK ODE", &inForm<DASPKIntegrator, DASPKIntegrator::ODE>, 2, 1e-6},
                               {"DASPK ODE", &inForm<DASPKIntegrator, DASPKIntegrator::ODE>, 2, 1e-8},
                               {"PHEM56", &atTolerance<PHEM56Integrator>, 2, 1e-6},
                               {"PHEM56", &atTolerance<PHEM56Integrator>, 2, 1e-8},
                               {"PHEM56", &atTolerance<PHEM56Integrator>, 40, 1e-8}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " N = " + std::to_string(c.n) + " at " + std::to_string(c.tol));
    expectOnTheBranch(c, runFourBar(c.n, c.run(c.tol)));
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// The one-step explicit codes through the passages of the parallelogram (N = 1) over 5 s, four of
// them: its end angle and its energy within a few hundred times each tolerance from 1e-10 to
// 1e-13, so that the error shrinks with it; and so through those of two four-bars (N = 2), where
// two loops fold flat at once. Before, the force the passage held across its window was taken
// where the state's own solve had the drift over the window's pivot in it, a different one at
// each passage: the energy jumped at every flat position after the first, by 1e-9 to 1e-8 J
// whatever the tolerance, and the end angle stayed 1.3e-8 rad off from 1e-10 to 1e-12 (2.6e-7 at
// 1e-13) under DOPRI5, 1.5e-7 rad under DOP853 at 1e-13. Two four-bars under DOP853 at 1e-13 then
// gained 2e-11 to 4e-11 J in each passage's window (1149·tol by 5 s, the end angle 1167·tol off):
// the force held there along one of the two directions that vanish, 0.85 m/s² (one four-bar's
// 2.5e-3), worked against the velocities the rows' drift opened within the window; taken out
// (328·tol, the angle 73·tol).
struct OneStepCase {
  const char *code;
  std::function<void(DynamicSystemSolver &)> (*run)(double, double);
  double tol;
  int n;  // four-bars in a row
};

// Each case over 5 s: the end angle within 500·tol of the reference, the energy at every row
// within 1000·tol, every crank within 100·tol of crank 0, no warning.
void expectErrWithinTolerance(const OneStepCase *cases, std::size_t n, std::ostringstream &warnings) {
  const double end = 5;
  for (const OneStepCase *p = cases; p != cases + n; ++p) {
    const OneStepCase &c = *p;
    std::ostringstream name;
    name << c.code << " at " << c.tol << " N = " << c.n;
    SCOPED_TRACE(name.str());
    const double s = turnedAngle(c.n, end);
    const FourBarRun r = runFourBar(c.n, c.run(end, c.tol));
    EXPECT_NEAR(r.endTime, end, 1e-9);
    // Crank 0's angle from the vertical, -s on the branch.
    EXPECT_LT(std::fabs(r.endAngle + s), 500 * c.tol);
    EXPECT_LT(r.largestEnergyChange, 1000 * c.tol);
    EXPECT_LT(r.largestBranchDeparture, 100 * c.tol);
    EXPECT_EQ(warnings.str(), "");
    warnings.str("");
  }
}

TEST_F(NFourBar, OneStepCodesThroughTheParallelogramsPassagesErrTheLessTheTighterTheirTolerance) {
  const OneStepCase cases[] = {
      {"DOPRI5", &runUntil<DOPRI5Integrator>, 1e-10, 1}, {"DOPRI5", &runUntil<DOPRI5Integrator>, 1e-11, 1},
      {"DOPRI5", &runUntil<DOPRI5Integrator>, 1e-12, 1}, {"DOPRI5", &runUntil<DOPRI5Integrator>, 1e-13, 1},
      {"DOP853", &runUntil<DOP853Integrator>, 1e-10, 1}, {"DOP853", &runUntil<DOP853Integrator>, 1e-12, 1},
      {"DOP853", &runUntil<DOP853Integrator>, 1e-13, 1},
      {"DOPRI5", &runUntil<DOPRI5Integrator>, 1e-10, 2}, {"DOPRI5", &runUntil<DOPRI5Integrator>, 1e-11, 2},
      {"DOPRI5", &runUntil<DOPRI5Integrator>, 1e-12, 2}, {"DOPRI5", &runUntil<DOPRI5Integrator>, 1e-13, 2},
      {"DOP853", &runUntil<DOP853Integrator>, 1e-10, 2}, {"DOP853", &runUntil<DOP853Integrator>, 1e-12, 2},
      {"DOP853", &runUntil<DOP853Integrator>, 1e-13, 2}};
  expectErrWithinTolerance(cases, std::size(cases), *warnings);
}

// The rows an explicit code plots inside its step across a flat position are the solution's as
// its step ends are: each case as above. Before, the step's end was on the branch (its passage
// projection took it back there), but the interpolant inside it was formed from stages whose
// states the vanishing direction's forces had kicked off the loop: DOP853 at 1e-11 plotted rows
// inside its step across the second flat position (t = 1.2 … 1.25 s) with crank 1 up to 6e-8 rad
// from crank 0 and the energy 5.4e-8 J off, back within 2e-9 at the step's end; ODEX's rows were
// 2.7e-8 J (at 1e-11) and 3.5e-7 J (at 1e-10) off the energy. At 1e-12, where the code's
// relative error on the velocities outweighs its absolute one, ODEX's steps near each flat
// position were taken again for what that error lets the gap velocities open. Two four-bars
// under ODEX at 1e-11 plotted rows inside a step of 0.47 s that ended 0.2 rad short of the
// fifth flat position, no stage of it near one, 1.5e-8 J off the energy (1479·tol, every
// velocity 120·tol too fast, on the branch), a dense output the code accepted at 6 of the ten
// times the tolerance its estimate allows; held to the tolerance at its rows, 420·tol.
TEST_F(NFourBar, ExplicitCodesRowsInsideTheirStepAcrossAFlatPositionStayOnTheBranch) {
  const OneStepCase cases[] = {{"DOP853", &runUntil<DOP853Integrator>, 1e-11, 1},
                               {"ODEX", &runUntil<ODEXIntegrator>, 1e-10, 1},
                               {"ODEX", &runUntil<ODEXIntegrator>, 1e-11, 1},
                               {"ODEX", &runUntil<ODEXIntegrator>, 1e-12, 1},
                               {"DOP853", &runUntil<DOP853Integrator>, 1e-11, 2},
                               {"ODEX", &runUntil<ODEXIntegrator>, 1e-10, 2},
                               {"ODEX", &runUntil<ODEXIntegrator>, 1e-11, 2},
                               {"ODEX", &runUntil<ODEXIntegrator>, 1e-12, 2}};
  expectErrWithinTolerance(cases, std::size(cases), *warnings);
}

// The index forms cannot pass a singular position: where one stops there, it says which joints
// lose rank, when, and what to set. The time it names lies at a horizontal passage of the
// reference (the cranks within 0.1 rad of horizontal). Before, RADAU5 DAE1, DAE2 and DAE3 said
// that the joints' directions "depend on each other" and to drop one (as of a redundant joint),
// RADAU5 GGL and LSODI GGL gave their step-size and corrector failures alone; LSODI's index-2
// form at 1e-10 crawled at the second passage for good, its steps down to the rounding of its
// time (4e-16 s), each accepted.
TEST_F(NFourBar, IndexFormsThatStopAtAPassageNameTheJointsTheTimeAndWhatToSet) {
  const FourBarCase cases[] = {
      {"RADAU5 DAE1", &inForm<RADAU5Integrator, RadauFamilyIntegrator::DAE1>, 2, 1e-8},
      {"RADAU5 DAE2", &inForm<RADAU5Integrator, RadauFamilyIntegrator::DAE2>, 2, 1e-8},
      {"RADAU5 DAE3", &inForm<RADAU5Integrator, RadauFamilyIntegrator::DAE3>, 2, 1e-8},
      {"RADAU5 GGL", &inForm<RADAU5Integrator, RadauFamilyIntegrator::GGL>, 2, 1e-8},
      {"LSODI GGL", &inForm<LSODIIntegrator, LSODIIntegrator::GGL>, 2, 1e-10},
      {"LSODI DAE2", &atTolerance<LSODIIntegrator>, 2, 1e-10}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(c.tol));
    try {
      runFourBar(c.n, c.run(c.tol));
      ADD_FAILURE() << "ran through";
    } catch (const IntegrationFailure &e) {
      expectStoppedAtAPassage(c, e.what());
    }
    warnings->str("");
  }
}

template <int stepsPerMillisecond> std::function<void(DynamicSystemSolver &)> implicitEuler(double) {
  return [](DynamicSystemSolver &sys) {
    ImplicitEulerIntegrator integ;
    integ.setSystem(&sys);
    integ.setEndTime(fourBarEnd);
    integ.setPlotStepSize(0.01);
    integ.setStepSize(1e-3 / stepsPerMillisecond);
    integ.integrate();
  };
}

// The implicit Euler scheme either passes each passage on the branch or stops at one, saying
// so: within the passage's window the forces it solves for change with the direction that
// vanishes, and a step's Newton iteration may find no state that meets them. Before, it stopped
// at the first passage with "computation of new state failed!" alone: no joint, no time.
TEST_F(NFourBar, ImplicitEulerNearAPassageStaysOnTheBranchOrStopsThereSaying) {
  const FourBarCase cases[] = {{"ImplicitEuler N = 2", &implicitEuler<10>, 2, 1e-4},
                               {"ImplicitEuler N = 1", &implicitEuler<10>, 1, 1e-4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    try {
      // The scheme's own damping takes its phase off the reference's over the 20 s: the cranks
      // turning together tell the branch.
      const FourBarRun r = runFourBar(c.n, c.run(c.tol));
      EXPECT_NEAR(r.endTime, fourBarEnd, 1e-9);
      EXPECT_LT(r.largestBranchDeparture, 1e-6);
    } catch (const IntegrationFailure &e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("Integrator ImplicitEuler stopped: its Newton iteration found no state for the step from "
                           "t = ",
                           0),
                0u)
          << text;
      expectStoppedAtAPassage(c, text, "integrate it with DOPRI5 or LSODE");
    }
    warnings->str("");
  }
}

// DASPK's index forms, and PHEM56 at 1e-10, either pass each passage on the branch or stop at
// one, saying so: whether a step ends within the passage's reach is the path's (a change of the
// rounding of the bodies' forces moves it), and there DASPK's force along the vanishing direction
// (the drift over the vanishing pivot) would kick the motion onto the other branch, as DAE2 at
// 1e-8 did, unsaid (B0 1.18 m off, the cranks 18.8 rad apart, status 0); PHEM56, whose steps
// inside the passage are projected, crawled there by steps of 1e-13 s, each restarted. Never a
// run that ends off the branch without a word. At 1e-8 DAE2 and DAE1 refused the mechanism at
// the start before ("the iteration matrix is singular": the horizontal joint forces stand at
// zero there, and the code's increment for them moved no acceleration beyond its rounding).
TEST_F(NFourBar, IndexFormsNearAPassageStayOnTheBranchOrStopThereSaying) {
  const FourBarCase cases[] = {{"DASPK DAE2", &atTolerance<DASPKIntegrator>, 2, 1e-6},
                               {"DASPK DAE2", &atTolerance<DASPKIntegrator>, 2, 1e-8},
                               {"DASPK DAE2", &atTolerance<DASPKIntegrator>, 2, 1e-10},
                               {"DASPK DAE1", &inForm<DASPKIntegrator, DASPKIntegrator::DAE1>, 2, 1e-6},
                               {"DASPK DAE1", &inForm<DASPKIntegrator, DASPKIntegrator::DAE1>, 2, 1e-8},
                               {"DASPK GGL", &inForm<DASPKIntegrator, DASPKIntegrator::GGL>, 2, 1e-6},
                               {"DASPK GGL", &inForm<DASPKIntegrator, DASPKIntegrator::GGL>, 2, 1e-8},
                               {"PHEM56", &atTolerance<PHEM56Integrator>, 2, 1e-10}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " at " + std::to_string(c.tol));
    try {
      expectOnTheBranch(c, runFourBar(c.n, c.run(c.tol)));
    } catch (const IntegrationFailure &e) {
      expectStoppedAtAPassage(c, e.what());
    }
    warnings->str("");
  }
}

// Parallel cranks on one coupler with one and three redundant joints (a row of each depends
// on the others in every position) through the 20 s on their branch, as the four-bars: every
// crank within 1e3·tol of crank 0, the coupler level as well, crank 0 at the reference angle
// within 1e5·tol, the energy kept within 5e5·tol, no warning. The energy is a·φ'² + g·b·cos φ
// with a = (N + 1)/6 + 1/2 and b = (N + 1)/2 + 1 (the coupler of 1 kg translating). Before,
// near each passage the least-squares force of the block's vanishing direction kicked the
// motion: with four joints DOPRI5, LSODE and RADAU5 at 1e-8 left the branch at the fifth
// passage, the cranks fanned out at rates 2.5 rad/s apart and the joints ended 0.42 m open,
// status 0; with two the position projection failed to converge there.
TEST_F(NFourBar, RedundantParallelCranksStayOnTheirBranchThroughThePassages) {
  const FourBarCase cases[] = {{"DOPRI5", &atTolerance<DOPRI5Integrator>, 2, 1e-8},
                               {"DOPRI5", &atTolerance<DOPRI5Integrator>, 4, 1e-6},
                               {"DOPRI5", &atTolerance<DOPRI5Integrator>, 4, 1e-8},
                               {"DOPRI5", &atTolerance<DOPRI5Integrator>, 4, 1e-10},
                               {"LSODE", &atTolerance<LSODEIntegrator>, 2, 1e-10},
                               {"LSODE", &atTolerance<LSODEIntegrator>, 4, 1e-8},
                               {"RADAU5", &atTolerance<RADAU5Integrator>, 4, 1e-8}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " joints " + std::to_string(c.n) + " at 1e" +
                 std::to_string(std::lround(std::log10(c.tol))));
    FourBars l = redundantParallelCranks(c.n);
    RigidBody *coupler = l.rods.back(), *crank0 = l.cranks[0];
    jorvak_test::EventSystem *events = l.sys.get();
    double level = 0;
    const auto integrate = c.run(c.tol);
    const FourBarRun r = runLoop(std::move(l), [&](DynamicSystemSolver &sys) {
      const auto plot = events->onPlot;
      events->onPlot = [&, plot] {
        plot();
        level = std::max(level, std::fabs(coupler->getq().e(0) + crank0->getq().e(0)));
      };
      integrate(sys);
    });
    const double s = turnedAngleOf((c.n + 1) / 6. + 0.5, (c.n + 1) / 2. + 1, fourBarEnd);
    EXPECT_NEAR(r.endTime, fourBarEnd, 1e-9);
    EXPECT_LT(std::hypot(std::sin(s) + std::sin(r.endAngle), std::cos(s) - std::cos(r.endAngle)), 1e5 * c.tol);
    EXPECT_LT(r.largestBranchDeparture, 1e3 * c.tol);
    EXPECT_LT(level, 1e3 * c.tol);
    EXPECT_LT(r.largestEnergyChange, 5e5 * c.tol);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// The largest distance of a joint's point on the coupler from its crank's tip (the joints' gaps)
// of parallel cranks in the system's current state.
double largestJointGap(RigidBody *coupler, const std::vector<RigidBody *> &cranks) {
  double gap = 0;
  for (std::size_t k = 1; k < cranks.size(); ++k)
    gap = std::max(gap, nrm2(Vec3(coupler->getFrame("P" + std::to_string(k))->evalPosition() -
                                  cranks[k]->getFrame("Q")->evalPosition())));
  return gap;
}

template <class Code> void inMillimetres(DynamicSystemSolver &sys, double tol, double unit) {
  Code integ;
  integ.setSystem(&sys);
  integ.setEndTime(5);
  integ.setPlotStepSize(1e-3);
  integ.setAbsoluteTolerance(tol * unit);
  integ.setRelativeTolerance(tol);
  integ.integrate();
}

// The parallel cranks in millimetres (every length, gravity, gap tolerance and correction and
// the absolute tolerance a thousandth of those in metres) move as in metres: through the
// passages of 5 s the energy (in the unit's square) is kept within 1e4·tol, every crank turns
// with crank 0 within 1e3·tol, and at every row the joints are closed to the code's absolute
// error (tol in the unit). Before, the projection entering each passage stopped at 1e-12 of the
// model's unit, a thousand times farther into the gap tolerance in millimetres than in metres,
// and the drift it left turned the motion there: with one joint under DOPRI5 at 1e-8 3.7e-3 of
// the energy went and the cranks parted by 7.3e-6 rad (in metres 3.2e-6 and 4e-10). And DOP853
// at 1e-10 plotted rows inside its steps across the flat positions with the joints 2.8e-8 (one)
// and 1.3e-7 (four) of the unit open and the cranks 1.4e-7 and 6.8e-7 rad apart, its steps' ends
// closed. DOP853 also in hectometres (every length a hundred times that in metres), where its
// steps taken again near a flat position read the joints' gap velocities against what the
// code lets the velocities miss in that unit: without them the joints opened to 3.9·tol of the
// unit inside its steps, the cranks 1.8e-9 rad apart.
TEST_F(NFourBar, ParallelCranksInMillimetresPassAsInMetres) {
  const struct {
    const char *code;
    void (*run)(DynamicSystemSolver &, double, double);
    double tol, unit;
  } cases[] = {{"DOPRI5", &inMillimetres<DOPRI5Integrator>, 1e-8, 1e-3},
               {"DOP853", &inMillimetres<DOP853Integrator>, 1e-10, 1e-3},
               {"DOP853", &inMillimetres<DOP853Integrator>, 1e-10, 1e2}};
  for (const auto &c : cases)
    for (int n : {1, 4}) {
      const double unit = c.unit;
      SCOPED_TRACE(std::string(c.code) + " joints " + std::to_string(n) + " unit " + std::to_string(unit));
      FourBars l = redundantParallelCranks(n, unit);
      RigidBody *coupler = l.rods.back();
      const std::vector<RigidBody *> cranks = l.cranks;
      jorvak_test::EventSystem *events = l.sys.get();
      double gap = 0;
      const FourBarRun r = runLoop(std::move(l), [&](DynamicSystemSolver &sys) {
        const auto plot = events->onPlot;
        events->onPlot = [&, plot] {
          plot();
          gap = std::max(gap, largestJointGap(coupler, cranks));
        };
        c.run(sys, c.tol, unit);
      });
      EXPECT_NEAR(r.endTime, 5, 1e-9);
      EXPECT_LT(r.largestEnergyChange / (unit * unit), 1e4 * c.tol);
      EXPECT_LT(r.largestBranchDeparture, 1e3 * c.tol);
      EXPECT_LT(gap / unit, c.tol);
      EXPECT_EQ(warnings->str(), "");
      warnings->str("");
    }
}

// The redundant parallel cranks hanging, every crank down from its pivot and the coupler level
// below them (the tips at 1 m/s along x, swinging within 0.3 rad of the vertical, far from a
// singular position), every mass and inertia `mass` times its own.
void hangWithMassScaled(FourBars &l, double mass) {
  for (RigidBody *rod : l.rods) {
    rod->setMass(mass * rod->getMass());
    rod->setInertiaTensor(mass * rod->getInertiaTensor());
  }
  for (RigidBody *crank : l.cranks) crank->setGeneralizedInitialPosition(Vec(1, talvix::INIT, M_PI));
  l.rods.back()->setGeneralizedInitialPosition(Vec(1, talvix::INIT, -M_PI));
}

// The code at tol for 3 s, the absolute tolerance that of the model's unit of length (`unit` m).
void swingFor3s(ToleranceControlledIntegrator &integ, DynamicSystemSolver &sys, double tol, double unit) {
  integ.setSystem(&sys);
  integ.setEndTime(3);
  integ.setPlotStepSize(0.01);
  integ.setAbsoluteTolerance(tol * unit);
  integ.setRelativeTolerance(tol);
  integ.integrate();
}

// ... in the form `form`.
template <class Code, typename Code::Formalism form>
std::function<void(DynamicSystemSolver &)> swingingInForm(double tol, double unit) {
  return [tol, unit](DynamicSystemSolver &sys) {
    Code integ;
    integ.setFormalism(form);
    swingFor3s(integ, sys, tol, unit);
  };
}

template <class Code> std::function<void(DynamicSystemSolver &)> swinging(double tol, double unit) {
  return [tol, unit](DynamicSystemSolver &sys) {
    Code integ;
    swingFor3s(integ, sys, tol, unit);
  };
}

// The index forms take the redundant joints with each dependent row's equation replaced by its
// force being zero, the rows kept implying it: every form swings the cranks for 3 s with the
// joints closed within 100·tol of the unit at every row, the cranks together within 1e3·tol and
// the energy (in the unit's square and the masses' scale) within 1e4·tol; so too in millimetres
// with masses 1e4 times their own, where the rows chosen are those of metres. Before, every
// form stopped at its start: "the constraint directions of /Link[Loop1], /Link[Loop2] depend on
// each other (rank 3 of their 4 rows), which an index form cannot solve".
TEST_F(NFourBar, RedundantParallelCranksInAnIndexFormKeepTheirClosureAndEnergy) {
  const double tol = 1e-8;
  const struct {
    const char *form;
    std::function<void(DynamicSystemSolver &)> (*run)(double, double);
    double unit, mass;
  } cases[] = {{"RADAU5 DAE1", &swingingInForm<RADAU5Integrator, RADAU5Integrator::DAE1>, 1, 1},
               {"RADAU5 DAE2", &swingingInForm<RADAU5Integrator, RADAU5Integrator::DAE2>, 1, 1},
               {"RADAU5 DAE3", &swingingInForm<RADAU5Integrator, RADAU5Integrator::DAE3>, 1, 1},
               {"RADAU5 GGL", &swingingInForm<RADAU5Integrator, RADAU5Integrator::GGL>, 1, 1},
               {"RADAU GGL", &swingingInForm<RADAUIntegrator, RADAUIntegrator::GGL>, 1, 1},
               {"RODAS DAE1", &swingingInForm<RODASIntegrator, RODASIntegrator::DAE1>, 1, 1},
               {"SEULEX DAE1", &swingingInForm<SEULEXIntegrator, SEULEXIntegrator::DAE1>, 1, 1},
               {"LSODI DAE2", &swingingInForm<LSODIIntegrator, LSODIIntegrator::DAE2>, 1, 1},
               {"LSODI GGL", &swingingInForm<LSODIIntegrator, LSODIIntegrator::GGL>, 1, 1},
               {"DASPK DAE1", &swingingInForm<DASPKIntegrator, DASPKIntegrator::DAE1>, 1, 1},
               {"DASPK DAE2", &swingingInForm<DASPKIntegrator, DASPKIntegrator::DAE2>, 1, 1},
               {"DASPK GGL", &swingingInForm<DASPKIntegrator, DASPKIntegrator::GGL>, 1, 1},
               {"PHEM56", &swinging<PHEM56Integrator>, 1, 1},
               {"RADAU5 DAE2", &swingingInForm<RADAU5Integrator, RADAU5Integrator::DAE2>, 1e-3, 1e4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.form) + " unit " + std::to_string(c.unit) + " mass " + std::to_string(c.mass));
    const double mass = c.mass;
    FourBars l = redundantParallelCranks(2, c.unit, [mass](FourBars &b) { hangWithMassScaled(b, mass); });
    RigidBody *coupler = l.rods.back();
    const std::vector<RigidBody *> cranks = l.cranks;
    jorvak_test::EventSystem *events = l.sys.get();
    double gap = 0;
    const auto integrate = c.run(tol, c.unit);
    const FourBarRun r = runLoop(std::move(l), [&](DynamicSystemSolver &sys) {
      const auto plot = events->onPlot;
      events->onPlot = [&, plot] {
        plot();
        gap = std::max(gap, largestJointGap(coupler, cranks));
      };
      integrate(sys);
    });
    EXPECT_NEAR(r.endTime, 3, 1e-9);
    EXPECT_LT(gap / c.unit, 100 * tol);
    EXPECT_LT(r.largestBranchDeparture, 1e3 * tol);
    EXPECT_LT(r.largestEnergyChange / (c.mass * c.unit * c.unit), 1e4 * tol);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// Time stepping, first order in its step, through the 20 s: the energy within 200 J per second
// of step, B0 within a tenth of the step of the reference, the cranks together, no warning.
// Before, at the step of 0.1 ms every passage took speed off the motion: at 20 s its 35.8 J were
// gone and the cranks 0.04 rad apart.
TEST_F(NFourBar, TimeSteppingKeepsItsEnergyThroughThePassages) {
  for (double dt : {1e-3, 1e-4}) {
    SCOPED_TRACE("step " + std::to_string(dt));
    const FourBarRun r = runFourBar(2, [dt](DynamicSystemSolver &sys) {
      TimeSteppingIntegrator integ;
      integ.setSystem(&sys);
      integ.setEndTime(fourBarEnd);
      integ.setPlotStepSize(0.01);
      integ.setStepSize(dt);
      integ.integrate();
    });
    const double s = turnedAngle(2, fourBarEnd);
    EXPECT_NEAR(r.endTime, fourBarEnd, 1e-9);
    EXPECT_LT(std::hypot(std::sin(s) + std::sin(r.endAngle), std::cos(s) - std::cos(r.endAngle)), 0.1 * dt);
    EXPECT_LT(r.largestBranchDeparture, 1e-6);
    EXPECT_LT(r.largestEnergyChange, 200 * dt);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// A stepping run to `end` at 0.1 ms (a row every 10 ms); the iterations of all its solves.
template <class Code> long long iterationsSteppingUntil(DynamicSystemSolver &sys, double end) {
  struct Counted : Code {
    using Code::getSumIterations;
  } integ;
  integ.setSystem(&sys);
  integ.setEndTime(end);
  integ.setPlotStepSize(0.01);
  integ.setStepSize(1e-4);
  integ.integrate();
  return integ.getSumIterations();
}

template <class Code> long long iterationsStepping(DynamicSystemSolver &sys) {
  return iterationsSteppingUntil<Code>(sys, 0.05);
}

// The same for 5 s (six passages).
template <class Code> void stepThroughFiveSeconds(DynamicSystemSolver &sys) { stepUntil<Code>(sys, 5); }

// The redundant parallel cranks under HETS2 at 0.1 ms for 0.2 s, whose constraint forces the
// fixed-point iteration solves: the joints' dependent rows make G singular and the drift puts the
// right-hand side off its range, so the iteration cannot converge; the forces are taken over the
// rank the rows had where first solved. Every crank with crank 0, the energy within 1e4·dt², no
// warning. Before, steps said "no convergence in constraint solver" and went on with the
// iteration's last forces.
TEST_F(NFourBar, RedundantParallelCranksUnderHETS2TakeTheirForcesOverTheirRank) {
  const FourBarRun r =
      runLoop(redundantParallelCranks(2), [](DynamicSystemSolver &sys) { stepUntil<HETS2Integrator>(sys, 0.2); });
  EXPECT_NEAR(r.endTime, 0.2, 1e-9);
  EXPECT_LT(r.largestBranchDeparture, 1e-4);
  EXPECT_LT(r.largestEnergyChange, 1e-4);
  EXPECT_EQ(warnings->str(), "");
}

// Time stepping with its step-size control at `tol` from `start` for 5 s, steps of at most
// √tol s (0.1 ms at 1e-8).
void steppingSSCAt(DynamicSystemSolver &sys, double tol, double start) {
  TimeSteppingSSCIntegrator integ;
  integ.setSystem(&sys);
  integ.setStartTime(start);
  integ.setEndTime(start + 5);
  integ.setPlotStepSize(0.01);
  integ.setAbsoluteTolerance(tol);
  integ.setRelativeTolerance(tol);
  integ.setMaximumStepSize(std::sqrt(tol));
  integ.integrate();
}

void steppingSSCThroughFiveSeconds(DynamicSystemSolver &sys) { steppingSSCAt(sys, 1e-8, 0); }

// The other stepping schemes, which hold the joints at the level of velocities (HETS2, time
// stepping with step-size control) or accelerations (the Euler schemes), through the passages of
// 5 s at 0.1 ms: every crank within
// 1e-4 rad of crank 0, the energy kept to the scheme's error, no warning. Before, the drift of
// the positions turned the motion at a passage: HETS2 left the branch at the first (the cranks
// 3.1-3.3 rad apart, 20-34 J gone in the step over the flat position, status 0), explicit Euler's
// parallelogram as well (3.0 rad) and its four-bars stopped on a state derivative not finite at
// 3.17 s, implicit Euler's Newton method failed; time stepping with step-size control fell to
// its minimum step at the first flat position, said so, and left the branch.
TEST_F(NFourBar, OtherSteppingSchemesStayOnTheBranchThroughThePassages) {
  const struct {
    const char *code;
    void (*run)(DynamicSystemSolver &);
    int joints;  // of the parallel cranks; 0: the four-bars of N = 2
    double energy;  // J: 1e4·dt² of HETS2, of second order, 2e3·dt of the others
  } cases[] = {{"HETS2", &stepThroughFiveSeconds<HETS2Integrator>, 0, 1e-4},
               {"HETS2", &stepThroughFiveSeconds<HETS2Integrator>, 1, 1e-4},
               {"ExplicitEuler", &stepThroughFiveSeconds<ExplicitEulerIntegrator>, 0, 0.2},
               {"ExplicitEuler", &stepThroughFiveSeconds<ExplicitEulerIntegrator>, 1, 0.2},
               {"ImplicitEuler", &stepThroughFiveSeconds<ImplicitEulerIntegrator>, 1, 0.2},
               {"TimeSteppingSSC", &steppingSSCThroughFiveSeconds, 0, 0.2}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.joints ? " parallel cranks" : " four-bars"));
    const FourBarRun r = runLoop(c.joints ? redundantParallelCranks(c.joints) : nFourBar(2), c.run);
    EXPECT_NEAR(r.endTime, 5, 1e-9);
    EXPECT_LT(r.largestBranchDeparture, 1e-4);
    EXPECT_LT(r.largestEnergyChange, c.energy);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// Time stepping with its step-size control through the passages of 5 s from starts a last bit
// apart (the cranks 1e-12 or 1e-9 rad past upright), at its tolerances and at a late start:
// every crank within 1e-4 rad of crank 0, the energy within 2e3 times the largest step, no
// warning. Before, which way a passage went was a last bit's: the iteration's impulses near the
// flat position are off along the direction that vanishes there by the iteration's tolerance
// over the vanishing pivot; the control refined the steps into the drift's window, fell to its
// minimum step there, and the motion came to a standstill (35.8 J of 36 gone, status 0) or
// turned back, the cranks 3.1 rad apart.
TEST_F(NFourBar, SteppingSSCStaysOnTheBranchWhateverTheLastBitsOfTheStart) {
  const struct {
    double tilt, tol, start;
  } cases[] = {{1e-12, 1e-8, 0}, {1e-9, 1e-8, 0}, {1e-9, 1e-6, 0}, {0, 1e-10, 0}, {1e-9, 1e-10, 0}, {1e-9, 1e-8, 1e6}};
  for (const auto &c : cases) {
#ifdef JORVAK_SANITIZE
    // The two runs at 1e-10 take most of the test's time, which under the sanitizers passes its
    // bound; the default build runs them.
    if (c.tol < 1e-9) continue;
#endif
    SCOPED_TRACE(::testing::Message() << "tilt " << c.tilt << " tolerance " << c.tol << " start " << c.start);
    FourBarRun r = runLoop(nFourBar(2, DynamicSystemSolver::fixedpoint, c.tilt),
                           [&c](DynamicSystemSolver &sys) { steppingSSCAt(sys, c.tol, c.start); });
    EXPECT_NEAR(r.endTime, c.start + 5, 1e-9 * (1 + c.start));
    EXPECT_LT(r.largestBranchDeparture, 1e-4);
    EXPECT_LT(r.largestEnergyChange, 2e3 * std::sqrt(c.tol));
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// A ball moving along the y axis of `reference` from `start`, resting on the world's plane
// y = −3 by a contact without friction whose impacts are plastic; its names, mass and inertia.
struct BallOnPlane {
  const char *frame, *plane, *ball, *contact;
  double mass, inertia, start;
};

RigidBody *addBallOnPlane(FourBars &l, const BallOnPlane &b, Jorvak::Frame *reference) {
  Vec3 below;
  below(1) = -3;
  talvix::SqrMat3 up;  // the plane's normal, its frame's x axis, onto y
  up(1, 0) = 1;
  up(0, 1) = -1;
  up(2, 2) = 1;
  auto *F = new FixedRelativeFrame(b.frame, below, up);
  l.sys->addFrame(F);
  auto *ground = new Plane(b.plane, F);
  l.sys->addContour(ground);
  auto *ball = new RigidBody(b.ball);
  ball->setMass(b.mass);
  talvix::SymMat3 I;
  for (int i = 0; i < 3; ++i) I(i, i) = b.inertia;
  ball->setInertiaTensor(I);
  ball->setFrameOfReference(reference);
  ball->setTranslation(static_cast<Function<Vec3(talvix::VecV)> *>(new TranslationAlongYAxis<talvix::VecV>));
  ball->setGeneralizedInitialPosition(Vec(1, talvix::INIT, b.start));
  auto *point = new Point("P", ball->getFrameC());
  ball->addContour(point);
  l.sys->addObject(ball);
  auto *rest = new Contact(b.contact);
  rest->connect(ground, point);
  rest->setNormalForceLaw(new UnilateralConstraint);
  rest->setNormalImpactLaw(new UnilateralNewtonImpact(0));
  l.sys->addLink(rest);
  return ball;
}

// A ball of 1 g and 1 cm at the first coupler's centre, free to slide along the coupler's y
// axis, resting on the plane y = −3 (a contact without friction, its impacts plastic): its
// contact acts on the bodies of the loop and joins the joints' block of G. On the branch the
// coupler stays level and the ball rides along it, pressing with its weight; the rods' and the
// ball's energy is kept.
void addBallOnCoupler(FourBars &l) {
  RigidBody *coupler = l.rods[l.cranks.size()];
  l.rods.push_back(addBallOnPlane(l, {"Below", "Ground", "Ball", "Rest", 1e-3, 4e-8, -4.}, coupler->getFrameC()));
}

// Adds to the system's plot the ball's largest distance from its plane y = −3, into `largest`.
void noteGapAtEachPlot(DynamicSystemSolver &sys, RigidBody &ball, double &largest) {
  auto &events = static_cast<jorvak_test::EventSystem &>(sys);
  const std::function<void()> plot = events.onPlot;
  events.onPlot = [&ball, &largest, plot] {
    plot();
    largest = std::max(largest, std::fabs(ball.getFrameC()->evalPosition()(1) + 3));
  };
}

// The schemes that take a loop's flat position by its rules of equalities (HETS2 at 0.1 ms,
// time stepping with step-size control at its tolerances), and the codes of smooth motion at
// 1e-8, with the ball on a coupler, the cranks 1e-9 rad past upright, through the passages of
// 5 s: every crank within 1e-4 rad of crank 0, the energy within the bound of the loop alone,
// the ball on its plane to the gap the code's tolerance leaves it, no warning. Before, the look
// at the singular positions skipped a block with a contact in it, no step was projected and the
// iteration's force along the direction that vanishes went into the motion: HETS2 lost 5.5 J
// through the passages and the step-size control fell to its minimum step at the first one,
// the cranks 3.4 rad apart with 44.7 J gone, status 0; a constraint solve whose iteration was
// kept near the flat position left HETS2's step there off the branch's tangent (1.5e-3 J gone).
// The direct solve of smooth motion took the contact's row and the joints' as one block without
// a rank: DOPRI5 and RADAU5 left the branch at a flat position (11.7 and 2.9 rad), saying only
// that the constraint solver did not converge; solved as one with the rank of the whole block,
// the contact's row shared the left-out direction and the ball sank through its plane.
TEST_F(NFourBar, ABallSlidingOnACouplerLeavesTheSteppingSchemesOnTheBranchThroughThePassages) {
#ifdef JORVAK_SANITIZE
  // Six runs of five seconds each, the time-stepping ones at 1e-10: past the test's time bound
  // under the sanitizers. The default build runs them.
  GTEST_SKIP() << "six five-second runs: the default build runs them";
#endif
  // The codes of smooth motion start upright (their tilted start, which lifts the ball off its
  // plane at once, is the test below). Their contact's gap tolerance is twice the error their
  // tolerances allow a gap 3 m from the origin.
  const struct {
    const char *code;
    std::function<void(DynamicSystemSolver &)> run;
    double energy;  // J: 1e4·dt² of HETS2, 2e3·√tol of the step-size control, 5e5·tol of the codes
    double gap;     // m the ball may leave its plane
    double tilt, gapTolerance;
  } cases[] = {{"HETS2", &stepThroughFiveSeconds<HETS2Integrator>, 1e-4, 1e-3, 1e-9, 0},
               {"TimeSteppingSSC 1e-8", [](DynamicSystemSolver &sys) { steppingSSCAt(sys, 1e-8, 0); }, 0.2, 1e-3, 1e-9, 0},
               {"TimeSteppingSSC 1e-10", [](DynamicSystemSolver &sys) { steppingSSCAt(sys, 1e-10, 0); }, 0.02, 1e-4, 1e-9,
                0},
               {"DOPRI5", runUntil<DOPRI5Integrator>(5, 1e-8), 5e5 * 1e-8, 1e-6, 0, 1e-7},
               {"RADAU5", runUntil<RADAU5Integrator>(5, 1e-8), 5e5 * 1e-8, 1e-6, 0, 1e-7},
               {"LSODE", runUntil<LSODEIntegrator>(5, 1e-8), 5e5 * 1e-8, 1e-6, 0, 1e-7}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    FourBars l = nFourBar(2, DynamicSystemSolver::fixedpoint, c.tilt, [&c](FourBars &bars) {
      addBallOnCoupler(bars);
      if (c.gapTolerance > 0) bars.sys->getLink("Rest")->setGeneralizedRelativePositionTolerance(c.gapTolerance);
    });
    RigidBody *ball = l.rods.back();
    double largestGap = 0;
    const auto withGap = [&](DynamicSystemSolver &sys) {
      noteGapAtEachPlot(sys, *ball, largestGap);
      c.run(sys);
    };
    const FourBarRun r = runLoop(std::move(l), withGap);
    EXPECT_NEAR(r.endTime, 5, 1e-9);
    EXPECT_LT(r.largestBranchDeparture, 1e-4);
    EXPECT_LT(r.largestEnergyChange, c.energy);
    EXPECT_LT(largestGap, c.gap);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

// The codes that find events with the ball on the coupler, the cranks 1e-9 rad past upright:
// the tilt gives the ball an upward speed of about 1e-9 m/s at once, ten times its contact's
// velocity tolerance, a hop far below its gap tolerance. The ball's height is its own (it slides
// on the coupler without friction): the closed form is a ball kicked up from a fixed plane, a
// hop of 5e-20 m ended by one plastic impact at most, then rest. Through two seconds the ball
// stays on its plane (below it by no more than its gap tolerance and the code's drift), closed
// after every event, and the events are that impact and those of the closed gap's drift: each
// drift beyond the gap's band widens the band to twice it, so no more than
// 1 + log2(depth / gTol) of them within the depth allowed. Before, the contact was let go at the
// start, its gap 0 to the last bit; the ball came back within the first step, where its gap
// stayed 0 until it was below, and no sign change was seen: it fell through its plane for good
// (2.3 m in the first second), saying nothing. The test's system did not shift at its events:
// the contact was never changed by one, and LSODE found the drifting gap's root again and again,
// about 6,400 events in the first second and 12,946 in two. Shifted, a drift up off the band was
// taken for its force letting go, and where its velocity had drifted beyond its tolerance the
// contact opened, to close again 5e-11 s later (LSODE at 0.26 s and 0.81 s).
TEST_F(NFourBar, ABallOnACouplerKickedAtTheStartAHairAboveItsVelocityToleranceStaysOnItsPlane) {
  const double end = 2;
  const struct {
    const char *code;
    std::function<void(DynamicSystemSolver &)> run;
  } cases[] = {{"DOPRI5", runUntil<DOPRI5Integrator>(end, 1e-8)},
               {"RADAU5", runUntil<RADAU5Integrator>(end, 1e-8)},
               {"LSODE", runUntil<LSODEIntegrator>(end, 1e-8)}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.code);
    Link *rest = nullptr;
    FourBars l = nFourBar(2, DynamicSystemSolver::fixedpoint, 1e-9, [&rest](FourBars &bars) {
      addBallOnCoupler(bars);
      rest = bars.sys->getLink("Rest");
    });
    int openedAtAnEvent = 0;
    l.sys->onShift = [&, sys = l.sys.get()] {
      sys->DynamicSystemSolver::shift();
      if (!rest->isActive()) ++openedAtAnEvent;
    };
    RigidBody *ball = l.rods.back();
    // The contact's gap tolerance (the system's default) and the drift of a closed gap that
    // the code's tolerance allows (a hundred times it).
    const double gTol = 1e-8, depth = gTol + 100 * 1e-8;
    double lowest = INFINITY;
    l.sys->onPlot = [&] { lowest = std::min(lowest, ball->getFrameC()->evalPosition()(1) + 3); };
    c.run(*l.sys);
    EXPECT_NEAR(l.sys->rows.back().t, end, 1e-9);
    EXPECT_GT(lowest, -depth);
    EXPECT_EQ(openedAtAnEvent, 0);
    const double impacts = 1, drifts = 1 + std::log2(depth / gTol);
    EXPECT_LE(l.sys->shiftTimes.size(), impacts + drifts);
  }
}

// Adds a ball of 1 kg falling along the world's y axis, at rest on the plane y = −3 beside the
// mechanism (a closed contact in a block of G of its own, the loop's joints in another).
void addRestingBallBeside(FourBars &l) {
  addBallOnPlane(l, {"Floor", "Floor", "Resting", "Resting", 1, 4e-4, -3.}, l.sys->getFrameI());
}

// The redundant parallel cranks alone under time stepping from upright through their first
// flat position (about 0.69 s) to 1 s at 0.1 ms: the joints' block of dependent rows takes its
// impulses over its rank at once, none along the drift of those rows, which no impulse may take
// away. Every crank turns with crank 0, the joints stay closed, the energy within 2e3·dt, and
// all the steps together iterate less than one solve to the limit would, without a warning.
// Before, from the flat position on every impact solve ran its 10,001 iterations, said it did
// not converge and went on with what they left (the four joints' block, more rows than its
// bodies have velocities, was never looked at and iterated from the start).
// So too beside a ball at rest on a floor, whose contact is a block of G of its own: the loop's
// block is held at once and the iteration solves the ball's block alone. Before, wherever the
// loop's drift kept the iteration from converging it ran both blocks to its limit, and the
// fallback, finding the joints' block of equalities unmet, took nothing: each such step said it
// did not converge.
TEST_F(NFourBar, RedundantParallelCranksAloneTakeTheirImpulsesOverTheirRankWithoutIterating) {
  const double end = 1;
  const struct {
    const char *code;
    long long (*run)(DynamicSystemSolver &, double);
    bool restingBall;  // beside the mechanism
  } codes[] = {{"TimeStepping", &iterationsSteppingUntil<TimeSteppingIntegrator>, false},
               {"ThetaTimeStepping", &iterationsSteppingUntil<ThetaTimeSteppingIntegrator>, false},
               {"TimeStepping", &iterationsSteppingUntil<TimeSteppingIntegrator>, true}};
  for (const auto &c : codes)
    for (int joints : {2, 4}) {
      SCOPED_TRACE(std::string(c.code) + " of " + std::to_string(joints) + " joints" +
                   (c.restingBall ? " beside a resting ball" : ""));
      FourBars l =
          c.restingBall ? redundantParallelCranks(joints, 1, addRestingBallBeside) : redundantParallelCranks(joints);
      RigidBody *coupler = l.rods.back();
      const std::vector<RigidBody *> cranks = l.cranks;
      jorvak_test::EventSystem *events = l.sys.get();
      const int limit = l.sys->getMaxIter();
      double gap = 0;
      long long iterations = 0;
      const FourBarRun r = runLoop(std::move(l), [&](DynamicSystemSolver &sys) {
        const auto plot = events->onPlot;
        events->onPlot = [&, plot] {
          plot();
          gap = std::max(gap, largestJointGap(coupler, cranks));
        };
        iterations = c.run(sys, end);
      });
      EXPECT_NEAR(r.endTime, end, 1e-9);
      EXPECT_LT(iterations, limit + 1LL);
      EXPECT_LT(r.largestBranchDeparture, 1e-4);
      EXPECT_LT(r.largestEnergyChange, 2e3 * 1e-4);
      EXPECT_LT(gap, 1e-10);
      EXPECT_EQ(warnings->str(), "");
      warnings->str("");
    }
}

// The ball on the coupler of the redundant parallel cranks under the stepping schemes for
// 0.05 s at 0.1 ms: its closed contact shares the block of the joints' dependent rows, whose
// drift no iteration removes. Once the block's rank is seen, each solve takes the held solution
// at once: all the steps together iterate less than two solves to the limit would, and the
// motion is the held solution's (on its branch, the energy within 1e4·dt², the ball on its
// plane, no warning). Before, every solve of every step ran its 10,001 iterations first, only
// to take the same held solution after them.
TEST_F(NFourBar, ABallOnARedundantLoopsCouplerTakesItsHeldForcesWithoutIterating) {
  const double end = 0.05;
  const struct {
    const char *code;
    int joints;
    long long (*run)(DynamicSystemSolver &);  // the iterations of the run's solves
    double gap;  // m the ball may leave its plane: time stepping holds it by its velocity alone
  } cases[] = {{"HETS2", 2, &iterationsStepping<HETS2Integrator>, 1e-6},
               {"HETS2", 4, &iterationsStepping<HETS2Integrator>, 1e-6},
               {"TimeStepping", 2, &iterationsStepping<TimeSteppingIntegrator>, 1e-5}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.code) + " of " + std::to_string(c.joints) + " joints");
    FourBars l = redundantParallelCranks(c.joints, 1, [](FourBars &bars) { addBallOnCoupler(bars); });
    RigidBody *ball = l.rods.back();
    double largestGap = 0;
    long long iterations = 0;
    const auto run = [&](DynamicSystemSolver &sys) {
      noteGapAtEachPlot(sys, *ball, largestGap);
      iterations = c.run(sys);
    };
    const int limit = l.sys->getMaxIter();
    const FourBarRun r = runLoop(std::move(l), run);
    EXPECT_NEAR(r.endTime, end, 1e-9);
    EXPECT_LT(iterations, 2LL * (limit + 1));
    EXPECT_LT(r.largestBranchDeparture, 1e-4);
    EXPECT_LT(r.largestEnergyChange, 1e-4);
    EXPECT_LT(largestGap, c.gap);
    EXPECT_EQ(warnings->str(), "");
    warnings->str("");
  }
}

} // namespace

namespace {

// A host's own failure out of its plot callback: the run ends by it before its end.
struct HostStop : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::vector<jorvak_test::EventSystem::Row> rowsOf(FourBars &l, void (*run)(DynamicSystemSolver &)) {
  l.sys->rows.clear();
  l.sys->onPlot = {};
  run(*l.sys);
  return l.sys->rows;
}

void dopri5ForTwoSeconds(DynamicSystemSolver &sys) { runUntil<DOPRI5Integrator>(2, 1e-8)(sys); }
void radau5ForTwoSeconds(DynamicSystemSolver &sys) { runUntil<RADAU5Integrator>(2, 1e-8)(sys); }
void dopri5ForFiveSeconds(DynamicSystemSolver &sys) { runUntil<DOPRI5Integrator>(5, 1e-8)(sys); }
void hets2ForTwoSeconds(DynamicSystemSolver &sys) { stepUntil<HETS2Integrator>(sys, 2); }

} // namespace

// The four-bars run by one code that a host stops at its first row near the first flat
// position (its plot callback throws), then from their start by another code on the same
// system: its rows are a fresh system's under that code bit for bit. Before, what the stopped
// run had noted on the system for itself stayed (cleared only where a run ends): the
// singular-position marks of HETS2's steps, the impact solves as equations of the step-size
// control, and DOPRI5 after HETS2 ended 1.2e-7 off a fresh run, RADAU5 after the step-size
// control 2.3e-7, HETS2 after it 3.3e-11.
TEST_F(NFourBar, ARunAfterAStoppedOneOnTheSameSystemIsAFreshSystemsRun) {
  const struct {
    const char *stopped;
    void (*stoppedRun)(DynamicSystemSolver &);
    const char *code;
    void (*run)(DynamicSystemSolver &);
  } cases[] = {{"HETS2", &stepThroughFiveSeconds<HETS2Integrator>, "DOPRI5", &dopri5ForTwoSeconds},
               {"TimeSteppingSSC", &steppingSSCThroughFiveSeconds, "RADAU5", &radau5ForTwoSeconds},
               {"TimeSteppingSSC", &steppingSSCThroughFiveSeconds, "HETS2", &hets2ForTwoSeconds},
               {"DOPRI5", &dopri5ForFiveSeconds, "DOPRI5", &dopri5ForTwoSeconds}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.stopped) + " stopped, then " + c.code);
    FourBars fresh = nFourBar(2), used = nFourBar(2);
    const auto expected = rowsOf(fresh, c.run);
    DynamicSystemSolver &sys = *used.sys;
    bool stopped = false;
    used.sys->onPlot = [&] {
      if (!sys.lastStepNearSingularPosition()) return;
      stopped = true;
      throw HostStop("the host stops the run");
    };
    EXPECT_THROW(c.stoppedRun(sys), HostStop);
    ASSERT_TRUE(stopped);
    const auto rows = rowsOf(used, c.run);
    EXPECT_EQ(rows.size(), expected.size());
    std::size_t same = 0;
    while (same < std::min(rows.size(), expected.size()) && rows[same].t == expected[same].t &&
           rows[same].z == expected[same].z)
      ++same;
    EXPECT_EQ(same, expected.size()) << "the first row that differs";
    warnings->str("");
  }
}
