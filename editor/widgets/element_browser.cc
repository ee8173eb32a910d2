#include "editor/widgets/element_browser.h"
#include "editor/core/main_window_interface.h"
#include "editor/trees/tree_model.h"
#include "editor/widgets/window_geometry.h"
#include "viewer/widgets/abstract_view_filter.h"
#include <QDialogButtonBox>
#include <QHash>
#include <QIdentityProxyModel>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace JorvakGUI {

namespace {
// The data object behind a row of a tree model of the editor, or of a proxy over one; null
// for other models.
TreeItemData *itemDataOf(QModelIndex index) {
  while (const auto *proxy = dynamic_cast<const QAbstractProxyModel *>(index.model()))
    index = proxy->mapToSource(index);
  const auto *model = dynamic_cast<const TreeModel *>(index.model());
  return model && index.isValid() ? model->getItem(index)->getItemData() : nullptr;
}

// The window's element tree as a browser shows it: the colours its filter gives the rows stay
// in the browser; all else is the window's model.
class OwnColoursModel : public QIdentityProxyModel {
  public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex &index, int role) const override {
      if (role == Qt::ForegroundRole) {
        auto it = foreground.constFind(index);
        if (it != foreground.constEnd())
          return *it;
      }
      return QIdentityProxyModel::data(index, role);
    }
    bool setData(const QModelIndex &index, const QVariant &value, int role) override {
      if (role != Qt::ForegroundRole)
        return QIdentityProxyModel::setData(index, value, role);
      if (!index.isValid())
        return false;
      QVariant &stored = foreground[index];
      // The filter recolours on every change it is told of: only a real change is told.
      if (stored != value) {
        stored = value;
        emit dataChanged(index, index, {Qt::ForegroundRole});
      }
      return true;
    }

  private:
    QHash<QPersistentModelIndex, QVariant> foreground;
};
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
  auto *colours = new OwnColoursModel(this);
  colours->setSourceModel(mw->getElementView()->model());
  tree->setModel(colours);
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
  // First time: room for a few levels of names; later the size the user left it at.
  if (QSettings().value("elementbrowser/geometry").toByteArray().isEmpty())
    resize(initialSize);
  else
    restoreWindowGeometry(this, "elementbrowser/geometry");
  savedHighlight = mw->getCurrentHighlight();
  const auto *colours = static_cast<const QIdentityProxyModel *>(tree->model());
  QModelIndex row = findTreeItemData(colours->index(0, 0), selection);
  if (!row.isValid())
    row = colours->mapFromSource(mw->getElementView()->currentIndex().parent().parent());
  tree->setCurrentIndex(row);
  for (QModelIndex up = row.parent(); up.isValid(); up = up.parent())
    tree->expand(up);
  tree->expand(colours->index(0, 0));
  tree->scrollTo(row);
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
