#ifndef GLIMRAGUI_TOUCH_TREE_WIDGET_H
#define GLIMRAGUI_TOUCH_TREE_WIDGET_H

// The object tree: a QTreeWidget whose one-finger touch gestures do what the mouse does
// there: a tap makes the item current, a double tap also reports itemDoubleClicked, a long
// tap also asks for the context menu. Mouse and wheel input stay the tree's own.

#include <QTreeWidget>
#include "viewer/scene/export.h"
#include "viewer/widgets/touch_widget.h"

namespace GlimraGUI {

class GLIMRAGUI_EXPORT TouchTreeWidget : public TouchWidget<QTreeWidget> {
  public:
    explicit TouchTreeWidget(QWidget *parent = nullptr);
    ~TouchTreeWidget() override;

  protected:
    void touchTap(Qt::KeyboardModifiers mods, const QPoint &pos) override;
    void touchDoubleTap(Qt::KeyboardModifiers mods, const QPoint &pos) override;
    void touchLongTap(Qt::KeyboardModifiers mods, const QPoint &pos) override;
};

}

#endif
