/*
 * Loads the editor's icons, paints combined ones and expands tree views. Icon requests by name
 * become a path in the icon directory and end in one table by path, which reads a file on the
 * first request only. SVG files get an engine that keeps their bytes, other images become a
 * pixmap, and OverlayIconEngine draws two icons from the table on top of each other.
 */
#include "editor/core/utils.h"
#include "editor/core/main_window_interface.h"
#include <cmath>
#include <QAbstractItemModel>
#include <QFile>
#include <QSvgRenderer>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QTreeView>

namespace JorvakGUI {

namespace {

// An SVG icon drawn from the file's content, which it holds: QIcon's own SVG engine opens the
// file again for every new size.
class SvgDataIconEngine : public QIconEngine {
  public:
    explicit SvgDataIconEngine(const QByteArray &data_) : data(data_), renderer(data_) {}
    // Mode and state are ignored, so a disabled icon looks like a normal one.
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override {
      renderer.render(painter, rect);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
      QPixmap pix(size);
      // A new QPixmap has undefined content; without the fill, the parts the drawing leaves open
      // would show it.
      pix.fill(Qt::transparent);
      QPainter painter(&pix);
      paint(&painter, QRect(QPoint(0, 0), size), mode, state);
      return pix;
    }
    // QSvgRenderer is a QObject and cannot be copied, so the clone parses the held bytes again.
    QIconEngine *clone() const override { return new SvgDataIconEngine(data); }

  private:
    QByteArray data;
    QSvgRenderer renderer;
};

QIcon readIcon(const QString &path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return QIcon(); // a missing file leaves the image blank
  const QByteArray data = file.readAll();
  // The name's ending decides, not the content. Bytes that QPixmap cannot decode leave a null
  // pixmap and so a blank icon.
  if (path.endsWith(".svg", Qt::CaseInsensitive) || path.endsWith(".svgz", Qt::CaseInsensitive))
    return QIcon(new SvgDataIconEngine(data));
  QPixmap pixmap;
  pixmap.loadFromData(data);
  return QIcon(pixmap);
}

}

const QIcon &Utils::QIconCached(const QString &path) {
  // Each file is opened once per process (also one that is missing).
  static QHash<QString, QIcon> icons;
  auto it = icons.find(path);
  if (it == icons.end())
    it = icons.insert(path, readIcon(path));
  return *it;
}

QString Utils::iconFile(const QString &name) { return MainWindowInterface::getIconPath() + "/" + name; }

const QIcon &Utils::editorIcon(const QString &name) { return QIconCached(iconFile(name)); }

// The fallback is an argument and is evaluated first, so the editor's own file is loaded into the
// table even when the theme has the icon.
QIcon Utils::themeIcon(const QString &name) { return QIcon::fromTheme(name, editorIcon(name + ".svg")); }

QIcon Utils::unknownIcon(const QString &kindIcon) {
  // QIcon takes ownership of the engine.
  return QIcon(new OverlayIconEngine(iconFile(kindIcon).toStdString(), iconFile("unknownelement.svg").toStdString()));
}

OverlayIconEngine::OverlayIconEngine(const std::string &base, const std::string &overlay)
  : baseIcon(Utils::QIconCached(QString::fromStdString(base))),
    overlayIcon(Utils::QIconCached(QString::fromStdString(overlay))) {}

void OverlayIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) {
  // The overlay covers 7/8 of the base with a margin of 1/16, in every mode and state.
  const int w = rect.width(), h = rect.height();
  painter->drawPixmap(QRect(rect.left(), rect.top(), w, h), baseIcon.pixmap(QSize(w, h), QIcon::Normal, QIcon::Off),
                      QRect(0, 0, w, h));
  // Adding 0.5 before floor rounds to the nearest pixel. A 16 pixel base gets an overlay of 14 at
  // offset 1, a 24 pixel base one of 21 at offset 2 (1.5 rounded up).
  const int ow = static_cast<int>(std::floor(w * 0.875 + 0.5)), oh = static_cast<int>(std::floor(h * 0.875 + 0.5));
  const int dx = static_cast<int>(std::floor(w * 0.0625 + 0.5)), dy = static_cast<int>(std::floor(h * 0.0625 + 0.5));
  painter->drawPixmap(QRect(rect.left() + dx, rect.top() + dy, ow, oh),
                      overlayIcon.pixmap(QSize(ow, oh), QIcon::Normal, QIcon::Off), QRect(0, 0, ow, oh));
}

QPixmap OverlayIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) {
  QPixmap pix(size);
  pix.fill(Qt::transparent);
  QPainter painter(&pix);
  paint(&painter, QRect(QPoint(0, 0), size), mode, state);
  return pix;
}

// Copies the two QIcon members, which share their data, so no file is read.
QIconEngine *OverlayIconEngine::clone() const { return new OverlayIconEngine(*this); }

// Each level down takes one off depth. With depth 1 the start item and its children are expanded
// and the grandchildren collapsed; a negative depth collapses the start item too.
void expandToDepth(QTreeView *view, const QModelIndex &index, int depth) {
  QAbstractItemModel *model = view->model();
  if (!model)
    return;
  // For a child this repeats what the caller has set: its depth is one less, so >= 0 here is the
  // same test as > 0 there. An invalid index is the root, which has no row to expand.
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
