// The property dialog of a viewer object: rows of editors bound to the visualisation object's
// getters and setters, and the object's context menu. It survives rebuilds of its object.
#ifndef GLIMRAGUI_PROPERTY_DIALOG_H
#define GLIMRAGUI_PROPERTY_DIALOG_H

#include <QDialog>
#include <QIcon>
#include <QList>
#include <string>
#include <vector>
#include "viewer/scene/export.h"

class QAction;
class QActionGroup;
class QGridLayout;
class QLayout;
class QMenu;
class QScrollArea;

namespace GlimraGUI {

class Editor;

class GLIMRAGUI_EXPORT PropertyDialog : public QDialog {
    Q_OBJECT

  public:
    explicit PropertyDialog(QObject *parentObject_);
    ~PropertyDialog() override;

    void setParentObject(QObject *obj) { parentObject = obj; }
    QObject *getParentObject() const { return parentObject; }
    // Called by Editor's constructor only; the dialog owns its editors.
    void addEditor(Editor *editor);
    void addSmallRow(const QIcon &icon, const std::string &name, QWidget *widget);
    void addSmallRow(const QIcon &icon, const std::string &name, QLayout *layout);
    void addLargeRow(const QIcon &icon, const std::string &name, QWidget *widget);
    void addLargeRow(const QIcon &icon, const std::string &name, QLayout *layout);
    // Inserted before the mark that separates the property actions from the context actions.
    void addPropertyAction(QAction *action);
    void addPropertyActionGroup(QActionGroup *actionGroup);
    void addContextAction(QAction *action);
    // Every action below the editors in the Qt object tree, in editor order.
    QList<QAction *> getActions();
    QMenu *getContextMenu() { return contextMenu; }
    const std::vector<Editor *> &getEditors() const { return editors; }
    // Icon, class name and full path of the parent object above the rows.
    void updateHeader();
    void openDialogSlot();

  protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

  private:
    QMenu *contextMenu;
    QObject *parentObject;
    QGridLayout *layout;
    QGridLayout *mainLayout;
    QWidget *scrollWidget;
    QScrollArea *scrollArea;
    std::vector<Editor *> editors;
};

}

#endif
