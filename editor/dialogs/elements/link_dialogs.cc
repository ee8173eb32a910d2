/*
 * Builds the dialogs of links between frames or rigid bodies from small row helpers and registers
 * the concrete ones by class name. The base dialogs add the connections, reference frame and
 * support frame, and the derived constructors append directions, laws and functions. Signals then
 * keep a direction and its function switched together and matched in size. On writing, a frame
 * link first sizes the coil of a new spring, then lets the base write, and last restores a default
 * first frame that had been written out in the file.
 */
#include "editor/dialogs/elements/link_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/kinds.h"
#include "editor/elements/bodies.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/laws/law_kinds.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/visualisation/element_visualisation.h"
#include "editor/widgets/widget_kinds.h"
#include "editor/widgets/xml_text.h"
#include "editor/widgets/visualisation/property_rows.h"
#include "xmlhelper/dom.h"
#include <QLineEdit>
#include <QRegExp>
#include <memory>

namespace JorvakGUI {

namespace {

// A function or law chosen by the name of its element (mode 0), the selector above it.
ExtWidget *choiceAbove(const QString &label, WidgetFactory *factory, const Plexary::FQN &xml, bool optional) {
  // The label doubles as the object name, so the row can be looked up by it.
  auto *row = new ExtWidget(label, new ChoiceWidget(factory, QBoxLayout::TopToBottom, 0), optional, false, xml);
  row->setObjectName(label);
  return row;
}

// Deletes a factory with the row whose choice uses it, after the choice (an older child).
class FactoryOwner : public QObject {
  public:
    // Being a QObject child of the row ties the factory's life to it; the unique_ptr then deletes
    // the factory together with this object.
    FactoryOwner(WidgetFactory *factory_, QObject *parent) : QObject(parent), factory(factory_) {}

  private:
    std::unique_ptr<WidgetFactory> factory;
};



// Three rows, 1 to 100 columns of zeros, unit "-".
ExtWidget *directionMatrix(const QString &label, const char *xml) {
  // One factory serves the force and moment directions alike, so it must not hold anything that
  // belongs to one dialog.
  WidgetFactory *f = Rows::shared("direction matrix", [] {
    // A direction of zeros is refused by the run: a new one points along x.
    return new MatColsVarWidgetFactory(3, 1, UnitLists(3, noUnitUnits()), UnitIndices(3, 1), false, "[1;0;0]");
  });
  return Rows::choice(label, f, JORVAK % xml, true);
}

// Force and moment laws draw on the same shared factory, so this row uses choiceAbove directly and
// not functionRow, which would make the row delete it.
ExtWidget *forceLaw(const QString &label, const char *xml) {
  WidgetFactory *f = Rows::shared("generalized force law", [] { return new WidgetFactoryFor<GeneralizedForceLawWidget>; });
  return choiceAbove(label, f, JORVAK % xml, true);
}

// The items carry their own quotes, as the XML expects string literals; index is the position
// preselected in a new row.
ExtWidget *quotedChoice(const QString &label, const char *xml, const std::vector<QString> &items, int index) {
  return Rows::widget(label, new TextChoiceWidget(items, index, true), JORVAK % xml, true);
}

// Mandatory, with 1 as the starting value; the 4 selects the preset entry of lengthUnits().
ExtWidget *unloadedLength() {
  return Rows::scalar("Unloaded length", JORVAK % "unloadedLength", "1", lengthUnits(), 4, false);
}

// Both rows follow the other's clicks.
void coupled(ExtWidget *a, ExtWidget *b) {
  // Connecting to clicked and not to a change of state lets reading restore one row without
  // dragging its partner along.
  QObject::connect(a, &ExtWidget::clicked, b, &ExtWidget::setActive);
  QObject::connect(b, &ExtWidget::clicked, a, &ExtWidget::setActive);
}

// A mandatory row has no check box and counts as on.
bool on(const ExtWidget *row) { return !row->isCheckable() || row->isActive(); }

}

// Call this once the row has its choice, so that the owner is the younger child and the choice
// goes first. The factory must belong to this row alone: a shared one would be deleted while other
// rows still use it.
ExtWidget *owning(ExtWidget *row, WidgetFactory *factory) {
  new FactoryOwner(factory, row);
  return row;
}

// The row is built as an argument, hence before owning() adds the factory's owner to it. Each call
// needs a factory of its own.
ExtWidget *functionRow(const QString &label, WidgetFactory *factory, const Plexary::FQN &xml, bool optional) {
  return owning(choiceAbove(label, factory, xml, optional), factory);
}

// Returns a value so that a namespace-scope constant can trigger the registration through its
// initializer.
bool installDialogs(std::initializer_list<std::pair<const char *, ElementDialogMaker>> makers) {
  for (const auto &[name, maker] : makers)
    setElementDialogMaker(name, maker);
  return true;
}

// Counting an inactive row as 0 lets callers add up directions without testing each one. An active
// row must contain a PhysicalVariableWidget, since the result of the lookup is used directly.
int directionCount(const ExtWidget *row) {
  return on(row) ? row->getFirstWidget<PhysicalVariableWidget>()->cols() : 0;
}

// The element is an inherited member and so is set in the body, not in the initializer list. The
// length of names also defines getSize().
ConnectRigidBodiesWidgetFactory::ConnectRigidBodiesWidgetFactory(Element *element_, QWidget *parent_)
  : names{"1 rigid body", "2 rigid bodies"}, parent(parent_) {
  element = element_;
}

// Turns the choice's index into a number of bodies: 0 gives one reference, 1 gives two. Any other
// index gives null.
Widget *ConnectRigidBodiesWidgetFactory::createWidget(int i) {
  if (i < 0 || i >= getSize())
    return nullptr;
  return new ConnectElementsWidget<RigidBody, RigidBody>(i + 1, element, parent);
}

LinkPropertyDialog::LinkPropertyDialog(Element *link) : ElementPropertyDialog(link) {}


namespace {
const QString defaultFirstFrame = "../Frame[I]";

BasicConnectElementsWidget *connection(ExtWidget *row) { return row->getFirstWidget<BasicConnectElementsWidget>(); }

// Searches direct children only and accepts a null link; the result is null when there is no
// connect element.
xercesc::DOMElement *connectOf(xercesc::DOMElement *link) {
  for (xercesc::DOMElement *c = link ? link->getFirstElementChild() : nullptr; c; c = c->getNextElementSibling())
    if (Plexary::wrapElement(c)->getTagName() == JORVAK % "connect")
      return c;
  return nullptr;
}
}

// A frame link has exactly two references, and the first falls back to the default frame when left
// empty. The row is stored because the sizing and writing steps below read the paths from it.
FrameLinkPropertyDialog::FrameLinkPropertyDialog(Element *link) : MechanicalLinkPropertyDialog(link) {
  addTab("Kinetics", 1);
  addTab("Visualization", 2);
  auto *connect = new ConnectElementsWidget<Frame, Frame>(2, link, this);
  connect->setDefaultReference(defaultFirstFrame);
  connections = addRow("Kinetics", Rows::widget("Connections", connect, JORVAK % "connect", false));
}

// The widgets alone cannot tell a default frame spelled out in the file from one left out, so the
// attribute itself is examined. The flag is assigned afresh on each read and does not carry over
// from an earlier one.
xercesc::DOMElement *FrameLinkPropertyDialog::initializeUsingXML(xercesc::DOMElement *parent) {
  MechanicalLinkPropertyDialog::initializeUsingXML(parent);
  xercesc::DOMElement *c = connectOf(own());
  defaultWritten = c && Plexary::wrapElement(c)->hasAttribute("ref1") && attribute(c, "ref1") == defaultFirstFrame;
  return parent;
}

namespace {
// The smallest plain size (lengths, radii as diameters) of the body drawing of the frame's
// owner; 0 when the owner draws none or gives its sizes as expressions.
double drawnSize(const Frame *frame) {
  const Element *body = frame ? frame->getParent() : nullptr;
  xercesc::DOMElement *drawing = body && body->getXMLElement()
                          ? Plexary::wrapElement(body->getXMLElement())->getFirstElementChildNamed(JORVAK % "glimraRigidBody")
                          : nullptr;
  // Steps from the wrapper element to the drawing inside it, whose children hold the sizes. A
  // missing wrapper or an empty one yields 0.
  if (!drawing || !(drawing = drawing->getFirstElementChild()))
    return 0;
  double size = 0;
  for (xercesc::DOMElement *c = drawing->getFirstElementChild(); c; c = c->getNextElementSibling()) {
    const QString name = QString::fromStdString(Plexary::X() % c->getLocalName());
    // Matching "adius" catches both "radius" and names ending in "Radius". They count double so
    // that they compare with lengths as diameters: length 0.4 and radius 0.05 give 0.4 and 0.1, so
    // the result is 0.1.
    const double factor = name.endsWith("adius") ? 2 : name == "length" || name == "height" || name == "width" ? 1 : 0;
    if (factor == 0)
      continue;
    QString text = QString::fromStdString(Plexary::X() % c->getTextContent()).trimmed();
    text.remove('[').remove(']');
    // With the brackets removed, a vector such as [1;2;0.5] splits into three numbers, each a
    // candidate for the smallest size.
    for (const QString &part : text.split(QRegExp("[;,\\s]+"), Qt::SkipEmptyParts)) {
      bool ok = false;
      const double v = part.toDouble(&ok) * factor;
      // One part that is not a plain number discards the whole drawing, as a size built from the
      // remaining parts could mislead.
      if (!ok)
        return 0;
      // Zero and negative values are skipped, because 0 stands for "no size yet".
      if (v > 0 && (size == 0 || v < size))
        size = v;
    }
  }
  return size;
}
}

void FrameLinkPropertyDialog::sizeNewCoilSpring() {
  // Only the first write of a new link, and only a radius the user left to the default.
  if (!coilSpring || !isNewItem())
    return;
  auto *drawing = coilSpring->getFirstWidget<CoilSpringJVKGLMRWidget>();
  ExtWidget *radius = drawing ? drawing->getSpringRadiusRow() : nullptr;
  // An active radius row means a radius has already been given, and that one is kept.
  if (!radius || radius->isActive())
    return;
  double size = 0;
  // Takes the smaller of the connected bodies. An empty line edit is replaced by its placeholder,
  // which shows the default path, and a path that leads to no frame or no drawing contributes 0
  // and is passed over.
  for (BasicElementOfReferenceWidget *r : connection(connections)->getReferences()) {
    const QString path = r->getLineEdit()->text().isEmpty() ? r->getLineEdit()->placeholderText() : r->getLineEdit()->text();
    const double s = drawnSize(getByPath<Frame>(getElement(), path));
    if (s > 0 && (size == 0 || s < size))
      size = s;
  }
  // A coil a quarter as wide as the smaller body it ties (the kernel's default is 1 m).
  const double coil = size > 0 ? size / 4 : newSpringRadius;
  // With neither a drawn size nor a fallback radius the row stays off, leaving the choice to the
  // kernel.
  if (coil <= 0)
    return;
  // The row is switched on so that the value gets written. Bodies of size 0.4 and 0.1 give a coil
  // radius of 0.1 / 4 = 0.025.
  radius->setActive(true);
  // The cast skips the assignment when the radius is currently entered through some other kind of
  // widget.
  if (auto *value = dynamic_cast<PhysicalVariableWidget *>(radius->getFirstWidget<ChoiceWidget>()->getWidgetVirtual()))
    value->setValue(QString::number(coil));
}

// The coil is sized before the base writes, otherwise the new radius would miss this write. The
// connect element is looked up afterwards, so that the attribute lands on the one just written.
xercesc::DOMElement *FrameLinkPropertyDialog::writeXMLFile(xercesc::DOMNode *parent, xercesc::DOMNode *ref) {
  sizeNewCoilSpring();
  MechanicalLinkPropertyDialog::writeXMLFile(parent, ref);
  auto *first = connection(connections)->getReferences()[0]->getLineEdit();
  // The attribute is restored only if the file spelled it out and the row still holds that very
  // text; a frame changed by the user stays as the base wrote it.
  if (xercesc::DOMElement *c = connectOf(own()); c && defaultWritten && first->text() == defaultFirstFrame)
    setXMLAttribute(c, "ref1", defaultFirstFrame);
  return nullptr;
}

// The row starts at the first frame. It is kept in a member so that a derived dialog can preselect
// another entry, as the kinetic excitation does.
FloatingFrameLinkPropertyDialog::FloatingFrameLinkPropertyDialog(Element *link) : FrameLinkPropertyDialog(link) {
  refFrame = addRow("Kinetics", quotedChoice("Frame of reference", "frameOfReference",
                                             {"\"firstFrame\"", "\"secondFrame\""}, 0));
}

// The support frame is optional and sits on the "General" tab. Connections are left to the derived
// dialogs.
RigidBodyLinkPropertyDialog::RigidBodyLinkPropertyDialog(Element *link) : MechanicalLinkPropertyDialog(link) {
  addTab("Visualization", 2);
  supportFrame = addRow("General", Rows::widget("Support frame", new ElementOfReferenceWidget<Frame>(link, nullptr, this),
                                                JORVAK % "supportFrame", true));
}

// The factory holds this link and this dialog, so it cannot be shared and is handed to the row to
// delete.
DualRigidBodyLinkPropertyDialog::DualRigidBodyLinkPropertyDialog(Element *link) : RigidBodyLinkPropertyDialog(link) {
  addTab("Kinetics", 1);
  auto *f = new ConnectRigidBodiesWidgetFactory(link, this);
  connections = addRow("Kinetics", owning(Rows::choice("Connections", f, JORVAK % "connect", false), f));
}

KineticExcitationPropertyDialog::KineticExcitationPropertyDialog(Element *link) : FloatingFrameLinkPropertyDialog(link) {
  // The excitation preselects the second frame, index 1, where other floating links start at the
  // first.
  refFrame->getFirstWidget<TextChoiceWidget>()->setCurrentIndex(1);
  // Makes a new factory per call, because each function row deletes its own. The functions take
  // the scalar t and return a vector whose length updateWidget() sets.
  auto time = [&] {
    return new Function1ArgWidgetFactory(link, "t", 1, FunctionWidget::scalar, 1, FunctionWidget::fixedVector,
                                             this, 4);
  };
  forceDirection = addRow("Kinetics", directionMatrix("Force direction", "forceDirection"));
  forceFunction = addRow("Kinetics", functionRow("Force function", time(), JORVAK % "forceFunction", true));
  momentDirection = addRow("Kinetics", directionMatrix("Moment direction", "momentDirection"));
  momentFunction = addRow("Kinetics", functionRow("Moment function", time(), JORVAK % "momentFunction", true));
  addRow("Visualization", Rows::widget("Enable glimra",
                                       new InteractionArrowJVKGLMRWidget(ArrowJVKGLMRWidget::getColorRepresentation()),
                                       JORVAK % "enableGlimra", true, true));
  // Changes in a direction or in a function both lead to a resize, so a newly chosen function also
  // gets the right number of rows.
  for (ExtWidget *row : {forceDirection, forceFunction, momentDirection, momentFunction})
    connect(row->getWidgetVirtual(), &Widget::widgetChanged, this, [this] { updateWidget(); });
  coupled(forceDirection, forceFunction);
  coupled(momentDirection, momentFunction);
}

// A direction with 3 rows and 2 columns gives its function 2 rows, one per column. The test keeps
// a function from being resized to 0 rows while its direction is off.
void KineticExcitationPropertyDialog::updateWidget() {
  if (on(forceDirection))
    forceFunction->resize_(directionCount(forceDirection), 1);
  if (on(momentDirection))
    momentFunction->resize_(directionCount(momentDirection), 1);
}

namespace {
// Both spring-dampers that draw a coil use this row and store it in coilSpring, without which
// sizeNewCoilSpring() returns at once.
ExtWidget *coilSpringRow() {
  return Rows::widget("Enable glimra", new CoilSpringJVKGLMRWidget(CoilSpringJVKGLMRWidget::getColorRepresentation()),
                      JORVAK % "enableGlimra", true, true);
}
}

// Acts along the line between its frames' scalar distance, so the force function needs no
// direction row and no resizing.
SpringDamperPropertyDialog::SpringDamperPropertyDialog(Element *link) : FixedFrameLinkPropertyDialog(link) {
  addRow("Kinetics", functionRow("Force function", new SpringDamperWidgetFactory(link, false, this),
                                 JORVAK % "forceFunction", false));
  addRow("General", unloadedLength());
  coilSpring = addRow("Visualization", coilSpringRow());
}

DirectionalSpringDamperPropertyDialog::DirectionalSpringDamperPropertyDialog(Element *link)
  : FloatingFrameLinkPropertyDialog(link) {
  // The kernel needs the direction: the row is mandatory.
  addRow("Kinetics", Rows::vector("Force direction", JORVAK % "forceDirection", 3, QStringList(), 0, false));
  addRow("Kinetics", functionRow("Force function", new SpringDamperWidgetFactory(link, false, this),
                                 JORVAK % "forceFunction", false));
  addRow("General", unloadedLength());
  coilSpring = addRow("Visualization", coilSpringRow());
}

// Both moment functions take a vector argument, phi for the elastic part and phid for the
// dissipative one, and each row owns a separate factory. No coil row is set, so writing leaves the
// sizing step without effect.
IsotropicRotationalSpringDamperPropertyDialog::IsotropicRotationalSpringDamperPropertyDialog(Element *link)
  : FixedFrameLinkPropertyDialog(link) {
  auto rotation = [&](const QString &arg) {
    return new Function1ArgWidgetFactory(link, arg, 1, FunctionWidget::variableVector, 1,
                                             FunctionWidget::fixedVector, this, 4);
  };
  addRow("Kinetics", functionRow("Elastic moment function", rotation("phi"), JORVAK % "elasticMomentFunction", false));
  addRow("Kinetics",
         functionRow("Dissipative moment function", rotation("phid"), JORVAK % "dissipativeMomentFunction", false));
}

// Directions and laws are coupled in pairs but need no resizing, so the rows stay local. The
// underscore in forceLaw_ matters: a local named forceLaw would hide the helper that the moment
// law still calls.
JointPropertyDialog::JointPropertyDialog(Element *link) : FloatingFrameLinkPropertyDialog(link) {
  addTab("Extra");
  ExtWidget *forceDirection = addRow("Kinetics", directionMatrix("Force direction", "forceDirection"));
  ExtWidget *forceLaw_ = addRow("Kinetics", forceLaw("Force law", "forceLaw"));
  ExtWidget *momentDirection = addRow("Kinetics", directionMatrix("Moment direction", "momentDirection"));
  ExtWidget *momentLaw = addRow("Kinetics", forceLaw("Moment law", "momentLaw"));
  addRow("Extra", Rows::boolean("Integrate generalized relative velocity of rotation",
                                JORVAK % "integrateGeneralizedRelativeVelocityOfRotation", "0", true));
  addRow("Extra", quotedChoice("Angle mode", "angleMode", {"\"smallAngles\"", "\"cardan\""}, 0));
  addRow("Extra", Rows::boolean("Disable angle warning", JORVAK % "disableAngleWarning", "0", true));
  coupled(forceDirection, forceLaw_);
  coupled(momentDirection, momentLaw);
}

// One function covers the force and moment directions together, so coupled() does not fit and the
// three rows get their own rules. The factory preselects the linear elastic function, which can
// return a vector.
ElasticJointPropertyDialog::ElasticJointPropertyDialog(Element *link) : FloatingFrameLinkPropertyDialog(link) {
  addTab("Extra");
  forceDirection = addRow("Kinetics", directionMatrix("Force direction", "forceDirection"));
  momentDirection = addRow("Kinetics", directionMatrix("Moment direction", "momentDirection"));
  function = addRow("Kinetics", functionRow("Generalized force function", new ElasticFunctionFactory(link, false, this),
                                            JORVAK % "generalizedForceFunction", true));
  addRow("Extra", Rows::boolean("Integrate generalized relative velocity of rotation",
                                JORVAK % "integrateGeneralizedRelativeVelocityOfRotation", "0", true));
  for (ExtWidget *row : {forceDirection, momentDirection, function})
    connect(row->getWidgetVirtual(), &Widget::widgetChanged, this, [this] { updateWidget(); });
  connect(forceDirection, &ExtWidget::clicked, this, &ElasticJointPropertyDialog::updateFunctionCheckState);
  connect(momentDirection, &ExtWidget::clicked, this, &ElasticJointPropertyDialog::updateFunctionCheckState);
  connect(function, &ExtWidget::clicked, this, &ElasticJointPropertyDialog::updateDirectionsCheckState);
}

// Switching off one direction leaves the function on as long as the other is still active.
void ElasticJointPropertyDialog::updateFunctionCheckState() {
  function->setActive(on(forceDirection) || on(momentDirection));
}

// Switching the function on activates the force direction and leaves the moment direction as it
// was; one direction is enough to give the function a size.
void ElasticJointPropertyDialog::updateDirectionsCheckState() {
  if (on(function))
    forceDirection->setActive(true);
  else {
    forceDirection->setActive(false);
    momentDirection->setActive(false);
  }
}

// Inactive directions add 0: two force columns and one moment column give 3 rows, and without the
// moment direction 2. An inactive function is left alone.
void ElasticJointPropertyDialog::updateWidget() {
  if (on(function))
    function->resize_(directionCount(forceDirection) + directionCount(momentDirection), 1);
}

}

namespace JorvakGUI {

namespace {
// Initialising this constant performs the registration, with no explicit call needed. The maker
// macro uses the class name as the key, so renaming a class changes its key, and a further
// concrete dialog needs an entry here; the base dialogs have none.
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(KineticExcitationPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(SpringDamperPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(DirectionalSpringDamperPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(IsotropicRotationalSpringDamperPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(JointPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(ElasticJointPropertyDialog),
});
}

}
