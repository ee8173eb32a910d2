/*
 * Declares a dialog whose widgets are the only place its values live, so a setter shows its value
 * at once and a getter returns whatever the user has typed or ticked so far, whether or not Ok was
 * pressed.
 */
#ifndef JORVAKGUI_MAINWINDOW_OPTIONS_DIALOG_H
#define JORVAKGUI_MAINWINDOW_OPTIONS_DIALOG_H

// The editor's preferences in one dialog: each field with a getter and a setter; the window
// fills it from the settings store and writes it back (MainWindow::openOptionsMenu).

#include "editor/core/export.h"
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace JorvakGUI {

class JORVAKGUI_EXPORT OptionsDialog : public QDialog {
  public:
    explicit OptionsDialog(QWidget *parent = nullptr);

    bool getAutoSave() const;
    void setAutoSave(bool on);
    int getAutoSaveInterval() const;
    void setAutoSaveInterval(int minutes);
    bool getAutoExport() const;
    void setAutoExport(bool on);
    QString getAutoExportDir() const;
    void setAutoExportDir(const QString &dir);
    bool getSaveStateVector() const;
    void setSaveStateVector(bool on);
    int getMaxUndo() const;
    void setMaxUndo(int n);
    bool getShowFilters() const;
    void setShowFilters(bool on);
    bool getShowHiddenElements() const;
    void setShowHiddenElements(bool on);
    bool getAutoRefresh() const;
    void setAutoRefresh(bool on);
    bool getStatusUpdate() const;
    void setStatusUpdate(bool on);
    QString getPlugins() const;
    void setPlugins(const QString &dirs);
    int getDefaultEvaluator() const;
    void setDefaultEvaluator(int index);
    QString getModulePath() const;
    void setModulePath(const QString &path);

    // Handlers that the constructor connects by member pointer; the first two are also called
    // directly to bring dependent fields in line with their check box.
    void autoSaveChanged(int state);
    void autoExportChanged(int state);
    void openFileBrowser();

  private:
    // These pointers do not own the widgets: Qt deletes them with the dialog as their ancestor, so
    // no destructor is needed. They are set in the constructor and not replaced afterwards.
    QCheckBox *autoSave, *autoExport, *saveStateVector, *showFilters, *showHiddenElements, *autoRefresh, *statusUpdate;
    QSpinBox *autoSaveInterval, *maxUndo;
    QLineEdit *autoExportDir;
    QPushButton *browse;
    QPlainTextEdit *plugins, *modulePath;
    QComboBox *defaultEvaluator;
};

}

#endif
