#ifndef GLIMRA_FRAME_H
#define GLIMRA_FRAME_H

#include "visualisation/rigid_body.h"
#include "visualisation/export.h"

namespace Glimra {

//! An axes cross: three axes of length `size`; `offset` places the cross along its axes
//! (child elements `size` and `offset`, numbers, both 1 when absent).
class GLIMRA_EXPORT Frame : public RigidBody {
    friend class ObjectFactory;

  protected:
    Frame();
    Frame(const Frame &) = default;
    ~Frame() override;

  public:
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element, `size` and `offset`; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    double getSize() const { return size; }
    void setSize(double s) { size = s; }
    double getOffset() const { return offset; }
    void setOffset(double o) { offset = o; }

  protected:
    double size{1};
    double offset{1};
};

}

#endif
