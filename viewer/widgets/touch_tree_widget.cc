/*
 * Turns a touch position into the item under it and acts on that; over empty space the item is
 * null, which leaves no current item.
 */
#include "viewer/widgets/touch_tree_widget.h"

namespace GlimraGUI {

TouchTreeWidget::TouchTreeWidget(QWidget *parent) : TouchWidget<QTreeWidget>(parent, false, true) {}

TouchTreeWidget::~TouchTreeWidget() = default;

void TouchTreeWidget::touchTap(Qt::KeyboardModifiers, const QPoint &pos) { setCurrentItem(itemAt(pos)); }

void TouchTreeWidget::touchDoubleTap(Qt::KeyboardModifiers, const QPoint &pos) {
  QTreeWidgetItem *item = itemAt(pos);
  setCurrentItem(item);
  // The signal needs an item, so empty space reports nothing.
  if (item)
    emit itemDoubleClicked(item, currentColumn());
}

void TouchTreeWidget::touchLongTap(Qt::KeyboardModifiers, const QPoint &pos) {
  setCurrentItem(itemAt(pos));
  emit customContextMenuRequested(pos);
}

}
