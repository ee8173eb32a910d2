/*
 * Maps values to hues and writes them into a material's diffuse and specular lists, which stay
 * open for editing during the writer's lifetime.
 */
#include "viewer/objects/per_vertex_color.h"

#include <Inventor/nodes/SoMaterial.h>

namespace GlimraGUI {

// With limits 0 and 10, the value 2.5 gives c = 0.25 and hue 0.5.
double valueHue(double value, double minimal, double maximal) {
  const double c = maximal == minimal ? 0 : (value - minimal) / (maximal - minimal);
  if (c < 0)
    return 2.0 / 3;
  if (c > 1)
    return 0;
  return (1 - c) * 2 / 3;
}

VertexColorWriter::VertexColorWriter(SoMaterial *material_, double fixedHue_, double minimal_, double maximal_)
    : material(material_), fixedHue(fixedHue_), minimal(minimal_), maximal(maximal_) {
  float h0;
  // Read before any write, since set(0, ...) overwrites this very colour.
  material->diffuseColor[0].getHSVValue(h0, s, v);
  specularS = static_cast<float>(0.7 * s);
  diffuse = material->diffuseColor.startEditing();
  specular = material->specularColor.startEditing();
}

VertexColorWriter::~VertexColorWriter() {
  material->diffuseColor.finishEditing();
  material->specularColor.finishEditing();
  material->diffuseColor.setDefault(false);
  material->specularColor.setDefault(false);
}

}
