// The staged initialisation of the system solver: the solver pointer in every element,
// the check of the solver choice, the plot and visualisation files, and in the last stage
// the flattening of the tree, the dependency graphs, the sizes, the storage and the
// choice of the solver operations.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <unordered_map>
#include <sys/stat.h>

#include "kernel/bodies/frame.h"
#include "kernel/bodies/object.h"
#include "kernel/bodies/rigid_body.h"
#include "kernel/constraints/constraint.h"
#include "kernel/contours/contour.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/flat_form.h"
#include "kernel/core/environment.h"
#include "kernel/core/graph.h"
#include "kernel/core/modelling_interface.h"
#include "kernel/links/joint.h"
#include "kernel/links/link.h"
#include "kernel/observers/observer.h"
#include "filereplacement/joint_publication.h"
#include "timeseries/file.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

using namespace std;

namespace Jorvak {

namespace {

// What the settlement of the killed publications beside `file` did and left, a sentence each:
// a run says what it completed or undid, as the next opening of the folder does.
vector<string> settledBeside(const string &file) {
  JorvakFileReplacement::Settlements settled = JorvakFileReplacement::settlePublications(file);
  settled.done.insert(settled.done.end(), settled.warnings.begin(), settled.warnings.end());
  return settled.done;
}

const char *stageName(int stage) {
  switch (stage) {
    case Element::resolveStringRef: return "resolveStringRef";
    case Element::preInit: return "preInit";
    case Element::plotting: return "plotting";
    case Element::unknownStage: return "unknownStage";
    default: return "";
  }
}

// A name that becomes part of a file name must stay a plain name in the run directory.
bool isPlainFileName(const string &name) {
  if (name == "." || name == "..") return false;
  return none_of(name.begin(), name.end(), [](unsigned char c) { return c == '/' || c == '\\' || iscntrl(c); });
}

// Restores the HDF5 series defaults for new series when it leaves its scope.
class SeriesDefaultsGuard {
 public:
  SeriesDefaultsGuard(int compression, int chunk, int cache, double flushInterval)
      : oldCompression(H5::File::defaultCompression), oldChunk(H5::File::defaultChunkSize),
        oldCache(H5::File::defaultCacheSize), oldFlushInterval(H5::File::defaultFlushInterval) {
    H5::File::defaultCompression = compression;
    H5::File::defaultChunkSize = chunk;
    H5::File::defaultCacheSize = cache;
    H5::File::defaultFlushInterval = flushInterval;
  }
  ~SeriesDefaultsGuard() {
    H5::File::defaultCompression = oldCompression;
    H5::File::defaultChunkSize = oldChunk;
    H5::File::defaultCacheSize = oldCache;
    H5::File::defaultFlushInterval = oldFlushInterval;
  }
  SeriesDefaultsGuard(const SeriesDefaultsGuard &) = delete;
  SeriesDefaultsGuard &operator=(const SeriesDefaultsGuard &) = delete;

 private:
  int oldCompression, oldChunk, oldCache;
  double oldFlushInterval;
};

// The dependency level of every element of the list (0 without dependencies, else one
// more than the largest level of its dependencies), each computed once and without
// recursion; a dependency cycle is refused naming an element on it.
vector<int> dependencyLevels(const vector<Element *> &elements) {
  unordered_map<const Element *, int> level;  // -1 while its dependencies are pending
  vector<int> result;
  result.reserve(elements.size());
  for (Element *start : elements) {
    vector<pair<Element *, size_t>> stack;
    if (!level.count(start)) {
      level[start] = -1;
      stack.emplace_back(start, 0);
    }
    while (!stack.empty()) {
      auto &[e, next] = stack.back();
      const vector<Element *> &deps = e->getDependencies();
      if (next < deps.size()) {
        Element *d = deps[next++];
        auto it = level.find(d);
        if (it == level.end()) {
          level[d] = -1;
          stack.emplace_back(d, 0);  // may reallocate: e and next are not used after this
        } else if (it->second < 0)
          d->throwError("The dependencies of this element form a cycle.");
        continue;
      }
      int l = 0;
      for (Element *d : deps) l = max(l, level[d] + 1);
      level[e] = l;
      stack.pop_back();
    }
    result.push_back(level[start]);
  }
  return result;
}

} // namespace

void DynamicSystemSolver::initialize() {
  if (initializeCalled)
    throwError("(DynamicSystemSolver::initialize): the system is already initialised; initialize() is refused a "
               "second time (its plot files would be created again while this system writes them).");
  initializeCalled = true;
  for (int stage = resolveStringRef; stage <= unknownStage; ++stage) {
    msg(Info) << "Initializing stage " << stage << "/" << unknownStage << " \"" << stageName(stage) << "\" "
              << endl;
    init(static_cast<InitStage>(stage), InitConfigSet());
    msg(Info) << "Done initializing stage " << stage << "/" << unknownStage << endl;
  }
}

void DynamicSystemSolver::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    setDynamicSystemSolver(this);
    Group::init(stage, config);
  } else if (stage == preInit) {
    if (contactSolver == unknownSolver) throwError("(DynamicSystemSolver::init): constraint solver unknown");
    if (impactSolver == unknownSolver) throwError("(DynamicSystemSolver::init): impact solver unknown");
    if (inverseKinetics) setUpInverseKinetics();
    Group::init(stage, config);
  } else if (stage == plotting) {
    initPlottingStage(config);
  } else if (stage == unknownStage) {
    initLastStage(config);
    initialized = true;
  } else
    Group::init(stage, config);
}

void DynamicSystemSolver::initPlottingStage(const InitConfigSet &config) {
  firstPlot = true;

  // The plot file is named after the chain of names from the outermost parent down.
  string fileName = "jvkh5";
  for (const Element *e = this; e; e = e->getParent()) {
    if (!isPlainFileName(e->getName()))
      throwError("The name '" + e->getName() + "' of " + e->getPath() +
                 " cannot name a file in the run directory: no '/', '\\', control characters, '.' or '..'.");
    fileName = e->getName() + "." + fileName;
  }

  // A run killed while it published its first row left its files half replaced: they are
  // made one run's again (the new ones or the last ones) before this run makes its own.
  // Every result file lies in the working folder, whose journals one settlement takes; one
  // this run cannot trust (another user's, say) is left alone with a warning.
  if (getPlotFeature(plotRecursive) || getPlotFeature(glimra))
    for (const string &warning : settledBeside(fileName))
      msg(Warn) << warning << endl;

  SeriesDefaultsGuard guard(compressionLevel, chunkSize, cacheSize, flushInterval);
  if (getPlotFeature(plotRecursive)) {
    plotFileName = fileName;
    hdf5File = make_shared<H5::File>(fileName, H5::File::write);
    if (plotTreeKeptForAnotherRun) hdf5File->keepTreeForRemake();
  }

  Group::init(plotting, config);

  if (getPlotFeature(glimra) && glimraGrp) {
    auto objects = getJorvakEnvironment()->getGlimraObjects();
    if (!objects.empty()) {
      auto envGroup = Glimra::ObjectFactory::create<Glimra::Group>();
      envGroup->setName("environments");
      glimraGrp->addObject(envGroup);
      for (auto &object : objects) {
        object->setEnvironment(true);
        envGroup->addObject(object);
      }
    }
    // A run's pair of files replaces the last run's only at its first row.
    if (truncateSimulationFiles)
      glimraGrp->writeAtFirstRow();
    else
      glimraGrp->write(true, false);
  }
}

void DynamicSystemSolver::remakePlotFiles() {
  if (!plotFilesClosed) return;
  if (!plotTreeKeptForAnotherRun)
    throwError("The system \"" + getName() + "\" cannot run again: its plot files were closed, and it was not "
               "initialised to run again (keepPlotTreeForAnotherRun before initialize()).");
  // As at the initialisation: a publication of another process killed in the folder is settled
  // before this run makes its own there.
  if (hdf5File)
    for (const string &warning : settledBeside(hdf5File->getPublishedName()))
      msg(Warn) << warning << endl;
  SeriesDefaultsGuard guard(compressionLevel, chunkSize, cacheSize, flushInterval);
  if (hdf5File) hdf5File->remake();
  try {
    if (getPlotFeature(glimra) && glimraGrp && truncateSimulationFiles) glimraGrp->writeAtFirstRow();
  } catch (...) {
    try {
      if (hdf5File) hdf5File->discard();
    } catch (...) {
    }
    throw;
  }
  plotFilesClosed = false;
  firstPlot = true;
}

void DynamicSystemSolver::closePlotFiles() {
  if (plotFilesClosed) return;
  // Closed before its first row, the visualisation pair still waits for its description: the
  // files are published together as at a first row (all or none), so that the pair is one
  // run's, not new data beside the last run's description.
  if (firstPlot && glimraGrp && glimraGrp->isDescriptionWaiting()) {
    try {
      publishAtFirstRow();
    } catch (...) {
      closePlotFilesAfterFailure();
      throw;
    }
  }
  plotFilesClosed = true;
  exception_ptr failure;
  auto close = [&failure](H5::File *file) {
    if (!file) return;
    try {
      file->close();
    } catch (...) {
      if (!failure) failure = current_exception();
    }
  };
  close(hdf5File.get());
  if (glimraGrp) close(glimraGrp->getHDF5File().get());
  if (failure) rethrow_exception(failure);
}

vector<string> DynamicSystemSolver::closePlotFilesAfterFailure() {
  if (plotFilesClosed) return {};
  if (!firstPlot) {
    closePlotFiles();
    return {};
  }
  plotFilesClosed = true;
  // Nothing of this run was published: a discard that fails (its file's last writes on a full
  // disk) loses nothing, and the new files are gone all the same. The last run's files are
  // kept also where this run never came to make its own (refused or interrupted before).
  vector<string> kept;
  auto keep = [&kept](const string &file) {
    struct stat st;
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) kept.push_back(file);
  };
  auto attempt = [](const auto &step) {
    try {
      step();
    } catch (...) {
    }
  };
  if (hdf5File) attempt([this] { hdf5File->discard(); });
  if (!plotFileName.empty()) keep(plotFileName);
  if (glimraGrp && glimraGrp->getHDF5File()) attempt([this] { glimraGrp->discard(); });
  if (getPlotFeature(glimra)) {
    const string xml = glimraGrp && !glimraGrp->getFileName().empty() ? glimraGrp->getFileName() : getName() + ".glmrx";
    keep(xml);
    keep(Glimra::Group::dataFileName(xml));
  }
  return kept;
}

void DynamicSystemSolver::endRunOfPlotFiles() {
  struct Ended {
    atomic<bool> &inProgress;
    ~Ended() { inProgress = false; }
  } ended{runOfPlotFilesInProgress};
  if (plotFilesClosed || !runStarted) return;
  if (firstPlot)
    closePlotFilesAfterFailure();
  else
    closePlotFiles();
}

// Depth-first collection of one connected component of the dependency relation, in the
// order of a recursion over the ascending entries of each adjacency list, with an
// explicit stack (a long chain must not exhaust the call stack).
void DynamicSystemSolver::addToGraph(Graph *graph, const vector<vector<int>> &adjacency, vector<bool> &visited, int i,
                                     const vector<Element *> &elementList, const vector<int> &levels) {
  vector<pair<int, size_t>> stack;  // entry and the position of its next neighbour
  auto visit = [&](int k) {
    if (auto *obj = dynamic_cast<Object *>(elementList[k])) {
      obj->setName("Object_graph_" + to_string(k));
      graph->addObject(levels[k], obj);
    }
    visited[k] = true;
    stack.emplace_back(k, 0);
  };
  visit(i);
  while (!stack.empty()) {
    auto &[k, next] = stack.back();
    const vector<int> &neighbours = adjacency[k];
    while (next < neighbours.size() && visited[neighbours[next]]) ++next;
    if (next == neighbours.size()) {
      stack.pop_back();
      continue;
    }
    const int j = neighbours[next++];
    visit(j);  // may reallocate the stack: k and next are not used after this
  }
}

void DynamicSystemSolver::flattenTree() {
  vector<Object *> objList;
  vector<Frame *> frmList;
  vector<Contour *> cntList;
  vector<Link *> lnkList;
  vector<Constraint *> crtList;
  vector<ModellingInterface *> mdlList;
  vector<Link *> iklnkList;
  vector<Observer *> obsrvList;

  buildListOfObjects(objList);
  buildListOfFrames(frmList);
  buildListOfContours(cntList);
  buildListOfLinks(lnkList);
  buildListOfConstraints(crtList);
  buildListOfModels(mdlList);
  while (!mdlList.empty()) mdlList[0]->processModellList(mdlList, objList, lnkList);
  buildListOfInverseKineticsLinks(iklnkList);
  buildListOfObservers(obsrvList);

  // Objects and constraints with their dependency levels; a dependency cycle is refused
  // here, while the tree still owns every element.
  vector<Element *> eleList(objList.begin(), objList.end());
  eleList.insert(eleList.end(), crtList.begin(), crtList.end());
  const vector<int> levels = dependencyLevels(eleList);
  buildListOfDynamicSystems(dynamicSystemList);
  clearElementLists();
  // The tree has let go of its elements: they are added to their new containers below,
  // which take only elements that no container holds.
  auto detach = [](auto &list) {
    for (auto *e : list) e->setParent(nullptr);
  };
  detach(frmList);
  detach(cntList);
  detach(lnkList);
  detach(crtList);
  detach(iklnkList);
  detach(obsrvList);
  detach(objList);

  // New names are made of the kind and a number only: plain HDF5 and file names. Every
  // element is renamed before any is added: a rename marks the name indexes of the
  // element's parent out of date, and a rename between two additions would rebuild them
  // for each addition.
  auto renameAll = [](auto &list, const char *prefix) {
    for (size_t i = 0; i < list.size(); ++i) list[i]->setName(prefix + to_string(i));
  };
  renameAll(frmList, "Frame_");
  renameAll(cntList, "Contour_");
  renameAll(lnkList, "Link_");
  renameAll(crtList, "Constraint_");
  renameAll(iklnkList, "InverseKinetic_");
  renameAll(obsrvList, "Observer_");
  for (Frame *frm : frmList) addFrame(frm);
  for (Contour *cnt : cntList) addContour(cnt);
  for (Link *lnk : lnkList) addLink(lnk);
  for (Constraint *crt : crtList) addConstraint(crt);
  for (Link *lnk : iklnkList) addInverseKineticsLink(lnk);
  for (Observer *obsrv : obsrvList) addObserver(obsrv);

  // Dependencies among objects and constraints, kept as adjacency lists in both
  // directions (ascending, without repeats).
  const int n = static_cast<int>(eleList.size());
  unordered_map<const Element *, int> indexOf;
  indexOf.reserve(eleList.size());
  for (int i = n - 1; i >= 0; --i) indexOf[eleList[i]] = i;  // the first entry of an element
  vector<vector<int>> adjacency(n);
  for (int i = 0; i < n; ++i)
    for (Element *d : eleList[i]->getDependencies()) {
      auto it = indexOf.find(d);
      if (it == indexOf.end()) continue;
      const int k = it->second;
      adjacency[i].push_back(k);
      adjacency[k].push_back(i);
    }
  for (auto &list : adjacency) {
    sort(list.begin(), list.end());
    list.erase(unique(list.begin(), list.end()), list.end());
  }

  // The objects are renamed here too before they are added, for the same reason.
  vector<Graph *> graphs;
  vector<Object *> absolute;
  vector<bool> visited(n, false);
  for (int i = 0; i < n; ++i) {
    if (!adjacency[i].empty()) {
      if (!visited[i]) {
        auto *graph = new Graph("InvisibleGraph_" + to_string(graphs.size()));
        graphs.push_back(graph);
        addToGraph(graph, adjacency, visited, i, eleList, levels);
      }
    } else if (auto *obj = dynamic_cast<Object *>(eleList[i])) {
      obj->setName("Object_absolute_" + to_string(i));
      absolute.push_back(obj);
    }
  }
  for (auto *obj : absolute) addObject(obj);
  for (auto *graph : graphs) addGroup(graph);
}

namespace {
// Whether `test` holds for the system and every system below it.
template <class Test> bool everySystemOf(const DynamicSystem *root, Test test) {
  std::vector<const DynamicSystem *> systems{root};
  for (size_t k = 0; k < systems.size(); ++k) {
    if (!test(*systems[k])) return false;
    systems.insert(systems.end(), systems[k]->getDynamicSystems().begin(), systems[k]->getDynamicSystems().end());
  }
  return true;
}
} // namespace

// A constraint may solve the positions of the bodies it moves from where it last left them,
// a graph inverting M by its recursion keeps the tree's sums in common with h, and an object of
// another class than the rigid body may form its part of M from anything it holds: there M is
// not a function of the state's positions and time alone.
bool DynamicSystemSolver::massDependsOnPositionsAlone() const {
  return everySystemOf(this, [](const DynamicSystem &ds) {
    if (!ds.getConstraints().empty()) return false;
    for (const Object *o : ds.getObjects())
      if (o->hasNonCostantMassMatrix() && typeid(*o) != typeid(RigidBody)) return false;
    const auto *g = dynamic_cast<const Graph *>(&ds);
    return !(g && g->invertsByRecursion());
  });
}

// A joint's rows of W are its frames' Jacobians along its directions, both functions of the
// positions and time where its frames are those of rigid bodies (or the system's) that no
// constraint moves. Any other set-valued link may form its rows from what it holds (a contact
// its contour points, found from where they were), any other object its frames' Jacobians.
bool DynamicSystemSolver::constraintJacobiansDependOnPositionsAlone() const {
  return everySystemOf(this, [](const DynamicSystem &ds) {
    if (!ds.getConstraints().empty()) return false;
    for (const Object *o : ds.getObjects())
      if (typeid(*o) != typeid(RigidBody)) return false;
    for (const Link *l : ds.getLinks())
      if (l->isSetValued() && typeid(*l) != typeid(Joint)) return false;
    return true;
  });
}

void DynamicSystemSolver::initLastStage(const InitConfigSet &config) {
  flattenTree();

  calcqSize();
  setqInd(0);
  for (int j = 0; j < 2; ++j) {
    calcuSize(j);
    setuInd(0, j);
    sethSize(uSize[j], j);
    sethInd(0, j);
  }
  calcsvSize();
  setUpLinks();
  calcxSize();
  setxInd(0);
  zSize = qSize + uSize[0] + xSize;
  calclaInverseKineticsSize();
  calcbInverseKineticsSize();
  calcisSize();
  calclaSize(0);
  calcgSize(0);
  calcgdSize(0);
  calcrFactorSize(0);
  setsvInd(0);
  calcLinkStatusSize();
  calcLinkStatusRegSize();

  msg(Info) << "qSize = " << qSize << endl;
  msg(Info) << "uSize = " << uSize[0] << endl;
  msg(Info) << "xSize = " << xSize << endl;
  msg(Info) << "hSize = " << hSize[0] << endl;
  msg(Info) << "isSize = " << isSize << endl;
  msg(Info) << "gSize = " << gSize << endl;
  msg(Info) << "gdSize = " << gdSize << endl;
  msg(Info) << "laSize = " << laSize << endl;
  msg(Info) << "svSize = " << svSize << endl;
  msg(Info) << "uSize[1] = " << uSize[1] << endl;
  msg(Info) << "hSize[1] = " << hSize[1] << endl;
  msg(Info) << "LinkStatusSize = " << LinkStatusSize << endl;
  msg(Info) << "LinkStatusRegSize = " << LinkStatusRegSize << endl;

  setDynamicSystemSolver(this);
  bindStorage();

  chooseSolvers();

  Group::init(unknownStage, config);
  bindDeferredMassBlocks(false);
  setUpObjectsWithNonConstantMassMatrix();
  keepsMassAtSamePositions = massDependsOnPositionsAlone();
  keepsConstraintJacobianAtSamePositions = constraintJacobiansDependOnPositionsAlone();
  dropMassFormation();
  collectResetVisits();
  lean.reset();
  flatRefusal = "switched off";
  if (leanEnabled) lean = FlatForm::build(*this, flatRefusal);
  if (lean) {
    flatRefusal.clear();
    msg(Info) << "Evaluation: the flat form of " << lean->numberOfParts() << " part(s)" << endl;
  } else
    msg(Info) << "Evaluation: element by element: " << flatRefusal << endl;
}

void DynamicSystemSolver::chooseSolvers() {
  auto constraintOperation = [](Solver s) -> SolveFunction {
    switch (s) {
      case fixedpoint: return &DynamicSystemSolver::callSolveConstraintsFixpointSingle;
      case GaussSeidel: return &DynamicSystemSolver::callSolveConstraintsGaussSeidel;
      case direct: return &DynamicSystemSolver::solveConstraintsLinearEquations;
      case rootfinding: return &DynamicSystemSolver::callSolveConstraintsRootFinding;
      case directNonlinear: return &DynamicSystemSolver::solveConstraintsNonlinearEquations;
      default: return nullptr;
    }
  };

  if (msgAct(Debug))
    msg(Debug) << "  use smooth solver '" << solverName(smoothSolver) << "' for smooth situations" << endl;
  solveSmooth_ = constraintOperation(smoothSolver);
  if (!solveSmooth_) throwError("(DynamicSystemSolver::init()): Unknown smooth solver");

  if (msgAct(Debug))
    msg(Debug) << "  use contact solver '" << solverName(contactSolver) << "' for contact situations" << endl;
  solveConstraints_ = constraintOperation(contactSolver);
  refuseEquationSolverForInequalities(contactSolver, "constraint", "constraintSolver", contactSolverLocation);
  refuseEquationSolverForInequalities(impactSolver, "impact", "impactSolver", impactSolverLocation);
  if (!useConstraintSolverForSmoothMotion)
    refuseEquationSolverForInequalities(smoothSolver, "smooth", "smoothSolver", smoothSolverLocation);
  if (!solveConstraints_) throwError("(DynamicSystemSolver::init()): Unknown contact solver");
  if (smoothSolver == directNonlinear || contactSolver == directNonlinear) createConstraintNewton();

  if (msgAct(Debug))
    msg(Debug) << "  use impact solver '" << solverName(impactSolver) << "' for impact situations" << endl;
  switch (impactSolver) {
    case fixedpoint: solveImpacts_ = &DynamicSystemSolver::callSolveImpactsFixpointSingle; break;
    case GaussSeidel: solveImpacts_ = &DynamicSystemSolver::callSolveImpactsGaussSeidel; break;
    case direct: solveImpacts_ = &DynamicSystemSolver::solveImpactsLinearEquations; break;
    case rootfinding: solveImpacts_ = &DynamicSystemSolver::callSolveImpactsRootFinding; break;
    case directNonlinear: solveImpacts_ = &DynamicSystemSolver::solveImpactsNonlinearEquations; break;
    default: throwError("(DynamicSystemSolver::init()): Unknown impact solver");
  }
}

// The linear-equation solvers hold each closed contact shut and each friction stuck: a contact
// that should let go pulls instead, a friction that should slip holds. A model with such laws
// is refused with them, whether or not one of them is closed at the start. Between events the
// smooth solver may hold them: a stop value of the link (its force turning, its slip stopping)
// ends the smooth motion where the law changes; a link without one would be held for good.
void DynamicSystemSolver::refuseEquationSolverForInequalities(Solver s, const char *which, const char *setting,
                                                              const Plexary::DOMEvalException &location) const {
  if (s != direct && s != directNonlinear) return;
  const bool smooth = setting == string("smoothSolver");
  for (const Link *l : linkSetValued)
    if (l->hasInequalityLaws() && !(smooth && l->getsvSize() > 0)) {
      const string remedy =
          smooth ? string("Set useConstraintSolverForSmoothMotion to true with the constraintSolver \"fixedpoint\" "
                          "(the default) or \"rootfinding\", or smoothSolver to one of them, which take such laws.")
                 : string("Set ") + setting + " to \"fixedpoint\" (the default) or \"rootfinding\", which take such laws.";
      const string text = string("The ") + which + " solver \"" + solverName(s) +
                          "\" holds every closed constraint as an equation, but " + l->getPath() +
                          " has a set-valued law that is an inequality (a contact or coupling that may open, or "
                          "friction that sticks or slips)" +
                          (smooth ? " and no event of its own that would end the smooth motion where it changes" : "") +
                          ": it would pull instead of letting go. " + remedy;
      if (location.getLocationStack().empty()) throwError(text);
      throw JorvakError(text, getPath(), location);
    }
}

} // namespace Jorvak
