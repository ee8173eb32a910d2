/*
 * Gives a body its material and recolours it from data values. The constructor puts the colour
 * nodes into objectSeparator; afterwards setColor maps a value to a hue through hueOfValue, and
 * setHueColor writes that hue to the nodes. Saturation and value are read back from the nodes at
 * each change, so they carry over from the colour set at construction. With per-vertex colours
 * there is no base colour node, only a material binding.
 */
#include "viewer/objects/dynamic_colored_body.h"

#include <Inventor/SbColor.h>
#include <Inventor/nodes/SoBaseColor.h>
#include <Inventor/nodes/SoMaterial.h>
#include <Inventor/nodes/SoMaterialBinding.h>
#include <Inventor/nodes/SoSeparator.h>
#include <cmath>
#include "viewer/objects/editors.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/dynamic_colored_body.h"

namespace GlimraGUI {

namespace {

SbColor hsv(float h, float s, float v) {
  SbColor c;
  c.setHSVValue(h, s, v);
  return c;
}

// The colour with hue h, keeping c's saturation and value.
SbColor withHue(const SbColor &c, float h) {
  float hh, s, v;
  // Only the hue is replaced, so a grey or black colour looks the same whatever h is.
  c.getHSVValue(hh, s, v);
  return hsv(h, s, v);
}

}

DynamicColoredBody::DynamicColoredBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                       SoGroup *soParent, int ind, bool perVertexColor)
    : Body(obj, parentItem, soParent, ind),
      visualColoredBody(std::static_pointer_cast<Glimra::DynamicColoredBody>(obj)) {
  minimalColorValue = visualColoredBody->getMinimalColorValue();
  maximalColorValue = visualColoredBody->getMaximalColorValue();
  diffuseColor = visualColoredBody->getDiffuseColor();
  // Guarantees the three components read below and by CompoundRigidBody; missing ones become 0.
  diffuseColor.resize(3, 0);
  // A negative hue only marks a colour that follows the data, so the nodes start at hue 0 until
  // the first setColor.
  const float h = diffuseColor[0] > 0 ? static_cast<float>(diffuseColor[0]) : 0.0f; // NaN counts as 0
  const float s = diffuseColor[1], v = diffuseColor[2];

  materialNode = new SoMaterial;
  objectSeparator->addChild(materialNode);
  materialNode->diffuseColor = hsv(h, s, v);
  materialNode->specularColor = hsv(h, 0.7f * s, v);
  materialNode->transparency = static_cast<float>(visualColoredBody->getTransparency());
  materialNode->shininess = 0.9f;
  if (!perVertexColor) {
    baseColorNode = new SoBaseColor;
    baseColorNode->rgb = hsv(h, s, v);
    objectSeparator->addChild(baseColorNode);
  } else {
    auto *binding = new SoMaterialBinding;
    binding->value = SoMaterialBinding::PER_VERTEX_INDEXED;
    objectSeparator->addChild(binding);
  }
}

DynamicColoredBody::~DynamicColoredBody() = default;

double DynamicColoredBody::hueOfValue(double value) const {
  // Equal minimal and maximal values would divide by zero: every value then maps to the
  // minimal value's colour.
  if (maximalColorValue == minimalColorValue)
    return 2.0 / 3.0;
  // Scales the value to m in 0 to 1 and clamps outside it. For limits 0 and 10, the value 2.5
  // gives m = 0.25 and hue 0.5 (cyan), and 5 gives 1/3 (green). A minimum above the maximum also
  // works, since c is then negative.
  const double c = 1 / (maximalColorValue - minimalColorValue);
  const double m = value * c - minimalColorValue * c;
  if (m < 0)
    return 0.6666666666666666;
  if (m > 1)
    return 0;
  return ((1 - m) + (1 - m)) / 3;
}

void DynamicColoredBody::setColor(double value) {
  // lastColorValue starts as NaN, which equals nothing, so the first call always paints, even for
  // the value 0.
  if (value == lastColorValue)
    return;
  colorValue = lastColorValue = value;
  setHueColor(hueOfValue(value));
}

void DynamicColoredBody::setHueColor(double hue) {
  const float h = static_cast<float>(hue);
  if (baseColorNode)
    baseColorNode->rgb = withHue(baseColorNode->rgb[0], h);
  // One notification for the material (the second write's).
  const SbBool notify = materialNode->enableNotify(false);
  // Written silently; the specular write below announces both. Notification must be restored
  // between the two, or the change would go unnoticed, and it returns to its former state, not
  // simply to on.
  materialNode->diffuseColor = withHue(materialNode->diffuseColor[0], h);
  materialNode->enableNotify(notify);
  materialNode->specularColor = withHue(materialNode->specularColor[0], h);
}

QString DynamicColoredBody::getInfo() {
  return Body::getInfo() + "<hr width=\"10000\"/>" + QString("<b>Color:</b> %1").arg(colorValue);
}

void DynamicColoredBody::createProperties() {
  Body::createProperties();
  if (clone)
    return;
  auto *minValue = new FloatEditor(properties, QIcon(), "Minimal color value");
  minValue->setGlimraParameter(visualColoredBody, &Glimra::DynamicColoredBody::getMinimalColorValue,
                               &Glimra::DynamicColoredBody::setMinimalColorValue);
  auto *maxValue = new FloatEditor(properties, QIcon(), "Maximal color value");
  maxValue->setGlimraParameter(visualColoredBody, &Glimra::DynamicColoredBody::getMaximalColorValue,
                               &Glimra::DynamicColoredBody::setMaximalColorValue);
  auto *diffuse = new ColorEditor(properties, QIcon(), "Diffuse color", true);
  // The typed pointer selects the setter that takes three doubles.
  void (Glimra::DynamicColoredBody::*setDiffuse)(double, double, double) = &Glimra::DynamicColoredBody::setDiffuseColor;
  diffuse->setGlimraParameter(visualColoredBody, &Glimra::DynamicColoredBody::getDiffuseColor, setDiffuse);
  auto *transparency = new FloatEditor(properties, QIcon(), "Transparency value");
  transparency->setRange(0, 1);
  transparency->setStep(0.1);
  transparency->setGlimraParameter(visualColoredBody, &Glimra::DynamicColoredBody::getTransparency,
                                   &Glimra::DynamicColoredBody::setTransparency);
}

}
