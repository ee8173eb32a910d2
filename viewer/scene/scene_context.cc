/*
 * Defines the current-context pointer and sends status messages to the status line.
 */
#include "viewer/scene/scene_context.h"
#include <QStatusBar>

namespace GlimraGUI {

SceneContext *SceneContext::currentContext = nullptr;

void SceneContext::showStatusMessage(const QString &text, int timeout) { statusLine()->showMessage(text, timeout); }

}
