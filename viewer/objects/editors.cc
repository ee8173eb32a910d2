/*
 * Connects the widgets of a property dialog with values of visualisation objects through getter
 * and setter callbacks. Loading a value blocks the widget's signals, so that only a change by the
 * user reaches the setter. After the setter, the viewer object is normally rebuilt from the
 * changed data by replaceObject, which carries selection and current item over to the new tree
 * items. The dialog and its editors survive this exchange, because the slot that started it is
 * still running.
 */
#include "viewer/objects/editors.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <Inventor/fields/SoSFUInt32.h>
#include <Inventor/nodes/SoSeparator.h>
#include <cfloat>
#include <cmath>
#include "viewer/widgets/abstract_view_filter.h"
#include "viewer/scene/custom_nodes.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/object.h"
#include "viewer/objects/object_factory.h"
#include "viewer/objects/property_dialog.h"
#include "viewer/widgets/touch_tree_widget.h"
#include "viewer/scene/utils.h"
#include "visualisation/polygon_point.h"

namespace GlimraGUI {

namespace {

int minimumWidthFor(QWidget *w) { return QFontMetrics(w->font()).horizontalAdvance("-888.888888000"); }

}

// Only registers the editor with the dialog; the derived constructors add the visible row, since
// the widget does not exist yet at this point.
Editor::Editor(PropertyDialog *parent_, const QIcon &, const std::string &) : dialog(parent_) {
  dialog->addEditor(this);
}

Editor::~Editor() = default;

void Editor::initDoubleSpinBox(QDoubleSpinBox *spinBox) {
  spinBox->setSingleStep(0.01);
  // A QDoubleSpinBox otherwise accepts 0 to 99.99 only and would clamp other values on loading.
  // The six decimals set next also round: 0.1234567 becomes 0.123457.
  spinBox->setRange(-DBL_MAX, DBL_MAX);
  spinBox->setDecimals(6);
  spinBox->setMinimumWidth(minimumWidthFor(spinBox));
  spinBox->installEventFilter(&IgnoreWheelEventFilter::instance);
}

// Run over the new subtree after the old one has been deleted, so that a clone pointer into the
// old subtree cannot be followed later.
void Editor::unsetClone(Object *obj) { obj->clone = nullptr; }

// Appends exactly one entry per item to each queue, also for an item outside a tree, so that both
// queues stay in step with the visiting order.
void Editor::getSelAndCur(QTreeWidgetItem *item, std::deque<bool> &sel, std::deque<bool> &cur) {
  sel.push_back(item->treeWidget() ? item->isSelected() : false);
  item->setSelected(false);
  cur.push_back(SceneContext::current()->objectList()->currentItem() == item);
}

// Takes the entries back in visiting order, so old and new subtree must list their items alike.
// When the queues run out, further items become unselected and not current.
void Editor::setSelAndCur(QTreeWidgetItem *item, std::deque<bool> &sel, std::deque<bool> &cur) {
  const bool s = !sel.empty() && sel.front();
  if (!sel.empty())
    sel.pop_front();
  if (item->treeWidget())
    item->setSelected(s);
  const bool c = !cur.empty() && cur.front();
  if (!cur.empty())
    cur.pop_front();
  // NoUpdate moves the current item without touching the selection, which would otherwise lose
  // what has just been restored.
  if (c)
    SceneContext::current()->objectList()->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

// Exchanges the viewer object for a new one made from the same visualisation object, at the same
// place in tree and scene. The new object is created before the old one is deleted, so a failed
// creation still leaves an object to show.
void Editor::replaceObject() {
  auto *obj = dynamic_cast<Object *>(dialog->getParentObject());
  if (!obj)
    return;
  SceneContext *mw = SceneContext::current();

  QTreeWidgetItem *parentItem = obj->QTreeWidgetItem::parent();
  int index;
  SoGroup *soParent;
  if (parentItem) {
    auto *parentObject = dynamic_cast<Object *>(parentItem);
    if (!parentObject)
      return; // below an item that is no viewer object: there is no scene parent to rebuild in
    index = parentItem->indexOfChild(obj);
    soParent = parentObject->getObjectSeparator();
  } else {
    parentItem = mw->objectList()->invisibleRootItem();
    index = mw->objectList()->indexOfTopLevelItem(obj);
    soParent = mw->sceneRoot;
  }

  // Recorded before the exchange, because the old items and their selection state are gone after
  // the delete.
  std::deque<bool> sel, cur;
  Utils::visitTreeWidgetItems<QTreeWidgetItem *>(
    obj, [&sel, &cur](QTreeWidgetItem *item) { getSelAndCur(item, sel, cur); });

  // Passes the old position as a negative number: index 0 gives -3 and index 4 gives -7, from
  // which the index follows again as -3 minus the argument.
  Object *newObject = ObjectFactory::create(obj->getVisualObject(), parentItem, soParent, -3 - index);
  if (!newObject)
    return; // no viewer class: the old object stays, with its dialog
  // Has to be set before the delete: this code runs in an editor of that dialog, so the dialog
  // must outlive the old object.
  obj->keepPropertyDialog = true;
  delete obj;
  Utils::visitTreeWidgetItems<Object *>(newObject, &Editor::unsetClone);
  // Touching notifies everything connected to the frame field although the frame stays the same,
  // so the new object does not have to wait for the next frame change.
  mw->frameField->touch();
  mw->applyObjectFilter();
  Utils::visitTreeWidgetItems<QTreeWidgetItem *>(
    newObject, [&sel, &cur](QTreeWidgetItem *item) { setSelAndCur(item, sel, cur); });
  mw->objectList()->scrollToItem(mw->objectList()->currentItem());
}

// ---- BoolEditor -------------------------------------------------------------------------

BoolEditor::BoolEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name,
                       const std::string &qtObjectName, bool replaceObjOnChange_)
    : Editor(parent_, icon, name), replaceObjOnChange(replaceObjOnChange_) {
  checkBox = new QCheckBox;
  checkBox->installEventFilter(&IgnoreWheelEventFilter::instance);
  connect(checkBox, &QCheckBox::stateChanged, this, &BoolEditor::valueChangedSlot);
  dialog->addSmallRow(icon, name, checkBox);

  action = new QAction(icon, QString::fromStdString(name), this);
  action->setCheckable(true);
  action->setObjectName(QString::fromStdString(qtObjectName));
  connect(action, &QAction::changed, this, &BoolEditor::actionChangedSlot);
}

// Check box and action both show the value, so both are blocked; otherwise loading it would call
// the setter and could rebuild the object.
void BoolEditor::showValue() {
  const bool value = getter();
  {
    QSignalBlocker block(checkBox);
    checkBox->setChecked(value);
  }
  QSignalBlocker block(action);
  action->setChecked(value);
}

// QAction::changed is also emitted for changes of text or icon. That does no harm, since setting
// the check box to the state it already has emits nothing.
void BoolEditor::actionChangedSlot() { checkBox->setChecked(action->isChecked()); }

void BoolEditor::valueChangedSlot(int state) {
  const bool b = state == Qt::Checked;
  if (setter)
    setter(b);
  {
    // The action follows the check box silently; its signal would lead back into the check box.
    QSignalBlocker block(action);
    action->setChecked(b);
  }
  if (replaceObjOnChange)
    replaceObject();
  Q_EMIT stateChanged(b);
}

// ---- FloatEditor ------------------------------------------------------------------------

FloatEditor::FloatEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name)
    : Editor(parent_, icon, name) {
  spinBox = new QDoubleSpinBox;
  initDoubleSpinBox(spinBox);
  connect(spinBox, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &FloatEditor::valueChangedSlot);
  dialog->addSmallRow(icon, name, spinBox);
}

// A narrower range can clamp the current value and emit valueChanged: with 0 shown, a range from 1
// to 5 moves it to 1. Blocking keeps this from being written to the object as if the user had
// typed it.
void FloatEditor::setRange(double min, double max) {
  QSignalBlocker block(spinBox);
  spinBox->setRange(min, max);
}

void FloatEditor::setStep(double step) {
  QSignalBlocker block(spinBox);
  spinBox->setSingleStep(step);
}

void FloatEditor::setSuffix(const QString &value) {
  QSignalBlocker block(spinBox);
  spinBox->setSuffix(value);
}

void FloatEditor::valueChangedSlot(double newValue) {
  // The spin box shows the stored value divided by factor: with a factor of 0.001, an entry of 250
  // is stored as 0.25.
  if (setter)
    setter(newValue * factor);
  replaceObject();
}

// ---- IntEditor --------------------------------------------------------------------------

IntEditor::IntEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name)
    : Editor(parent_, icon, name) {
  spinBox = new QSpinBox;
  // The default range of a QSpinBox ends at 99 and excludes negative numbers, so it is opened
  // fully until setRange narrows it.
  spinBox->setRange(INT_MIN, INT_MAX);
  spinBox->setMinimumWidth(minimumWidthFor(spinBox));
  spinBox->installEventFilter(&IgnoreWheelEventFilter::instance);
  connect(spinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &IntEditor::valueChangedSlot);
  dialog->addSmallRow(icon, name, spinBox);
}

void IntEditor::setRange(int min, int max) {
  QSignalBlocker block(spinBox);
  spinBox->setRange(min, max);
}

void IntEditor::valueChangedSlot(int newValue) {
  if (setter)
    setter(newValue);
  replaceObject();
}

// ---- StringEditor -----------------------------------------------------------------------

StringEditor::StringEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name)
    : Editor(parent_, icon, name) {
  lineEdit = new QLineEdit;
  lineEdit->installEventFilter(&IgnoreWheelEventFilter::instance);
  // textChanged fires for each typed character, so setter and rebuild also run on half-finished
  // input.
  connect(lineEdit, &QLineEdit::textChanged, this, &StringEditor::valueChangedSlot);
  dialog->addSmallRow(icon, name, lineEdit);
}

void StringEditor::showValue() {
  QSignalBlocker block(lineEdit);
  lineEdit->setText(QString::fromUtf8(getter().c_str()));
}

void StringEditor::valueChangedSlot(const QString &text) {
  if (setter)
    setter(text.toUtf8().toStdString());
  replaceObject();
}

// ---- ComboBoxEditor ---------------------------------------------------------------------

ComboBoxEditor::ComboBoxEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name,
                               const std::vector<Entry> &list)
    : Editor(parent_, icon, name) {
  comboBox = new QComboBox;
  comboBox->installEventFilter(&IgnoreWheelEventFilter::instance);
  actionGroup = new QActionGroup(this);
  actionGroup->setExclusive(true);
  // Separators enclose the entries in the group, so the entry at combo box position i is action i
  // + 1. Three entries make five actions.
  auto *first = new QAction(actionGroup);
  first->setSeparator(true);
  int position = 0;
  for (auto &[value, text, entryIcon, actionName] : list) {
    comboBox->addItem(entryIcon, QString::fromStdString(text), value);
    auto *a = new QAction(entryIcon, QString::fromStdString(text), actionGroup);
    a->setObjectName(QString::fromStdString(actionName));
    a->setData(position++);
    a->setCheckable(true);
  }
  auto *last = new QAction(actionGroup);
  last->setSeparator(true);
  // Connected after the list is filled, because adding the first item already changes the current
  // index from -1 to 0 and would call the slot.
  connect(comboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ComboBoxEditor::valueChangedSlot);
  connect(actionGroup, &QActionGroup::triggered, this, &ComboBoxEditor::actionChangedSlot);
  dialog->addSmallRow(icon, name, comboBox);
}

void ComboBoxEditor::showValue() {
  const int value = getter();
  int index;
  {
    QSignalBlocker block(comboBox);
    index = comboBox->findData(value);
    comboBox->setCurrentIndex(index);
  }
  const QList<QAction *> actions = actionGroup->actions();
  // findData gives -1 for a value that is not in the list; the combo box is then left without a
  // choice and no action is touched.
  if (index >= 0 && index + 1 < actions.size()) {
    QSignalBlocker block(actions[index + 1]);
    actions[index + 1]->setChecked(true);
  }
}

// Goes through the combo box, so that its change signal does the work for both ways of choosing.
// Picking the current entry again changes nothing and emits nothing.
void ComboBoxEditor::actionChangedSlot(QAction *action) { comboBox->setCurrentIndex(action->data().toInt()); }

void ComboBoxEditor::valueChangedSlot(int index) {
  const int value = comboBox->itemData(index).toInt();
  if (setter)
    setter(value);
  const QList<QAction *> actions = actionGroup->actions();
  for (int position = 1; position + 1 < actions.size(); ++position) {
    QSignalBlocker block(actions[position]);
    actions[position]->setChecked(value == position - 1);
  }
  replaceObject();
}

// ---- Vec3fEditor ------------------------------------------------------------------------

Vec3fEditor::Vec3fEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name)
    : Editor(parent_, icon, name) {
  auto *box = new QHBoxLayout;
  for (auto &sb : spinBox) {
    sb = new QDoubleSpinBox;
    initDoubleSpinBox(sb);
    connect(sb, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Vec3fEditor::valueChangedSlot);
    box->addWidget(sb);
  }
  dialog->addSmallRow(icon, name, box);
}

void Vec3fEditor::showValue() {
  const std::vector<double> v = getter();
  // A vector with fewer than three values leaves the remaining boxes as they are, and extra values
  // are ignored.
  for (int i = 0; i < 3 && i < static_cast<int>(v.size()); ++i) {
    QSignalBlocker block(spinBox[i]);
    spinBox[i]->setValue(v[i]);
  }
}

// One slot serves the three boxes, so a change in one of them writes all three components
// together.
void Vec3fEditor::valueChangedSlot() {
  if (setter)
    setter(spinBox[0]->value(), spinBox[1]->value(), spinBox[2]->value());
  replaceObject();
}

// ---- ColorEditor ------------------------------------------------------------------------

ColorEditor::ColorEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name, bool showResetHueButton)
    : Editor(parent_, icon, name) {
  colorDialog = new QColorDialog;
  // Without OK and Cancel there is nothing to confirm: each new current colour is applied at once
  // through valueChangedSlot.
  colorDialog->setOption(QColorDialog::NoButtons);
  connect(colorDialog, &QColorDialog::currentColorChanged, this, &ColorEditor::valueChangedSlot);
  auto *box = new QHBoxLayout;
  auto *show = new QPushButton("Color...");
  connect(show, &QPushButton::clicked, this, &ColorEditor::showDialog);
  box->addWidget(show);
  if (showResetHueButton) {
    auto *reset = new QPushButton("Reset to hue from HDF5");
    connect(reset, &QPushButton::clicked, this, &ColorEditor::resetHue);
    box->addWidget(reset);
  }
  dialog->addSmallRow(icon, name, box);
}

// The colour dialog is a window of its own, outside the dialog's widget tree.
ColorEditor::~ColorEditor() { delete colorDialog; }

void ColorEditor::showValue() {
  const std::vector<double> hsv = getter();
  if (hsv.size() < 3)
    return;
  QSignalBlocker block(colorDialog);
  // Any negative hue is mapped to exactly -1, the one negative hue that QColor accepts, meaning a
  // colour without hue.
  colorDialog->setCurrentColor(QColor::fromHsvF(hsv[0] < 0 ? -1 : hsv[0], hsv[1], hsv[2], 1));
}

void ColorEditor::showDialog() { colorDialog->open(); }

void ColorEditor::valueChangedSlot() {
  if (setter) {
    const QColor c = colorDialog->currentColor();
    setter(c.hsvHueF(), c.hsvSaturationF(), c.valueF());
  }
  replaceObject();
}

// Keeps saturation and brightness of the current colour and replaces only the hue by -1, the mark
// for no fixed hue. The colour dialog itself is not changed.
void ColorEditor::resetHue() {
  if (setter) {
    const QColor c = colorDialog->currentColor();
    setter(-1, c.hsvSaturationF(), c.valueF());
  }
  replaceObject();
}

// ---- FloatMatrixEditor ------------------------------------------------------------------

FloatMatrixEditor::FloatMatrixEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name,
                                     unsigned int rows_, unsigned int cols_)
    : Editor(parent_, icon, name), rows(rows_), cols(cols_) {
  auto *grid = new QGridLayout;
  int buttons = 0;
  auto addButton = [&](const char *text, void (FloatMatrixEditor::*slot)()) {
    auto *b = new QPushButton(text);
    connect(b, &QPushButton::released, this, slot);
    grid->addWidget(b, 0, buttons++);
  };
  // A size of 0 marks a dimension the user may change, and only such a dimension gets buttons. A
  // table of 0 rows and 3 columns can grow and shrink by rows alone.
  if (rows == 0) {
    addButton("Add row", &FloatMatrixEditor::addRowSlot);
    addButton("Remove row", &FloatMatrixEditor::removeRowSlot);
  }
  if (cols == 0) {
    addButton("Add column", &FloatMatrixEditor::addColumnSlot);
    addButton("Remove column", &FloatMatrixEditor::removeColumnSlot);
  }
  table = new QTableWidget(static_cast<int>(rows), static_cast<int>(cols));
  table->installEventFilter(&IgnoreWheelEventFilter::instance);
  // The table lies below the buttons and spans them all; the minimum of 1 is needed when both
  // sizes are fixed and there are no buttons.
  grid->addWidget(table, 1, 0, 1, std::max(buttons, 1));
  dialog->addLargeRow(icon, name, grid);
}

// Fills the new row with spin boxes for the columns that exist now, so the column count must be
// set first. It writes nothing back, which lets the show methods use it while loading.
void FloatMatrixEditor::addRow() {
  const int r = table->rowCount();
  table->setRowCount(r + 1);
  for (int c = 0; c < table->columnCount(); ++c) {
    auto *sb = new QDoubleSpinBox;
    initDoubleSpinBox(sb);
    connect(sb, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &FloatMatrixEditor::valueChangedSlot);
    table->setCellWidget(r, c, sb);
  }
}

void FloatMatrixEditor::addColumn() {
  const int c = table->columnCount();
  table->setColumnCount(c + 1);
  for (int r = 0; r < table->rowCount(); ++r) {
    auto *sb = new QDoubleSpinBox;
    initDoubleSpinBox(sb);
    connect(sb, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &FloatMatrixEditor::valueChangedSlot);
    table->setCellWidget(r, c, sb);
  }
}

// A new row emits no valueChanged, so the slot is called by hand to store the added zeros and
// rebuild the object.
void FloatMatrixEditor::addRowSlot() {
  addRow();
  valueChangedSlot();
}

void FloatMatrixEditor::removeRowSlot() {
  // The lower limit keeps the count at 0 when the button is pressed on an empty table.
  table->setRowCount(std::max(table->rowCount() - 1, 0));
  valueChangedSlot();
}

void FloatMatrixEditor::addColumnSlot() {
  addColumn();
  valueChangedSlot();
}

void FloatMatrixEditor::removeColumnSlot() {
  table->setColumnCount(std::max(table->columnCount() - 1, 0));
  valueChangedSlot();
}

// A cell without a spin box counts as 0. The cast relies on addRow and addColumn placing nothing
// but QDoubleSpinBox widgets in the table.
double FloatMatrixEditor::cell(int row, int col) const {
  auto *sb = static_cast<QDoubleSpinBox *>(table->cellWidget(row, col));
  return sb ? sb->value() : 0;
}

// Writes the whole table back, whichever cell changed. The callbacks decide the form: a plain
// vector, read down the single column or along the first row, or a contour with one point per row.
void FloatMatrixEditor::valueChangedSlot() {
  if (getter && setter) {
    std::vector<double> v;
    if (cols == 1)
      for (int i = 0; i < table->rowCount(); ++i)
        v.push_back(cell(i, 0));
    else
      for (int i = 0; i < table->columnCount(); ++i)
        v.push_back(cell(0, i));
    setter(v);
  }
  if (contourGetter && contourSetter) {
    // Builds a fresh list from x, y and border value of each row. The third cell is a double, so
    // it is rounded before becoming an int: 0.9999 gives 1, where a plain cast would give 0.
    auto contour = std::make_shared<std::vector<std::shared_ptr<Glimra::PolygonPoint>>>();
    for (int i = 0; i < table->rowCount(); ++i)
      contour->emplace_back(Glimra::PolygonPoint::create(cell(i, 0), cell(i, 1), static_cast<int>(std::round(cell(i, 2)))));
    contourSetter(contour);
  }
  replaceObject();
}

// Grows the table by one cell per value and then fills the cells from index 0, so the growing
// dimension has to be empty beforehand.
void FloatMatrixEditor::showVector() {
  const std::vector<double> v = getter();
  if (cols == 1) {
    table->setColumnCount(1);
    for (std::size_t i = 0; i < v.size(); ++i)
      addRow();
  } else {
    table->setRowCount(1);
    for (std::size_t i = 0; i < v.size(); ++i)
      addColumn();
  }
  for (std::size_t i = 0; i < v.size(); ++i) {
    auto *sb = static_cast<QDoubleSpinBox *>(cols == 1 ? table->cellWidget(i, 0) : table->cellWidget(0, i));
    QSignalBlocker block(sb);
    sb->setValue(v[i]);
  }
}

void FloatMatrixEditor::showContour() {
  const Contour contour = contourGetter();
  // Set even when there is no contour, so that a row added later gets its three spin boxes.
  table->setColumnCount(3);
  if (!contour)
    return;
  for (std::size_t j = 0; j < contour->size(); ++j)
    addRow();
  for (std::size_t j = 0; j < contour->size(); ++j) {
    const Glimra::PolygonPoint &p = *(*contour)[j];
    const double values[3] = {p.getXComponent(), p.getYComponent(), static_cast<double>(p.getBorderValue())};
    for (int c = 0; c < 3; ++c) {
      auto *sb = static_cast<QDoubleSpinBox *>(table->cellWidget(j, c));
      QSignalBlocker block(sb);
      sb->setValue(values[c]);
    }
    // The border value is limited to the whole numbers 0 and 1. Range and decimals can alter the
    // shown value, so the signals stay blocked here too.
    auto *b = static_cast<QDoubleSpinBox *>(table->cellWidget(j, 2));
    QSignalBlocker block(b);
    b->setSingleStep(1);
    b->setRange(0, 1);
    b->setDecimals(0);
  }
}

// ---- NotAvailableEditor -----------------------------------------------------------------

NotAvailableEditor::NotAvailableEditor(PropertyDialog *parent_, const QIcon &icon, const std::string &name)
    : Editor(parent_, icon, name) {
  // Shows only a text and connects no widget, so this row never changes the object.
  dialog->addSmallRow(
    icon, name,
    new QLabel("Sorry, a editor for this value is not available.<br/>Please change this value manually in the XML-file."));
}

}
