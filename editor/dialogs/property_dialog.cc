#include "editor/dialogs/property_dialog.h"
#include "editor/core/document_form.h"
#include "editor/core/element.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/widget.h"
#include <optional>
#include <typeinfo>
#include <boost/core/demangle.hpp>
#include <vector>
#include <stdexcept>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QTabBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {
QWidget *mainWindowWidget() { return mw ? mw->getStatusBar()->window() : nullptr; }
}

PropertyDialog::PropertyDialog(const QString &title, const char *geometryKey_)
  : KeepsGeometry<QDialog>(geometryKey_, mainWindowWidget()), keyOfAllKinds(geometryKey_) {
  auto *grid = new QGridLayout;
  setLayout(grid);
  tabWidget = new QTabWidget(this);
  grid->addWidget(tabWidget, 0, 0, 1, 3);
  buttonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply |
                                   QDialogButtonBox::Help);
  grid->addWidget(buttonBox, 1, 2);
  connect(buttonBox, &QDialogButtonBox::clicked, this, &PropertyDialog::clicked);
  // The style loads the icon from its files each time: once is enough (kept to the end).
  static const QIcon *resetIcon = new QIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
  resizeButton = new QPushButton(*resetIcon, "Resize");
  grid->addWidget(resizeButton, 1, 1);
  connect(resizeButton, &QPushButton::clicked, this, [this] {
    updateWidget();
    resize(size().expandedTo(sizeShowingRows()));
    keepChosenSize();
  });
  runErrorNote = new QLabel;
  runErrorNote->setObjectName("runErrorNote");
  runErrorNote->setWordWrap(true);
  runErrorNote->setTextFormat(Qt::PlainText);
  runErrorNote->setStyleSheet("QLabel { color: #b00000; }");
  runErrorNote->hide();
  grid->addWidget(runErrorNote, 2, 0, 1, 3);
  setWindowTitle(title);
}

PropertyDialog::~PropertyDialog() = default;

QSize PropertyDialog::sizeShowingRows() const {
  QSize rows;
  for (int i = 0; i < tabWidget->count(); ++i)
    if (auto *area = qobject_cast<QScrollArea *>(tabWidget->widget(i)); area && area->widget())
      rows = rows.expandedTo(area->widget()->sizeHint());
  // What stands around a tab's rows: the tab bar, the buttons, the frames and a scroll bar.
  const QSize around = QSize(style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0) +
                       QSize(0, tabWidget->tabBar()->sizeHint().height() + buttonBox->sizeHint().height()) +
                       QSize(4 * QDialog::layout()->contentsMargins().left() + 8, 4 * QDialog::layout()->contentsMargins().top() + 8);
  QSize wanted = (rows + around).expandedTo(minimumSizeHint());
  if (const QScreen *screen = this->screen()) {
    const QSize room = screen->availableGeometry().size() * 9 / 10;
    wanted = wanted.boundedTo(room);
  }
  return wanted;
}

QString PropertyDialog::geometryKey() const {
  // The most derived class names the kind: dialogs of one kind show the same rows.
  QString kind = QString::fromStdString(boost::core::demangle(typeid(*this).name()));
  kind = kind.mid(kind.lastIndexOf(':') + 1);
  const QString all = keyOfAllKinds;
  const int last = all.lastIndexOf('/');
  return last < 0 ? all + "/" + kind : all.left(last) + "/" + kind + all.mid(last);
}

void PropertyDialog::addTab(const QString &name, int pos) {
  auto *area = new QScrollArea;
  area->setWidgetResizable(true);
  auto *box = new QWidget;
  auto *column = new QVBoxLayout;
  column->setSpacing(15);
  box->setLayout(column);
  area->setWidget(box);
  layout[name] = column;
  if (pos == -1)
    tabWidget->addTab(area, name);
  else
    tabWidget->insertTab(pos, area, name);
  column->addStretch(0);
}

QVBoxLayout *PropertyDialog::getTabLayout(const QString &name) const {
  auto it = layout.find(name);
  return it == layout.end() ? nullptr : it->second;
}

void PropertyDialog::addToTab(const QString &name, ExtWidget *widget) {
  QVBoxLayout *column = getTabLayout(name);
  if (!column)
    throw std::invalid_argument("PropertyDialog::addToTab: no tab \"" + name.toStdString() + "\"");
  // Rows go above the trailing stretch, so the index stays theirs as later rows come below.
  const int index = column->count() - 1;
  column->insertWidget(index, widget, widget->getStretchHint());
  connect(widget, &Widget::widgetChanged, this,
          [column, index, widget] { column->setStretch(index, widget->getStretchHint()); });
}

void PropertyDialog::addToTab(const QString &name, QWidget *widget) {
  QVBoxLayout *column = getTabLayout(name);
  if (!column)
    throw std::invalid_argument("PropertyDialog::addToTab: no tab \"" + name.toStdString() + "\"");
  column->insertWidget(column->count() - 1, widget, 0);
}

namespace {
// The marks of a refused value: the row's frame and the fields it holds.
const char *const markedRow = "JorvakGUI--ExtWidget { border: 2px solid #d00000; }";
const char *const markedField = "background-color: #ffd6d6;";

std::vector<QWidget *> fieldsOf(ExtWidget *row) {
  std::vector<QWidget *> fields;
  for (QWidget *w : row->findChildren<QWidget *>())
    if (qobject_cast<QLineEdit *>(w) || qobject_cast<QTextEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) ||
        qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QComboBox *>(w))
      fields.push_back(w);
  return fields;
}
}

void PropertyDialog::showRunError(const QString &message, ExtWidget *row) {
  if (runErrorRow) {
    runErrorRow->setStyleSheet(QString());
    runErrorRow->setToolTip(QString());
    for (QWidget *f : fieldsOf(runErrorRow))
      f->setStyleSheet(QString());
    runErrorRow = nullptr;
  }
  runErrorNote->setText(message);
  runErrorNote->setVisible(!message.isEmpty());
  if (message.isEmpty() || !row)
    return;
  runErrorRow = row;
  row->setStyleSheet(markedRow);
  row->setToolTip(message);
  for (QWidget *f : fieldsOf(row))
    f->setStyleSheet(markedField);
  // The row's tab comes to the front: the user sees what to mend.
  for (int i = 0; i < tabWidget->count(); ++i)
    if (tabWidget->widget(i)->isAncestorOf(row))
      tabWidget->setCurrentIndex(i);
}

QString PropertyDialog::getRunError() const { return runErrorNote->text(); }

bool PropertyDialog::refusesToApply() {
  const Widget *at = nullptr;
  const QString error = editErrorIn(this, at);
  if (error.isEmpty()) {
    // Mended: the mark of the refusal goes (a runner's stays until its next report).
    if (editErrorShown)
      showRunError(QString(), nullptr);
    editErrorShown = false;
    return false;
  }
  // The row that holds the fault is marked as a value the runner refused.
  ExtWidget *row = nullptr;
  for (QWidget *w = const_cast<Widget *>(at); w && w != this && !row; w = w->parentWidget())
    row = qobject_cast<ExtWidget *>(w);
  showRunError(error, row);
  editErrorShown = true;
  // Window-modal and not waited for: the user's text stays in the dialog to be mended.
  auto *box = new QMessageBox(QMessageBox::Warning, windowTitle(), error, QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return true;
}

void PropertyDialog::clicked(QAbstractButton *button) {
  if (button == buttonBox->button(QDialogButtonBox::Ok)) {
    if (!refusesToApply())
      accept();
  } else if (button == buttonBox->button(QDialogButtonBox::Apply)) {
    if (!refusesToApply())
      emit apply();
  }
  else if (button == buttonBox->button(QDialogButtonBox::Cancel))
    reject();
  else if (button == buttonBox->button(QDialogButtonBox::Help))
    emit showXMLHelp();
}

void PropertyDialog::setNewItem(bool on) {
  newItem = on;
  buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(getCancel());
}

void PropertyDialog::setAddUndoable(bool on) {
  addUndoable = on;
  buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(getCancel());
}

void PropertyDialog::reject() {
  if (getCancel())
    QDialog::reject();
}

void PropertyDialog::closeEvent(QCloseEvent *event) {
  if (getCancel())
    QDialog::closeEvent(event);
  else
    event->ignore();
}

EmbedItemPropertyDialog::EmbedItemPropertyDialog(const QString &title, EmbedItemData *item_, const char *geometryKey)
  : PropertyDialog(title, geometryKey), item(item_) {}

void EmbedItemPropertyDialog::toWidget() { initializeUsingXML(item->getXMLElement()); }

void EmbedItemPropertyDialog::markRunError(const xercesc::DOMElement *located, const QString &message) {
  // The element the dialog writes into: the item's, else its owner's (a built-in frame).
  const xercesc::DOMElement *written = item->getXMLElement();
  if (auto *e = dynamic_cast<Element *>(item))
    for (Element *owner = e->getParent(); !written && owner; owner = owner->getParent())
      written = owner->getXMLElement();
  const xercesc::DOMNode *property = located;
  while (property && property->getParentNode() != written)
    property = property->getParentNode();
  ExtWidget *row = nullptr;
  if (property && property != written && property->getNodeType() == xercesc::DOMNode::ELEMENT_NODE) {
    const Plexary::FQN tag = Plexary::wrapElement(static_cast<const xercesc::DOMElement *>(property))->getTagName();
    for (ExtWidget *r : findChildren<ExtWidget *>())
      if (r->getXMLName() == tag) {
        row = r;
        break;
      }
  }
  showRunError(message, row);
}

void EmbedItemPropertyDialog::fromWidget() {
  // The widgets write the whole content anew: what they did not change keeps its form. An
  // element without one of its own (a body's or group's frame "I") writes into its owner's.
  xercesc::DOMElement *written = item->getXMLElement();
  if (auto *e = dynamic_cast<Element *>(item))
    for (Element *owner = e->getParent(); !written && owner; owner = owner->getParent())
      written = owner->getXMLElement();
  std::optional<FormKeeper> form;
  if (written)
    form.emplace(written);
  writeXMLFile(item->getXMLElement(), nullptr);
  // A dialog of XML text puts a new element in the place of the old one.
  if (form)
    form->apply(written == item->getXMLElement() || !item->getXMLElement() ? written : item->getXMLElement());
}

}
