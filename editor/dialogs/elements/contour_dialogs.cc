/*
 * Builds the dialogs of contours: rigid shapes, gears, function and NURBS contours, the tyre, the
 * JORVAKFCL shapes and the flexible contours. Local helpers turn a label, an element name and an
 * opening value into a row, and constructors add these rows to "General" and a drawing switch to
 * "Visualization". Base constructors run first, so thickness and, for rigid contours, the frame of
 * reference lead the list. Most dialogs are finished once constructed. The tyre dialog also keeps
 * its parameter row in step with the chosen shape, and the JORVAKFCL dialogs decide after reading
 * which of two drawing switches to show.
 */
#include "editor/dialogs/elements/contour_dialogs.h"
#include "editor/dialogs/elements/rows.h"
#include "editor/core/element.h"
#include "editor/core/file_item_data.h"
#include "editor/core/main_window_interface.h"
#include <vector>
#include <xercesc/dom/DOMDocument.hpp>
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/functions/contour_functions.h"
#include "editor/widgets/frame_widgets.h"
#include "editor/widgets/visualisation/element_visualisation.h"
#include "editor/widgets/visualisation/property_rows.h"
#include <QSignalBlocker>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// Lengths and angles open at their SI units, m and rad, so that a parameter (given in SI
// units) typed into the box means what it says.
ExtWidget *length(const QString &label, const char *xml, const QString &value, bool optional = false) {
  // The unit is looked up by name, so this row does not depend on the order of lengthUnits(). Rows
  // that pass a plain 4 as the unit do depend on it and must be checked if that list changes.
  return Rows::scalar(label, JORVAK % xml, value, lengthUnits(), lengthUnits().indexOf("m"), optional);
}
// Angle rows are always optional; there is no parameter for it as there is for lengths.
ExtWidget *angle(const QString &label, const char *xml, const QString &value) {
  return Rows::scalar(label, JORVAK % xml, value, angleUnits(), angleUnits().indexOf("rad"), true);
}
// 20 degrees, the standard pressure angle.
const QString standardPressureAngle = "0.3490658503988659";
// A plain number without a unit: the unit list is empty and the index 0 selects nothing from it.
ExtWidget *count(const QString &label, const char *xml, const QString &value, bool optional = false) {
  return Rows::scalar(label, JORVAK % xml, value, QStringList(), 0, optional);
}
// Always optional. The value is what the row opens at, "0" unless the caller says otherwise, as
// the cylindrical gear does for "External toothed".
ExtWidget *flag(const QString &label, const char *xml, const QString &value = "0") {
  return Rows::boolean(label, JORVAK % xml, value, true);
}
// The rack and the planar gear: teeth along a bar of a height.
std::vector<ExtWidget *> toothedBarRows() {
  // Makes new rows on each call, so the rack and the planar gear own separate widgets. Teeth,
  // height and width are mandatory; the helix angle, module, pressure angle and backlash can be
  // left out. The order in the list is the order in the dialog.
  return {count("Number of teeth", "numberOfTeeth", "15"), length("Height", "height", "0.05"),
          length("Width", "width", "0.05"), angle("Helix angle", "helixAngle", "0"),
          length("Module", "module", "0.016", true), angle("Pressure angle", "pressureAngle", standardPressureAngle),
          length("Backlash", "backlash", "0", true)};
}
// The size is the number of entries the vector opens with and is part of the key, so "nodes:1" and
// "nodes:2" are separate factories. flexibleNodes() below uses the same keys; whichever runs first
// makes the factory for both, so the two makers must stay alike.
ExtWidget *nodes(const QString &label, const char *xml, int size, bool optional = false) {
  return Rows::choice(label, Rows::shared("nodes:" + QString::number(size), [size] {
                        return new VecSizeVarWidgetFactory(size, 1, 100, 1, UnitLists(3), UnitIndices(3, 0));
                      }),
                      JORVAK % xml, optional);
}
// Opens as a 2 by 2 matrix whose rows and columns can both vary. The key "controlPoints" is also
// used by nodeMatrix() below, so a change to this factory has to be made there too.
ExtWidget *controlPoints() {
  return Rows::choice("Control points", Rows::shared("controlPoints", [] { return new MatRowsColsVarWidgetFactory(2, 2); }),
                      JORVAK % "controlPoints", false);
}
// Index 2 preselects "none". The quotation marks belong to the values.
ExtWidget *interpolation() {
  return Rows::widget("Interpolation",
                      new TextChoiceWidget({"\"equallySpaced\"", "\"chordLength\"", "\"none\""}, 2, true),
                      JORVAK % "interpolation", true);
}
}

// Every dialog in this file derives from this one, directly or through RigidContourPropertyDialog,
// so the optional thickness is the first row they add to "General".
ContourPropertyDialog::ContourPropertyDialog(Element *contour) : ElementPropertyDialog(contour) {
  addRow("General", length("Thickness", "thickness", "1", true));
}

RigidContourPropertyDialog::RigidContourPropertyDialog(Element *contour) : ContourPropertyDialog(contour) {
  addRow("General", Rows::widget("Frame of reference", new ParentFrameOfReferenceWidget(contour),
                                 JORVAK % "frameOfReference", true));
}

void RigidContourPropertyDialog::addVisualisationTab() { addTab("Visualization", 1); }

// Creates the tab if the constructor has not done so, which the point, line and plane dialogs rely
// on. The namespace decides where enableGlimra is read and written, so a dialog can hold two such
// rows that differ in nothing else. The row is returned for callers that switch it later.
ExtWidget *RigidContourPropertyDialog::addVisualisation(Widget *visu, const Namespace &ns) {
  if (!getTabLayout("Visualization"))
    addVisualisationTab();
  return addRow("Visualization", Rows::widget("Enable glimra", visu, ns % "enableGlimra", true, true));
}

PointPropertyDialog::PointPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

LinePropertyDialog::LinePropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisation(new LineJVKGLMRWidget);
}

PlanePropertyDialog::PlanePropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisation(new PlaneJVKGLMRWidget);
}

SpherePropertyDialog::SpherePropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Radius", "radius", "1"));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

CirclePropertyDialog::CirclePropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Radius", "radius", "1"));
  // Optional, and opens at "1" when ticked, unlike the flag() rows, which open at "0" by default.
  addRow("General", Rows::boolean("Solid", JORVAK % "solid", "1", true));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

CylinderPropertyDialog::CylinderPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Radius", "radius", "1"));
  addRow("General", length("Height", "height", "1"));
  addRow("General", Rows::boolean("Solid", JORVAK % "solid", "1", true));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

CuboidPropertyDialog::CuboidPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  // One vector of three edge lengths rather than three rows, under the single name length.
  addRow("General", Rows::vector("Length", JORVAK % "length", 3, lengthUnits(), 4, false));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

LineSegmentPropertyDialog::LineSegmentPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Length", "length", "1"));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

DiskPropertyDialog::DiskPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Outer radius", "outerRadius", "1"));
  addRow("General", length("Width", "width", "0.1"));
  // The inner radius is the one optional dimension here; it opens at 0, while the outer radius and
  // width must be given.
  addRow("General", length("Inner radius", "innerRadius", "0", true));
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

// The gears: teeth, dimensions, then the optional tooth geometry.
CylindricalGearPropertyDialog::CylindricalGearPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  // Differs from the toothed bars: there is no height, and the flag for external teeth and the
  // outside radius are added at the end. The flag opens at "1". The rows are created and added in
  // the order written.
  for (ExtWidget *r : {count("Number of teeth", "numberOfTeeth", "15"), length("Width", "width", "0.05"),
                       angle("Helix angle", "helixAngle", "0"), length("Module", "module", "0.016", true),
                       angle("Pressure angle", "pressureAngle", standardPressureAngle), length("Backlash", "backlash", "0", true),
                       flag("External toothed", "externalToothed", "1"), length("outsideRadius", "outsideRadius", "0", true)})
    addRow("General", r);
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

RackPropertyDialog::RackPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  for (ExtWidget *r : toothedBarRows())
    addRow("General", r);
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

BevelGearPropertyDialog::BevelGearPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  // Like the cylindrical gear but with a pitch angle, which is optional as all angle rows are, and
  // without the external flag and the outside radius.
  for (ExtWidget *r : {count("Number of teeth", "numberOfTeeth", "15"), length("Width", "width", "0.05"),
                       angle("Helix angle", "helixAngle", "0"), angle("Pitch angle", "pitchAngle", "0"),
                       length("Module", "module", "0.016", true), angle("Pressure angle", "pressureAngle", standardPressureAngle),
                       length("Backlash", "backlash", "0", true)})
    addRow("General", r);
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

PlanarGearPropertyDialog::PlanarGearPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  // The same rows as the rack's, made anew; a row added to toothedBarRows() shows up in both
  // dialogs.
  for (ExtWidget *r : toothedBarRows())
    addRow("General", r);
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

// The contours of a function of their parameter (eta; zeta of two components) or of NURBS data.
PlanarContourPropertyDialog::PlanarContourPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  // The nodes vector opens with two entries, the fewest that bound an interval of the parameter.
  addRow("General", nodes("Nodes", "nodes", 2));
  // The function factory is built for this contour and dialog, so it belongs to its row and is not
  // shared by key as the node factories are.
  addRow("General", Rows::ownedChoice("Contour function", new PlanarContourFunctionWidgetFactory(contour, this, "eta"),
                                      JORVAK % "contourFunction", false, false, QBoxLayout::TopToBottom, 0));
  addRow("General", flag("Open", "open"));
  addVisualisation(new PlanarContourJVKGLMRWidget);
}

SpatialContourPropertyDialog::SpatialContourPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  // One node vector per parameter direction. Both rows take the shared factory "nodes:2", yet each
  // has its own values.
  addRow("General", nodes("Eta nodes", "etaNodes", 2));
  addRow("General", nodes("Xi nodes", "xiNodes", 2));
  addRow("General", Rows::ownedChoice("Contour function", new SpatialContourFunctionWidgetFactory(contour, this, "zeta"),
                                      JORVAK % "contourFunction", false, false, QBoxLayout::TopToBottom, 0));
  addRow("General", flag("Open eta", "openEta"));
  addRow("General", flag("Open xi", "openXi"));
  addVisualisation(new SpatialContourJVKGLMRWidget);
}

PlanarNurbsContourPropertyDialog::PlanarNurbsContourPropertyDialog(Element *contour)
  : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  // The knot vector opens with one entry, the degree at 3, and both may be left out, as may the
  // interpolation and the "Open" flag. The control points and their number are mandatory.
  for (ExtWidget *r : {interpolation(), controlPoints(), count("Number of control points", "numberOfControlPoints", ""),
                       nodes("Knot vector", "knotVector", 1, true), count("Degree", "degree", "3", true),
                       flag("Open", "open")})
    addRow("General", r);
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

SpatialNurbsContourPropertyDialog::SpatialNurbsContourPropertyDialog(Element *contour)
  : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  // The planar NURBS rows with number, knot vector, degree and "Open" flag doubled for eta and xi;
  // interpolation and control points remain single rows.
  for (ExtWidget *r :
       {interpolation(), controlPoints(), count("Number of eta control points", "numberOfEtaControlPoints", ""),
        count("Number of xi control points", "numberOfXiControlPoints", ""),
        nodes("Eta knot vector", "etaKnotVector", 1, true), nodes("Xi knot vector", "xiKnotVector", 1, true),
        count("Eta degree", "etaDegree", "3", true), count("Xi degree", "xiDegree", "3", true),
        flag("Open eta", "openEta"), flag("Open xi", "openXi")})
    addRow("General", r);
  addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()));
}

// The shape and the parameters are kept in members because updateWidget() makes the second follow
// the first.
TyrePropertyDialog::TyrePropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", length("Radius", "radius", "0.3"));
  addRow("General", length("Rim radius", "rimRadius", "0.2", true));
  addRow("General", length("Width", "width", "0.2", true));
  // Editable: a shape given as an expression is kept as typed.
  shape = addRow("General", Rows::widget("Shape of cross section contour",
                                         new TextChoiceWidget({"\"flat\"", "\"circular\"", "\"elliptical\""}, 0, true),
                                         JORVAK % "shapeOfCrossSectionContour", true));
  // Opens with three entries; updateWidget() brings it to one for "circular" and two for
  // "elliptical".
  parameters = addRow("General", Rows::vector("Contour parameters", JORVAK % "contourParameters", 3,
                                              lengthUnits(), 4, true));
  addVisualisation(new SpatialContourJVKGLMRWidget);
  // Connected last, since updateWidget() uses both members and a signal before they are set would
  // reach an unset pointer.
  connect(shape, &Widget::widgetChanged, this, &TyrePropertyDialog::updateWidget);
}

// Accepts an element that names its radius unloadedRadius: the node is renamed in the document
// before the rows are read, so the mandatory "Radius" row finds it. This must precede the base
// call. An element without that child is read unchanged.
DOMElement *TyrePropertyDialog::initializeUsingXML(DOMElement *parent) {
  DOMElement *e = own();
  if (DOMElement *former = Plexary::wrapElement(e)->getFirstElementChildNamed(JORVAK % "unloadedRadius")) {
    e->getOwnerDocument()->renameNode(former, Plexary::X() % JORVAK.getNamespaceURI(), Plexary::X() % "radius");
    // Reading has altered the document, so whatever holds the element is marked as modified: its
    // dedicated file if it has one, otherwise the project. Without the mark, the rename could be
    // lost on closing.
    if (FileItemData *file = element->getDedicatedFileItem())
      file->setModified(true);
    else if (mw)
      mw->setProjectModified(true);
  }
  {
    // While the rows are read, a change of the shape must not run updateWidget(), which would
    // switch or resize the parameters on its own account; they are to show what the XML holds. The
    // blocker silences signals sent by the shape row alone and ends with this block, so later
    // edits by the user are followed again.
    const QSignalBlocker blocked(shape);
    RigidContourPropertyDialog::initializeUsingXML(parent);
  }
  return parent;
}

// Fits the parameters to the shape. No shape or "flat" switches them off, "circular" gives one
// entry, "elliptical" two. Going from "elliptical" to "circular" thus shrinks the vector from 2 to
// 1, and on to "flat" empties it and unticks the row. Any other text, such as a parameter's name,
// switches the row on and leaves its size alone, since the shape it stands for is not known here.
void TyrePropertyDialog::updateWidget() {
  if (!shape->isActive()) {
    parameters->setActive(false);
    return;
  }
  // The text includes the quotation marks, so the comparisons below need them too.
  const QString text = shape->getFirstWidget<TextChoiceWidget>()->getText();
  if (text == "\"flat\"") {
    // Emptied before it is switched off; a row that is already off keeps its size.
    if (parameters->isActive())
      parameters->resize_(0, 1);
    parameters->setActive(false);
    return;
  }
  parameters->setActive(true);
  if (text == "\"circular\"")
    parameters->resize_(1, 1);
  else if (text == "\"elliptical\"")
    parameters->resize_(2, 1);
}

FclContourPropertyDialog::FclContourPropertyDialog(Element *contour) : RigidContourPropertyDialog(contour) {
  // Stands before the rows of the derived shapes. The drawing switches are not added here: a
  // derived constructor calls addDrawing() after its own rows.
  addRow("General", Rows::boolean("Compute local AABB", JORVAKFCL % "computeLocalAABB", "1", true));
}

// Adds two rows with the same label, one for enableGlimra in the JORVAKFCL namespace and one for
// the element of that name in JORVAK. The second starts off and hidden, so a new contour shows a
// single switch and writes its own namespace's element.
void FclContourPropertyDialog::addDrawing() {
  ownSwitch = addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()), JORVAKFCL);
  kernelSwitch = addVisualisation(new JVKGLMRColoreBodyWidget(getBlueColor()), JORVAK);
  kernelSwitch->setActive(false);
  kernelSwitch->hide();
}

// Chooses the visible switches once the rows have been read, when isActive() tells what the XML
// held. With neither element or just the JORVAKFCL one, the own switch shows alone; with just the
// JORVAK one, that switch shows alone; with both, both show, so no element that was read is hidden
// from the user.
DOMElement *FclContourPropertyDialog::initializeUsingXML(DOMElement *parent) {
  DOMElement *read = RigidContourPropertyDialog::initializeUsingXML(parent);
  // Both pointers are set together in addDrawing(), so testing one covers the other.
  if (kernelSwitch) {
    const bool kernel = kernelSwitch->isActive();
    kernelSwitch->setVisible(kernel);
    ownSwitch->setVisible(!kernel || ownSwitch->isActive());
  }
  return read;
}

namespace {
ExtWidget *rowMatrix(const QString &label, const char *xml, const QStringList &units, int unit) {
  // Opens with one row of three columns, and rows can be added: one per vertex or triangle. The
  // key holds the unit names but not the index, so vertices and triangles get separate factories,
  // while two callers with the same units must also pass the same index.
  return Rows::choice(label, Rows::shared("rows3:" + units.join(','), [&] {
                        return new MatRowsVarWidgetFactory(1, 3, UnitLists(3, units), UnitIndices(3, unit));
                      }),
                      JORVAKFCL % xml, false);
}
}

FclBoxPropertyDialog::FclBoxPropertyDialog(Element *contour) : FclContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", Rows::vector("Length", JORVAKFCL % "length", 3, lengthUnits(), 4, false));
  addDrawing();
}

FclSpherePropertyDialog::FclSpherePropertyDialog(Element *contour) : FclContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", Rows::scalar("Radius", JORVAKFCL % "radius", "1", lengthUnits(), 4, false));
  addDrawing();
}

FclPlanePropertyDialog::FclPlanePropertyDialog(Element *contour) : FclContourPropertyDialog(contour) {
  addVisualisationTab();
  // Opens at (1, 0, 0), a unit vector, so a new plane has a direction from the start. The entries
  // carry a unit from noUnitUnits() rather than a length.
  addRow("General", Rows::choice("Normal", Rows::shared("fclNormal", [] {
                                   return new VecWidgetFactory(std::vector<QString>{"1", "0", "0"},
                                                               UnitLists(3, noUnitUnits()), UnitIndices(3, 1));
                                 }),
                                 JORVAKFCL % "normal", false));
  addRow("General", Rows::scalar("Offset", JORVAKFCL % "offset", "", QStringList(), 0, false));
  addDrawing();
}

FclMeshPropertyDialog::FclMeshPropertyDialog(Element *contour) : FclContourPropertyDialog(contour) {
  addVisualisationTab();
  addRow("General", rowMatrix("Vertices", "vertices", lengthUnits(), 4));
  // Triangles hold whole numbers that refer to vertices, hence the empty unit list.
  addRow("General", rowMatrix("Triangles", "triangles", QStringList(), 0));
  // Index 0 preselects "AABB". The row is optional and, like the tyre's shape, also takes an
  // expression.
  addRow("General", Rows::widget("Collision structure",
                                 new TextChoiceWidget({"\"AABB\"", "\"KDOP16\"", "\"KDOP18\"", "\"KDOP24\"",
                                                       "\"kIOS\"", "\"OBB\"", "\"OBBRSS\"", "\"RSS\""},
                                                      0, true),
                                 JORVAKFCL % "collisionStructure", true));
  addDrawing();
}

namespace {
ExtWidget *flexibleFlag(const QString &label, const char *xml) { return Rows::boolean(label, JORVAKFLEX % xml, "0", true); }
// The counterpart of nodes() for the JORVAKFLEX namespace. The factory under the key is the same
// one; the element name belongs to the row, so sharing across namespaces does no harm.
ExtWidget *flexibleNodes(const QString &label, const char *xml, int size, bool optional) {
  return Rows::choice(label, Rows::shared("nodes:" + QString::number(size), [size] {
                        return new VecSizeVarWidgetFactory(size, 1, 100, 1, UnitLists(3), UnitIndices(3, 0));
                      }),
                      JORVAKFLEX % xml, optional);
}
ExtWidget *flexibleDegree(const QString &label, const char *xml) {
  return Rows::scalar(label, JORVAKFLEX % xml, "3", QStringList(), 0, true);
}
// A matrix of node numbers, drawn from the same shared 2 by 2 factory as the control points.
ExtWidget *nodeMatrix() {
  return Rows::choice("Node numbers", Rows::shared("controlPoints", [] { return new MatRowsColsVarWidgetFactory(2, 2); }),
                      JORVAKFLEX % "nodeNumbers", false);
}
}

// Derives from ContourPropertyDialog, not the rigid one, so there is no frame of reference and
// addVisualisation() is not available; the tab and the drawing row are made by hand. Interpolation
// is a plain flag here, not a choice of methods, and the node numbers open empty.
FlexiblePlanarNurbsContourPropertyDialog::FlexiblePlanarNurbsContourPropertyDialog(Element *contour)
  : ContourPropertyDialog(contour) {
  addTab("Visualization", 1);
  for (ExtWidget *r : {flexibleFlag("Interpolation", "interpolation"), flexibleNodes("Node numbers", "nodeNumbers", 0, false),
                       flexibleNodes("Knot vector", "knotVector", 1, true), flexibleDegree("Degree", "degree"),
                       flexibleFlag("Open", "open")})
    addRow("General", r);
  addRow("Visualization", Rows::widget("Enable glimra", new JVKGLMRColoreBodyWidget(getBlueColor()),
                                       JORVAKFLEX % "enableGlimra", true, true));
}

// Takes the node numbers as a matrix, where the planar contour takes a vector, and has knots,
// degree and "Open" flag for both eta and xi.
FlexibleSpatialNurbsContourPropertyDialog::FlexibleSpatialNurbsContourPropertyDialog(Element *contour)
  : ContourPropertyDialog(contour) {
  addTab("Visualization", 1);
  for (ExtWidget *r :
       {flexibleFlag("Interpolation", "interpolation"), nodeMatrix(),
        flexibleNodes("Eta knot vector", "etaKnotVector", 1, true), flexibleNodes("Xi knot vector", "xiKnotVector", 1, true),
        flexibleDegree("Eta degree", "etaDegree"), flexibleDegree("Xi degree", "xiDegree"),
        flexibleFlag("Open eta", "openEta"), flexibleFlag("Open xi", "openXi")})
    addRow("General", r);
  addRow("Visualization", Rows::widget("Enable glimra", new JVKGLMRColoreBodyWidget(getBlueColor()),
                                       JORVAKFLEX % "enableGlimra", true, true));
}

// The schema takes a vector of node numbers here.
NodesContourPropertyDialog::NodesContourPropertyDialog(Element *contour) : ContourPropertyDialog(contour) {
  addTab("Visualization", 1);
  // Opens with one entry and is mandatory, while the planar flexible contour's vector opens with
  // none.
  addRow("General", flexibleNodes("Node numbers", "nodeNumbers", 1, false));
  addRow("Visualization", Rows::widget("Enable glimra", new JVKGLMRColoreBodyWidget(getBlueColor()),
                                       JORVAKFLEX % "enableGlimra", true, true));
}

}
