#ifndef JORVAK_INTEGRATORS_IMPLICIT_EULER_INTEGRATOR_H
#define JORVAK_INTEGRATORS_IMPLICIT_EULER_INTEGRATOR_H

// Implicit Euler: z_new = z_old + stepSize·zd(t_new, z_new), solved by a Newton method with
// a finite-difference Jacobian. The reduced form eliminates the positions through
// q_new = q_old + stepSize·u_new and solves for (u, x) only (it needs as many velocities as
// positions). Every k-th starting state is plotted, as with explicit Euler. The iteration holds
// each entry of the residual to a share of that entry's own scale (setNewtonTolerances), in no
// unit of the model's.

#include <functional>
#include <memory>

#include "kernel/core/function.h"
#include "kernel/export.h"
#include "kernel/integrators/fixed_step_integrator.h"

namespace Jorvak {

class MultiDimNewtonMethod;

class JORVAK_EXPORT ImplicitEulerIntegrator : public FixedStepIntegrator {
 public:
  // The residual of one step from the start state zk with the step size h.
  class JORVAK_EXPORT Residuum : public Function<talvix::Vec(talvix::Vec)> {
   public:
    Residuum(DynamicSystemSolver *sys_, double h_) : sys(sys_), h(h_) {}
    void setzk(const talvix::Vec &z) { zk <<= z; }
    void setStepSize(double h_) { h = h_; }
    const talvix::Vec &getzk() const { return zk; }
    double getStepSize() const { return h; }
    // The next evaluation hands the rate it computes to `reader` (set once) before it returns:
    // the Newton method's first residual evaluates the rate the step's scales are read from, so
    // the scheme need not evaluate it once more.
    void setRateReader(std::function<void(const talvix::Vec &zd)> reader) { rateReader = std::move(reader); }
    void readNextRate() { rateWanted = true; }
    // Where the integrator keeps the refusals of its iterates: every iterate is a trial state,
    // and one the model refuses gives a residual that is not a number, which the Newton method
    // damps away from or fails on.
    void setTrialRefusals(TrialStateRefusals *r) { refusals = r; }

   protected:
    // The state derivative at the system's state (its first n entries set from the iterate), or
    // nullptr where the model refuses that state.
    const talvix::Vec *rateAtIterate(int n, const double *iterate);
    void passRateIfWanted(const talvix::Vec &zd) {
      if (!rateWanted) return;
      rateWanted = false;
      if (rateReader) rateReader(zd);
    }

    DynamicSystemSolver *sys;
    talvix::Vec zk;
    double h;

   private:
    std::function<void(const talvix::Vec &zd)> rateReader;
    bool rateWanted{false};
    TrialStateRefusals *refusals{nullptr};
  };
  // Over the whole state: z - zk - h·zd(z).
  class JORVAK_EXPORT ResiduumFull : public Residuum {
   public:
    using Residuum::Residuum;
    talvix::Vec operator()(const talvix::Vec &z) override;
  };
  // Over y = (u, x), the positions q = qk + h·u: y - (uk, xk) - h·(ud, xd).
  class JORVAK_EXPORT ResiduumReduced : public Residuum {
   public:
    using Residuum::Residuum;
    talvix::Vec operator()(const talvix::Vec &y) override;
  };

  ImplicitEulerIntegrator();
  ~ImplicitEulerIntegrator() override;

  // The fixed-step settings, then the optional reducedForm.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void preIntegrate() override;
  void subIntegrate(double tStop) override;
  void postIntegrate() override;

  void setReducedForm(bool b) { reducedForm = b; }

 protected:
  bool stepsOnGrid() const override { return true; }
  // refuseContactsThatOpen at the system's state, its forces evaluated there, when the system
  // has set-valued links.
  void refuseContactsThatOpenAtState();
  // Where the Newton iteration of the step from tStart to tEnd ended without a solution at
  // `iterate`: stops with an IntegrationFailure at the step's start, which says how the iteration
  // ended and at which entry of the state, and the singular position of the closed constraints
  // there or what to set.
  [[noreturn]] void stopWhereNewtonFailed(const MultiDimNewtonMethod &newton, const talvix::Vec &iterate,
                                          double tStart, double tEnd);

  // Whether a constraint's closure is near a singular position at `iterate` (the system's state
  // set there), where its rates jump among neighbouring states (see the definition).
  bool nearSingularPositionOfAClosure(const talvix::Vec &iterate);
  // Whether the step's residual at `end` lies, entry by entry, within its tolerance or within
  // how far it jumps among the neighbouring states a Jacobian differences.
  bool endsWithinRatesJumps(const talvix::Vec &end);
  // The numerical Jacobian's increment of unknown j at the step's scales.
  double differenceIncrement(int j) const;
  // The step residual's Jacobian without the accelerations' derivatives: its first positionRows
  // rows (the positions') by differences at increment(j), the others the identity's.
  class KinematicJacobian : public Function<talvix::SqrMat(talvix::Vec)> {
   public:
    KinematicJacobian(Residuum &f_, int positionRows_, std::function<double(int)> increment_);
    ~KinematicJacobian() override;
    talvix::SqrMat operator()(const talvix::Vec &x) override;

   private:
    Residuum &f;
    int positionRows;
    std::function<double(int)> increment;
  };
  // Gives `newton` a tolerance for each component of the residual of the step of size h from the
  // start state zk, with zd the rate the iteration's first residual evaluated at the step's end
  // time: relativeNewtonTolerance of that component's own scale, its entry's size and change over
  // the step, but never of less than nearZeroShare of the largest entry's, so that a model in
  // other units of length or mass converges alike.
  void setNewtonTolerances(MultiDimNewtonMethod &newton, const talvix::Vec &zk, double h, const talvix::Vec &zd);

  // Of each component's scale; at the scale of 1 the absolute tolerance the iteration had.
  static constexpr double relativeNewtonTolerance = 1e-10;
  // The share of the largest entry's scale below which an entry counts as near zero.
  static constexpr double nearZeroShare = 1e-4;

  bool reducedForm{false};
  std::unique_ptr<Residuum> res;
  talvix::Vec entryScales, newtonTolerances;
  bool saidStepWithinRatesJumps{false};
  // The reduced form's velocities at the rounding of the positions they make (empty in the full form).
  talvix::Vec positionRoundings;
};

} // namespace Jorvak

#endif
