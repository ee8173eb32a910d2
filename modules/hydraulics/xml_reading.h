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
  Jorvak::requireEntriesWithin(e, points, 0, 1);
  return points;
}

} // namespace JorvakHydraulics

#endif
