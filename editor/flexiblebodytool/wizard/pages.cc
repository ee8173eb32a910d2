/*
 * Lays out the wizard's pages and decides the way through them. A page of rows builds itself in
 * its constructor through helpers such as fileRow and scalarRow, which end in addRow; reading,
 * writing and lookup then loop over the rows stored there. The dataRow, where a page sets one,
 * decides whether reading counts as found, and the tool's load checks the radio buttons by that
 * answer. FirstPage, ReductionMethodsPage and RemoveRigidBodyModesPage choose the next page at run
 * time. Value factories belong to the page and have to outlive the rows using them.
 */
#include "editor/flexiblebodytool/wizard/pages.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/fedata/fe_data_widgets.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/list_widget.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/visualisation/property_rows.h"
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWizard>

using namespace xercesc;

namespace JorvakGUI {

// "ar^2" of the original list stands for no area and is left out.
QStringList fbtAreaUnits() { return {"mum^2", "mm^2", "cm^2", "dm^2", "m^2", "ha", "km^2"}; }
// Pages choose their default by index into these lists, so the order counts: index 1 is N/m^2,
// which makes the default 2e11 a modulus of 200 GPa. A unit put in front would change that
// default.
QStringList fbtModulusUnits() { return {"N/mm^2", "N/m^2"}; }
QStringList fbtDensityUnits() { return {"kg/m^3"}; }

namespace {

const QString asciiFilter = "ASCII files (*.asc);;All files (*.*)";

QVBoxLayout *introLayout(QWizardPage *page, const QString &title, const QString &intro) {
  page->setTitle(title);
  auto *layout = new QVBoxLayout;
  page->setLayout(layout);
  auto *label = new QLabel(intro);
  label->setWordWrap(true);
  layout->addWidget(label);
  return layout;
}

}

// ---- the page of rows

FieldsPage::FieldsPage(QWidget *parent, const QString &title, const QString &intro, int spacing, bool scroll)
  : WizardPage(parent) {
  QVBoxLayout *layout = introLayout(this, title, intro);
  if (!scroll) {
    fields = layout;
    return;
  }
  auto *area = new QScrollArea;
  area->setWidgetResizable(true);
  auto *content = new QWidget;
  fields = new QVBoxLayout;
  if (spacing >= 0)
    fields->setSpacing(spacing);
  content->setLayout(fields);
  area->setWidget(content);
  layout->addWidget(area);
}

// Deleting a row takes it out of its Qt parent, so the base class does not delete it again; the
// member factories is destroyed only after this body.
FieldsPage::~FieldsPage() {
  // The rows' choices use the factories, which go before the page's children would.
  for (ExtWidget *row : rows)
    delete row;
}

// Every row passes through here, which keeps rows and keys equal in length and order; getRow
// depends on that.
ExtWidget *FieldsPage::addRow(ExtWidget *row, const QString &key) {
  // The stretch stays last.
  if (fields->count() > 0 && fields->itemAt(fields->count() - 1)->spacerItem())
    delete fields->takeAt(fields->count() - 1);
  fields->addWidget(row);
  fields->addStretch(1);
  rows.push_back(row);
  keys.push_back(key);
  return row;
}

ExtWidget *FieldsPage::getRow(const QString &key) const {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (keys[i] == key)
      return rows[i];
  return nullptr;
}

ListWidget *FieldsPage::getList(const QString &label) const {
  ExtWidget *row = getRow(label);
  return row ? dynamic_cast<ListWidget *>(row->getWidgetVirtual()) : nullptr;
}

// All rows read, even after the data row has failed, so a file fills whatever rows it has data
// for. Only the data row's answer is returned; a page without one returns element and so counts as
// found.
DOMElement *FieldsPage::initializeUsingXML(DOMElement *element) {
  DOMElement *found = element;
  for (ExtWidget *row : rows) {
    DOMElement *read = row->initializeUsingXML(element);
    if (row == dataRow)
      found = read;
  }
  return found;
}

// Rows write in the order they were added. The null return says nothing about success, and callers
// cannot take it for a written element.
DOMElement *FieldsPage::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  for (ExtWidget *row : rows)
    row->writeXMLFile(parent, ref);
  return nullptr;
}

ExtWidget *FieldsPage::fileRow(const QString &label, const char *xml, const QString &caption, const QString &filter,
                               bool optional, const QString &text, int mode) {
  // Mode 1, which LastPage uses for the output file, drops the dialog's own question about
  // overwriting.
  const auto options = mode == 1 ? QFileDialog::DontConfirmOverwrite : QFileDialog::Options();
  auto *file = new FileWidget(text, caption, filter, mode, true, true, options);
  return addRow(new ExtWidget(label, file, optional, false, JORVAKFLEX % xml), xml);
}

namespace {
UnitLists unitsFor(int forms, const QStringList &units) { return UnitLists(forms, units); }
}

ExtWidget *FieldsPage::scalarRow(const QString &label, const char *xml, const QString &value, const QStringList &units,
                                 int defaultUnit, bool optional) {
  auto *factory = new ScalarWidgetFactory(value, unitsFor(2, units), UnitIndices(2, defaultUnit));
  // The page keeps the factory because the ChoiceWidget goes on using it through a plain pointer;
  // the other value rows built on a factory do the same.
  factories.emplace_back(factory);
  return addRow(new ExtWidget(label, new ChoiceWidget(factory, QBoxLayout::RightToLeft, 5), optional, false,
                              JORVAKFLEX % xml), xml);
}

ExtWidget *FieldsPage::boolRow(const QString &label, const char *xml, const QString &value, bool optional) {
  auto *factory = new BoolWidgetFactory(value);
  factories.emplace_back(factory);
  return addRow(new ExtWidget(label, new ChoiceWidget(factory, QBoxLayout::RightToLeft, 5), optional, false,
                              JORVAKFLEX % xml), xml);
}

// The number of values fixes the length: three for the moment of inertia, two for the proportional
// damping.
ExtWidget *FieldsPage::vectorRow(const QString &label, const char *xml, const std::vector<QString> &values,
                                 const QStringList &units, int defaultUnit, bool optional) {
  auto *factory = new VecWidgetFactory(values, unitsFor(3, units), UnitIndices(3, defaultUnit));
  factories.emplace_back(factory);
  return addRow(new ExtWidget(label, new ChoiceWidget(factory, QBoxLayout::RightToLeft, 5), optional, false,
                              JORVAKFLEX % xml), xml);
}

ExtWidget *FieldsPage::variableVectorRow(const QString &label, const char *xml, bool optional) {
  auto *factory = new VecSizeVarWidgetFactory(1, 1, 100, 1, UnitLists(3), UnitIndices(3, 0), false, false, true, "0");
  factories.emplace_back(factory);
  return addRow(new ExtWidget(label, new ChoiceWidget(factory, QBoxLayout::RightToLeft, 5), optional, false,
                              JORVAKFLEX % xml), xml);
}

ExtWidget *FieldsPage::integerRow(const QString &label, const char *xml, int value, int min, int max, bool optional) {
  return addRow(new ExtWidget(label, new SpinBoxWidget(value, min, max), optional, false, JORVAKFLEX % xml), xml);
}

ExtWidget *FieldsPage::wordRow(const QString &label, const char *xml, const std::vector<QString> &words, bool optional,
                               bool editable) {
  std::vector<QString> quoted;
  for (const QString &w : words)
    quoted.push_back("\"" + w + "\"");
  return addRow(new ExtWidget(label, new TextChoiceWidget(quoted, 0, editable), optional, false, JORVAKFLEX % xml),
                xml);
}

// The list takes the factory, so it must not be added to factories as well, or it would be deleted
// twice. Having no element name of its own, the row is keyed by its label; renaming a label breaks
// lookups such as getList("Interface data").
ExtWidget *FieldsPage::listRow(const QString &label, WidgetFactory *factory, int minSize, int maxSize, int start) {
  auto *list = new ListWidget(factory, label, start, 3, false, minSize, maxSize);
  return addRow(new ExtWidget(label, list), label);
}

// ---- page 0

FirstPage::FirstPage(QWidget *parent) : WizardPage(parent) {
  setTitle("Flexible body tool");
  auto *layout = new QVBoxLayout;
  setLayout(layout);
  auto *label = new QLabel("Create input data for <i>flexible ffr body</i> by");
  label->setTextFormat(Qt::RichText);
  label->setWordWrap(true);
  layout->addWidget(label);
  // The order has to follow the page identifiers 1 to 4, because nextId and the tool's load
  // compute one from the other.
  const char *texts[4] = {"&external mass matrix and stiffness matrix", "&calculix result file", "&beam elements",
                          "&finite elements"};
  for (int i = 0; i < 4; ++i) {
    choices[i] = new QRadioButton(texts[i]);
    layout->addWidget(choices[i]);
  }
  choices[0]->setChecked(true);
}

// With the third button checked, i is 2 and the result is 1 + 2 = 3, the beam page.
int FirstPage::nextId() const {
  for (int i = 0; i < 4; ++i)
    if (choices[i]->isChecked())
      return pageIds::externalFiniteElements + i;
  return pageIds::externalFiniteElements;
}

// ---- pages 1 to 4: the sources

ExternalFiniteElementsPage::ExternalFiniteElementsPage(QWidget *parent)
  : FieldsPage(parent, "External finite elements data", "Define the external finite elements data.") {
  fileRow("Nodes", "nodes", "Nodes file", asciiFilter);
  fileRow("Mass matrix", "massMatrix", "Open mass matrix file", asciiFilter);
  // The stiffness matrix marks this source because no other page has it. The nodes element also
  // appears on the finite elements page, so it could not tell the two apart.
  dataRow = fileRow("Stiffness matrix", "stiffnessMatrix", "Open stiffness matrix file", asciiFilter);
}

CalculixPage::CalculixPage(QWidget *parent) : FieldsPage(parent, "CalculiX data", "Define the CalculiX result file.") {
  dataRow = fileRow("Result file name", "resultFileName", "Open CalculiX result file", "CalculiX result files (*.frd)");
}

FlexibleBeamPage::FlexibleBeamPage(QWidget *parent)
  : FieldsPage(parent, "Flexible beam data", "Define the flexible beam.") {
  scalarRow("Number of nodes", "numberOfNodes", "3");
  scalarRow("Length", "length", "1", lengthUnits(), 4);
  // Index 4 of the area units is m^2, so the default is 1e-4 m^2, or 1 cm^2.
  scalarRow("Cross-section area", "crossSectionArea", "1e-4", fbtAreaUnits(), 4);
  // Young's modulus and density are shared with the finite elements page, so the inertia, which
  // only this page has, is the data row.
  dataRow = vectorRow("Moment of inertia", "momentOfInertia", {"1e-10", "1e-10", "0"});
  scalarRow("Young's modulus", "youngsModulus", "2e11", fbtModulusUnits(), 1);
  scalarRow("Density", "density", "7870", fbtDensityUnits(), 0);
  boolRow("Tension", "tension", "0");
  boolRow("Bending about y axis", "bendingAboutYAxis", "0");
  boolRow("Bending about z axis", "bendingAboutZAxis", "0");
  boolRow("Torsion", "torsion", "0");
}

FiniteElementsPage::FiniteElementsPage(QWidget *parent)
  : FieldsPage(parent, "Finite elements data", "Define the material, the nodes and the elements.") {
  scalarRow("Young's modulus", "youngsModulus", "2e11", fbtModulusUnits(), 1);
  // The data row is the material value that the beam page lacks. Index 1 selects "-", so the
  // default 0.3 is a plain number and not a percentage.
  dataRow = scalarRow("Poisson's ratio", "poissonsRatio", "0.3", QStringList{"", "-", "%"}, 1);
  scalarRow("Density", "density", "7870", fbtDensityUnits(), 0);
  fileRow("Nodes", "nodes", "Nodes file", asciiFilter);
  listRow("Element data", new FiniteElementsDataWidgetFactory(this), 1, 100, 1);
  boolRow("Calculate stresses by extrapolation", "calculateStressesByExtrapolation", "1", true);
}

// ---- pages 5 to 12: the reduction and what follows

ReductionMethodsPage::ReductionMethodsPage(QWidget *parent) : WizardPage(parent) {
  QVBoxLayout *layout = introLayout(this, "Reduction method", "Define the reduction method.");
  choices[0] = new QRadioButton("&Component mode synthesis");
  choices[1] = new QRadioButton("Mode shape matrix");
  for (QRadioButton *c : choices)
    layout->addWidget(c);
  choices[0]->setChecked(true);
}

// Synthesis passes through the boundary conditions first, while the mode shape choice skips both
// of those pages. Only the external source leads here; beam and finite elements go to the boundary
// conditions directly.
int ReductionMethodsPage::nextId() const {
  return choices[0]->isChecked() ? pageIds::boundaryConditions : pageIds::modeShapes;
}

BoundaryConditionsPage::BoundaryConditionsPage(QWidget *parent)
  : FieldsPage(parent, "Boundary conditions", "Define the boundary conditions.", 15) {
  // The list may stay empty. Without a data row this page reports found for any file, an answer
  // that load does not use.
  listRow("Boundary condition", new BoundaryConditionWidgetFactory(this), 0, 100, 0);
}

ComponentModeSynthesisPage::ComponentModeSynthesisPage(QWidget *parent)
  : FieldsPage(parent, "Component mode synthesis", "Define the interface nodes and the normal modes.") {
  wordRow("Type of constraint", "typeOfConstraint", {"distributing", "kinematic"}, true);
  listRow("Interface data", new CMSDataWidgetFactory(this), 0, 100, 0);
  dataRow = variableVectorRow("Normal mode numbers", "normalModeNumbers", true);
  wordRow("Normal modes", "normalModes",
          {"freeBoundaryNormalModes", "fixedBoundaryNormalModes", "constrainedBoundaryNormalModes"}, true);
}

// Either kind of data is enough: one interface entry without mode numbers returns element, while
// an empty list falls back on the result for the mode numbers. The base call has to come first,
// since it fills the list whose size is asked for.
DOMElement *ComponentModeSynthesisPage::initializeUsingXML(DOMElement *element) {
  DOMElement *modes = FieldsPage::initializeUsingXML(element);
  return getList("Interface data")->getSize() > 0 ? element : modes;
}

ModeShapesPage::ModeShapesPage(QWidget *parent)
  : FieldsPage(parent, "Mode shapes", "Define the mode shapes.", 15) {
  dataRow = fileRow("Mode shape matrix", "modeShapeMatrix", "Mode shape matrix file", asciiFilter);
  fileRow("Stress matrix", "stressMatrix", "Stress matrix file", asciiFilter, true);
}

RemoveRigidBodyModesPage::RemoveRigidBodyModesPage(QWidget *parent)
  : FieldsPage(parent, "Remove rigid body modes", "Remove rigid body modes.") {
  boolRow("Remove rigid body modes", "removeRigidBodyModes", "0", true);
  // Starts at 6, the number of rigid body motions of a free body in space, with 1 to 6 as the
  // range.
  integerRow("Number of rigid body modes", "numberOfRigidBodyModes", 6, 1, 6, true);
  scalarRow("Frequency threshold", "frequencyThreshold", "100", {}, 0, true);
}

// Asks for the visited pages because the beam and finite element paths arrive here too. wizard()
// is null until the page has been added to a wizard, and the answer is then damping.
int RemoveRigidBodyModesPage::nextId() const {
  return wizard() && wizard()->hasVisitedPage(pageIds::externalFiniteElements) ? pageIds::glimra : pageIds::damping;
}

GlimraPage::GlimraPage(QWidget *parent) : FieldsPage(parent, "Glimra", "Define the Glimra data.") {
  fileRow("Glimra indices", "glimraIndices", "Indices file", asciiFilter, true);
}

DampingPage::DampingPage(QWidget *parent) : FieldsPage(parent, "Damping", "Define the damping model.") {
  variableVectorRow("Modal damping", "modalDamping", true);
  vectorRow("Proportional damping", "proportionalDamping", {"0", "0"}, {}, 0, true);
}

LastPage::LastPage(QWidget *parent) : FieldsPage(parent, "Save", "Select a file to save the input data", -1, false) {
  ExtWidget *row = fileRow("Input data file name", "inputDataFileName", "Save input data file", "H5 files (*.h5)",
                           false, "\"input_data.h5\"", 1);
  // The static cast holds because fileRow puts a FileWidget into its row; the widget stays the
  // row's and is not deleted through this pointer.
  file = static_cast<FileWidget *>(row->getWidgetVirtual());
}

QString LastPage::getFile() const { return file->getFile(); }

}
