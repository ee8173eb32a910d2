#ifndef JORVAKGUI_CORE_UTILS_H
#define JORVAKGUI_CORE_UTILS_H

// Icons of the editor and the tree walk of its views.

#include "editor/core/export.h"
#include <string>
#include <QIcon>
#include <QIconEngine>
#include <QModelIndex>
#include <QString>

class QTreeView;

namespace JorvakGUI {

namespace Utils {
//! The icon of the file at `path`, read once per process and then served from a table by path.
JORVAKGUI_EXPORT const QIcon &QIconCached(const QString &path);
//! The path of an icon file of the editor's icon directory.
JORVAKGUI_EXPORT QString iconFile(const QString &name);
//! The icon of that file of the editor's icon directory (through QIconCached).
JORVAKGUI_EXPORT const QIcon &editorIcon(const QString &name);
//! The desktop theme's icon of that name; where the theme has none (a theme of symbolic icons
//! only, or no theme), the editor's drawing "<name>.svg" of its icon directory.
JORVAKGUI_EXPORT QIcon themeIcon(const QString &name);
//! The kind's icon (a file of the icon directory) with the mark of an element the editor does
//! not know painted over it; a new engine per call.
JORVAKGUI_EXPORT QIcon unknownIcon(const QString &kindIcon);
}

//! Paints a base icon and an overlay icon over it; both read through Utils::QIconCached.
class JORVAKGUI_EXPORT OverlayIconEngine : public QIconEngine {
  public:
    OverlayIconEngine(const std::string &base, const std::string &overlay);
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;

  private:
    QIcon baseIcon, overlayIcon;
};

//! Sets the item at `index` of the view (invalid: the root) expanded when depth >= 0, and each
//! item k levels below it expanded exactly when k <= depth (items without rows are left
//! alone). Visits the whole subtree; changes neither the current item nor the selection.
JORVAKGUI_EXPORT void expandToDepth(QTreeView *view, const QModelIndex &index, int depth);

}

#endif
