#ifndef JORVAK_INTEGRATORS_PHEM56_INTEGRATOR_H
#define JORVAK_INTEGRATORS_PHEM56_INTEGRATOR_H

// Wrapper of the half-explicit code PHEM56: the code receives the mechanical structure of
// the system (positions q, velocities u, further states x, constraint forces la as its
// multipliers) and keeps the velocity constraints itself; the step callback is the
// root-finding integrator's, on the code's quartic dense output.

#include <cstdint>
#include <vector>

#include "kernel/export.h"
#include "kernel/integrators/passage_steps.h"
#include "kernel/integrators/root_finding_integrator.h"
#include "kernel/integrators/step_end_rows.h"

namespace Jorvak {

class JORVAK_EXPORT PHEM56Integrator : public ToleranceControlledIntegrator {
 public:
  enum LinearAlgebra : int { DEC = 0, DGETRF = 1, unknownLinearAlgebra = 2 };

  PHEM56Integrator();
  ~PHEM56Integrator() override;

  void initializeUsingXML(xercesc::DOMElement *element) override;
  void integrate() override;

  void setInitialStepSize(double dt) { dt0 = checkedFiniteAtLeastZero("initialStepSize", dt); }
  void setMaximumStepSize(double dt) { dtMax = checkedCodeMaximumStep("maximumStepSize", dt); }
  void setStepLimit(int limit) { maxSteps = checkedStepLimit(limit); }
  void setLinearAlgebra(LinearAlgebra la) { linearAlgebra = la; }
  void setGeneralVMatrix(bool b) { generalVMatrix = b; }
  void setInitialProjection(bool b) { initialProjection = b; }
  void setNumberOfStepsBetweenProjections(int n);
  // The one check of that count, read or set: "" for 0 (never) or more, else the refusal.
  static std::string projectionIntervalProblem(int n);
  void setProjectOntoIndex1ConstraintManifold(bool b) { projectOntoIndex1ConstraintManifold = b; }
  LinearAlgebra getLinearAlgebra() const { return linearAlgebra; }
  bool getGeneralVMatrix() const { return generalVMatrix; }

  // The code's problem routine (FPROB) and output routine (SOLOUT); NQ is the address of
  // the wrapper's record: NQ followed by the wrapper's address.
  static void fprob(int *ifcn, int *nq, int *nv, int *nu, int *nl, int *ldg, int *ldf, int *lda, int *nblk,
                    int *nmrc, int *npgp, int *npfl, int *indgr, int *indgc, int *indflr, int *indflc, double *t,
                    double *p, double *v, double *u, double *xl, double *g, double *gp, double *f, double *gpp,
                    double *gt, double *fl, double *qdot, double *udot, double *am);
  static void solout(int *nr, int *nq, int *nv, int *nu, int *nl, int *lrdo, double *p, double *v, double *u,
                     double *a, double *rlam, double *dowk, int *irtrn);

 protected:
  bool constraintForcesAreUnknowns() const override { return true; }
  // The code's steps near a singular position fell below what it resolves: the run stops there.
  bool stepsVanishedAtPassage{false};
  PassageSteps passageSteps;

 private:
  LinearAlgebra linearAlgebra{DGETRF};
  bool generalVMatrix{true};
  bool initialProjection{false};
  int numberOfStepsBetweenProjections{0};
  bool projectOntoIndex1ConstraintManifold{false};
  double dt0{0.001};
  int maxSteps{2000000000};
  double dtMax{0};

  // A jump of the relative velocities the code holds (a base's prescribed velocity jumps under
  // a closed or sticking contact) inside the accepted step from told to t: the code's velocity
  // projections carry the bodies with it, where the contact would slip or open. Found where
  // the velocities' explicit part (the relative velocity the bodies' own velocities leave
  // out) changes beyond the row's velocity tolerance within the rounding of the time; the
  // time and the link are kept for the refusal.
  // The explicit part at a step's start is the one at the last accepted step's end, read from
  // there (lastStepEnd) where the step starts from that state.
  bool heldVelocitiesJump(double told, double t, const DenseOutput &dense);
  double jumpTime{0};
  const Link *jumpingLink{nullptr};
  std::vector<double> jumpState, jumpRows[3], jumpTolerance;
  std::vector<std::intptr_t> jumpLayout;
  StepEndRows lastStepEnd;

  // Sizes the code's arrays for nl multipliers (never below its minimum) and sets the
  // options in them.
  void prepareWork(int nq, int nv, int nu, int nl);
  // The code's multipliers are the system's force rows `keptRows` (and its position rows
  // `keptPositionRows`): all but a redundant loop's dependent rows, which its solve of the
  // forces could not take (see DynamicSystemSolver::evalIndexFormForces). Returns their count.
  int keepIndependentRows();
  std::vector<int> keptRows, keptPositionRows;

  // The time the code was last started at, its accepted state: the code evaluates no other
  // accepted state (its steps' ends are trial states until their error test).
  double callStartTime{0};
  // The outputs FPROB fills in each mode, failed together where the model refuses the state.
  enum Output : std::uint16_t {
    ofUdot = 1,
    ofQdot = 2,
    ofF = 4,
    ofAm = 8,
    ofGp = 16,
    ofFl = 32,
    ofGt = 64,
    ofGpp = 128,
    ofG = 256
  };
  static std::uint16_t outputsOfMode(int ifcn);
  std::vector<double> wk, rlam;
  std::vector<int> iwk;
};

} // namespace Jorvak

#endif
