#ifndef GLIMRA_INVISIBLE_BODY_H
#define GLIMRA_INVISIBLE_BODY_H

#include "visualisation/rigid_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! A rigid body that moves but draws no shape.
class GLIMRA_EXPORT InvisibleBody : public RigidBody {
    friend class ObjectFactory;

  protected:
    InvisibleBody();
    InvisibleBody(const InvisibleBody &) = default;
    ~InvisibleBody() override;

  public:
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
};

}

#endif
