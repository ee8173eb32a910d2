/*
 * Builds the rows of the flexible body dialogs, moves them between widgets and XML, and keeps
 * dependent matrices at matching sizes. The helpers at the top make rows that can switch between a
 * cell form and one stacked matrix, and resize whichever form is shown. The generic dialog reads
 * and writes two lists, `motion` and `data`; the derived constructors fill `data`, whose order is
 * the order in the element. Changes of the motion rows or of the shape function integral run
 * updateWidget, which works out the number of modes first and then the number of nodes.
 */
#include "editor/dialogs/elements/ffr_body_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/kinds.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/utils.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/fedata/data_arrays.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/functions/function_factories.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/visualisation/element_visualisation.h"
#include "editor/widgets/visualisation/flexible_body_widgets.h"
#include "xmlhelper/dom.h"
#include <climits>
#include <stdexcept>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

using namespace xercesc;

namespace JorvakGUI {

namespace {

// Handed to the translation and rotation factories, so that their elements belong to the flexible
// body's namespace.
const Plexary::NamespaceURI flexURI(Plexary::jorvakFlexibleBodyURI);

// A family of matrices or vectors in its two forms; the choice writes the element of the form.
ExtWidget *array(const QString &label, WidgetFactory *f, QBoxLayout::Direction d = QBoxLayout::RightToLeft) {
  // The row's own name stays empty because `f` already carries the element name; value() below
  // does it the other way round and names the row.
  return Rows::ownedChoice(label, f, Plexary::FQN(), true, false, d, 3, true);
}

// `n` is the number of cells at the start and `rows` x `cols` the size of each. With
// `countEditable` false the count is left to sizeArray.
WidgetFactory *matrices(const char *xml, int n, int rows, int cols, bool countEditable = false) {
  return new OneDimMatArrayWidgetFactory(JORVAKFLEX % xml, n, rows, cols, countEditable, false, JORVAKFLEX);
}

// An m x n arrangement of cells that starts as `n` by `n`; `symmetric` is set where the cell in
// row i, column j belongs with the one in row j, column i.
WidgetFactory *grid(const char *xml, int n, int rows, int cols, bool symmetric) {
  return new TwoDimMatArrayWidgetFactory(JORVAKFLEX % xml, n, rows, cols, symmetric, JORVAKFLEX);
}

WidgetFactory *vectors(const char *xml, int n, int m, bool countEditable) {
  return new OneDimVecArrayWidgetFactory(JORVAKFLEX % xml, n, m, countEditable, false, JORVAKFLEX);
}

// For a single matrix, vector or scalar: the row writes the element `xml` and the choice inside it
// supplies the contents.
ExtWidget *value(const QString &label, const char *xml, WidgetFactory *f, bool optional) {
  return Rows::ownedChoice(label, f, JORVAKFLEX % xml, optional, false, QBoxLayout::RightToLeft, 5);
}

// zeros(2, 3) gives two rows of three "0" strings. The entries are text because the fields also
// take expressions.
QStringMatrix zeros(int m, int n) { return QStringMatrix(m, std::vector<QString>(n, "0")); }

// A vector the user sizes; no bound below what a read or a resize needs.
WidgetFactory *sizedVector() {
  return new VecSizeVarWidgetFactory(1, 1, INT_MAX, 1, UnitLists(3), UnitIndices(3, 0), false, false, true, "0");
}

ExtWidget *textChoice(const QString &label, const char *xml, const QStringList &texts) {
  // The texts go into the list with their own double quotes, so none becomes "none" and is written
  // as a string literal and not as a name.
  std::vector<QString> quoted;
  for (const QString &t : texts)
    quoted.push_back('"' + t + '"');
  return Rows::widget(label, new TextChoiceWidget(quoted, 0, true), JORVAKFLEX % xml, true);
}

// Null when the row holds some other widget than a choice, which is why sizeArray and sizeGrid
// test the result.
ChoiceWidget *choiceOf(const ExtWidget *row) { return dynamic_cast<ChoiceWidget *>(row->getWidgetVirtual()); }

// The first value inside the row; null when the form shown holds none (a cell array, the
// raw XML of a fallback).
PhysicalVariableWidget *firstValue(const ExtWidget *row) {
  // The search throws when it finds no value widget. That is an ordinary state here, so the
  // exception is turned into null and the callers count it as size 0.
  try {
    return row->getFirstWidget<PhysicalVariableWidget, true>();
  } catch (const std::runtime_error &) {
    return nullptr;
  }
}

int valueRows(const ExtWidget *row) {
  auto *v = firstValue(row);
  return v ? v->rows() : 0;
}

// Sizes an active family: the cells (count, rows, cols) or the stacked matrix.
void sizeArray(ExtWidget *row, int n, int rows, int cols) {
  // An inactive row keeps its old size and catches up at the next updateWidget after it is
  // switched on. For 3 cells of 3 x 4 the cell form gets (3, 3, 4) and the stacked form 9 x 4.
  // Vector cells have one column, so `cols` matters there just for the stacked form.
  ChoiceWidget *c = choiceOf(row);
  if (!row->isActive() || !c)
    return;
  // The form shown decides (the cells, else the stacked value).
  if (auto *a = dynamic_cast<OneDimMatArrayWidget *>(c->getWidgetVirtual()))
    a->resize_(n, rows, cols);
  else if (auto *v = dynamic_cast<OneDimVecArrayWidget *>(c->getWidgetVirtual()))
    v->resize_(n, rows, 1);
  else
    row->resize_(n * rows, cols);
}

// Sizes an active grid: m rows of n cells of rows x cols, or the stacked matrix.
void sizeGrid(ExtWidget *row, int m, int n, int rows, int cols) {
  ChoiceWidget *c = choiceOf(row);
  if (!row->isActive() || !c)
    return;
  // The stacked form puts all cells below each other: 3 x 3 cells of 4 x 4 become one matrix of 36
  // rows and 4 columns.
  if (auto *g = dynamic_cast<TwoDimMatArrayWidget *>(c->getWidgetVirtual()))
    g->resize_(m, n, rows, cols);
  else
    row->resize_(m * n * rows, cols);
}

}

GenericFlexibleFfrBodyPropertyDialog::GenericFlexibleFfrBodyPropertyDialog(Element *body) : BodyPropertyDialog(body) {
  // These two rows name no element themselves, as translation and rotation each come in several
  // kinds that write different elements.
  translation = Rows::ownedChoice("Translation", new TranslationWidgetFactory(body, flexURI, this), Plexary::FQN(), true,
                                  false, QBoxLayout::TopToBottom, 3, true);
  rotation = Rows::ownedChoice("Rotation", new RotationWidgetFactory(body, flexURI, this), Plexary::FQN(), true, false,
                               QBoxLayout::TopToBottom, 3, true);
  // The order of this list is the order in which the elements are read and written, so a new
  // motion row has to go in at its place in the schema.
  motion = {translation, rotation,
            Rows::boolean("Translation dependent rotation", JORVAKFLEX % "translationDependentRotation", "0", true),
            textChoice("Generalized velocity of rotation", "generalizedVelocityOfRotation",
                       {"derivativeOfGeneralizedPositionOfRotation", "coordinatesOfAngularVelocityWrtFrameOfReference",
                        "coordinatesOfAngularVelocityWrtFrameForKinematics"})};
  for (ExtWidget *w : motion)
    addToTab("Kinematics", w);
  // Both rows change the number of generalized positions. updateWidget is virtual, so the
  // connection reaches the derived dialog's override although it is made in this constructor.
  for (ExtWidget *w : {translation, rotation})
    connect(w, &Widget::widgetChanged, this, &GenericFlexibleFfrBodyPropertyDialog::updateWidget);
}

DOMElement *GenericFlexibleFfrBodyPropertyDialog::initializeUsingXML(DOMElement *parent) {
  // All reading starts from own(); `parent` is just handed back. `data` is empty until a derived
  // constructor fills it, so this one method serves both derived dialogs.
  BodyPropertyDialog::initializeUsingXML(own());
  for (ExtWidget *w : motion)
    w->initializeUsingXML(own());
  for (ExtWidget *w : data)
    w->initializeUsingXML(own());
  return parent;
}

DOMElement *GenericFlexibleFfrBodyPropertyDialog::writeXMLFile(DOMNode *, DOMNode *) {
  BodyPropertyDialog::writeXMLFile(own(), nullptr);
  // What the element still holds after the containers is frame K's settings: the motion goes
  // before them, the data after.
  DOMElement *frameK = nullptr;
  // Stops at the first of the two settings, whichever comes first. When the element has neither,
  // `frameK` stays null and motion and data are written with the same null reference; motion must
  // then be written first to stay ahead of the data.
  for (DOMElement *e = own()->getFirstElementChild(); e && !frameK; e = e->getNextElementSibling()) {
    const Plexary::FQN tag = Plexary::wrapElement(e)->getTagName();
    if (tag == JORVAKFLEX % "enableGlimraFrameK" || tag == JORVAKFLEX % "plotFeatureFrameK")
      frameK = e;
  }
  for (ExtWidget *w : motion)
    w->writeXMLFile(own(), frameK);
  for (ExtWidget *w : data)
    w->writeXMLFile(own(), nullptr);
  return nullptr;
}

int GenericFlexibleFfrBodyPropertyDialog::getqRelSize() const {
  // With three translation coordinates, three rotation coordinates and four modes this gives 10.
  // The elastic part is virtual, so each derived dialog supplies its own count.
  return kinematicCoordinates(translation, 2) + kinematicCoordinates(rotation, 1) + getqERelSize();
}

// The initial values are column vectors with one entry per coordinate, hence the single column.
void GenericFlexibleFfrBodyPropertyDialog::resizeGeneralizedPosition() { q0->resize_(getqRelSize(), 1); }

void GenericFlexibleFfrBodyPropertyDialog::resizeGeneralizedVelocity() { u0->resize_(getqRelSize(), 1); }

FlexibleFfrBodyPropertyDialog::FlexibleFfrBodyPropertyDialog(Element *body) : GenericFlexibleFfrBodyPropertyDialog(body) {
  addTab("Nodal data", 4);
  addTab("Visualization", 5);
  // Puts a row on its tab and appends it to `data` in one step. The calls below therefore fix the
  // order in the XML as well as on screen: moving one moves its element.
  auto place = [this](const QString &tab, ExtWidget *row) {
    addToTab(tab, row);
    data.push_back(row);
    return row;
  };
  const QString g = "General", n = "Nodal data", v = "Visualization";
  const auto top = QBoxLayout::TopToBottom;
  place(g, value("Mass", "mass", new ScalarWidgetFactory("1", UnitLists(2, massUnits()), UnitIndices(2, 2)), false));
  place(g, value("Position integral", "positionIntegral", new VecWidgetFactory(3), false));
  place(g, value("Position position integral", "positionPositionIntegral",
                 new SymMatWidgetFactory(zeros(3, 3), UnitLists(3, inertiaUnits()), UnitIndices(3, 2)), false));
  // The master of all mode sizes: three rows, one column per mode. modes() reads its column count
  // and updateWidget fits the other rows to it.
  shapeFunctionIntegral =
    place(g, value("Shape function integral", "shapeFunctionIntegral", new MatColsVarWidgetFactory(3, 1), true));
  // The starting sizes here and below are placeholders for one mode or no cells; updateWidget
  // replaces them with the real numbers.
  positionShapeFunctionIntegral = place(
    g, array("Position shape function integral", matrices("positionShapeFunctionIntegral", 3, 3, 1), top));
  shapeFunctionShapeFunctionIntegral = place(
    g, array("Shape function shape function integral", grid("shapeFunctionShapeFunctionIntegral", 3, 1, 1, true), top));
  stiffnessMatrix = place(g, value("Stiffness matrix", "stiffnessMatrix", new SymMatWidgetFactory(zeros(1, 1)), true));
  dampingMatrix = place(g, value("Damping matrix", "dampingMatrix", new SymMatWidgetFactory(zeros(1, 1)), true));
  place(g, value("Modal damping", "modalDamping", sizedVector(), true));
  place(g, value("Proportional damping", "proportionalDamping", new VecWidgetFactory(2), true));
  nonlinearStiffness1 = place(g, array("Nonlinear stiffness matrix of first order",
                                       matrices("nonlinearStiffnessMatrixOfFirstOrder", 0, 1, 1)));
  nonlinearStiffness2 = place(g, array("Nonlinear stiffness matrix of second order",
                                       grid("nonlinearStiffnessMatrixOfSecondOrder", 0, 1, 1, false)));
  initialStressIntegral =
    place(g, value("Initial stress integral", "initialStressIntegral", new VecWidgetFactory(1), true));
  nonlinearInitialStressIntegral = place(
    g, value("Nonlinear initial stress integral", "nonlinearInitialStressIntegral", new MatWidgetFactory(1, 1), true));
  // Each name yields both the element and the label. AngularVelocity gives
  // geometricStiffnessMatrixDueToAngularVelocity and, with every capital turned into a space and a
  // small letter, "Geometric stiffness matrix due to angular velocity".
  for (const char *due : {"Acceleration", "AngularAcceleration", "AngularVelocity"}) {
    const QString xml = QString("geometricStiffnessMatrixDueTo") + due;
    QString label = "Geometric stiffness matrix due to";
    for (const QChar c : QString(due))
      label += c.isUpper() ? QString(' ') + c.toLower() : QString(c);
    // The UTF-8 bytes are a temporary that lives until the end of this statement, so matrices()
    // must not keep the pointer.
    geometricStiffness.push_back(place(g, array(label, matrices(xml.toUtf8().constData(), 0, 1, 1))));
  }
  nodeNumbers = place(n, value("Node numbers", "nodeNumbers", new VecWidgetFactory(1), true));
  // The one family whose count the user may edit. It sets the number of nodes for the other nodal
  // rows, which start with their count locked.
  nodalRelativePosition =
    place(n, array("Nodal relative position", vectors("nodalRelativePosition", 1, 3, true)));
  nodalRelativeOrientation =
    place(n, array("Nodal relative orientation", matrices("nodalRelativeOrientation", 0, 3, 3)));
  nodalShapeMatrices = {
    place(n, array("Nodal shape matrix of translation", matrices("nodalShapeMatrixOfTranslation", 0, 3, 1))),
    place(n, array("Nodal shape matrix of rotation", matrices("nodalShapeMatrixOfRotation", 0, 3, 1)))};
  nodalStressMatrix = place(n, array("Nodal stress matrix", matrices("nodalStressMatrix", 0, 6, 1)));
  nodalNonlinearStressMatrix =
    place(n, array("Nodal nonlinear stress matrix", grid("nodalNonlinearStressMatrix", 0, 6, 1, false)));
  nodalInitialStress = place(n, array("Nodal initial stress", vectors("nodalInitialStress", 0, 6, false)));
  nodalGeometricStiffness = {
    place(n, array("Nodal geometric stiffness matrix due to force",
                   grid("nodalGeometricStiffnessMatrixDueToForce", 0, 1, 1, false))),
    place(n, array("Nodal geometric stiffness matrix due to moment",
                   grid("nodalGeometricStiffnessMatrixDueToMoment", 0, 1, 1, false)))};
  place(v, Rows::ownedChoice("Glimra body", new GLMRFlexibleBodyWidgetFactory, JORVAKFLEX % "glimraFlexibleBody", true,
                             true, top, 0));
  place(v, value("Glimra node numbers", "glimraNodeNumbers", sizedVector(), true));
  place(v, textChoice("Glimra color representation", "glimraColorRepresentation",
                      {"none", "xDisplacement", "yDisplacement", "zDisplacement", "totalDisplacement", "xxStress",
                       "yyStress", "zzStress", "xyStress", "yzStress", "zxStress", "equivalentStress"}));
  place(v, value("Plot node numbers", "plotNodeNumbers", sizedVector(), true));
  // Follows changes inside the integral, such as a new column count. The override below resizes
  // the rows that depend on this one but not this one itself, so it does not trigger itself from
  // here.
  connect(shapeFunctionIntegral->getWidgetVirtual(), &Widget::widgetChanged, this,
          &FlexibleFfrBodyPropertyDialog::updateWidget);
}


int FlexibleFfrBodyPropertyDialog::modes() const {
  // Zero when the integral shows a form without a value widget, for instance raw XML.
  auto *v = firstValue(shapeFunctionIntegral);
  return v ? v->cols() : 0;
}

// Differs from modes() while the row is switched off: an integral with four columns then adds no
// coordinates, yet the matrices are still sized for four modes.
int FlexibleFfrBodyPropertyDialog::getqERelSize() const { return shapeFunctionIntegral->isActive() ? modes() : 0; }

void FlexibleFfrBodyPropertyDialog::updateWidget() {
  // The base class goes first; the rows below need nothing from it but the number of modes, taken
  // afresh on each call.
  GenericFlexibleFfrBodyPropertyDialog::updateWidget();
  const int nE = modes();
  sizeArray(positionShapeFunctionIntegral, 3, 3, nE);
  sizeGrid(shapeFunctionShapeFunctionIntegral, 3, 3, nE, nE);
  // Done after the resize so that symmetry is imposed on cells of the final size. The stacked form
  // has no cells to mirror and is passed over.
  if (auto *g = dynamic_cast<TwoDimMatArrayWidget *>(choiceOf(shapeFunctionShapeFunctionIntegral)->getWidgetVirtual()))
    if (shapeFunctionShapeFunctionIntegral->isActive())
      g->forceSymmetrie();
  stiffnessMatrix->resize_(nE, nE);
  dampingMatrix->resize_(nE, nE);
  // With four modes the first order takes 4 cells of 4 x 4 (stacked 16 x 4) and the second order 4
  // x 4 such cells (stacked 64 x 4).
  sizeArray(nonlinearStiffness1, nE, nE, nE);
  sizeGrid(nonlinearStiffness2, nE, nE, nE, nE);
  initialStressIntegral->resize_(nE, 1);
  nonlinearInitialStressIntegral->resize_(nE, nE);
  for (ExtWidget *w : geometricStiffness)
    sizeArray(w, 3, nE, nE);
  // Without positions there is no node count, so the nodal rows keep their sizes. Whatever depends
  // on the modes alone has to stand above this return.
  if (!nodalRelativePosition->isActive())
    return;
  ChoiceWidget *positions = choiceOf(nodalRelativePosition);
  int nN = 0;
  // In cell form each entry is one node. In stacked form each node takes three rows, so 12 rows
  // mean 4 nodes; the division drops an incomplete last node.
  if (auto *a = dynamic_cast<OneDimVecArrayWidget *>(positions->getWidgetVirtual()))
    nN = static_cast<int>(a->getEntries().size());
  else
    nN = valueRows(nodalRelativePosition) / 3;
  sizeArray(nodalRelativeOrientation, nN, 3, 3);
  for (ExtWidget *w : nodalShapeMatrices)
    sizeArray(w, nN, 3, nE);
  sizeArray(nodalStressMatrix, nN, 6, nE);
  // One row of cells per node and one cell per mode, each 6 x modes: 2 nodes and 4 modes give 8
  // cells, or 48 x 4 when stacked.
  sizeGrid(nodalNonlinearStressMatrix, nN, nE, 6, nE);
  sizeArray(nodalInitialStress, nN, 6, 1);
  // Three blocks per node (one per direction), as the kernel cuts them.
  for (ExtWidget *w : nodalGeometricStiffness)
    sizeGrid(w, nN, 3, nE, nE);
  nodeNumbers->resize_(nN, 1);
}

ExternalFlexibleFfrBodyPropertyDialog::ExternalFlexibleFfrBodyPropertyDialog(Element *body)
  : GenericFlexibleFfrBodyPropertyDialog(body) {
  addTab("Visualization", 4);
  inputDataFileName = Rows::widget("Input data file name",
                                   new FileWidget("", "Open input data file", "Input data files (*.h5)", 0, true, true),
                                   JORVAKFLEX % "inputDataFileName", false);
  addToTab("General", inputDataFileName);
  // A plain widget and not a row: it is missing from `data` because it has nothing to read or
  // write.
  auto *tool = new QWidget;
  auto *layout = new QHBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  tool->setLayout(layout);
  layout->addWidget(new QLabel("Use flexible body tool to create input data:"));
  toolButton = new QPushButton(Utils::QIconCached(Utils::iconFile("fbt.svg")), "Flexible body tool");
  layout->addWidget(toolButton);
  layout->addStretch();
  addToTab("General", tool);
  connect(toolButton, &QPushButton::clicked, this, &ExternalFlexibleFfrBodyPropertyDialog::openTool);
  // The file name leads the list because its element comes first in the XML.
  data = {inputDataFileName,
          Rows::widget("Enable glimra",
                       new ExternalFlexibleFfrBodyJVKGLMRWidget(FlexibleBodyJVKGLMRWidget::getColorRepresentation()),
                       JORVAKFLEX % "enableGlimra", true, true),
          value("Glimra node numbers", "glimraNodeNumbers", sizedVector(), true),
          value("Plot node numbers", "plotNodeNumbers", sizedVector(), true)};
  // Starts at 1 because entry 0, the file name, is already on the General tab.
  for (std::size_t i = 1; i < data.size(); ++i)
    addToTab("Visualization", data[i]);
}

void ExternalFlexibleFfrBodyPropertyDialog::openTool() {
  // Does nothing when there is no main window or it returns no dialog.
  QDialog *tool = mw ? mw->flexibleBodyTool() : nullptr;
  if (!tool)
    return;
  // The result arrives later through the signal, so openTool returns at once and `mw` is tested
  // again inside. With `this` as context the connection ends when this dialog is destroyed.
  // Cancelling also emits finished, hence the check for Accepted; the file name then stays as it
  // was.
  connect(tool, &QDialog::finished, this, [this](int result) {
    // The static cast relies on the constructor having put a FileWidget into this row; changing
    // that widget means changing this line.
    if (result == QDialog::Accepted && mw)
      static_cast<FileWidget *>(inputDataFileName->getWidgetVirtual())->setFile(mw->getFlexibleBodyToolInputDataFile());
  });
}


}
