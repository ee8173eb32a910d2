#ifndef GLIMRA_EXTRUSION_H
#define GLIMRA_EXTRUSION_H

#include <vector>
#include "visualisation/export.h"
#include "visualisation/polygon_point.h"
#include "visualisation/rigid_body.h"

namespace Glimra {

//! A prism: planar contours extruded by `height`; the winding rule (as the GLU tessellator
//! has it) decides which regions of overlapping contours are inside.
class GLIMRA_EXPORT Extrusion : public RigidBody {
    friend class ObjectFactory;

  public:
    enum WindingRule { odd, nonzero, positive, negative, absGEqTwo };

  protected:
    Extrusion();
    Extrusion(const Extrusion &) = default;
    ~Extrusion() override;

  public:
    //! Reads the rigid body's part, `windingRule` (a quoted name; an unknown name keeps the
    //! rule), `height`, and every element after `height` as one contour, appended.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes the rigid body's element, `windingRule`, `height` and one `contour` per
    //! contour; returns the element.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    WindingRule getWindingRule() const { return windingRule; }
    void setWindingRule(WindingRule w) { windingRule = w; }
    double getHeight() const { return height; }
    void setHeight(double h) { height = h; }
    void addContour(const Contour &c) { contours.push_back(c); }
    void clearContours() { contours.clear(); }
    std::vector<Contour> &getContours() { return contours; }

  protected:
    WindingRule windingRule{odd};
    double height{1};
    std::vector<Contour> contours;
};

}

#endif
