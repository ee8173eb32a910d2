#ifndef GLIMRA_CUBE_H
#define GLIMRA_CUBE_H

#include "visualisation/rigid_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! A cube of edge length `length` (child element `length`, required).
class GLIMRA_EXPORT Cube : public RigidBody {
    friend class ObjectFactory;

  protected:
    Cube();
    Cube(const Cube &) = default;
    ~Cube() override;

  public:
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element and `length`; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    double getLength() const { return length; }
    void setLength(double l) { length = l; }

  protected:
    double length{1};
};

}

#endif
