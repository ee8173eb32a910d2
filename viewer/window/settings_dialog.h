#ifndef GLIMRAGUI_SETTINGS_DIALOG_H
#define GLIMRAGUI_SETTINGS_DIALOG_H

// The viewer's settings window: ten tab pages of setting rows (scene, the six pages of mouse
// and touch bindings, stereo view, mouse/touch factors, misc). Every change goes into the
// settings table at once and most are applied at once to the running main window; there is
// no OK or Cancel, the table reaches the store when it is destroyed. Non-modal; building it
// applies nothing. Its geometry is kept in "settingsDialog/geometry".

#include <QDialog>
#include "viewer/scene/export.h"

class QGridLayout;
class QIcon;
class QLabel;
class QTabWidget;

namespace GlimraGUI {

class GLIMRAGUI_EXPORT SettingsDialog : public QDialog {
    Q_OBJECT

  public:
    explicit SettingsDialog(QWidget *parent);

    //! A new page of the tab widget; its grid.
    static QGridLayout *addPage(QTabWidget *tabWidget, const QIcon &icon, const QString &title);
    //! A bold label whose point size is the font's times factor (truncated).
    static QLabel *headerLabel(QWidget *parent, const QString &text, double factor);
    //! An empty last row across all columns that takes the extra height.
    static void addStretchRow(QGridLayout *layout);

  protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    static void addScenePage(QTabWidget *tabs);
    static void addBindingPages(QTabWidget *tabs);
    static void addStereoPage(QTabWidget *tabs);
    static void addManipulationPage(QTabWidget *tabs);
    static void addMiscPage(QTabWidget *tabs);
};

}

#endif
