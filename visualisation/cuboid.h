#ifndef GLIMRA_CUBOID_H
#define GLIMRA_CUBOID_H

#include <vector>
#include "visualisation/rigid_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! A box with the edge lengths `length` along x, y and z (child element `length`, three
//! numbers, required).
class GLIMRA_EXPORT Cuboid : public RigidBody {
    friend class ObjectFactory;

  protected:
    Cuboid();
    Cuboid(const Cuboid &) = default;
    ~Cuboid() override;

  public:
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element and `length`; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    std::vector<double> getLength() const { return length; }
    void setLength(double x, double y, double z) { length = {x, y, z}; }
    //! Throws std::runtime_error "the dimension does not match" unless l has 3 values.
    void setLength(const std::vector<double> &l);

  protected:
    std::vector<double> length;
};

}

#endif
