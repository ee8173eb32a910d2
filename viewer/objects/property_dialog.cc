/*
 * Holds the property rows and the context menu of one object. Editors register themselves or their
 * rows and actions while the dialog is being set up; the rows collect in a widget that enters the
 * scroll area only when the dialog is first opened. The menu is split by a named separator, so
 * that property actions and context actions can arrive in any order and still end up in their own
 * sections. Window geometry is shared by all these dialogs through the application settings.
 */
#include "viewer/objects/property_dialog.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QShowEvent>
#include "viewer/scene/app_settings.h"
#include "viewer/objects/editors.h"
#include "viewer/scene/scene_context.h"
#include "viewer/objects/object.h"
#include "viewer/scene/utils.h"
#include "visualisation/object.h"

namespace GlimraGUI {

namespace {
// The object name by which addPropertyAction finds the separator that closes the property section.
const char *const afterPropertiesMark = "PropertyDialog::AFTER_PROPERTIES__BEFORE_CONTEXT";
}

PropertyDialog::PropertyDialog(QObject *parentObject_)
    : QDialog(SceneContext::current()->dialogParent()), parentObject(parentObject_) {
  mainLayout = new QGridLayout;
  mainLayout->setColumnStretch(0, 1);
  setLayout(mainLayout);
  layout = new QGridLayout;
  layout->setColumnStretch(0, 0);
  layout->setColumnStretch(1, 0);
  layout->setColumnStretch(2, 1);
  scrollWidget = new QWidget;
  scrollWidget->setLayout(layout);
  scrollArea = new QScrollArea;
  scrollArea->setWidgetResizable(true);
  Utils::enableTouch(scrollArea);
  mainLayout->addWidget(scrollArea, 1, 0);
  setWindowTitle("Glimra Property Editor");

  contextMenu = new QMenu("Context Menu");
  // Qt would otherwise merge neighbouring separators, such as the mark and the one after it.
  contextMenu->setSeparatorsCollapsible(false);
  auto *properties = new QAction("Properties...", this);
  connect(properties, &QAction::triggered, this, &PropertyDialog::openDialogSlot);
  contextMenu->addAction(properties);
  auto *separator = new QAction(this);
  separator->setSeparator(true);
  contextMenu->addAction(separator);
  auto *mark = new QAction(this);
  mark->setSeparator(true);
  mark->setObjectName(afterPropertiesMark);
  contextMenu->addAction(mark);
  contextMenu->addSeparator();
}

PropertyDialog::~PropertyDialog() {
  // The dialog owns its registered editors; they go first, while the menu and the row widgets
  // still exist.
  for (Editor *editor : editors)
    delete editor;
  // The menu may still be running the action that destroys this dialog ("Delete Object").
  contextMenu->deleteLater();
  // Until the dialog was first opened its rows have no parent widget.
  if (scrollArea->widget() != scrollWidget)
    delete scrollWidget;
}

// Takes ownership. Registering an editor twice would delete it twice.
void PropertyDialog::addEditor(Editor *editor) { editors.push_back(editor); }

namespace {

QLabel *iconLabel(const QIcon &icon, int size) {
  auto *label = new QLabel;
  label->setPixmap(icon.pixmap(size, size));
  return label;
}

}

void PropertyDialog::addSmallRow(const QIcon &icon, const std::string &name, QWidget *widget) {
  // rowCount lies past the occupied rows, so each call appends. An empty grid already counts one
  // row, so the first entry lands in row 1.
  const int row = layout->rowCount();
  layout->addWidget(iconLabel(icon, fontInfo().pixelSize()), row, 0);
  layout->addWidget(new QLabel(QString::fromStdString(name) + ":"), row, 1);
  layout->addWidget(widget, row, 2);
}

void PropertyDialog::addSmallRow(const QIcon &icon, const std::string &name, QLayout *rowLayout) {
  const int row = layout->rowCount();
  layout->addWidget(iconLabel(icon, fontInfo().pixelSize()), row, 0);
  layout->addWidget(new QLabel(QString::fromStdString(name) + ":"), row, 1);
  layout->addLayout(rowLayout, row, 2);
}

// Uses two grid rows: with rowCount 4 the label goes to row 4 and the widget below it to row 5,
// both across columns 1 and 2, and the next entry starts at 6.
void PropertyDialog::addLargeRow(const QIcon &icon, const std::string &name, QWidget *widget) {
  const int row = layout->rowCount();
  layout->addWidget(iconLabel(icon, fontInfo().pixelSize()), row, 0);
  layout->addWidget(new QLabel(QString::fromStdString(name) + ":"), row, 1, 1, 2);
  layout->addWidget(widget, row + 1, 1, 1, 2);
}

void PropertyDialog::addLargeRow(const QIcon &icon, const std::string &name, QLayout *rowLayout) {
  const int row = layout->rowCount();
  layout->addWidget(iconLabel(icon, fontInfo().pixelSize()), row, 0);
  layout->addWidget(new QLabel(QString::fromStdString(name) + ":"), row, 1, 1, 2);
  layout->addLayout(rowLayout, row + 1, 1, 1, 2);
}

void PropertyDialog::addPropertyAction(QAction *action) {
  for (QAction *a : contextMenu->actions())
    if (a->objectName() == afterPropertiesMark) {
      // Inserting before the mark keeps property actions in the order of the calls.
      contextMenu->insertAction(a, action);
      return;
    }
}

void PropertyDialog::addPropertyActionGroup(QActionGroup *actionGroup) {
  for (QAction *action : actionGroup->actions())
    addPropertyAction(action);
}

// Appended at the end, hence behind the mark and its following separator.
void PropertyDialog::addContextAction(QAction *action) { contextMenu->addAction(action); }

QList<QAction *> PropertyDialog::getActions() {
  QList<QAction *> list;
  // Finds actions at any depth below an editor. "Properties..." belongs to the dialog itself and
  // is not in the list.
  for (Editor *editor : editors)
    list += editor->findChildren<QAction *>();
  return list;
}

// Meant to run once per dialog, as each call adds another header to the same cell. Icon and name
// are read at this moment, so the icon has to be set beforehand; a parent that is no viewer object
// gets no header.
void PropertyDialog::updateHeader() {
  auto *object = dynamic_cast<Object *>(parentObject);
  if (!object)
    return;
  auto *header = new QGridLayout;
  mainLayout->addLayout(header, 0, 0);
  header->setContentsMargins(0, 0, 0, 16);
  header->setColumnStretch(0, 0);
  header->setColumnStretch(1, 1);
  const int s = fontInfo().pixelSize();
  const QIcon icon = object->data(0, Qt::DecorationRole).value<QIcon>();
  header->addWidget(iconLabel(icon, 3 * s), 0, 0, 2, 1);
  // The meta object gives the concrete class, so "GlimraGUI::Path" is shown as "Path".
  QString className = object->metaObject()->className();
  className.replace("GlimraGUI::", "");
  header->addWidget(new QLabel("<big><b>" + className + " XML Values of</b></big>"), 0, 1);
  auto *path = new QLabel("<b>" + QString::fromStdString(object->getVisualObject()->getFullName()) + "</b>");
  path->setWordWrap(true);
  header->addWidget(path, 1, 1);
}

void PropertyDialog::openDialogSlot() {
  // From here on the scroll area owns the rows, which is why the destructor tests the same
  // condition.
  if (scrollArea->widget() != scrollWidget)
    scrollArea->setWidget(scrollWidget);
  show();
}

void PropertyDialog::closeEvent(QCloseEvent *event) {
  // One key serves every dialog, so the next one shown takes the place and size of the last one
  // closed.
  if (appSettings)
    appSettings->set(AppSettings::propertydialog_geometry, saveGeometry());
  QDialog::closeEvent(event);
}

void PropertyDialog::showEvent(QShowEvent *event) {
  if (appSettings) {
    const QByteArray geometry = appSettings->get<QByteArray>(AppSettings::propertydialog_geometry);
    // Empty until a dialog has been closed once; Qt's own placement then applies.
    if (!geometry.isEmpty())
      restoreGeometry(geometry);
  }
  QDialog::showEvent(event);
}

}
