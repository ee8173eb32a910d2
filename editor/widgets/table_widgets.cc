#include "editor/widgets/table_widgets.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/project.h"
#include "editor/widgets/basic_widgets.h"
#include "editor/widgets/text_list_widget.h"
#include "editor/widgets/xml_text.h"
#include "xmlhelper/dom.h"
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMException.hpp>

using namespace xercesc;

namespace JorvakGUI {

namespace {
RowDialogMaker rowDialogMaker = nullptr;
}

void setRowDialogMaker(RowDialogMaker maker) { rowDialogMaker = maker; }

TableWidget::TableWidget(const QStringList &header, const std::vector<int> &widths, int minHeight, bool notify_,
                         RowDialogKind kind_, const Plexary::FQN &type_, Element *owner_)
  : notify(notify_), kind(kind_), type(type_), owner(owner_) {
  auto *layout = new QGridLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  tree = new QTreeWidget;
  tree->setMinimumSize(300, minHeight);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree, &QTreeWidget::customContextMenuRequested, this, &TableWidget::openMenu);
  tree->setHeaderLabels(header);
  for (std::size_t i = 0; i < widths.size(); ++i)
    tree->setColumnWidth(static_cast<int>(i), widths[i]);
  layout->addWidget(tree, 0, 0, 5, 1);
  number = new CustomSpinBox;
  connect(number, QOverload<int>::of(&QSpinBox::valueChanged), this, &TableWidget::changeNumberOfRows);
  layout->addWidget(number, 0, 1);
  auto *add = new QPushButton("Add"), *edit = new QPushButton("Edit"), *remove = new QPushButton("Remove");
  connect(add, &QPushButton::clicked, this, &TableWidget::addRow);
  connect(edit, &QPushButton::clicked, this, &TableWidget::editRow);
  connect(remove, &QPushButton::clicked, this, &TableWidget::removeRow);
  layout->addWidget(add, 1, 1);
  layout->addWidget(edit, 2, 1);
  layout->addWidget(remove, 3, 1);
  layout->setColumnStretch(0, 10);
}

int TableWidget::getSize() const { return tree->topLevelItemCount(); }

std::vector<QString> TableWidget::row(int i) const {
  std::vector<QString> texts;
  for (int c = 0; c < tree->columnCount(); ++c)
    texts.push_back(tree->topLevelItem(i)->text(c));
  return texts;
}

QTreeWidgetItem *TableWidget::appendRow(const std::vector<QString> &texts, bool editable) {
  auto *item = new QTreeWidgetItem(tree);
  for (std::size_t c = 0; c < texts.size(); ++c)
    item->setText(static_cast<int>(c), texts[c]);
  if (editable)
    item->setFlags(item->flags() | Qt::ItemIsEditable);
  return item;
}

void TableWidget::addRow() {
  tree->setCurrentItem(appendRow(defaultRow()));
  setCount(number, getSize());
  editRow();
}

RowDialog *TableWidget::rowDialog() {
  if (!dialog && rowDialogMaker) {
    dialog = rowDialogMaker(kind, type, owner, this);
    dialog->setModal(true);
    dialog->setStringList(names);
    connect(dialog, &QDialog::accepted, this, &TableWidget::takeRow);
  }
  return dialog;
}

void TableWidget::editRow() {
  QTreeWidgetItem *item = tree->currentItem();
  if (!item)
    return;
  if (RowDialog *d = rowDialog()) {
    d->setRow(row(tree->indexOfTopLevelItem(item)));
    d->show();
  } else
    tree->editItem(item, 0);
}

void TableWidget::takeRow() {
  QTreeWidgetItem *item = tree->currentItem();
  if (!item)
    return;
  const std::vector<QString> texts = dialog->getRow();
  for (std::size_t c = 0; c < texts.size() && static_cast<int>(c) < tree->columnCount(); ++c)
    item->setText(static_cast<int>(c), texts[c]);
  if (notify)
    emit widgetChanged();
}

void TableWidget::removeRow() {
  delete tree->currentItem();
  setCount(number, getSize());
  if (notify)
    emit widgetChanged();
}

void TableWidget::changeNumberOfRows(int n) {
  if (n > getSize())
    while (getSize() < n)
      tree->setCurrentItem(appendRow(defaultRow()));
  else if (n < getSize()) {
    while (getSize() > n)
      delete tree->takeTopLevelItem(getSize() - 1);
    if (notify)
      emit widgetChanged();
  }
}

void TableWidget::openMenu() {
  if (QGuiApplication::mouseButtons() != Qt::RightButton)
    return;
  QMenu menu(this);
  auto entry = [&menu](const QString &text) {
    QAction *a = menu.addAction(text);
    a->setShortcut(QKeySequence());
    return a;
  };
  connect(entry("Add"), &QAction::triggered, this, &TableWidget::addRow);
  if (tree->currentItem()) {
    connect(entry("Edit"), &QAction::triggered, this, &TableWidget::editRow);
    connect(entry("Remove"), &QAction::triggered, this, &TableWidget::removeRow);
  }
  menu.exec(QCursor::pos());
}

template<class Cells>
DOMElement *TableWidget::readRun(DOMElement *e, const Plexary::FQN &name, Cells cells, bool editable) {
  for (; e && Plexary::wrapElement(e)->getTagName() == name; e = e->getNextElementSibling())
    appendRow(cells(e), editable);
  setCount(number, getSize());
  return e;
}

namespace {
QString textOf(const DOMElement *e) {
  QString t;
  elementText(e, t); // several text parts or none: an empty status
  return t;
}
bool isPlotFeature(const DOMElement *e) {
  const Plexary::FQN n = Plexary::wrapElement(e)->getTagName();
  return n == JORVAK % "plotFeature" || n == JORVAK % "plotFeatureForChildren" || n == JORVAK % "plotFeatureRecursive";
}
std::vector<QString> featureCells(const DOMElement *e) {
  const Plexary::FQN value = Plexary::wrapElement(e)->getAttributeQName("value");
  return {QString::fromStdString(Plexary::wrapElement(e)->getTagName().second), QString::fromStdString(value.second),
          textOf(e), QString::fromStdString(value.first)};
}
// An element named by a Type text, or null when the text is no XML name.
DOMElement *createNamed(DOMDocument *doc, const Plexary::FQN &name) {
  try {
    return Plexary::wrapDocument(doc)->createElement(name);
  } catch (const DOMException &) {
    return nullptr;
  } catch (const std::exception &) {
    return nullptr;
  }
}
}

PlotFeatureWidget::PlotFeatureWidget(const Plexary::FQN &plotFeatureType_)
  : TableWidget({"Type", "Value", "Status", "Namespace"}, {200, 250, 80, 250}, 500, false,
                RowDialogKind::plotFeature, plotFeatureType_),
    plotFeatureType(plotFeatureType_) {}

std::vector<QString> PlotFeatureWidget::defaultRow() const {
  const QString status = mw && mw->getProject() ? mw->getProject()->getTrueLiteral() : "true";
  return {"plotFeatureRecursive", "position", status, QString::fromStdString(JORVAK.getNamespaceURI())};
}

DOMElement *PlotFeatureWidget::initializeUsingXML(DOMElement *element) {
  DOMElement *e = element->getFirstElementChild();
  for (; e && isPlotFeature(e); e = e->getNextElementSibling())
    appendRow(featureCells(e));
  setCount(number, getSize());
  return e;
}

DOMElement *PlotFeatureWidget::initializeUsingXML2(DOMElement *element) {
  DOMElement *first = Plexary::wrapElement(element)->getFirstElementChildNamed(plotFeatureType);
  if (!first)
    return nullptr;
  return readRun(first, plotFeatureType, featureCells, false);
}

DOMElement *PlotFeatureWidget::write(DOMNode *parent, DOMNode *ref, bool second) {
  DOMDocument *doc = parent->getOwnerDocument();
  for (int i = 0; i < getSize(); ++i) {
    const std::vector<QString> r = row(i);
    DOMElement *e = createNamed(doc, second ? plotFeatureType : JORVAK % r[0].toStdString());
    if (!e) {
      reportEditError("Plot feature row " + QString::number(i + 1) + ": \"" + r[0] +
                      "\" is no element name; the row is not written.");
      continue;
    }
    parent->insertBefore(e, ref);
    Plexary::wrapElement(e)->setAttribute("value", Plexary::FQN(r[3].toStdString(), r[1].toStdString()));
    appendText(e, r[2]);
  }
  return nullptr;
}

DOMElement *PlotFeatureWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) { return write(parent, ref, false); }
DOMElement *PlotFeatureWidget::writeXMLFile2(DOMNode *parent, DOMNode *ref) { return write(parent, ref, true); }

namespace {
const char *const stateAttributes[] = {"name", "value"};
const char *const transitionAttributes[] = {"source", "destination", "signal", "threshold"};

template<std::size_t N>
std::vector<QString> attributeCells(const DOMElement *e, const char *const (&names)[N]) {
  std::vector<QString> cells;
  for (const char *n : names)
    cells.push_back(attribute(e, n));
  return cells;
}

template<std::size_t N>
void writeRows(const TableWidget &table, const Plexary::FQN &name, const char *const (&names)[N], DOMNode *parent,
               DOMNode *ref) {
  for (int i = 0; i < table.getSize(); ++i) {
    DOMElement *e = Plexary::wrapDocument(parent->getOwnerDocument())->createElement(name);
    const std::vector<QString> r = table.row(i);
    for (std::size_t c = 0; c < N; ++c)
      setXMLAttribute(e, names[c], r[c]);
    parent->insertBefore(e, ref);
  }
}

void setChildComment(DOMNode *parent, const Plexary::FQN &name, const QString &comment) {
  if (parent->getNodeType() != DOMNode::ELEMENT_NODE)
    return;
  if (DOMElement *e = Plexary::wrapElement(static_cast<DOMElement *>(parent))->getFirstElementChildNamed(name))
    setFirstComment(e, comment);
}
}

StateWidget::StateWidget() : TableWidget({"Name", "Value"}, {150, 80}, 200, true, RowDialogKind::state) {}

std::vector<QString> StateWidget::getNames() const {
  std::vector<QString> names;
  for (int i = 0; i < getSize(); ++i)
    names.push_back(row(i)[0]);
  return names;
}

DOMElement *StateWidget::initializeUsingXML(DOMElement *element) {
  const Plexary::FQN name = JORVAKCONTROL % "state";
  DOMElement *first = Plexary::wrapElement(element)->getFirstElementChildNamed(name);
  if (!first) {
    setCount(number, getSize());
    return nullptr;
  }
  return readRun(first, name, [](const DOMElement *e) { return attributeCells(e, stateAttributes); });
}

DOMElement *StateWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  writeRows(*this, JORVAKCONTROL % "state", stateAttributes, parent, ref);
  return nullptr;
}

QString StateWidget::getXMLComment(DOMElement *element) {
  return firstComment(Plexary::wrapElement(element)->getFirstElementChildNamed(JORVAKCONTROL % "state"));
}

void StateWidget::setXMLComment(const QString &comment, DOMNode *parent) {
  setChildComment(parent, JORVAKCONTROL % "state", comment);
}

TransitionWidget::TransitionWidget(Element *owner)
  : TableWidget({"Source", "Destination", "Signal", "Threshold"}, {150, 150, 300, 80}, 200, false,
                RowDialogKind::transition, Plexary::FQN(), owner) {
  setStringList({});
}

void TransitionWidget::setStringList(const std::vector<QString> &names_) {
  names = names_;
  if (dialog)
    dialog->setStringList(names);
  if (names.empty())
    defaultSource = defaultDestination = "New state";
  else if (names.size() == 1)
    defaultSource = defaultDestination = names[0];
  else {
    defaultSource = names[names.size() - 2];
    defaultDestination = names.back();
  }
}

DOMElement *TransitionWidget::initializeUsingXML(DOMElement *element) {
  const Plexary::FQN name = JORVAKCONTROL % "transition";
  DOMElement *first = Plexary::wrapElement(element)->getFirstElementChildNamed(name);
  if (!first) {
    setCount(number, getSize());
    return nullptr;
  }
  return readRun(first, name, [](const DOMElement *e) { return attributeCells(e, transitionAttributes); });
}

DOMElement *TransitionWidget::writeXMLFile(DOMNode *parent, DOMNode *ref) {
  writeRows(*this, JORVAKCONTROL % "transition", transitionAttributes, parent, ref);
  return nullptr;
}

QString TransitionWidget::getXMLComment(DOMElement *element) {
  return firstComment(Plexary::wrapElement(element)->getFirstElementChildNamed(JORVAKCONTROL % "transition"));
}

void TransitionWidget::setXMLComment(const QString &comment, DOMNode *parent) {
  setChildComment(parent, JORVAKCONTROL % "transition", comment);
}

}
