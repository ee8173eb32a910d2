/*
 * Couples bodies of one degree of freedom through one generalized force law, for a connection and
 * for a gear. Reading XML installs the law and, for a gear, keeps body paths and ratios; the
 * resolveStringRef stage of init turns those paths into bodies. In each stage the laws are
 * prepared first, then the base link runs its stage, then the laws run theirs.
 * updateGeneralizedForces later fills lambda through lawForce, from the solver's la or from the
 * law itself, and clears updla.
 */
#include "kernel/links/generalized_connection.h"

#include <cerrno>
#include <cmath>
#include <limits>
#include <cstdlib>

#include "kernel/bodies/rigid_body.h"
#include "kernel/laws/set_valued_normal_laws.h"
#include "kernel/links/owned_element.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedConnection)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedGear)

// ---- The law part --------------------------------------------------------------------------

GeneralizedLawPart::~GeneralizedLawPart() {
  // Both laws are owned here; either may still be null, which delete accepts. The part cannot be
  // copied, so no second part deletes them again.
  delete fl;
  delete il;
}

void GeneralizedLawPart::installLaw(Element *owner, GeneralizedForceLaw *law) { LinkDetail::install(fl, law, owner); }

bool GeneralizedLawPart::lawIsSetValued() const { return fl && fl->isSetValued(); }

// The set-valued test comes first and also covers a null fl, so isBilateral is asked only of an
// existing set-valued law.
bool GeneralizedLawPart::lawIsInequality() const { return lawIsSetValued() && !fl->isBilateral(); }

void GeneralizedLawPart::prepareLaws(Element *owner, Element::InitStage stage) {
  if (stage == Element::preInit && !fl) owner->throwError("No generalized force law is given!");
  // An impact law already in place is kept, and a single-valued law gets none.
  if (stage == Element::unknownStage && lawIsSetValued() && !il)
    LinkDetail::install(il, static_cast<GeneralizedImpactLaw *>(new BilateralImpact), owner);
}

void GeneralizedLawPart::initLaws(Element::InitStage stage, const InitConfigSet &config) {
  if (fl) fl->init(stage, config);
  if (il) il->init(stage, config);
}

void GeneralizedLawPart::handOnLaws(DynamicSystemSolver *sys) {
  LinkDetail::handOn(fl, sys);
  LinkDetail::handOn(il, sys);
}

namespace {
// λ = la for a set-valued law, else λ(0) = law(rrel(0), vrel(0)).
void lawForce(Link &link, GeneralizedForceLaw *fl, VecV &lambda) {
  // The copy stops at the shorter of the two vectors, so entries of lambda beyond la keep their
  // earlier values.
  if (fl->isSetValued()) {
    const Vec &la = link.evalla();
    for (int i = 0; i < lambda.size() && i < la.size(); ++i) lambda(i) = la(i);
  } else {
    const double v = link.evalGeneralizedRelativeVelocity()(0);
    lambda(0) = (*fl)(link.evalGeneralizedRelativePosition()(0), v);
  }
}

void requireOneDof(const Element &link, RigidBody *b) {
  // The single-valued branch of lawForce reads entry 0 only, and a gear holds one scalar ratio per
  // body.
  if (b->getGeneralizedVelocitySize() != 1) link.throwError("rigid bodies must have 1 dof!");
}
}

// ---- GeneralizedConnection -------------------------------------------------------------

GeneralizedConnection::GeneralizedConnection(const std::string &name) : DualRigidBodyLink(name) {}

GeneralizedConnection::~GeneralizedConnection() = default;

void GeneralizedConnection::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  DualRigidBodyLink::setDynamicSystemSolver(sys);
  handOnLaws(sys);
}

void GeneralizedConnection::initializeUsingXML(xercesc::DOMElement *element) {
  DualRigidBodyLink::initializeUsingXML(element);
  setGeneralizedForceLaw(LinkDetail::createRequired<GeneralizedForceLaw>(element, "generalizedForceLaw"));
}

void GeneralizedConnection::init(InitStage stage, const InitConfigSet &config) {
  if (stage == unknownStage) requireOneDof(*this, body[0]);
  // Ahead of the base stage, so that a missing law is reported first and the impact law exists
  // when the base runs unknownStage.
  prepareLaws(this, stage);
  DualRigidBodyLink::init(stage, config);
  initLaws(stage, config);
}

void GeneralizedConnection::updateGeneralizedForces() {
  lawForce(*this, fl, lambda);
  updla = false;
}

// ---- GeneralizedGear -------------------------------------------------------------------

GeneralizedGear::GeneralizedGear(const std::string &name) : RigidBodyLink(name) {
  // Slot 0 of both vectors is reserved for the output, so inputs start at index 1. It stays null
  // until setGearOutput fills it, which init checks.
  body.assign(1, nullptr);
  ratio.assign(1, 0.0);
}

GeneralizedGear::~GeneralizedGear() = default;

void GeneralizedGear::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  RigidBodyLink::setDynamicSystemSolver(sys);
  handOnLaws(sys);
}

void GeneralizedGear::setGearOutput(RigidBody *output) {
  // The check runs on a copy: if it throws, body and ratio are unchanged.
  std::vector<RigidBody *> next = body;
  next[0] = output;
  refuseOtherSystemsOf(next, support);
  body[0] = output;
  ratio[0] = -1.0;
}

void GeneralizedGear::addGearInput(RigidBody *input, double ratio_) {
  std::vector<RigidBody *> next = body;
  next.push_back(input);
  refuseOtherSystemsOf(next, support);
  // Body and ratio grow together: an output and inputs with ratios 2 and 3 give ratio = {-1, 2,
  // 3}.
  body.push_back(input);
  ratio.push_back(ratio_);
}

namespace {
// The whole text of the attribute as a number (blanks around it allowed), else an error
// located at the element that names the attribute.
double numberAttribute(xercesc::DOMElement *e, const char *name) {
  auto w = Plexary::wrapElement(e);
  const std::string text = w->hasAttribute(name) ? w->getAttribute(name) : std::string();
  const char *s = text.c_str();
  char *end = nullptr;
  // strtod sets errno on a range error but does not reset it, so an old ERANGE would refuse a good
  // number.
  errno = 0;
  const double v = std::strtod(s, &end);
  // end == s means no number was found, as for a missing attribute; ERANGE refuses text such as
  // 1e999.
  bool ok = end != s && errno != ERANGE;
  // Only blanks may follow the number: "2.5 " passes, "2.5x" fails at the x.
  for (const char *p = end; ok && *p; ++p) ok = *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r';
  if (!ok)
    throw Plexary::DOMEvalException(std::string("The attribute '") + name + "' must be a number, not '" + text + "'.",
                                    e);
  return v;
}

// The ratios enter the force directions and, squared, the system's Delassus matrix: zero drops
// the input, and a square beyond the range of double turns the matrix to infinity or zero.
void requireUsableRatio(xercesc::DOMElement *e, double r) {
  // About 1.5e-154, and 1.3e154 for the largest. A ratio of 1e-200 would square to zero and is
  // refused.
  const double smallest = std::sqrt(std::numeric_limits<double>::min());
  const double largest = std::sqrt(std::numeric_limits<double>::max());
  // Written as a negated range so that NaN, which fails every comparison, is refused too; strtod
  // accepts the texts "nan" and "inf".
  if (!(std::fabs(r) >= smallest && std::fabs(r) <= largest))
    refuseAt(e, "ratio must be finite and non-zero, of a magnitude in [" + admissibleText(smallest) + ", " +
                    admissibleText(largest) + "], not " + admissibleText(r));
}
}

void GeneralizedGear::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBodyLink::initializeUsingXML(element);
  auto *out = getRequiredChild(element, jorvakNamespace % "gearOutput");
  auto wout = Plexary::wrapElement(out);
  saved_gearOutput = wout->hasAttribute("ref") ? wout->getAttribute("ref") : "";
  const Plexary::FQN input = jorvakNamespace % "gearInput";
  // Inputs must follow the output directly; the first sibling with another tag ends the list.
  for (auto *e = out->getNextElementSibling(); e && Plexary::wrapElement(e)->getTagName() == input;
       e = e->getNextElementSibling()) {
    auto w = Plexary::wrapElement(e);
    saved_gearInput.push_back(w->hasAttribute("ref") ? w->getAttribute("ref") : "");
    // Until resolveStringRef appends the bodies, ratio is longer than body.
    ratio.push_back(numberAttribute(e, "ratio"));
    requireUsableRatio(e, ratio.back());
  }
  setGeneralizedForceLaw(LinkDetail::createRequired<GeneralizedForceLaw>(element, "generalizedForceLaw"));
}

void GeneralizedGear::init(InitStage stage, const InitConfigSet &config) {
  if (stage == resolveStringRef) {
    if (!saved_gearOutput.empty()) setGearOutput(getByPath<RigidBody>(saved_gearOutput));
    // Ratios of the inputs read from XML are in place already: body k meets ratio k.
    for (const auto &path : saved_gearInput) body.push_back(getByPath<RigidBody>(path));
    if (!body[0]) throwError("No gear output given!");
    if (body.size() < 2) throwError("No gear inputs given!");
    // Compares pointers, so two paths to the same body are caught. Only the output is compared;
    // one body may appear as several inputs.
    for (std::size_t k = 1; k < body.size(); ++k)
      if (body[k] == body[0])
        throwError("gear input " + std::to_string(k) + " (" + body[k]->getPath() +
                   ") is the gear output: a body cannot drive itself.");
  } else if (stage == unknownStage)
    for (auto *b : body) requireOneDof(*this, b);
  prepareLaws(this, stage);
  RigidBodyLink::init(stage, config);
  initLaws(stage, config);
}

void GeneralizedGear::updateGeneralizedForces() {
  // For a single-valued law with ratios -1 and 2 and positions 0.5 and 0.3, the law is evaluated
  // at rrel = -0.5 + 0.6 = 0.1.
  lawForce(*this, fl, lambda);
  updla = false;
}

} // namespace Jorvak
