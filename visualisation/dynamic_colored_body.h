#ifndef GLIMRA_DYNAMIC_COLORED_BODY_H
#define GLIMRA_DYNAMIC_COLORED_BODY_H

// Base of the bodies whose colour can change over time: the HSV diffuse colour (a negative
// hue takes the hue from the colour column of each row, mapped through the colour value
// range), the transparency and a fixed colour value that overrides the colour column.

#include <limits>
#include <vector>
#include "visualisation/body.h"
#include "visualisation/export.h"

namespace Glimra {

class GLIMRA_EXPORT DynamicColoredBody : public Body {
  protected:
    DynamicColoredBody();
    DynamicColoredBody(const DynamicColoredBody &) = default;
    ~DynamicColoredBody() override;

  public:
    //! Reads the body's attributes, then the optional children minimalColorValue,
    //! maximalColorValue, diffuseColor (exactly 3 numbers) and transparency.
    void initializeUsingXML(xercesc::DOMElement *element) override;
    //! Writes minimalColorValue, maximalColorValue, diffuseColor (unless it is the dynamic
    //! default) and transparency after the body's attributes.
    xercesc::DOMElement *writeXMLFile(xercesc::DOMNode *parent) override;

    double getMinimalColorValue() const { return minimalColorValue; }
    void setMinimalColorValue(double v) { minimalColorValue = v; }
    double getMaximalColorValue() const { return maximalColorValue; }
    void setMaximalColorValue(double v) { maximalColorValue = v; }
    //! The colour value written into the colour column of appended rows; NaN: unset.
    double getDynamicColor() const { return dynamicColor; }
    void setDynamicColor(double c) { dynamicColor = c; }
    std::vector<double> getDiffuseColor() const { return diffuseColor; }
    //! Throws std::runtime_error "the dimension does not match" unless hsv has 3 values.
    void setDiffuseColor(const std::vector<double> &hsv);
    void setDiffuseColor(double h, double s, double v) { diffuseColor = {h, s, v}; }
    double getTransparency() const { return transparency; }
    void setTransparency(double t) { transparency = t; }

    //! The hue (0..1) shown for colour value c when the diffuse hue is negative:
    //! 2/3 (blue) at or below the minimal value, 0 (red) at or above the maximal value.
    double hueOfColorValue(double c) const;

  protected:
    double minimalColorValue{0};
    double maximalColorValue{1};
    double dynamicColor{std::numeric_limits<double>::quiet_NaN()};
    std::vector<double> diffuseColor;
    double transparency{0};
};

}

#endif
