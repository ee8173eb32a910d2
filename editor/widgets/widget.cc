#include "editor/widgets/widget.h"
#include <QApplication>
#include <QFontInfo>

namespace JorvakGUI {

QString editErrorIn(const QWidget *root) {
  if (auto *w = qobject_cast<const Widget *>(root)) {
    const QString error = w->getEditError();
    if (!error.isEmpty())
      return error;
  }
  for (const Widget *w : root->findChildren<Widget *>()) {
    const QString error = w->getEditError();
    if (!error.isEmpty())
      return error;
  }
  return QString();
}

int WidgetFactory::getMargin() const { return static_cast<int>(QFontInfo(QApplication::font()).pixelSize() * 0.75); }

}
