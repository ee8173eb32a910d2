#ifndef GLIMRA_SCENE_OPENGL_AVAILABLE_H
#define GLIMRA_SCENE_OPENGL_AVAILABLE_H

#include <QOffscreenSurface>
#include <QOpenGLContext>

namespace GlimraGUI {

//! Whether the display can give a 3D view a GL context: one is made and made current on an
//! offscreen surface. Asked before a 3D view is built, since without a context the view's
//! toolkit stops the program with a modal box nobody may be there to close. Needs the
//! application object; the GUI thread only.
inline bool displayHasOpenGL() {
  QOpenGLContext context;
  if (!context.create())
    return false;
  QOffscreenSurface surface;
  surface.create();
  if (!surface.isValid() || !context.makeCurrent(&surface))
    return false;
  context.doneCurrent();
  return true;
}

}

#endif
