#include "editor/widgets/widget.h"
#include <QApplication>
#include <QFontInfo>

namespace JorvakGUI {

int WidgetFactory::getMargin() const { return static_cast<int>(QFontInfo(QApplication::font()).pixelSize() * 0.75); }

}
