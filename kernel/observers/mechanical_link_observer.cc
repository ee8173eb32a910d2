/*
 * Writes the forces and moments of a mechanical link as columns and arrows. LinkForces does the
 * work for whichever observer owns it: it takes the link as an argument on each call and keeps
 * only settings, arrows and column flags. MechanicalLinkObserver adds the resolving of the link
 * and output frame and calls it in the order read settings, add columns, create arrows, plot.
 * Columns cover every force index, whereas arrows cover the side of interaction chosen in the
 * settings.
 */
#include "kernel/observers/mechanical_link_observer.h"

#include "kernel/bodies/frame.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/links/mechanical_link.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/arrow.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, MechanicalLinkObserver)

// ---- LinkForces -----------------------------------------------------------------------

namespace {

} // namespace

// A missing child element leaves its settings null, and createArrows() and plot() then pass over
// that quantity.
void LinkForces::initializeUsingXML(xercesc::DOMElement *element) {
  auto read = [element](std::shared_ptr<GlimraInteractionArrow> &settings, const char *child,
                        GlimraArrow::Type type) {
    if (xercesc::DOMElement *e = Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % child)) {
      settings = std::make_shared<GlimraInteractionArrow>(0, 1, 1, type, GlimraArrow::toPoint);
      settings->initializeUsingXML(e);
    }
  };
  read(glmrForce, "enableGlimraForce", GlimraArrow::toHead);
  read(glmrMoment, "enableGlimraMoment", GlimraArrow::toDoubleHead);
}

// Remembers the two switches so that plot() appends exactly the columns announced here. A link
// with two forces and both switches on gets force 0, force 1, moment 0, moment 1, three columns
// each.
void LinkForces::addColumns(Observer &observer, MechanicalLink &link, bool force, bool moment) {
  forceColumns = force;
  momentColumns = moment;
  const int nF = link.getNumberOfForces();
  if (force)
    for (int i = 0; i < nF; ++i)
      observer.addToPlot("force " + std::to_string(i), xyzLabels);
  if (moment)
    for (int i = 0; i < nF; ++i)
      observer.addToPlot("moment " + std::to_string(i), xyzLabels);
}

void LinkForces::createArrows(Observer &observer, MechanicalLink &link) {
  const std::size_t nF = static_cast<std::size_t>(link.getNumberOfForces());
  auto make = [&](const std::shared_ptr<GlimraInteractionArrow> &settings,
                  std::vector<std::shared_ptr<Glimra::Arrow>> &arrows, const char *arrowName) {
    if (!settings)
      return;
    // Side 2 draws every index, the other sides one half of them. With four forces, side 2 makes
    // four arrows and side 0 or 1 makes two.
    const std::size_t n = settings->getSideOfInteraction() == 2 ? nF : nF / 2;
    arrows.resize(n);
    for (std::size_t i = 0; i < n; ++i)
      arrows[i] = observer.addArrow(*settings, indexedDrawingName(arrowName, i, n));
  };
  make(glmrForce, glimraForce, "Force");
  make(glmrMoment, glimraMoment, "Moment");
}

// A is the orientation of the output frame, or null to skip the columns. Arrows do not use it and
// pass the link's vectors on unrotated.
void LinkForces::plot(Observer &observer, MechanicalLink &link, const SqrMat3 *A) {
  const int nF = link.getNumberOfForces();
  if (A) {
    if (forceColumns)
      for (int i = 0; i < nF; ++i)
        observer.plotInAxes(*A, link.evalForce(i));
    if (momentColumns)
      for (int i = 0; i < nF; ++i)
        observer.plotInAxes(*A, link.evalMoment(i));
  }
  auto draw = [&](const std::shared_ptr<GlimraInteractionArrow> &settings,
                  std::vector<std::shared_ptr<Glimra::Arrow>> &arrows, bool isForce) {
    // The list is empty when createArrows() was not called, as with drawing switched off, even
    // though settings exist. Leaving here also spares the evaluation of the norm.
    if (!settings || arrows.empty())
      return;
    // Side 0 selects the upper half of the indices. With four forces k is 2, so arrows 0 and 1
    // show forces 2 and 3; side 1 shows 0 and 1, and side 2 starts at 0 and runs through all four.
    const int k = settings->getSideOfInteraction() == 0 ? nF / 2 : 0;
    // One colour is computed per quantity and shared by all its arrows: 1 for representation 0,
    // otherwise the norm at secondIndex(), whichever index an arrow shows.
    const double color = settings->getColorRepresentation() == 0 ? 1
                         : isForce                                ? absoluteForce(link)
                                                                  : absoluteMoment(link);
    for (std::size_t i = 0; i < arrows.size(); ++i) {
      const int j = static_cast<int>(i) + k;
      observer.appendArrowRow(*arrows[i], link.getPointOfApplication(j)->evalPosition(),
                              isForce ? link.evalForce(j) : link.evalMoment(j), color);
    }
  };
  draw(glmrForce, glimraForce, true);
  draw(glmrMoment, glimraMoment, false);
}

// Also returns 0 for a link without forces, where index 0 does not exist, so callers must rule out
// that case themselves, as the two norms below do.
int LinkForces::secondIndex(const MechanicalLink &link) { return link.getNumberOfForces() > 1 ? 1 : 0; }

// The count is tested before anything is evaluated, so a link without forces gives 0.
double LinkForces::absoluteForce(MechanicalLink &link) {
  return link.getNumberOfForces() ? nrm2(link.evalForce(secondIndex(link))) : 0;
}

double LinkForces::absoluteMoment(MechanicalLink &link) {
  return link.getNumberOfForces() ? nrm2(link.evalMoment(secondIndex(link))) : 0;
}

// ---- MechanicalLinkObserver -------------------------------------------------------------

MechanicalLinkObserver::MechanicalLinkObserver(const std::string &name) : Observer(name) {}

MechanicalLinkObserver::~MechanicalLinkObserver() = default;

void MechanicalLinkObserver::initializeUsingXML(xercesc::DOMElement *element) {
  Observer::initializeUsingXML(element);
  saved_mechanicalLink = refOfChild(element, "mechanicalLink", true);
  saved_outputFrame = refOfChild(element, "outputFrame", false);
  forces.initializeUsingXML(element);
}

void MechanicalLinkObserver::resolveLink() {
  resolveObserved(link, saved_mechanicalLink, "Mechanical link is not given!");
}

void MechanicalLinkObserver::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    resolveLink();
    resolveFrameOrI(outputFrame, saved_outputFrame);
    Observer::init(stage, config);
  } else if (stage == plotting) {
    plotOn = getPlotFeature(plotRecursive);
    drawOn = getPlotFeature(glimra);
    // Called even when plotting is off, so that the column flags are set to false explicitly.
    forces.addColumns(*this, *link, plotOn && getPlotFeature(force), plotOn && getPlotFeature(moment));
    Observer::init(stage, config);
    // Arrows are created after the base's stage, while columns are announced before it.
    if (drawOn)
      forces.createArrows(*this, *link);
  } else
    Observer::init(stage, config);
}

void MechanicalLinkObserver::plot() {
  // The orientation is evaluated only if columns are wanted; with plotOn false the null pointer
  // suppresses them and the arrows are still drawn.
  forces.plot(*this, *link, plotOn ? &outputFrame->evalOrientation() : nullptr);
  Observer::plot();
}

// Dereferences the link without a test, so it may be called only once the link is set or resolved.
double MechanicalLinkObserver::evalAbsoluteForce() { return LinkForces::absoluteForce(*link); }
double MechanicalLinkObserver::evalAbsoluteMoment() { return LinkForces::absoluteMoment(*link); }

} // namespace Jorvak
