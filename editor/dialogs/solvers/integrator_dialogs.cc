#include "editor/dialogs/solvers/integrator_dialogs.h"
#include "editor/core/solver.h"
#include "editor/widgets/ext_widget.h"

namespace JorvakGUI {

using namespace SolverRows;

namespace {

Plexary::FQN J(const char *name) { return JORVAK % name; }

template<class Dialog> QDialog *make(Solver *solver) { return new Dialog(solver); }

// The dialogs of the solver classes, installed when the library loads.
const bool installed = [] {
  const std::pair<const char *, SolverDialogMaker> makers[] = {
    {"DOPRI5Integrator", &make<DOPRI5IntegratorPropertyDialog>},
    {"DOP853Integrator", &make<DOP853IntegratorPropertyDialog>},
    {"ODEXIntegrator", &make<ODEXIntegratorPropertyDialog>},
    {"RADAU5Integrator", &make<RADAU5IntegratorPropertyDialog>},
    {"RADAUIntegrator", &make<RADAUIntegratorPropertyDialog>},
    {"RODASIntegrator", &make<RODASIntegratorPropertyDialog>},
    {"SEULEXIntegrator", &make<SEULEXIntegratorPropertyDialog>},
    {"LSODEIntegrator", &make<LSODEIntegratorPropertyDialog>},
    {"LSODAIntegrator", &make<LSODAIntegratorPropertyDialog>},
    {"LSODIIntegrator", &make<LSODIIntegratorPropertyDialog>},
    {"DASPKIntegrator", &make<DASPKIntegratorPropertyDialog>},
    {"PHEM56Integrator", &make<PHEM56IntegratorPropertyDialog>},
    {"RKSuiteIntegrator", &make<RKSuiteIntegratorPropertyDialog>},
    {"BoostOdeintDOS_RKDOPRI5", &make<BoostOdeintDOS_RKDOPRI5PropertyDialog>},
    {"BoostOdeintDOS_BulirschStoer", &make<BoostOdeintDOS_BulirschStoerPropertyDialog>},
    {"BoostOdeintDOS_Rosenbrock4", &make<BoostOdeintDOS_Rosenbrock4PropertyDialog>},
    {"TimeSteppingIntegrator", &make<TimeSteppingIntegratorPropertyDialog>},
    {"ThetaTimeSteppingIntegrator", &make<ThetaTimeSteppingIntegratorPropertyDialog>},
    {"HETS2Integrator", &make<HETS2IntegratorPropertyDialog>},
    {"ExplicitEulerIntegrator", &make<ExplicitEulerIntegratorPropertyDialog>},
    {"ImplicitEulerIntegrator", &make<ImplicitEulerIntegratorPropertyDialog>},
    {"QuasiStaticIntegrator", &make<QuasiStaticIntegratorPropertyDialog>},
    {"TimeSteppingSSCIntegrator", &make<TimeSteppingSSCIntegratorPropertyDialog>},
  };
  for (const auto &[name, maker] : makers)
    setSolverDialogMaker(J(name), maker);
  return true;
}();

using Placed = std::pair<QString, ExtWidget *>;

ExtWidget *absoluteTolerance() { return tolerance("Absolute tolerance", "absoluteTolerance"); }
ExtWidget *relativeTolerance() { return tolerance("Relative tolerance", "relativeTolerance"); }
ExtWidget *initialStepSize(const QString &value = "0") {
  return timeScalar("Initial step size", J("initialStepSize"), value);
}
ExtWidget *maximumStepSize() { return timeScalar("Maximum step size", J("maximumStepSize"), "0"); }
ExtWidget *minimumStepSize() { return timeScalar("Minimum step size", J("minimumStepSize"), "0"); }
ExtWidget *stepLimit() { return plainScalar("Step limit", J("stepLimit"), "0"); }
ExtWidget *formalism(const std::vector<QString> &entries, int index) {
  return words("Formalism", J("formalism"), entries, index);
}
ExtWidget *reducedForm() { return boolean("Reduced form", J("reducedForm"), "0"); }
ExtWidget *excludeAlgebraic() {
  return boolean("Exclude algebraic variables from error test", J("excludeAlgebraicVariablesFromErrorTest"), "1");
}
ExtWidget *fixedStepSize() { return timeScalar("Step size", J("stepSize"), "1e-3"); }
ExtWidget *stepSizeControl() { return boolean("Step size control", J("stepSizeControl"), "1"); }
ExtWidget *positionTolerance() {
  return plainScalar("Tolerance for position constraint", J("toleranceForPositionConstraints"), "-1");
}


// The rows the explicit, implicit, multistep and PHEM56 codes share.
std::vector<Placed> explicitRows(const QString &initialStep) {
  return {{"Tolerances", absoluteTolerance()}, {"Tolerances", relativeTolerance()},
          {"Step size", initialStepSize(initialStep)}, {"Step size", maximumStepSize()}, {"Step size", stepLimit()}};
}

std::vector<Placed> odepackRows(bool minimumAndLimit) {
  std::vector<Placed> rows{{"Tolerances", absoluteTolerance()}, {"Tolerances", relativeTolerance()},
                           {"Step size", initialStepSize()}, {"Step size", maximumStepSize()}};
  if (minimumAndLimit) {
    rows.emplace_back("Step size", minimumStepSize());
    rows.emplace_back("Step size", stepLimit());
  }
  return rows;
}

std::vector<Placed> implicitRows(const std::vector<QString> &formalisms, bool autonomous) {
  std::vector<Placed> rows = explicitRows("0");
  rows.emplace_back("General", formalism(formalisms, 0));
  rows.emplace_back("Extra", reducedForm());
  if (autonomous)
    rows.emplace_back("Extra", boolean("Autonomous system", J("autonomousSystem"), "0"));
  return rows;
}

const std::vector<QString> radauFormalisms{"ODE", "DAE1", "DAE2", "DAE3", "GGL"};
const std::vector<QString> linearlyImplicitFormalisms{"ODE", "DAE1"};

}

// --- explicit Runge-Kutta and extrapolation ------------------------------------------------

DOPRI5IntegratorPropertyDialog::DOPRI5IntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addRows(explicitRows("0"));
}

DOP853IntegratorPropertyDialog::DOP853IntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addRows(explicitRows("1e-3"));
}

ODEXIntegratorPropertyDialog::ODEXIntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addRows(explicitRows("0"));
}

// --- implicit --------------------------------------------------------------------------------

RADAU5IntegratorPropertyDialog::RADAU5IntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addTab("Extra", 5);
  addRows(implicitRows(radauFormalisms, false));
}

RADAUIntegratorPropertyDialog::RADAUIntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addTab("Extra", 5);
  addRows(implicitRows(radauFormalisms, false));
}

RODASIntegratorPropertyDialog::RODASIntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addTab("Extra", 5);
  addRows(implicitRows(linearlyImplicitFormalisms, true));
}

SEULEXIntegratorPropertyDialog::SEULEXIntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addTab("Extra", 5);
  addRows(implicitRows(linearlyImplicitFormalisms, true));
}

// --- multistep -------------------------------------------------------------------------------

LSODEIntegratorPropertyDialog::LSODEIntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addRow("General", words("Method", J("method"), {"nonstiff", "Adams", "stiff", "BDF"}, 1));
  addRows(odepackRows(true));
}

LSODAIntegratorPropertyDialog::LSODAIntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addRows(odepackRows(true));
}

LSODIIntegratorPropertyDialog::LSODIIntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addRows(odepackRows(true));
  addRow("General", formalism({"ODE", "DAE2", "GGL"}, 1));
  addRow("Tolerances", excludeAlgebraic());
}

DASPKIntegratorPropertyDialog::DASPKIntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addRows(odepackRows(false));
  addRow("General", formalism({"ODE", "DAE1", "DAE2", "GGL"}, 2));
  addRow("Tolerances", excludeAlgebraic());
}

// --- PHEM56, RKSuite, odeint ------------------------------------------------------------------

PHEM56IntegratorPropertyDialog::PHEM56IntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addTab("Extra", 5);
  addRows(explicitRows("0"));
  addRows({{"Extra", words("Linear algebra", J("linearAlgebra"), {"DEC", "DGETRF"}, 1)},
           {"Extra", boolean("General V matrix", J("generalVMatrix"), "1")},
           {"Extra", boolean("Initial projection", J("initialProjection"), "0")},
           {"Extra", plainScalar("Number of steps between projections", J("numberOfStepsBetweenProjections"), "0")},
           {"Extra", boolean("Project onto index 1 constraint manifold", J("projectOntoIndex1ConstraintManifold"), "0")}});
}

// RKSuite reads its first step from initialStepsize; the pair without interpolation ("RK78")
// cannot give the plot grid and is not offered.
RKSuiteIntegratorPropertyDialog::RKSuiteIntegratorPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addRows({{"General", words("Method", J("method"), {"RK23", "RK45"}, 1)},
           {"Tolerances", plainScalar("Relative tolerance", J("relativeToleranceScalar"), "1e-6")},
           {"Tolerances", tolerance("Threshold", "threshold")},
           {"Step size", timeScalar("Initial step size", J("initialStepsize"), "0")}});
}

// The steppers read the maximum step before the first one.
BoostOdeintDOSPropertyDialog::BoostOdeintDOSPropertyDialog(Solver *s) : RootFindingIntegratorPropertyDialog(s) {
  addTab("Step size", 4);
  addRows({{"Tolerances", plainScalar("Absolute tolerance", J("absoluteToleranceScalar"), "1e-6")},
           {"Tolerances", plainScalar("Relative tolerance", J("relativeToleranceScalar"), "1e-6")},
           {"Step size", maximumStepSize()},
           {"Step size", initialStepSize()}});
}

BoostOdeintDOS_RKDOPRI5PropertyDialog::BoostOdeintDOS_RKDOPRI5PropertyDialog(Solver *s)
  : BoostOdeintDOSPropertyDialog(s) {}
BoostOdeintDOS_BulirschStoerPropertyDialog::BoostOdeintDOS_BulirschStoerPropertyDialog(Solver *s)
  : BoostOdeintDOSPropertyDialog(s) {}
BoostOdeintDOS_Rosenbrock4PropertyDialog::BoostOdeintDOS_Rosenbrock4PropertyDialog(Solver *s)
  : BoostOdeintDOSPropertyDialog(s) {}

// --- fixed-step schemes -----------------------------------------------------------------------

TimeSteppingIntegratorPropertyDialog::TimeSteppingIntegratorPropertyDialog(Solver *s) : IntegratorPropertyDialog(s) {
  addTab("Step size", 2);
  addTab("Tolerances", 3);
  addRows({{"Step size", fixedStepSize()}, {"Tolerances", positionTolerance()}});
}

ThetaTimeSteppingIntegratorPropertyDialog::ThetaTimeSteppingIntegratorPropertyDialog(Solver *s)
  : IntegratorPropertyDialog(s) {
  addTab("Step size", 2);
  addTab("Tolerances", 3);
  addRows({{"Step size", fixedStepSize()},
           {"General", dimensionless("Theta", J("theta"), "0.5")},
           {"Tolerances", positionTolerance()}});
}

HETS2IntegratorPropertyDialog::HETS2IntegratorPropertyDialog(Solver *s) : IntegratorPropertyDialog(s) {
  addTab("Step size", 2);
  addRow("Step size", fixedStepSize());
}

ExplicitEulerIntegratorPropertyDialog::ExplicitEulerIntegratorPropertyDialog(Solver *s) : IntegratorPropertyDialog(s) {
  addTab("Step size", 2);
  addRow("Step size", fixedStepSize());
}

ImplicitEulerIntegratorPropertyDialog::ImplicitEulerIntegratorPropertyDialog(Solver *s) : IntegratorPropertyDialog(s) {
  addTab("Step size", 2);
  addTab("Extra", 3);
  addRows({{"Step size", fixedStepSize()}, {"Extra", reducedForm()}});
}

QuasiStaticIntegratorPropertyDialog::QuasiStaticIntegratorPropertyDialog(Solver *s) : IntegratorPropertyDialog(s) {
  addTab("Step size", 2);
  addRow("Step size", fixedStepSize());
}

// --- step-size-controlled time stepping ---------------------------------------------------------

// The maximum order is an integer, gain and safety factor are ratios and the gap tolerance a
// length: none of them takes a time unit.
TimeSteppingSSCIntegratorPropertyDialog::TimeSteppingSSCIntegratorPropertyDialog(Solver *s)
  : IntegratorPropertyDialog(s) {
  addTab("Step size", 2);
  addTab("Tolerances", 3);
  addTab("Extra", 4);
  addRows({{"Step size", initialStepSize()},
           {"Step size", maximumStepSize()},
           {"Step size", minimumStepSize()},
           {"Extra", boolean("Output interpolation", J("outputInterpolation"), "0")},
           {"Extra", words("Gap control", J("gapControl"),
                           {"noGapControl", "biggestRoot", "scoring", "smallestRoot", "gapTolerance"}, 1)},
           {"Extra", plainScalar("Maximum order", J("maximumOrder"), "1")},
           {"General", words("Method", J("method"), {"extrapolation", "embedded", "embeddedHigherOrder"}, 0)},
           {"Extra", words("Error test", J("errorTest"), {"all", "scale", "exclude"}, 1)},
           {"Tolerances", absoluteTolerance()},
           {"Tolerances", relativeTolerance()},
           {"Step size", stepSizeControl()},
           {"Tolerances", plainScalar("Gap tolerance", J("gapTolerance"), "1e-6")},
           {"Extra", dimensionless("Maximum gain", J("maximumGain"), "2.2")},
           {"Extra", dimensionless("Safety factor", J("safetyFactor"), "0.7")}});
}

}
