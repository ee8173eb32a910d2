/*
 * Loads and stores the dialog's geometry from its show and hide events, in both cases before the
 * base class handles the event.
 */
#include "editor/flexiblebodytool/wizard/wizard.h"
#include "editor/widgets/window_geometry.h"

namespace JorvakGUI {

namespace {
constexpr const char *geometryKey = "wizard/geometry";
}

Wizard::Wizard(QWidget *parent, Qt::WindowFlags flags) : QWizard(parent, flags) {}

void Wizard::showEvent(QShowEvent *event) {
  restoreWindowGeometry(this, geometryKey);
  QWizard::showEvent(event);
}

void Wizard::hideEvent(QHideEvent *event) {
  saveWindowGeometry(this, geometryKey);
  QWizard::hideEvent(event);
}

}
