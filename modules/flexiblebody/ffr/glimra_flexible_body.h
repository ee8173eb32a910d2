#ifndef JORVAK_FLEXIBLEBODY_FFR_GLIMRA_FLEXIBLE_BODY_H
#define JORVAK_FLEXIBLEBODY_FFR_GLIMRA_FLEXIBLE_BODY_H

// The visualisation settings of FFR bodies: a dynamic coloured body whose colour
// representations are the twelve nodal values of the FFR bodies (none, the displacements,
// the stresses, the equivalent stress), and the settings of the body read from an input
// data file, which also choose whether points, lines or faces are drawn.

#include <memory>

#include "kernel/utils/glimra_settings.h"
#include "modules/flexiblebody/export.h"

namespace Glimra {
class FlexibleBody;
}

namespace JorvakFlexibleBody {

class GlimraFlexibleBody : public Jorvak::GlimraDynamicColoredBody {
 public:
  GlimraFlexibleBody(unsigned int colorRepresentation = 0, double minimalColorValue = 0, double maximalColorValue = 1,
                     const talvix::Vec3 &diffuseColor = talvix::Vec3({-1, 1, 1}), double transparency = 0,
                     double pointSize = 0, double lineWidth = 0);
};

class GlimraExternalFlexibleFfrBody : public GlimraFlexibleBody {
 public:
  enum Visualization { points = 0, lines, faces };

  GlimraExternalFlexibleFfrBody() = default;
  // The dynamic coloured body's settings, then `visualization` ("points", "lines",
  // "faces"; quoted).
  void initializeUsingXML(xercesc::DOMElement *element);
  // A new point, line or face set with these settings; its vertices are the owner's.
  std::shared_ptr<Glimra::FlexibleBody> createGlimra() const;
  Visualization getVisualization() const { return visualization; }

 private:
  Visualization visualization{points};
};

} // namespace JorvakFlexibleBody

#endif
