#ifndef GLIMRA_CYLINDER_H
#define GLIMRA_CYLINDER_H

#include "visualisation/rigid_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! A cylinder of radius `radius` and height `height`.
class GLIMRA_EXPORT Cylinder : public RigidBody {
    friend class ObjectFactory;

  protected:
    Cylinder();
    Cylinder(const Cylinder &) = default;
    ~Cylinder() override;

  public:
    //! Reads the rigid body's part and every parameter child (all required).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element and the parameters; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    double getRadius() const { return radius; }
    void setRadius(double v) { radius = v; }
    double getHeight() const { return height; }
    void setHeight(double v) { height = v; }

  protected:
    double radius{1};
    double height{1};
};

}

#endif
