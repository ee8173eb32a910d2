/*
 * Holds what lists edited as tree rows have in common: the tree is the store of the rows, and the
 * count field follows it through showCount, which blocks the field's signals so that the update
 * does not come back as a user's change.
 */
#include "editor/widgets/row_list_widget.h"
#include "editor/widgets/basic_widgets.h"
#include <QGridLayout>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTreeWidget>

namespace JorvakGUI {

void setCount(CustomSpinBox *count, int n) {
  QSignalBlocker block(count);
  // setValue clamps to the maximum, so the maximum goes up first: with a maximum of 10 and n of 12
  // the field would otherwise show 10.
  if (n > count->maximum())
    count->setMaximum(n);
  count->setValue(n);
}

RowListWidget::RowListWidget() : tree(new QTreeWidget), number(new CustomSpinBox) {
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
}

int RowListWidget::getSize() const { return tree->topLevelItemCount(); }

void RowListWidget::placeRows(int minHeight, const std::vector<QPushButton *> &buttons) {
  auto *layout = new QGridLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  setLayout(layout);
  tree->setMinimumSize(300, minHeight);
  layout->addWidget(tree, 0, 0, 5, 1);
  layout->addWidget(number, 0, 1);
  for (std::size_t i = 0; i < buttons.size(); ++i)
    layout->addWidget(buttons[i], static_cast<int>(i) + 1, 1);
  layout->setColumnStretch(0, 10);
}

void RowListWidget::openRowMenu(const std::function<void(QMenu &)> &fill) {
  if (QGuiApplication::mouseButtons() != Qt::RightButton)
    return;
  QMenu menu(this);
  fill(menu);
  menu.exec(QCursor::pos());
}

QAction *RowListWidget::menuEntry(QMenu &menu, const QString &text) {
  QAction *a = menu.addAction(text);
  a->setShortcut(QKeySequence());
  return a;
}

bool RowListWidget::truncateRows(int n) {
  if (getSize() <= n)
    return false;
  // Rows go from the end, so those left keep their indexes; takeTopLevelItem hands over ownership,
  // hence the delete.
  while (getSize() > n)
    delete tree->takeTopLevelItem(getSize() - 1);
  return true;
}

void RowListWidget::showCount() { setCount(number, getSize()); }

}
