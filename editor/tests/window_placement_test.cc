// A window the editor opens beside itself never covers the editor's menu bar: on the side
// with room for it, else cascaded below the bar, on the screen.
#include "editor/mainwindow/window_placement.h"
#include <string>
#include <utility>
#include <gtest/gtest.h>

using JorvakGUI::besideTheEditor;

namespace {

TEST(WindowPlacement, ANewWindowLeavesTheMenuBarFree) {
  // Decorations of the editor: a title bar of 30, borders of 2.
  const auto editorAt = [](int x, int y, int w, int h) {
    return std::make_pair(QRect(x, y, w + 4, h + 32), QRect(x + 2, y + 30, w, h));
  };
  const QSize plot(1000, 600);
  const struct Case {
      const char *what;
      QRect screen;
      int x, y, w, h; // the editor's client
      const char *side; // "right", "left" or "below"
  } cases[] = {
    {"room on the right", QRect(0, 0, 2560, 1440), 0, 0, 1200, 800, "right"},
    {"room on the left only", QRect(0, 0, 2560, 1440), 1400, 100, 1100, 800, "left"},
    {"a screen the editor fills", QRect(0, 0, 1920, 1080), 0, 0, 1916, 1048, "below"},
    {"an editor near the right edge", QRect(0, 0, 1600, 1000), 900, 40, 680, 900, "below"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const auto [frame, client] = editorAt(c.x, c.y, c.w, c.h);
    const int menuBarBottom = client.top() + 24;
    const QRect menuBar(client.left(), client.top(), client.width(), 25);
    const QRect placed = besideTheEditor(frame, client, menuBarBottom, c.screen, plot);
    EXPECT_EQ(placed.size(), plot);
    // The frame the window manager adds around it.
    const QRect placedFrame = placed.adjusted(-2, -30, 2, 2);
    EXPECT_FALSE(placedFrame.intersects(menuBar));
    EXPECT_GE(placedFrame.left(), c.screen.left());
    EXPECT_LE(placedFrame.right(), c.screen.right());
    const std::string side = placedFrame.left() > frame.right()   ? "right"
                             : placedFrame.right() < frame.left() ? "left"
                                                                  : "below";
    EXPECT_EQ(side, c.side);
    EXPECT_FALSE(placedFrame.intersects(QRect(frame.topLeft(), QPoint(frame.right(), client.top() - 1))))
      << "the editor's title bar is covered";
  }
}

TEST(WindowPlacement, TheGeometryIsInTheFormQtProgramsTake) {
  EXPECT_EQ(JorvakGUI::x11Geometry(QRect(40, 80, 1000, 600)), "1000x600+40+80");
  EXPECT_EQ(JorvakGUI::x11Geometry(QRect(-20, 10, 1000, 600)), "1000x600+0+10");
}

}
