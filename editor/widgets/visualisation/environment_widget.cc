/*
 * Edits a solver's environment as XML. The base class creates and inserts an element named by the
 * virtual getXMLType(), so the derived widget gets its own element from the same code and only
 * fills it. Reading and writing both handle the gravity row first and the object list second,
 * which fixes the order of the children. The registrations at the end are static objects that
 * announce the concrete widget and the raw-XML fallback to the object factory.
 */
#include "editor/widgets/visualisation/environment_widget.h"
#include "editor/core/object_factory.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/visualisation/property_rows.h"
#include "editor/widgets/visualisation/rigid_body_widgets.h"
#include "editor/widgets/widget_kinds.h"
#include <QVBoxLayout>
#include <xercesc/dom/DOMDocument.hpp>

using namespace xercesc;

namespace JorvakGUI {

DOMElement *EnvironmentWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(getXMLType());
  parent->insertBefore(e, ref);
  return e;
}

JorvakEnvironmentWidget::JorvakEnvironmentWidget() : bodies(std::make_unique<GLMRRigidBodyWidgetFactory>()) {
  auto *layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  gravity = row("Acceleration of gravity", vectorChoice({"0", "0", "0"}, {"m/s^2"}, 0), false,
                JORVAK % "accelerationOfGravity");
  layout->addWidget(gravity);
  // The entries borrow the factory held by `bodies` through a plain pointer, so it has to outlive
  // every entry of this list.
  objectList = new ListWidget(new ChoiceWidgetFactory(bodies.get(), 1), "Glimra object", 1, 0, false, 0, 100);
  objects = row("Glimra objects", objectList, true, JORVAK % "glimraObject");
  layout->addWidget(objects);
  connect(gravity, &Widget::widgetChanged, this, &Widget::widgetChanged);
  connect(objects, &Widget::widgetChanged, this, &Widget::widgetChanged);
}

// C++ destroys the members before the base class deletes the remaining child widgets, so without
// this delete `bodies` would be gone while entries still point to it.
JorvakEnvironmentWidget::~JorvakEnvironmentWidget() {
  // The entries use the shared factory: they go first.
  delete objects;
}

DOMElement *JorvakEnvironmentWidget::initializeUsingXML(DOMElement *element) {
  gravity->initializeUsingXML(element);
  objects->initializeUsingXML(element);
  return element;
}

DOMElement *JorvakEnvironmentWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  DOMElement *e = EnvironmentWidget::writeXMLFile(parent, ref);
  gravity->writeXMLFile(e);
  objects->writeXMLFile(e);
  return e;
}

namespace {
RegObjectFactory<JorvakEnvironmentWidget> regJorvakEnvironmentWidget;
RegObjectFactory<UnknownWidget<EnvironmentWidget>> regUnknownEnvironmentWidget;
}

}
