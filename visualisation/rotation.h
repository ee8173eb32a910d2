#ifndef GLIMRA_ROTATION_H
#define GLIMRA_ROTATION_H

#include "visualisation/export.h"
#include "visualisation/polygon_point.h"
#include "visualisation/rigid_body.h"

namespace Glimra {

//! A solid of revolution: the contour (x: distance from the axis, y: position along it)
//! turned about the body's y axis from `startAngle` to `endAngle` (radians).
class GLIMRA_EXPORT Rotation : public RigidBody {
    friend class ObjectFactory;

  protected:
    Rotation();
    Rotation(const Rotation &) = default;
    ~Rotation() override;

  public:
    //! Reads the rigid body's part, the optional angles and the optional `contour` (an
    //! object written without contour reads back without one).
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes `startAngle`, `endAngle` and, when set, `contour`; returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    double getStartAngle() const { return startAngle; }
    void setStartAngle(double a) { startAngle = a; }
    double getEndAngle() const { return endAngle; }
    void setEndAngle(double a) { endAngle = a; }
    void setAngle(double start, double end) { startAngle = start; endAngle = end; }
    const Contour &getContour() const { return contour; }
    void setContour(const Contour &c) { contour = c; }

  protected:
    double startAngle{0};
    double endAngle{6.283185307179586};
    Contour contour;
};

}

#endif
