#include "editor/widgets/element_browser.h"
#include "editor/core/main_window_interface.h"
#include "editor/trees/tree_model.h"
#include "editor/widgets/window_geometry.h"
#include "viewer/widgets/abstract_view_filter.h"
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {
// The data object behind a row of a tree model of the editor; null for other models.
TreeItemData *itemDataOf(const QModelIndex &index) {
  const auto *model = dynamic_cast<const TreeModel *>(index.model());
  return model && index.isValid() ? model->getItem(index)->getItemData() : nullptr;
}
}

QModelIndex findTreeItemData(QModelIndex parent, const TreeItemData *item) {
  const QAbstractItemModel *model = parent.model();
  if (!model || !item)
    return QModelIndex();
  for (int i = 0; i < model->rowCount(parent); ++i) {
    QModelIndex index = model->index(i, 0, parent);
    if (itemDataOf(index) == item)
      return index;
    QModelIndex below = findTreeItemData(index, item);
    if (below.isValid())
      return below;
  }
  return QModelIndex();
}

Element *elementAt(const QModelIndex &index) { return dynamic_cast<Element *>(itemDataOf(index)); }

BasicElementBrowser::BasicElementBrowser(Element *selection_, const QString &typeWord, QWidget *parent)
  : QDialog(parent), selection(selection_) {
  auto *layout = new QVBoxLayout;
  setLayout(layout);
  tree = new QTreeView;
  tree->setModel(mw->getElementView()->model());
  tree->setColumnWidth(0, 250);
  tree->setColumnWidth(1, 200);
  tree->hideColumn(1);
  // Made after the model is set: the filter follows the changes of the view's model it finds.
  filter = new GlimraGUI::AbstractViewFilter(tree, 0, 3, "", nullptr, Qt::UserRole);
  layout->addWidget(filter);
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
  savedHighlight = mw->getCurrentHighlight();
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
