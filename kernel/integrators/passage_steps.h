#ifndef JORVAK_INTEGRATORS_PASSAGE_STEPS_H
#define JORVAK_INTEGRATORS_PASSAGE_STEPS_H

// A code whose own solve of the constraint forces is singular at a singular position of the
// constraints (PHEM56's half-explicit stages, LSODI's index-2 iteration matrix) cannot step
// over it: its steps there shrink with their distance from it, so that it approaches the
// passage without end. Against the first step the code took near that position (never the
// clock, nor the code's own tolerance), a step a hundred-millionth of it is such an approach:
// the run is then to stop there, saying why.

#include <cmath>
#include <limits>
#include <string>

#include "matrix/matrices.h"

namespace Jorvak {

// A code whose steps no longer move the time, each within the rounding of t (so many in a row
// that none could be a restart's first steps), approaches a time without end: what it holds
// (the relative velocities of an index form) jumps there, a base's velocity under a closed or
// sticking contact, and no step of it crosses that jump. The run is to stop there, saying why.
class StallingSteps {
 public:
  // After an accepted step of length h at t: true where the steps have stalled.
  bool stalled(double t, double h) {
    count = h <= 16 * std::numeric_limits<double>::epsilon() * std::fabs(t) ? count + 1 : 0;
    return count >= limit;
  }
  static std::string stopText() {
    return "its steps shrank to the rounding of the time, an approach without end: the relative velocities it "
           "holds jump there (a base's velocity jumps under a closed or sticking contact), and no step of it "
           "crosses the jump";
  }

 private:
  static constexpr int limit = 100;
  int count{0};
};

class PassageSteps {
 public:
  // Why an index form whose step ended within a passage's reach stopped there ...
  static const char *withinPassageText() {
    return "its step ended at a singular position of the constraints, where the index form's force along the "
           "direction that vanishes is the drift over the vanishing pivot and would take the motion off its branch";
  }
  // ... and one whose steps could step over the passage, on its way there.
  static const char *nearPassageText() {
    return "its step ended on its way to a singular position of the constraints, which the index form cannot pass: "
           "its force along the direction that vanishes there is the drift over the vanishing pivot and would take "
           "the motion off its branch";
  }
  // After an accepted step of length h; near: whether the solves of that step came near a
  // singular position (DynamicSystemSolver::lastStepNearSingularPosition). True where the
  // steps near it have vanished against the first one there.
  bool vanished(bool near, double h) {
    if (!near) {
      reset();
      return false;
    }
    if (first == 0) first = h;
    return !(h > vanishingRatio * first);
  }
  void reset() { first = 0; }
  // Why a run whose steps vanished there stopped.
  static std::string stopText() {
    return "its steps near a singular position of the constraints shrank to a hundred-millionth of its first step "
           "there, an approach without end";
  }

  static constexpr double vanishingRatio = 1e-8;

 private:
  double first{0};  // the first step near the singular position the run is at; 0 elsewhere
};

// An index form near a singular position of the constraints holds the drift c of its
// positions, and the motion that keeps it follows the hyperbola of the vanishing row, which
// turns onto the other branch within about the square root of c. A code whose steps are long
// against that window steps over it on the branch its velocity is on; one whose steps resolve
// the window folds the loop: over those steps its velocity turns from one branch's tangent to
// the other's, while its kinetic energy, the same on both branches at the passage, stays. On
// its branch the velocity turns there as the branch's tangent does, by little over the
// neighbourhood (the isosceles slider crank: 2e-3 rad; it folded by 1.08 rad, over a hundred
// steps of 2e-6 s). The turn is measured from the velocity at the last step end outside the
// neighbourhood, in the kinetic energy's metric: an angle, whatever the model's units.
class PassageTurn {
 public:
  // At a step's end with the velocities u and the mass matrix M there; near: whether this step
  // came near a singular position. Returns the angle the velocity turned by since the last
  // step end that was not (0 where this one is not near, or nothing moved).
  double turnedAt(const talvix::Vec &u, const talvix::SymMat &M, bool near) {
    const int n = u.size();
    if (!near || !known || entry.size() != n || M.size() != n) {
      if (entry.size() != n) entry.resize(n, talvix::NONINIT);
      for (int i = 0; i < n; ++i) entry.e(i) = u.e(i);
      known = true;
      return 0;
    }
    double ab = 0, aa = 0, bb = 0;
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        const double m = M(i, j);
        ab += entry.e(i) * m * u.e(j);
        aa += entry.e(i) * m * entry.e(j);
        bb += u.e(i) * m * u.e(j);
      }
    if (!(aa > 0 && bb > 0)) return 0;
    return std::acos(std::max(-1.0, std::min(1.0, ab / std::sqrt(aa * bb))));
  }
  // After an event or a restart from a changed state: the next step end is the reference.
  void reset() { known = false; }
  // A turn beyond this left the branch: far above the turn of a branch's own tangent over the
  // neighbourhood, below the angle at which two branches cross (the isosceles crank's at 62°).
  static constexpr double offBranchTurn = 0.5;
  static std::string stopText(double turn) {
    return "its velocity left the branch it was on within its steps near a singular position of the "
           "constraints, turned by " + std::to_string(turn) +
           " rad: the index form's force along the direction that vanishes there is the drift over the vanishing "
           "pivot, and its steps, shorter than the drift's window, followed it onto the other branch";
  }

 private:
  talvix::Vec entry;  // the velocities at the last step end outside the neighbourhood
  bool known{false};
};

} // namespace Jorvak

#endif
