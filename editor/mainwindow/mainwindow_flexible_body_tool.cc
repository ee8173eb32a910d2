/*
 * Creates the flexible body tool window on first use, shows that same window on later calls, and
 * gives its input data file, or an empty string before it exists.
 */
#include "editor/flexiblebodytool/wizard/flexible_body_tool.h"
#include "editor/core/project.h"
#include "editor/mainwindow/mainwindow.h"

namespace JorvakGUI {

QDialog *MainWindow::flexibleBodyTool() {
  if (!flexibleBodyToolWindow) {
    flexibleBodyToolWindow = new FlexibleBodyTool(this);
    updateParameters(getProject(), false);
  }
  flexibleBodyToolWindow->show();
  return flexibleBodyToolWindow;
}

QString MainWindow::getFlexibleBodyToolInputDataFile() const {
  return flexibleBodyToolWindow ? flexibleBodyToolWindow->getInputDataFile() : QString();
}

}
