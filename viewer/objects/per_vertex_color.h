// Colours per vertex or control point from a colour value each: the hue runs from blue (2/3)
// at the minimal value to red (0) at the maximal one; saturation and value stay the material's.
#ifndef GLIMRAGUI_PER_VERTEX_COLOR_H
#define GLIMRAGUI_PER_VERTEX_COLOR_H

#include <Inventor/SbColor.h>
#include "viewer/scene/export.h"

class SoMaterial;

namespace GlimraGUI {

// The hue of value: 2/3 below minimal, 0 above maximal, linear between. Equal limits would
// divide by zero: every value then counts as the minimal one (blue).
GLIMRAGUI_EXPORT double valueHue(double value, double minimal, double maximal);

// Writes the per-vertex colours of a material in place, notifying each list once: diffuse
// colour k = HSV(h, s, v), specular colour k = HSV(h, 0.7 s, v), with s and v those of the
// material's first diffuse colour. Lists sized by the caller; allocates nothing.
class GLIMRAGUI_EXPORT VertexColorWriter {
  public:
    // fixedHue >= 0 colours every vertex alike; a negative one maps the values.
    VertexColorWriter(SoMaterial *material, double fixedHue, double minimal, double maximal);
    ~VertexColorWriter();
    VertexColorWriter(const VertexColorWriter &) = delete;
    VertexColorWriter &operator=(const VertexColorWriter &) = delete;
    void set(int k, double value) {
      const auto h = static_cast<float>(fixedHue >= 0 ? fixedHue : valueHue(value, minimal, maximal));
      diffuse[k].setHSVValue(h, s, v);
      specular[k].setHSVValue(h, specularS, v);
    }

  private:
    SoMaterial *material;
    double fixedHue, minimal, maximal;
    float s, v, specularS;
    SbColor *diffuse, *specular;
};

}

#endif
