/*
 * Builds the editor dialogs of the generalized, joint and inverse kinematics constraints as rows
 * on tabs, then registers them. Base constructors run first, so a derived dialog's rows follow
 * those of its bases. Small local helpers make the rows: a factory that depends on nothing but its
 * arguments is shared under a key, while one built for a particular constraint and dialog is
 * handed to its row with owning(). Two static initializers at the end tie the constraint types to
 * their dialogs' names and install the makers.
 */
#include "editor/dialogs/elements/constraint_dialogs.h"
#include "editor/dialogs/elements/link_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/kinds.h"
#include "editor/core/main_window_interface.h"
#include "editor/elements/bodies.h"
#include "editor/elements/constraints.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include <iostream>
#include <QStatusBar>

namespace JorvakGUI {

namespace {

// A row with its comment button.
ExtWidget *commented(const QString &label, Widget *w, const Plexary::FQN &xml, bool optional) {
  // The label doubles as the object name, so a row can be looked up by the text it shows.
  auto *row = new ExtWidget(label, w, optional, false, xml, true);
  row->setObjectName(label);
  return row;
}

// Reference to a single RigidBody, stored under the given name in the JORVAK namespace. The picker
// gets the constraint itself, as the element the reference is made from.
ExtWidget *body(QWidget *d, Element *c, const QString &label, const char *xml, bool optional) {
  return commented(label, new ElementOfReferenceWidget<RigidBody>(c, nullptr, d), JORVAK % xml, optional);
}

// The initial state and the constraint function of the velocity and acceleration constraints.
void stateAndFunction(PropertyDialog *d, Element *c, const std::function<void(const QString &, ExtWidget *)> &add) {
  // The tab comes first, because the state row below is added to it by name.
  d->addTab("Initial conditions", 1);
  // The state starts with size 0. Its factory knows neither the constraint nor the dialog, so the
  // velocity and the acceleration dialog can use the same one.
  WidgetFactory *state = Rows::shared("initial state", [] { return new VecWidgetFactory(0, UnitLists(3), UnitIndices(3, 0)); });
  add("Initial conditions", commented("Initial state", new ChoiceWidget(state, QBoxLayout::RightToLeft, 5),
                                      JORVAK % "initialState", true));
  // This factory is made for one constraint and one dialog, so it is not shared: owning() ties it
  // to the row. The row has an empty name because the chosen form of the function brings its own
  // element name.
  auto *f = new ConstraintWidgetFactory(c, d);
  ExtWidget *function = commented("Constraint function", new ChoiceWidget(f, QBoxLayout::TopToBottom, 3),
                                  Plexary::FQN(), false);
  add("General", owning(function, f));
  // The call is virtual and made on a later change, so it reaches the override of the finished
  // dialog: the velocity dialog has its own, the acceleration dialog runs the inherited one. With
  // d as context, the connection ends when the dialog is destroyed.
  QObject::connect(function->getWidgetVirtual(), &Widget::widgetChanged, d, [d] { d->updateWidget(); });
}

}

// The support frame is optional and, being added here, stands before the bodies and functions that
// the derived constructors add to "General".
GeneralizedConstraintPropertyDialog::GeneralizedConstraintPropertyDialog(Element *c)
  : MechanicalConstraintPropertyDialog(c) {
  addTab("Visualization", 2);
  addRow("General", commented("Support frame", new ElementOfReferenceWidget<Frame>(c, nullptr, this),
                              JORVAK % "supportFrame", true));
}

GeneralizedGearConstraintPropertyDialog::GeneralizedGearConstraintPropertyDialog(Element *c)
  : GeneralizedConstraintPropertyDialog(c) {
  addRow("General", body(this, c, "Dependent rigid body", "dependentRigidBody", false));
  // The list itself is given the name independentRigidBody for its entries, so the row around it
  // has none; naming the row too would put another element around them.
  addRow("General", commented("Independent rigid bodies",
                              new ElementsOfReferenceWidget<RigidBody>(JORVAK % "independentRigidBody", c, 1, 100, this,
                                                                       true),
                              Plexary::FQN(), false));
}

// The dependent body is mandatory, the independent one may be left out. The connection
// constraint's dialog inherits this constructor and adds no rows, so a change here changes that
// dialog as well.
GeneralizedDualConstraintPropertyDialog::GeneralizedDualConstraintPropertyDialog(Element *c)
  : GeneralizedConstraintPropertyDialog(c) {
  addRow("General", body(this, c, "Dependent rigid body", "dependentRigidBody", false));
  addRow("General", body(this, c, "Independent rigid body", "independentRigidBody", true));
}

GeneralizedPositionConstraintPropertyDialog::GeneralizedPositionConstraintPropertyDialog(Element *c)
  : GeneralizedDualConstraintPropertyDialog(c) {
  // A scalar function of "t". Unlike the function of the velocity and acceleration constraints, it
  // has a fixed element name, constraintFunction, and no connection to updateWidget() is made
  // here.
  addRow("General", functionRow("Constraint function",
                                new Function1ArgWidgetFactory(c, "t", 1, FunctionWidget::scalar, 1,
                                                              FunctionWidget::fixedVector, this, 4),
                                JORVAK % "constraintFunction", false));
}

GeneralizedVelocityConstraintPropertyDialog::GeneralizedVelocityConstraintPropertyDialog(Element *c)
  : GeneralizedDualConstraintPropertyDialog(c) {
  // The helper is a free function, so the dialog passes its own addRow() in as a callback.
  stateAndFunction(this, c, [this](const QString &tab, ExtWidget *r) { addRow(tab, r); });
}

void GeneralizedVelocityConstraintPropertyDialog::updateWidget() {
  const QString text = "GeneralizedVelocityConstraintPropertyDialog::updateWidget() not yet implemented";
  if (mw && mw->getStatusBar())
    mw->getStatusBar()->showMessage(text);
  std::cerr << text.toStdString() << std::endl;
}

GeneralizedAccelerationConstraintPropertyDialog::GeneralizedAccelerationConstraintPropertyDialog(Element *c)
  : GeneralizedDualConstraintPropertyDialog(c) {
  stateAndFunction(this, c, [this](const QString &tab, ExtWidget *r) { addRow(tab, r); });
}

namespace {

// The items carry their quotation marks as part of the text, since the value is an expression and
// a bare word would not be a string. The index picks the item shown at first, and the row is
// always optional.
ExtWidget *textChoice(const QString &label, const char *xml, const std::vector<QString> &items, int index) {
  return commented(label, new TextChoiceWidget(items, index, true), JORVAK % xml, true);
}

// Three rows, 1 to 100 columns, unit "-".
ExtWidget *direction(const QString &label, const char *xml) {
  // Force and moment direction use the same key and therefore the same factory; the rows still
  // have separate ChoiceWidgets, so their values are independent.
  WidgetFactory *f = Rows::shared("direction matrix", [] {
    return new MatColsVarWidgetFactory(3, 1, UnitLists(3, noUnitUnits()), UnitIndices(3, 1));
  });
  return commented(label, new ChoiceWidget(f, QBoxLayout::RightToLeft, 5), JORVAK % xml, true);
}

// Opens with one entry. The key differs from the "initial guess" keys of the contact dialogs,
// whose factories open at other sizes; two different factories under one key would get mixed up.
ExtWidget *initialGuess() {
  WidgetFactory *f = Rows::shared("constraint initial guess", [] { return new VecSizeVarWidgetFactory(1); });
  return commented("Initial guess", new ChoiceWidget(f, QBoxLayout::RightToLeft, 5), JORVAK % "initialGuess", true);
}

// The translation and rotation factories are built for a constraint and its dialog, so the row
// takes the factory over and must be the sole user of it.
ExtWidget *kinematics(const QString &label, WidgetFactory *f, const char *xml, bool optional) {
  return owning(commented(label, new ChoiceWidget(f, QBoxLayout::TopToBottom, 0), JORVAK % xml, optional), f);
}

}

JointConstraintPropertyDialog::JointConstraintPropertyDialog(Element *c) : MechanicalConstraintPropertyDialog(c) {
  addTab("Kinetics", 1);
  addTab("Visualization", 2);
  addTab("Initial conditions", 2);
  // Both sides get the same kind of list and differ in label and element name. As with the gear's
  // independent bodies, the name goes to the list and the row stays unnamed.
  for (const auto &[label, xml] : {std::pair{"Dependent bodies on first side", "dependentRigidBodyOnFirstSide"},
                                   std::pair{"Dependent bodies on second side", "dependentRigidBodyOnSecondSide"}}) {
    auto *list = new ElementsOfReferenceWidget<RigidBody>(JORVAK % xml, c, 0, 100, this);
    addRow("General", commented(label, list, Plexary::FQN(), false));
    connect(list, &Widget::widgetChanged, this, &JointConstraintPropertyDialog::updateWidget);
  }
  addRow("General", body(this, c, "Independent rigid body", "independentRigidBody", false));
  addRow("Kinetics", commented("Connections", new ConnectElementsWidget<Frame, Frame>(2, c, this), JORVAK % "connect",
                               false));
  // Index 0 preselects "firstFrame", the first of the two frames connected in the row above.
  addRow("Kinetics", textChoice("Frame of reference", "frameOfReference", {"\"firstFrame\"", "\"secondFrame\""}, 0));
  addRow("Kinetics", direction("Force direction", "forceDirection"));
  addRow("Kinetics", direction("Moment direction", "momentDirection"));
  addRow("Initial conditions", initialGuess());
}

// Derives from ConstraintPropertyDialog directly, so it has no support frame or body rows and sets
// up its own tabs. Index 1 preselects "spatial"; the translation is mandatory, the rotation
// optional.
InverseKinematicsConstraintPropertyDialog::InverseKinematicsConstraintPropertyDialog(Element *c)
  : ConstraintPropertyDialog(c) {
  addTab("Kinematics", 1);
  addTab("Visualization", 2);
  addTab("Initial conditions", 2);
  addRow("General", textChoice("Kinematics", "kinematics", {"\"planar\"", "\"spatial\""}, 1));
  addRow("General", commented("Frame", new ElementOfReferenceWidget<Frame>(c, nullptr, this), JORVAK % "frame", false));
  addRow("Kinematics", kinematics("Translation", new TimeDependentTranslationWidgetFactory(c, this), "translation",
                                  false));
  addRow("Kinematics", kinematics("Rotation", new TimeDependentRotationWidgetFactory(c, this), "rotation", true));
  addRow("Initial conditions", initialGuess());
}

namespace {
// The constraints' registrations name no dialog: the names are given here.
template<class C>
bool named(const char *dialog) {
  // Returns true so that the calls can be chained in the initializer below.
  Detail::setPropertyDialogName(typeid(C), dialog);
  return true;
}
// The && chain would stop at a false, but named() cannot return one, so all seven names are set
// while the program starts. A new constraint dialog needs an entry here and in the list below.
const bool names = named<GeneralizedGearConstraint>("GeneralizedGearConstraintPropertyDialog") &&
                   named<GeneralizedConnectionConstraint>("GeneralizedConnectionConstraintPropertyDialog") &&
                   named<GeneralizedPositionConstraint>("GeneralizedPositionConstraintPropertyDialog") &&
                   named<GeneralizedVelocityConstraint>("GeneralizedVelocityConstraintPropertyDialog") &&
                   named<GeneralizedAccelerationConstraint>("GeneralizedAccelerationConstraintPropertyDialog") &&
                   named<JointConstraint>("JointConstraintPropertyDialog") &&
                   named<InverseKinematicsConstraint>("InverseKinematicsConstraintPropertyDialog");
// Initialized after names, as variables of one source file are initialized in the order of their
// definitions. The base dialogs that serve derivation alone are not listed.
const bool installed = installDialogs({
  JORVAKGUI_DIALOG_MAKER(GeneralizedGearConstraintPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(GeneralizedConnectionConstraintPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(GeneralizedPositionConstraintPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(GeneralizedVelocityConstraintPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(GeneralizedAccelerationConstraintPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(JointConstraintPropertyDialog),
  JORVAKGUI_DIALOG_MAKER(InverseKinematicsConstraintPropertyDialog),
});
}

}
