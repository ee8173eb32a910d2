/*
 * Computes the motion of one output body as a weighted sum over several input bodies, and builds
 * the matching gear link for inverse kinetics. Inputs and ratios sit in two parallel vectors, so
 * entry k of one belongs to entry k of the other in each sum. XML reading stores paths and ratios,
 * init turns the paths into bodies, and the update methods then rely on one degree of freedom per
 * body.
 */
#include "kernel/constraints/generalized_gear_constraint.h"

#include <stdexcept>

#include "kernel/bodies/rigid_body.h"
#include "kernel/core/namespace.h"
#include "kernel/core/object_factory.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/generalized_connection.h"
#include "kernel/core/xml_util.h"
#include "xmlhelper/dom.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedGearConstraint)

GeneralizedGearConstraint::~GeneralizedGearConstraint() = default;

void GeneralizedGearConstraint::addIndependentRigidBody(RigidBody *body, double ratio_) {
  bi.push_back(body);
  ratio.push_back(ratio_);
}

void GeneralizedGearConstraint::initializeUsingXML(xercesc::DOMElement *element) {
  GeneralizedConstraint::initializeUsingXML(element);
  auto *e = getRequiredChild(element, jorvakNamespace % "dependentRigidBody");
  auto ref = [](xercesc::DOMElement *c) {
    auto w = Plexary::wrapElement(c);
    return w->hasAttribute("ref") ? w->getAttribute("ref") : std::string();
  };
  saved_DependentBody = ref(e);
  // Reading ends at the first sibling with another tag, so the inputs must follow the dependent
  // body directly and without gaps.
  for (e = e->getNextElementSibling(); e && Plexary::wrapElement(e)->getTagName() ==
                                                jorvakNamespace % "independentRigidBody";
       e = e->getNextElementSibling()) {
    saved_IndependentBody.push_back(ref(e));
    const std::string text = Plexary::wrapElement(e)->getAttribute("ratio");
    // The leading number counts, the rest of the text is ignored.
    try {
      // std::stod throws both when no number leads the text and when the number is out of range;
      // either case is reported at this element.
      ratio.push_back(std::stod(text));
    } catch (const std::exception &ex) {
      throw Plexary::DOMEvalException(std::string(ex.what()) + ": the attribute 'ratio' must begin with a number, not '" +
                                          text + "'",
                                      e);
    }
  }
}

void GeneralizedGearConstraint::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!saved_DependentBody.empty()) bd = getByPath<RigidBody>(saved_DependentBody);
    // Appending in the stored order keeps each body at the index of the ratio read with it.
    for (const auto &path : saved_IndependentBody) bi.push_back(getByPath<RigidBody>(path));
    if (!bd) throwError("No dependent rigid body given!");
    if (bi.empty()) throwError("No independent rigid bodies given!");
  } else if (stage == preInit) {
    bd->addDependency(this);
    for (RigidBody *b : bi)
      if (b) addDependency(b);
  } else if (stage == unknownStage) {
    // One degree of freedom is required because the sums read only entry 0 and work holds a single
    // value.
    if (bd->getGeneralizedVelocitySize() != 1) throwError("dependent rigid body must have 1 dof!");
    for (RigidBody *b : bi)
      if (b->getGeneralizedVelocitySize() != 1) throwError("independent rigid bodies must have 1 dof!");
  }
  GeneralizedConstraint::init(stage, config);
}

void GeneralizedGearConstraint::updateGeneralizedCoordinates() {
  // Ratios 2 and -0.5 with input positions 3 and 4 give q = 6 - 2 = 4; the velocities are summed
  // with the same ratios.
  double q = 0, u = 0;
  for (size_t k = 0; k < bi.size(); ++k) {
    q += ratio[k] * bi[k]->evalGeneralizedPosition()(0);
    u += ratio[k] * bi[k]->evalGeneralizedVelocity()(0);
  }
  work(0) = q;
  bd->setqRel(work);
  work(0) = u;
  bd->setuRel(work);
  updGC = false;
}

void GeneralizedGearConstraint::updateGeneralizedJacobians(int) {
  MatV &Jd = bd->getJRel();
  // The rows of the inputs are accumulated with +=, so without this reset the values of the
  // previous evaluation would be added again.
  Jd.init(0);
  double j = 0;
  for (size_t k = 0; k < bi.size(); ++k) {
    // Evaluated before getjRel is read in the same pass, so that the acceleration term belongs to
    // the current state.
    const MatV &Jk = bi[k]->evalJRel();
    // Only as many columns as this input has are added; columns of the output beyond those of its
    // inputs stay zero.
    const int cols = bi[k]->gethSize(0);
    for (int c = 0; c < cols; ++c) Jd(0, c) += ratio[k] * Jk(0, c);
    j += ratio[k] * bi[k]->getjRel()(0);
  }
  work(0) = j;
  bd->setjRel(work);
  updGJ = false;
}

void GeneralizedGearConstraint::setUpInverseKinetics() {
  auto *gear = new GeneralizedGear("GeneralizedGear_" + name);
  addInverseKineticsLink(gear);
  gear->setGearOutput(bd);
  // The link gets the same pairs of body and ratio as the sums above, so its reaction matches the
  // prescribed motion.
  for (size_t k = 0; k < bi.size(); ++k) gear->addGearInput(bi[k], ratio[k]);
  gear->setGeneralizedForceLaw(new BilateralConstraint);
  gear->setSupportFrame(support);
  link = gear;
}

} // namespace Jorvak
