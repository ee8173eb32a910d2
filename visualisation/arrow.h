#ifndef GLIMRA_ARROW_H
#define GLIMRA_ARROW_H

// An arrow of a vector quantity (force, moment, velocity, ...): each row holds a point
// and the vector; the viewer draws the vector times `scaleLength` with the heads that
// `type` places, the row's point being the arrow point that `referencePoint` names.

#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>
#include "visualisation/data_series.h"
#include "visualisation/export.h"
#include "visualisation/dynamic_colored_body.h"

namespace Glimra {

class GLIMRA_EXPORT Arrow : public DynamicColoredBody {
    friend class ObjectFactory;

  protected:
    Arrow();
    //! The copy reads the same series as its source but cannot append to it.
    Arrow(const Arrow &) = default;
    ~Arrow() override;

  public:
    enum Type { line = 0, fromHead = 1, toHead = 2, bothHeads = 3, fromDoubleHead = 4, toDoubleHead = 5, bothDoubleHeads = 6 };
    enum ReferencePoint { toPoint = 0, fromPoint = 1, midPoint = 2 };
    static constexpr std::size_t columns = 8;

    //! Creates the body's group and the series "data" of 8 columns labelled Time,
    //! toPoint x/y/z, delta x/y/z, color.
    void createHDF5File() override;
    void openHDF5File() override;
    //! Reads `path`; the children diameter, headDiameter, headLength, type (required),
    //! referencePoint (optional) and scaleLength (required). A missing required child or a
    //! type text without quotes is a Plexary::DOMEvalException at the element.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Returns null.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;
    int getRows() override { return data.rows(); }
    std::vector<double> getRow(int i) override { return data.row(i, columns); }

    //! Appends one row (time, point, vector, color); a dynamic colour replaces the colour
    //! column. Throws std::runtime_error "can not append data to an environment object"
    //! without series and "the dimension does not match" for another length.
    void append(const std::vector<double> &row) {
      data.appendColored<columns>("can not append data to an environment object", row, dynamicColor);
    }

    void setHeadDiameter(double d) { headDiameter = d; }
    double getHeadDiameter() const { return headDiameter; }
    void setHeadLength(double l) { headLength = l; }
    double getHeadLength() const { return headLength; }
    void setDiameter(double d) { diameter = d; }
    double getDiameter() const { return diameter; }
    void setScaleLength(double s) { scaleLength = s; }
    double getScaleLength() const { return scaleLength; }
    void setType(Type t) { type = t; }
    Type getType() const { return type; }
    void setReferencePoint(ReferencePoint r) { referencePoint = r; }
    ReferencePoint getReferencePoint() const { return referencePoint; }
    void setArrowHead(double diameter_, double length_) {
      headDiameter = diameter_;
      headLength = length_;
    }
    void setPath(bool p) { path = p ? "true" : "false"; }
    bool getPath() const { return path == "true"; }

  protected:
    std::string path;
    DataSeries data;
    double headDiameter{0.5};
    double headLength{0.75};
    double diameter{0.25};
    double scaleLength{1};
    Type type{toHead};
    ReferencePoint referencePoint{toPoint};
};

}

#endif
