/*
 * Builds the property dialogs of objects, bodies and rigid bodies, each class adding its rows to
 * those of its base. The rigid body dialog keeps its own rows in rigidRows and reads and writes
 * them itself after the base class has done its part. Its translation and rotation rows also
 * determine how many coordinates the body has, and a change to them resizes the two initial value
 * vectors. Writing depends on order: old elements go first, then the rows are inserted before the
 * elements the item keeps.
 */
#include "editor/dialogs/elements/body_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/kinds.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/project.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/frame_widgets.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/functions/function_widget.h"
#include "editor/widgets/reference_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/visualisation/rigid_body_widgets.h"
#include <stdexcept>
#include <QLineEdit>

using namespace xercesc;

namespace JorvakGUI {

// Unit defaults are given as positions in these lists, so inserting a unit before an existing one
// shifts them.
QStringList massUnits() { return {"mg", "g", "kg", "t"}; }

QStringList inertiaUnits() { return {"g*mm^2", "kg*mm^2", "kg*m^2"}; }

namespace {

// The vector starts with no entries; its length comes later from resize_, once the coordinates are
// known.
ExtWidget *initialValues(const QString &label, const char *xml) {
  return Rows::choice(label, Rows::shared("initial", [] { return new VecWidgetFactory(0, UnitLists(3), UnitIndices(3, 0)); }),
                      JORVAK % xml, true);
}

ExtWidget *localFrame(const QString &label, const char *xml, Element *body) {
  return Rows::widget(label, new LocalFrameOfReferenceWidget(body), JORVAK % xml, true);
}

}

ObjectPropertyDialog::ObjectPropertyDialog(Element *object) : ElementPropertyDialog(object) {
  addTab("Initial conditions", 1);
  q0 = addRow("Initial conditions", initialValues("Generalized initial position", "generalizedInitialPosition"));
  u0 = addRow("Initial conditions", initialValues("Generalized initial velocity", "generalizedInitialVelocity"));
  // An edit of the initial values themselves also runs the resizing, which brings a vector of
  // another length back to the computed one.
  for (ExtWidget *w : {q0, u0})
    connect(w, &Widget::widgetChanged, this, &ObjectPropertyDialog::updateWidget);
}

void ObjectPropertyDialog::updateWidget() {
  resizeGeneralizedPosition();
  resizeGeneralizedVelocity();
}

BodyPropertyDialog::BodyPropertyDialog(Element *body) : ObjectPropertyDialog(body) {
  addTab("Kinematics", 1);
  Element *parent = body->getParent();
  // The parent's first frame is the preselected reference; a body without a parent starts with
  // none.
  Frame *selected = parent ? parent->getFrame(0) : nullptr;
  auto *reference = new ElementOfReferenceWidget<Frame>(body, selected, this);
  reference->getLineEdit()->setPlaceholderText("../Frame[I]");
  frameOfReference = addRow("Kinematics", Rows::widget("Frame of reference", reference, JORVAK % "frameOfReference", true));
}

DOMElement *BodyPropertyDialog::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  // A null ref means that this call has to clear the old elements and find the place itself. A
  // caller that passes a ref gets neither.
  if (!ref) {
    // Before what the item keeps (its containers, then its frame's settings), whichever of
    // them the element has; a body may come without its frames container.
    element->removeXMLElements();
    // Taken only after the removal, since the first child before it might be one of the elements
    // removed. If nothing remains, ref stays null.
    ref = own()->getFirstElementChild();
  }
  return ObjectPropertyDialog::writeXMLFile(parent, ref);
}

// The order of the place calls is the order in which the rows are written to the XML, whatever tab
// they are on. A new row therefore belongs where its element has to stand in the file, and must go
// through place to be read and written at all.
RigidBodyPropertyDialog::RigidBodyPropertyDialog(Element *body) : BodyPropertyDialog(body) {
  addTab("Visualization", 3);
  auto place = [this](const QString &tab, ExtWidget *row) {
    addToTab(tab, row);
    rigidRows.push_back(row);
    return row;
  };
  place("Kinematics", localFrame("Frame for kinematics", "frameForKinematics", body));
  place("General", Rows::scalar("Mass", JORVAK % "mass", "1", massUnits(), 2, false));
  place("General", Rows::choice("Inertia tensor", Rows::shared("inertia", [] {
                                  QStringMatrix A(3, std::vector<QString>(3, "0"));
                                  // The default is a diagonal tensor of 0.01; index 2 selects
                                  // kg*m^2 from inertiaUnits.
                                  for (int i = 0; i < 3; ++i)
                                    A[i][i] = "0.01";
                                  return new SymMatWidgetFactory(A, UnitLists(3, inertiaUnits()), UnitIndices(3, 2));
                                }),
                                JORVAK % "inertiaTensor", false));
  place("General", localFrame("Frame for inertia tensor", "frameForInertiaTensor", body));
  translation = place("Kinematics", Rows::ownedChoice("Translation", new TranslationWidgetFactory(body, Plexary::NamespaceURI(Plexary::jorvakURI), this),
                                                      Plexary::FQN(), true, false, QBoxLayout::TopToBottom, 3, true));
  rotation = place("Kinematics", Rows::ownedChoice("Rotation", new RotationWidgetFactory(body, Plexary::NamespaceURI(Plexary::jorvakURI), this),
                                                   Plexary::FQN(), true, false, QBoxLayout::TopToBottom, 3, true));
  translationDependentRotation =
    place("Kinematics", Rows::boolean("Translation dependent rotation", JORVAK % "translationDependentRotation", "0", true));
  // These three rows are the inputs of getqRelSize, so a change to one of them has to resize the
  // initial values.
  for (ExtWidget *w : {translation, rotation, translationDependentRotation})
    connect(w, &Widget::widgetChanged, this, &RigidBodyPropertyDialog::updateWidget);
  place("Kinematics",
        Rows::widget("Generalized velocity of rotation",
                     new TextChoiceWidget({"\"derivativeOfGeneralizedPositionOfRotation\"",
                                           "\"coordinatesOfAngularVelocityWrtFrameOfReference\"",
                                           "\"coordinatesOfAngularVelocityWrtFrameForKinematics\""},
                                          0, true),
                     JORVAK % "generalizedVelocityOfRotation", true));
  drawing = place("Visualization", Rows::ownedChoice("Glimra body", new GLMRRigidBodyWidgetFactory,
                                                     JORVAK % "glimraRigidBody", true, true, QBoxLayout::TopToBottom, 0));
  place("Visualization", localFrame("Glimra frame of reference", "glimraFrameOfReference", body));
}

DOMElement *RigidBodyPropertyDialog::initializeUsingXML(DOMElement *parent) {
  // Rows are filled from the body's own element, not from the argument, which is only handed back.
  BodyPropertyDialog::initializeUsingXML(own());
  for (ExtWidget *w : rigidRows)
    w->initializeUsingXML(own());
  return parent;
}

DOMElement *RigidBodyPropertyDialog::writeXMLFile(DOMNode *parent, DOMNode *) {
  // The null ref makes the base class clear the old elements before it writes. Doing this after
  // the loop below would remove the rows just written.
  BodyPropertyDialog::writeXMLFile(parent, nullptr);
  // After the containers, before the settings of frame C that the body keeps.
  DOMElement *ref = nullptr;
  auto *c = dynamic_cast<InternalFrame *>(element->getFrame(0));
  // Stops at the first child that is a visualisation or plot setting of the frame. If the first
  // frame is no InternalFrame, or has no such setting, ref stays null.
  for (DOMElement *e = own()->getFirstElementChild(); e && c && !ref; e = e->getNextElementSibling()) {
    const Plexary::FQN tag = Plexary::wrapElement(e)->getTagName();
    if (tag == c->getVisuTag() || tag == c->getPlotTag())
      ref = e;
  }
  // Each row goes before the same ref, so the rows keep their order in rigidRows.
  for (ExtWidget *w : rigidRows)
    w->writeXMLFile(own(), ref);
  return nullptr;
}

// The number of coordinates one motion row adds: the size of the first argument of its function.
// An inactive row, one without a choice, or one without a function adds 0.
int kinematicCoordinates(const ExtWidget *row, int timeIndex) {
  if (!row->isActive())
    return 0;
  auto *choice = dynamic_cast<ChoiceWidget *>(row->getWidgetVirtual());
  // The alternative at timeIndex adds no coordinates, whatever its function looks like. Its
  // position differs between rows, so the caller passes it.
  if (!choice || choice->getIndex() == timeIndex)
    return 0;
  try {
    auto *f = row->getFirstWidget<FunctionWidget, true>();
    return f ? f->getArg1Size() : 0;
  } catch (const std::runtime_error &) {
    return 0; // a form that holds no function (a fallback keeping raw XML)
  }
}

namespace {

// True only for an active row showing its first alternative with the project's true literal in it.
// Without a main window or a project there is no literal to compare with, and the answer is false.
bool checked(const ExtWidget *row) {
  auto *choice = dynamic_cast<ChoiceWidget *>(row->getWidgetVirtual());
  Project *project = mw ? mw->getProject() : nullptr;
  if (!row->isActive() || !choice || choice->getIndex() != 0 || !project)
    return false;
  auto *value = row->getFirstWidget<PhysicalVariableWidget, true>();
  // A comparison of text: another expression that evaluates to true does not count.
  return value && value->getValue() == project->getTrueLiteral();
}
}

int RigidBodyPropertyDialog::getqRelSize() const {
  // The numbers are positions of alternatives in the two factories, 2 for the translation and 1
  // for the rotation; they have to follow when a factory's order changes.
  const int nT = kinematicCoordinates(translation, 2), nR = kinematicCoordinates(rotation, 1);
  // A rotation that depends on the translation takes its coordinates and adds none.
  bool dependent = false;
  // A row whose form holds no value widget can throw here; the rotation then counts as
  // independent.
  try {
    dependent = checked(translationDependentRotation);
  } catch (const std::runtime_error &) {
  }
  // A translation of 3 and a rotation of 2 coordinates give 5, or 3 when the rotation depends on
  // the translation.
  return dependent ? nT : nT + nR;
}

// Changes the drawing only while the visualisation row shows a cube; with any other shape it does
// nothing.
void RigidBodyPropertyDialog::drawNewBodyAt(double edge) {
  // The first call gives the choice inside the row, the second the form the choice shows now.
  auto *cube = dynamic_cast<CubeWidget *>(drawing->getWidgetVirtual()->getWidgetVirtual());
  if (!cube)
    return;
  for (ExtWidget *row : cube->getRows())
    if (row->getXMLName() == GLIMRA % "length")
      if (auto *length = row->getFirstWidget<PhysicalVariableWidget, true>())
        length->setValue(QString::number(edge, 'g', 3));
}

// A column vector with one row per coordinate; the velocity below takes the same count.
void RigidBodyPropertyDialog::resizeGeneralizedPosition() { q0->resize_(getqRelSize(), 1); }

void RigidBodyPropertyDialog::resizeGeneralizedVelocity() { u0->resize_(getqRelSize(), 1); }

}
