#ifndef GLIMRA_POLYGON_POINT_H
#define GLIMRA_POLYGON_POINT_H

// A point of a planar polygon contour and the contour's XML text: "[ x, y, border; ... ]".

#include <memory>
#include <vector>
#include <xercesc/dom/DOMElement.hpp>
#include "visualisation/export.h"

namespace Glimra {

class PolygonPoint;
//! A polygon in order; shapes that hold it share it with whoever made it.
using Contour = std::shared_ptr<std::vector<std::shared_ptr<PolygonPoint>>>;

class GLIMRA_EXPORT PolygonPoint {
  public:
    static std::shared_ptr<PolygonPoint> create(double x, double y, int b) {
      return std::shared_ptr<PolygonPoint>(new PolygonPoint(x, y, b), &deleter);
    }
    static void deleter(PolygonPoint *p) { delete p; }

    double getXComponent() const { return x; }
    double getYComponent() const { return y; }
    //! 1 marks a sharp edge of the shape at this point; the surface is smooth elsewhere.
    int getBorderValue() const { return b; }

    //! Reads a contour from the text of `element`: "[" rows ";" "]", each row "x, y, border"
    //! (further numbers are ignored; the border value is truncated toward zero). A text of
    //! only brackets and blanks is the empty contour. A text that is no matrix, a row of
    //! fewer than three numbers and a border value outside int throw
    //! Plexary::DOMEvalException at the element.
    static Contour initializeUsingXML(const xercesc::DOMElement *element);
    //! Appends {GLIMRA}contour with the contour's text ("[  ]" for no points) to `parent`.
    static void serializePolygonPointContour(xercesc::DOMElement *parent, const Contour &contour);

  private:
    PolygonPoint(double x_, double y_, int b_) : x(x_), y(y_), b(b_) {}
    ~PolygonPoint() = default;
    double x, y;
    int b;
};

}

#endif
