#ifndef JORVAK_HYDRAULICS_XML_READING_H
#define JORVAK_HYDRAULICS_XML_READING_H

// Reading the children of hydraulic elements (all in the hydraulics namespace); every
// failure is located at the element read, a missing required child at its parent. Private
// to the module's sources.

#include "kernel/core/admissible.h"
#include "kernel/core/namespaced_xml.h"
#include "modules/hydraulics/namespace.h"

namespace JorvakHydraulics {

using Xml = Jorvak::NamespacedXml<hydraulicsNamespace>;

//! Points along a line as fractions of its length, each in [0, 1]; the entry named (1-based).
inline talvix::Vec relativePoints(xercesc::DOMElement *e) {
  const talvix::Vec points = Plexary::wrapElement(e)->getText<talvix::Vec>();
  for (int k = 0; k < points.size(); ++k)
    if (!(points(k) >= 0 && points(k) <= 1))
      Jorvak::refuseAt(e, "entry " + std::to_string(k + 1) + " must lie in [0, 1] (a fraction of the line's length), not " +
                            Jorvak::admissibleText(points(k)));
  return points;
}

} // namespace JorvakHydraulics

#endif
