#include "editor/core/utils.h"
#include "editor/core/main_window_interface.h"
#include <QAbstractItemModel>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTreeView>

namespace JorvakGUI {

const QIcon &Utils::QIconCached(const QString &path) {
  static QHash<QString, QIcon> icons;
  auto it = icons.find(path);
  if (it == icons.end())
    it = icons.insert(path, QIcon(path));
  return *it;
}

QString Utils::iconFile(const QString &name) { return MainWindowInterface::getIconPath() + "/" + name; }

const QIcon &Utils::editorIcon(const QString &name) { return QIconCached(iconFile(name)); }

OverlayIconEngine::OverlayIconEngine(const std::string &base, const std::string &overlay)
  : baseIcon(Utils::QIconCached(QString::fromStdString(base))),
    overlayIcon(Utils::QIconCached(QString::fromStdString(overlay))) {}

void OverlayIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) {
  baseIcon.paint(painter, rect, Qt::AlignCenter, mode, state);
  overlayIcon.paint(painter, rect, Qt::AlignCenter, mode, state);
}

QPixmap OverlayIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
  QPixmap pix(size);
  pix.fill(Qt::transparent);
  QPainter painter(&pix);
  paint(&painter, QRect(QPoint(0, 0), size), mode, state);
  return pix;
}

QIconEngine *OverlayIconEngine::clone() const { return new OverlayIconEngine(*this); }

void expandToDepth(QTreeView *view, const QModelIndex &index, int depth) {
  QAbstractItemModel *model = view->model();
  if (!model)
    return;
  if (index.isValid())
    view->setExpanded(index, depth >= 0);
  const int rows = model->rowCount(index);
  for (int row = 0; row < rows; ++row) {
    const QModelIndex child = model->index(row, 0, index);
    if (model->rowCount(child) > 0)
      view->setExpanded(child, depth > 0);
    expandToDepth(view, child, depth - 1);
  }
}

}
