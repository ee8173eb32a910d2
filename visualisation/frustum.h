#ifndef GLIMRA_FRUSTUM_H
#define GLIMRA_FRUSTUM_H

#include "visualisation/rigid_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! A frustum along z: base circle (radius `baseRadius`) at z = -height, top circle at z = 0; nonzero inner radii make it a tube.
class GLIMRA_EXPORT Frustum : public RigidBody {
    friend class ObjectFactory;

  protected:
    Frustum();
    Frustum(const Frustum &) = default;
    ~Frustum() override;

  public:
    //! Reads the rigid body's part and every parameter child (all required).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element and the parameters; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    double getBaseRadius() const { return baseRadius; }
    void setBaseRadius(double v) { baseRadius = v; }
    double getTopRadius() const { return topRadius; }
    void setTopRadius(double v) { topRadius = v; }
    double getHeight() const { return height; }
    void setHeight(double v) { height = v; }
    double getInnerBaseRadius() const { return innerBaseRadius; }
    void setInnerBaseRadius(double v) { innerBaseRadius = v; }
    double getInnerTopRadius() const { return innerTopRadius; }
    void setInnerTopRadius(double v) { innerTopRadius = v; }

  protected:
    double baseRadius{1};
    double topRadius{1};
    double height{2};
    double innerBaseRadius{0};
    double innerTopRadius{0};
};

}

#endif
