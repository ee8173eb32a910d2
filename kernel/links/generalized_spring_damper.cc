/*
 * Computes the generalized force between two bodies, or between one body and its reference,
 * straight from a user-supplied law of relative position and velocity. The law is created from XML
 * or set by the caller, handed the solver, checked in init and then evaluated whenever lambda is
 * out of date. The scalar link reads just entry 0 of the relative coordinates, while the elastic
 * connection passes whole vectors.
 */
#include "kernel/links/generalized_spring_damper.h"

#include "kernel/bodies/rigid_body.h"
#include "kernel/links/owned_element.h"

using namespace talvix;

namespace Jorvak {

JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedSpringDamper)
JORVAK_OBJECTFACTORY_REGISTERCLASS(jorvakNamespace, GeneralizedElasticConnection)

GeneralizedSpringDamper::GeneralizedSpringDamper(const std::string &name) : DualRigidBodyLink(name) {}

// The link owns func and deletes it here, so one law object must not be given to two links.
GeneralizedSpringDamper::~GeneralizedSpringDamper() { delete func; }

void GeneralizedSpringDamper::setGeneralizedForceFunction(ForceLaw *f) {
  LinkDetail::install(func, f, this, "GeneralizedFoce");
}

void GeneralizedSpringDamper::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  DualRigidBodyLink::setDynamicSystemSolver(sys);
  LinkDetail::handOn(func, sys);
}

void GeneralizedSpringDamper::initializeUsingXML(xercesc::DOMElement *element) {
  DualRigidBodyLink::initializeUsingXML(element);
  setGeneralizedForceFunction(LinkDetail::createRequired<ForceLaw>(element, "generalizedForceFunction"));
  l0 = LinkDetail::requiredDouble(element, "generalizedUnloadedLength");
}

void GeneralizedSpringDamper::init(InitStage stage, const InitConfigSet &config) {
  // Once this check has passed, the force update can dereference func without testing it.
  if (stage == preInit && !func) throwError("No generalized force function is given!");
  // The force update reads and writes entry 0 alone, so further degrees of freedom would go
  // without force.
  if (stage == unknownStage && body[0]->getGeneralizedVelocitySize() != 1) throwError("rigid bodies must have 1 dof!");
  DualRigidBodyLink::init(stage, config);
  if (func) func->init(stage, config);
}

void GeneralizedSpringDamper::updateGeneralizedForces() {
  const double v = evalGeneralizedRelativeVelocity()(0);
  const double x = evalGeneralizedRelativePosition()(0);
  // With l0 = 0.1, x = 0.3, v = 0 and a law of 100 times the deflection, lambda(0) = -20, which
  // pulls back towards l0.
  lambda(0) = -(*func)(x - l0, v);
  updla = false;
}

// ---- GeneralizedElasticConnection --------------------------------------------------------

GeneralizedElasticConnection::GeneralizedElasticConnection(const std::string &name) : DualRigidBodyLink(name) {}

GeneralizedElasticConnection::~GeneralizedElasticConnection() { delete func; }

void GeneralizedElasticConnection::setGeneralizedForceFunction(ForceLaw *f) {
  LinkDetail::install(func, f, this, "GeneralizedForce");
}

void GeneralizedElasticConnection::setDynamicSystemSolver(DynamicSystemSolver *sys) {
  DualRigidBodyLink::setDynamicSystemSolver(sys);
  LinkDetail::handOn(func, sys);
}

void GeneralizedElasticConnection::initializeUsingXML(xercesc::DOMElement *element) {
  DualRigidBodyLink::initializeUsingXML(element);
  setGeneralizedForceFunction(LinkDetail::createRequired<ForceLaw>(element, "generalizedForceFunction"));
}

void GeneralizedElasticConnection::init(InitStage stage, const InitConfigSet &config) {
  if (stage == preInit && !func) throwError("No generalized force function is given!");
  // The law's result fills lambda, so its length must equal the number of velocities of body[0].
  if (stage == unknownStage && func->getRetSize().first != body[0]->getGeneralizedVelocitySize())
    throwError("Size of generalized forces does not match!");
  DualRigidBodyLink::init(stage, config);
  if (func) func->init(stage, config);
}

void GeneralizedElasticConnection::updateGeneralizedForces() {
  LinkDetail::negatedLaw(*this, *func, lambda);
  updla = false;
}

} // namespace Jorvak
