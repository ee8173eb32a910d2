// A body with a material and a colour that follows a data value mapped onto a hue scale between
// a minimal (blue) and a maximal (red) colour value.
#ifndef GLIMRAGUI_DYNAMIC_COLORED_BODY_H
#define GLIMRAGUI_DYNAMIC_COLORED_BODY_H

#include <limits>
#include <vector>
#include "viewer/objects/body.h"
#include "viewer/scene/export.h"

class SoBaseColor;
class SoMaterial;

namespace Glimra {
class DynamicColoredBody;
}

namespace GlimraGUI {

class GLIMRAGUI_EXPORT DynamicColoredBody : public Body {
    Q_OBJECT
    friend class CompoundRigidBody;

  public:
    // perVertexColor: a material binding per vertex in place of the base colour (dynamic NURBS
    // and flexible bodies).
    DynamicColoredBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem, SoGroup *soParent,
                       int ind, bool perVertexColor);
    ~DynamicColoredBody() override;

    // Maps value to a hue (minimal value blue, maximal red); nothing when unchanged. Equal
    // minimal and maximal values give the hue of the minimal one. Not for per-vertex colours.
    void setColor(double value);
    // New hue for the base colour and the material, each keeping its saturation and value.
    void setHueColor(double hue);
    QString getInfo() override;

    double getColorValue() const { return colorValue; }
    // The diffuse colour taken at construction (a hue below 0: the colour follows the data).
    const std::vector<double> &getDiffuseColor() const { return diffuseColor; }
    // The hue in [0, 2/3] that setColor gives value (exposed for the shapes that colour parts).
    double hueOfValue(double value) const;

  protected:
    void createProperties() override;

    double minimalColorValue;
    double maximalColorValue;
    SoMaterial *materialNode;
    SoBaseColor *baseColorNode{nullptr};
    std::vector<double> diffuseColor;
    double colorValue{0};
    double lastColorValue{std::numeric_limits<double>::quiet_NaN()};
    std::shared_ptr<Glimra::DynamicColoredBody> visualColoredBody;
};

}

#endif
