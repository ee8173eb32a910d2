/*
 * Shows a compound rigid body as one moving body with its parts as child items. The constructor
 * makes a viewer object for each part below this item and inside bodySeparator, the branch that
 * also receives parts added later. For each frame, update leaves the placement to RigidBody and
 * then hands the colour value of the same row to the parts. A part created from the dialog goes
 * through addNewChild, whose callback stores it in the compound.
 */
#include "viewer/objects/compound_rigid_body.h"

#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoSeparator.h>
#include "viewer/scene/scene_context.h"
#include "viewer/objects/object_factory.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/scene/utils.h"
#include "visualisation/compound_rigid_body.h"
#include "visualisation/cube.h"
#include "visualisation/cuboid.h"
#include "visualisation/cylinder.h"
#include "visualisation/frame.h"
#include "visualisation/grid.h"
#include "visualisation/invisible_body.h"
#include "visualisation/object_factory.h"
#include "visualisation/sphere.h"

namespace GlimraGUI {

CompoundRigidBody::CompoundRigidBody(const std::shared_ptr<Glimra::Object> &obj, QTreeWidgetItem *parentItem,
                                     SoGroup *soParent, int ind)
    : RigidBody(obj, parentItem, soParent, ind),
      visualCompound(std::static_pointer_cast<Glimra::CompoundRigidBody>(obj)) {
  setIconFile("compoundrigidbody.svg");
  // The expanded state belongs to the tree widget, so it can only be set on an item that is
  // already in one.
  if (treeWidget())
    setExpanded(visualCompound->getExpand());
  for (const auto &child : visualCompound->getRigidBodies())
    ObjectFactory::create(child, this, bodySeparator, -1);
}

CompoundRigidBody::~CompoundRigidBody() { visualCompound.reset(); }

double CompoundRigidBody::update() {
  // Without rows there is no row[7] to read below, so this returns first.
  if (visualRigidBody->getRows() == 0)
    return 0;
  const double t = RigidBody::update();
  const double color = row[7]; // the row just shown
  // A part whose hue is below 0 follows the compound's colour value; a part with a hue of 0 or
  // more keeps its own. The protected diffuseColor is reachable because DynamicColoredBody
  // declares this class a friend.
  for (int i = 0; i < childCount(); ++i)
    if (auto *body = dynamic_cast<DynamicColoredBody *>(child(i)); body && body->diffuseColor[0] < 0)
      body->setColor(color);
  return t;
}

QString CompoundRigidBody::getInfo() { return RigidBody::getInfo() + childCountInfo(); }

void CompoundRigidBody::createProperties() {
  RigidBody::createProperties();
  // The action works on the owner it is given, not on a captured this; an owner of another class
  // gives a null cast and nothing happens.
  addNewChildAction("Create new RigidBody", [](Object *owner) {
    if (auto *c = dynamic_cast<CompoundRigidBody *>(owner))
      c->newRigidBodySlot();
  });
  if (!clone)
    properties->updateHeader();
}

const std::vector<Utils::FactoryEntry> &CompoundRigidBody::offeredBodies() {
  // A class added here must derive from Glimra::RigidBody, because newRigidBodySlot casts the new
  // object without a check.
  static const std::vector<Utils::FactoryEntry> table = {
    Utils::factoryEntry<Glimra::Cube>("Cube", "cube.svg"),
    Utils::factoryEntry<Glimra::Cuboid>("Cuboid", "cuboid.svg"),
    Utils::factoryEntry<Glimra::Frame>("Frame", "frame.svg"),
    Utils::factoryEntry<Glimra::Grid>("Grid", "invisiblebody.svg"),
    Utils::factoryEntry<Glimra::InvisibleBody>("InvisibleBody", "invisiblebody.svg"),
    Utils::factoryEntry<Glimra::Sphere>("Sphere", "sphere.svg"),
    Utils::factoryEntry<Glimra::Cylinder>("Cylinder", "cylinder.svg"),
  };
  return table;
}

void CompoundRigidBody::newRigidBodySlot() {
  std::vector<std::string> names;
  for (const auto &body : visualCompound->getRigidBodies())
    names.push_back(body->getName());
  addNewChild(offeredBodies(), names, "Create new RigidBody", bodySeparator,
              [this](const std::shared_ptr<Glimra::Object> &obj) {
                // Every offered class is a rigid body.
                visualCompound->addRigidBody(std::static_pointer_cast<Glimra::RigidBody>(obj));
              });
}

}
