/*
 * Reads a group tree without recursion, so that each call of step() does one small piece of work.
 * Two stacks hold the place reached: `reading` walks the elements of the description and builds
 * the objects, and once it is empty `opening` walks the finished objects and opens their data.
 * describedBy() must come before the first step(), which dereferences the document.
 */
#include "visualisation/group_reading.h"

#include <utility>
#include "visualisation/group.h"
#include "xmlhelper/dom.h"

using namespace xercesc;

namespace Glimra {

std::shared_ptr<DOMDocument> GroupReading::parse(const std::string &xmlFile) {
  return Plexary::DOMParser::create()->parse(xmlFile, nullptr, false);
}

GroupReading::GroupReading(std::shared_ptr<Group> group_) : group(std::move(group_)) { group->openDataFileToRead(); }

bool GroupReading::describedBy(std::shared_ptr<DOMDocument> document) {
  doc = std::move(document);
  group->takeDescription(*doc);
  return !group->runMarksDiffer();
}

bool GroupReading::step() {
  if (!started) {
    started = true;
    if (group->runMarksDiffer())
      group->dropDataOfAnotherRun();
    DOMElement *root = doc->getDocumentElement();
    group->initializeOwnUsingXML(root);
    reading.push_back({group.get(), root->getFirstElementChild(), {}});
    return true;
  }
  if (!described)
    return readElement();
  return openData();
}

bool GroupReading::readElement() {
  // Finished levels go first: below, the top's `next` is dereferenced and must not be null.
  while (!reading.empty() && !reading.back().next)
    reading.pop_back();
  if (reading.empty()) {
    described = true;
    if (group->isEnvironmentWithoutData())
      return false;
    if (auto p = group->parent.lock())
      group->openOwnDataGroup(*p);
    // Without a data group `opening` stays empty, and the next step ends the reading.
    if (group->getHDF5Group())
      opening.push_back({group.get(), 0});
    return true;
  }
  Reading &at = reading.back();
  DOMElement *child = at.next;
  // Moved on before the child is read, as the push_back below may reallocate `reading` and leave
  // `at` dangling.
  at.next = child->getNextElementSibling();
  std::shared_ptr<Object> object = Group::objectOf(child);
  if (!object)
    return true;
  // A group's children are read in steps of their own, after it.
  if (auto childGroup = std::dynamic_pointer_cast<Group>(object)) {
    childGroup->initializeOwnUsingXML(child);
    at.group->adoptRead(object, child, at.names);
    reading.push_back({childGroup.get(), child->getFirstElementChild(), {}});
    return true;
  }
  object->initializeUsingXML(child);
  at.group->adoptRead(object, child, at.names);
  return true;
}

bool GroupReading::openData() {
  while (!opening.empty() && opening.back().next >= opening.back().group->getObjects().size())
    opening.pop_back();
  if (opening.empty())
    return false;
  Opening &at = opening.back();
  // The index advances before the push_back below can invalidate `at`. With two children it goes
  // 0, 1, 2, and at 2 the level is popped.
  const std::shared_ptr<Object> &child = at.group->getObjects()[at.next++];
  if (auto *childGroup = dynamic_cast<Group *>(child.get())) {
    childGroup->openOwnHDF5Group();
    if (childGroup->getHDF5Group())
      opening.push_back({childGroup, 0});
  } else
    child->openHDF5File();
  return true;
}

}
