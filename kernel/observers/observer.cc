/*
 * Finds or creates the groups an observer writes into, and gives derived observers the shared
 * steps for reading references, creating arrows and filling rows. At the plotting stage init()
 * builds the visualisation group before it runs the element's own stage, so a derived class can
 * add arrows only once Observer::init() has returned. During a plot step plotInAxes() extends
 * plotVector, while appendArrowRow() overwrites the one drawRow and hands it to an arrow.
 */
#include "kernel/observers/observer.h"

#include <stdexcept>

#include "kernel/bodies/frame.h"
#include "kernel/core/dynamic_system_solver.h"
#include "kernel/core/namespace.h"
#include "kernel/core/plot_group.h"
#include "kernel/core/views.h"
#include "kernel/core/xml_util.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/arrow.h"
#include "visualisation/group.h"
#include "visualisation/object_factory.h"

using namespace talvix;

namespace Jorvak {

const std::vector<std::string> xyzLabels{"x", "y", "z"};

Observer::Observer(const std::string &name) : Element(name), drawRow(8, 0.0) {}

Observer::~Observer() = default;

void Observer::init(InitStage stage, const InitConfigSet &config) {
  if (stage == plotting && getPlotFeature(glimra)) {
    glimraGrp.reset();
    createGlimraGroup();
  }
  Element::init(stage, config);
}

void Observer::createGlimraGroup() {
  std::shared_ptr<Glimra::Group> owner = parent->getObserversGlimraGrp();
  if (!owner)
    if (auto *observer = dynamic_cast<Observer *>(parent)) {
      // The parent's group is created only if it has none yet, so sibling observers share one. The
      // owner is then asked for again, since the first answer was null.
      if (!observer->getGlimraGrp())
        observer->createGlimraGroup();
      owner = parent->getObserversGlimraGrp();
    }
  if (!owner)
    throwError("The container of this observer draws nothing: no group for its drawings "
               "(switch glimra on for the container as well).");
  glimraGrp = Glimra::ObjectFactory::create<Glimra::Group>();
  glimraGrp->setName(name);
  glimraGrp->setExpand(false);
  owner->addObject(glimraGrp);
}

void Observer::createPlotGroup() {
  H5::GroupBase *owner = parent->getObserversPlotGroup();
  if (!owner)
    if (auto *observer = dynamic_cast<Observer *>(parent)) {
      if (!observer->getPlotGroup())
        observer->createPlotGroup();
      owner = parent->getObserversPlotGroup();
    }
  // The owner can still be null here; unlike createGlimraGroup(), this method raises no error of
  // its own and passes the pointer on.
  plotGroup = createPlotGroupIn(this, owner);
  // Put in front rather than appended, because derived observers call addToPlot() before
  // Observer::init().
  plotColumns.insert(plotColumns.begin(), "time");
}

void Observer::updateInternalStateRef(Vec &curis_, Vec &nextis_) {
  bindView(curis, curis_, isInd, isSize);
  bindView(nextis, nextis_, isInd, isSize);
}

xercesc::DOMElement *Observer::childNamed(xercesc::DOMElement *element, const char *child) {
  return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % child);
}

std::string Observer::refOfChild(xercesc::DOMElement *element, const char *child, bool required) {
  xercesc::DOMElement *e =
      required ? getRequiredChild(element, jorvakNamespace % child) : childNamed(element, child);
  return e ? Plexary::wrapElement(e)->getAttribute("ref") : std::string();
}

void Observer::resolveFrameOrI(Frame *&frame, const std::string &path) const {
  if (!path.empty())
    frame = getByPath<Frame>(path);
  if (!frame)
    frame = dynamicSystemSolver->getFrameI();
}

namespace {

template<class Settings>
std::shared_ptr<Glimra::Arrow> arrowOf(const Element &owner, const Settings &settings) {
  try {
    auto arrow = Glimra::ObjectFactory::create<Glimra::Arrow>();
    settings.initializeObject(arrow);
    return arrow;
  } catch (const std::runtime_error &ex) {
    // Settings know nothing of the model, so their error is raised again through the owner, which
    // makes it this element's error.
    owner.throwError(ex.what());
  }
}

} // namespace

std::shared_ptr<Glimra::Arrow> Observer::addArrow(const GlimraArrow &settings, const std::string &arrowName) {
  auto arrow = arrowOf(*this, settings);
  addToGlimraGroup(arrow, arrowName);
  return arrow;
}

std::shared_ptr<Glimra::Arrow> Observer::addArrow(const GlimraInteractionArrow &settings,
                                                  const std::string &arrowName) {
  auto arrow = arrowOf(*this, settings);
  addToGlimraGroup(arrow, arrowName);
  return arrow;
}

void Observer::addToGlimraGroup(const std::shared_ptr<Glimra::Object> &object, const std::string &objectName) {
  object->setName(objectName);
  // Needs glimraGrp, so call it only with `glimra` on and after Observer::init() has run the
  // plotting stage.
  glimraGrp->addObject(object);
}

void Observer::plotInAxes(const SqrMat3 &A, const Vec3 &v) {
  // The sum runs down column i of A, which gives the transposed product. With A a turn of 90°
  // about z, v = (1, 0, 0) becomes (0, -1, 0).
  for (int i = 0; i < 3; ++i)
    plotVector.push_back(A(0, i) * v(0) + A(1, i) * v(1) + A(2, i) * v(2));
}

// Row layout: time at 0, point at 1 to 3, vector at 4 to 6, colour at 7. This must fit the eight
// entries allotted in the constructor.
void Observer::appendArrowRow(Glimra::Arrow &arrow, const Vec3 &point, const Vec3 &vector, double color) {
  drawRow[0] = getTime();
  for (int i = 0; i < 3; ++i) {
    drawRow[1 + i] = point(i);
    drawRow[4 + i] = vector(i);
  }
  drawRow[7] = color;
  arrow.append(drawRow);
}

} // namespace Jorvak
