/*
 * Builds the property widgets of the rigid body shapes and the factory that creates them by index.
 * A simple shape only adds its rows in its constructor, below the rows common to all rigid bodies,
 * and inherits reading and writing. The compound differs: its bodies are direct child elements
 * without a wrapper, so it overrides both and must find where its properties end and its bodies
 * begin. Each compound has a factory of its own, which its entries borrow.
 */
#include "editor/widgets/visualisation/rigid_body_widgets.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/text_list_widget.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/values/vector_widgets.h"
#include "editor/widgets/visualisation/iv_widgets.h"
#include "editor/widgets/visualisation/property_rows.h"
#include "editor/widgets/widget_kinds.h"
#include "editor/widgets/xml_editor_widget.h"

using namespace xercesc;

namespace JorvakGUI {

namespace {
// Unit index 4 is "m", so the values are in metres: a module of "16e-3" starts as 16 mm and a
// width of "5e-2" as 5 cm.
ExtWidget *length(const QString &label, const std::string &xml, const QString &value, bool optional = false) {
  return row(label, scalarChoice(value, lengthUnits(), 4), optional, GLIMRA % xml);
}
// Unlike a length, an angle made here is always optional.
ExtWidget *angle(const QString &label, const std::string &xml, const QString &value) {
  return row(label, scalarChoice(value, angleUnits(), 1), true, GLIMRA % xml);
}

// The contours of an extrusion, each a matrix of points in a contour element of its own.
class ContourFactory : public WidgetFactory {
  public:
    // The index is ignored, as all contours are alike. Each gets a new choice with its own
    // factory, so that one can be removed without touching the others.
    Widget *createWidget(int) override {
      return ownedChoice(new MatRowsVarWidgetFactory(3, 3, UnitLists(3, lengthUnits()), UnitIndices(3, 4), false));
    }
    Plexary::FQN getXMLName(int) const override { return GLIMRA % "contour"; }
};

// The entries of a compound: one choice of kind each, all over the compound's factory.
class BodyChoiceFactory : public WidgetFactory {
  public:
    explicit BodyChoiceFactory(WidgetFactory *bodies_) : bodies(bodies_) {}
    // A plain ChoiceWidget, because ownedChoice() would tie the shared factory's life to this one
    // entry and delete it under the others.
    Widget *createWidget(int) override { return new ChoiceWidget(bodies, QBoxLayout::TopToBottom, 1); }

  private:
    // Borrowed, not owned: the compound that holds the factory must keep it alive longer than the
    // entries.
    WidgetFactory *bodies;
};
}

CubeWidget::CubeWidget(const QString &name, const Plexary::FQN &xmlName) : GLMRRigidBodyWidget(name, xmlName) {
  add(length("Length", "length", "1"));
}

CuboidWidget::CuboidWidget(const QString &name, const Plexary::FQN &xmlName) : GLMRRigidBodyWidget(name, xmlName) {
  add(row("Length", vectorChoice(strToVec("[1;1;1]"), lengthUnits(), 4), false, GLIMRA % "length"));
}

SphereWidget::SphereWidget(const QString &name, const Plexary::FQN &xmlName) : GLMRRigidBodyWidget(name, xmlName) {
  add(length("Radius", "radius", "1"));
}

CylinderWidget::CylinderWidget(const QString &name, const Plexary::FQN &xmlName) : GLMRRigidBodyWidget(name, xmlName) {
  add(length("Radius", "radius", "1"));
  add(length("Height", "height", "1"));
}

FrustumWidget::FrustumWidget(const QString &name, const Plexary::FQN &xmlName) : GLMRRigidBodyWidget(name, xmlName) {
  // The frustum stands on its base: a defined translation starts half a unit up.
  getInitialTranslation()->getFirstWidget<VecWidget>()->setVec({"", "", "0.5"});
  add(length("Base radius", "baseRadius", "1"));
  add(length("Top radius", "topRadius", "1"));
  add(length("Height", "height", "1"));
  add(length("Inner base radius", "innerBaseRadius", "0"));
  add(length("Inner top radius", "innerTopRadius", "0"));
}

ExtrusionWidget::ExtrusionWidget(const QString &name, const Plexary::FQN &xmlName)
  : GLMRRigidBodyWidget(name, xmlName) {
  // The inner quotes are part of each text, so the value is a quoted string and not a bare word.
  add(row("Winding rule",
          new TextChoiceWidget({"\"odd\"", "\"nonzero\"", "\"positive\"", "\"negative\"", "\"absGEqTwo\""}, 1, true),
          false, GLIMRA % "windingRule"));
  add(length("Height", "height", "1"));
  // The row itself is unnamed; the name "contour" comes from the factory and applies to each
  // entry.
  add(row("Contour", new ListWidget(new ContourFactory, "Contour", 1, 2, false, 1, 100), false));
}

CylindricalGearWidget::CylindricalGearWidget(const QString &name, const Plexary::FQN &xmlName)
  : GLMRRigidBodyWidget(name, xmlName) {
  add(row("Number of teeth", scalarChoice("15"), false, GLIMRA % "numberOfTeeth"));
  add(length("Width", "width", "5e-2"));
  add(angle("Helix angle", "helixAngle", "0"));
  add(length("Module", "module", "16e-3", true));
  add(angle("Pressure angle", "pressureAngle", "20"));
  add(length("Backlash", "backlash", "0", true));
  add(row("External toothed", boolChoice("1"), true, GLIMRA % "externalToothed"));
  // Not among the gear's documented rows, but the format has it: without the row a gear read
  // with an outside radius would lose it when written back.
  add(length("Outside radius", "outsideRadius", "0", true));
}

IvBodyWidget::IvBodyWidget(const QString &name, const Plexary::FQN &xmlName) : GLMRRigidBodyWidget(name, xmlName) {
  // Unnamed for the same reason: the alternative chosen in it supplies the element name.
  add(row("Open Inventor scene graph", ownedChoice(new IvDataWidgetFactory, 3, QBoxLayout::TopToBottom), false));
  // Not made with angle(), which fixes unit index 1 and the default mode; this row starts at unit
  // index 0 and uses mode 4.
  add(row("Crease edges", scalarChoice("-1", angleUnits(), 0, 4), true, GLIMRA % "creaseEdges"));
  add(row("Boundary edges", boolChoice("0"), true, GLIMRA % "boundaryEdges"));
  add(row("Remove nodes by name", new TextListWidget("Name", GLIMRA % "removeNodesByName"), true));
  add(row("Remove nodes by type", new TextListWidget("Type", GLIMRA % "removeNodesByType"), true));
}

GLMRRigidBodyWidgetFactory::GLMRRigidBodyWidgetFactory()
  : NamedWidgetFactory({"Compound rigid body", "Cube", "Cuboid", "Cylinder", "Cylindrical gear", "Extrusion", "Frustum",
                        "Invisible body", "Open Inventor body", "Sphere", "Unknown object"},
                       {}) {
  // These names run parallel to the display names above and to the cases in createWidget(). A new
  // kind has to go in at the same position in all three, and the fallback's index 10 and the range
  // check have to move with it.
  for (const char *n : {"CompoundRigidBody", "Cube", "Cuboid", "Cylinder", "CylindricalGear", "Extrusion", "Frustum",
                        "InvisibleBody", "IvBody", "Sphere", "UnknownObject"})
    xmlName.push_back(GLIMRA % n);
}

Widget *GLMRRigidBodyWidgetFactory::createWidget(int i) {
  if (i == 10)
    return new UnknownWidget<GLMRRigidBodyWidget>;
  if (i < 0 || i > 10)
    return nullptr;
  const Plexary::FQN &xml = xmlName[i];
  // The number comes from one counter for all kinds, so a cube followed by a sphere gets
  // consecutive numbers, not the same one twice. The range check above keeps the table access
  // valid.
  const QString n = QString::fromStdString(xml.second) + QString::number(count++);
  switch (i) {
    case 0: return new CompoundRigidBodyWidget(n, xml);
    case 1: return new CubeWidget(n, xml);
    case 2: return new CuboidWidget(n, xml);
    case 3: return new CylinderWidget(n, xml);
    case 4: return new CylindricalGearWidget(n, xml);
    case 5: return new ExtrusionWidget(n, xml);
    case 6: return new FrustumWidget(n, xml);
    case 7: return new InvisibleBodyWidget(n, xml);
    case 8: return new IvBodyWidget(n, xml);
    // Only index 9 arrives here, since everything outside 0 to 9 has already returned.
    default: return new SphereWidget(n, xml);
  }
}

CompoundRigidBodyWidget::CompoundRigidBodyWidget(const QString &name, const Plexary::FQN &xmlName)
  : GLMRRigidBodyWidget(name, xmlName), factory(std::make_unique<GLMRRigidBodyWidgetFactory>()) {
  // The list does not use the body factory directly: the wrapper makes each entry a choice, so
  // that the user can change the kind of a body in place.
  bodies = new ListWidget(new BodyChoiceFactory(factory.get()), "Body", 1, 1, false, 1, 100);
  // Shown but not added: the inherited loops hand each row the compound's element, while the list
  // has to start at the first body.
  show(row("Bodies", bodies, false));
  keepNoUnmodelledChildren();  // the bodies are its children
}

// The factory is a member and is destroyed before the base class deletes the remaining child
// widgets, hence the explicit delete.
CompoundRigidBodyWidget::~CompoundRigidBodyWidget() {
  // The entries use the factory: they go first.
  delete bodies;
}

DOMElement *CompoundRigidBodyWidget::initializeUsingXML(DOMElement *element) {
  GLMRRigidBodyWidget::initializeUsingXML(element);
  // Bodies follow the properties, so the first body is the element after the last property
  // present. The names are tried in the reverse of the written order, and the first hit is that
  // last one. With the children diffuseColor, transparency, Cube, Sphere, the search stops at
  // transparency and `first` becomes Cube. If no property is present, the first child is already a
  // body.
  DOMElement *first = element->getFirstElementChild();
  for (const char *n : {"scaleFactor", "initialRotation", "initialTranslation", "transparency", "diffuseColor",
                        "maximalColorValue", "minimalColorValue"})
    if (DOMElement *e = Plexary::wrapElement(element)->getFirstElementChildNamed(GLIMRA % n)) {
      first = e->getNextElementSibling();
      break;
    }
  // No element is left when the compound is empty or ends with a property; the list is then
  // emptied, so that no bodies from before this read remain.
  if (first)
    bodies->initializeUsingXML(first);
  else
    bodies->removeElements(bodies->getSize());
  return element;
}

DOMElement *CompoundRigidBodyWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  // The properties must be written before the bodies, because reading takes everything after the
  // last property as a body.
  DOMElement *e = GLMRRigidBodyWidget::writeXMLFile(parent, nullptr);
  bodies->writeXMLFile(e, nullptr);
  return e;
}

}
