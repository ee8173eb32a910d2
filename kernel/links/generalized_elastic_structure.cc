/*
 * Couples a list of rigid bodies through one vector force law. Init resolves the stored body
 * paths, gives each body a contiguous row range in bodyRange and checks the sizes against the law.
 * The position and velocity updates use those ranges to stack the bodies' coordinates into rrel
 * and vrel, and the force update evaluates the law into lambda. Sizes and ranges follow the body
 * list as it stands at that moment, so a body added after preInit has no range.
 */
#include "kernel/links/generalized_elastic_structure.h"

#include "kernel/bodies/rigid_body.h"
#include "kernel/links/owned_element.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedElasticStructure)

GeneralizedElasticStructure::GeneralizedElasticStructure(const std::string &name) : RigidBodyLink(name) {}

// The link owns its force law, so a caller must not delete it or give the same one to a second
// link.
GeneralizedElasticStructure::~GeneralizedElasticStructure() { delete generalizedForceFunc; }

void GeneralizedElasticStructure::setGeneralizedForceFunction(ForceLaw *f) {
  LinkDetail::install(generalizedForceFunc, f, this, "GeneralizedForce");
}

void GeneralizedElasticStructure::addRigidBody(RigidBody *b) {
  // The check runs on a copy that already holds the new body, so body and ratio stay unchanged
  // should it throw.
  std::vector<RigidBody *> next = body;
  next.push_back(b);
  refuseOtherSystemsOf(next, support);
  body.push_back(b);
  // ratio grows together with body so that both lists keep the same length.
  ratio.push_back(1.0);
}

void GeneralizedElasticStructure::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  RigidBodyLink::setDynamicSystemSolver(sys);
  LinkDetail::handOn(generalizedForceFunc, sys);
}

// The leading run of rigidBody elements.
void GeneralizedElasticStructure::initializeUsingXML(xercesc::DOMElement *element) {
  RigidBodyLink::initializeUsingXML(element);
  const Plexary::FQN name = jorvakNamespace % "rigidBody";
  for (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(name);
       e && Plexary::wrapElement(e)->getTagName() == name; e = e->getNextElementSibling()) {
    auto w = Plexary::wrapElement(e);
    // Only the path is kept here. Init looks the bodies up in this same order, which fixes the
    // order of the rows.
    saved_rigidBody.push_back(w->hasAttribute("ref") ? w->getAttribute("ref") : "");
  }
  setGeneralizedForceFunction(LinkDetail::createRequired<ForceLaw>(element, "generalizedForceFunction"));
}

void GeneralizedElasticStructure::calcSize() {
  ng = ngd = 0;
  for (auto *b : body) {
    ng += b->getGeneralizedPositionSize();
    ngd += b->getGeneralizedVelocitySize();
  }
  // One force entry per velocity row, because lambda is cut up with the same ranges as vrel.
  nla = ngd;
  updSize = false;
}

void GeneralizedElasticStructure::init(InitStage stage, const InitConfigSet &config) {
  RigidBodyLink::init(stage, config);
  if (stage == resolveStringRef) {
    for (const auto &path : saved_rigidBody) addRigidBody(getByPath<RigidBody>(path));
    if (body.empty()) throwError("No rigid bodies given!");
  } else if (stage == preInit) {
    if (!generalizedForceFunc) throwError("No generalized force function is given!");
    const int n = static_cast<int>(body.size());
    bodyRange.resize(n);
    int s = 0;
    for (int i = 0; i < n; ++i) {
      const int nu = body[i]->getGeneralizedVelocitySize();
      // Ranges are inclusive at both ends. Bodies with 2, 1 and 3 velocities get {0,1}, {2,2} and
      // {3,5}; a body without velocities at row 3 would get {3,2}, which the loop in stack skips.
      bodyRange[i] = {s, s + nu - 1};
      DF[i] = Mat3xV(nu);
      DM[i] = Mat3xV(nu);
      s += nu;
    }
  } else if (stage == unknownStage) {
    // Positions are stacked at the rows of the velocities.
    for (auto *b : body)
      if (b->getGeneralizedPositionSize() != b->getGeneralizedVelocitySize())
        throwError("The rigid body " + b->getPath() + " has " + std::to_string(b->getGeneralizedPositionSize()) +
                   " generalized positions but " + std::to_string(b->getGeneralizedVelocitySize()) +
                   " generalized velocities: a generalized elastic structure needs as many of both!");
    if (generalizedForceFunc->getRetSize().first != ngd) throwError("Size of generalized forces does not match!");
  }
  // The null test serves any stage that is reached before preInit has refused a missing law.
  if (generalizedForceFunc) generalizedForceFunc->init(stage, config);
}

void GeneralizedElasticStructure::stack(VecV &out, int i, const VecV &v) {
  // Copying ends at the shortest of the body's range, v and out. Rows beyond that keep their old
  // values.
  for (int r = bodyRange[i].first, k = 0; r <= bodyRange[i].second && k < v.size() && r < out.size(); ++r, ++k)
    out(r) = v(k);
}

void GeneralizedElasticStructure::updateGeneralizedPositions() {
  for (size_t i = 0; i < body.size(); ++i) stack(rrel, static_cast<int>(i), body[i]->evalGeneralizedPosition());
  updrrel = false;
}

void GeneralizedElasticStructure::updateGeneralizedVelocities() {
  for (size_t i = 0; i < body.size(); ++i) stack(vrel, static_cast<int>(i), body[i]->evalGeneralizedVelocity());
  updvrel = false;
}

void GeneralizedElasticStructure::updateGeneralizedForces() {
  LinkDetail::negatedLaw(*this, *generalizedForceFunc, lambda);
  updla = false;
}

} // namespace Jorvak
