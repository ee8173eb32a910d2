#ifndef JORVAK_CONSTRAINTS_GENERALIZED_CONSTRAINT_H
#define JORVAK_CONSTRAINTS_GENERALIZED_CONSTRAINT_H

// Constraints acting directly on the generalized coordinates of rigid bodies.
// GeneralizedConstraint holds the support frame handed to its inverse-kinetics link;
// GeneralizedDualConstraint relates a dependent body to an optional independent one.

#include <string>

#include "kernel/constraints/constraint.h"
#include "kernel/core/function.h"
#include "kernel/core/object_factory.h"

namespace Jorvak {

class Frame;
class RigidBody;
class DualRigidBodyLink;
class RigidBodyLink;

class JORVAK_EXPORT GeneralizedConstraint : public MechanicalConstraint {
 public:
  explicit GeneralizedConstraint(const std::string &name) : MechanicalConstraint(name) {}
  ~GeneralizedConstraint() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  // Reads the optional supportFrame reference.
  void initializeUsingXML(xercesc::DOMElement *element) override;
  virtual void setSupportFrame(Frame *frame) { support = frame; }
  Frame *getSupportFrame() const { return support; }

 protected:
  Frame *support{nullptr};
  std::string saved_supportFrame;
};

class JORVAK_EXPORT GeneralizedDualConstraint : public GeneralizedConstraint {
 public:
  explicit GeneralizedDualConstraint(const std::string &name) : GeneralizedConstraint(name) {}
  ~GeneralizedDualConstraint() override;
  void init(InitStage stage, const InitConfigSet &config) override;
  // Reads dependentRigidBody (required) and independentRigidBody (optional).
  void initializeUsingXML(xercesc::DOMElement *element) override;
  void setDependentRigidBody(RigidBody *body) { bd = body; }
  void setIndependentRigidBody(RigidBody *body) { bi = body; }
  RigidBody *getDependentRigidBody() const { return bd; }
  RigidBody *getIndependentRigidBody() const { return bi; }

 protected:
  // With an independent body: an error unless it has at least `needed` generalized
  // positions (the position updates read that many of them).
  void checkIndependentPositions(int needed);
  // bi's JRel into the leading block of bd's JRel; the other columns keep their values.
  void copyIndependentJacobian();
  // The inverse-kinetics link of a dual constraint: connected to (bi, bd), or to bd alone,
  // with the support frame.
  void connectLink(DualRigidBodyLink *l);
  // With an independent body: its JRel into bd's (copyIndependentJacobian) and its jRel
  // added to j.
  void addIndependentAccelerationTerm(talvix::VecV &j);
  // With an independent body: the leading entries of its qRel (respectively uRel) added to v.
  void addIndependentPosition(talvix::VecV &v);
  void addIndependentVelocity(talvix::VecV &v);

  RigidBody *bd{nullptr};
  RigidBody *bi{nullptr};
  std::string saved_IndependentBody, saved_DependentBody;
};

// The reference path of the child `name` of element (its attribute "ref"); empty when the
// child or the attribute is missing.
JORVAK_EXPORT std::string readBodyReference(xercesc::DOMElement *element, const char *name);

// The function of signature Sig that the first child element of element describes; an
// element without a child is an error located at it.
template <class Sig>
Function<Sig> *readConstraintFunction(xercesc::DOMElement *element) {
  auto *child = element->getFirstElementChild();
  if (!child) throw Plexary::DOMEvalException("A function element is expected here.", element);
  return ObjectFactory::createAndInit<Function<Sig>>(child);
}

} // namespace Jorvak

#endif
