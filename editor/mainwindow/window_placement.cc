/*
 * Works out by plain integer arithmetic where the client area of a second window goes next to the
 * editor's, and spells a rectangle as X11 text; neither function keeps state or touches a window.
 */
#include "editor/mainwindow/window_placement.h"
#include <algorithm>
#include <QString>

namespace JorvakGUI {

QRect besideTheEditor(const QRect &editorFrame, const QRect &editorClient, int menuBarBottom, const QRect &screen,
                      const QSize &size) {
  const int left = editorClient.left() - editorFrame.left(), top = editorClient.top() - editorFrame.top();
  const int frameWidth = size.width() + editorFrame.width() - editorClient.width();
  // QRect's right() is the last column inside the rectangle, so the difference counts the free
  // columns: a screen ending at 1919 and a frame ending at 899 leave 1020, enough for a frameWidth
  // of 1008.
  if (screen.right() - editorFrame.right() >= frameWidth)
    return QRect(QPoint(editorFrame.right() + 1 + left, editorClient.top()), size);
  if (editorFrame.left() - screen.left() >= frameWidth)
    return QRect(QPoint(editorFrame.left() - frameWidth + left, editorClient.top()), size);
  // Cascaded below the menu bar; kept on the screen sideways where it fits.
  const int x = std::max(screen.left() + left,
                         std::min(editorClient.left() + top, screen.right() + 1 - frameWidth + left));
  return QRect(QPoint(x, menuBarBottom + 1 + top), size);
}

QString x11Geometry(const QRect &r) {
  // A negative offset would count from the screen's other edge.
  return QString::number(r.width()) + "x" + QString::number(r.height()) + "+" + QString::number(std::max(r.x(), 0)) +
         "+" + QString::number(std::max(r.y(), 0));
}

}
