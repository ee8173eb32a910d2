#ifndef JORVAK_TESTSUPPORT_KERNEL_TEST_OBJECTS_H
#define JORVAK_TESTSUPPORT_KERNEL_TEST_OBJECTS_H

// Small objects for the tests and benchmarks of the kernel's container and system solver.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kernel/bodies/object.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/links/link.h"
#include "matrix/matrices.h"

namespace Jorvak {
class FixedRelativeFrame;
}

namespace jorvak_test {

// A point mass in space under the gravity of the system's environment: q and u of
// length 3, qd = u (T = E, filled once), constant mass matrix m·E (filled once), h = m·g. Plots its generalized position.
class FallingPoint : public Jorvak::Object {
 public:
  explicit FallingPoint(const std::string &name, double m = 2.0);
  void calcqSize() override { qSize = 3; }
  void calcuSize(int j) override { uSize[j] = 3; }
  void updateT() override {}
  void updateqd() override;
  void updateh(int j) override;
  void updateM() override;
  void init(InitStage stage, const Jorvak::InitConfigSet &config) override;
  void plot() override;
  int hEvaluations{0};  // calls of updateh, for the tests of the lazy evaluation

 private:
  double m;
};

// An object of the given sizes that computes nothing: for the size and index passes.
class SizedObject : public Jorvak::Object {
 public:
  SizedObject(const std::string &name, int nq, int nu);
  void calcqSize() override { qSize = nq; }
  void calcuSize(int j) override { uSize[j] = nu; }

 private:
  int nq, nu;
};

// One degree of freedom of a chain: mass 2, coupled to the previous link by the mass
// matrix entry −0.5 and a spring of stiffness 1; the first link is held by a spring to 0.
// Each link depends on the previous one, so a chain forms one graph.
class ChainLink : public Jorvak::Object {
 public:
  ChainLink(const std::string &name, ChainLink *previous);
  void calcqSize() override { qSize = 1; }
  void calcuSize(int j) override { uSize[j] = 1; }
  void updateT() override;
  void updateh(int j) override;
  void updateM() override;
  void updateqd() override;
  int hasPrevious() const { return previous ? 1 : 0; }

 private:
  ChainLink *previous;
};

// A link that overrides nothing but what the base leaves pure: for the defaults.
class PlainLink : public Jorvak::Link {
 public:
  explicit PlainLink(const std::string &name) : Link(name) {}
  bool isActive() const override { return false; }
  bool gActiveChanged() override { return false; }
  void updatehRef(talvix::Vec &, int) override {}
  void updaterRef(talvix::Vec &, int) override {}
  void updateWRef(talvix::Mat &, int) override {}
  void updateVRef(talvix::Mat &, int) override {}
  void setlaSize(int size) { laSize = size; }
  int getLinkIndexStart() const { return Ila.start(); }
  int getLinkIndexEnd() const { return Ila.end(); }
};

// States of their own with linear dynamics: x' = A·x, x(0) = x0 (sizes from A). No forces,
// no stop functions: the smallest system an integrator can run.
class LinearStates : public PlainLink {
 public:
  LinearStates(const std::string &name, const talvix::SqrMat &A, const talvix::Vec &x0);
  void calcxSize() override { xSize = A.size(); }
  void updatexd() override;

 private:
  talvix::SqrMat A;
};

// A ball over the floor as states of its own: x = (h, v), x' = (v, -9.81), one stop
// function h. bounce() (run by the system's shift when the stop function changed sign)
// reverses the velocity with the restitution e, v <- -e·v, and mirrors a height that the
// event location left just below the floor, so that the stop function starts positive again.
class BouncingBall : public PlainLink {
 public:
  BouncingBall(const std::string &name, double h0, double e);
  void calcxSize() override { xSize = 2; }
  void calcsvSize() override { svSize = 1; }
  void updatexd() override;
  void updateStopVector() override;
  void bounce();

 private:
  double e;
};

// One state that runs with the time (x' = 1, x(0) = 0) and one stop function x - level:
// the sign changes where the state passes the level.
class LevelCrossing : public PlainLink {
 public:
  LevelCrossing(const std::string &name, double level_) : PlainLink(name), level(level_) {}
  void calcxSize() override { xSize = 1; }
  void calcsvSize() override { svSize = 1; }
  void updatexd() override { xd.e(0) = 1; }
  void updateStopVector() override {
    sv.e(0) = x.e(0) - level;
    if (rate) svRate.e(0) = rate(getTime());
  }
  // The stop value's rate at a time, as a link gives it beside the value (none: not known).
  void setRate(std::function<double(double)> r) { rate = std::move(r); }

 private:
  double level;
  std::function<double(double)> rate;
};

// One state that runs with the time and one stop function that changes sign `delay` after
// every event: sv = t − (time of the last shift) − delay. Each shift starts the next root, so
// a run never gets further than a few delays past an event: a system that does not advance.
class ChatteringStop : public PlainLink {
 public:
  ChatteringStop(const std::string &name, double delay_) : PlainLink(name), delay(delay_) {}
  void calcxSize() override { xSize = 1; }
  void calcsvSize() override { svSize = 1; }
  void updatexd() override { xd.e(0) = 1; }
  void updateStopVector() override { sv.e(0) = getTime() - lastShift - delay; }
  // Level 5 ends every shift (and the initial condition).
  void checkActive(int j) override {
    if (j == 5) lastShift = getTime();
  }

 private:
  double delay, lastShift{0};
};

// A system solver that records what it plots (time and state of every row) and whose
// shift runs a function of the test (the kernel core alone solves no set-valued
// constraints). Writes no files unless `PlotToFile`: then it records nothing and writes the
// plot file with the bodies' positions and velocities and the links' forces (no drawing).
class EventSystem : public Jorvak::DynamicSystemSolver {
 public:
  enum Plotting { RecordRows, PlotToFile };
  explicit EventSystem(const std::string &name, Plotting plotting = RecordRows);
  void shift() override;
  void plot() override;
  struct Row {
    double t;
    std::vector<double> z;
  };
  std::vector<Row> rows;
  std::vector<double> shiftTimes;
  std::function<void()> onShift;
  // Called after each row is plotted.
  std::function<void()> onPlot;

 private:
  Plotting plotting;
};

// The frame "F" at the origin of I whose x axis, the normal of a plane on it, is turned onto y
// (its y axis onto −x, z kept), added to s: a plane on it is the floor y = 0.
Jorvak::FixedRelativeFrame *addFloorFrame(Jorvak::DynamicSystemSolver &s);

// The integrator integ (a code with tolerances) from 0 to t1 with a plot row every dt at the
// tolerance tol (absolute and relative).
template <class Integrator>
void runAtTolerance(Integrator &integ, Jorvak::DynamicSystemSolver &sys, double t1, double dt, double tol) {
  integ.setSystem(&sys);
  integ.setEndTime(t1);
  integ.setPlotStepSize(dt);
  integ.setAbsoluteTolerance(tol);
  integ.setRelativeTolerance(tol);
  integ.integrate();
}

// DOPRI5 from 0 to t1 with a plot row every dt at the tolerance tol (absolute and relative).
void runDOPRI5(Jorvak::DynamicSystemSolver &sys, double t1, double dt, double tol);

// n balls of 1 kg side by side 1 m apart in z (bodies moving along y from the height y0),
// each a point in set-valued contact with the floor y = 0 (unilateral constraint, Newton
// impact with restitution e); gravity 9.81 along −y. Initialised.
std::unique_ptr<EventSystem> ballsOnFloor(int n, double y0, double e,
                                          EventSystem::Plotting plotting = EventSystem::RecordRows);
// The same with ball i from the height y0[i].
std::unique_ptr<EventSystem> ballsOnFloor(const std::vector<double> &y0, double e,
                                          EventSystem::Plotting plotting = EventSystem::RecordRows);

// n balls of 1 kg and radius r stacked on the floor y = 0 at rest (centres at r, 3r, 5r ...,
// bodies moving along y): ball 0 in set-valued contact with the floor, ball i with ball i−1
// (unilateral constraint, Newton impact with restitution e); gravity 9.81 along −y. Initialised.
std::unique_ptr<EventSystem> stackedBalls(int n, double r, double e,
                                          EventSystem::Plotting plotting = EventSystem::RecordRows);
// `stacks` such stacks of `height` balls side by side 1 m apart in z, the contacts added level
// by level (the floor contacts of all stacks first): a stack's contacts are not neighbours in
// the system's vectors. Initialised.
std::unique_ptr<EventSystem> ballStacks(int stacks, int height, double r, double e,
                                        EventSystem::Plotting plotting = EventSystem::RecordRows);

} // namespace jorvak_test

#endif
