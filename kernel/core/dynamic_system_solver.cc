// Construction, settings, environments, the exit request and the small services of the
// system solver.
#include "kernel/core/dynamic_system_solver.h"

#include <cmath>
#include "kernel/core/admissible.h"
#include "kernel/core/flat_form.h"
#include "kernel/core/constraint_functions.h"
#include "kernel/numerics/root_finders.h"

#include "kernel/bodies/object.h"
#include "kernel/core/environment.h"
#include "kernel/core/graph.h"
#include "kernel/core/jorvak_error.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/type_name.h"
#include "kernel/links/link.h"
#include "timeseries/file.h"

using namespace std;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, DynamicSystemSolver)

std::atomic<bool> DynamicSystemSolver::exitRequest{false};
std::atomic<bool> DynamicSystemSolver::repeatedExitRequest{false};

DynamicSystemSolver::DynamicSystemSolver(const string &name)
    : Group(name), compressionLevel(H5::File::defaultCompression), chunkSize(H5::File::defaultChunkSize),
      cacheSize(H5::File::defaultCacheSize), flushInterval(H5::File::defaultFlushInterval) {
  constructor();
}

void DynamicSystemSolver::constructor() {
  integratorExitRequest = false;
  setPlotFeature(plotRecursive, true);
  setPlotFeature(glimra, true);
  setPlotFeatureForChildren(plotRecursive, true);
  setPlotFeatureForChildren(glimra, true);
}

// The sub-systems gathered when the tree was flattened belong to the solver; the graphs
// are still in the container's list and go with it.
DynamicSystemSolver::~DynamicSystemSolver() {
  for (auto *sys : dynamicSystemList) delete sys;
  deleteElements();
  environments.clear();
  tabz.clear();
}

namespace {

// Solver names in XML are string literals of the flat model: the quotes are dropped.
DynamicSystemSolver::Solver solverFromXML(const xercesc::DOMElement *e) {
  string text = Plexary::wrapElement(e)->getText<string>();
  if (text.empty()) throw Plexary::DOMEvalException("A solver name is required.", e);
  text = text.size() >= 2 ? text.substr(1, text.size() - 2) : string();
  if (text == "fixedpoint") return DynamicSystemSolver::fixedpoint;
  if (text == "GaussSeidel") return DynamicSystemSolver::GaussSeidel;
  if (text == "direct") return DynamicSystemSolver::direct;
  if (text == "directNonlinear") return DynamicSystemSolver::directNonlinear;
  if (text == "rootfinding") return DynamicSystemSolver::rootfinding;
  return DynamicSystemSolver::unknownSolver;
}

// The one check of each whole-number setting, read from a model file or set in code (those of
// the tolerances and correction values are the container's): "" for an admissible value, else
// the refusal's text. Iteration counts of 0 or more (0: no iteration, every solve ends
// unconverged and says so). Rows per chunk: a chunk holds at least one row. A deflate level of
// 0 or below writes without compression, above 9 the HDF5 library refuses when the first file
// is made, far from the line.
string iterationCountProblem(const char *name, int count) { return settingIntegerAtLeast(name, count, 0); }
string chunkSizeProblem(const char *name, int rows) { return settingIntegerAtLeast(name, rows, 1); }
string compressionLevelProblem(const char *name, int level) { return settingIntegerAtMost(name, level, 9); }
// 0 flushes at every row, as the series files read it; NaN is refused, a huge value never flushes.
string flushIntervalProblem(const char *name, double seconds) { return settingAtLeast(name, seconds, 0); }

// The element's text, refused at the element by the check of the setting it names.
template <class T>
T readChecked(const xercesc::DOMElement *e, string (*problemOf)(const char *, T)) {
  const T value = Plexary::wrapElement(e)->getText<T>();
  const string problem = problemOf(Plexary::wrapElement(e)->getTagName().second.c_str(), value);
  if (!problem.empty()) throw Plexary::DOMEvalException(problem, e);
  return value;
}

} // namespace

void DynamicSystemSolver::initializeUsingXML(xercesc::DOMElement *element) {
  Group::initializeUsingXML(element);
  auto child = [element](const char *localName) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % localName);
  };
  if (auto *e = child("environments"))
    for (auto *env = e->getFirstElementChild(); env; env = env->getNextElementSibling()) {
      // A refused environment is deleted here, and the error is located at its element.
      std::unique_ptr<Environment> created(ObjectFactory::createAndInit<Environment>(env));
      try {
        addEnvironment(created.get());
      } catch (const JorvakError &error) {
        throw JorvakError(error.getErrorMessage(), error.getPath(), Plexary::DOMEvalException("", env));
      }
      created.release();
    }
  if (auto *e = child("smoothSolver")) {
    smoothSolver = solverFromXML(e);
    smoothSolverLocation = Plexary::DOMEvalException("", e);
  }
  if (auto *e = child("constraintSolver")) {
    contactSolver = solverFromXML(e);
    contactSolverLocation = Plexary::DOMEvalException("", e);
  }
  if (auto *e = child("impactSolver")) {
    impactSolver = solverFromXML(e);
    impactSolverLocation = Plexary::DOMEvalException("", e);
  }
  // Tolerances positive and finite (a tolerance of 0 or below is never met, NaN passes every
  // test); the position correction value above 0, the velocity one 0 or more (a negative one
  // pushes a closed contact into penetration, the ball falls through the ground). Each read
  // value passes the check its setter makes (below), refused at its element.
  auto tolerance = [](xercesc::DOMElement *e) { return readChecked(e, toleranceProblem); };
  auto correction = [](xercesc::DOMElement *e) { return readChecked(e, correctionProblem); };
  if (auto *e = child("maximumNumberOfIterations")) maxIter = readChecked(e, iterationCountProblem);
  if (auto *e = child("highNumberOfIterations")) highIter = readChecked(e, iterationCountProblem);
  if (auto *e = child("numericalJacobian")) numJac = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("stopIfNoConvergence")) {
    stopIfNoConvergence = Plexary::wrapElement(e)->getText<bool>();
    dropContactInfo = false;
  }
  if (auto *e = child("projectionTolerance")) {
    tolProj = tolerance(e);
    tolProjGiven = true;
  }
  if (auto *e = child("localSolverTolerance")) tolLocalSolver = tolerance(e);
  if (auto *e = child("dynamicSystemSolverTolerance")) tolDSS = tolerance(e);
  if (auto *e = child("generalizedRelativePositionTolerance"))
    setGeneralizedRelativePositionTolerance(tolerance(e));
  if (auto *e = child("generalizedRelativeVelocityTolerance"))
    setGeneralizedRelativeVelocityTolerance(tolerance(e));
  if (auto *e = child("generalizedRelativeAccelerationTolerance"))
    setGeneralizedRelativeAccelerationTolerance(tolerance(e));
  if (auto *e = child("generalizedForceTolerance")) setGeneralizedForceTolerance(tolerance(e));
  if (auto *e = child("generalizedImpulseTolerance")) setGeneralizedImpulseTolerance(tolerance(e));
  if (auto *e = child("generalizedRelativePositionCorrectionValue"))
    setGeneralizedRelativePositionCorrectionValue(readChecked(e, positionCorrectionProblem));
  if (auto *e = child("generalizedRelativeVelocityCorrectionValue"))
    setGeneralizedRelativeVelocityCorrectionValue(correction(e));
  if (auto *e = child("inverseKinetics")) inverseKinetics = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("initialProjection")) initialProjection = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("determineEquilibriumState"))
    determineEquilibriumState = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("useConstraintSolverForSmoothMotion"))
    useConstraintSolverForSmoothMotion = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("useConstraintSolverForPlot"))
    useConstraintSolverForPlot = Plexary::wrapElement(e)->getText<bool>();
  if (auto *e = child("compressionLevel")) compressionLevel = readChecked(e, compressionLevelProblem);
  if (auto *e = child("chunkSize")) chunkSize = readChecked(e, chunkSizeProblem);
  // A cache of 1 row or less means none.
  if (auto *e = child("cacheSize")) cacheSize = Plexary::wrapElement(e)->getText<int>();
  if (auto *e = child("flushInterval")) flushInterval = readChecked(e, flushIntervalProblem);
}

// ---- Settings made in code --------------------------------------------------------------
// Each refuses what the reader above refuses at the element of the same name, with the same
// words, raised with the solver's path.

namespace {
template <class T>
void assignChecked(const DynamicSystemSolver &solver, T &setting, const char *name, T value,
                   string (*problemOf)(const char *, T)) {
  const string problem = problemOf(name, value);
  if (!problem.empty()) solver.throwError(problem);
  setting = value;
}
} // namespace

void DynamicSystemSolver::setMaximumNumberOfIterations(int iter) {
  assignChecked(*this, maxIter, "maximumNumberOfIterations", iter, iterationCountProblem);
}
void DynamicSystemSolver::setHighNumberOfIterations(int iter) {
  assignChecked(*this, highIter, "highNumberOfIterations", iter, iterationCountProblem);
}
void DynamicSystemSolver::setProjectionTolerance(double tol) {
  assignChecked(*this, tolProj, "projectionTolerance", tol, toleranceProblem);
  tolProjGiven = true;
}
void DynamicSystemSolver::setLocalSolverTolerance(double tol) {
  assignChecked(*this, tolLocalSolver, "localSolverTolerance", tol, toleranceProblem);
}
void DynamicSystemSolver::setDynamicSystemSolverTolerance(double tol) {
  assignChecked(*this, tolDSS, "dynamicSystemSolverTolerance", tol, toleranceProblem);
}
void DynamicSystemSolver::setCompressionLevel(int level) {
  assignChecked(*this, compressionLevel, "compressionLevel", level, compressionLevelProblem);
}
void DynamicSystemSolver::setChunkSize(int size) {
  assignChecked(*this, chunkSize, "chunkSize", size, chunkSizeProblem);
}
void DynamicSystemSolver::setFlushInterval(double seconds) {
  assignChecked(*this, flushInterval, "flushInterval", seconds, flushIntervalProblem);
}

// ---- Environments -----------------------------------------------------------------------

void DynamicSystemSolver::addEnvironment(Environment *env) {
  const Environment &added = *env;
  if (findEnvironment(typeid(added)))
    throwError("An Environment of type " + demangledTypeName(typeid(added)) +
               " already exists in this DynamicSystemSolver.");
  environments.emplace_back(env);
}

Environment *DynamicSystemSolver::findEnvironment(const type_info &type) const {
  for (auto &env : environments) {
    const Environment &present = *env;
    if (typeid(present) == type) return env.get();
  }
  return nullptr;
}

JorvakEnvironment *DynamicSystemSolver::getJorvakEnvironment() {
  if (!jorvakEnvironment) jorvakEnvironment = getEnvironment<JorvakEnvironment>();
  return jorvakEnvironment;
}

void DynamicSystemSolver::keepModelSettings() {
  if (modelSettings.kept) return;
  modelSettings.useOldla = useOldla;
  modelSettings.useConstraintSolverForPlot = useConstraintSolverForPlot;
  std::vector<Link *> links;
  buildListOfLinks(links);
  modelSettings.links.clear();
  for (Link *l : links)
    modelSettings.links.push_back(
        {l, l->getGeneralizedRelativeAccelerationTolerance(), l->getGeneralizedForceTolerance()});
  modelSettings.kept = true;
}

void DynamicSystemSolver::restoreModelSettings() {
  if (!modelSettings.kept) return;
  useOldla = modelSettings.useOldla;
  useConstraintSolverForPlot = modelSettings.useConstraintSolverForPlot;
  for (const LinkTolerances &l : modelSettings.links) {
    l.link->setGeneralizedRelativeAccelerationTolerance(l.acceleration);
    l.link->setGeneralizedForceTolerance(l.force);
  }
  modelSettings.kept = false;
}

void DynamicSystemSolver::clearRunScopedState() {
  restoreModelSettings();
  {
    std::vector<Link *> links;
    buildListOfLinks(links);
    for (Link *l : links) l->clearRunScopedState();
  }
  gapErrorWarned = false;
  velocityATol = velocityRTol = 0;
  // The step size is the scheme's (a time-stepping scheme sets it at its start, the contacts'
  // impact laws read it); the smooth solver is taken from the run's first row, as on a fresh system.
  dt = 0;
  useSmoothSolver = false;
  impactSolvesOnTrial = impactsSolvedAsEquations = constraintEqualitiesSolvedAfter = false;
  constraintVelocityScale = 0;
  nearSingularPosition = wasNearSingularPosition = acrossPassage = false;
  smallestPivotOfStep = smallestPivotOfLook = HUGE_VAL;
  passageDecade = lowestPassageDecade = 0;
  passageTurnTaken = approachDriftRounded = holdingPassageForce = false;
  heldContacts.active = false;
  heldPassagePower = 0;
  heldPassageWorkTakenOut = false;
  passageLook = PassageLook();
  for (ConstraintRank *rank : {&wholeGRank, &positionProjectionRank, &velocityProjectionRank})
    rank->heldAcceleration.resize(0);
  for (auto &block : constraintBlocks.blocks) {
    block.rank.heldAcceleration.resize(0);
    block.equalityRank.heldAcceleration.resize(0);
  }
  shiftBurst = ShiftBurst();
  unmetSaid[0] = unmetSaid[1] = inconsistencySaid = roundingSaid = false;
  nonConvergence = NonConvergence();
  nonConvergenceWarned = false;
  // A scheme that marks what it formed itself as up to date (its forces, G) may have thrown
  // before it evaluated again: they are of that run's last state, not of this one's start.
  if (initialized) {
    resetUpToDate();
    // The blocks of G and their factors are of the last run's active set; its forces, impulses
    // and step increments are no start of this run's (a fresh system has none).
    forgetConstraintBlocks();
    for (talvix::Vec *v : {&laParent, &LaParent, &dqParent, &duParent, &dxParent}) v->init(0);
  }
}

// ---- Exit request --------------------------------------------------------------------------

// Lock-free atomics only: safe in a signal context. A run that still waits for another
// writer of its plot files (or for their readers) ends that wait too.
void DynamicSystemSolver::sigInterruptHandler(int) {
  if (exitRequest.exchange(true)) repeatedExitRequest.store(true);
  H5::File::interruptWaits();
}

void DynamicSystemSolver::withdrawExitRequest() noexcept {
  exitRequest = false;
  repeatedExitRequest = false;
  H5::File::resumeWaits();
}

DynamicSystemSolver::SignalHandler::SignalHandler() {
  oldSigInt = std::signal(SIGINT, &DynamicSystemSolver::sigInterruptHandler);
  oldSigTerm = std::signal(SIGTERM, &DynamicSystemSolver::sigInterruptHandler);
  oldSigHup = std::signal(SIGHUP, &DynamicSystemSolver::sigInterruptHandler);
}

DynamicSystemSolver::SignalHandler::~SignalHandler() {
  std::signal(SIGINT, oldSigInt);
  std::signal(SIGTERM, oldSigTerm);
  std::signal(SIGHUP, oldSigHup);
}

void DynamicSystemSolver::takeExitRequest() {
  if (exitRequest.load() && !integratorExitRequest) {
    msg(Info) << "Jorvak: User exit request: Ask integrator to terminate!" << endl;
    integratorExitRequest = true;
  }
  // The integrator ends the run at its next step; only a repeated interrupt ends it here.
  if (repeatedExitRequest.load())
    throwError("Jorvak: Integrator has not stopped integration! Terminate NOW by throwing an exception!");
}

// ---- Small services -------------------------------------------------------------------------

string DynamicSystemSolver::solverName(Solver s) {
  switch (s) {
    case DynamicSystemSolver::fixedpoint: return "fixedpoint";
    case DynamicSystemSolver::GaussSeidel: return "GaussSeidel";
    case DynamicSystemSolver::direct: return "direct";
    case DynamicSystemSolver::rootfinding: return "rootfinding";
    case DynamicSystemSolver::directNonlinear: return "directNonlinear";
    default: return "";
  }
}

string DynamicSystemSolver::getSolverInfo() const { return solverName(impactSolver); }

void DynamicSystemSolver::addElement(Element *element) {
  if (auto *obj = dynamic_cast<Object *>(element))
    addObject(obj);
  else if (auto *lnk = dynamic_cast<Link *>(element))
    addLink(lnk);
  else
    throwError("(DynamicSystemSolver: addElement()): No such type of Element to add!");
}

Element *DynamicSystemSolver::getElement(const string &) { return nullptr; }

} // namespace Jorvak
