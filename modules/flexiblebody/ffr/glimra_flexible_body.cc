/*
 * Supplies the colour names and the drawable object for flexible bodies. The constructor passes
 * the general settings to the base class and then fills in the names; the class for external
 * bodies adds a choice of points, lines or faces. That choice is read from XML first and takes
 * effect when createGlimra builds the matching object.
 */
#include "modules/flexiblebody/ffr/glimra_flexible_body.h"

#include "kernel/core/xml_util.h"
#include "modules/flexiblebody/namespace.h"
#include "visualisation/dynamic_indexed_face_set.h"
#include "visualisation/dynamic_indexed_line_set.h"
#include "visualisation/dynamic_point_set.h"
#include "visualisation/object_factory.h"

using namespace std;

namespace JorvakFlexibleBody {

GlimraFlexibleBody::GlimraFlexibleBody(unsigned int colorRepresentation, double minimalColorValue,
                                       double maximalColorValue, const talvix::Vec3 &diffuseColor, double transparency,
                                       double pointSize, double lineWidth)
    : GlimraDynamicColoredBody(colorRepresentation, minimalColorValue, maximalColorValue, diffuseColor, transparency,
                               pointSize, lineWidth) {
  // Positions count from 0, so "none" is 0 and "equivalentStress" is 11. A name inserted in the
  // middle would move all those after it.
  colorRepresentationNames = {"none",     "xDisplacement", "yDisplacement", "zDisplacement",
                              "totalDisplacement", "xxStress", "yyStress", "zzStress",
                              "xyStress", "yzStress", "zxStress", "equivalentStress"};
}

// The base settings are read first. If the element is absent or its text is none of the three
// words, visualization keeps its value, which is initially points.
void GlimraExternalFlexibleFfrBody::initializeUsingXML(xercesc::DOMElement *element) {
  GlimraDynamicColoredBody::initializeUsingXML(element);
  if (auto *e = Plexary::wrapElement(element)->getFirstElementChildNamed(flexibleBodyNamespace % "visualization")) {
    // Too short for its quotes: refused with its place in the file.
    const string s = Jorvak::getQuotedText(e);
    if (s == "points")
      visualization = points;
    else if (s == "lines")
      visualization = lines;
    else if (s == "faces")
      visualization = faces;
  }
}

shared_ptr<Glimra::FlexibleBody> GlimraExternalFlexibleFfrBody::createGlimra() const {
  shared_ptr<Glimra::FlexibleBody> object;
  if (visualization == points)
    object = Glimra::ObjectFactory::create<Glimra::DynamicPointSet>();
  else if (visualization == lines)
    object = Glimra::ObjectFactory::create<Glimra::DynamicIndexedLineSet>();
  else
    object = Glimra::ObjectFactory::create<Glimra::DynamicIndexedFaceSet>();
  // The settings are applied in one place for all three kinds, through their common base type,
  // which is also the type the body's plot step appends rows to.
  initializeObject(object);
  return object;
}

} // namespace JorvakFlexibleBody
