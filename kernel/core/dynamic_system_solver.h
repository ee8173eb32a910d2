#ifndef JORVAK_CORE_DYNAMIC_SYSTEM_SOLVER_H
#define JORVAK_CORE_DYNAMIC_SYSTEM_SOLVER_H

// DynamicSystemSolver: the root of every model. It runs the staged initialisation,
// flattens the element tree, owns the storage of every system quantity (the views of the
// tree share it), evaluates the state derivative and the stop vector lazily for the
// integrators, writes the plot, visualisation and state files, and turns a user's
// interrupt into an orderly stop.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <typeinfo>
#include <vector>

#include "kernel/core/constraint_blocks.h"
#include "kernel/core/formed_at.h"
#include "kernel/core/thin_delassus.h"
#include "kernel/core/function.h"
#include "kernel/core/group.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace Jorvak {

class Environment;
class JorvakEnvironment;
class Graph;
class MultiDimNewtonMethod;
class ConstraintResiduum;
class ConstraintJacobian;
class FlatForm;

// One row of the state table: the element, the kind of entry ('q', 'u', 'x', 'i') and
// its number within the element's part.
struct JORVAK_EXPORT StateTable {
  std::string name;
  char label{' '};
  int number{0};
};

class JORVAK_EXPORT DynamicSystemSolver : public Group {
 public:
  enum Solver { fixedpoint = 0, GaussSeidel, direct, rootfinding, unknownSolver, directNonlinear };

  // The state derivative as a function of the state, for the equilibrium computation.
  class JORVAK_EXPORT Residuum : public Function<talvix::Vec(talvix::Vec)> {
   public:
    explicit Residuum(DynamicSystemSolver *sys_) : sys(sys_) {}
    ~Residuum() override;
    talvix::Vec operator()(const talvix::Vec &z) override;

   private:
    DynamicSystemSolver *sys;
  };

  // Installs the interrupt handler for SIGINT, SIGTERM and SIGHUP (a closed terminal) for
  // its lifetime and restores the dispositions in force before.
  class JORVAK_EXPORT SignalHandler {
   public:
    SignalHandler();
    ~SignalHandler();
    SignalHandler(const SignalHandler &) = delete;
    SignalHandler &operator=(const SignalHandler &) = delete;

   private:
    void (*oldSigInt)(int);
    void (*oldSigTerm)(int);
    void (*oldSigHup)(int);
  };

  explicit DynamicSystemSolver(const std::string &name = "");
  ~DynamicSystemSolver() override;

  // ---- Initialisation -------------------------------------------------------------------
  // Builds the system and creates its plot and visualisation files; once per system: a
  // second call (also after a failed first) is refused with JorvakError, since it would
  // create the files again while this system still writes them.
  void initialize();
  // Whether the initialisation went through its last stage (by initialize(), or stage by
  // stage), and whether initialize() was called at all (also where it failed).
  bool isInitialized() const { return initialized; }
  bool wasInitializeCalled() const { return initializeCalled; }
  // From the end of its initialisation on the system's elements are fixed: adding one is
  // refused (kernel/core/system_membership.h).
  bool hasFixedElements() const { return initialized; }
  // From the first row of its first run on the system runs: the objects its elements hold are
  // fixed too, and putting another into a slot is refused.
  bool hasStartedRunning() const { return runStarted; }
  // Closes the plot file and the visualisation data file where a run ends, both whatever
  // the other's close did; throws the first failure (a last write that did not reach the
  // disk, naming the file and the cause). The destructor only releases what is still open.
  // Before the first row, files whose visualisation pair waits for its description are first
  // published together, as at a first row. Once closed the files stay closed: a second call
  // does nothing, and a host that runs the system again makes new ones (remakePlotFiles).
  void closePlotFiles();
  // A plot file holds one run. For a host that may start several runs of this system one
  // after another (the Python binding), each run that wrote a row ends its files with it:
  // a run published at its first row closes them (every row on disk, readable as soon as the
  // run returns; a close that fails throws, naming the file and the cause, as closePlotFiles),
  // one that ended within its first row drops them (the last run's files are kept, as by
  // closePlotFilesAfterFailure). A run that wrote no row (refused, or interrupted before)
  // leaves them to the next run, which publishes them at its first row.
  void endRunOfPlotFiles();
  // From beginRunOfPlotFiles to the end of endRunOfPlotFiles such a run uses the system and
  // its files (read from any thread: a host ending while another thread integrates waits).
  void beginRunOfPlotFiles() { runOfPlotFilesInProgress = true; }
  bool isRunOfPlotFilesInProgress() const { return runOfPlotFilesInProgress.load(); }
  // Once closed, a run of this system has no file for its rows until remakePlotFiles.
  bool havePlotFilesClosed() const { return plotFilesClosed; }
  // A host that may run this system again after its plot files were closed (the Python
  // binding) says so before the initialisation: each close of the plot file then keeps what
  // a new one needs (its tree's attributes; H5::File::keepTreeForRemake).
  void keepPlotTreeForAnotherRun() { plotTreeKeptForAnotherRun = true; }
  // Makes new plot and visualisation files for another run, once the last ones were closed
  // (the last run's end, or closePlotFiles): the plot file's tree made anew under the same
  // groups and series (H5::File::remake), the visualisation pair written anew, both in the
  // folder of the first and published, as the first, at the run's first row (the last run's
  // files replaced all or none); a run that ends before keeps the last run's files. Throws
  // JorvakError where the files were not kept for another run, and the failures of the
  // making (the files stay closed then, and the next call tries again).
  void remakePlotFiles();
#ifndef SWIG
  // Ends the plot files where a run failed. Before its first row the new plot file and
  // visualisation files are dropped (a file is published only once it holds a row, and the
  // three only together), so the last run's files stay byte for byte; after it, as
  // closePlotFiles. Returns the names of
  // the last run's files so kept (those that exist and are not empty, also where the run had
  // not yet made its own), else nothing. Before the first row nothing is thrown (a discard
  // loses nothing); after it, the first failure of the closing.
  std::vector<std::string> closePlotFilesAfterFailure();
#endif
  void init(InitStage stage, const InitConfigSet &config) override;
  void initializeUsingXML(xercesc::DOMElement *element) override;

  // ---- Settings ------------------------------------------------------------------------
  // "direct" and "directNonlinear" hold every closed constraint as an equation: a model with
  // a contact that may open or a set-valued friction is refused with them at initialize(),
  // at the setting's line when it was read from a model file. As the smooth solver they hold
  // only between events, and refuse only an inequality that no stop value of its link watches
  // (a unilateral generalized connection, gear or joint), unless the constraint solver takes
  // the smooth motion.
  void setSmoothSolver(Solver s) {
    smoothSolver = s;
    smoothSolverLocation = Plexary::DOMEvalException();
  }
  void setConstraintSolver(Solver s) {
    contactSolver = s;
    contactSolverLocation = Plexary::DOMEvalException();
  }
  void setImpactSolver(Solver s) {
    impactSolver = s;
    impactSolverLocation = Plexary::DOMEvalException();
  }
  Solver getSmoothSolver() const { return smoothSolver; }
  Solver getConstraintSolver() const { return contactSolver; }
  Solver getImpactSolver() const { return impactSolver; }
  void setMaximumNumberOfIterations(int iter);
  int getMaxIter() const { return maxIter; }
  void setHighNumberOfIterations(int iter);
  int getHighIter() const { return highIter; }
  void setMaximumDampingSteps(int steps) { maxDampingSteps = steps; }
  void setNumericalJacobian(bool numJac_) { numJac = numJac_; }
  void setUseOldla(bool flag) { useOldla = flag; }
  void setTermination(bool term_) { term = term_; }
  int getIterC() const { return iterc; }
  int getIterI() const { return iteri; }
  void setStopIfNoConvergence(bool flag, bool dropInfo = false) {
    stopIfNoConvergence = flag;
    dropContactInfo = dropInfo;
  }
  bool getStopIfNoConvergence() const { return stopIfNoConvergence; }
  // A scheme that refuses every step whose impact solves gave up, and takes it again smaller,
  // solves the impacts on trial: such a solve says nothing and counts no step that did not
  // converge (the step is not taken); the scheme notes a step it takes unconverged itself.
  void setImpactSolvesOnTrial(bool flag) { impactSolvesOnTrial = flag; }
  // While set, the impulses of each block of closed links that all hold equalities are solved
  // as the "direct" impact solver solves them, whatever impactSolver says: over the block's
  // rank, the direction that vanishes at a singular position left out within its passage window
  // (see ConstraintRank), a block of full rank by its factor. Near such a position an iteration
  // stops where the rows' gaps' rates meet their tolerance, which leaves the velocity along the
  // vanishing direction wrong by that tolerance over the vanishing pivot; a scheme that refines
  // its steps there follows that error off the branch. Where a closed link has an inequality
  // law, impactSolver solves every block and the blocks of equalities are then solved anew
  // (solveImpactsEqualitiesAfter: G has no entry between two blocks); a block that holds an
  // inequality keeps the iteration's impulses of its inequalities, and its equalities are
  // solved so with those impulses given (a contact on a loop's own bodies).
  void setImpactsSolvedAsEquations(bool flag) { impactsSolvedAsEquations = flag; }
  // The same for the constraint forces, while set: after the constraint solver's iteration the
  // blocks of equalities are solved anew as the "direct" solver solves them, and the equalities
  // of a block that also holds inequalities with the iteration's forces of those given
  // (solveEqualitiesOfBlock). Near a singular position the iteration stops where the rows'
  // relative accelerations meet their tolerance, and its force along the direction that
  // vanishes there is off by that tolerance over the vanishing pivot: a scheme that takes it
  // into a step's velocities leaves the branch's tangent by it, and the projection at the next
  // step's start takes that share of the energy away (the four-bars with a ball sliding on a
  // coupler lost 1.5e-3 J in the HETS2 step that ended at a flat position).
  void setConstraintEqualitiesSolvedAfter(bool flag) { constraintEqualitiesSolvedAfter = flag; }
  // What a run notes on the system for itself goes with the run: the schemes' settings of the
  // solves above (and the constraint velocity scale), the marks and looks of singular positions,
  // the accelerations held near one, the shifts at one time, what is said once a run, the steps
  // that did not converge, the marks of what is up to date (a scheme marks its own forces and G
  // so), what each link noted for itself (Link::clearRunScopedState: the forces its solves start
  // from, its warnings said once a run), and the settings a scheme took in place of the model's
  // (restoreModelSettings). Cleared at the start of every run (Integrator::debugInit): a run that
  // ended by an exception never reached the end where its scheme takes them back, and a host that
  // runs the system again (the Python binding, a co-simulation, a second code) would start where
  // that run stopped.
  void clearRunScopedState();
  // A scheme that takes settings of its own for its run in place of the model's (HETS2: the
  // constraint solver for the plot, the warm start of the solves, the links' acceleration and
  // force tolerances) keeps the model's first: noted once, before the scheme writes any of them,
  // and given back by restoreModelSettings, which the scheme calls where its run ends and
  // clearRunScopedState at every run's start. A setting of the model file or of a setter is the
  // user's: a run after, of any code, has it again.
  void keepModelSettings();
  void restoreModelSettings();
  void noteUnconvergedStep() { noteNonConvergence(0); }
  // The steps whose projection or constraint solver gave up while the run went on
  // (stopIfNoConvergence false): how many, the first and last time, and the largest
  // position-constraint residual a failed projection left.
  struct NonConvergence {
    long steps{0};
    double first{0}, last{0};
    double largestViolation{0};
  };
  const NonConvergence &getNonConvergence() const { return nonConvergence; }
  // At the end of a run, also one that ends early (an interrupt, a failed write, a code that
  // gave up), and by a co-simulation at its end: one warning when some step did not converge,
  // saying that the results break the constraints there and how to stop at the first such
  // step instead. Said once; later calls say nothing.
  void warnOfNonConvergence();
  void setCheckGSize(bool flag) { checkGSize = flag; }
  void setLimitGSize(int limit) {
    limitGSize = limit;
    checkGSize = false;
  }
  void setDecreaseLevels(const talvix::VecInt &levels) { decreaseLevels <<= levels; }
  void setCheckTermLevels(const talvix::VecInt &levels) { checkTermLevels <<= levels; }
  // The solver's settings made in code are refused as the model file's reader refuses them
  // (dynamic_system_solver.cc), with the solver's path.
  void setProjectionTolerance(double tol);
  double getProjectionTolerance() const { return tolProj; }
  void setLocalSolverTolerance(double tol);
  double getLocalSolverTolerance() const { return tolLocalSolver; }
  void setDynamicSystemSolverTolerance(double tol);
  double getDynamicSystemSolverTolerance() const { return tolDSS; }
  void setInverseKinetics(bool flag) { inverseKinetics = flag; }
  bool getInverseKinetics() const { return inverseKinetics; }
  void setInitialProjection(bool flag) { initialProjection = flag; }
  bool getInitialProjection() const { return initialProjection; }
  void setDetermineEquilibriumState(bool flag) { determineEquilibriumState = flag; }
  bool getDetermineEquilibriumState() const { return determineEquilibriumState; }
  void setUseConstraintSolverForSmoothMotion(bool flag) { useConstraintSolverForSmoothMotion = flag; }
  bool getUseConstraintSolverForSmoothMotion() const { return useConstraintSolverForSmoothMotion; }
  void setUseConstraintSolverForPlot(bool flag) { useConstraintSolverForPlot = flag; }
  bool getUseConstraintSolverForPlot() const { return useConstraintSolverForPlot; }
  void setCompressionLevel(int level);
  void setChunkSize(int size);
  void setCacheSize(int size) { cacheSize = size; }
  // Seconds of wall-clock time between flushes of the plot and visualisation files during a
  // run (default 1): a run killed at any moment leaves the rows up to that time before.
  void setFlushInterval(double seconds);
  void setTruncateSimulationFiles(bool flag) { truncateSimulationFiles = flag; }

  void setTime(double t_) { t = t_; }
  const double &getTime() const { return t; }
  // What `read` gives with the time moved on by `ahead` and the state as it stands: a rule that
  // decides for a short span from now (a hop too low for a flight) reads there what the model's
  // functions of time (a base's prescribed motion) give. The time is given back, and everything
  // evaluated there is out of date again.
  template <class Read> double readAhead(double ahead, Read read) {
    const double now = t;
    t = now + ahead;
    resetUpToDate();
    const double value = read();
    t = now;
    resetUpToDate();
    return value;
  }
  void setStepSize(double dt_) { dt = dt_; }
  double getStepSize() const { return dt; }
  // The time over which the constraint solve's relative accelerations add up to the relative
  // velocities it makes admissible: 0 on acceleration level; a stage's length under a scheme
  // whose stages solve the constraint forces for the stage's end velocity.
  void setConstraintVelocityScale(double h) { constraintVelocityScale = h; }
  double getConstraintVelocityScale() const { return constraintVelocityScale; }
  // The slip speed that a link's tangential rows of the constraint solve stand for: the magnitude
  // of the velocity they hold on velocity level; 0 on acceleration level, where a link has its
  // set-valued friction rows only while it sticks.
  double slipSpeed(const talvix::Vec &tangentialRows) const;
  // The same of rows that leave out the link's own friction la through its block B of G (a
  // Gauss-Seidel step's): the slip of rows + B·la, formed without temporaries.
  double slipSpeed(const talvix::Vec &tangentialRows, const talvix::SqrMat &B, const talvix::Vec &la) const;
  // A body's mass or inertia changed by its setter: the M kept from the last evaluation at the
  // same positions is no longer the body's.
  void massParametersChanged() { dropMassFormation(); }
  // Likewise a joint's directions: the W kept at the same positions is no longer the joint's.
  void constraintParametersChanged() { constraintJacobianFormedAt.drop(); }
  int getzSize() const { return zSize; }
  void setRootID(int id) { rootID = id; }
  int getRootID() const { return rootID; }
  bool getIntegratorExitRequest() const { return integratorExitRequest; }
  const std::vector<StateTable> &getStateTable() const { return tabz; }

  // ---- State ------------------------------------------------------------------------------
  const talvix::Vec &getState() const { return z; }
  talvix::Vec &getState() { return z; }
  void setState(const talvix::Vec &zParent_) { z = zParent_; }
  void setzd(const talvix::Vec &zd_) { zd = zd_; }
  const talvix::Vec &getzd() const { return zd; }
  // Direct writes into parts of the state derivative and the constraint forces.
  void setqd(const talvix::Vec &qd_) { qd = qd_; }
  void setud(const talvix::Vec &ud_) { ud = ud_; }
  void setxd(const talvix::Vec &xd_) { xd = xd_; }
  void setla(const talvix::Vec &la_) { la = la_; }
  // Copies the given values into the current internal state.
  void setInternalState(const talvix::Vec &is);
  // Copies the given values into the next internal state (a run that starts from a given state).
  void setNextInternalState(const talvix::Vec &is) {
    for (int i = 0; i < isSize; ++i) nextis.e(i) = is(i);
  }
  const talvix::Vec &getInternalState() const { return curis; }
  // The storage of the system quantities.
  talvix::Vec &getzParent() { return zParent; }
  talvix::Vec &getlaParent() { return laParent; }
  talvix::Vec &getgParent() { return gParent; }
  talvix::Vec &getgdParent() { return gdParent; }
  talvix::Mat &getWParent(int j = 0) { return WParent[j]; }
  const talvix::SymMat &getMParent() const { return MParent; }
  const talvix::SymMat &getLLMParent() const { return LLMParent; }
  // The dense M and LLM of the whole system from the blocks, when they changed. A tree whose
  // inverse is applied by its recursion holds no block until one of these asks for it.
  void assembleM();
  void assembleLLM();
  // The application of M⁻¹ at the current state, brought up to date: the blocks' factors, or a
  // tree's articulated inertias where its recursion applies the inverse; the dense M and its
  // factor are not formed.
  void evalMinv();
  // Whether a tree of rigid bodies applies M⁻¹ by the articulated-body recursion at every size,
  // where by default a tree of a few tens of columns keeps the dense factor, which costs less
  // there (for comparisons of the two). Set before the initialisation.
  void setTreeRecursionAtEverySize(bool b) { treeRecursionAtEverySize = b; }
  bool getTreeRecursionAtEverySize() const { return treeRecursionAtEverySize; }
  // Binds the storage of M and its factor of the graphs that apply M⁻¹ by their recursion,
  // to be formed at their next evaluation (for a caller that asks for them).
  void bindDeferredMassBlocks();
  // x = M⁻¹·x and X = M⁻¹·X at the current state.
  void solveMinv(talvix::Vec &x);
  // Whether the columns first … first + size − 1 of G form a block of their own (no other
  // row couples with them) in the pattern of the last solve; false where the pattern is unknown.
  bool columnsFormTheirOwnBlock(int first, int size) const;

 private:
  bool solveAtFrictionLimit(const ConstraintBlocks::Block &block, const talvix::Mat &WW, const talvix::Mat &VV,
                            const talvix::Vec &rhs, talvix::Vec &x);

 public:
  void solveMinv(talvix::Mat &X);
  void assembleT();
  const talvix::Mat &getTParent() const { return TParent; }
  talvix::Mat &getVParent(int j = 0) { return VParent[j]; }
  talvix::Vec &getLaParent() { return LaParent; }
  talvix::Vec &getresParent() { return resParent; }
  talvix::Vec &getrFactorParent() { return rFactorParent; }

  // ---- Binding -----------------------------------------------------------------------------
  // z is bound to the first zSize entries of the given vector (integrators may pass more).
  void updatezRef(talvix::Vec &ext);
  void updatezdRef(talvix::Vec &ext);
  void updategRef(talvix::Vec &ref) override;
  void updategdRef(talvix::Vec &ref) override;
  void updatewbRef(talvix::Vec &ref) override;
  void updateWRef(talvix::Mat &ref, int j = 0) override;
  void updateVRef(talvix::Mat &ref, int j = 0) override;

  // ---- Evaluation ----------------------------------------------------------------------------
  const talvix::Vec &evalzd() {
    if (updzd) {
      useSmoothSolver = !useConstraintSolverForSmoothMotion;
      updatezd();
    }
    return zd;
  }
  // The state derivative at time t_ and state z_ (zSize values) into zd_: an integrator's
  // right-hand side. With the flat form (see setLeanEvaluation) the system's own state, time
  // and cached values mostly stay as they were; without it (and at the states the flat form
  // leaves to the elements) the system takes (t_, z_). Either way a caller sets the state (and
  // resets) before it asks the system anything else.
  void evalzd(double t_, const double *z_, double *zd_);
  // Whether initialize() builds the flat form of the state derivative (kernel/core/flat_form.h)
  // where the system has one (on by default; set before initialize(), switching off drops a
  // built one and so forces the element path).
  void setLeanEvaluation(bool on);
  bool hasLeanEvaluation() const { return lean != nullptr; }
  // Why initialize() took the element path: the first element without a flat form, or the
  // kind of element the flat form leaves out; empty with the flat form.
  const std::string &getFlatFormRefusal() const { return flatRefusal; }
  const talvix::Vec &evalsv() {
    if (updsv) {
      useSmoothSolver = false;
      updateStopVector();
    }
    return sv;
  }
  // The rates of the stop values at the state of the last evalsv, as far as their links know
  // them from that evaluation (a gap's is its normal relative velocity); not a number where not.
  const talvix::Vec &getsvRate() const { return svRateParent; }
  const talvix::Vec &evalz0();
  const talvix::Vec &evaldq() {
    if (upddq) updatedq();
    return dq;
  }
  const talvix::Vec &evaldu() {
    if (upddu) updatedu();
    return du;
  }
  const talvix::Vec &evaldx() {
    if (upddx) updatedx();
    return dx;
  }
  const talvix::Vec &evalla() {
    if (updla) updatela();
    return la;
  }
  const talvix::Vec &evalLa() {
    if (updLa) updateLa();
    return La;
  }
  const talvix::SqrMat &evalG() {
    if (updG) updateG();
    return getG();
  }
  const talvix::SparseMat &evalGs() {
    if (updG) updateG();
    return getGs();
  }
  const talvix::Vec &evalbc() {
    if (updbc) updatebc();
    return bc;
  }
  const talvix::Vec &evalbi() {
    if (updbi) updatebi();
    return bi;
  }

  bool getUpdateT() const { return updT; }
  bool getUpdateh(int j = 0) const { return updh[j]; }
  bool getUpdater(int j = 0) const { return updr[j]; }
  bool getUpdateJrla(int j = 0) const { return updJrla[j]; }
  bool getUpdaterdt() const { return updrdt; }
  bool getUpdateM() const { return updM; }
  bool getUpdateLLM() const { return updLLM; }
  bool getUpdateW(int j = 0) const { return updW[j]; }
  bool getUpdateV(int j = 0) const { return updV[j]; }
  bool getUpdatewb() const { return updwb; }
  bool getUpdateg() const { return updg; }
  bool getUpdategd() const { return updgd; }
  bool getUpdateG() const { return updG; }
  bool getUpdatebc() const { return updbc; }
  bool getUpdatebi() const { return updbi; }
  bool getUpdatesv() const { return updsv; }
  bool getUpdatezd() const { return updzd; }
  bool getUpdatela() const { return updla; }
  bool getUpdateLa() const { return updLa; }
  bool getUpdatedq() const { return upddq; }
  bool getUpdatedu() const { return upddu; }
  bool getUpdatedx() const { return upddx; }
  // A la set from outside (an index form's unknowns, a time step's impulses) carries no
  // passage's held force of this solver's (see heldPassagePower).
  void setUpdatela(bool flag) {
    updla = flag;
    heldPassagePower = 0;
  }
  void setUpdateLa(bool flag) { updLa = flag; }
  void setUpdateG(bool flag) { updG = flag; }
  void setUpdatebi(bool flag) { updbi = flag; }
  void setUpdatebc(bool flag) { updbc = flag; }
  void setUpdatezd(bool flag) { updzd = flag; }
  void setUpdater(bool flag, int j = 0) { updr[j] = flag; }
  void setUpdateW(bool flag, int j = 0) { updW[j] = flag; }

  void resetUpToDate() override;
  void updateT() override;
  void updateh(int j = 0) override;
  void updateM() override;
  void updateLLM() override;
  void updatedq() override;
  void updatedu() override;
  void updatedx() override;
  void updatezd() override;
  void updatewb() override;
  void updateW(int j = 0) override;
  void updateV(int j = 0) override;
  void updater(int j = 0) override;
  void updateJrla(int j = 0) override;
  void updateg() override;
  void updategd() override;
  void updateStopVector() override;
  virtual void updaterdt();
  virtual void updatebc();
  virtual void updatebi();
  virtual void updatela();
  virtual void updateLa();
  virtual void updateG();
  // The sparse copy Gs of G (after G was computed, here or by an integrator).
  void updateGs();
  virtual void updatelaInverseKinetics();

  // ---- Constraint and impact solution --------------------------------------------------
  void solveConstraintsFixpointSingle() override;
  void solveImpactsFixpointSingle() override;
  void solveConstraintsGaussSeidel() override;
  void solveImpactsGaussSeidel() override;
  void solveConstraintsRootFinding() override;
  void solveImpactsRootFinding() override;
  void checkConstraintsForTermination() override;
  void checkImpactsForTermination() override;
  int solveConstraintsLinearEquations();
  int solveImpactsLinearEquations();
  // The same with every block of full rank solved by its factor (within a passage's window
  // over its rank, see solveNearSingularPosition), where least squares would cost a
  // decomposition of every block at every solve.
  int solveImpactsByFactors();
  // impactSolver's solve, then the blocks of equalities alone by their factors; its count.
  int solveImpactsEqualitiesAfter();
  // The blocks of equalities of la anew, after the constraint solver's iteration (see
  // setConstraintEqualitiesSolvedAfter).
  void solveConstraintEqualitiesAfter();
  int solveImpactsAsEquations(bool tryFactor, bool equalitiesOnly = false);
  void decreaserFactors();
  void savela();
  void initla();
  void saveLa();
  void initLa();
  // Each link's saved impulses times factor: the next impact solve, over a step of another size
  // than the last, starts from the impulses of its own size.
  void scaleSavedLa(double factor);
  // G and Gs whole: the thin blocks' entries are formed here the first time they are asked.
  const talvix::SqrMat &getG() const {
    formThinBlocksOnce();
    return G;
  }
  const talvix::SparseMat &getGs() const {
    formThinBlocksOnce();
    return Gs;
  }
  const talvix::Vec &getbc() const { return bc; }
  const talvix::Vec &getbi() const { return bi; }
  // Forgets the pattern of G's blocks that the last solve formed on its sets: a caller that
  // solves once on other sets than its own (time stepping's first row) and then forms G itself
  // on its sets must not find the other's columns in it.
  void forgetConstraintBlocks();
  // Integrators that form G, bc or bi themselves write them here and clear the flag.
  talvix::SqrMat &getG() {
    formThinBlocksOnce();
    return G;
  }
  talvix::SparseMat &getGs() {
    formThinBlocksOnce();
    return Gs;
  }
  // The entries and row products of G as last updated, without forming the blocks kept thin
  // (see thin_delassus.h): O(the block's rows) on such a block, the stored row of Gs elsewhere.
  // b(row) + Σ_j G(row, j)·x(j) over j outside [skipFirst, skipFirst + skipCount) (a sweep's
  // product: x is written only as the rules of thin_delassus.h say).
  double rowOfGTimes(int row, const talvix::Vec &b, const talvix::Vec &x, int skipFirst = 0, int skipCount = 0) const;
  // |b(row)| + Σ_j |G(row, j)·x(j)|: the magnitude of the terms the row product sums.
  double rowTermsOfG(int row, const talvix::Vec &b, const talvix::Vec &x) const;
  double diagonalOfG(int row) const;
  // Σ_{j≠row} |G(row, j)|, or an upper bound of it on a thin block.
  double offDiagonalSumOfG(int row) const;
  double entryOfG(int i, int j) const;
  // The row's block of G is kept thin: offDiagonalSumOfG is a bound there.
  bool rowOfGKeptThin(int row) const { return thinDelassus.has(row); }
  // The entries of la or La were written other than by a sweep: the next row product starts anew.
  void forgetRowProducts() const { thinDelassus.forget(); }
  talvix::Vec &getbc() { return bc; }
  talvix::Vec &getbi() { return bi; }
  const talvix::SqrMat &getJprox() const { return Jprox; }
  talvix::SqrMat &getJprox() { return Jprox; }

  // Whole-system Newton solution of the constraint forces (bilateral constraints only).
  int solveConstraintsNonlinearEquations();
  [[noreturn]] int solveImpactsNonlinearEquations();

  // The smooth forces have no derivatives here: these always fail.
  [[noreturn]] talvix::Mat dhdq(int lb = 0, int ub = 0);
  [[noreturn]] talvix::Mat dhdu(int lb = 0, int ub = 0);
  [[noreturn]] talvix::Mat dhdx();
  [[noreturn]] talvix::Vec dhdt();

  // Event handling and projections: the constraint problem of set-valued links.
  // shift: the activity changes at an event, the impacts and the projections. A run whose
  // events follow one another at one time without advancing (maxShiftsAtOneTime shifts in a
  // row, each within shiftWindow(t) of the one before) is refused with an error that names
  // the time and the links whose stop functions switched; the rows written stay.
  // The window is a few round-offs of t, where events that cannot be told apart lie (the
  // root finders locate an event to within an ulp of t there), and never below 1e-8 s, the
  // span of a loop that advances only by the root finders' accuracy: a late start time
  // (t = 1e7) leaves events milliseconds apart their own.
  virtual void shift();
  static constexpr int maxShiftsAtOneTime = 1000;
  static double shiftWindow(double t) {
    return std::max(1e-8, 8 * std::numeric_limits<double>::epsilon() * std::fabs(t));
  }
  // With toRounding, a drift within the projection's tolerance is taken away too, by one
  // Newton step: a passage's approach turns the motion by the drift over the squared pivot,
  // however small the tolerance is against the model's lengths (see ConstraintRank).
  void projectGeneralizedPositions(int mode, bool fullUpdate = false, bool toRounding = false);
  // A code of many steps holds its error a step at a time and gathers its drift across its
  // steps: after its projection to the rounding the passage keeps its wide window (see
  // ConstraintRank::roundedPassageBound; within the narrow one, forty four-bars under LSODE at
  // 1e-10 ended 1.4e-5 rad off their closed form and lost twice the energy they keep).
  void keepPassageWindowWide() { approachDriftRounded = false; }
  // A plotted row's positions and velocities onto the constraints, the positions to the rounding
  // as a passage's step end is taken where a gap stands clear of the rounding of its evaluation
  // (roundingShareOfGapTolerance) or the row lies in a step whose solves came near the passage
  // (nearPassage: within ConstraintRank::approachBound of it), while the run's own state stays
  // the code's: the passage's window is left as the run's projections set it.
  void projectRowOntoConstraints(bool nearPassage);
  void projectGeneralizedVelocities(int mode);
  bool positionDriftCompensationNeeded(double gmax);
  bool velocityDriftCompensationNeeded(double gdmax);
  // Whether the solves since the last call came near a singular position of closed
  // constraints where those before did not, or the other way round (a block of equalities of
  // full rank whose factor's smallest pivot fell below ConstraintRank::nearBound of its scale).
  // An integrator projects onto the constraints at the end of such a step: see ConstraintRank.
  bool enteredOrLeftSingularPosition() {
    const bool changed = nearSingularPosition != wasNearSingularPosition;
    wasNearSingularPosition = nearSingularPosition;
    nearSingularPosition = false;
    return changed;
  }
  // Whether the last step seen by enteredOrLeftSingularPosition lay near a singular position.
  bool lastStepNearSingularPosition() const { return wasNearSingularPosition; }
  // Whether a solve since the last call of enteredOrLeftSingularPosition came near one: the
  // stages of the step a code is about to accept did.
  bool solvesCameNearSingularPosition() const { return nearSingularPosition; }
  // Whether one of them took a block within ConstraintRank::passageBound, where the direction
  // that vanishes carries no force (read without taking the mark solvedAcrossPassage reads).
  bool solvesCameWithinPassage() const { return acrossPassage; }
  // At an accepted state near a singular position, each block of full rank outside the
  // passage's window keeps the acceleration its forces give (ConstraintRank::heldAcceleration)
  // for the solves within it; far from one it is forgotten. The marks of the step's solves
  // are left as they were. workTakenOut: the held force's work is taken out of the solves
  // within the window (see heldPassagePower).
  void holdPassageForceOfState(bool workTakenOut = false);
  // How near the last look of noteSingularPositionOfState found the closed equalities to a
  // singular position: the smallest pivot² of their blocks in the rows' own scale (1 far from
  // one, about the squared angle from it near one; NaN where no block of full rank was seen).
  double singularPositionMeasure() const { return passageLook.measure; }
  // Whether a solve since the last call took a block within ConstraintRank::passageBound of a
  // singular position, where the system's own solve drops the force along the direction that
  // vanishes; an index form there has that force as its unknown, the drift over the vanishing
  // pivot, which kicks the motion off its branch.
  bool solvedAcrossPassage() {
    const bool across = acrossPassage;
    acrossPassage = false;
    return across;
  }
  // Whether the smallest pivot the solves since the last call took near a singular position
  // (in the rows' own scale, below ConstraintRank::approachBound) lies in another decade than
  // that of the solves before: an ODE form's step that ends so is projected on its way to or
  // from a passage (see ConstraintRank).
  bool passageDecadeChanged();
  // Whether the last call to passageDecadeChanged found a decade above the lowest since the
  // pivot fell below ConstraintRank::approachBound: the step that ended there has gone past
  // the passage's lowest pivot. True once a passage.
  bool passageTurnedBack() {
    const bool turned = passageDecade > lowestPassageDecade && !passageTurnTaken;
    passageTurnTaken = passageTurnTaken || turned;
    return turned;
  }
  // Whether a solve since that call took a pivot below ConstraintRank::approachBound.
  bool approachingPassage() const { return smallestPivotOfStep < ConstraintRank::approachBound; }
  // The smallest pivot² (the link's rows' own scale) the solves since that call took below
  // ConstraintRank::nearBound of the block's scale; HUGE_VAL where none came so near.
  double smallestPivotNearPassage() const { return smallestPivotOfStep; }
  // Whether the ODE form's step that ends here is projected on its way to or from a passage:
  // its pivot took another decade, and none of its solves lay within the passage, where a
  // projection could move the state back along its motion. Reads both marks.
  bool passageApproachStepEnded() {
    const bool decade = passageDecadeChanged(), across = solvedAcrossPassage();
    return decade && !across;
  }
  // For the codes whose constraint forces are their own unknowns (index forms, PHEM56): no
  // solve of the system's runs as they evaluate, so the constraint problem of the current state
  // is solved here, its solution dropped, for enteredOrLeftSingularPosition to see the step.
  // bringState, where given, brings the state (at the time already set) for the look, and is
  // not called where the look is skipped.
  void noteSingularPositionOfState(const std::function<void()> &bringState = {});
  // The ranks of the blocks of equalities not yet solved, noted at the start on the constraints
  // (after the initial projection), where a redundant loop's dependent rows show as such: first
  // solved after a step off the constraints (an index form's first look), a factor would take
  // their drift-sized pivot for a real one. Solves nothing the run uses.
  void noteRanksAtStart();
  // Whether a block of equalities was solved with rows that depend on the others (a redundant
  // loop): its closure is then held by rows that turn with the state and drifts faster than a
  // loop of independent rows, by the drift it already has.
  bool hasDependentRows() const;
  // The rank of G as its blocks of equalities were first solved (-1 where a block is of
  // contacts, not yet solved, or the blocks do not cover G).
  int rankSeenOnTheConstraints() const;
  // Whether a closed link's gaps exceed its own position tolerance (gTol) and `floor` in the
  // current state: where hasDependentRows the integrators project the step's end then, as they
  // would with toleranceForPositionConstraints set. Leaves the sizes of normal integration.
  bool closedGapsDrifted(double floor);
  // Whether a closed link's gaps exceed `bound` in the current state, or where that is smaller
  // what a projection reaches in its link's scale (a code's drift held to the code's error,
  // finer than the link's own tolerance). Leaves the sizes of normal integration.
  bool closureDrifted(double bound);
  // closureDrifted(bound) for the links whose own tolerance lies above `floor` alone: those
  // that closedGapsDrifted(floor) holds to their tolerance, looser than the floor.
  bool closureDriftedInLinksLooserThan(double floor, double bound);
  // Whether a closed link whose rows are all held by bilateral laws (a joint's closure, no
  // contact) has a gap beyond jointDriftShareOfGapTolerance times its own position tolerance in the current
  // state: a scheme that holds its constraints on velocity level projects its loops then.
  // Leaves the sizes of normal integration.
  bool closedEqualitiesDrifted();
  // Of closedEqualitiesDrifted. Such a scheme gathers its drift a step at a time, a first-order
  // error its energy keeps whether the closure is held or not; held at the tolerance itself its
  // projections came at every other step of the isosceles slider crank at 0.1 ms (its runs
  // took 40% more processor time) and at four of five of the orthogonal Bricard linkage's,
  // which gained 0.8695 J of its 29.43 J either way; held here, at about one step in ten, the
  // loops closed to 1.4e-6 and 1e-6 m (2.7e-4 and 4.7e-3 m left to drift).
  static constexpr double jointDriftShareOfGapTolerance = 100;
  // The largest gap of the closed links in the current state, and the largest of their gap
  // velocities each against the error a code allows it: |gd_j| over a + Σ_i |W_ij|·e_i, a the
  // code's absolute error on a velocity (a gap velocity is one at zero), e_i the error its
  // relative one allows u_i (uSize values), carried onto the row. What the projections take
  // away. Leaves the sizes as the projections leave them.
  void largestClosedGaps(double absoluteVelocityError, const double *relativeVelocityErrors, double &gap,
                         double &gapVelocityInErrors);

  // The index forms take the constraint forces as unknowns of their own, whose iteration matrix
  // a redundant loop's dependent rows leave singular. There each dependent row's equation is
  // replaced by its force being zero (holdDependentRows), the state's size kept: where the
  // redundancy is structural the rows kept imply it. Chooses the rows on the current state (on
  // the constraints: a code's start or restart) over the ranks the blocks were first seen with
  // (dependentRowsOf, in the rows' own scale), solves the forces and moves them onto the rows
  // kept, the generalized forces W·la unchanged: a code's first values of its unknowns. Where
  // the rows are independent nothing is chosen and nothing moves. Allocates where it chooses.
  const talvix::Vec &evalIndexFormForces();
  // Whether rows were chosen, or a block seen with dependent rows: a code whose unknowns hold
  // the forces keeps them as they are elsewhere.
  bool indexFormMayHoldRows() const;
  // Of the last choice: la's dependent rows, and g's rows of the same directions (a link whose
  // position constraints are its force rows), ascending.
  // With the state at an accepted step's end of such a code: whether the rows chosen no longer
  // are those to leave out (the dependency turned with the motion, see dependentRowsWorn of
  // constraint_rank.h): the code then starts again there, and its start chooses anew.
  // Allocates nothing once the blocks' sizes settled.
  bool dependentRowsWorn();
  const std::vector<int> &getDependentForceRows() const { return dependentForceRows; }
  // Whether the last choice differs from the one before: the forces moved onto other rows, and
  // a code of many steps takes their rates from there.
  bool dependentRowsChangedAtLastChoice() const { return dependentRowsChanged; }
  const std::vector<int> &getDependentPositionRows() const { return dependentPositionRows; }
  // equations[i] = forces[i] for each dependent row i of la below n (the constraint equations
  // of an index form on velocity, acceleration or position level, its forces' values beside),
  // and the same for GGL's position rows and their multipliers.
  void holdDependentRows(double *equations, const double *forces, int n) const {
    for (int i : dependentForceRows)
      if (i < n) equations[i] = forces[i];
  }
  void holdDependentPositionRows(double *equations, const double *multipliers, int n) const {
    for (int i : dependentPositionRows)
      if (i < n) equations[i] = multipliers[i];
  }

  // Where the active set-valued links' rows depend on each other in the current state (G of
  // lower rank than its size): which links, the rank and what to do; "" where they do not.
  // For the failures of codes that need independent constraints. Allocates. Each of these
  // describe… functions gives in `namedFirst`, where given, the first link its text names (the
  // element a failure it explains stands at), else leaves it.
  std::string describeDependentConstraints(const Element **namedFirst = nullptr);
  // Where the active set-valued links' rows, independent where the run first solved them,
  // come near a singular position in the current state (G's smallest eigenvalues below
  // ConstraintRank::nearBound of its largest): which links lose rank, at what time, and what to
  // set; "" elsewhere. For the failures of codes that cannot pass such a position. Allocates.
  std::string describeSingularPosition(const Element **namedFirst = nullptr);
  // The same, its last clause (what the code cannot do there and what to set) given.
  std::string describeSingularPosition(const std::string &whatToSet, const Element **namedFirst = nullptr);
  // Where those rows are on their way to a singular position (G's smallest eigenvalues below
  // ConstraintRank::nearBound of its largest) and the caller knows from the run's steps that
  // they are coming nearer to it: which links, the time and what to set; "" elsewhere.
  // Allocates.
  std::string describeApproachToSingularPosition(const Element **namedFirst = nullptr);

  // Diagnostics: the links' status codes (written into v from then on) and the dump of the
  // matrices of the contact problem into "dump_matrices.asc".
  void getLinkStatus(talvix::VecInt &v);
  void getLinkStatusReg(talvix::VecInt &v);
  using DynamicSystem::getLinkStatus;
  using DynamicSystem::getLinkStatusReg;
  void dropContactMatrices();


  // ---- Simulation step ----------------------------------------------------------------------
  void updateInternalState();
  void plot() override;
  void computeInitialCondition();
  //! Warns of or refuses the set-valued contacts whose start lies inside their contours
  //! (`Contact::refuseStartInside`); the schemes that settle their start themselves call it
  //! once the active set of the start is known.
  void refuseContactsStartedInside();
  //! A code that keeps each position within aTol + rTol·|q| (the largest of the positions'
  //! tolerances) lets a contact's gap err by about aTol + rTol times the contact's distance
  //! from the origin (`Contact::gapErrorAllowedBy`). Where that is more than half the gap
  //! tolerance, the depth a graze may reach, a graze may be taken for a slow impact and a
  //! touch shallower than the error be missed: warned of once a run, at the line of the
  //! first such set-valued contact, naming the setting that resolves it and how many more
  //! contacts it concerns.
  void warnOfGapsBelowCodeError(double aTol, double rTol);
  //! A code that keeps each velocity within aTol + rTol·|u| (the largest of the velocities'
  //! tolerances) tells it at its run's start: a contact's relative velocity errs by about
  //! velocityErrorAllowedAt(speed), 0 where no code told one.
  void noteVelocityErrorAllowed(double aTol, double rTol) {
    velocityATol = aTol;
    velocityRTol = rTol;
  }
  double velocityErrorAllowedAt(double speed) const { return velocityATol + velocityRTol * speed; }

  // ---- State files --------------------------------------------------------------------------
  void writez(const std::string &fileName, bool formatH5 = true);
  void readz0(const std::string &fileName);
  void writeStateTable(const std::string &fileName);
  // Builds the state table (element and entry of each state entry) unless it is built.
  void fillStateTable();
  using DynamicSystem::readz0;
  using DynamicSystem::writez;

  // ---- Environments ----------------------------------------------------------------------------
  void addEnvironment(Environment *env);
  template <class T> T *getEnvironment() {
    if (Environment *present = findEnvironment(typeid(T))) return static_cast<T *>(present);
    T *env = new T;
    addEnvironment(env);
    return env;
  }
  //! The environment of exactly that type, or null.
  Environment *findEnvironment(const std::type_info &type) const;
  JorvakEnvironment *getJorvakEnvironment();

  // ---- Exit request and small services -----------------------------------------------------
  // The interrupt handler: the first signal sets exitRequest (the integrator ends the run at
  // its next step, Integrator::stopOnExitRequest), any further one repeatedExitRequest; a
  // wait of the plot files for another writer ends (H5::File::interruptWaits).
  static void sigInterruptHandler(int);
  // At every force evaluation: a pending exit request is noted once (an Info line and
  // getIntegratorExitRequest); after a repeated interrupt it throws "Jorvak: Integrator has
  // not stopped integration! Terminate NOW by throwing an exception!", ending the run at once.
  void checkExitRequest() {
    if (exitRequest.load() || repeatedExitRequest.load()) takeExitRequest();
  }
  std::string getSolverInfo() const;
  // The wall time the run spent publishing its plot files at the first row (their syncs to
  // disk), so that a run's integration time can leave it out.
  double getPublicationSeconds() const { return publicationSeconds; }
  // The XML name of a solver choice; empty for unknownSolver.
  static std::string solverName(Solver s);
  void addElement(Element *element);
  Element *getElement(const std::string &name);

  static std::atomic<bool> exitRequest;
  // A second interrupt while the first one is pending. A program never clears either flag.
  static std::atomic<bool> repeatedExitRequest;
  // Takes the exit request back, with the end of the plot files' waits it made: for a host in
  // which later runs follow an interrupted one (the Python binding), not for a signal handler.
  static void withdrawExitRequest() noexcept;

 private:
  // checkExitRequest once a request is pending (the check itself is on every evaluation).
  void takeExitRequest();

 protected:
  friend class ConstraintResiduum;
  friend class ConstraintJacobian;
  typedef int (DynamicSystemSolver::*SolveFunction)();
  SolveFunction solveSmooth_{nullptr}, solveConstraints_{nullptr}, solveImpacts_{nullptr};
  int callSolveConstraintsFixpointSingle();
  int callSolveConstraintsGaussSeidel();
  int callSolveConstraintsRootFinding();
  int callSolveImpactsFixpointSingle();
  int callSolveImpactsGaussSeidel();
  int callSolveImpactsRootFinding();
  // Iterations of the last strategy run through one of the overrides above.
  int strategyIterations{0};

  double t{0}, dt{0};
  double constraintVelocityScale{0};
  int zSize{0};
  talvix::Vec z, zd;

  // Storage of every system quantity; the views of the tree share it.
  talvix::SymMat MParent, LLMParent;
  // The blocks of M and of its factor, one per child of the solver in storage of its own
  // (leading dimension = the block's order), so that the evaluation works on small contiguous
  // blocks; MParent and LLMParent hold the dense matrices assembled from them when asked for.
  // The dense matrices grow with the square of the system's size, so their storage is taken
  // only when they are first asked for (the evaluation of the state derivative never does).
  std::vector<talvix::SymMat> MBlock, LLMBlock;
  std::vector<int> blockInd;
  std::vector<Graph *> deferredBlock;  // per block: the graph whose block is not yet bound
  bool updMDense{true}, updLLMDense{true};
  // Where M and its factor were last formed: an evaluation at the same time and positions bit
  // for bit (a difference Jacobian's velocity columns) keeps both. Only where nothing else
  // moves them (see massDependsOnPositionsAlone): rigid bodies, no constraint solving positions
  // of its own, no graph inverting M by its recursion. Dropped on a shift, a projection, a new
  // initial state and new storage.
  FormedAt massFormedAt, factorFormedAt;
  bool keepsMassAtSamePositions{false};
  // Likewise W of the rows at level 3 (j = 0), where it is a function of the positions and time
  // alone (see constraintJacobiansDependOnPositionsAlone); dropped with M and on new storage,
  // and formed again when the active links or their rows change.
  FormedAt constraintJacobianFormedAt;
  bool keepsConstraintJacobianAtSamePositions{false};
  // The time and positions of the last resetUpToDate: W formed at others (changed in place
  // since, the evaluated quantities it reads those of before) is not kept.
  FormedAt stateAtReset;
  void dropMassFormation() {
    massFormedAt.drop();
    factorFormedAt.drop();
    constraintJacobianFormedAt.drop();
  }
  bool treeRecursionAtEverySize{false};
  bool MDenseBound{false}, LLMDenseBound{false}, TDenseBound{false};
  // Likewise the blocks of T (rows from qInd, columns from uInd of each child).
  std::vector<talvix::Mat> TBlock;
  std::vector<int> TBlockRow, TBlockCol;
  bool updTDense{true};
  talvix::Mat TParent;
  talvix::Mat WParent[2], VParent[2], JrlaParent[2];
  talvix::Vec wbParent, laParent, LaParent, rFactorParent, resParent;
  talvix::Vec curisParent, nextisParent;
  talvix::Vec gParent, gdParent;
  talvix::Vec zParent, zdParent;
  talvix::Vec dqParent, duParent, dxParent;
  talvix::Vec hParent[2], rParent[2], rdtParent;
  talvix::Vec svParent, svRateParent;
  talvix::VecInt jsvParent, LinkStatusParent, LinkStatusRegParent;
  talvix::Mat WInverseKineticsParent, bInverseKineticsParent;
  talvix::Vec laInverseKineticsParent;
  talvix::Vec corrParent;

  talvix::SqrMat G;
  talvix::SparseMat Gs;
  talvix::SqrMat Jprox;
  talvix::Vec bc, bi;

  // Whole-system Newton solution of directNonlinear (created at the last stage when chosen).
  std::unique_ptr<ConstraintResiduum> constraintResiduum;
  std::unique_ptr<ConstraintJacobian> constraintJacobian;
  std::unique_ptr<MultiDimNewtonMethod> constraintNewton;

  // Work storage of the solution, reused while the sizes stay the same.
  talvix::Mat MinvV;             // M⁻¹·V, M⁻¹·W of the assembly and the projections
  talvix::Mat rowBlock;          // the rows of one block of M in MinvV
  talvix::Vec vecBlock;          // the entries of one block of M in a vector
  talvix::Vec Minvh;             // M⁻¹·h
  talvix::SymMat Gfac;           // factor of G (of one of its blocks) for the direct strategy
  talvix::Vec GfacRhs;           // its right-hand side, solved in place (vecBlock is a view)
  talvix::Vec linearRhs;         // the right-hand side of the direct strategies
  // The pattern of W and V and the blocks of G (see constraint_blocks.h); GByBlocks while G
  // was last formed on it (zero outside its blocks), not by an integrator.
  ConstraintBlocks constraintBlocks;
  unsigned long constraintBlocksBuilt{0};  // builds and forgettings of it: what holds on one pattern
  bool GByBlocks{false};
  std::vector<int> blockOfColumn, allColumns;
  ConstraintRank wholeGRank;  // of G solved as one block, as first solved at its size
  std::vector<int> dependentForceRows, dependentPositionRows;  // of evalIndexFormForces
  std::vector<int> previousDependentRows;
  bool dependentRowsChanged{false};
  // The choice of evalIndexFormForces on the forces la it solved.
  void chooseDependentRows(talvix::Vec &la);
  // take(G, cols, rank) for each block of equalities (or G as one) seen with dependent rows.
  template <class Take> void forEachBlockOfDependentRows(const Take &take);
  // Its blocks' G (a view of the store) and the work of dependentRowsWorn, kept from step to step.
  talvix::Mat dependentRowsGStore, dependentRowsG;
  struct {
    std::vector<int> rows;
    talvix::Vec scalesStore, scales;
    DependentRowsScratch work;
  } dependentRowsScratch;
  ConstraintRank positionProjectionRank, velocityProjectionRank;
  bool nearSingularPosition{false}, wasNearSingularPosition{false}, acrossPassage{false};
  // Of passageDecadeChanged: the smallest pivot of the solves since its last call, and the
  // decade of the calls before (0 where it was above ConstraintRank::approachBound).
  double smallestPivotOfStep{HUGE_VAL};
  int passageDecade{0};
  // The lowest decade since the pivot fell below ConstraintRank::approachBound, and whether
  // passageTurnedBack said so since.
  int lowestPassageDecade{0};
  bool passageTurnTaken{false};
  // Whether a projection to the rounding took the drift away since the pivot fell below
  // ConstraintRank::approachBound (see ConstraintRank::roundedPassageBound).
  bool approachDriftRounded{false};
  talvix::Vec noRhs, droppedSolution;  // of noteSingularPositionOfState
  // What noteSingularPositionOfState saw at its last looks: the smallest pivot² of the blocks
  // of equalities relative to their scale, when, its rate from the look before and the change
  // of that rate, and the looks since skipped; NaN where unknown. smallestPivotOfLook gathers
  // it over a look's solves.
  struct PassageLook {
    double time{NAN}, measure{NAN}, rate{NAN}, rateChange{NAN}, previousRateTime{NAN};
    int skipped{0};
  } passageLook;
  double smallestPivotOfLook{HUGE_VAL};
  bool passageLookCanWait();
  void recordPassageLook();
  talvix::Mat blockGStore, blockG;  // one block's G (a view of the store)
  talvix::Mat thinStore, thinStoreT, thin, thinT;  // a redundant block's thin factor and its transpose
  // The blocks of G with more than twice as many columns as rows, kept as their factors
  // (thin_delassus.h).
  mutable ThinDelassus thinDelassus;
  talvix::Vec laOld, resOld, newtonStep;

  Solver smoothSolver{direct};
  Solver contactSolver{fixedpoint};
  Solver impactSolver{fixedpoint};
  // Where the smooth, constraint and impact solvers were read (empty: set in code, or the default).
  Plexary::DOMEvalException smoothSolverLocation, contactSolverLocation, impactSolverLocation;
  int maxIter{10000};
  int highIter{1000};
  int maxDampingSteps{3};
  int iterc{0}, iteri{0};
  bool stopIfNoConvergence{false};
  bool dropContactInfo{false};
  NonConvergence nonConvergence;
  bool nonConvergenceWarned{false};
  bool impactSolvesOnTrial{false};
  bool impactsSolvedAsEquations{false};
  bool constraintEqualitiesSolvedAfter{false};
  void noteNonConvergence(double violation);
  bool useOldla{true};
  bool numJac{false};
  talvix::VecInt decreaseLevels, checkTermLevels;
  bool checkGSize{true};
  int limitGSize{500};
  // The projection tolerance where the model gives none.
  static constexpr double defaultProjectionTolerance = 1e-12;
  double tolProj{defaultProjectionTolerance};
  // Whether projectionTolerance was given (read or set): else each link's gaps are projected
  // to within projectionMet's share of its own gap tolerance.
  bool tolProjGiven{false};
  double tolLocalSolver{1e-10};
  double tolDSS{1e-9};
  double sparseFillRatio{1.0};
  bool term{false};
  bool inverseKinetics{false};
  bool initialProjection{true};
  bool gapErrorWarned{false};
  double velocityATol{0}, velocityRTol{0};  // of noteVelocityErrorAllowed
  bool determineEquilibriumState{false};
  bool useConstraintSolverForSmoothMotion{false};
  bool useConstraintSolverForPlot{false};
  bool useSmoothSolver{false};
  int rootID{0};

  // Out-of-date flags of the cached system quantities.
  bool updT{true}, updh[2]{true, true}, updr[2]{true, true}, updJrla[2]{true, true}, updrdt{true};
  bool updM{true}, updLLM{true}, updW[2]{true, true}, updV[2]{true, true}, updwb{true};
  bool updg{true}, updgd{true}, updG{true}, updbc{true}, updbi{true}, updsv{true}, updzd{true};
  bool updla{true}, updLa{true}, upddq{true}, upddu{true}, upddx{true};

  std::vector<StateTable> tabz;
  int compressionLevel, chunkSize, cacheSize;
  double flushInterval;
  bool integratorExitRequest{false};
  bool truncateSimulationFiles{true};
  bool initializeCalled{false};
  bool initialized{false};
  bool runStarted{false};
  std::vector<DynamicSystem *> dynamicSystemList;
  std::vector<std::unique_ptr<Environment>> environments;
  JorvakEnvironment *jorvakEnvironment{nullptr};
  // Until the plot files are published at the first row (publishAtFirstRow: all of them, or
  // none with the last run's put back): a run that ends before keeps the last run's files.
  bool firstPlot{true};
  void publishAtFirstRow();
  double publicationSeconds{0};
  // The plot file's name, once the run is to write it.
  std::string plotFileName;
  // Set where the plot and visualisation files are closed or dropped: nothing writes them again.
  bool plotFilesClosed{false};
  bool plotTreeKeptForAnotherRun{false};
  std::atomic<bool> runOfPlotFilesInProgress{false};
  // Replaces `fileName` whole by `text`; a failure throws "<what><fileName>': <cause>.".
  void writeWhole(const std::string &what, const std::string &fileName, const std::string &text) const;
  // The flat form of the state derivative, when the system has one.
  std::unique_ptr<FlatForm> lean;
  std::string flatRefusal;
  bool leanEnabled{true};

 private:
  void constructor();
  // Before any row is written, a projection makes the initial state consistent: the links
  // whose constraint it violates beyond their tolerance (entries [ind, ind + size) of
  // `violation` minus `target`) are warned of, with the coordinates the projection moved.
  struct InitialViolation {
    Link *link;
    int entry;
    double amount;
  };
  std::vector<InitialViolation> initialViolations(const talvix::Vec &violation, const talvix::Vec &target,
                                                  bool positions) const;
  // Whether the gaps g of the projected links meet their targets: each entry within the
  // projectionTolerance given, or, where none is, within the default's share of its link's gap
  // tolerance (never coarser than the default): a gap in millimetres is projected as far into
  // its tolerance as one in metres; but never within less than the rounding of the gap's own
  // evaluation (gapRounding), which no iteration gets below: a loop of kilometres rounds its
  // gaps to more than 1e-12 m, and a gap tolerance of 1e-11 of a loop of a metre asks for its
  // rounding, 1e-15 m.
  bool projectionMet(const talvix::Vec &g, const talvix::Vec &target) const;
  // The rounding gap entry `row` of a link carries from its evaluation: roundOffsOfAGap
  // round-offs of what the gap is evaluated from (Link::gapEvaluationMagnitude; 0 where the
  // link does not say). Projections of the isosceles crank near its passages stalled at about
  // five round-offs of its crank's length in every unit (1.1e-15 m of a metre, 1.2e-12 m of a
  // kilometre), where its joint's frames meet at the origin and the gap is the difference of
  // positions a crank's length away. In loops of up to five metres it stays below each share
  // of the default gap tolerance that reads it (pastRounding's 1e-14 m among them); a chain of
  // forty four-bars reaches 41 m from the origin, where it is 7.3e-14 m.
  static double gapRounding(const Link &l, int row);
  static constexpr double roundOffsOfAGap = 8;
  // Of closedGapsDrifted, closureDrifted, closureDriftedInLinksLooserThan and
  // projectRowOntoConstraints: whether a closed link's gap exceeds `floor`, or where that is
  // larger its link's own tolerance (held), what a projection reaches in its link's scale
  // (reached), or what may be the rounding of the gap's own evaluation (pastRounding), and in
  // each kind the gap's rounding (gapRounding); of the links whose own tolerance lies above
  // `looserThan`.
  // With equalitiesOnly, of the links whose rows are all held by bilateral laws alone.
  enum class GapFloor { held, reached, pastRounding };
  bool closedGapsExceed(double floor, GapFloor kind, double looserThan = -1, bool equalitiesOnly = false);
  // Of closureDrifted: the share of a link's gap tolerance that the default projection
  // reaches (1e-12 of 1e-8, see projectionMet).
  static constexpr double reachedByProjection = 1e-4;
  // Of projectRowOntoConstraints: a gap within this share of its link's tolerance (or within
  // gapRounding, where that is larger) may be the rounding of its own evaluation (a few dozen
  // round-offs of a loop of a metre at the default 1e-8), which a Newton step over a vanishing
  // pivot would turn into a move of the row: the parallelogram in lengths of 100 m under
  // DOPRI5 at 1e-8 plotted crank 2 8.3e-11 rad off crank 0 at a flat position so, from a gap
  // of 5.7e-14 m at its tolerance of 1e-6 m. A row
  // is taken to the rounding only past it, or near a passage: there a drift along the
  // direction that vanishes opens the gap by itself times that direction's vanishing gradient
  // only, below this share while it is already far past the code's error, and the velocities
  // projected at positions off along it move by that drift over the gradient (the orthogonal
  // Bricard linkage closed by four rows under RADAU5 at 1e-13 plotted its row at the passage
  // near 3.643 s 7e-12 rad off the rows beside it and its first joint's rate 2.5e-7 rad/s off,
  // its closing moment's gap 1.7e-15 of the joint's 1e-8; under DOPRI5 at 1e-10 that row's rate
  // stood 3.4e-7 rad/s off). What the step costs where the gap was its rounding alone: a row
  // moved by the rounding over the gradient, 3.5e-13 rad on a chain of two four-bars under
  // RADAU5 at 1e-10, whose rates then stood 1.4e-9 rad/s off the rows beside it; taken so near
  // a passage and not within it alone, the parallelogram's rows under DOP853 at 1e-13 stood
  // 1.7e-12 rad off its branch for 8.4e-13, and at 1e-12 3.8e-13 for 1.1e-11.
  static constexpr double roundingShareOfGapTolerance = 1e-6;
  void reportInitialProjection(const std::vector<InitialViolation> &violations, const talvix::Vec &before,
                               const talvix::Vec &after, char label, bool positions);
  // The shifts in a row at one time and the links whose stop functions switched in them.
  struct ShiftBurst {
    double lastTime{-HUGE_VAL};
    int count{0};
    std::vector<Link *> switched;
  };
  ShiftBurst shiftBurst;
  // The model's settings a scheme took its own in place of (keepModelSettings).
  struct LinkTolerances {
    Link *link;
    double acceleration, force;
  };
  struct ModelSettings {
    bool kept{false};
    bool useOldla{true}, useConstraintSolverForPlot{false};
    std::vector<LinkTolerances> links;
  } modelSettings;
  void countShiftAtOneTime();
  // At a stop: each contact that slips no faster than the fastest one found stopping among the
  // links that move with it (one coupled block) sticks with it. Keeps in linksOfStops each link
  // of such a block with that speed.
  void stickWithStoppingContacts();
  // After the stop's sticks are bound: where a contact of a stopping block still slips, the
  // velocities are projected onto the sticks first and what then slips no faster sticks too;
  // true where any did (else the velocities are left as they were).
  bool stickWhatTheStopsHold();
  std::vector<std::pair<Link *, double>> linksOfStops;
  void initPlottingStage(const InitConfigSet &config);
  void initLastStage(const InitConfigSet &config);
  void flattenTree();
  void bindStorage();
  void bindMassBlocks();
  template <class Child> void bindMassBlock(size_t k, Child *child, int size);
  // Binds the deferred blocks of the graphs that keep the factor of M, or all of them; true
  // where it bound any.
  bool bindDeferredMassBlocks(bool all);
  bool massDependsOnPositionsAlone() const;
  bool constraintJacobiansDependOnPositionsAlone() const;
  void chooseSolvers();
  // Refuses the linear-equation solver `which` for a set-valued link with inequalities (as the
  // smooth solver: one whose link has no stop value to let it go), at the solver's location
  // when it has one.
  void refuseEquationSolverForInequalities(Solver s, const char *which, const char *setting,
                                           const Plexary::DOMEvalException &location) const;
  // Collects the connected component of entry i of the dependency lists into graph.
  void addToGraph(Graph *graph, const std::vector<std::vector<int>> &adjacency, std::vector<bool> &visited, int i,
                  const std::vector<Element *> &elementList, const std::vector<int> &levels);
  // The iterative strategies: sweeps and tests of the constraint or the impact level.
  struct Level;
  void checkForTermination(const Level &level);
  int fixpointIteration(const Level &level);
  int gaussSeidelIteration(const Level &level);
  int rootFindingIteration(const Level &level);
  // Runs a strategy with warm start, counts and messages of the drivers.
  int solveWithChecks(SolveFunction solve, bool impacts);
  // After an iteration that did not converge (dynamic_system_solver_unconverged.cc): the linear
  // solution with every row an equality on the blocks of G with inequalities whose links it
  // left unmet, kept on each block where every law of its links holds and its impulses add no
  // energy, else the iteration's result on that block (true where every block took it); at the
  // start, the refusal naming the links.
  bool hasActiveInequalityLaws() const;
  bool takeLinearSolutionWhereItHolds(bool impacts);
  // Before iterating: where every block of G is a redundant loop (joints alone, or holding
  // closed contacts), its dependent rows already seen, the held solution its unconverged
  // iteration would end with, under the same test (true where it holds on every block; else x
  // as it was).
  bool takeHeldSolutionWithoutIterating(bool impacts);
  // Whether a block's impulses (`impacts`) or forces are held over its rank in place of iterated.
  static bool blockHeldOverRank(const ConstraintBlocks::Block &block, bool impacts);
  // Beside blocks of another kind, under a strategy that sweeps link by link: the held solution
  // on the redundant loops' blocks, whose links then sit out the iteration, its fallback and its
  // warnings (true where they were set aside; restoreLinksSetAside brings them back).
  bool setAsideHeldBlocks(bool impacts, SolveFunction solve);
  void restoreLinksSetAside();
  // The linear solution on the blocks marked in unconvergedBlocks, kept on each block where it
  // holds; `heldOnly`: on all of them or none, each held over its rank, none shared by reach.
  bool takeSolutionAsEqualities(bool impacts, bool heldOnly);
  // unconvergedBlockOf for every column of la (the block of G it lies in, 0 without blocks).
  void noteBlockOfEachColumn();
  int unconvergedBlockOfLink(const Link &l) const;
  // Where every active law is an equality and some of their rows depend on each other: the
  // direct solution of their constraint forces or impulses (true), which meets them all.
  bool takeSolutionOfEqualities(bool impacts);
  void takeLeastNormOnRedundantBlocks();
  void solveAsEqualities(const talvix::Vec &rhs, talvix::Vec &x, const std::vector<char> &blocks, bool impacts);
  // Whether the equalities of a block that also holds inequalities (a contact on a redundant
  // loop's bodies) have rows that depend on each other, by their equalityRank; a rank not yet
  // seen is seen here, on the equalities' own G, as noteSingularPositionOfState sees it.
  bool equalitiesOfBlockDependent(ConstraintBlocks::Block &block);
  // Marks in rejected each unconverged block whose impulses x, the velocities being b without
  // them, add kinetic energy that no impact law gives.
  void markBlocksWhoseImpulsesAddEnergy(const talvix::Vec &b, const talvix::Vec &x, std::vector<char> &rejected);
  double kineticEnergyOfBlock(int blk);
  // Of the blocks markBlocksWhoseImpulsesAddEnergy rejected, those of joints alone of full rank
  // near their rank loss are solved again with the direction that vanishes there left out, and
  // kept where their impulses then add no energy (x on their columns; rejected cleared).
  void leaveOutVanishingDirectionWhereEnergyAdded(const talvix::Vec &b, talvix::Vec &x, std::vector<char> &rejected);
  // Re-solves the rejected redundant blocks of contacts that stick, the share of their force
  // weighed by their friction limits, into asEqualities; true where it solved any.
  bool shareByReach(const talvix::Vec &rhs);
  // The forces of a rejected block whose contacts stick on velocity level where all of them slip
  // together at their reach, each along the friction the stick needs, then against its own
  // relative acceleration (see the definition), written into x; true where they meet every law
  // of the block's links (x untouched otherwise).
  bool slipBlockAtItsReach(ConstraintBlocks::Block &block, int blk, const talvix::Vec &rhs, talvix::Vec &x);
  // reachWeights of the forces x for shareByReach: each friction row's root of its reach over
  // the largest of its block (see the definition), 1 on the other rows.
  void weighRowsByReach(const talvix::Vec &x);
  [[noreturn]] void refuseUnconvergedStart(bool impacts, int iterations);
  // Of the links a constraint solve left unmet, those whose law no force meets at this
  // configuration (see the definition), and what to say of them: empty where there are none.
  bool meetsNoForceAlone(const Link &l);
  std::string inconsistentConfigurationOf(const std::vector<Link *> &unmet, const Link **first = nullptr);
  // The links whose laws the forces (impulses) of the last solve leave unmet, by their own
  // termination tests.
  std::vector<Link *> linksLeftUnmet(bool impacts);
  // The warning of a solve that gave up mid-run names no link: once a run for each kind of solve
  // (the configuration lasts, and so would the words), the links left unmet are named at the
  // line of the first.
  void sayLinksLeftUnmet(const std::vector<Link *> &unmet, bool impacts);
  bool unmetSaid[2]{false, false};
  bool inconsistencySaid{false};
  // Whether the constraint solve left its links unmet only because their acceleration tolerance
  // is finer than the rounding of their rows' own terms (see the definition): then what to say
  // and the element whose line it is said at.
  bool toleranceBelowRounding(const std::vector<Link *> &unmet, Element **at, std::string &text);
  double accelerationTermsOf(const Link &l) const;
  // The active set-valued links of the blocks of G the given ones are in.
  std::vector<Link *> linksOfBlocksOf(const std::vector<Link *> &unmet) const;
  bool roundingSaid{false};
  std::vector<int> unconvergedBlockOf;
  std::vector<char> unconvergedBlocks, rejectedBlocks, unconvergedBlocksReshared;
  // The blocks solveAsEqualities solved with their contacts held and their equalities over a
  // rank that leaves rows dependent: their joints are judged by that rank, not row by row.
  std::vector<char> blocksHeldOverRank;
  // Every active set-valued link while those of held blocks sit out an iteration (else empty).
  std::vector<Link *> linksSetAside;
  std::vector<double> energyAdded;  // per unconverged block, of a candidate's impulses
  std::vector<const Link *> unmetAsEqualities;  // the links whose laws the linear solution does not meet
  talvix::Vec iterated, asEqualities, reachWeights;
  talvix::Vec loadedRows;  // per row of a redundant block's least-norm forces, the root of its friction's reach
  // Copies W[0]ᵀ·M⁻¹ into place: out = W[0]ᵀ·M⁻¹·X (work storage in MinvV).
  void WTMinv(const talvix::Mat &WW, const talvix::Mat &X, talvix::SqrMat &out);
  template <class Block> void forEachBlockOfM(const Block &block);
  // Per subsystem, in the order of dynamicsystem, the graph it is (else null): found once, not
  // by a cast at each application of M⁻¹.
  std::vector<std::pair<const DynamicSystem *, const Graph *>> graphOfSystem;
  // X(first … first + m.size − 1, 0 … cols − 1) = M⁻¹ of those rows, by the block m of M.
  void solveMinvRows(const ConstraintBlocks::MassBlock &m, talvix::Mat &X, int first, int cols);
  void listMassBlocks(std::vector<ConstraintBlocks::MassBlock> &blocks);
  // The pattern and the work on it (dynamic_system_solver_blocks.cc). refresh rebuilds the
  // pattern where the active links or W's storage changed and says whether it did.
  bool refreshConstraintBlocks();
  void buildConstraintBlocks();
  void writePattern(talvix::Mat &A, const talvix::Mat *from) const;
  void patternTimes(const talvix::Mat &VV, const talvix::Vec &x, talvix::Vec &out) const;
  void patternTransposedTimes(const talvix::Mat &WW, const talvix::Vec &x, talvix::Vec &out) const;
  void updateGByBlocks(const talvix::Mat &WW, const talvix::Mat &VV);
  void updateGsByBlocks();
  // A block of more than twice as many columns as rows kept as W and M⁻¹·V on its rows (true),
  // or not such.
  bool keepThin(int index, const ConstraintBlocks::Block &block, const talvix::Mat &WW, const talvix::Mat &VV);
  // G and Gs get the thin blocks' entries (once after each update of G).
  void formThinBlocksOnce() const;
  // The pattern is that of WW and of the active links as they are.
  bool constraintBlocksFit(const talvix::Mat &WW) const;
  // A projection onto the set of WW goes block by block of the pattern: where the pattern fits,
  // a block is kept thin and the set has inequalities (an equality-only set is projected over
  // its rank instead; the others by the whole Gp, as before).
  bool projectsByBlocks(const talvix::Mat &WW) const;
  // dv = M⁻¹·W·(Wᵀ·M⁻¹·W)⁺·rhs block by block, where projectsByBlocks(WW).
  void correctionByBlocks(const talvix::Mat &WW, const talvix::Vec &rhs, talvix::Vec &dv);
  // Gs holds d rows with room for count entries (kept or grown by the rules of updateGs).
  void reserveGs(int d, int count);
  void formBlockG(const ConstraintBlocks::Block &block, const talvix::Mat &WW, const talvix::Mat &VV, talvix::Mat &out);
  void formBlockG(const ConstraintBlocks::Block &block, const std::vector<int> &cols, const talvix::Mat &WW,
                  const talvix::Mat &VV, talvix::Mat &out);
  // The equalities of a block that also holds inequalities, the inequalities' entries of x as
  // they are: G_ee·x_e = rhs_e − G_ei·x_i, as a block of equalities alone is solved.
  void solveEqualitiesOfBlock(ConstraintBlocks::Block &block, const talvix::Vec &rhs, talvix::Vec &x, bool tryFactor);
  talvix::Vec givenRhs, givenAcceleration;  // of solveEqualitiesOfBlock
  // A block of equalities and contacts held closed (the smooth motion's direct solve), the
  // contacts' rows eliminated first: the equalities' Schur complement S = G_ee − G_ei·G_ii⁻¹·G_ie,
  // the G of the equalities with the contacts held, is solved by the rules of a loop of
  // equalities over the block's equalityRank, and the contacts' forces follow from it. False (x
  // untouched) where G is not symmetric or G_ii not of full rank.
  // solveHoldingContacts on the block's G, formed here: a redundant loop with a contact on its
  // bodies (equalitiesOfBlockDependent).
  bool solveDependentLoopHoldingContacts(ConstraintBlocks::Block &block, const talvix::Mat &WW,
                                         const talvix::Mat &VV, const talvix::Vec &rhs, talvix::Vec &x);
  bool solveHoldingContacts(ConstraintBlocks::Block &block, const talvix::Mat &Gc, const talvix::Vec &rhs,
                            talvix::Vec &x);
  struct HeldContacts {
    talvix::SymMat factor;                      // G_ii, then its factor
    talvix::Mat coupling;                       // G_ii⁻¹·[G_ie | b_i]
    talvix::Mat schur;                          // S
    talvix::Vec heldDirections;                 // W_iᵀ·a of a held acceleration a
    const ConstraintBlocks::Block *block{nullptr};  // the block being solved
    bool active{false};                             // solveNearSingularPosition reads S's rows
  } heldContacts;
  void heldRhsWithContactsHeld(const talvix::Vec &a);
  talvix::Mat &blockGOf(int k);
  bool solveByFactor(const talvix::Mat &Gc, const std::vector<int> &cols, const talvix::Vec &rhs, talvix::Vec &x);
  void solveLeastSquares(const talvix::Mat &Gc, const std::vector<int> &cols, const talvix::Vec &rhs, talvix::Vec &x,
                         ConstraintRank *rank);
  bool solveRedundantBlock(ConstraintBlocks::Block &block, const talvix::Vec &rhs, talvix::Vec &x,
                           const talvix::Vec *weight = nullptr);
  // Bᵀ (k × rows) of B = L⁻¹·W on a block's rows, L the factor of each of its mass blocks.
  void formThinFactorTransposed(const ConstraintBlocks::Block &block, const talvix::Mat &WW, talvix::Mat &Bt) const;
  bool solveFullRank(const talvix::Mat &Gc, const std::vector<int> &cols, const talvix::Vec &rhs, talvix::Vec &x,
                     ConstraintRank *rank);
  // No block of equalities (nor G as one block) was seen of lower rank than its size.
  bool constraintsIndependentWhereFirstSolved() const;
  // S and Vᵀ of the singular value decomposition of the active links' G = Wᵀ·M⁻¹·W scaled by its
  // diagonal (D·G·D, see constraint_rank.h) in the current state; false where there is none or
  // it failed. Allocates.
  bool decomposeActiveG(talvix::Mat &S, talvix::SqrMat &VT);
  // The paths of the active set-valued links with a share in the rows of Vᵀ from `from` on.
  // The first of them in `first`, where given and there is one.
  std::string linksAlong(const talvix::SqrMat &VT, int from, const Element **first = nullptr) const;
  // The text of describeSingularPosition (bound clearBound) and of
  // describeApproachToSingularPosition (nearBound, approaching).
  std::string singularPositionText(double bound, bool approaching, const std::string &whatToSet,
                                   const Element **namedFirst);
  // The scales d of the rows `cols` of a block for the rank decisions (see constraint_rank.h),
  // from the diagonal of G there, or of Bᵀ·B of a thin factor B (`normal`): each row against the
  // rows of its kind of its own link (`byLink`), or of the block (blockScalesWithPartsApartInto).
  void rowScalesInto(const std::vector<int> &cols, const talvix::Mat &G, bool normal, bool byLink, talvix::Vec &d) const;
  talvix::Vec rowScalesOf(const std::vector<int> &cols, const talvix::Mat &G, bool normal, bool byLink = true) const;
  // Scratch of rowScalesInto and the scales of solveNearSingularPosition, at every full-rank solve.
  mutable std::vector<double> rowLargestScratch;
  // The rows' groups of rowScalesInto, without and with byLink, for the rows, the active links'
  // places and the pattern (its build) they were found for: they do not change with G, and a
  // solve at every evaluation asks for the same block's. Without byLink, groups 0 and 1 are the
  // block's kinds and each further pair a link's that holds a body alone (linksHoldingABodyAlone):
  // a block of none has only the two, and its scales cost what the block's kinds alone do.
  struct RowGroups {
    std::vector<int> cols;
    std::vector<ConstraintBlocks::Stamp> links;
    unsigned long pattern{0};
    std::vector<int> group;
    int groups{0};
  };
  mutable RowGroups rowGroups[2];
  const RowGroups &rowGroupsOf(const std::vector<int> &cols, bool byLink) const;
  // Scratch of rowGroupsOf: the links with columns among the rows (their columns of the pattern,
  // how many of the rows are theirs), and how many of them act on each block of M.
  struct LinkAmongRows {
    const ConstraintBlocks::Columns *columns;
    int rows;
  };
  mutable std::vector<LinkAmongRows> linksAmongRows;
  mutable std::vector<int> holdersOfMassBlock;
  void linksHoldingABodyAlone(RowGroups &r) const;
  static void blockScalesWithPartsApartInto(const RowGroups &rows, const talvix::Mat &G, bool normal,
                                            talvix::Vec &d);
  talvix::Vec nearRowScales, ownRowScales;
  void noteNearnessOverRank(const ConstraintRank &rank);
  void solveNearSingularPosition(const talvix::Mat &Gc, const std::vector<int> &cols, const talvix::Vec &rhs,
                                 talvix::Vec &x, ConstraintRank &rank);
  void holdAcceleration(const std::vector<int> &cols, const talvix::Vec &x, talvix::Vec &a);
  // What the step's solves marked of a singular position, kept across a solve of another kind.
  struct SolveMarks {
    bool near, across;
    double pivotOfStep, pivotOfLook;
  };
  SolveMarks solveMarks() const {
    return {nearSingularPosition, acrossPassage, smallestPivotOfStep, smallestPivotOfLook};
  }
  void restoreSolveMarks(const SolveMarks &m) {
    nearSingularPosition = m.near;
    acrossPassage = m.across;
    smallestPivotOfStep = m.pivotOfStep;
    smallestPivotOfLook = m.pivotOfLook;
  }
  // Set while holdPassageForceOfState solves at an accepted state.
  bool holdingPassageForce{false};
  talvix::Vec heldRhs;  // Wᵀ·a of a block's held acceleration a, of solveNearSingularPosition
  // The held force inside a passage's window does work against the rows' velocities Wᵀ·u,
  // zero on the loop but opened there by the drift a state carries, and its multiplier grows as
  // the vanishing direction's gradient shrinks: with two loops folding flat at once, one of the
  // two directions carries a held acceleration of about 1 m/s² (one four-bar's 2.5e-3), and that
  // work moved two four-bars' energy by 2e-11 to 4e-11 J at each flat position under DOP853 at
  // 1e-13, unseen by its step control (1149·tol by 5 s, the crank's angle 1167·tol off). The
  // solve of la sums the held part's power P (heldPassagePower, of the state's u) and updater
  // takes it out of r along M·u: a force tangent to the loop that vanishes with the drift.
  bool summingHeldPassagePower{false}, heldPassageWorkTakenOut{false};
  double heldPassagePower{0};
  talvix::Vec heldPassagePart, heldPassageMomentum;
  void takeHeldPassageWorkOut(talvix::Vec &rr);
  talvix::Vec projectionStep(const talvix::SqrMat &Gp, const talvix::Vec &rhs, ConstraintRank &rank);
  void projectionCorrection(const talvix::Mat &WW, const talvix::SqrMat &Gp, const talvix::Vec &rhs,
                            ConstraintRank &rank, bool byBlocks, talvix::Vec &dv);
  void keepClosestStart(double &closest, talvix::Vec &closestQ);
  std::string projectedLinkNames(bool positions) const;
  void giveUpDivergedPositionProjection(int iterations, bool held, double closest, const talvix::Vec &closestQ);
  void refuseLoopThatCannotClose(int iterations, bool held, const talvix::Vec &closestQ);
  void solveLinear(const talvix::Vec &rhs, talvix::Vec &x, bool tryFactor, bool equalitiesOnly = false);
  void createConstraintNewton();
  // The elements of the flattened tree that resetUpToDate must visit (see
  // Element::needsResetVisit); the others go stale by the evaluation clock.
  void collectResetVisits();
  void resetVisited();
  void updatezdOtherwise(bool flat);
  std::vector<Element *> resetVisits;
  bool resetVisitsCollected{false};
  // Raises the error for a state (z_) or a state derivative (zd_) with an entry that is
  // not finite: the time, the first such entry of the state, else of the derivative, and,
  // through the state table, the element it belongs to (at whose XML the error is located).
  [[noreturn]] void throwNotFinite(const double *z_, const double *zd_);
};

} // namespace Jorvak

#endif
