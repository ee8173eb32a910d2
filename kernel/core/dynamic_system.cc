// Construction, ownership, children, look-ups, the collection of the tree and the
// staged initialisation of the container.
#include "kernel/core/dynamic_system.h"


#include "kernel/bodies/fixed_relative_frame.h"
#include "kernel/bodies/frame.h"
#include "kernel/bodies/object.h"
#include "kernel/constraints/constraint.h"
#include "kernel/contours/contour.h"
#include "kernel/contours/rigid_contour.h"
#include "kernel/bodies/body.h"
#include "kernel/core/modelling_interface.h"
#include "kernel/core/owned.h"
#include "kernel/links/contact.h"
#include "kernel/links/contour_link.h"
#include "kernel/links/frame_link.h"
#include "kernel/links/link.h"
#include "kernel/links/rigid_body_link.h"
#include "kernel/observers/observer.h"
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "timeseries/simple_attribute.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

#include <unordered_map>

using namespace std;

namespace Jorvak {

ModellingInterface::~ModellingInterface() = default;

// The system's own frame becomes the first entry of the frame list. init() relies on that place
// when it starts its loops over the other frames at index 1.
DynamicSystem::DynamicSystem(const string &name) : Element(name), I(new Frame("I")) { addFrame(I); }

DynamicSystem::~DynamicSystem() { deleteElements(); }

// Deletes what the lists still hold and empties them, so a second call finds nothing to delete.
// Nested systems delete their own children through their destructors. Elements taken over through
// clearElementLists() are no longer in the lists and stay alive; the model list is not emptied
// there, so a flag protects the models instead.
void DynamicSystem::deleteElements() {
  auto deleteAll = [](auto &list) {
    for (auto *e : list) delete e;
    list.clear();
  };
  deleteAll(dynamicsystem);
  deleteAll(object);
  deleteAll(link);
  deleteAll(constraint);
  deleteAll(frame);
  deleteAll(contour);
  deleteAll(observer);
  deleteAll(inverseKineticsLink);
  if (!modelsHandedOver) deleteAll(model);
}

namespace {

// Adds the closing exclamation mark as well, so the messages that use it end with the name: frame
// a gives "a"! at the end.
string quoted(const string &name) { return "\"" + name + "\"!"; }

} // namespace

// Per kind the first child of each name. An index is rebuilt from its list when the sizes
// differ (a list cleared or filled directly) or when a child of this system was renamed.
struct DynamicSystem::ChildNames {
  // One map per kind lets a frame and a link of the same system share a name, while two frames may
  // not.
  unordered_map<string, Element *> of[static_cast<int>(ChildKind::count)];
  unsigned long renames = 0;
};

// Looks a child up by name through the index of its kind, creating or rebuilding the index first
// where it is stale. It returns null for an unknown name; the public getters decide whether that
// is an error.
template <class Child>
Child *DynamicSystem::findChild(ChildKind kind, const vector<Child *> &list, const string &name) const {
  if (!childNames) childNames = make_unique<ChildNames>();
  // A rename leaves the list sizes unchanged, so the size test below would miss it. The rename
  // counter catches it and empties the indexes of all kinds, each being refilled at its next
  // look-up.
  if (childNames->renames != getChildRenames()) {
    for (auto &index : childNames->of) index.clear();
    childNames->renames = getChildRenames();
  }
  auto &index = childNames->of[static_cast<int>(kind)];
  if (index.size() != list.size()) {
    index.clear();
    // emplace keeps the entry that is already there, so of two children renamed to the same name
    // the first in the list is found. The index is then shorter than the list and is rebuilt at
    // each look-up.
    for (Child *e : list) index.emplace(e->getName(), e);
  }
  auto it = index.find(name);
  return it == index.end() ? nullptr : static_cast<Child *>(it->second);
}

// Adds a child of an indexed kind. The check for a taken name inside addChild() runs findChild(),
// which creates childNames and brings the index up to date before the list grows; the code after
// the call depends on both.
template <class Child>
void DynamicSystem::addNamedChild(ChildKind kind, vector<Child *> &list, Child *child, const char *what) {
  addChild(list, child, [&](const string &n) { return findChild(kind, list, n) != nullptr; }, what);
  // The index was up to date before the child came: it takes the child without a rebuild.
  auto &index = childNames->of[static_cast<int>(kind)];
  // The index must be exactly one short of the list for the new entry to complete it. With 3 names
  // indexed and 4 children listed the child is entered; with any other difference the next look-up
  // rebuilds the index.
  if (index.size() + 1 == list.size()) index.emplace(child->getName(), child);
}

// ---- Adding children ------------------------------------------------------------------

namespace {

// The frames, contours and bodies a link or a body uses must be of the system it is added to.
void refuseUsedOfOtherSystems(const Element &child, const DynamicSystemSolver *system) {
  // A container that is not yet part of a solver's tree has nothing to compare with, so the test
  // is passed over here.
  if (!system) return;
  // The casts are tested one after another without else, so a child that is of several of these
  // classes goes through the check of each.
  if (auto *l = dynamic_cast<const FrameLink *>(&child)) l->refuseElementsOfOtherSystems(system);
  if (auto *l = dynamic_cast<const ContourLink *>(&child)) l->refuseElementsOfOtherSystems(system);
  if (auto *l = dynamic_cast<const Contact *>(&child)) l->refuseElementsOfOtherSystems(system);
  if (auto *l = dynamic_cast<const RigidBodyLink *>(&child)) l->refuseElementsOfOtherSystems(system);
  if (auto *b = dynamic_cast<const Body *>(&child)) b->refuseElementsOfOtherSystems(system);
}

} // namespace

// Appends a child of one kind after the checks: not null, not added while the system runs,
// not this container or one that holds it (each would delete the other), not another's, its
// name not empty and not taken by a child of the same kind, and what it uses of this system.
template <class Child, class Lookup>
void DynamicSystem::addChild(vector<Child *> &list, Child *child, Lookup taken, const char *kind) {
  // The null check has to come first, because the lines below read the child's name for their
  // messages.
  refuseNull(this, child, kind);
  string who;
  // The check is made at compile time because this template also serves models, which need not be
  // elements; the functions that take an Element must not be compiled for them.
  if constexpr (std::is_base_of_v<Element, Child>)
    who = named(*child);
  else
    who = "\"" + child->getName() + "\"";
  refuseWhenInitialised(*this, string("The ") + kind + " " + who, "added to");
  if constexpr (std::is_base_of_v<Element, Child>) refuseHolderOf(this, child, kind);
  // A container deletes its children: a child of two would be deleted twice.
  if (const Element *owner = child->getParent())
    throwError(string("The ") + kind + " " + who + " belongs to " + namedOwner(*owner) +
               " already; an element has one owner only.");
  if (child->getName().empty()) throwError("A empty object name is not allowed!");
  // The look-up is passed in by the caller: indexed kinds search their map, models search their
  // list.
  if (taken(child->getName())) {
    const string message = string("DynamicSystem can only comprise one ") + kind + " by the name " + quoted(child->getName());
    // The second child read from XML is the one to rename: the error is at its line.
    if constexpr (std::is_base_of_v<Element, Child>)
      if (!child->getXMLLocation().getLocationStack().empty())
        throw JorvakError(message, getPath(), child->getXMLLocation());
    throwError(message);
  }
  if constexpr (std::is_base_of_v<Element, Child>) refuseUsedOfOtherSystems(*child, systemOf(*this));
  // All checks are done by now, so a refused child leaves the list unchanged and has not been
  // given this system as its parent.
  list.push_back(child);
  child->setParent(this);
}

// The adders for groups, objects, links, constraints, frames, contours and observers differ in the
// index, the list and the word used in messages. Kind and list must belong together, since
// findChild() casts the stored Element back to the type of the list.
void DynamicSystem::addGroup(DynamicSystem *sys) {
  addNamedChild(ChildKind::group, dynamicsystem, sys, "DynamicSystem");
}

void DynamicSystem::addObject(Object *obj) {
  addNamedChild(ChildKind::object, object, obj, "Object");
}

void DynamicSystem::addLink(Link *lnk) {
  addNamedChild(ChildKind::link, link, lnk, "Link");
}

void DynamicSystem::addConstraint(Constraint *con) {
  addNamedChild(ChildKind::constraint, constraint, con, "Constraint");
}

void DynamicSystem::addFrame(Frame *frm) {
  addNamedChild(ChildKind::frame, frame, frm, "Frame");
}

// The cast selects the overload for the base class; without it this function would call itself.
void DynamicSystem::addFrame(FixedRelativeFrame *frm) { addFrame(static_cast<Frame *>(frm)); }

void DynamicSystem::addContour(Contour *con) {
  addNamedChild(ChildKind::contour, contour, con, "Contour");
}

void DynamicSystem::addContour(RigidContour *con) { addContour(static_cast<Contour *>(con)); }

void DynamicSystem::addObserver(Observer *obs) {
  addNamedChild(ChildKind::observer, observer, obs, "Observer");
}

// Models have no index, so this calls addChild() directly with a linear search. The search is told
// not to throw, because a name that is not found is the good case here.
void DynamicSystem::addModel(ModellingInterface *mdl) {
  addChild(model, mdl, [this](const string &n) { return getModel(n, false); }, "model");
}

void DynamicSystem::addInverseKineticsLink(Link *lnk) {
  inverseKineticsLink.push_back(lnk);
  lnk->setParent(this);
}

// ---- Look-ups -------------------------------------------------------------------------

Frame *DynamicSystem::getFrame(const string &name, bool check) const {
  Frame *e = findChild(ChildKind::frame, frame, name);
  if (!e && check) throwError("DynamicSystem comprises no frame " + quoted(name));
  return e;
}

Contour *DynamicSystem::getContour(const string &name, bool check) const {
  Contour *e = findChild(ChildKind::contour, contour, name);
  if (!e && check) throwError("DynamicSystem comprises no contour " + quoted(name));
  return e;
}

DynamicSystem *DynamicSystem::getGroup(const string &name, bool check) const {
  DynamicSystem *e = findChild(ChildKind::group, dynamicsystem, name);
  if (!e && check) throwError("DynamicSystem comprises no DynamicSystem " + quoted(name));
  return e;
}

Object *DynamicSystem::getObject(const string &name, bool check) const {
  Object *e = findChild(ChildKind::object, object, name);
  if (!e && check) throwError("DynamicSystem comprises no Object " + quoted(name));
  return e;
}

Link *DynamicSystem::getLink(const string &name, bool check) const {
  Link *e = findChild(ChildKind::link, link, name);
  if (!e && check) throwError("DynamicSystem comprises no Link " + quoted(name));
  return e;
}

Constraint *DynamicSystem::getConstraint(const string &name, bool check) const {
  Constraint *e = findChild(ChildKind::constraint, constraint, name);
  if (!e && check) throwError("DynamicSystem comprises no Constraint " + quoted(name));
  return e;
}

ModellingInterface *DynamicSystem::getModel(const string &name, bool check) const {
  // A plain walk through the list, comparing the current names, so a renamed model is found
  // without any index to refresh.
  for (ModellingInterface *m : model)
    if (m->getName() == name) return m;
  if (check) throwError("DynamicSystem comprises no model " + quoted(name));
  return nullptr;
}

Observer *DynamicSystem::getObserver(const string &name, bool check) const {
  Observer *e = findChild(ChildKind::observer, observer, name);
  if (!e && check) throwError("DynamicSystem comprises no Observer " + quoted(name));
  return e;
}

// Maps the container word to the getter of that kind. Models cannot be reached this way, and an
// unknown word ends in an error instead of null.
Element *DynamicSystem::getChildByContainerAndName(const string &container, const string &name) const {
  if (container == "Object") return getObject(name);
  if (container == "Link") return getLink(name);
  if (container == "Constraint") return getConstraint(name);
  if (container == "Group") return getGroup(name);
  if (container == "Frame") return getFrame(name);
  if (container == "Contour") return getContour(name);
  if (container == "Observer") return getObserver(name);
  throwError("Unknown container '" + container + "'.");
}

// Compares pointers, not names, and gives -1 for a frame that is not in this system's own list;
// frames of nested systems are not searched.
int DynamicSystem::frameIndex(const Frame *frame_) const {
  for (size_t i = 0; i < frame.size(); ++i)
    if (frame[i] == frame_) return static_cast<int>(i);
  return -1;
}

// ---- Collecting the tree --------------------------------------------------------------

namespace {

// Appends the children of one kind, each remembering its absolute path before it moves.
template <class T> void appendWithPath(vector<T *> &list, const vector<T *> &children) {
  // getPath() is evaluated while the element still has its place in the tree, and the result is
  // stored in the element. Once it has been moved to another owner, the old path could no longer
  // be derived from its parents.
  for (T *e : children) {
    e->setPath(e->getPath());
    list.push_back(e);
  }
}

} // namespace

// Own children come first, then the subtree of each group in turn: groups A and B, with A1 inside
// A, give A, B, A1. The other collecting functions use the same order. The target must not be this
// system's own list, because appending to it would invalidate the loop that reads it.
void DynamicSystem::buildListOfDynamicSystems(vector<DynamicSystem *> &list) {
  appendWithPath(list, dynamicsystem);
  for (auto *sys : dynamicsystem) sys->buildListOfDynamicSystems(list);
}

void DynamicSystem::buildListOfObjects(vector<Object *> &list) {
  appendWithPath(list, object);
  for (auto *sys : dynamicsystem) sys->buildListOfObjects(list);
}

void DynamicSystem::buildListOfLinks(vector<Link *> &list) {
  appendWithPath(list, link);
  for (auto *sys : dynamicsystem) sys->buildListOfLinks(list);
}

void DynamicSystem::buildListOfConstraints(vector<Constraint *> &list) {
  appendWithPath(list, constraint);
  for (auto *sys : dynamicsystem) sys->buildListOfConstraints(list);
}

void DynamicSystem::buildListOfFrames(vector<Frame *> &list) {
  appendWithPath(list, frame);
  for (auto *sys : dynamicsystem) sys->buildListOfFrames(list);
}

void DynamicSystem::buildListOfContours(vector<Contour *> &list) {
  appendWithPath(list, contour);
  for (auto *sys : dynamicsystem) sys->buildListOfContours(list);
}

void DynamicSystem::buildListOfObservers(vector<Observer *> &list) {
  appendWithPath(list, observer);
  for (auto *sys : dynamicsystem) sys->buildListOfObservers(list);
}

void DynamicSystem::buildListOfInverseKineticsLinks(vector<Link *> &list) {
  appendWithPath(list, inverseKineticsLink);
  for (auto *sys : dynamicsystem) sys->buildListOfInverseKineticsLinks(list);
}

void DynamicSystem::buildListOfModels(vector<ModellingInterface *> &list) {
  // Models are copied over without storing a path, unlike the other kinds.
  list.insert(list.end(), model.begin(), model.end());
  for (auto *sys : dynamicsystem) sys->buildListOfModels(list);
}

void DynamicSystem::clearElementLists() {
  // The nested systems have to be visited before the list that leads to them is cleared.
  for (auto *sys : dynamicsystem) sys->clearElementLists();
  dynamicsystem.clear();
  object.clear();
  frame.clear();
  contour.clear();
  link.clear();
  constraint.clear();
  inverseKineticsLink.clear();
  observer.clear();
  // The model list keeps its entries, so init() still reaches the models; the flag tells
  // deleteElements() that they are no longer this system's to delete.
  modelsHandedOver = true;
}

void DynamicSystem::setUpObjectsWithNonConstantMassMatrix() {
  for (auto *obj : object)
    if (obj->hasNonCostantMassMatrix()) objectWithNonConstantMassMatrix.push_back(obj);
}

void DynamicSystem::setUpLinks() {
  // Nested systems sort their links too, each into its own lists.
  for (auto *sys : dynamicsystem) sys->setUpLinks();
  // Emptying the lists first allows a repeated call without entering a link twice.
  linkSetValued.clear();
  linkSetValuedActive.clear();
  linkSingleValued.clear();
  linkWithStopVector.clear();
  for (auto *lnk : link) {
    // The tests are independent, so one link may stand in several lists. Set-valued links start
    // out as active without being asked; setUpActiveLinks() narrows that list down later.
    if (lnk->isSetValued()) {
      linkSetValued.push_back(lnk);
      linkSetValuedActive.push_back(lnk);
    }
    if (lnk->isSingleValued()) linkSingleValued.push_back(lnk);
    if (lnk->getsvSize() > 0) linkWithStopVector.push_back(lnk);
  }
}

// Rebuilds the active list from the full list of set-valued links, so a link that was dropped
// earlier can come back, and the order of the full list is kept.
void DynamicSystem::setUpActiveLinks() {
  linkSetValuedActive.clear();
  for (auto *lnk : linkSetValued)
    if (lnk->isActive()) linkSetValuedActive.push_back(lnk);
}

void DynamicSystem::checkActive(int j) {
  // Links without a stop vector are not asked and keep their state. The active list is renewed
  // afterwards because the answers may have changed it.
  for (auto *lnk : linkWithStopVector) lnk->checkActive(j);
  setUpActiveLinks();
}

bool DynamicSystem::holdPenetratedLinks(int j) {
  bool any = false;
  // The call stands left of the || on purpose: the other way round, the first held link would end
  // the evaluation and the links after it would not be held.
  for (auto *lnk : linkSetValued) any = lnk->holdIfPenetrated(j) || any;
  // Without a newly held link the active list is still right and is left alone.
  if (any) setUpActiveLinks();
  return any;
}

void DynamicSystem::releaseHeldLinks() {
  for (auto *lnk : linkSetValued) lnk->releaseHold();
  // A released link may be active again, so the list is rebuilt after all holds are gone.
  setUpActiveLinks();
}

// ---- Element protocol -----------------------------------------------------------------

void DynamicSystem::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  // The solver is stored here first and then handed down; nested systems pass it on to their own
  // children in the same way. Models are not told.
  Element::setDynamicSystemSolver(sys);
  for (auto *e : dynamicsystem) e->setDynamicSystemSolver(sys);
  for (auto *e : object) e->setDynamicSystemSolver(sys);
  for (auto *e : link) e->setDynamicSystemSolver(sys);
  for (auto *e : constraint) e->setDynamicSystemSolver(sys);
  for (auto *e : frame) e->setDynamicSystemSolver(sys);
  for (auto *e : contour) e->setDynamicSystemSolver(sys);
  for (auto *e : inverseKineticsLink) e->setDynamicSystemSolver(sys);
  for (auto *e : observer) e->setDynamicSystemSolver(sys);
}

// Passes the call on to the children of each kind except models; nested systems repeat it for
// theirs, so the whole subtree is reached.
void DynamicSystem::plot() {
  for (auto *e : dynamicsystem) e->plot();
  for (auto *e : object) e->plot();
  for (auto *e : link) e->plot();
  for (auto *e : constraint) e->plot();
  for (auto *e : frame) e->plot();
  for (auto *e : contour) e->plot();
  for (auto *e : inverseKineticsLink) e->plot();
  for (auto *e : observer) e->plot();
}

void DynamicSystem::plotAtSpecialEvent() {
  for (auto *e : dynamicsystem) e->plotAtSpecialEvent();
  for (auto *e : object) e->plotAtSpecialEvent();
  for (auto *e : link) e->plotAtSpecialEvent();
  for (auto *e : constraint) e->plotAtSpecialEvent();
  for (auto *e : frame) e->plotAtSpecialEvent();
  for (auto *e : contour) e->plotAtSpecialEvent();
  for (auto *e : inverseKineticsLink) e->plotAtSpecialEvent();
  for (auto *e : observer) e->plotAtSpecialEvent();
}

void DynamicSystem::setFrameOfReference(Frame *frame_) {
  // The check comes before the assignment, so a refused frame leaves the earlier reference in
  // place.
  refuseOtherSystemsWhereGiven(*this, {{frame_, "frame"}});
  R = frame_;
}

// Does the container's own work for a stage and then passes the stage on to its children. The
// order matters: children rely on the reference frames set in preInit and on the groups created in
// plotting.
void DynamicSystem::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    // A saved path wins over a frame set directly. The check that follows covers both, since a
    // frame may have been set before the solver was known.
    if (!saved_frameOfReference.empty()) R = getByPath<Frame>(saved_frameOfReference);
    refuseOtherSystems(*this, dynamicSystemSolver, {{R, "frame"}});
  } else if (stage == preInit) {
    if (parent) {
      updatePlotFeatures();
      if (!R)
        if (auto *parentSystem = dynamic_cast<DynamicSystem *>(parent)) R = parentSystem->getFrameI();
    }
    for (size_t i = 1; i < frame.size(); ++i)
      if (auto *f = dynamic_cast<FixedRelativeFrame *>(frame[i]))
        if (!f->getFrameOfReference()) f->setFrameOfReference(I);
    for (auto *c : contour)
      if (auto *rc = dynamic_cast<RigidContour *>(c))
        if (!rc->getFrameOfReference()) rc->setFrameOfReference(I);
    // The container's frames and contours are computed once and never reset: one that
    // hangs on a body's frame would keep its first pose while the body moves.
    for (size_t i = 1; i < frame.size(); ++i)
      if (const Frame *m = frameOfAnObjectOnChain(frame[i]))
        throwError("(DynamicSystem::init): the frame \"" + frame[i]->getName() + "\" of a system hangs on \"" +
                   m->getPath() + "\", a frame of a body, and would not follow its motion");
    for (auto *c : contour)
      if (auto *rc = dynamic_cast<RigidContour *>(c))
        if (const Frame *m = frameOfAnObjectOnChain(rc->getFrameOfReference()))
          throwError("(DynamicSystem::init): the contour \"" + c->getName() + "\" of a system hangs on \"" +
                     m->getPath() + "\", a frame of a body, and would not follow its motion");
    if (R) {
      if (R->getUpdatePositions()) R->updatePositions();
      I->setPosition(R->getPosition());
      I->setOrientation(R->getOrientation());
    }
  } else if (stage == plotting) {
    initPlotting(config);
  }

  // Nested systems repeat all this for their own children, so a parent has finished its own part
  // of a stage before any system below it begins.
  for (auto *e : frame) e->init(stage, config);
  for (auto *e : contour) e->init(stage, config);
  for (auto *e : dynamicsystem) e->init(stage, config);
  for (auto *e : object) e->init(stage, config);
  for (auto *e : link) e->init(stage, config);
  for (auto *e : constraint) e->init(stage, config);
  for (auto *e : model) e->init(stage, config);
  for (auto *e : inverseKineticsLink) e->init(stage, config);
  for (auto *e : observer) e->init(stage, config);
}

namespace {

// Declared ahead because the two functions call each other to walk down the tree.
void switchOffChildren(DynamicSystem *sys, const PlotFeatureEnum &feature);

// Switches a feature off for the element and, below a container, for the whole subtree.
void switchOff(Element *e, const PlotFeatureEnum &feature) {
  e->setPlotFeature(feature, false);
  e->setPlotFeatureForChildren(feature, false);
  // Setting the flags of a container does not touch elements that have their own settings, so its
  // children are visited one by one.
  if (auto *sys = dynamic_cast<DynamicSystem *>(e)) switchOffChildren(sys, feature);
}

// Leaves the feature of the system itself as it is; only what lies below is switched off.
// initPlotting() uses it in this way for its own subtree.
void switchOffChildren(DynamicSystem *sys, const PlotFeatureEnum &feature) {
  sys->setPlotFeatureForChildren(feature, false);
  for (auto *c : sys->getFrames()) switchOff(c, feature);
  for (auto *c : sys->getContours()) switchOff(c, feature);
  for (auto *c : sys->getDynamicSystems()) switchOff(c, feature);
  for (auto *c : sys->getObjects()) switchOff(c, feature);
  for (auto *c : sys->getLinks()) switchOff(c, feature);
  for (auto *c : sys->getConstraints()) switchOff(c, feature);
  for (auto *c : sys->getInverseKineticsLinks()) switchOff(c, feature);
  for (auto *c : sys->getObservers()) switchOff(c, feature);
}

} // namespace

// Creates the plot and visualisation groups of this container under those of its parent. It has to
// run before the children see the plotting stage, because they look for their places in these
// groups.
void DynamicSystem::initPlotting(const InitConfigSet &config) {
  // A container whose parent plots (or draws) nothing has no place for its groups.
  if (parent && getPlotFeature(plotRecursive) && !parent->getGroupsPlotGroup()) {
    msg(Warn) << "No plot group at the parent of " << getPath() << ": plotting switched off for this subtree."
              << endl;
    // With the feature off no group is created below, plotGroup stays null, and that in turn
    // switches off the children.
    setPlotFeature(plotRecursive, false);
  }
  if (parent && getPlotFeature(glimra) && !parent->getGroupsGlimraGrp()) {
    msg(Warn) << "No visualisation group at the parent of " << getPath()
              << ": visualisation switched off for this subtree." << endl;
    setPlotFeature(glimra, false);
  }

  if (getPlotFeature(plotRecursive)) {
    // The parent's group can be used without a test, because the check above has switched the
    // feature off where it is missing. The system without a parent writes to the root of the file.
    if (parent)
      plotGroup = parent->getGroupsPlotGroup()->createChildObject<H5::Group>(name)();
    else
      plotGroup = hdf5File.get();
  }
  if (plotGroup) {
    // These groups are created even when the system has no children of that kind, so each plotted
    // system has the same layout in the file.
    framesPlotGroup = plotGroup->createChildObject<H5::Group>("frames")();
    contoursPlotGroup = plotGroup->createChildObject<H5::Group>("contours")();
    groupsPlotGroup = plotGroup->createChildObject<H5::Group>("groups")();
    objectsPlotGroup = plotGroup->createChildObject<H5::Group>("objects")();
    linksPlotGroup = plotGroup->createChildObject<H5::Group>("links")();
    constraintsPlotGroup = plotGroup->createChildObject<H5::Group>("constraints")();
    observersPlotGroup = plotGroup->createChildObject<H5::Group>("observers")();
    plotGroup->createChildAttribute<H5::SimpleAttribute<string>>("Description")()->write("Object of class: " +
                                                                                       getClassName());
    dataSeries = nullptr;
  }

  if (getPlotFeature(glimra)) {
    glimraGrp = Glimra::ObjectFactory::create<Glimra::Group>();
    glimraGrp->setName(name);
    if (parent) parent->getGroupsGlimraGrp()->addObject(glimraGrp);
    // Attaches the new group to glimraGrp at once, so that one must exist before the first call.
    auto subGroup = [this](const char *groupName) {
      auto grp = Glimra::ObjectFactory::create<Glimra::Group>();
      grp->setName(groupName);
      glimraGrp->addObject(grp);
      return grp;
    };
    framesGlimraGrp = subGroup("frames");
    contoursGlimraGrp = subGroup("contours");
    groupsGlimraGrp = subGroup("groups");
    objectsGlimraGrp = subGroup("objects");
    linksGlimraGrp = subGroup("links");
    constraintsGlimraGrp = subGroup("constraints");
    observersGlimraGrp = subGroup("observers");
  }

  // Without groups of its own the container's subtree plots (or draws) nothing, whatever
  // its elements ask for: there is nowhere to put it.
  if (!plotGroup) switchOffChildren(this, plotRecursive);
  if (!glimraGrp) switchOffChildren(this, glimra);

  // The base class comes last, when the features of this container have their final values and its
  // groups exist.
  Element::init(plotting, config);
}

} // namespace Jorvak
