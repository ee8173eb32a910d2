/*
 * Applies a force and a moment whose components along given directions are read off functions of
 * time. The XML reader or the setters supply direction matrices and functions, and init compares
 * their sizes before the run. During evaluation updatelaF and updatelaM call the functions at the
 * present time and store the results in lambdaF and lambdaM, clearing the flags that mark them
 * stale. For plotting, one row per arrow is built from frame positions and the evaluated force or
 * moment vectors.
 */
#include "kernel/links/kinetic_excitation.h"

#include <cmath>

#include "kernel/bodies/frame.h"
#include "kernel/core/admissible.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/core/owned.h"
#include "kernel/core/plot_feature.h"
#include "kernel/core/xml_util.h"
#include "kernel/utils/glimra_settings.h"
#include "visualisation/arrow.h"
#include "visualisation/group.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, KineticExcitation)

namespace {
// The function is the first child element of e; an element without one is refused with an error
// located at e.
KineticExcitation::TimeFunction *readFunction(xercesc::DOMElement *e) {
  auto *f = e->getFirstElementChild();
  if (!f) throw Plexary::DOMEvalException("A function element is expected here.", e);
  return ObjectFactory::createAndInit<KineticExcitation::TimeFunction>(f);
}

double norm(const Vec3 &v) { return std::sqrt(v(0) * v(0) + v(1) * v(1) + v(2) * v(2)); }
}

KineticExcitation::KineticExcitation(const std::string &name) : FloatingFrameLink(name) { refFrame = 1; }

// The excitation owns both functions; either may be null, which delete accepts.
KineticExcitation::~KineticExcitation() {
  delete F;
  delete M;
}

void KineticExcitation::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  FloatingFrameLink::setDynamicSystemSolver(sys);
  if (F) F->setDynamicSystemSolver(sys);
  if (M) M->setDynamicSystemSolver(sys);
}

void KineticExcitation::setForceFunction(TimeFunction *func) { install(F, func, this, "Force"); }

void KineticExcitation::setMomentFunction(TimeFunction *func) { install(M, func, this, "Moment"); }

void KineticExcitation::initializeUsingXML(xercesc::DOMElement *element) {
  FloatingFrameLink::initializeUsingXML(element);
  auto child = [element](const char *name) {
    return Plexary::wrapElement(element)->getFirstElementChildNamed(jorvakNamespace % name);
  };
  if (auto *e = child("forceDirection")) readDirectionMatrix(e, forceDir);
  if (auto *e = child("forceFunction")) setForceFunction(readFunction(e));
  if (auto *e = child("momentDirection")) readDirectionMatrix(e, momentDir);
  if (auto *e = child("momentFunction")) setMomentFunction(readFunction(e));
  if (auto *e = child("enableGlimra")) {
    // Read after the functions because the default arrow head depends on F: a single head with a
    // force function, a double head when there is none.
    glmrArrow = std::make_shared<GlimraInteractionArrow>(0, 1, 1, F ? GlimraArrow::toHead : GlimraArrow::toDoubleHead,
                                                         GlimraArrow::toPoint);
    glmrArrow->initializeUsingXML(e);
  }
}

void KineticExcitation::init(InitStage stage, const InitConfigSet &config) {
  if (stage == plotting && getPlotFeature(glimra) && glmrArrow) {
    // Side of interaction 2 draws both frames and needs two arrows, whose names end in 0 and 1;
    // other sides draw one arrow without a number.
    const size_t n = glmrArrow->getSideOfInteraction() == 2 ? 2 : 1;
    auto make = [&](std::vector<std::shared_ptr<Glimra::Arrow>> &arrows, const char *suffix) {
      for (size_t i = 0; i < n; ++i) {
        auto a = glmrArrow->createGlimra();
        a->setName(name + suffix + (n >= 2 ? std::to_string(i) : std::string()));
        parent->getLinksGlimraGrp()->addObject(a);
        arrows.push_back(a);
      }
    };
    if (forceDir.cols() > 0) make(glimraForce, "_Force");
    if (momentDir.cols() > 0) make(glimraMoment, "_Moment");
  } else if (stage == unknownStage) {
    // With the sizes: a function of a signal takes its size from the signal's source.
    auto sizes = [](const char *directions, int columns, const char *function, int values) {
      return std::string(" ") + directions + " has " + admissibleText(columns) + " column(s), the " + function +
             " gives " + admissibleText(values) + " value(s).";
    };
    // Each function must give one value per direction column: two force directions with a function
    // of three values are refused. Without a function nothing is compared.
    if (F && F->getRetSize().first != forceDir.cols())
      throwError("Number of force directions does not match!" +
                 sizes("forceDirection", forceDir.cols(), "forceFunction", F->getRetSize().first));
    if (M && M->getRetSize().first != momentDir.cols())
      throwError("Number of moment directions does not match!" +
                 sizes("momentDirection", momentDir.cols(), "momentFunction", M->getRetSize().first));
  }
  FloatingFrameLink::init(stage, config);
  if (F) F->init(stage, config);
  if (M) M->init(stage, config);
}

// lambdaF takes one value per force direction. Without a force function it keeps its content, and
// the flag is cleared all the same.
void KineticExcitation::updatelaF() {
  if (F) lambdaF <<= (*F)(getTime());
  updlaF = false;
}

void KineticExcitation::updatelaM() {
  if (M) lambdaM <<= (*M)(getTime());
  updlaM = false;
}

double KineticExcitation::evalAboluteForce() { return norm(evalForce(1)); }
double KineticExcitation::evalAboluteMoment() { return norm(evalMoment(1)); }

void KineticExcitation::drawArrows(std::vector<std::shared_ptr<Glimra::Arrow>> &arrows, bool forces) {
  // Maps arrow i to frame k = i + o: side 0 gives o = 1, so its single arrow sits at the second
  // frame; side 1 draws the first frame, side 2 frames 0 and 1.
  const int o = glmrArrow->getSideOfInteraction() == 0 ? 1 : 0;
  const bool absolute = glmrArrow->getColorRepresentation() == 1;
  for (size_t i = 0; i < arrows.size(); ++i) {
    const int k = static_cast<int>(i) + o;
    const Vec3 &p = P[k]->evalPosition();
    const Vec3 &v = forces ? evalForce(k) : evalMoment(k);
    arrowRow[0] = getTime();
    for (int r = 0; r < 3; ++r) {
      arrowRow[1 + r] = p(r);
      arrowRow[4 + r] = v(r);
    }
    // The magnitude is taken at the second frame whatever k is, so both arrows of a pair get the
    // same colour; otherwise the constant 1 is used.
    arrowRow[7] = absolute ? (forces ? evalAboluteForce() : evalAboluteMoment()) : evalNone();
    arrows[i]->append(arrowRow);
  }
}

void KineticExcitation::plot() {
  if (getPlotFeature(glimra) && glmrArrow) {
    drawArrows(glimraForce, true);
    drawArrows(glimraMoment, false);
  }
  FloatingFrameLink::plot();
}

} // namespace Jorvak
