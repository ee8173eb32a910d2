#ifndef JORVAKGUI_WIDGETS_ROW_LIST_WIDGET_H
#define JORVAKGUI_WIDGETS_ROW_LIST_WIDGET_H

// The base of the lists edited as rows of a tree: the tree beside a count field and a column of
// buttons, the right-click menu of its rows, and the count kept equal to the rows.

#include "editor/widgets/widget.h"
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace JorvakGUI {

class CustomSpinBox;

//! Sets a count field to n without its signals; the maximum is raised to n when below, so
//! that a count read from a file always shows every row.
JORVAKGUI_EXPORT void setCount(CustomSpinBox *count, int n);

class JORVAKGUI_EXPORT RowListWidget : public Widget {
  public:
    int getSize() const;
    QTreeWidget *getTree() const { return tree; }
    CustomSpinBox *getCount() const { return number; }

  protected:
    //! The tree (its context menu requested by the caller) and the count field, not yet placed.
    RowListWidget();
    //! Lays out the tree (at least 300 wide, `minHeight` high) beside the count field with the
    //! buttons below it, top to bottom.
    void placeRows(int minHeight, const std::vector<QPushButton *> &buttons);
    //! The right-click menu of the rows, `fill` adding its entries; nothing unless the right
    //! button is down (a menu key does not open it).
    void openRowMenu(const std::function<void(QMenu &menu)> &fill);
    //! An entry of that text without the shortcut a menu would give it.
    static QAction *menuEntry(QMenu &menu, const QString &text);
    //! Deletes the last rows until n are left; whether any went.
    bool truncateRows(int n);
    //! Shows the number of rows in the count field (setCount).
    void showCount();

    QTreeWidget *tree;
    CustomSpinBox *number;
};

}

#endif
