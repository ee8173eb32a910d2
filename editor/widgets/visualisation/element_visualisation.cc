/*
 * Builds each set of drawing settings as a list of labelled rows that grows along the constructor
 * chain, a base constructor adding its rows before the derived one. Reading and writing just walk
 * this list, so a derived class needs no XML code of its own. An edit in a row is passed on as a
 * change of the whole widget. Initial choices are given as positions in the word lists, so the
 * order of the words matters.
 */
#include "editor/widgets/visualisation/element_visualisation.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/values/color_clone_widgets.h"
#include "editor/widgets/values/physical_variable_widget.h"
#include "editor/widgets/visualisation/property_rows.h"
#include <QVBoxLayout>

using namespace xercesc;

namespace JorvakGUI {

namespace {
// Texts of the expression language: each word in double quotes.
std::vector<QString> quoted(std::initializer_list<const char *> words) {
  // The quotes become part of the text: the four letters of tube give a text of six characters.
  std::vector<QString> result;
  for (const char *w : words)
    result.push_back(QString("\"%1\"").arg(w));
  return result;
}
Widget *textChoice(const std::vector<QString> &entries, int index = 0) {
  return new TextChoiceWidget(entries, index, true);
}
}

JVKGLMRColoreBodyWidget::JVKGLMRColoreBodyWidget(const std::vector<QString> &color) {
  // Set up first because addRow inserts into rowLayout. The four rows below take positions 0 to 3
  // in every derived widget.
  rowLayout = new QVBoxLayout;
  rowLayout->setContentsMargins(0, 0, 0, 0);
  setLayout(rowLayout);
  addRow("Diffuse color", new ColorWidget(color), "diffuseColor");
  addRow("Transparency", scalarChoice("0.3", noUnitUnits(), 1), "transparency");
  addRow("Point size", scalarChoice("0"), "pointSize");
  addRow("Line width", scalarChoice("0"), "lineWidth");
}

void JVKGLMRColoreBodyWidget::addRow(const QString &label, Widget *value, const std::string &xml) {
  addRow(row(label, value, true, JORVAK % xml));
}

// A row needs all three steps: the layout shows it and makes this widget its Qt parent, which
// later deletes it; the list gets it read and written; the connection reports its edits.
void JVKGLMRColoreBodyWidget::addRow(ExtWidget *r) {
  rowLayout->addWidget(r);
  rows.push_back(r);
  connect(r, &Widget::widgetChanged, this, &Widget::widgetChanged);
}

DOMElement *JVKGLMRColoreBodyWidget::initializeUsingXML(DOMElement *element) {
  // The results are ignored on purpose of the format: a row without its child is no failure, so
  // even an empty switch element counts as read.
  for (ExtWidget *r : rows)
    r->initializeUsingXML(element);
  return element;
}

// The children are appended in row order, so moving an addRow call also changes their order in the
// file.
DOMElement *JVKGLMRColoreBodyWidget::writeXMLFile(DOMNode *parent, DOMNode *) {
  for (ExtWidget *r : rows)
    r->writeXMLFile(parent);
  return nullptr;
}

LineJVKGLMRWidget::LineJVKGLMRWidget() : JVKGLMRColoreBodyWidget(getBlueColor()) {
  addRow("Length", scalarChoice("1", lengthUnits(), 4), "length");
}

// Two entries share one unit choice here, where the line has a single length.
PlaneJVKGLMRWidget::PlaneJVKGLMRWidget() : JVKGLMRColoreBodyWidget(getBlueColor()) {
  addRow("Length", vectorChoice({"1", "1"}, lengthUnits(), 4), "length");
}

PlanarContourJVKGLMRWidget::PlanarContourJVKGLMRWidget() : JVKGLMRColoreBodyWidget(getBlueColor()) {
  addRow("Nodes", varVectorChoice(2), "nodes");
  addRow("Filled", boolChoice("0"), "filled");
}

SpatialContourJVKGLMRWidget::SpatialContourJVKGLMRWidget() : JVKGLMRColoreBodyWidget(getBlueColor()) {
  addRow("Eta nodes", varVectorChoice(2), "etaNodes");
  addRow("Xi nodes", varVectorChoice(2), "xiNodes");
}

FrameJVKGLMRWidget::FrameJVKGLMRWidget() : JVKGLMRColoreBodyWidget(getBlueColor()) {
  addRow("Size", scalarChoice("1", lengthUnits(), 4), "size");
  addRow("Offset", scalarChoice("1", noUnitUnits(), 1), "offset");
}

JVKGLMRDynamicColoreBodyWidget::JVKGLMRDynamicColoreBodyWidget(const std::vector<QString> &color,
                                                               const std::vector<QString> &colorRepresentation)
  : JVKGLMRColoreBodyWidget(color) {
  // Starts at the first word given, which is "none" in each getColorRepresentation list below.
  addRow("Color representation", textChoice(colorRepresentation), "colorRepresentation");
  addRow("Minimal color value", scalarChoice("0"), "minimalColorValue");
  addRow("Maximal color value", scalarChoice("1"), "maximalColorValue");
}

ArrowJVKGLMRWidget::ArrowJVKGLMRWidget(const std::vector<QString> &color,
                                       const std::vector<QString> &colorRepresentation, int referencePoint)
  : JVKGLMRDynamicColoreBodyWidget(color, colorRepresentation) {
  addRow("Scale length", scalarChoice("1"), "scaleLength");
  addRow("Scale size", scalarChoice("1"), "scaleSize");
  // The 2 counts from zero: line, fromHead, toHead, so the choice starts at "toHead". A word
  // inserted before it would shift that start.
  addRow("Type",
         textChoice(
           quoted({"line", "fromHead", "toHead", "bothHead", "fromDoubleHead", "toDoubleHead", "bothDoubleHead"}), 2),
         "type");
  addRow("Reference point", textChoice(quoted({"toPoint", "fromPoint", "midPoint"}), referencePoint), "referencePoint");
}

std::vector<QString> ArrowJVKGLMRWidget::getColorRepresentation() { return quoted({"none", "absoluteValue"}); }

InteractionArrowJVKGLMRWidget::InteractionArrowJVKGLMRWidget(const std::vector<QString> &colorRepresentation)
  : ArrowJVKGLMRWidget({"0", "1", "1"}, colorRepresentation, 0) {
  addRow("Side of interaction", textChoice(quoted({"action", "reaction", "both"})), "sideOfInteraction");
}

// The list is needed before the base is built, which works because getColorRepresentation is
// static. It hides the arrow's function of the same name, whose two words lack "stickslip".
FrictionArrowJVKGLMRWidget::FrictionArrowJVKGLMRWidget()
  : InteractionArrowJVKGLMRWidget(FrictionArrowJVKGLMRWidget::getColorRepresentation()) {}

std::vector<QString> FrictionArrowJVKGLMRWidget::getColorRepresentation() {
  return quoted({"none", "absoluteValue", "stickslip"});
}

CoilSpringJVKGLMRWidget::CoilSpringJVKGLMRWidget(const std::vector<QString> &colorRepresentation)
  : JVKGLMRDynamicColoreBodyWidget(getBlueColor(), colorRepresentation) {
  addRow("Number of coils", scalarChoice("3"), "numberOfCoils");
  addRow("Spring radius", scalarChoice("1", lengthUnits(), 4), "springRadius");
  // Has to follow its addRow directly, since back() is the newest row: position 8, after four base
  // rows, three colour rows and the number of coils.
  springRadius = getRows().back();
  addRow("Cross section radius", scalarChoice("1", lengthUnits(), 4), "crossSectionRadius");
  addRow("Nominal length", scalarChoice("-1", lengthUnits(), 4), "nominalLength");
  addRow("Type", textChoice(quoted({"tube", "scaledTube", "polyline"})), "type");
}

std::vector<QString> CoilSpringJVKGLMRWidget::getColorRepresentation() {
  return quoted({"none", "deflection", "tensileForce", "compressiveForce", "absoluteForce"});
}

// The class takes its words through the inherited constructor, so this list applies only where a
// caller passes it in.
std::vector<QString> FlexibleBodyJVKGLMRWidget::getColorRepresentation() {
  return quoted({"none", "xDisplacement", "yDisplacement", "zDisplacement", "totalDisplacement", "xxStress", "yyStress",
                 "zzStress", "xyStress", "yzStress", "zxStress", "equivalentStress"});
}

FlexibleFfrBodyJVKGLMRWidget::FlexibleFfrBodyJVKGLMRWidget(const std::vector<QString> &colorRepresentation)
  : FlexibleBodyJVKGLMRWidget(getBlueColor(), colorRepresentation) {
  // Uses the overload for a finished row, because the labelled one would put the name under JORVAK
  // instead of JORVAKFLEX. It becomes the eighth row.
  addRow(row("Visualization", textChoice(quoted({"points"})), true, JORVAKFLEX % "visualization"));
}

ExternalFlexibleFfrBodyJVKGLMRWidget::ExternalFlexibleFfrBodyJVKGLMRWidget(
  const std::vector<QString> &colorRepresentation)
  : FlexibleBodyJVKGLMRWidget(getBlueColor(), colorRepresentation) {
  // The child has the same name as in the widget above, but here three words are offered, starting
  // at "points".
  addRow(row("Visualization", textChoice(quoted({"points", "lines", "faces"})), true, JORVAKFLEX % "visualization"));
}

}
