#ifndef JORVAK_CORE_DYNAMIC_SYSTEM_H
#define JORVAK_CORE_DYNAMIC_SYSTEM_H

// DynamicSystem: the container of the element tree. It owns its frames, contours,
// sub-systems, objects, links, constraints, inverse-kinetics links and observers, hands
// every step of the element protocol to them, assigns consecutive index ranges of the
// system quantities to them, binds its own views and theirs to the system solver's
// storage, and fans the evaluation steps out to them.

#include <memory>
#include <string>
#include <vector>

#include "kernel/core/element.h"
#include "kernel/export.h"
#include "matrix/matrices.h"

namespace H5 {
class File;
class GroupBase;
} // namespace H5

namespace Glimra {
class Group;
}

namespace Jorvak {

class Frame;
class FixedRelativeFrame;
class Contour;
class RigidContour;
class Object;
class Link;
class Constraint;
class Observer;
class ModellingInterface;
struct StateTable;

class JORVAK_EXPORT DynamicSystem : public Element {
 public:
  explicit DynamicSystem(const std::string &name);
  ~DynamicSystem() override;

  // ---- Element protocol -------------------------------------------------------------
  void setDynamicSystemSolver(DynamicSystemSolver *sys) override;
  void plot() override;
  void plotAtSpecialEvent() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  H5::GroupBase *getFramesPlotGroup() override { return framesPlotGroup; }
  H5::GroupBase *getContoursPlotGroup() override { return contoursPlotGroup; }
  H5::GroupBase *getGroupsPlotGroup() override { return groupsPlotGroup; }
  H5::GroupBase *getObjectsPlotGroup() override { return objectsPlotGroup; }
  H5::GroupBase *getLinksPlotGroup() override { return linksPlotGroup; }
  H5::GroupBase *getConstraintsPlotGroup() override { return constraintsPlotGroup; }
  H5::GroupBase *getObserversPlotGroup() override { return observersPlotGroup; }
  Element *getChildByContainerAndName(const std::string &container, const std::string &name) const override;
  std::shared_ptr<Glimra::Group> getGlimraGrp() override { return glimraGrp; }
  std::shared_ptr<Glimra::Group> getFramesGlimraGrp() override { return framesGlimraGrp; }
  std::shared_ptr<Glimra::Group> getContoursGlimraGrp() override { return contoursGlimraGrp; }
  std::shared_ptr<Glimra::Group> getGroupsGlimraGrp() override { return groupsGlimraGrp; }
  std::shared_ptr<Glimra::Group> getObjectsGlimraGrp() override { return objectsGlimraGrp; }
  std::shared_ptr<Glimra::Group> getLinksGlimraGrp() override { return linksGlimraGrp; }
  std::shared_ptr<Glimra::Group> getConstraintsGlimraGrp() override { return constraintsGlimraGrp; }
  std::shared_ptr<Glimra::Group> getObserversGlimraGrp() override { return observersGlimraGrp; }
  void resetUpToDate() override;

  // ---- Evaluation fan-out (in the order of the children given in each definition) ----
  virtual void updateT();
  virtual void updateh(int j = 0);
  virtual void updateM();
  virtual void updateLLM();
  virtual void updatedq();
  virtual void updatedu();
  virtual void updatedx();
  virtual void updatezd();
  virtual void updatewb();
  virtual void updateW(int j = 0);
  virtual void updateV(int j = 0);
  virtual void updater(int j = 0);
  virtual void updateJrla(int j = 0);
  virtual void updateg();
  virtual void updategd();
  virtual void updateStopVector();
  // Whether some link's force law changed without an event (Link::updateStopVectorParameters).
  virtual bool updateStopVectorParameters();
  // Whether a link's friction sticks at its limit (Link::holdsFrictionAtLimit), noted where the
  // links change (events, accepted steps): only then does a solve ask the links for such blocks.
  void noteFrictionAtLimit();
  bool frictionAtLimit{false};
  virtual void updateLinkStatus();
  virtual void updateLinkStatusReg();
  virtual void updateWInverseKinetics();
  virtual void updatebInverseKinetics();

  // ---- Sizes and indices ------------------------------------------------------------
  virtual void sethSize(int hSize_, int j = 0);
  virtual int gethSize(int j = 0) const { return hSize[j]; }
  virtual int getqSize() const { return qSize; }
  virtual int getuSize(int j = 0) const { return uSize[j]; }
  virtual void calcqSize();
  virtual void calcuSize(int j = 0);
  virtual int getuInd(int j = 0) { return uInd[j]; }
  virtual void setqInd(int qInd_);
  virtual void setuInd(int uInd_, int j = 0);
  virtual void sethInd(int hInd_, int j = 0);
  virtual void setxInd(int xInd_);
  virtual const talvix::Vec &getq() const { return q; }
  virtual talvix::Vec &getq() { return q; }
  virtual const talvix::Vec &getu() const { return u; }
  virtual talvix::Vec &getu() { return u; }
  virtual H5::GroupBase *getPlotGroup() { return plotGroup; }
  virtual void calcxSize();
  virtual void initz();
  virtual void writez(H5::GroupBase *group);
  virtual void readz0(H5::GroupBase *group);

  // ---- Steps of the constraint and impact solvers: active set-valued links -----------
  virtual void solveConstraintsFixpointSingle();
  virtual void solveImpactsFixpointSingle();
  virtual void solveConstraintsGaussSeidel();
  virtual void solveImpactsGaussSeidel();
  virtual void solveConstraintsRootFinding();
  virtual void solveImpactsRootFinding();
  virtual void jacobianConstraints();
  virtual void jacobianImpacts();
  virtual void checkConstraintsForTermination();
  virtual void checkImpactsForTermination();
  virtual void updaterFactors();

  // ---- Look-ups (virtual ones first, then the others) --------------------------------
  virtual Frame *getFrame(const std::string &name, bool check = true) const;
  virtual Contour *getContour(const std::string &name, bool check = true) const;
  virtual void setsvInd(int svInd_);
  virtual void updateInternalStateRef(talvix::Vec &curisParent, talvix::Vec &nextisParent);
  virtual void updategRef(talvix::Vec &ref);
  virtual void updategdRef(talvix::Vec &ref);
  virtual void updatewbRef(talvix::Vec &ref);
  virtual void updateWRef(talvix::Mat &ref, int j = 0);
  virtual void updateVRef(talvix::Mat &ref, int j = 0);
  virtual void aboutToUpdateInternalState();
  virtual void postprocessing();
  virtual void setGeneralizedRelativePositionTolerance(double tol);
  virtual void setGeneralizedRelativeVelocityTolerance(double tol);
  virtual void setGeneralizedRelativeAccelerationTolerance(double tol);
  virtual void setGeneralizedForceTolerance(double tol);
  virtual void setGeneralizedImpulseTolerance(double tol);
  virtual void setGeneralizedRelativePositionCorrectionValue(double value);
  virtual void setGeneralizedRelativeVelocityCorrectionValue(double value);
  virtual void updatecorr(int j);

  DynamicSystem *getGroup(const std::string &name, bool check = true) const;
  Object *getObject(const std::string &name, bool check = true) const;
  Link *getLink(const std::string &name, bool check = true) const;
  Constraint *getConstraint(const std::string &name, bool check = true) const;
  ModellingInterface *getModel(const std::string &name, bool check = true) const;
  Observer *getObserver(const std::string &name, bool check = true) const;
  int frameIndex(const Frame *frame_) const;

  // ---- Adding children: ownership passes to the container (models excepted) ----------
  void addGroup(DynamicSystem *dynamicsystem_);
  void addObject(Object *object_);
  void addLink(Link *link_);
  void addConstraint(Constraint *constraint_);
  void addFrame(Frame *frame_);
  void addFrame(FixedRelativeFrame *frame_);
  void addContour(Contour *contour_);
  void addContour(RigidContour *contour_);
  void addObserver(Observer *observer_);
  void addModel(ModellingInterface *model_);
  void addInverseKineticsLink(Link *link_);

  // ---- Accessors ---------------------------------------------------------------------
  Frame *getFrameI() { return I; }
  Frame *getFrameOfReference() { return R; }
  // A frame of this system only (refused naming both systems; checked again at the
  // initialisation, where a container given one before it was added is checked).
  void setFrameOfReference(Frame *frame_);
  const std::vector<Frame *> &getFrames() const { return frame; }
  const std::vector<Contour *> &getContours() const { return contour; }
  const std::vector<DynamicSystem *> &getDynamicSystems() const { return dynamicsystem; }
  const std::vector<Object *> &getObjects() const { return object; }
  const std::vector<Link *> &getLinks() const { return link; }
  const std::vector<Constraint *> &getConstraints() const { return constraint; }
  const std::vector<Observer *> &getObservers() const { return observer; }
  const std::vector<Link *> &getInverseKineticsLinks() const { return inverseKineticsLink; }
  const std::vector<ModellingInterface *> &getModels() const { return model; }
  const std::vector<Link *> &getSetValuedLinks() const { return linkSetValued; }
  const std::vector<Link *> &getSetValuedActiveLinks() const { return linkSetValuedActive; }
  const std::vector<Link *> &getSingleValuedLinks() const { return linkSingleValued; }
  const std::vector<Link *> &getLinksWithStopVector() const { return linkWithStopVector; }
  const std::vector<Object *> &getObjectsWithNonConstantMassMatrix() const { return objectWithNonConstantMassMatrix; }
  void setSavedFrameOfReference(const std::string &path) { saved_frameOfReference = path; }
  const std::string &getSavedFrameOfReference() const { return saved_frameOfReference; }

  int getqInd() const { return qInd; }
  int gethInd(int j = 0) const { return hInd[j]; }
  int getxSize() const { return xSize; }
  int getxInd() const { return xInd; }
  int getisSize() const { return isSize; }
  int getisInd() const { return isInd; }
  int getgSize() const { return gSize; }
  int getgdSize() const { return gdSize; }
  int getlaSize() const { return laSize; }
  int getlaInd() const { return laInd; }
  int getrFactorSize() const { return rFactorSize; }
  int getsvSize() const { return svSize; }
  int getsvInd() const { return svInd; }
  int getcorrSize() const { return corrSize; }
  int getLinkStatusSize() const { return LinkStatusSize; }
  int getLinkStatusRegSize() const { return LinkStatusRegSize; }
  int getlaInverseKineticsSize() const { return laInverseKineticsSize; }
  int getbInverseKineticsSize() const { return bInverseKineticsSize; }
  void setuSize(int size, int j = 0) { uSize[j] = size; }
  const talvix::Vec &getx() const { return x; }
  talvix::Vec &getx() { return x; }
  const talvix::VecInt &getjsv() const { return jsv; }
  talvix::VecInt &getjsv() { return jsv; }
  const talvix::VecInt &getLinkStatus() const { return LinkStatus; }
  const talvix::VecInt &getLinkStatusReg() const { return LinkStatusReg; }

  // Plain getters: the views without any update (the flag is not used).
  const talvix::Mat &getT(bool check = true) const { (void)check; return T; }
  const talvix::Vec &geth(int j = 0, bool check = true) const { (void)check; return h[j]; }
  const talvix::SymMat &getM(bool check = true) const { (void)check; return M; }
  const talvix::SymMat &getLLM(bool check = true) const { (void)check; return LLM; }
  talvix::SymMat &getLLM(bool check = true) { (void)check; return LLM; }
  const talvix::Mat &getW(int j = 0, bool check = true) const { (void)check; return W[j]; }
  talvix::Mat &getW(int j = 0, bool check = true) { (void)check; return W[j]; }
  const talvix::Mat &getV(int j = 0, bool check = true) const { (void)check; return V[j]; }
  const talvix::Vec &getg(bool check = true) const { (void)check; return g; }
  const talvix::Vec &getgd(bool check = true) const { (void)check; return gd; }
  const talvix::Vec &getla(bool check = true) const { (void)check; return la; }
  talvix::Vec &getla(bool check = true) { (void)check; return la; }
  const talvix::Vec &getLa(bool check = true) const { (void)check; return La; }
  talvix::Vec &getLa(bool check = true) { (void)check; return La; }
  const talvix::Vec &getdq(bool check = true) const { (void)check; return dq; }
  talvix::Vec &getdq(bool check = true) { (void)check; return dq; }
  const talvix::Vec &getdu(bool check = true) const { (void)check; return du; }
  talvix::Vec &getdu(bool check = true) { (void)check; return du; }
  const talvix::Vec &getdx(bool check = true) const { (void)check; return dx; }
  talvix::Vec &getdx(bool check = true) { (void)check; return dx; }
  const talvix::Vec &getqd() const { return qd; }
  const talvix::Vec &getud() const { return ud; }
  const talvix::Vec &getxd() const { return xd; }

  // Lazy accessors: the system solver recomputes the whole quantity when it is out of date.
  const talvix::Mat &evalT();
  const talvix::Vec &evalh(int j = 0);
  const talvix::Vec &evalr(int j = 0);
  const talvix::Mat &evalJrla(int j = 0);
  const talvix::Vec &evalrdt();
  const talvix::SymMat &evalM();
  const talvix::SymMat &evalLLM();
  const talvix::Mat &evalW(int j = 0);
  const talvix::Mat &evalV(int j = 0);
  const talvix::Vec &evalwb();
  const talvix::Vec &evalg();
  const talvix::Vec &evalgd();
  const talvix::Mat &evalWInverseKinetics();
  const talvix::Mat &evalbInverseKinetics();

  // ---- Sizes of the other quantities (Part of the size passes) -------------------------
  void calcsvSize();
  void calcisSize();
  void calcLinkStatusSize();
  void calcLinkStatusRegSize();
  void calcgSize(int j);
  void calcgdSize(int j);
  void calclaSize(int j);
  void calcrFactorSize(int j);
  void calccorrSize(int j);
  void calclaInverseKineticsSize();
  void calcbInverseKineticsSize();

  // ---- Views (the non-virtual ones) ----------------------------------------------------
  void updateqRef(talvix::Vec &ref);
  void updateqdRef(talvix::Vec &ref);
  void updatedqRef(talvix::Vec &ref);
  void updateuRef(talvix::Vec &ref);
  void updateudRef(talvix::Vec &ref);
  void updateduRef(talvix::Vec &ref);
  void updateuallRef(talvix::Vec &ref);
  void updateudallRef(talvix::Vec &ref);
  void updatexRef(talvix::Vec &ref);
  void updatexdRef(talvix::Vec &ref);
  void updatedxRef(talvix::Vec &ref);
  void updatehRef(talvix::Vec &ref, int j = 0);
  void updaterRef(talvix::Vec &ref, int j = 0);
  void updaterdtRef(talvix::Vec &ref);
  void updateTRef(talvix::Mat &ref);
  void updateMRef(talvix::SymMat &ref);
  void updateLLMRef(talvix::SymMat &ref);
  void updateJrlaRef(talvix::Mat &ref, int j = 0);
  void updatelaRef(talvix::Vec &ref);
  void updateLaRef(talvix::Vec &ref);
  void updateresRef(talvix::Vec &ref);
  void updaterFactorRef(talvix::Vec &ref);
  void updatecorrRef(talvix::Vec &ref);
  void updatesvRef(talvix::Vec &ref);
  void updatesvRateRef(talvix::Vec &ref);
  void updatejsvRef(talvix::VecInt &ref);
  void updateLinkStatusRef(talvix::VecInt &ref);
  void updateLinkStatusRegRef(talvix::VecInt &ref);
  void updatelaInverseKineticsRef(talvix::Vec &ref);
  void updateWInverseKineticsRef(talvix::Mat &ref);
  void updatebInverseKineticsRef(talvix::Mat &ref);

  // ---- Further fan-out ---------------------------------------------------------------
  void checkRoot();
  void setUpInverseKinetics();
  bool gActiveChanged();
  bool gActiveChangedReg();
  bool detectImpact();
  void setrMax(double rMax);
  void updateStateTable(std::vector<StateTable> &tabz, int Q, int U0, int X) const;

  // ---- Collecting the tree (the system solver flattens it) ----------------------------
  void buildListOfDynamicSystems(std::vector<DynamicSystem *> &list);
  void buildListOfObjects(std::vector<Object *> &list);
  void buildListOfLinks(std::vector<Link *> &list);
  void buildListOfConstraints(std::vector<Constraint *> &list);
  void buildListOfFrames(std::vector<Frame *> &list);
  void buildListOfContours(std::vector<Contour *> &list);
  void buildListOfObservers(std::vector<Observer *> &list);
  void buildListOfInverseKineticsLinks(std::vector<Link *> &list);
  void buildListOfModels(std::vector<ModellingInterface *> &list);
  void clearElementLists();
  void setUpObjectsWithNonConstantMassMatrix();
  void setUpLinks();
  void setUpActiveLinks();
  void checkActive(int j);
  // The holds of the position projections (Link::holdIfPenetrated): true when some link
  // started to be held; the active links are set up anew then and at the release.
  bool holdPenetratedLinks(int j);
  void releaseHeldLinks();

  // The one check of a tolerance (> 0, then finite), of the position correction value (> 0,
  // then finite) and of the velocity correction value (≥ 0, then finite), read by the solver
  // from the element `name` or set in code on a system or a link: "" for an admissible value,
  // else the refusal's text.
  static std::string toleranceProblem(const char *name, double value);
  static std::string positionCorrectionProblem(const char *name, double value);
  static std::string correctionProblem(const char *name, double value);

 protected:
  //! Deletes the elements the system owns, leaving it none. The system solver deletes them
  //! while it is still one, so that an element that goes names its system to the elements
  //! that held it (reference_record.h).
  void deleteElements();
  Frame *R{nullptr};
  std::vector<Object *> object;
  std::vector<Object *> objectWithNonConstantMassMatrix;
  std::vector<Link *> link;
  std::vector<Link *> linkSingleValued;
  std::vector<Link *> linkSetValued;
  std::vector<Link *> linkSetValuedActive;
  std::vector<Link *> linkWithStopVector;
  std::vector<ModellingInterface *> model;
  // Models are owned here until the solver's flattening has processed them into objects and
  // links (clearElementLists); a system destroyed before that, as after a refused model,
  // deletes them.
  bool modelsHandedOver{false};
  std::vector<DynamicSystem *> dynamicsystem;
  std::vector<Link *> inverseKineticsLink;
  std::vector<Observer *> observer;
  std::vector<Constraint *> constraint;

  talvix::Mat T;
  talvix::SymMat M, LLM;
  talvix::Vec q, qd, dq;
  talvix::Vec u, ud, du;
  talvix::Vec x, xd, dx;
  talvix::Vec h[2], r[2];
  talvix::Vec rdt;
  talvix::Mat Jrla[2];
  talvix::Mat W[2], V[2];
  talvix::Vec la, La;
  talvix::Vec curis, nextis;
  talvix::Vec g, gd, wb, res, rFactor, sv;
  talvix::VecInt jsv, LinkStatus, LinkStatusReg;

  int qSize{0}, qInd{0};
  int uSize[2]{0, 0}, uInd[2]{0, 0};
  int xSize{0}, xInd{0};
  int hSize[2]{0, 0}, hInd[2]{0, 0};
  int isSize{0}, isInd{0};
  int gSize{0}, gInd{0}, gdSize{0}, gdInd{0};
  int laSize{0}, laInd{0};
  int rFactorSize{0}, rFactorInd{0};
  int svSize{0}, svInd{0};
  int LinkStatusSize{0}, LinkStatusInd{0};
  int LinkStatusRegSize{0}, LinkStatusRegInd{0};

  std::vector<Frame *> frame;
  std::vector<Contour *> contour;

  std::shared_ptr<Glimra::Group> glimraGrp;
  std::shared_ptr<Glimra::Group> framesGlimraGrp, contoursGlimraGrp, groupsGlimraGrp, objectsGlimraGrp,
      linksGlimraGrp, constraintsGlimraGrp, observersGlimraGrp;
  std::shared_ptr<H5::File> hdf5File;

  Frame *I;

  int laInverseKineticsSize{0}, bInverseKineticsSize{0};
  talvix::Mat WInverseKinetics, bInverseKinetics;
  talvix::Vec laInverseKinetics;
  int corrSize{0}, corrInd{0};
  talvix::Vec corr;
  std::string saved_frameOfReference;

  H5::GroupBase *framesPlotGroup{nullptr}, *contoursPlotGroup{nullptr}, *groupsPlotGroup{nullptr},
      *objectsPlotGroup{nullptr}, *linksPlotGroup{nullptr}, *constraintsPlotGroup{nullptr},
      *observersPlotGroup{nullptr};

 private:
  void initPlotting(const InitConfigSet &config);
  template <class Child, class Lookup> void addChild(std::vector<Child *> &list, Child *child, Lookup taken, const char *kind);
  // The children of each kind by name, so that adding a child checks its name without a
  // comparison against every sibling.
  struct ChildNames;
  enum class ChildKind { group, object, link, constraint, frame, contour, observer, count };
  template <class Child> Child *findChild(ChildKind kind, const std::vector<Child *> &list, const std::string &name) const;
  template <class Child> void addNamedChild(ChildKind kind, std::vector<Child *> &list, Child *child, const char *what);
  mutable std::unique_ptr<ChildNames> childNames;
};

} // namespace Jorvak

#endif
