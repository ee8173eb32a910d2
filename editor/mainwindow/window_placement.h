#ifndef JORVAKGUI_MAINWINDOW_WINDOW_PLACEMENT_H
#define JORVAKGUI_MAINWINDOW_WINDOW_PLACEMENT_H

// Where a program the editor opens (the plot window) puts its window: never over the editor's
// menu bar, which the window manager would otherwise let it cover.

#include "editor/core/export.h"
#include <QRect>
#include <QSize>
#include <QString>

namespace JorvakGUI {

//! The client geometry of a window of that client size opened beside the editor: on the
//! editor's right where the screen has room for it, else on its left, else below the editor's
//! menu bar (the frame's top under the bar's bottom, its left offset by a title bar's height so
//! that both windows' title bars show). `editorFrame` and `editorClient` are the editor's
//! window with and without its decorations, `menuBarBottom` the bar's last row, all on the
//! screen's coordinates; the new window is taken to get the editor's decorations.
JORVAKGUI_EXPORT QRect besideTheEditor(const QRect &editorFrame, const QRect &editorClient, int menuBarBottom,
                                       const QRect &screen, const QSize &size);

//! The X11 form of a geometry ("1000x600+40+80") that Qt programs take by -qwindowgeometry (an
//! offset below 0 as 0).
JORVAKGUI_EXPORT QString x11Geometry(const QRect &r);

}

#endif
