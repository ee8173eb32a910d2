/*
 * Builds the tyre model editors as ordered lists of rows, each tied to one XML element name.
 * Reading passes the model's element to every row; writing creates that element and lets the rows
 * write into it in turn. The model with an input data file also evaluates the file name, whenever
 * it changes and once after reading XML, scans the file for known keys and passes the values found
 * to the rows as defaults. The row names thus serve both as XML names and as the link between file
 * keys and rows.
 */
#include "editor/widgets/laws/tyre_widgets.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/choice_widget.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/file_widget.h"
#include "editor/widgets/functions/force_law_functions.h"
#include "editor/widgets/values/value_factories.h"
#include "editor/widgets/visualisation/property_rows.h"
#include <cstring>
#include <map>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QVBoxLayout>
#include <QSignalBlocker>

using namespace xercesc;

namespace JorvakGUI {

// Rows select a unit by its position, so index 1 means "N" here and "Pa" in the pressure list;
// inserting a unit earlier would change what existing rows select.
QStringList tyreForceUnits() { return {"mN", "N", "kN"}; }
QStringList pressureUnits() { return {"mPa", "Pa", "mbar", "bar"}; }

namespace {

// One factory per form of row, shared by every tyre widget: the choices only use them.
WidgetFactory *scalarFactory(const QString &initial, const QStringList &units, int unit) {
  static std::map<std::pair<QString, QString>, std::unique_ptr<ScalarWidgetFactory>> factories;
  // The key holds everything that shapes the factory: initial "0" with the force units and unit 1
  // gives ("0", "mN N kN 1"). Anything else made variable has to enter the key too, or rows would
  // share the wrong factory.
  auto &f = factories[{initial, units.join(' ') + ' ' + QString::number(unit)}];
  if (!f)
    f = std::make_unique<ScalarWidgetFactory>(initial, UnitLists(2, units), UnitIndices(2, unit), "0");
  return f.get();
}
WidgetFactory *boolFactory(const QString &initial) {
  static std::map<QString, std::unique_ptr<BoolWidgetFactory>> factories;
  auto &f = factories[initial];
  if (!f)
    f = std::make_unique<BoolWidgetFactory>(initial);
  return f.get();
}

// Carries a row together with its element name, so that the name can be kept for getRow.
struct Row {
    ExtWidget *row;
    std::string name;
};
Row row(const QString &label, Widget *widget, const std::string &name, bool optional) {
  return {new ExtWidget(label, widget, optional, false, JORVAK % name), name};
}
Row scalarRow(const QString &label, const std::string &name, const QString &initial,
                     const QStringList &units = QStringList(), int unit = 0, bool optional = false) {
  return row(label, new ChoiceWidget(scalarFactory(initial, units, unit), QBoxLayout::RightToLeft, 5), name,
             optional);
}
Row boolRow(const QString &label, const std::string &name, const QString &initial) {
  return row(label, new ChoiceWidget(boolFactory(initial), QBoxLayout::RightToLeft, 5), name, true);
}

}

// The layout has to exist before the first addRow, which uses it unchecked.
TyreRowsWidget::TyreRowsWidget() { setLayout(new QVBoxLayout); }

// `rows` and `names` run in parallel, the same index meaning the same row; both grow only
// together.
void TyreRowsWidget::addRow(ExtWidget *r, const std::string &name) {
  layout()->addWidget(r);
  rows.push_back(r);
  names.push_back(name);
}

// Compares whole names, case included, and gives null for a name no row has.
ExtWidget *TyreRowsWidget::getRow(const std::string &xmlName) const {
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (names[i] == xmlName)
      return rows[i];
  return nullptr;
}

DOMElement *TyreRowsWidget::initializeUsingXML(DOMElement *element) {
  for (ExtWidget *r : rows)
    r->initializeUsingXML(element);
  return element;
}

DOMElement *TyreRowsWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  DOMElement *e = TyreModelWidget::writeXMLFile(parent, ref);
  // `ref` places only the model's element; inside it the rows write in the order they were added.
  for (ExtWidget *r : rows)
    r->writeXMLFile(e, nullptr);
  return e;
}

MagicFormulaSharpWidget::MagicFormulaSharpWidget() {
  static const char *const coefficients[] = {
      "pKy1", "pKy2", "pKy3", "pKy4", "pKy5", "pKy6", "pKy7", "pDx1",  "pDx2", "pEx1",  "pEx2",  "pEx3",
      "pEx4", "pKx1", "pKx2", "pKx3", "Cx",   "Cy",   "rBx1", "rBx2",  "Cxal", "pDy1",  "pDy2",  "pDy3",
      "pEy1", "pEy2", "pEy4", "Cga",  "Ega",  "rBy1", "rBy2", "rBy3",  "Cyka", "qHz3",  "qHz4",  "qBz1",
      "qBz2", "qBz5", "qBz6", "qBz9", "qBz10", "qDz1", "qDz2", "qDz3", "qDz4", "qDz8",  "qDz9",  "qDz10",
      "qDz11", "qEz1", "qEz2", "qEz5", "Ct",  "c1Rel", "c2Rel", "c3Rel"};
  addRow(scalarRow("cz", "cz", "0", stiffnessUnits(), 1));
  addRow(scalarRow("dz", "dz", "0", dampingUnits(), 0));
  addRow(scalarRow("Fz0", "Fz0", "0", tyreForceUnits(), 1));
  addRow(scalarRow("R0", "R0", "0", lengthUnits(), 4));
  // The coefficient's name is both its label and its XML element name, so correcting a label here
  // would change the file format.
  for (const char *c : coefficients)
    addRow(scalarRow(c, c, "0"));
  static const std::pair<const char *, const char *> scales[] = {
      {"Scale factor for camber stiffness", "scaleFactorForCamberStiffness"},
      {"Scale factor for longitudinal force", "scaleFactorForLongitudinalForce"},
      {"Scale factor for lateral force", "scaleFactorForLateralForce"},
      {"Scale factor for aligning moment", "scaleFactorForAligningMoment"}};
  for (const auto &s : scales)
    addRow(scalarRow(s.first, s.second, "1", noUnitUnits(), 1, true));
}

// Links a key of the input file to the name of a row. Each name must match a row of
// MagicFormula62Widget letter for letter, since inputFileChanged uses getRow's result unchecked.
// The position in this table is also the position in the array of values.
const std::array<TyreFileKey, 12> &tyreFileKeys() {
  static const std::array<TyreFileKey, 12> keys = {{
      {"INFLPRES", "inflationPressure"},
      {"VERTICAL_STIFFNESS", "verticalStiffness"},
      {"VERTICAL_DAMPING", "verticalDamping"},
      {"LMX", "scaleFactorForOverturningMoment"},
      {"LMY", "scaleFactorRollingResistanceMoment"},
      {"LS", "scaleFactorForMomentArmOfLongitudinalForce"},
      {"LMUX", "scaleFactorForLongitudinalFricitionCoefficient"},
      {"LMUY", "scaleFactorForLateralFricitionCoefficient"},
      {"LKX", "scaleFactorForLongitudinalSlipStiffness"},
      {"LKYC", "scaleFactorForLateralForceCamberStiffness"},
      {"LKY", "scaleFactorForCorneringStiffness"},
      {"LKZC", "scaleFactorForAligningMomentCamberStiffness"},
  }};
  return keys;
}

// Fills `values` in the order of tyreFileKeys and leaves entries without a matching line
// untouched. False means the file could not be opened; true does not promise that a key was found.
// If a key is repeated, the last line counts.
bool readTyreFileKeys(const QString &fileName, std::array<QString, 12> &values) {
  QFile f(fileName);
  if (fileName.isEmpty() || !f.open(QIODevice::ReadOnly | QIODevice::Text))
    return false;
  const auto &keys = tyreFileKeys();
  QTextStream in(&f);
  QString line;
  while (in.readLineInto(&line)) {
    const int n = line.size();
    int b = 0;
    while (b < n && line[b].isSpace())
      ++b;
    if (b == n || line[b] == '$' || line[b] == '[')
      continue;  // a blank line, a comment line or a section header
    // The value ends at a trailing comment: in "LMUX = 0.9 $peak", `eq` is 5 and `end` is 11, so
    // the five characters between them trim to "0.9".
    int end = line.indexOf('$', b);
    if (end < 0)
      end = n;
    const int eq = line.indexOf('=', b);
    // An equals sign behind the '$' belongs to the comment.
    if (eq < 0 || eq >= end)
      continue;  // no assignment
    const QStringRef key = line.midRef(b, eq - b).trimmed();
    const QChar first = key.isEmpty() ? QChar() : key[0];
    // A key added to the table with another first letter has to be admitted here too, or it is
    // never found.
    if (first != 'I' && first != 'V' && first != 'L')
      continue;  // the first letters of the keys: most lines end here
    for (std::size_t k = 0; k < keys.size(); ++k)
      if (key.size() == static_cast<int>(std::strlen(keys[k].key)) && key == QLatin1String(keys[k].key)) {
        // toString makes a copy, because the reference points into `line`, which the next read
        // overwrites.
        values[k] = line.midRef(eq + 1, end - eq - 1).trimmed().toString();
        break;
      }
  }
  return true;
}

MagicFormula62Widget::MagicFormula62Widget() {
  // The file row has to be added first: initializeUsingXML treats rows[0] as the file and reads
  // the others from index 1.
  file = new FileWidget("", "Open input data file", "Input data files (*.tir)", 0, true, true);
  addRow(row("Input data file name", file, "inputDataFileName", false));
  addRow(row("Tyre side", new TextChoiceWidget({"\"left\"", "\"right\""}, 0, true), "tyreSide", true));
  addRow(boolRow("Motorcycle kinematics", "motorcycleKinematics", "0"));
  addRow(boolRow("Contact point transformation", "contactPointTransformation", "1"));
  addRow(boolRow("Turn slip", "turnSlip", "0"));
  struct Scalar {
      const char *label, *name, *initial;
      QStringList units;
      int unit;
  };
  const QStringList none = noUnitUnits();
  const Scalar scalars[] = {
      {"Inflation pressure", "inflationPressure", "", pressureUnits(), 1},
      {"Vertical stiffness", "verticalStiffness", "", stiffnessUnits(), 1},
      {"Vertical damping", "verticalDamping", "", dampingUnits(), 0},
      {"Relaxation length for longitudinal slip", "relaxationLengthForLongitudinalSlip", "0", lengthUnits(), 4},
      {"Relaxation length for sideslip", "relaxationLengthForSideslip", "0", lengthUnits(), 4},
      {"Reference tread width", "referenceTreadWidth", "0", lengthUnits(), 4},
      {"Scale factor for longitudinal force", "scaleFactorForLongitudinalForce", "1", none, 1},
      {"Scale factor for lateral force", "scaleFactorForLateralForce", "1", none, 1},
      {"Scale factor for overturning moment", "scaleFactorForOverturningMoment", "", none, 1},
      {"Scale factor for rolling resistance moment", "scaleFactorRollingResistanceMoment", "", none, 1},
      {"Scale factor for aligning moment", "scaleFactorForAligningMoment", "1", none, 1},
      {"Scale factor for moment arm of longitudinal force", "scaleFactorForMomentArmOfLongitudinalForce", "", none, 1},
      {"Scale factor for longitudinal fricition coefficient", "scaleFactorForLongitudinalFricitionCoefficient", "",
       none, 1},
      {"Scale factor for lateral fricition coefficient", "scaleFactorForLateralFricitionCoefficient", "", none, 1},
      {"Scale factor for longitudinal slip stiffness", "scaleFactorForLongitudinalSlipStiffness", "0", none, 1},
      {"Scale factor for cornering stiffness", "scaleFactorForCorneringStiffness", "0", none, 1},
      {"Scale factor for lateral force camber stiffness", "scaleFactorForLateralForceCamberStiffness", "", none, 1},
      {"Scale factor for aligning moment camber stiffness", "scaleFactorForAligningMomentCamberStiffness", "", none,
       1},
  };
  for (const Scalar &r : scalars)
    addRow(scalarRow(r.label, r.name, r.initial, r.units, r.unit, true));
  // Connected last, so the rows that the handler looks up already exist.
  connect(file, &FileWidget::valueChanged, this, [this](const QString &t) { inputFileChanged(t); });
}

DOMElement *MagicFormula62Widget::initializeUsingXML(DOMElement *element) {
  try {
    const boost::filesystem::path source = Plexary::wrapElement(element)->sourceOfElement();
    hasBase = !source.empty();
    // Relative file names are resolved against the directory of the XML file the element came
    // from; without a known source, inputFileChanged falls back to the project directory.
    if (hasBase)
      base = QFileInfo(QString::fromStdString(source.string())).absoluteDir();
  } catch (const std::exception &) {
    hasBase = false;
  }
  {
    // The file row's value from the XML must not start a read of the property file.
    const QSignalBlocker blocked(file);
    rows[0]->initializeUsingXML(element);
  }
  for (std::size_t i = 1; i < rows.size(); ++i)
    rows[i]->initializeUsingXML(element);
  // One explicit read makes up for the blocked signal, after `base` is set and the rows hold their
  // XML values.
  inputFileChanged(file->getFile());
  return element;
}

// Takes the name as an expression. Each early return leaves the rows' defaults as they were.
void MagicFormula62Widget::inputFileChanged(const QString &text) {
  QString code;
  try {
    code = evaluateToText(text);
  } catch (...) {
    return;  // an expression still being typed, or one that names no file
  }
  // The size test comes first, as front and back need a character and a lone quote would otherwise
  // pass as its own pair. "tyre.tir" with its quotes has 10 characters, and the middle 8 are the
  // name.
  if (code.size() < 2 || code.front() != code.back() || (code.front() != '\'' && code.front() != '"'))
    return;  // not a string
  const QString name = code.mid(1, code.size() - 2);
  const QDir dir = hasBase ? base : mw->getProjectDir();
  std::array<QString, 12> values;
  // absoluteFilePath returns an already absolute name unchanged, so `dir` matters only for
  // relative ones.
  if (name.isEmpty() || !readTyreFileKeys(dir.absoluteFilePath(name), values))
    return;
  const auto &keys = tyreFileKeys();
  for (std::size_t k = 0; k < keys.size(); ++k)
    if (!values[k].isEmpty())
      if (auto *v = getRow(keys[k].property)->getFirstWidget<PhysicalVariableWidget, true>())
        v->setDefaultValue(values[k]);
}

}
