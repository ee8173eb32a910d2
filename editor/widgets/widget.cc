/*
 * Searches a widget tree for the first text that cannot be written, asking the root before its
 * descendants, and derives a factory's margin from the application font.
 */
#include "editor/widgets/widget.h"
#include <QApplication>
#include <QFontInfo>

namespace JorvakGUI {

QString editErrorIn(const QWidget *root) {
  const Widget *at = nullptr;
  return editErrorIn(root, at);
}

QString editErrorIn(const QWidget *root, const Widget *&at) {
  at = nullptr;
  if (auto *w = qobject_cast<const Widget *>(root)) {
    const QString error = w->getEditError();
    if (!error.isEmpty()) {
      at = w;
      return error;
    }
  }
  // findChildren leaves the root out, hence the check above, and it descends through plain
  // QWidgets too.
  for (const Widget *w : root->findChildren<Widget *>()) {
    const QString error = w->getEditError();
    if (!error.isEmpty()) {
      at = w;
      return error;
    }
  }
  return QString();
}

int WidgetFactory::getMargin() const { return static_cast<int>(QFontInfo(QApplication::font()).pixelSize() * 0.75); }

}
