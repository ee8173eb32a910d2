#ifndef JORVAKGUI_TREES_VIEWS_H
#define JORVAKGUI_TREES_VIEWS_H

// The three tree views of the main window and the delegate that draws a multi-line text on
// one line. The element and parameter views ignore every press while one of the window's
// editor dialogs is open, and a double click opens the editor of the current row (no
// expansion). ElementView keeps expansion and selection of the element tree across a complete
// rebuild: save records the state by row names, restore applies it where the names match
// along the path (a renamed row comes back collapsed with its subtree).

#include "editor/core/export.h"
#include <vector>
#include <QItemDelegate>
#include <QString>
#include <QTreeView>

namespace JorvakGUI {

class JORVAKGUI_EXPORT SingleLineDelegate : public QItemDelegate {
  public:
    explicit SingleLineDelegate(QTreeView *view);
    //! The text on one line: trimmed, each line feed with the spaces around it as " ¶ ",
    //! then every run of white space one space.
    static QString singleLine(const QString &text);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    //! Width 0, height the option font's pixel size: a row is never taller for its lines.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

  private:
    QTreeView *view;
};

class JORVAKGUI_EXPORT ElementView : public QTreeView {
  public:
    //! The saved state of one row and of its child rows.
    struct Node {
        QString name;
        bool expanded = false;
        bool selected = false;
        std::vector<Node> children;
    };

    explicit ElementView(QWidget *parent = nullptr);
    ~ElementView() override;
    //! Unfolds `index`: expanded when depth >= 0, each row k levels below with rows expanded
    //! exactly when k <= depth.
    void expandToDepth(const QModelIndex &index, int depth);
    //! Appends the state of `index`'s subtree to `node`'s children.
    void save(const QModelIndex &index, Node &node);
    //! Applies the state saved in `node` (the level above `index`) to `index`'s subtree. The
    //! last selected row restored becomes the current and only selected row.
    void restore(const QModelIndex &index, const Node &node);

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

  private:
    //! Restores the subtree; `selected` becomes the last selected row met (pre-order).
    void restoreFrom(const QModelIndex &index, const Node &saved, QModelIndex &selected);
    SingleLineDelegate *commentDelegate;
};

class JORVAKGUI_EXPORT ParameterView : public QTreeView {
  public:
    explicit ParameterView(QWidget *parent = nullptr);
    ~ParameterView() override;
    void expandToDepth(const QModelIndex &index, int depth);

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

  private:
    SingleLineDelegate *valueDelegate;
    SingleLineDelegate *commentDelegate;
};

class JORVAKGUI_EXPORT FileView : public QTreeView {
  public:
    explicit FileView(QWidget *parent = nullptr);

  protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

}

#endif
