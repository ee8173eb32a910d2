#include "viewer/objects/group_building.h"

#include <memory>
#include "viewer/objects/body.h"
#include "viewer/objects/group.h"
#include <Inventor/nodes/SoSeparator.h>
#include "viewer/objects/object_factory.h"
#include "viewer/scene/utils.h"
#include "visualisation/group.h"

namespace GlimraGUI {

GroupBuilding::GroupBuilding(Group *top) { push(top); }

void GroupBuilding::push(Group *group) { building.push_back({group, 0, group->getVisualGroup()->getObjects().size()}); }

bool GroupBuilding::step() {
  while (!building.empty() && (!building.back().group || building.back().next >= building.back().end))
    building.pop_back();
  if (building.empty())
    return false;
  Building &at = building.back();
  const std::shared_ptr<Glimra::Object> child = at.group->getVisualGroup()->getObjects()[at.next++];
  auto childGroup = std::dynamic_pointer_cast<Glimra::Group>(child);
  if (childGroup && childGroup->getObjects().empty())
    return true; // an empty group is not shown
  Group::ChildrenLater later;
  Object *made = ObjectFactory::create(child, at.group, at.group->getObjectSeparator(), -1);
  if (auto *group = dynamic_cast<Group *>(made)) {
    push(group);
    return true;
  }
  // Each body shows the current frame as it is made (a compound with its parts): the
  // finished group needs no change of the frame that every body of the scene would answer.
  if (made)
    Utils::visitTreeWidgetItems<Object *>(made, [](Object *o) {
      if (auto *body = dynamic_cast<Body *>(o))
        body->showFrame();
    });
  return true;
}

}
