/*
 * Ties a body to its group in the data file and reads and writes the drawing attributes shared by
 * all bodies. The group is made or opened below the parent's data group, so the parent must have
 * its group first. Derived classes call these methods before handling their own series and child
 * elements.
 */
#include "visualisation/body.h"

#include <stdexcept>
#include "timeseries/file.h"
#include "timeseries/group.h"
#include "visualisation/group.h"
#include "visualisation/xml_reading.h"

using namespace xercesc;

namespace Glimra {

Body::Body() : outLine("true"), shilouetteEdge("false") {}

Body::~Body() = default;

void Body::createHDF5File() {
  // The parent is held weakly, so an expired one ends here in the same exception as a parent
  // without a data group.
  auto p = parent.lock();
  if (!p || !p->getHDF5Group())
    throw std::runtime_error("The body " + name + " has no parent group with HDF5 data.");
  checkName(name);
  setDataGroup(p->getHDF5Group()->createChildObject<H5::Group>(name)(), p->getDataFile());
}

void Body::openHDF5File() {
  // Drops the group of an earlier opening first, so that the early return below cannot leave stale
  // data attached.
  setDataGroup(nullptr, {});
  auto p = parent.lock();
  // Without a parent data group (its own failure was reported there), and below the first
  // level for environment objects, there is no data to be had: no warning.
  if (!p || !p->getHDF5Group() || (getEnvironment() && !p->getParent().expired())) {
    msg(Debug) << "Unable to open the HDF5 Group '" << name << "'. Using 0 for all data." << std::endl;
    return;
  }
  try {
    setDataGroup(p->getHDF5Group()->openChildObject<H5::Group>(name), p->getDataFile());
  } catch (...) {
    // Any failure ends in the state without data, and reading goes on with the other bodies.
    setDataGroup(nullptr, {});
    warnNoData("Unable to open the HDF5 Group '" + name + "'.");
  }
}

void Body::initializeUsingXML(DOMElement *element) {
  Object::initializeUsingXML(element);
  auto e = Plexary::wrapElement(element);
  if (e->hasAttribute("outLine")) {
    auto v = e->getAttribute("outLine");
    // Only the words that differ from the constructor's default are tested: outLine starts as true
    // and shilouetteEdge as false. Other text, such as outLine="no", changes nothing.
    if (v == "false" || v == "0")
      outLine = "false";
  }
  if (e->hasAttribute("shilouetteEdge")) {
    auto v = e->getAttribute("shilouetteEdge");
    if (v == "true" || v == "1")
      shilouetteEdge = "true";
  }
  if (e->hasAttribute("drawMethod")) {
    auto v = e->getAttribute("drawMethod");
    if (v == "filled")
      drawMethod = filled;
    else if (v == "lines")
      drawMethod = lines;
    else if (v == "points")
      drawMethod = points;
  }
  if (e->hasAttribute("pointSize")) {
    // std::stod stops at the first character that does not fit, so "2.5px" is read as 2.5, while
    // text without a leading number throws.
    pointSize = std::stod(e->getAttribute("pointSize"));
    Detail::warnIfNegativeAttribute(element, "pointSize", pointSize);
  }
  if (e->hasAttribute("lineWidth")) {
    lineWidth = std::stod(e->getAttribute("lineWidth"));
    Detail::warnIfNegativeAttribute(element, "lineWidth", lineWidth);
  }
}

DOMElement *Body::writeXMLFile(DOMNode *parentNode) {
  DOMElement *element = Object::writeXMLFile(parentNode);
  auto e = Plexary::wrapElement(element);
  e->setAttribute("outLine", outLine);
  e->setAttribute("shilouetteEdge", shilouetteEdge);
  // Indexed by DrawStyle, so the order must match the enum; a value outside it is written as
  // "filled".
  static const char *const drawMethodText[] = {"filled", "lines", "points"};
  e->setAttribute("drawMethod", std::string(drawMethod >= filled && drawMethod <= points ? drawMethodText[drawMethod] : "filled"));
  e->setAttribute("pointSize", Plexary::Detail::toXMLText(pointSize));
  e->setAttribute("lineWidth", Plexary::Detail::toXMLText(lineWidth));
  // The element is returned so that derived classes can add their own attributes and children.
  return element;
}

}
