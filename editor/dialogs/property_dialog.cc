#include "editor/dialogs/property_dialog.h"
#include "editor/core/document_form.h"
#include "editor/core/element.h"
#include "editor/core/embed_item_data.h"
#include "editor/core/main_window_interface.h"
#include "editor/widgets/ext_widget.h"
#include "editor/widgets/widget.h"
#include "editor/widgets/window_geometry.h"
#include <optional>
#include <stdexcept>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {
constexpr const char *geometryKey = "propertydialog/geometry";

QWidget *mainWindowWidget() { return mw ? mw->getStatusBar()->window() : nullptr; }
}

PropertyDialog::PropertyDialog(const QString &title) : QDialog(mainWindowWidget()) {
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
  connect(resizeButton, &QPushButton::clicked, this, [this] { updateWidget(); });
  setWindowTitle(title);
}

PropertyDialog::~PropertyDialog() = default;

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

bool PropertyDialog::refusesToApply() {
  const QString error = editErrorIn(this);
  if (error.isEmpty())
    return false;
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

void PropertyDialog::setCancel(bool on) { buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(on); }

bool PropertyDialog::getCancel() const { return buttonBox->button(QDialogButtonBox::Cancel)->isEnabled(); }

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

void PropertyDialog::showEvent(QShowEvent *event) {
  restoreWindowGeometry(this, geometryKey);
  QDialog::showEvent(event);
}

void PropertyDialog::hideEvent(QHideEvent *event) {
  saveWindowGeometry(this, geometryKey);
  QDialog::hideEvent(event);
}

EmbedItemPropertyDialog::EmbedItemPropertyDialog(const QString &title, EmbedItemData *item_)
  : PropertyDialog(title), item(item_) {}

void EmbedItemPropertyDialog::toWidget() { initializeUsingXML(item->getXMLElement()); }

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
  if (form)
    form->apply();
}

}
