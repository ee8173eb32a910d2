#ifndef GLIMRA_SPHERE_H
#define GLIMRA_SPHERE_H

#include "visualisation/rigid_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! A sphere of radius `radius` centred on the origin.
class GLIMRA_EXPORT Sphere : public RigidBody {
    friend class ObjectFactory;

  protected:
    Sphere();
    Sphere(const Sphere &) = default;
    ~Sphere() override;

  public:
    //! Reads the rigid body's part and every parameter child (all required).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element and the parameters; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    double getRadius() const { return radius; }
    void setRadius(double v) { radius = v; }

  protected:
    double radius{1};
};

}

#endif
