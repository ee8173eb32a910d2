#ifndef GLIMRA_COMPOUND_RIGID_BODY_H
#define GLIMRA_COMPOUND_RIGID_BODY_H

#include <memory>
#include <string>
#include <vector>
#include "visualisation/export.h"
#include "visualisation/rigid_body.h"

namespace Glimra {

//! A rigid body made of rigid bodies: the members are placed once in the compound's local
//! frame and move with it. Only the compound has a series; its members have none.
class GLIMRA_EXPORT CompoundRigidBody : public RigidBody, public std::enable_shared_from_this<CompoundRigidBody> {
    friend class ObjectFactory;

  protected:
    CompoundRigidBody();
    //! The copy shares the member objects of its source (which still name the source).
    CompoundRigidBody(const CompoundRigidBody &) = default;
    ~CompoundRigidBody() override;

  public:
    //! Reads the rigid body's part, the attribute `expand` and, as members, every element
    //! after the last rigid-body child (scaleFactor, initialRotation, ... in that order of
    //! preference; all children when none of them is present).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element, `expand` and the members inside it; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    //! Adds a member. Throws std::runtime_error "the object to be added must have a name",
    //! "a object of the same name already exists", or for a name that is no plain name
    //! ("/" inside, "." or ".."); std::bad_weak_ptr when this compound is not held by a
    //! shared pointer (the member then stays appended).
    void addRigidBody(const std::shared_ptr<RigidBody> &body);
    const std::vector<std::shared_ptr<RigidBody>> &getRigidBodies() { return rigidBody; }

    bool getExpand() const { return expand == "true"; }
    void setExpand(bool b) { expand = b ? "true" : "false"; }

  protected:
    std::string expand;
    std::vector<std::shared_ptr<RigidBody>> rigidBody;
};

}

#endif
