#ifndef JORVAK_INTEGRATORS_DASPK_INTEGRATOR_H
#define JORVAK_INTEGRATORS_DASPK_INTEGRATOR_H

// DASPKIntegrator: the system integrated by DASPK (BDF for implicit systems) in one of four
// formulations: the plain state equations (ODE) or, with the constraint forces (and in the
// stabilised form further multipliers) as unknowns beside the state, the constraints on
// acceleration level (DAE1), on velocity level (DAE2) or on velocity and position level
// (GGL). The code works in place on the system's state storage and returns after every
// step; the wrapper locates events on its interpolation, plots the grid, shifts the system
// and restarts the code after an event or a drift projection.

#include <vector>

#include "kernel/export.h"
#include "kernel/integrators/root_finding_integrator.h"

namespace Jorvak {

class JORVAK_EXPORT DASPKIntegrator : public ToleranceControlledIntegrator {
 public:
  enum Formalism { ODE = 0, DAE1, DAE2, GGL, unknown };

  DASPKIntegrator();
  ~DASPKIntegrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;

  // The dimension of the code's problem for the formalism and the system's current sizes.
  void calcSize();
  int getSize() const { return neq; }

  void setMaximumStepSize(double dt) { maximumStepSize = checkedCodeMaximumStep("maximumStepSize", dt); }
  void setInitialStepSize(double dt) { initialStepSize = checkedFiniteAtLeastZero("initialStepSize", dt); }
  void setFormalism(Formalism f) { formalism = f; }
  void setExcludeAlgebraicVariablesFromErrorTest(bool b) { excludeAlgebraicVariablesFromErrorTest = b; }
  Formalism getFormalism() const { return static_cast<Formalism>(formalism); }
  bool getExcludeAlgebraicVariablesFromErrorTest() const { return excludeAlgebraicVariablesFromErrorTest; }

  // The code's residual routines (RES), one per formalism.
  static void deltaODE(const double *t, double *y, double *yd, const double *cj, double *delta, int *ires,
                       double *rpar, int *ipar);
  static void deltaDAE1(const double *t, double *y, double *yd, const double *cj, double *delta, int *ires,
                        double *rpar, int *ipar);
  static void deltaDAE2(const double *t, double *y, double *yd, const double *cj, double *delta, int *ires,
                        double *rpar, int *ipar);
  static void deltaGGL(const double *t, double *y, double *yd, const double *cj, double *delta, int *ires,
                       double *rpar, int *ipar);

  using Residual = void (*)(const double *, double *, double *, const double *, double *, int *, double *, int *);
  static Residual delta[4];

 private:
  struct Run;
  static DASPKIntegrator *self(const int *ipar);
  // The formalism's residual where a trial state refused by the model (trial_state_refusals.h)
  // returns IRES = -1, the residual not a number: the code tries the step shorter.
  template <Residual body>
  static void refusingTrialStates(const double *t, double *y, double *yd, const double *cj, double *delta, int *ires,
                                  double *rpar, int *ipar);
  // The residual the code is given: the formalism's, kept for the iteration matrix at the
  // same point (one residual less per matrix).
  static void residualKept(const double *t, double *y, double *yd, const double *cj, double *res, int *ires,
                           double *rpar, int *ipar);
  // The code's iteration matrix dG/dy + cj dG/dy' (its JAC), by differences of the residual.
  // Each unknown's increment is the code's own, sqrt(eps) max(|y|, |h y'|, its error weight),
  // and a state's at least sqrt(eps) times the largest state of its kind (positions,
  // velocities, other states). The code's weight floor follows the absolute tolerance: at 1e-10
  // a position at zero got 1.5e-18, whose effect on the constraints and the accelerations is
  // lost in their rounding, and the matrix lost that position's column (the corrector then
  // diverges at any step). A constraint force or multiplier whose increment moves the state's
  // rates by less than about 1e-11 of their scale (the rates with and without those unknowns)
  // is stepped again by one that moves them by sqrt(eps) of it: a joint force standing at zero
  // lost its column in the same way. The matrix of dependent constraints (a resting stack's
  // redundant contacts) is singular in exact arithmetic: each algebraic unknown's own row
  // takes a thousand roundings of its Schur complement's diagonal. n + 1 residuals, and one
  // more for each force so stepped again; where the code's last residual was taken at the
  // matrix's point and was the system's last evaluation, a system without other states forms
  // the rates without the forces from it, and under DAE1 and DAE2 the forces' columns too:
  // then one residual per state and its rates. Allocates nothing.
  static void iterationMatrix(const double *t, double *y, double *yprime, double *pd, const double *cj,
                              double *rpar, int *ipar);
  // The residual's state rows with the forces and multipliers at zero into rates, the
  // unknowns left as they were. With forcesAlone (the system stands evaluated at (t, y,
  // yprime) and has no other states) by forming the forces' part of the rates alone.
  static void ratesWithoutAlgebraicUnknowns(Run &run, bool forcesAlone, const double *t, double *y,
                                            double *yprime, const double *cj, double *rates, double *rpar,
                                            int *ipar);
  // Refuses a formulation whose constraint sizes do not fit together.
  void checkConstraintSizes();
  void bindUnknowns(Run &run, int n);
  // The first step of a (re)start of a velocity-level form, where the user gives none: from the
  // state's first and second derivatives, the system left as it was.
  double firstStepWithForces(const Run &run, double t);

  Run *running{nullptr};  // the run of integrate, for the iteration matrix
  double maximumStepSize{0};
  double initialStepSize{0};
  int formalism{DAE2};
  bool excludeAlgebraicVariablesFromErrorTest{true};
  int neq{0};
};

} // namespace Jorvak

#endif
