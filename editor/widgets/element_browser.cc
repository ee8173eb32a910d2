#include "editor/widgets/element_browser.h"
#include "editor/core/dynamic_system_solver.h"
#include "editor/core/group.h"
#include "editor/core/main_window_interface.h"
#include "editor/core/project.h"
#include "editor/widgets/window_geometry.h"
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace JorvakGUI {

QModelIndex findTreeItemData(QModelIndex parent, const TreeItemData *item) {
  const QAbstractItemModel *model = parent.model();
  if (!model || !item)
    return QModelIndex();
  for (int i = 0; i < model->rowCount(parent); ++i) {
    QModelIndex index = model->index(i, 0, parent);
    if (item->getModelIndex() == index)
      return index;
    QModelIndex below = findTreeItemData(index, item);
    if (below.isValid())
      return below;
  }
  return QModelIndex();
}

namespace {
// The element below (and with) e whose row is `row`; every child list in container order.
Element *findRow(Element *e, const QModelIndex &row) {
  if (e->getModelIndex() == row)
    return e;
  Element *found = nullptr;
  auto visit = [&](int n, auto get) {
    for (int i = 0; i < n && !found; ++i)
      found = findRow(get(i), row);
  };
  visit(e->getNumberOfFrames(), [e](int i) -> Element * { return e->getFrame(i); });
  visit(e->getNumberOfContours(), [e](int i) -> Element * { return e->getContour(i); });
  visit(e->getNumberOfGroups(), [e](int i) -> Element * { return e->getGroup(i); });
  visit(e->getNumberOfObjects(), [e](int i) -> Element * { return e->getObject(i); });
  visit(e->getNumberOfLinks(), [e](int i) -> Element * { return e->getLink(i); });
  visit(e->getNumberOfConstraints(), [e](int i) -> Element * { return e->getConstraint(i); });
  visit(e->getNumberOfObservers(), [e](int i) -> Element * { return e->getObserver(i); });
  return found;
}
}

Element *elementAt(const QModelIndex &index) {
  if (!index.isValid() || !mw || !mw->getProject() || !mw->getProject()->getDynamicSystemSolver())
    return nullptr;
  return findRow(mw->getProject()->getDynamicSystemSolver(), index.sibling(index.row(), 0));
}

BasicElementBrowser::BasicElementBrowser(Element *selection_, const QString &typeWord, QWidget *parent)
  : QDialog(parent), selection(selection_) {
  auto *layout = new QVBoxLayout;
  setLayout(layout);
  tree = new QTreeView;
  tree->setModel(mw->getElementView()->model());
  tree->setColumnWidth(0, 250);
  tree->setColumnWidth(1, 200);
  tree->hideColumn(1);
  layout->addWidget(tree);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
  okButton = buttons->button(QDialogButtonBox::Ok);
  okButton->setDisabled(selection == nullptr);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(tree, &QTreeView::pressed, this, &BasicElementBrowser::selectionChanged);
  setWindowTitle(typeWord + " browser");
}

void BasicElementBrowser::selectionChanged(const QModelIndex &index) {
  Element *e = elementAt(index);
  if (checkForElement(e)) {
    selection = e;
    mw->highlightObject(e->getID());
    okButton->setEnabled(true);
  } else {
    mw->highlightObject("");
    okButton->setEnabled(false);
  }
}

void BasicElementBrowser::showEvent(QShowEvent *event) {
  restoreWindowGeometry(this, "elementbrowser/geometry");
  savedHighlight = mw->getHighlightedObject();
  QAbstractItemModel *model = tree->model();
  QModelIndex row = model ? findTreeItemData(model->index(0, 0), selection) : QModelIndex();
  if (!row.isValid())
    row = mw->getElementView()->currentIndex().parent().parent();
  tree->setCurrentIndex(row);
  if (selection) {
    mw->highlightObject(selection->getID());
    okButton->setEnabled(true);
  }
  QDialog::showEvent(event);
}

void BasicElementBrowser::hideEvent(QHideEvent *event) {
  saveWindowGeometry(this, "elementbrowser/geometry");
  mw->highlightObject(savedHighlight);
  QDialog::hideEvent(event);
}

}
